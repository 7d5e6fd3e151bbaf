#pragma once

// What the LED selector shows, without widgets: its content (the personal list
// and the library's ordinary groups), the rows the filter leaves laid out in a
// grid of as many columns as the width allows, the row to scroll to, and the
// geometry of rows and columns the window draws and hit-tests with.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TMyLedsContainer;
class TQuarvelLibrary;

// One LED entry of the view. Pictures are not held here: the window takes
// them from the library's picture cache when an entry is first drawn.
struct TSelectorItem
{
    QString Family; // empty for a group member the library does not know
    QString Bin; // empty for library entries
    QString Caption;
    QString SearchText;
    QStringList Targets; // what the filter searches, lower-cased once
};

struct TSelectorGroup
{
    bool IsMyList = false;
    QString Caption;
    std::vector<TSelectorItem> Items;
};

using TSelectorData = std::vector<TSelectorGroup>;

struct TSelectorRow
{
    enum : uint8_t { Header = 0, MyListEntry = 1, LibraryRow = 2 };
    uint8_t Kind = Header;
    int Group = 0;
    std::vector<int> Items; // indexes into the group's Items
};

// The content: "Мой список" when the personal list has entries (those whose
// LED the library knows), then each ordinary library group ("unsorted" for one
// without a name) with one entry per member.
TSelectorData LoadSelectorData(const TQuarvelLibrary *library, const TMyLedsContainer *myLeds);

// Column widths for a usable width: width / 120 columns, at least 3, each at
// least 120, the rounding remainders spread over them.
std::vector<int> SelectorColumnWidths(int usableWidth);

int SelectorRowHeight(uint8_t kind);

class TLedSelectorModel
{
public:
    void Load(const TQuarvelLibrary *library, const TMyLedsContainer *myLeds);
    const TSelectorData &Data() const { return FData; }

    // Which entry the rebuild scrolls to.
    struct TLocate
    {
        bool Chosen = false; // the LED handed in (else the row now at the top)
        QString Family;
        QString Bin;
        int TopRow = -1; // the row at the top of the view now
        // The library's identifier of Family, which library entries carry,
        // when the LED was handed in under another of its names.
        QString Ident;
    };
    // Lays the rows out for the filter and the usable width; returns the row
    // to put at the top of the view, -1 for none.
    int Build(const QString &filter, int usableWidth, const TLocate &locate);

    const std::vector<TSelectorRow> &Rows() const { return FRows; }
    const std::vector<int> &ColumnWidths() const { return FColumnWidths; }
    int ColumnCount() const { return int(FColumnWidths.size()); }
    int TotalWidth() const;
    int RowTop(int row) const { return FRowTops[std::size_t(row)]; }
    int RowHeight(int row) const { return SelectorRowHeight(FRows[std::size_t(row)].Kind); }
    int TotalHeight() const { return FRowTops.empty() ? 0 : FRowTops.back(); }
    // The row at that height of the whole list, -1 below the last.
    int RowAt(int y) const;
    // The column at that position across the whole list, -1 past the last.
    int ColumnAt(int x) const;
    int ColumnLeft(int column) const;
    // The entry of the row in the column (column 0 for a personal entry); null
    // for a header or an empty cell.
    const TSelectorItem *ItemAt(int row, int column) const;
    // Whether focus may rest on the cell: an entry with a family.
    bool Focusable(int row, int column) const;

    // The entry that alone passed the filter at the last Build, else empty.
    const QString &SingleMatchFamily() const { return FSingleMatchFamily; }
    const QString &SingleMatchBin() const { return FSingleMatchBin; }
    bool ViewBuilt() const { return FViewBuilt; }

private:
    struct TCandidate
    {
        int Group = -1;
        int Item = -1; // -1: the group itself
    };
    TCandidate FindCandidate(const TLocate &locate) const;

    TSelectorData FData;
    std::vector<TSelectorRow> FRows;
    std::vector<int> FRowTops; // one more than rows: the last is the total height
    std::vector<int> FColumnWidths;
    std::vector<int> FColumnLefts;
    QString FSingleMatchFamily;
    QString FSingleMatchBin;
    bool FViewBuilt = false;
};

// The hint of an entry: the LED's full name, its nominal current and the flux
// of its best known bin (the entry's own bin for a personal entry); the
// current only when the LED's curves give one. Empty for an entry without a
// family or an LED that cannot be bound.
QString SelectorItemHint(const TSelectorItem &item);
