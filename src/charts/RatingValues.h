#pragma once

// What the rating charts compute without widgets: which LED states qualify
// for each chart and how they are labelled, the group palette, the power
// classes of the flux rating, the bars' order and the chart's height.

#include "model/LEDClass.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// The three rating charts.
enum class TRatingChart { Efficacy, Flux, FluxVsPower };

struct TRatingColor
{
    int R = 0, G = 0, B = 0;
    bool None = true; // no colour of its own: the entry's kind decides
    bool operator==(const TRatingColor &) const = default;
};

// One entry of a chart: a library LED (kind 0), the main LED shown as selected
// (kind 1) or the selected slot while hidden (kind 2).
struct TRatingValue
{
    double X = 0;
    double Y = 0;
    QString Label;
    uint8_t Kind = 0;
    TRatingColor Color;
    TLEDState State;
};

// The group palette for n groups: batches of min(6, n) hues, each batch 20
// points more saturated than the one before, converted with integer HSV.
std::vector<TRatingColor> GroupPalette(int n);

// The state of every library LED in library order (TLED::StateByName).
std::vector<TLEDState> LibraryStates();

// The chart's value for a state, or none when the state does not qualify for
// the chart. A selected state's label gets its current in mA.
std::optional<TRatingValue> RatingValueOf(TRatingChart chart, const TLEDState &state, bool selected,
    const std::vector<TRatingColor> &palette);

// The flux rating's power classes, in the order of its radio group: any, 1W,
// 3W, 5W, 10W, > 10W.
bool InPowerClass(int powerClass, const TLEDState &state);

// The ranking as CSV text, highest first: label, group, value, power. The
// group is its index in the library's ordinary groups, empty for none.
QString RankingCsv(const std::vector<const TRatingValue *> &ordered, const QString &valueTitle);

// Pixels of a bar chart: 25 a bar, at least the visible height.
int RatingChartHeight(int bars, int visibleHeight);

// Where the bars sit in the plot area: bar i (0 the lowest) has the i-th of
// count equal slots counted from the bottom and fills the middle 60 % of it.
// A row maps back to its slot by a division, so painting a part of thousands
// of bars and finding the bar under the mouse cost the same at any count.
class TRatingBarLayout
{
public:
    TRatingBarLayout(double top, double height, int count);

    int Count() const { return FCount; }
    double SlotHeight() const { return FSlot; }
    // The y of the slot's middle.
    double Centre(int bar) const;
    // The bar's upper and lower edges.
    double BarTop(int bar) const;
    double BarBottom(int bar) const;
    // The bar whose slot holds the row; none above or below the bars.
    std::optional<int> BarAt(double y) const;
    // The bars whose slots meet the rows y0 to y1 (either order): the first
    // and the one past the last, equal when none does.
    std::pair<int, int> Visible(double y0, double y1) const;

    static constexpr double BarShare = 0.6;

private:
    double FTop, FBottom, FSlot;
    int FCount;
};

// The value list of one chart. The library entries are collected and sorted
// once; a change of the main LED replaces only the selected entry, which finds
// its place among the sorted ones by a binary search.
class TRatingValues
{
public:
    explicit TRatingValues(TRatingChart chart) : FChart(chart) {}

    TRatingChart Chart() const { return FChart; }
    // Makes the palette for groupCount groups and the library entries from
    // the states, in library order.
    void CollectLibrary(const std::vector<TLEDState> &states, int groupCount);
    // The main LED's state as the selected entry, or the slot hidden (kind 2)
    // when there is none to show or it does not qualify: a stale entry from an
    // earlier LED is not left on the chart.
    void SetSelected(const std::optional<TLEDState> &state);
    void HideSelected();

    const std::vector<TRatingValue> &Library() const { return FLibrary; }
    const std::optional<TRatingValue> &Selected() const { return FSelected; }
    const std::vector<TRatingColor> &Palette() const { return FPalette; }
    // Counts the collections, so a window can keep what it derived from one.
    int LibraryGeneration() const { return FGeneration; }

    // The entries to plot, ascending by value (ties in library order, the
    // selected one after its equals): library ones passing the power class
    // (flux rating only) and the selected one while shown.
    std::vector<const TRatingValue *> Ordered(int powerClass = 0) const;

    // The default colour of an entry with no colour of its own, by kind.
    static TRatingColor DefaultColor(uint8_t kind);
    static TRatingColor ColorOf(const TRatingValue &value);

private:
    TRatingChart FChart;
    std::vector<TRatingColor> FPalette;
    std::vector<TRatingValue> FLibrary; // sorted ascending by Y, stable
    std::optional<TRatingValue> FSelected;
    int FGeneration = 0;
};
