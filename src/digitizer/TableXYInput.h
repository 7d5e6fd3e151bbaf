#pragma once

// The table of curve points (x in the first column, y in the second) that
// the curve editor lets the user type or paste. "Ok" closes it only when
// every used row holds two numbers; otherwise it names the bad cell and
// stays open, so a bad table never reaches the curve.

#include <QDialog>

#include <optional>

class QPushButton;
class QTableWidget;

class TTableInputForm : public QDialog
{
    Q_OBJECT

public:
    explicit TTableInputForm(QWidget *parent = nullptr);
    ~TTableInputForm() override;

    // The header and one empty data row.
    void Clear();
    // Write the value's shortest text, adding rows as needed.
    void SetX(int row, double value);
    void SetY(int row, double value);
    // Modal; true when the user accepted.
    bool Execute();
    // The number of the last data row with any text; empty rows above it count.
    int RowCount() const;
    // A cell's number; none for an empty or invalid cell.
    std::optional<double> X(int row) const;
    std::optional<double> Y(int row) const;

    // Pastes the clipboard's values as (x, y) pairs from the current row down.
    void PasteFromClipboard();

    QTableWidget *Grid = nullptr;
    QPushButton *ClearBtn = nullptr;
    QPushButton *Cancel = nullptr;
    QPushButton *Ok = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString CellText(int row, int column) const;
    void SetCell(int row, int column, const QString &text);
    // Grows or shrinks the grid so that exactly one empty row follows the
    // last one with text (never cutting the row being edited).
    void KeepOneEmptyRow();
    void FitColumns();
    void OkClick();
};
