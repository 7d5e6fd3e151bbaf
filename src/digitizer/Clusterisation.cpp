/*
 * Groups points on a plane into clusters whose members are chained by pairs closer than a
 * threshold. Each item class record pairs a factory and a distance with an AWeight that bounds the
 * distance from below by its A gap. A list keeps items of one class and builds, on demand, either
 * every pair link sorted by distance or, when those are not built, only the pairs under the
 * threshold. Groups are the union-find components of the short links. Add, Clear and SetThreshold
 * mark the cached links or groups stale, and the next query rebuilds them.
 */
#include "digitizer/Clusterisation.h"

#include "app/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The factory of each class record: builds a T and hands it out as its base, so a list can make
// items of its own class from two numbers.
template<class T> std::unique_ptr<TCluster_2D_Dbl_Square> CreateItem(double a, double b)
{
    return std::make_unique<T>(a, b);
}

double SquareDistance(const TCluster_2D_Dbl_Square &item1, const TCluster_2D_Dbl_Square &item2)
{
    const double da = item1.A - item2.A;
    const double db = item1.B - item2.B;
    return da * da + db * db;
}

// Ten times the squared A gap plus the squared B gap, so the distance is never below 10 (dA)^2,
// which matches the record's AWeight. Example: A 0.2 and 0.3 with equal B give 10 * 0.01 = 0.1.
double ColorDistance(const TCluster_2D_Dbl_Square &item1, const TCluster_2D_Dbl_Square &item2)
{
    const double da = item1.A - item2.A;
    const double db = item1.B - item2.B;
    return db * db + 10 * (da * da);
}

// Never below 1000 (dA)^2, as the record's AWeight assumes. Example: positions 0.01 apart with
// equal fill give 0.1.
double LineDistance(const TCluster_2D_Dbl_Square &item1, const TCluster_2D_Dbl_Square &item2)
{
    const double da = item1.A - item2.A;
    return std::abs(item1.B - item2.B) + 1000 * (da * da);
}

// Ties fall back to the index pair, so the order is total and the same for every sort, and so is
// the numbering of groups by their shortest link.
bool ByDistance(const TClusterLink &link1, const TClusterLink &link2)
{
    if (link1.Distance != link2.Distance)
        return link1.Distance < link2.Distance;
    if (link1.Item1 != link2.Item1)
        return link1.Item1 < link2.Item1;
    return link1.Item2 < link2.Item2;
}

} // namespace

TDisjointSets::TDisjointSets(int count)
    : FParent(size_t(count))
{
    std::iota(FParent.begin(), FParent.end(), 0);
}

int TDisjointSets::Find(int item)
{
    // Path halving: each node passed is pointed at its grandparent, which shortens later searches.
    while (FParent[size_t(item)] != item) {
        FParent[size_t(item)] = FParent[size_t(FParent[size_t(item)])];
        item = FParent[size_t(item)];
    }
    return item;
}

void TDisjointSets::Join(int item1, int item2)
{
    const int root1 = Find(item1);
    const int root2 = Find(item2);
    // The smaller root becomes the parent, so the root of each set is its lowest index.
    if (root1 != root2)
        FParent[size_t(std::max(root1, root2))] = std::min(root1, root2);
}

// Each AWeight equals the factor on (dA)^2 in its class's distance (1, 10, 1000), which is the
// bound ShortLinks relies on.
const TClusterItemClass TCluster_2D_Dbl_Square::Class { "TCluster_2D_Dbl_Square", &CreateItem<TCluster_2D_Dbl_Square>,
    &SquareDistance, 1 };
const TClusterItemClass TColorClusterItem::Class { "TColorClusterItem", &CreateItem<TColorClusterItem>, &ColorDistance,
    10 };
const TClusterItemClass TLineClusterItem::Class { "TLineClusterItem", &CreateItem<TLineClusterItem>, &LineDistance,
    1000 };

TClusterItems::TClusterItems(const TClusterItemClass *itemClass)
    : FItemClass(itemClass)
{
    if (!itemClass)
        throw Exception(QStringLiteral("TClusterItemsНеобходимо указать класс элементов!"));
}

void TClusterItems::Add(std::unique_ptr<TCluster_2D_Dbl_Square> item)
{
    // The class is compared by record address, so an item of a derived class is rejected by a list
    // of its base class. Either new item stales links and groups.
    if (!item || &item->ItemClass() != FItemClass)
        throw Exception(
            QStringLiteral("TClusterItems: элемент не класса %1").arg(QString::fromLatin1(FItemClass->Name)));
    FItems.push_back(std::move(item));
    FLinksValid = false;
    FGroupsValid = false;
}

void TClusterItems::Add(double a, double b)
{
    Add(FItemClass->Create(a, b));
}

void TClusterItems::Clear()
{
    FItems.clear();
    FLinks.clear();
    FGroups.clear();
    FMaxDistance = 0;
    FLinksValid = false;
    FGroupsValid = false;
}

void TClusterItems::BuildLinks()
{
    FLinks.clear();
    const int count = Count();
    // n (n - 1) / 2 pairs; 4 items give 6. The max keeps an empty list at 0.
    FLinks.reserve(size_t(count) * size_t(std::max(count - 1, 0)) / 2);
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            FLinks.push_back({ i, j, FItemClass->Distance(*FItems[size_t(i)], *FItems[size_t(j)]) });
    std::sort(FLinks.begin(), FLinks.end(), ByDistance);
    FMaxDistance = FLinks.empty() ? 0 : FLinks.back().Distance;
    FLinksValid = true;
    FGroupsValid = false;
}

const TClusterLinks &TClusterItems::Links()
{
    if (!FLinksValid)
        BuildLinks();
    return FLinks;
}

double TClusterItems::MaxDistance()
{
    if (!FLinksValid)
        BuildLinks();
    return FMaxDistance;
}

void TClusterItems::SetThreshold(double threshold)
{
    FThreshold = threshold;
    FGroupsValid = false;
}

TClusterLinks TClusterItems::ShortLinks() const
{
    // Along A, a pair whose A distance alone reaches the threshold cannot link,
    // nor can any pair further apart: a sweep over the items sorted by A sees
    // only the pairs that may (for grid rows, each row's near neighbours).
    std::vector<int> order(FItems.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(
        order.begin(), order.end(), [this](int i, int j) { return FItems[size_t(i)]->A < FItems[size_t(j)]->A; });
    TClusterLinks links;
    for (size_t p = 0; p < order.size(); ++p) {
        const TCluster_2D_Dbl_Square &item1 = *FItems[size_t(order[p])];
        for (size_t q = p + 1; q < order.size(); ++q) {
            const TCluster_2D_Dbl_Square &item2 = *FItems[size_t(order[q])];
            const double da = item2.A - item1.A;
            // The order is ascending in A, so every later q is at least as far along A and cannot
            // link either. The negated test also stops on NaN. Example: AWeight 1000 and threshold
            // 0.1 stop at dA >= 0.01.
            if (!(FItemClass->AWeight * (da * da) < FThreshold))
                break;
            // Lower index first, as BuildLinks stores pairs, so ByDistance orders both kinds of
            // list alike.
            const int i = std::min(order[p], order[q]);
            const int j = std::max(order[p], order[q]);
            const double distance = FItemClass->Distance(*FItems[size_t(i)], *FItems[size_t(j)]);
            if (distance < FThreshold)
                links.push_back({ i, j, distance });
        }
    }
    std::sort(links.begin(), links.end(), ByDistance);
    return links;
}

void TClusterItems::BuildGroups()
{
    TClusterLinks shortLinks;
    const TClusterLink *begin;
    const TClusterLink *end;
    // With every link built, the links below the threshold (strictly, as in ShortLinks) are a
    // prefix of the sorted list.
    if (FLinksValid) {
        begin = FLinks.data();
        end = std::lower_bound(FLinks.data(), FLinks.data() + FLinks.size(), FThreshold,
            [](const TClusterLink &link, double threshold) { return link.Distance < threshold; });
    } else {
        shortLinks = ShortLinks();
        begin = shortLinks.data();
        end = begin + shortLinks.size();
    }

    const int count = Count();
    TDisjointSets sets(count);
    for (const TClusterLink *link = begin; link != end; ++link)
        sets.Join(link->Item1, link->Item2);
    // A group's number is the place of its shortest link among all short links.
    std::vector<int> groupOfRoot(size_t(count), -1);
    int groupCount = 0;
    for (const TClusterLink *link = begin; link != end; ++link) {
        // Numbers go out in the order that roots first show up along the sorted short links.
        int &group = groupOfRoot[size_t(sets.Find(link->Item1))];
        if (group < 0)
            group = groupCount++;
    }
    FGroups.assign(size_t(groupCount), {});
    // An item with no short link has a root no link reached, so it stays at -1, is marked not
    // visited and joins no group. The others go in in index order.
    for (int i = 0; i < count; ++i) {
        const int group = groupOfRoot[size_t(sets.Find(i))];
        FItems[size_t(i)]->Visited = group >= 0;
        if (group >= 0)
            FGroups[size_t(group)].Items.push_back(FItems[size_t(i)].get());
    }
    FGroupsValid = true;
}

int TClusterItems::GroupCount()
{
    if (!FGroupsValid)
        BuildGroups();
    return int(FGroups.size());
}

const TClusterGroup &TClusterItems::Group(int index)
{
    if (!FGroupsValid)
        BuildGroups();
    return FGroups[size_t(index)];
}

void TClusterItems::FindThreshold(int wantedCount, double precision)
{
    // Links() builds every link, so each grouping below takes the prefix path instead of a sweep.
    if (Links().empty())
        return;
    double lo = FLinks.front().Distance;
    double hi = FMaxDistance;
    for (int step = 0; step < MaxBisectionSteps; ++step) {
        const double mid = (lo + hi) / 2;
        SetThreshold(mid);
        const int groups = GroupCount();
        if (groups == wantedCount)
            return;
        double interval;
        // Too many groups: the threshold is too low, so the lower end moves up. Too few: it moves
        // the upper end down, but only while that interval exceeds precision. The threshold tried
        // last stays set, even when the step limit ends the loop.
        if (groups > wantedCount) {
            lo = mid;
            interval = hi - lo;
        } else {
            interval = mid - lo;
            if (interval > precision)
                hi = mid;
        }
        if (!(interval > precision))
            return;
    }
}
