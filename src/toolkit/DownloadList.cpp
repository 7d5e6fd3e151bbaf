/*
 * Tree widget with four columns whose rows are created on demand per sender identity and kept in
 * FRows; text lines span every column and are appended between them. Byte counts are shown as
 * received alone, or with a percentage once a length is known.
 */
#include "toolkit/DownloadList.h"

#include <QHeaderView>
#include <QLocale>

TDownloadList::TDownloadList(QWidget *parent)
    : QTreeWidget(parent)
{
    setColumnCount(4);
    setHeaderLabels({ tr("Адрес"), tr("Состояние"), tr("Получено"), tr("Статус") });
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setTextElideMode(Qt::ElideMiddle);
    header()->setStretchLastSection(true);
    header()->resizeSection(colURL, 190);
    header()->resizeSection(colState, 85);
    header()->resizeSection(colBytes, 190);
}

void TDownloadList::Clear()
{
    // FRows is emptied with the items because clear() deletes the items it points to.
    FRows.clear();
    clear();
}

void TDownloadList::AddLine(const QString &text)
{
    auto *item = new QTreeWidgetItem(this, { text });
    // A spanning item is how Texts tells a line from a row.
    item->setFirstColumnSpanned(true);
    item->setToolTip(colURL, text);
    scrollToItem(item);
}

TDownloadList::TRow &TDownloadList::Row(qint64 sender)
{
    auto found = FRows.find(sender);
    if (found == FRows.end()) {
        // A new sender's row goes to the end, after any lines already shown.
        found = FRows.insert(sender, TRow { new QTreeWidgetItem(this) });
        found->Item->setTextAlignment(colBytes, Qt::AlignRight | Qt::AlignVCenter);
        scrollToItem(found->Item);
    }
    return *found;
}

void TDownloadList::SetURL(qint64 sender, const QString &url)
{
    QTreeWidgetItem *item = Row(sender).Item;
    item->setText(colURL, url);
    item->setToolTip(colURL, url);
}

void TDownloadList::SetState(qint64 sender, const QString &state)
{
    Row(sender).Item->setText(colState, state);
}

void TDownloadList::SetStatus(qint64 sender, const QString &status)
{
    QTreeWidgetItem *item = Row(sender).Item;
    item->setText(colStatus, status);
    item->setToolTip(colStatus, status);
}

void TDownloadList::SetContentLength(qint64 sender, qint64 length)
{
    TRow &row = Row(sender);
    row.Length = length;
    ShowBytes(row);
}

void TDownloadList::SetReceived(qint64 sender, qint64 received)
{
    TRow &row = Row(sender);
    row.Received = received;
    ShowBytes(row);
}

void TDownloadList::ShowBytes(const TRow &row)
{
    const QLocale locale;
    QString text = locale.toString(row.Received);
    // Length stays -1 until set, meaning unknown: only the received count is shown.
    if (row.Length >= 0) {
        // Example: 512 of 2048 gives 25; more than announced is capped at 100, and a length of 0
        // shows 100.
        const int percent = row.Length > 0 ? int(qMin<qint64>(100, row.Received * 100 / row.Length)) : 100;
        // The share first: a narrow column cuts the figures, not it.
        text = tr("%1 %: %2 из %3").arg(percent).arg(text, locale.toString(row.Length));
    }
    row.Item->setText(colBytes, text);
}

QString TDownloadList::RowText(qint64 sender, TColumn column) const
{
    const auto found = FRows.constFind(sender);
    return found == FRows.constEnd() ? QString() : found->Item->text(column);
}

QStringList TDownloadList::Texts() const
{
    QStringList texts;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = topLevelItem(i);
        if (item->isFirstColumnSpanned()) {
            texts.append(item->text(colURL));
            continue;
        }
        QStringList columns;
        for (int c = 0; c < columnCount(); ++c)
            columns.append(item->text(c));
        texts.append(columns.join(QStringLiteral(" | ")));
    }
    return texts;
}
