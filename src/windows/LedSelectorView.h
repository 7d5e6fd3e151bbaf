#pragma once

// The LED selector's list: group headings, personal entries one per row, and
// library entries in a grid, drawn by the control itself from the selector's
// model. Only the rows on screen are drawn, so a filter keystroke costs the
// same whatever the library's size. Focus rests on one entry at a time;
// moving it onto an entry (by mouse or keyboard) is how the user picks.

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>

class TLedSelectorModel;
struct TSelectorItem;

class TLedSelectorView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    TLedSelectorView(const TLedSelectorModel &model, QWidget *parent = nullptr);

    // The width the columns are laid out in.
    int UsableWidth() const;
    // Call after the model was rebuilt: forgets the focus, sets the scroll
    // range and scrolls the row to the top (-1: keeps the position).
    void ModelRebuilt(int topRow);
    int TopRow() const;
    // The row under a point of the viewport, -1 for none.
    int RowAtPoint(const QPoint &point) const;
    // The focused entry's row and column; -1 for none.
    int FocusedRow() const { return FFocusRow; }
    int FocusedColumn() const { return FFocusColumn; }
    // Where the cell of that row and column lies in the viewport.
    QRect CellRect(int row, int column) const;

signals:
    // Focus moved onto an entry.
    void EntryFocused(const TSelectorItem &item);
    // The width available to the columns changed.
    void UsableWidthChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollRanges();
    void SetFocusedCell(int row, int column);
    // The cell under a viewport point: row and column, -1 when none.
    std::pair<int, int> CellAt(const QPoint &point) const;
    void PaintRow(QPainter &painter, int row, int top, int contentWidth);
    void DrawPicture(QPainter &painter, const QString &family, int x, int y, bool centred);

    const TLedSelectorModel &FModel;
    int FFocusRow = -1;
    int FFocusColumn = -1;
    int FLastUsableWidth = -1;
    // Each LED's picture as drawn, made when the entry is first drawn.
    QHash<QString, QImage> FPictures;
};
