#include "digitizer/TableXYInput.h"

#include "app/UserMessages.h"
#include "digitizer/EditorValues.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Commits every keystroke to the cell, so the grid can keep one empty row
// after the text while the user is still typing; the editor's keys go to the
// form too (paste).
class TLiveCellDelegate : public QStyledItemDelegate
{
public:
    TLiveCellDelegate(QObject *keyWatcher, QObject *parent)
        : QStyledItemDelegate(parent)
        , FKeyWatcher(keyWatcher)
    { }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->installEventFilter(FKeyWatcher);
            connect(line, &QLineEdit::textEdited, this,
                [this, line] { emit const_cast<TLiveCellDelegate *>(this)->commitData(line); });
        }
        return editor;
    }

private:
    QObject *FKeyWatcher;
};

} // namespace

TTableInputForm::TTableInputForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Таблица"));
    resize(511, 490);
    auto *layout = new QVBoxLayout(this);
    Grid = new QTableWidget(2, 2, this);
    Grid->setHorizontalHeaderLabels({ QStringLiteral("X"), QStringLiteral("Y") });
    Grid->verticalHeader()->setDefaultSectionSize(16);
    Grid->verticalHeader()->setMinimumSectionSize(16);
    Grid->verticalHeader()->setSectionsMovable(true);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid->setShowGrid(true);
    Grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    Grid->setItemDelegate(new TLiveCellDelegate(this, Grid));
    Grid->installEventFilter(this);
    Grid->viewport()->installEventFilter(this);
    layout->addWidget(Grid);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    ClearBtn = new QPushButton(tr("Clear"), this);
    Cancel = new QPushButton(tr("Cancel"), this);
    Ok = new QPushButton(tr("Ok"), this);
    for (QPushButton *button : { ClearBtn, Cancel, Ok }) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->insertStretch(1);
    connect(ClearBtn, &QPushButton::clicked, this, &TTableInputForm::Clear);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Ok, &QPushButton::clicked, this, &TTableInputForm::OkClick);
    connect(Grid, &QTableWidget::cellChanged, this, [this] { KeepOneEmptyRow(); });
    Clear();
}

TTableInputForm::~TTableInputForm()
{
    // The grid goes with the dialog's children, after this form: an editor
    // still open is committed then, and neither its change nor its keys may
    // reach a form that is no longer there.
    Grid->disconnect(this);
    Grid->removeEventFilter(this);
    Grid->viewport()->removeEventFilter(this);
    for (QLineEdit *editor : Grid->findChildren<QLineEdit *>())
        editor->removeEventFilter(this);
}

void TTableInputForm::Clear()
{
    Grid->clearContents();
    Grid->setRowCount(1);
}

QString TTableInputForm::CellText(int row, int column) const
{
    // Rows may have been dragged: the user's order is the visual one.
    const int logical = Grid->verticalHeader()->logicalIndex(row);
    const QTableWidgetItem *item = Grid->item(logical, column);
    return item ? item->text() : QString();
}

void TTableInputForm::SetCell(int row, int column, const QString &text)
{
    if (row >= Grid->rowCount())
        Grid->setRowCount(row + 1);
    const int logical = Grid->verticalHeader()->logicalIndex(row);
    if (QTableWidgetItem *item = Grid->item(logical, column))
        item->setText(text);
    else
        Grid->setItem(logical, column, new QTableWidgetItem(text));
}

void TTableInputForm::SetX(int row, double value)
{
    SetCell(row, 0, FloatToText(value));
}

void TTableInputForm::SetY(int row, double value)
{
    SetCell(row, 1, FloatToText(value));
}

int TTableInputForm::RowCount() const
{
    for (int row = Grid->rowCount() - 1; row >= 0; --row)
        if (!(CellText(row, 0) + CellText(row, 1)).isEmpty())
            return row + 1;
    return 0;
}

std::optional<double> TTableInputForm::X(int row) const
{
    return ParseUserNumber(CellText(row, 0));
}

std::optional<double> TTableInputForm::Y(int row) const
{
    return ParseUserNumber(CellText(row, 1));
}

void TTableInputForm::KeepOneEmptyRow()
{
    const int wanted = std::max(RowCount() + 1, Grid->currentRow() + 1);
    const QSignalBlocker blocker(Grid);
    if (Grid->rowCount() < wanted) {
        Grid->setRowCount(wanted);
        return;
    }
    // Only the empty rows at the bottom as the user sees them go: a row
    // dragged up keeps its place in the model's order, and cutting the
    // model's last rows would take it.
    while (Grid->rowCount() > wanted)
        Grid->removeRow(Grid->verticalHeader()->logicalIndex(Grid->rowCount() - 1));
}

void TTableInputForm::PasteFromClipboard()
{
    const QStringList values = SplitClipboardValues(QApplication::clipboard()->text());
    if (values.isEmpty())
        return;
    // An editor left open would write its old text back over the paste.
    if (QWidget *editor = Grid->focusWidget(); editor && editor != Grid)
        Grid->setFocus();
    int row = std::max(Grid->currentRow(), 0);
    {
        const QSignalBlocker blocker(Grid);
        // Whole pairs, then an odd last value into the next row's x.
        for (qsizetype i = 0; i < values.size(); i += 2, ++row) {
            SetCell(row, 0, values[i]);
            if (i + 1 < values.size())
                SetCell(row, 1, values[i + 1]);
        }
    }
    KeepOneEmptyRow();
}

bool TTableInputForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Paste)) {
            PasteFromClipboard();
            return true;
        }
    }
    if (watched == Grid->viewport() && event->type() == QEvent::Resize)
        FitColumns();
    return QDialog::eventFilter(watched, event);
}

void TTableInputForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FitColumns();
}

void TTableInputForm::FitColumns()
{
    const int half = Grid->viewport()->width() / 2;
    Grid->setColumnWidth(0, half);
    Grid->setColumnWidth(1, half);
}

void TTableInputForm::OkClick()
{
    // Every used row must hold two numbers before anything is taken.
    const int rows = RowCount();
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < 2; ++column) {
            const QString text = CellText(row, column);
            if (ParseUserNumber(text))
                continue;
            Grid->setCurrentCell(Grid->verticalHeader()->logicalIndex(row), column);
            ShowUserMessage(tr("Строка %1, столбец %2: \"%3\" - не число.")
                                .arg(row + 1)
                                .arg(column == 0 ? QStringLiteral("X") : QStringLiteral("Y"))
                                .arg(text));
            return;
        }
    accept();
}

bool TTableInputForm::Execute()
{
    return exec() == QDialog::Accepted;
}
