/*
 * Paints each row of the bin list by hand and sizes it to fit. paint fills the row with the
 * highlight or base brush and draws the text in bold when the row's KnownRole data is true. It
 * picks the pen by selection first and by knownness second. sizeHint always measures with a bold
 * font, so a row's size never depends on whether its bin is known.
 */
#include "windows/BinItemDelegate.h"

#include <QPainter>

namespace {

// Where the text starts inside an item.
constexpr int TextLeft = 2;
constexpr int TextTop = 1;
const QColor UnknownBinColor(0x80, 0x80, 0x80);

} // namespace

void TBinItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    // An index with no KnownRole value converts to false, so such a row draws as an unknown bin in
    // grey.
    const bool known = index.data(KnownRole).toBool();
    // The save and restore pair keeps this row's brush, font and pen from reaching the next item
    // the view paints.
    painter->save();
    painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    QFont font = option.font;
    font.setBold(known);
    painter->setFont(font);
    painter->setPen(selected ? option.palette.color(QPalette::HighlightedText)
                             : known ? option.palette.color(QPalette::Text)
                                     : UnknownBinColor);
    const QRect text = option.rect.adjusted(TextLeft, TextTop, 0, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize TBinItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QFont bold = option.font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Never cut a line: fonts taller than the classic item height get their own height.
    return { metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 2 * TextLeft + 8,
        std::max(ItemHeight, metrics.height() + TextTop) };
}
