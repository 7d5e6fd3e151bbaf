/*
 * Builds a menu of checkable entries, one per header section, whose toggles hide or show that
 * section, and binds it to the header's right-click.
 */
#include "toolkit/ColumnsMenu.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QMenu>

void FillColumnsMenu(QMenu &menu, QHeaderView *header)
{
    const int count = header->count();
    const int shown = count - header->hiddenSectionCount();
    for (int column = 0; column < count; ++column) {
        // Without a model, entries are numbered from 1.
        const QString title = header->model()
            ? header->model()->headerData(column, header->orientation(), Qt::DisplayRole).toString()
            : QString::number(column + 1);
        QAction *action = menu.addAction(title);
        action->setCheckable(true);
        action->setChecked(!header->isSectionHidden(column));
        // Example: three columns with one hidden leave two shown, so every entry is enabled; with
        // one shown, only its entry is disabled.
        action->setEnabled(header->isSectionHidden(column) || shown > 1);
        // The header is the context object, so the connection ends with the header.
        QObject::connect(action, &QAction::toggled, header,
            [header, column](bool checked) { header->setSectionHidden(column, !checked); });
    }
}

void AttachColumnsMenu(QHeaderView *header)
{
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(header, &QWidget::customContextMenuRequested, header, [header](const QPoint &pos) {
        // Built anew on each right-click, so entries reflect the columns at that moment.
        QMenu menu(header);
        FillColumnsMenu(menu, header);
        menu.exec(header->mapToGlobal(pos));
    });
}
