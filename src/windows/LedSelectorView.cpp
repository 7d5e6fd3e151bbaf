/*
 * Draws and drives the LED selector's scrolling list from a TLedSelectorModel that it only reads
 * through a const reference. The model gives row tops, heights, column lefts and widths in content
 * coordinates, and the view subtracts the scroll bar values to place them in the viewport. Mouse
 * clicks and the arrow, Home and End keys all go through SetFocusedCell, which keeps the single
 * focused row and column, repaints and emits EntryFocused. After the owner rebuilds the model it
 * must call ModelRebuilt, so that focus indices into the old rows are dropped and the scroll
 * ranges fit the new size.
 */
#include "windows/LedSelectorView.h"

#include "library/QVContainer.h"
#include "windows/LedSelectorModel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace {

// Height of a grid entry's cell as painted. The caption is pinned to its bottom edge, whatever the
// model's RowHeight is.
constexpr int CellHeight = 79;
// The rows are laid out for pictures of the main window's LED picture size;
// larger ones are shown scaled down to it.
constexpr int PictureSize = 50;

} // namespace

TLedSelectorView::TLedSelectorView(const TLedSelectorModel &model, QWidget *parent)
    : QAbstractScrollArea(parent)
    , FModel(model)
{
    // The columns are laid out as if the scroll bar were always there.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Strong focus lets the view take keyboard focus from both Tab and a click, so the arrow keys
    // reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, mouseMoveEvent would fire only while a button is held, and the cursor
    // would not change as the mouse passes over entries.
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    // One scroll bar step moves 20 pixels of content.
    verticalScrollBar()->setSingleStep(20);
}

int TLedSelectorView::UsableWidth() const
{
    // The vertical bar is always shown, so this width does not change when the rows start or stop
    // overflowing the height.
    return viewport()->width();
}

void TLedSelectorView::ModelRebuilt(int topRow)
{
    // The old indices may point past the new rows or at a different entry, so the focus is dropped
    // rather than kept.
    FFocusRow = -1;
    FFocusColumn = -1;
    // The range is set before the value, or setValue would clamp the new top to the old range.
    UpdateScrollRanges();
    if (topRow >= 0)
        verticalScrollBar()->setValue(FModel.RowTop(topRow));
    viewport()->update();
}

int TLedSelectorView::TopRow() const
{
    // Maps the content y at the top edge to a row. It can be -1, so callers clamp it with
    // std::max(0, ...).
    return FModel.RowAt(verticalScrollBar()->value());
}

int TLedSelectorView::RowAtPoint(const QPoint &point) const
{
    return FModel.RowAt(point.y() + verticalScrollBar()->value());
}

std::pair<int, int> TLedSelectorView::CellAt(const QPoint &point) const
{
    const int row = RowAtPoint(point);
    // A column is looked up even for header rows. Focusable, not this function, decides whether
    // the cell counts.
    const int column = FModel.ColumnAt(point.x() + horizontalScrollBar()->value());
    return { row, row < 0 ? -1 : column };
}

QRect TLedSelectorView::CellRect(int row, int column) const
{
    // The model's content rectangle is shifted by both scroll offsets. The column must be a valid
    // index into ColumnWidths.
    const int top = FModel.RowTop(row) - verticalScrollBar()->value();
    const int left = FModel.ColumnLeft(column) - horizontalScrollBar()->value();
    return { left, top, FModel.ColumnWidths()[std::size_t(column)], FModel.RowHeight(row) };
}

void TLedSelectorView::UpdateScrollRanges()
{
    verticalScrollBar()->setPageStep(viewport()->height());
    // The maximum is the content left over after one screenful, never below 0. For example, a
    // total height of 1000 in a 300 high viewport gives 0..700, so at the bottom the last row
    // touches the viewport's lower edge.
    verticalScrollBar()->setRange(0, std::max(0, FModel.TotalHeight() - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, FModel.TotalWidth() - viewport()->width()));
}

void TLedSelectorView::SetFocusedCell(int row, int column)
{
    if (!FModel.Focusable(row, column))
        return;
    // A personal entry fills its whole row, so any column there becomes 0. A second click
    // elsewhere in the same row then counts as the same cell and emits nothing.
    if (FModel.Rows()[std::size_t(row)].Kind == TSelectorRow::MyListEntry)
        column = 0;
    // Re-picking the focused cell neither repaints nor emits EntryFocused again.
    if (row == FFocusRow && column == FFocusColumn)
        return;
    FFocusRow = row;
    FFocusColumn = column;
    viewport()->update();
    emit EntryFocused(*FModel.ItemAt(row, column));
}

void TLedSelectorView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The page steps depend on the viewport size, so they are refreshed on every resize.
    UpdateScrollRanges();
    // Only a width change is signalled: a height-only resize leaves the column layout as it is.
    if (UsableWidth() != FLastUsableWidth) {
        FLastUsableWidth = UsableWidth();
        emit UsableWidthChanged();
    }
}

void TLedSelectorView::scrollContentsBy(int, int)
{
    // paintEvent reads the scroll values directly, so a scroll only needs a full repaint, not a
    // pixel shift.
    viewport()->update();
}

void TLedSelectorView::mousePressEvent(QMouseEvent *event)
{
    // Only the left button picks an entry. Other buttons fall through to the base class untouched.
    if (event->button() == Qt::LeftButton) {
        const auto [row, column] = CellAt(event->position().toPoint());
        SetFocusedCell(row, column);
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void TLedSelectorView::mouseMoveEvent(QMouseEvent *event)
{
    const auto [row, column] = CellAt(event->position().toPoint());
    // A pointing hand marks cells a click would pick.
    viewport()->setCursor(FModel.Focusable(row, column) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractScrollArea::mouseMoveEvent(event);
}

bool TLedSelectorView::viewportEvent(QEvent *event)
{
    // Tooltip events arrive at the viewport, not the widget, so they are handled here.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const auto [row, column] = CellAt(help->pos());
        const TSelectorItem *item = FModel.ItemAt(row, column);
        const QString hint = item ? SelectorItemHint(*item) : QString();
        // With no item or an empty hint, any tooltip already shown is hidden.
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, viewport(), CellRect(row, column));
        // The event is consumed so the base class shows no tooltip of its own.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TLedSelectorView::keyPressEvent(QKeyEvent *event)
{
    const int rows = int(FModel.Rows().size());
    const auto entries = [this](int row) {
        const TSelectorRow &r = FModel.Rows()[std::size_t(row)];
        // Header rows count as having no entries, so column moves skip over them.
        return r.Kind == TSelectorRow::Header ? 0 : int(r.Items.size());
    };
    // The first focusable cell from (row, column) on in reading order, or backwards.
    const auto seek = [&](int row, int column, int step) {
        while (row >= 0 && row < rows) {
            // std::max(1, ...) still tries column 0 in a row without entries, and Focusable turns
            // it down. Going backwards from (3, 0), column -1 ends the loop, and the scan goes on
            // at row 2's last entry.
            for (; column >= 0 && column < std::max(1, entries(row)); column += step)
                if (FModel.Focusable(row, column))
                    return std::pair { row, column };
            row += step;
            column = step > 0 ? 0 : (row >= 0 && row < rows ? entries(row) - 1 : 0);
        }
        return std::pair { -1, -1 };
    };
    // The nearest row above or below with an entry, in the column or the last one it has.
    const auto vertical = [&](int step) {
        for (int row = FFocusRow + step; row >= 0 && row < rows; row += step) {
            // The column is kept, or clamped to the row's last entry. With focus in column 4 and a
            // row above holding 3 entries, Up lands on column 2. A header gives -1 and is skipped.
            const int column = std::min(FFocusColumn, entries(row) - 1);
            if (column >= 0 && FModel.Focusable(row, column))
                return std::pair { row, column };
        }
        return std::pair { -1, -1 };
    };
    std::pair<int, int> target { -1, -1 };
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = event->key() == Qt::Key_Up || event->key() == Qt::Key_Left ? -1 : 1;
        // With nothing focused, any arrow key picks the first entry at or below the top of the
        // screen, whatever its direction.
        if (FFocusRow < 0)
            target = seek(std::max(0, TopRow()), 0, 1); // the first entry on screen
        else if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
            target = vertical(step);
        else
            target = seek(FFocusRow, FFocusColumn + step, step);
        break;
    }
    case Qt::Key_Home:
        target = seek(0, 0, 1);
        break;
    case Qt::Key_End:
        // Starts at the last row's last entry and scans back. In an empty model the row is -1, so
        // seek finds nothing.
        target = seek(rows - 1, rows > 0 ? entries(rows - 1) - 1 : 0, -1);
        break;
    default: // page keys and the wheel scroll without picking
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // At an edge no cell is found, and the focus stays where it was.
    if (target.first >= 0) {
        SetFocusedCell(target.first, target.second);
        event->accept();
    }
}

void TLedSelectorView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const int scrollY = verticalScrollBar()->value();
    // The content width is at least the viewport's, so headers centre across the visible width
    // when the grid is narrower.
    const int contentWidth = std::max(FModel.TotalWidth(), viewport()->width());
    // After this shift, PaintRow draws in content x coordinates.
    painter.translate(-horizontalScrollBar()->value(), 0);
    // Drawing starts at the row under the top edge and stops at the first row whose top lies below
    // the viewport, so only visible rows are drawn.
    for (int row = std::max(0, FModel.RowAt(scrollY)); row >= 0 && row < int(FModel.Rows().size()); ++row) {
        const int top = FModel.RowTop(row) - scrollY;
        if (top >= viewport()->height())
            break;
        painter.save();
        // Each row is clipped to its own band, so long captions cannot spill into the next row.
        painter.setClipRect(0, top, contentWidth, FModel.RowHeight(row));
        PaintRow(painter, row, top, contentWidth);
        painter.restore();
    }
}

void TLedSelectorView::DrawPicture(QPainter &painter, const QString &family, int x, int y, bool centred)
{
    // An empty family draws nothing and adds nothing to the cache.
    if (family.isEmpty())
        return;
    auto found = FPictures.find(family);
    if (found == FPictures.end()) {
        // Taken from the library's picture cache when first drawn; an entry
        // whose picture cannot be read shows without one.
        QImage image;
        try {
            if (const TLEDBitmapsCacheItem *picture = GetLEDPicture(family))
                image = picture->Bitmap;
        } catch (...) {
            image = QImage();
        }
        // Shrunk with its aspect ratio kept: for example, 100×60 becomes 50×30. Smaller pictures
        // keep their size.
        if (image.width() > PictureSize || image.height() > PictureSize)
            image = image.scaled(PictureSize, PictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        found = FPictures.insert(family, image);
    }
    if (found->isNull())
        return;
    if (centred)
        x -= found->width() / 2;
    DrawBlended(*found, painter, x, y);
}

void TLedSelectorView::PaintRow(QPainter &painter, int row, int top, int contentWidth)
{
    const TSelectorRow &r = FModel.Rows()[std::size_t(row)];
    const int height = FModel.RowHeight(row);
    const TSelectorGroup &group = FModel.Data()[std::size_t(r.Group)];
    painter.setPen(palette().color(QPalette::Text));
    switch (r.Kind) {
    case TSelectorRow::Header: {
        QFont bold = font();
        bold.setBold(true);
        bold.setPointSize(12);
        painter.setFont(bold);
        painter.drawText(QRect(0, top, contentWidth, height), Qt::AlignCenter, group.Caption);
        // The underline sits 5 pixels above the header's bottom, with 5 pixels of margin at each
        // side.
        painter.drawLine(5, top + height - 5, contentWidth - 5, top + height - 5);
        break;
    }
    case TSelectorRow::MyListEntry: {
        const TSelectorItem &item = group.Items[std::size_t(r.Items.front())];
        DrawPicture(painter, item.Family, 5, top + 1, false);
        painter.setFont(font());
        // The caption is drawn at the top at x 60, just right of the picture area. Family and bin
        // follow, centred vertically and indented to x 70.
        painter.drawText(
            QRect(60, top, contentWidth - 60, height), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, item.Caption);
        QFont italic = font();
        italic.setItalic(true);
        painter.setFont(italic);
        painter.drawText(QRect(70, top, contentWidth - 70, height),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.Family + QLatin1Char(' ') + item.Bin);
        if (row == FFocusRow) {
            painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
            painter.drawRect(QRect(0, top, contentWidth - 1, height - 1));
        }
        break;
    }
    default: {
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        for (int column = 0; column < int(r.Items.size()); ++column) {
            const TSelectorItem &item = group.Items[std::size_t(r.Items[std::size_t(column)])];
            const QRect cell(FModel.ColumnLeft(column), top, FModel.ColumnWidths()[std::size_t(column)], CellHeight);
            // The focused grid cell is filled white and outlined with dots. The text pen is then
            // restored for the caption.
            if (row == FFocusRow && column == FFocusColumn) {
                painter.fillRect(cell, Qt::white);
                painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
                painter.drawRect(cell.adjusted(0, 0, -1, -1));
                painter.setPen(palette().color(QPalette::Text));
            }
            DrawPicture(painter, item.Family, cell.center().x() + 1, cell.top() + 3, true);
            // The caption's last line ends at the cell's bottom.
            const QRect measured = painter.boundingRect(cell, Qt::AlignHCenter | Qt::TextWordWrap, item.Caption);
            QRect text(cell.left(), cell.bottom() + 1 - measured.height(), cell.width(), measured.height());
            painter.drawText(text, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, item.Caption);
        }
        break;
    }
    }
}
