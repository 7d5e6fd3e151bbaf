#pragma once

// A small agglomerative clustering engine: items on a plane with a distance of
// their class, links between every pair sorted by distance, and groups that are
// the connected parts of the links shorter than a threshold. The chart scanner
// clusters grey levels (to tell ink from paper) and dark rows and columns (to
// find grid lines) with it.

#include <QString>

#include <memory>
#include <vector>

class TCluster_2D_Dbl_Square;

// The class of the items of one list: its name, how two of its items are
// created and measured, and a bound that lets grouping skip far pairs.
struct TClusterItemClass
{
    const char *Name;
    std::unique_ptr<TCluster_2D_Dbl_Square> (*Create)(double a, double b);
    double (*Distance)(const TCluster_2D_Dbl_Square &item1, const TCluster_2D_Dbl_Square &item2);
    // Distance >= AWeight * (dA)^2 for every pair: pairs further apart along A
    // than the threshold allows cannot link.
    double AWeight;
};

class TClusterItem
{
public:
    virtual ~TClusterItem() = default;
    virtual const TClusterItemClass &ItemClass() const = 0;

    bool Visited = false; // set while grouping for the items that join a group
};

// Two coordinates; distance (dA)^2 + (dB)^2.
class TCluster_2D_Dbl_Square : public TClusterItem
{
public:
    TCluster_2D_Dbl_Square(double a, double b)
        : A(a)
        , B(b)
    { }
    const TClusterItemClass &ItemClass() const override { return Class; }

    double A;
    double B;

    static const TClusterItemClass Class;
};

// A grey level: A = level / 255, B = its share of the pixels;
// distance (dB)^2 + 10 (dA)^2.
class TColorClusterItem : public TCluster_2D_Dbl_Square
{
public:
    using TCluster_2D_Dbl_Square::TCluster_2D_Dbl_Square;
    const TClusterItemClass &ItemClass() const override { return Class; }

    static const TClusterItemClass Class;
};

// A row or column of a profile: A = position / profile length, B = its ink
// fill; distance |dB| + 1000 (dA)^2.
class TLineClusterItem : public TCluster_2D_Dbl_Square
{
public:
    using TCluster_2D_Dbl_Square::TCluster_2D_Dbl_Square;
    const TClusterItemClass &ItemClass() const override { return Class; }

    static const TClusterItemClass Class;
};

// A link between the items at two indices of the list.
struct TClusterLink
{
    int Item1;
    int Item2;
    double Distance;
};
using TClusterLinks = std::vector<TClusterLink>;

using TClusterItemArray = std::vector<const TCluster_2D_Dbl_Square *>;
struct TClusterGroup
{
    TClusterItemArray Items; // in list order
};

// Union-find over item indices: the connected parts of short links, and the
// scanner's lines.
class TDisjointSets
{
public:
    explicit TDisjointSets(int count);
    int Find(int item);
    void Join(int item1, int item2);

private:
    std::vector<int> FParent;
};

class TClusterItems
{
public:
    // Every item is of this class; none raises Exception.
    explicit TClusterItems(const TClusterItemClass *itemClass);
    TClusterItems(const TClusterItems &) = delete;
    TClusterItems &operator=(const TClusterItems &) = delete;

    // An item of another class raises Exception.
    void Add(std::unique_ptr<TCluster_2D_Dbl_Square> item);
    // Adds an item of the list's class.
    void Add(double a, double b);
    // Drops the items, links and groups.
    void Clear();
    int Count() const { return int(FItems.size()); }
    const TCluster_2D_Dbl_Square &Item(int index) const { return *FItems[size_t(index)]; }

    // Every pair of items, ascending by distance.
    void BuildLinks();
    const TClusterLinks &Links();
    // The longest link (0 without links).
    double MaxDistance();

    double Threshold() const { return FThreshold; }
    void SetThreshold(double threshold);

    // The connected parts of the links shorter than Threshold, ordered by their
    // shortest link; an item without such a link belongs to none.
    void BuildGroups();
    int GroupCount();
    const TClusterGroup &Group(int index);

    // Bisects the threshold between the shortest and the longest link until
    // there are wanted groups or the interval is not above precision. Without
    // links nothing happens.
    void FindThreshold(int wantedCount, double precision);
    // Bisection never runs longer than this, whatever the precision.
    static constexpr int MaxBisectionSteps = 200;

private:
    // The pairs shorter than Threshold, ascending, without building every link.
    TClusterLinks ShortLinks() const;

    const TClusterItemClass *FItemClass;
    std::vector<std::unique_ptr<TCluster_2D_Dbl_Square>> FItems;
    double FThreshold = 0;
    double FMaxDistance = 0;
    TClusterLinks FLinks;
    std::vector<TClusterGroup> FGroups;
    bool FLinksValid = false;
    bool FGroupsValid = false;
};
