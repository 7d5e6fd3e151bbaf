#include "app/Exceptions.h"
#include "digitizer/Clusterisation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

using TGroups = std::vector<std::vector<int>>; // item indices per group, in group order

struct TItemSet
{
    const char *Name;
    const TClusterItemClass *Class;
    std::vector<std::pair<double, double>> Items; // (A, B)
};

void Fill(TClusterItems &items, const TItemSet &set)
{
    for (const auto &[a, b] : set.Items)
        items.Add(a, b);
}

TGroups GroupsOf(TClusterItems &items)
{
    TGroups groups;
    for (int g = 0; g < items.GroupCount(); ++g) {
        std::vector<int> indices;
        for (const TCluster_2D_Dbl_Square *item : items.Group(g).Items)
            for (int i = 0; i < items.Count(); ++i)
                if (&items.Item(i) == item)
                    indices.push_back(i);
        groups.push_back(indices);
    }
    return groups;
}

} // namespace

TEST(Clusterisation, ItemsNeedAClass)
{
    try {
        TClusterItems items(nullptr);
        FAIL() << "no exception";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("TClusterItemsНеобходимо указать класс элементов!"));
    }
    TClusterItems colours(&TColorClusterItem::Class);
    EXPECT_THROW(colours.Add(std::make_unique<TLineClusterItem>(0, 0)), Exception);
    EXPECT_NO_THROW(colours.Add(std::make_unique<TColorClusterItem>(0, 0)));
}

TEST(Clusterisation, EachClassMeasuresItsWay)
{
    // Items (0.1, 0.5) and (0.3, 0.2): dA = 0.2, dB = 0.3.
    const struct
    {
        const TClusterItemClass *Class;
        double Distance;
    } cases[] = {
        { &TCluster_2D_Dbl_Square::Class, 0.04 + 0.09 },
        { &TColorClusterItem::Class, 0.09 + 10 * 0.04 },
        { &TLineClusterItem::Class, 0.3 + 1000 * 0.04 },
    };
    for (const auto &c : cases) {
        TClusterItems items(c.Class);
        items.Add(0.1, 0.5);
        items.Add(0.3, 0.2);
        ASSERT_EQ(items.Links().size(), 1u);
        EXPECT_NEAR(items.Links()[0].Distance, c.Distance, 1e-12) << c.Class->Name;
        EXPECT_EQ(items.MaxDistance(), items.Links()[0].Distance);
    }
}

TEST(Clusterisation, LinksCoverEveryPairAscending)
{
    TClusterItems items(&TCluster_2D_Dbl_Square::Class);
    EXPECT_EQ(items.MaxDistance(), 0);
    for (double a : { 5.0, 0.0, 3.0, 4.5, 1.0 })
        items.Add(a, 0);
    const TClusterLinks &links = items.Links();
    ASSERT_EQ(links.size(), 10u);
    for (size_t i = 1; i < links.size(); ++i)
        EXPECT_LE(links[i - 1].Distance, links[i].Distance);
    EXPECT_EQ(links.front().Distance, 0.25); // 5 and 4.5
    EXPECT_EQ(items.MaxDistance(), 25.0); // 5 and 0
    items.Clear();
    EXPECT_EQ(items.Count(), 0);
    EXPECT_EQ(items.GroupCount(), 0);
    EXPECT_EQ(items.MaxDistance(), 0);
}

TEST(Clusterisation, GroupsAreConnectedPartsOfShortLinks)
{
    const struct
    {
        TItemSet Set;
        double Threshold;
        TGroups Groups;
    } cases[] = {
        // Squares on a line: links of 1 chain 0-1-2; 10 stays alone.
        { { "chain", &TCluster_2D_Dbl_Square::Class, { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 10, 0 } } }, 1.5,
            { { 0, 1, 2 } } },
        // The link must be shorter than the threshold, not equal to it.
        { { "strict", &TCluster_2D_Dbl_Square::Class, { { 0, 0 }, { 1, 0 } } }, 1.0, {} },
        // Groups come in the order of their shortest link, not of their items.
        { { "order", &TCluster_2D_Dbl_Square::Class, { { 0, 0 }, { 2, 0 }, { 10, 0 }, { 10.5, 0 }, { 20, 0 } } }, 5,
            { { 2, 3 }, { 0, 1 } } },
        // A long chain of small steps joins ends that lie far apart.
        { { "long chain", &TLineClusterItem::Class,
              { { 0.000, 0.9 }, { 0.005, 0.9 }, { 0.010, 0.9 }, { 0.015, 0.9 }, { 0.020, 0.9 }, { 0.500, 0.9 } } },
            0.10001, { { 0, 1, 2, 3, 4 } } },
        // Rows of very different fill do not join however close.
        { { "fill", &TLineClusterItem::Class, { { 0.000, 0.9 }, { 0.001, 0.6 } } }, 0.10001, {} },
    };
    for (const auto &c : cases) {
        TClusterItems items(c.Set.Class);
        Fill(items, c.Set);
        items.SetThreshold(c.Threshold);
        EXPECT_EQ(GroupsOf(items), c.Groups) << c.Set.Name << " without links";
        items.BuildLinks();
        EXPECT_EQ(GroupsOf(items), c.Groups) << c.Set.Name << " with links";
        for (int i = 0; i < items.Count(); ++i) {
            bool grouped = false;
            for (const auto &group : c.Groups)
                grouped = grouped || std::find(group.begin(), group.end(), i) != group.end();
            EXPECT_EQ(items.Item(i).Visited, grouped) << c.Set.Name << " item " << i;
        }
    }
}

TEST(Clusterisation, GroupingWithoutLinksMatchesAllLinks)
{
    // Many dark rows, as a scan of a black area gives: grouping must not need
    // every pair, and must still find the same groups.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> fill(0.5, 1.0);
    TClusterItems items(&TLineClusterItem::Class);
    const int n = 600;
    for (int i = 0; i < n; ++i)
        if (random() % 3 != 0)
            items.Add(double(i) / n, fill(random));
    items.SetThreshold(0.10001);
    const TGroups sparse = GroupsOf(items);
    items.BuildLinks();
    EXPECT_EQ(GroupsOf(items), sparse);
    EXPECT_GT(sparse.size(), 1u);
}

TEST(Clusterisation, FindThreshold)
{
    const struct
    {
        TItemSet Set;
        int Wanted;
        double Precision;
        int Groups;
    } cases[] = {
        // White paper and black lines: their only link is never shorter than
        // the threshold, so no group forms.
        { { "two flat colours", &TColorClusterItem::Class, { { 0, 0.1 }, { 252 / 255.0, 0.9 } } }, 5, 1e-6, 0 },
        // Three clusters of two: the count is reached.
        { { "three pairs", &TCluster_2D_Dbl_Square::Class,
              { { 0, 0 }, { 0.1, 0 }, { 5, 0 }, { 5.2, 0 }, { 9, 0 }, { 9.3, 0 } } },
            3, 1e-9, 3 },
        { { "three pairs into two", &TCluster_2D_Dbl_Square::Class,
              { { 0, 0 }, { 0.1, 0 }, { 5, 0 }, { 5.2, 0 }, { 20, 0 }, { 20.3, 0 } } },
            2, 1e-9, 2 },
        // More groups wanted than items can make: the bisection ends at the
        // precision with as many as there can be.
        { { "too few items", &TCluster_2D_Dbl_Square::Class, { { 0, 0 }, { 1, 0 }, { 5, 0 }, { 6, 0 } } }, 5, 1e-6, 2 },
    };
    for (const auto &c : cases) {
        TClusterItems items(c.Set.Class);
        Fill(items, c.Set);
        items.FindThreshold(c.Wanted, c.Precision);
        EXPECT_EQ(items.GroupCount(), c.Groups) << c.Set.Name;
        EXPECT_GE(items.Threshold(), items.Links().front().Distance) << c.Set.Name;
        EXPECT_LE(items.Threshold(), items.MaxDistance()) << c.Set.Name;
    }

    // Two equal links merge three groups into one: two groups never occur,
    // and with a precision of zero the bisection would go on for ever on two
    // neighbouring doubles; it ends all the same.
    TClusterItems jump(&TCluster_2D_Dbl_Square::Class);
    for (double a : { 0.0, 0.125, 5.0, 5.125, 10.0, 10.125 })
        jump.Add(a, 0);
    jump.FindThreshold(2, 0);
    EXPECT_TRUE(jump.GroupCount() == 1 || jump.GroupCount() == 3) << jump.GroupCount();

    // No links: nothing happens.
    TClusterItems lone(&TCluster_2D_Dbl_Square::Class);
    lone.SetThreshold(7);
    lone.FindThreshold(5, 0.1);
    EXPECT_EQ(lone.Threshold(), 7);
    lone.Add(1, 1);
    lone.FindThreshold(5, 0.1);
    EXPECT_EQ(lone.Threshold(), 7);
    EXPECT_EQ(lone.GroupCount(), 0);
}
