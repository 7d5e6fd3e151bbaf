/*
 * Works out the selector's content and layout without widgets. LoadSelectorData turns the personal
 * list and the library's ordinary groups into groups of items. Load stores them and drops the old
 * rows. Build then filters the items and packs them into rows: a header per group, one personal
 * entry per row, and library entries up to the column count per row. It also accumulates row tops
 * and column lefts and returns the row to scroll to. RowAt, ColumnAt and ItemAt read those arrays,
 * so they describe the last Build only.
 */
#include "windows/LedSelectorModel.h"

#include "library/QuarvelLibrary.h"
#include "model/LEDClass.h"
#include "windows/MyLedsContainer.h"
#include "windows/SearchMatches.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>

namespace {

// Both the smallest column width and the divisor that sets the column count.
constexpr int ColumnStep = 120;

// Only ASCII A–Z are folded to lower case, and texts of different lengths never match; "XP-G2"
// equals "xp-g2".
bool SameLatinText(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    const auto lower = [](QChar c) { return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (lower(a.at(i)) != lower(b.at(i)))
            return false;
    return true;
}

} // namespace

// If the personal list has entries but none of their LEDs is known, or there is no library at all,
// the personal group is still added, with no items.
TSelectorData LoadSelectorData(const TQuarvelLibrary *library, const TMyLedsContainer *myLeds)
{
    TSelectorData data;
    if (myLeds && myLeds->Count() > 0) {
        TSelectorGroup group;
        group.IsMyList = true;
        group.Caption = QCoreApplication::translate("LedSelectorModel", "Мой список");
        for (const TMyLedItem &entry : myLeds->Items()) {
            // Entries of LEDs the library lacks stay in the file, unseen.
            if (!library || !library->FindLED(entry.Family))
                continue;
            // The caption doubles as the search text; the filter searches both the family and the
            // caption.
            TSelectorItem item { entry.Family, entry.Bin, entry.Caption, entry.Caption, {} };
            item.Targets = { TSearchQuery::LowerTarget(item.Family), TSearchQuery::LowerTarget(item.Caption) };
            group.Items.push_back(std::move(item));
        }
        data.push_back(std::move(group));
    }
    if (!library)
        return data;
    for (const auto &libraryGroup : library->GroupLibrary.Groups) {
        if (libraryGroup->Special != TGroup::Ordinary)
            continue;
        TSelectorGroup group;
        group.Caption = libraryGroup->Name.isEmpty() ? QStringLiteral("unsorted") : libraryGroup->Name;
        group.Items.reserve(libraryGroup->Items.size());
        for (const TGroupItem &member : libraryGroup->Items) {
            TSelectorItem item;
            // A member the library does not know still takes a cell, with an empty Family, so
            // Focusable refuses it.
            if (const TLedData *led = library->FindLED(member.Name)) {
                item.Family = led->Id;
                item.Caption = led->InGroupName;
                item.SearchText = led->Names.join(QLatin1Char(' '));
                item.Targets = { TSearchQuery::LowerTarget(item.SearchText) };
            }
            group.Items.push_back(std::move(item));
        }
        data.push_back(std::move(group));
    }
    return data;
}

// The running total of truncated widths keeps the spread remainders from piling up. With width
// 500: 4 columns of 125 each, totalling 500. With width 300: at least 3 columns of 120 each,
// totalling 360, which is wider than the usable width.
std::vector<int> SelectorColumnWidths(int usableWidth)
{
    const int count = std::max(3, usableWidth / ColumnStep);
    const float width = std::max(float(ColumnStep), float(usableWidth) / float(count));
    std::vector<int> widths;
    widths.reserve(std::size_t(count));
    int given = 0;
    for (int i = 0; i < count; ++i) {
        const int w = int(std::trunc(float(i + 1) * width - float(given)));
        widths.push_back(w);
        given += w;
    }
    return widths;
}

int SelectorRowHeight(uint8_t kind)
{
    switch (kind) {
    case TSelectorRow::Header:
        return 60;
    case TSelectorRow::MyListEntry:
        return 52;
    default:
        return 100;
    }
}

// Row tops become {0}, so TotalHeight is 0 and RowAt gives -1 until the next Build. Clearing
// FViewBuilt stops FindCandidate from reading a top row of rows that are gone.
void TLedSelectorModel::Load(const TQuarvelLibrary *library, const TMyLedsContainer *myLeds)
{
    FData = LoadSelectorData(library, myLeds);
    FRows.clear();
    FRowTops.assign(1, 0);
    FViewBuilt = false;
}

// Library entries match through Ident. The break only leaves the inner loop, so a later group
// still overrides. Without a handed-in LED, a header row yields Item -1, which means the group
// itself.
TLedSelectorModel::TCandidate TLedSelectorModel::FindCandidate(const TLocate &locate) const
{
    TCandidate candidate;
    if (locate.Chosen) {
        // The last entry of the LED wins; within a group, the one with the bin.
        for (int g = 0; g < int(FData.size()); ++g) {
            const std::vector<TSelectorItem> &items = FData[std::size_t(g)].Items;
            for (int i = 0; i < int(items.size()); ++i) {
                const QString &family = items[std::size_t(i)].Family;
                if (!SameLatinText(family, locate.Family)
                    && (locate.Ident.isEmpty() || !SameLatinText(family, locate.Ident)))
                    continue;
                candidate = { g, i };
                if (SameLatinText(items[std::size_t(i)].Bin, locate.Bin))
                    break;
            }
        }
    } else if (FViewBuilt && locate.TopRow >= 0 && locate.TopRow < int(FRows.size())) {
        const TSelectorRow &row = FRows[std::size_t(locate.TopRow)];
        candidate = { row.Group, row.Items.empty() ? -1 : row.Items.front() };
    }
    return candidate;
}

int TLedSelectorModel::Build(const QString &filter, int usableWidth, const TLocate &locate)
{
    // This has to run before FRows is cleared, because the top-row case reads the old rows.
    const TCandidate candidate = FindCandidate(locate);
    FColumnWidths = SelectorColumnWidths(usableWidth);
    FColumnLefts.assign(1, 0);
    for (int w : FColumnWidths)
        FColumnLefts.push_back(FColumnLefts.back() + w);
    const std::size_t columns = FColumnWidths.size();

    const QString text = filter.trimmed();
    const TSearchQuery query(text);
    const bool filtering = !text.isEmpty();
    FRows.clear();
    int passed = 0;
    const TSelectorItem *single = nullptr;
    for (int g = 0; g < int(FData.size()); ++g) {
        const TSelectorGroup &group = FData[std::size_t(g)];
        const std::size_t header = FRows.size();
        // Every group gets a header, and when no filter is set even a group without entries keeps
        // its header.
        FRows.push_back({ TSelectorRow::Header, g, {} });
        for (int i = 0; i < int(group.Items.size()); ++i) {
            const TSelectorItem &item = group.Items[std::size_t(i)];
            if (filtering && !query.MatchesLowered(item.Targets))
                continue;
            ++passed;
            single = &item;
            // A library entry opens a new row after a header, a personal row or a full row.
            // Filtered-out entries leave no gaps.
            if (group.IsMyList)
                FRows.push_back({ TSelectorRow::MyListEntry, g, { i } });
            else if (FRows.back().Kind != TSelectorRow::LibraryRow || FRows.back().Items.size() == columns)
                FRows.push_back({ TSelectorRow::LibraryRow, g, { i } });
            else
                FRows.back().Items.push_back(i);
        }
        // A group without matches vanishes while filtering.
        if (filtering && FRows.size() == header + 1)
            FRows.pop_back();
    }
    // single is dereferenced only when exactly one entry passed, so it points at that entry.
    FSingleMatchFamily = passed == 1 ? single->Family : QString();
    FSingleMatchBin = passed == 1 ? single->Bin : QString();

    FRowTops.resize(FRows.size() + 1);
    FRowTops[0] = 0;
    for (std::size_t r = 0; r < FRows.size(); ++r)
        FRowTops[r + 1] = FRowTops[r] + SelectorRowHeight(FRows[r].Kind);

    // Picks the first row of the candidate's group that holds its item, or the group's header row
    // for Item -1. An item the filter hid gives -1.
    int top = -1;
    if (candidate.Group >= 0) {
        for (int r = 0; r < int(FRows.size()); ++r) {
            const TSelectorRow &row = FRows[std::size_t(r)];
            if (row.Group != candidate.Group)
                continue;
            if (candidate.Item < 0
                || std::find(row.Items.begin(), row.Items.end(), candidate.Item) != row.Items.end()) {
                top = r;
                break;
            }
        }
    }
    FViewBuilt = true;
    return top;
}

int TLedSelectorModel::TotalWidth() const
{
    return FColumnLefts.empty() ? 0 : FColumnLefts.back();
}

// upper_bound finds the first top above y. With tops {0, 60, 112} and y = 60, that is index 2, so
// the result is row 1.
int TLedSelectorModel::RowAt(int y) const
{
    if (y < 0 || y >= TotalHeight())
        return -1;
    return int(std::upper_bound(FRowTops.begin(), FRowTops.end(), y) - FRowTops.begin()) - 1;
}

int TLedSelectorModel::ColumnAt(int x) const
{
    if (x < 0 || x >= TotalWidth())
        return -1;
    return int(std::upper_bound(FColumnLefts.begin(), FColumnLefts.end(), x) - FColumnLefts.begin()) - 1;
}

// There is no bounds check: column must be in 0..ColumnCount, where ColumnCount gives the right
// edge.
int TLedSelectorModel::ColumnLeft(int column) const
{
    return FColumnLefts[std::size_t(column)];
}

// A personal row answers every column with its single entry.
const TSelectorItem *TLedSelectorModel::ItemAt(int row, int column) const
{
    if (row < 0 || row >= int(FRows.size()) || column < 0)
        return nullptr;
    const TSelectorRow &r = FRows[std::size_t(row)];
    if (r.Kind == TSelectorRow::MyListEntry)
        column = 0;
    if (column >= int(r.Items.size()))
        return nullptr;
    return &FData[std::size_t(r.Group)].Items[std::size_t(r.Items[std::size_t(column)])];
}

bool TLedSelectorModel::Focusable(int row, int column) const
{
    const TSelectorItem *item = ItemAt(row, column);
    return item && !item->Family.isEmpty();
}

// A library entry has no bin, so the highest known bin stands in for it. Any exception from
// binding yields an empty hint.
QString SelectorItemHint(const TSelectorItem &item)
{
    if (item.Family.isEmpty())
        return QString();
    try {
        TLED led;
        led.SetFamily(item.Family);
        if (led.LibraryName().isEmpty())
            return QString();
        led.SetBin(item.Bin.isEmpty() ? led.HighestKnownBin() : item.Bin);
        QString hint = led.FullName();
        if (led.NominalCurrent() > 0)
            hint += QCoreApplication::translate("LedSelectorModel", "\nНоминальный ток: %1 mA").arg(led.NominalCurrent(), 0, 'f', 0);
        if (!led.BinName().isEmpty())
            hint += QCoreApplication::translate("LedSelectorModel", "\nПоток (бин %1): %2 %3")
                        .arg(led.BinName())
                        .arg(led.BinFlux() * 1.0, 0, 'f', 1)
                        .arg(led.Units());
        return hint;
    } catch (...) {
        // Broken data shows as an entry without a hint.
        return QString();
    }
}
