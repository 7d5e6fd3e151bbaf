#pragma once

// Draws the items of the bin list: known bins in bold and in the list's text
// colour, other bins in grey, the selected item in the highlight colours.

#include <QStyledItemDelegate>

class TBinItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The item data role holding whether the bin's flux is known.
    static constexpr int KnownRole = Qt::UserRole + 1;
    static constexpr int ItemHeight = 16;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
