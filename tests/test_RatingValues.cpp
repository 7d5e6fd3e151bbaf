// The rating charts' values: which states qualify, their labels and colours,
// the group palette, the power classes, the order and the chart's height.

#include "charts/RatingValues.h"

#include <gtest/gtest.h>

namespace {

using S = TLEDState;

// Builds a state that qualifies for every chart by default: calculable, with power and flux, in
// lumens, named "LED" with bin "R2", at 350 mA and 25 °C. The label tests below rely on these
// values.
TLEDState State(double flux, double power, uint8_t flags = S::lsfCalculable | S::lsfPower | S::lsfFlux,
    QString units = QStringLiteral("lm"))
{
    TLEDState state;
    state.FullName = QStringLiteral("LED");
    state.BinName = QStringLiteral("R2");
    state.Units = std::move(units);
    state.Flags = flags;
    state.Flux = flux;
    state.Power = power;
    state.Current = 350;
    state.Temp = 25;
    return state;
}

constexpr TRatingChart AllCharts[] = { TRatingChart::Efficacy, TRatingChart::Flux, TRatingChart::FluxVsPower };

} // namespace

TEST(RatingValues, OnlyLumensInAnyChartLatinCaseIgnored)
{
    for (TRatingChart chart : AllCharts) {
        // Flags of 0xFF set every flag, so only the units decide. "LM" counts as lumens in each
        // chart regardless of Latin case, and "cd" never does.
        EXPECT_FALSE(RatingValueOf(chart, State(100, 1, 0xFF, QStringLiteral("cd")), false, {}));
        EXPECT_TRUE(RatingValueOf(chart, State(100, 1, 0xFF, QStringLiteral("LM")), false, {}));
    }
}

TEST(RatingValues, FlagsAndPowerDecideEachChart)
{
    struct
    {
        uint8_t Flags;
        double Power;
        bool Eff, Flux, Xy;
    } cases[] = {
        { S::lsfCalculable | S::lsfPower | S::lsfFlux, 1, true, true, true },
        { S::lsfCalculable | S::lsfPower | S::lsfFlux, 0.05, false, true, true },
        { S::lsfCalculable | S::lsfPower | S::lsfFlux, 0.1, true, true, true },
        { S::lsfCalculable | S::lsfFlux, 1, false, true, false },
        { S::lsfPower | S::lsfFlux, 1, false, false, true },
        { S::lsfCalculable | S::lsfPower, 1, false, false, false },
    };
    // Efficacy needs calculable, power and flux, plus a power of at least 0.1 (0.05 fails, 0.1
    // passes). Flux needs calculable and flux. FluxVsPower needs power and flux but not
    // calculable.
    for (const auto &c : cases) {
        const TLEDState state = State(100, c.Power, c.Flags);
        EXPECT_EQ(bool(RatingValueOf(TRatingChart::Efficacy, state, false, {})), c.Eff) << int(c.Flags) << " " << c.Power;
        EXPECT_EQ(bool(RatingValueOf(TRatingChart::Flux, state, false, {})), c.Flux) << int(c.Flags);
        EXPECT_EQ(bool(RatingValueOf(TRatingChart::FluxVsPower, state, false, {})), c.Xy) << int(c.Flags);
    }
    // Efficacy is flux over power, so 100 lm at 2 W gives 50. The flux-against-power point for the
    // same LED is (2, 100).
    const auto eff = RatingValueOf(TRatingChart::Efficacy, State(100, 2), false, {});
    EXPECT_DOUBLE_EQ(eff->Y, 50);
    const auto xy = RatingValueOf(TRatingChart::FluxVsPower, State(100, 2), false, {});
    EXPECT_DOUBLE_EQ(xy->X, 2);
    EXPECT_DOUBLE_EQ(xy->Y, 100);
}

TEST(RatingValues, LabelsOfLibraryAndSelectedLEDs)
{
    TLEDState hot = State(100, 1, S::lsfCalculable | S::lsfPower | S::lsfFlux | S::lsfTemp);
    hot.Temp = 60;
    // A library LED in the Flux chart is labelled with name and bin only. A selected one in
    // Efficacy adds current and temperature. FluxVsPower drops the bin, and for a library LED the
    // current too.
    EXPECT_EQ(RatingValueOf(TRatingChart::Flux, State(100, 1), false, {})->Label, QStringLiteral("LED R2"));
    EXPECT_EQ(RatingValueOf(TRatingChart::Efficacy, hot, true, {})->Label, QStringLiteral("LED R2 350mA 60°C"));
    EXPECT_EQ(RatingValueOf(TRatingChart::FluxVsPower, hot, false, {})->Label, QStringLiteral("LED 60°C"));
    // A temperature of 25 °C is the rating's own and is not repeated.
    TLEDState at25 = hot;
    at25.Temp = 25;
    EXPECT_EQ(RatingValueOf(TRatingChart::FluxVsPower, at25, true, {})->Label, QStringLiteral("LED 350mA"));
}

TEST(RatingValues, PaletteBatchesGrowSaturation)
{
    // Fourteen groups form batches of six hues, with saturation rising 20 % per batch, so index 12
    // is batch 2, hue 0: red at 60 %. A channel at saturation s is 255 × (1 − s), so 20 % gives
    // 204, 40 % gives 153 and 60 % gives 102.
    const auto palette = GroupPalette(14);
    ASSERT_EQ(palette.size(), 14u);
    EXPECT_EQ(palette[12], (TRatingColor { 255, 102, 102, false })); // red at 60 %
    EXPECT_EQ(palette[0], (TRatingColor { 255, 204, 204, false })); // red at 20 %
    EXPECT_EQ(palette[2], (TRatingColor { 204, 255, 204, false })); // green at 20 %
    EXPECT_EQ(palette[10], (TRatingColor { 153, 153, 255, false })); // blue at 40 %
    // Fewer groups than six: one batch of as many hues.
    const auto three = GroupPalette(3);
    // Index 1 of three is the same green at 20 % as index 2 of six.
    EXPECT_EQ(three[1], (TRatingColor { 204, 255, 204, false }));
    EXPECT_TRUE(GroupPalette(0).empty());
}

TEST(RatingValues, ColoursByGroupAndKind)
{
    const auto palette = GroupPalette(14);
    TLEDState grouped = State(100, 1);
    grouped.GroupIndex = 12;
    TLEDState outside = grouped;
    outside.GroupIndex = 14; // beyond the palette
    TLEDState none = grouped;
    none.GroupIndex = -1;
    const TRatingColor grey { 0x80, 0x80, 0x80, false };
    // A library LED takes its group's palette colour. A group index past the palette's end, or −1,
    // gives grey 0x808080, and a selected LED is black whatever its group.
    EXPECT_EQ(TRatingValues::ColorOf(*RatingValueOf(TRatingChart::Flux, grouped, false, palette)), palette[12]);
    EXPECT_EQ(TRatingValues::ColorOf(*RatingValueOf(TRatingChart::Flux, outside, false, palette)), grey);
    EXPECT_EQ(TRatingValues::ColorOf(*RatingValueOf(TRatingChart::Flux, none, false, palette)), grey);
    EXPECT_EQ(TRatingValues::ColorOf(*RatingValueOf(TRatingChart::Flux, grouped, true, palette)),
        (TRatingColor { 0, 0, 0, false }));
    EXPECT_TRUE(TRatingValues::DefaultColor(2).None);
}

TEST(RatingValues, PowerClassBounds)
{
    struct
    {
        double Power;
        int Class; // the one class it belongs to
    } cases[] = { { 0.5, 1 }, { 1.99, 1 }, { 2, 2 }, { 3.99, 2 }, { 4, 3 }, { 8, 4 }, { 14.9, 4 }, { 15, 5 }, { 40, 5 } };
    // Each power must fall in exactly one of classes 1 to 5, with each bound belonging to the
    // higher class: 1.99 W is class 1 and 2 W is class 2, 14.9 W is class 4 and 15 W is class 5.
    for (const auto &c : cases)
        for (int cls = 1; cls <= 5; ++cls)
            EXPECT_EQ(InPowerClass(cls, State(100, c.Power)), cls == c.Class) << c.Power << " W, class " << cls;
    // Class 0 matches any LED, even one with no power flag and zero power.
    EXPECT_TRUE(InPowerClass(0, State(100, 0, S::lsfFlux)));
    // Without a valid power an LED is in no class but "any".
    EXPECT_FALSE(InPowerClass(1, State(100, 1, S::lsfCalculable | S::lsfFlux)));
}

TEST(RatingValues, ChartHeight)
{
    // 30 bars give 750, which is 25 rows each. With 5 bars the result is the given 368.
    EXPECT_EQ(RatingChartHeight(30, 368), 750);
    EXPECT_EQ(RatingChartHeight(5, 368), 368);
}

TEST(RatingValues, OrderAscendingTiesInLibraryOrderSelectedAmongThem)
{
    std::vector<TLEDState> states;
    // Five library LEDs are named L0 to L4 by position, with two at 10 lm to test ties. The sixth
    // has no flags and never appears.
    const double fluxes[] = { 30, 10, 20, 10, 40 };
    for (int i = 0; i < 5; ++i) {
        states.push_back(State(fluxes[i], 1));
        states.back().FullName = QStringLiteral("L%1").arg(i);
    }
    states.push_back(State(5, 1, 0, QStringLiteral("lm"))); // does not qualify
    TRatingValues values(TRatingChart::Flux);
    values.CollectLibrary(states, 0);
    // Lists the first word of each plotted label in order, with "*" after the kind-1 entry, which
    // is the selected LED.
    auto labels = [&] {
        QStringList out;
        for (const TRatingValue *v : values.Ordered())
            out << v->Label.section(QLatin1Char(' '), 0, 0) + (v->Kind == 1 ? QStringLiteral("*") : QString());
        return out.join(QLatin1Char(','));
    };
    // Flux ascends, and the tied L1 and L3 stay in library order.
    EXPECT_EQ(labels(), QStringLiteral("L1,L3,L2,L0,L4"));
    TLEDState main = State(20, 1);
    main.FullName = QStringLiteral("M");
    values.SetSelected(main);
    // A selected LED with the same 20 lm as L2 goes after it. Changing its flux to 50 or to 1
    // moves its single entry to the end or the start, with no copy left behind.
    EXPECT_EQ(labels(), QStringLiteral("L1,L3,L2,M*,L0,L4"));
    main.Flux = 50;
    values.SetSelected(main);
    EXPECT_EQ(labels(), QStringLiteral("L1,L3,L2,L0,L4,M*"));
    main.Flux = 1;
    values.SetSelected(main);
    EXPECT_EQ(labels(), QStringLiteral("M*,L1,L3,L2,L0,L4"));
}

TEST(RatingValues, HiddenOrUnqualifiedSelectedIsNotPlotted)
{
    TRatingValues values(TRatingChart::Flux);
    values.CollectLibrary({ State(10, 1) }, 0);
    values.SetSelected(State(20, 1));
    ASSERT_EQ(values.Ordered().size(), 2u);
    // Hiding removes the selected entry from the plot while Selected() still returns it, now with
    // kind 2. Setting it again plots it once more.
    values.HideSelected();
    EXPECT_EQ(values.Ordered().size(), 1u);
    EXPECT_EQ(values.Selected()->Kind, 2);
    values.SetSelected(State(20, 1));
    ASSERT_EQ(values.Ordered().size(), 2u);
    // A main LED in candela leaves no stale entry of the one before.
    values.SetSelected(State(20, 1, 0xFF, QStringLiteral("cd")));
    EXPECT_EQ(values.Ordered().size(), 1u);
}

TEST(RatingValues, PowerClassFiltersLibraryAndSelected)
{
    TRatingValues values(TRatingChart::Flux);
    values.CollectLibrary({ State(10, 2), State(20, 4), State(30, 3.5) }, 0);
    values.SetSelected(State(25, 4));
    EXPECT_EQ(values.Ordered(2).size(), 2u); // "3W": 2 W and 3.5 W
    EXPECT_EQ(values.Ordered(3).size(), 2u); // "5W": the 4 W one and the selected
    // Class 0 keeps all three library LEDs and the selected one.
    EXPECT_EQ(values.Ordered(0).size(), 4u);
}

TEST(RatingValues, RankingCsvHighestFirst)
{
    TRatingValues values(TRatingChart::Flux);
    TLEDState grouped = State(20, 3.5);
    grouped.GroupIndex = 2;
    grouped.FullName = QStringLiteral("A, \"quoted\"");
    TLEDState noPower = State(10, 0, S::lsfCalculable | S::lsfFlux);
    values.CollectLibrary({ noPower, grouped }, 3);
    // Rows run from the highest flux down. Name and bin form one field, quoted with inner quotes
    // doubled because it holds a comma and quotes. The grouped LED shows 2 in the group column,
    // and the LED without valid power has empty group and power fields. Lines end with CRLF, and
    // the value header passed in is quoted because it contains a comma.
    EXPECT_EQ(RankingCsv(values.Ordered(), QStringLiteral("Световой поток, люмен")),
        QStringLiteral("Светодиод,Группа,\"Световой поток, люмен\",\"Мощность, Вт\"\r\n"
                       "\"A, \"\"quoted\"\" R2\",2,20,3.5\r\n"
                       "LED R2,,10,\r\n"));
}

TEST(RatingValues, BarLayoutMapsRowsToBarsFromTheBottom)
{
    // Four bars in rows 100 to 200: slots of 25, bar 0 at the bottom.
    const TRatingBarLayout layout(100, 100, 4);
    // Bar 0 sits in the bottom slot, 175 to 200, with its centre at 187.5 and the bar drawn from
    // 180 to 195, 5 rows in from each slot edge. Bar 3 fills the top slot, centred at 112.5.
    EXPECT_DOUBLE_EQ(layout.Centre(0), 187.5);
    EXPECT_DOUBLE_EQ(layout.Centre(3), 112.5);
    EXPECT_DOUBLE_EQ(layout.BarTop(0), 180);
    EXPECT_DOUBLE_EQ(layout.BarBottom(0), 195);
    const struct
    {
        double y;
        std::optional<int> bar;
    } hits[] = { { 99.9, std::nullopt }, { 100, 3 }, { 125, 3 }, { 125.1, 2 }, { 187.5, 0 }, { 199.9, 0 },
        { 200, std::nullopt } };
    // The plot's top row, 100, belongs to bar 3, and its bottom edge, 200, to no bar. A row on a
    // slot boundary, such as 125, goes to the bar above it, so 125.1 is already bar 2.
    for (const auto &hit : hits)
        EXPECT_EQ(layout.BarAt(hit.y), hit.bar) << hit.y;
    // Each visible bar's slot meets the rows; clipped to the plot, either order.
    const struct
    {
        double y0, y1;
        std::pair<int, int> bars;
    } ranges[] = { { 0, 1000, { 0, 4 } }, { 130, 160, { 1, 3 } }, { 160, 130, { 1, 3 } }, { 150, 150, { 2, 3 } },
        { 151, 151, { 1, 2 } }, { 199, 260, { 0, 1 } }, { 0, 99, { 0, 0 } }, { 201, 300, { 0, 0 } } };
    // Visible returns a half-open index range [first, last). Rows 130 to 160 touch bars 2 and 1,
    // giving {1, 3}. Row 150 alone shows only bar 2 and row 151 only bar 1. Ranges wholly outside
    // 100 to 200 give {0, 0}.
    for (const auto &range : ranges)
        EXPECT_EQ(layout.Visible(range.y0, range.y1), range.bars) << range.y0 << " " << range.y1;
    // No bars, or no room: nothing is hit or shown.
    EXPECT_EQ(TRatingBarLayout(0, 100, 0).BarAt(50), std::nullopt);
    EXPECT_EQ(TRatingBarLayout(0, 100, 0).Visible(0, 100), std::make_pair(0, 0));
    EXPECT_EQ(TRatingBarLayout(0, 0, 5).BarAt(0), std::nullopt);
}

TEST(RatingValues, BarLayoutAtTwentyThousandBarsFindsTheBarUnderEveryRow)
{
    // 25 rows a bar as the chart is drawn, with a fractional plot top.
    const int count = 20000;
    // 20,000 slots of 25 rows lie below a top of 37.25, so bar 0's slot starts at 37.25 + 19,999 ×
    // 25 = 500,012.25. Each bar's centre, top and bottom must map back to it, and its own span
    // must show only that bar, even at such large offsets.
    const TRatingBarLayout layout(37.25, count * 25.0, count);
    for (int bar : { 0, 1, 9999, 19998, 19999 }) {
        EXPECT_EQ(layout.BarAt(layout.Centre(bar)), bar);
        EXPECT_EQ(layout.BarAt(layout.BarTop(bar)), bar);
        EXPECT_EQ(layout.BarAt(layout.BarBottom(bar)), bar);
        EXPECT_EQ(layout.Visible(layout.BarTop(bar), layout.BarBottom(bar)), std::make_pair(bar, bar + 1));
    }
}
