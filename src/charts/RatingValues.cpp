/*
 * Computes what the rating charts show from library LED states: which states qualify for a chart
 * and with what value, label and colour; the power classes that filter them; the CSV of a ranking;
 * and the slot geometry that maps bars to heights. TRatingValues sorts the library entries by
 * value once in CollectLibrary and keeps the selected entry apart. Ordered merges that entry in at
 * its sorted place on each call, so changing the selection needs no new sort. Kind 0 marks a
 * library entry, 1 the selected one and 2 a hidden selection, and colours follow from it.
 */
#include "charts/RatingValues.h"

#include "app/CsvText.h"
#include "app/FloatFormat.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>

namespace {

// h runs 0…359, s and v run 0…100. For example, h=120, s=20, v=100 gives p=80, f=0, t=80 and
// q=100; case 2 then gives 80,100,80, which scales to 204,255,204.
TRatingColor HsvColor(int h, int s, int v)
{
    // Integer arithmetic on the 0…100 scale, channels then scaled to 0…255.
    const int p = v * (100 - s) / 100;
    const int f = h % 60;
    const int t = p + f * (v - p) / 60;
    const int q = v - f * (v - p) / 60;
    int r = 0, g = 0, b = 0;
    switch (h / 60) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
    return { r * 255 / 100, g * 255 / 100, b * 255 / 100, false };
}

bool HasFlags(const TLEDState &state, uint8_t flags)
{
    // Every bit asked for must be set, not just one of them.
    return (state.Flags & flags) == flags;
}

bool IsLumens(const TLEDState &state)
{
    return state.Units.compare(QLatin1String("lm"), Qt::CaseInsensitive) == 0;
}

} // namespace

std::vector<TLEDState> LibraryStates()
{
    std::vector<TLEDState> states;
    // With no library there are no states, and each rating chart comes out empty.
    if (!GlobalLibrary)
        return states;
    const auto &leds = GlobalLibrary->LedLibrary.Leds;
    // One state per library LED, in library order.
    states.resize(leds.size());
    for (size_t i = 0; i < leds.size(); ++i)
        TLED::StateByName(leds[i].Name, states[i]);
    return states;
}

// Each round gives up to six hues evenly spaced around the circle, and saturation rises by 20 per
// round up to 100. For n=8, indexes 0…5 get hues 0…300 at s=20, then indexes 6 and 7 get hues 0
// and 60 at s=40. An n of 0 or below gives an empty palette.
std::vector<TRatingColor> GroupPalette(int n)
{
    std::vector<TRatingColor> palette(std::max(n, 0));
    const int k = std::min(6, n);
    int s = 20;
    for (int b = 0; b < n; b += k) {
        for (int i = 0; i < k && b + i < n; ++i)
            palette[b + i] = HsvColor(i * 360 / k, s, 100);
        s = std::min(s + 20, 100);
    }
    return palette;
}

std::optional<TRatingValue> RatingValueOf(TRatingChart chart, const TLEDState &state, bool selected,
    const std::vector<TRatingColor> &palette)
{
    using S = TLEDState;
    // Only states measured in lumens can be rated, whatever the chart.
    if (!IsLumens(state))
        return std::nullopt;
    TRatingValue value;
    value.Label = state.FullName;
    switch (chart) {
    case TRatingChart::Efficacy:
        // Power under 0.1 W is refused, so a tiny power cannot produce a huge efficacy. For
        // example, 300 lm at 3 W gives 100.
        if (!HasFlags(state, S::lsfCalculable | S::lsfPower | S::lsfFlux) || state.Power < 0.1)
            return std::nullopt;
        value.Label += QLatin1Char(' ') + state.BinName;
        value.Y = state.Flux / state.Power;
        break;
    case TRatingChart::Flux:
        if (!HasFlags(state, S::lsfCalculable | S::lsfFlux))
            return std::nullopt;
        value.Label += QLatin1Char(' ') + state.BinName;
        value.Y = state.Flux;
        break;
    case TRatingChart::FluxVsPower:
        // This chart needs no calculable flag and adds no bin name, and it also fills X with the
        // power.
        if (!HasFlags(state, S::lsfPower | S::lsfFlux))
            return std::nullopt;
        value.Y = state.Flux;
        value.X = state.Power;
        break;
    }
    // Only the selected entry shows its current, and the temperature is shown only when it is set
    // and differs from 25.
    if (selected)
        value.Label += QLatin1Char(' ') + FormatFloat(state.Current, u"0", QLatin1Char('.')) + QStringLiteral("mA");
    if ((state.Flags & S::lsfTemp) && state.Temp != 25)
        value.Label += QLatin1Char(' ') + FormatFloat(state.Temp, u"0", QLatin1Char('.')) + QStringLiteral("°C");
    value.Kind = selected ? 1 : 0;
    // A group index outside the palette leaves the value's Color as it was built.
    if (state.GroupIndex >= 0 && state.GroupIndex < int(palette.size()))
        value.Color = palette[state.GroupIndex];
    value.State = state;
    return value;
}

bool InPowerClass(int powerClass, const TLEDState &state)
{
    // Class 0 takes every state. Other classes need a known power and use half-open ranges in
    // watts, so 4.0 W falls in class 3. Unknown classes take nothing.
    if (powerClass == 0)
        return true;
    if (!(state.Flags & TLEDState::lsfPower))
        return false;
    const double p = state.Power;
    switch (powerClass) {
    case 1: return p > 0 && p < 2;
    case 2: return p >= 2 && p < 4;
    case 3: return p >= 4 && p < 8;
    case 4: return p >= 8 && p < 15;
    case 5: return p >= 15;
    default: return false;
    }
}

QString RankingCsv(const std::vector<const TRatingValue *> &ordered, const QString &valueTitle)
{
    // The label and the value title go through CsvField, while the translated header cells are
    // joined as they are. Lines end with CRLF.
    QString text = QStringList { QCoreApplication::translate("RatingValues", "Светодиод"), QCoreApplication::translate("RatingValues", "Группа"), CsvField(valueTitle),
                       CsvField(QCoreApplication::translate("RatingValues", "Мощность, Вт")) }
                       .join(u',')
        + QStringLiteral("\r\n");
    // ordered runs lowest first, so it is read backwards to list the highest value first. An
    // unknown group or power leaves its cell empty.
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
        const TRatingValue &v = **it;
        const QString group = v.State.GroupIndex >= 0 ? QString::number(v.State.GroupIndex) : QString();
        const QString power = (v.State.Flags & TLEDState::lsfPower) ? QString::number(v.State.Power) : QString();
        text += CsvField(v.Label) + u',' + group + u',' + QString::number(v.Y) + u',' + power + QStringLiteral("\r\n");
    }
    return text;
}

int RatingChartHeight(int bars, int visibleHeight)
{
    // 25 px per bar, but never less than the visible height: 40 bars in a 600 px view give 1000.
    return std::max(bars * 25, visibleHeight);
}

// A negative height counts as 0, and a count of 0 gives a zero slot, so BarAt and Visible find
// nothing.
TRatingBarLayout::TRatingBarLayout(double top, double height, int count)
    : FTop(top)
    , FBottom(top + std::max(height, 0.0))
    , FSlot(count > 0 ? std::max(height, 0.0) / count : 0)
    , FCount(std::max(count, 0))
{ }

double TRatingBarLayout::Centre(int bar) const
{
    // Bar 0 is at the bottom. With top 0, height 100 and 4 bars, the slot is 25, Centre(0) is 87.5
    // and Centre(3) is 12.5.
    return FBottom - (bar + 0.5) * FSlot;
}

double TRatingBarLayout::BarTop(int bar) const
{
    // The bar takes BarShare of its slot, centred on the slot's centre.
    return Centre(bar) - FSlot * BarShare / 2;
}

double TRatingBarLayout::BarBottom(int bar) const
{
    return Centre(bar) + FSlot * BarShare / 2;
}

std::optional<int> TRatingBarLayout::BarAt(double y) const
{
    // The top edge is inside and the bottom edge is outside. In the example above, y=80 gives
    // floor(20/25), which is bar 0.
    if (FSlot <= 0 || !(y >= FTop && y < FBottom))
        return std::nullopt;
    // Rounding may put the top row one slot too high.
    return std::min(int(std::floor((FBottom - y) / FSlot)), FCount - 1);
}

// Returns a half-open range of indexes, lowest first; the lower y value maps to the higher index.
// In the example above, y from 30 to 60 gives slot(60)=1 and slot(30)=2, so the result is {1, 3}.
// A range that misses the plot gives {0, 0}.
std::pair<int, int> TRatingBarLayout::Visible(double y0, double y1) const
{
    if (y0 > y1)
        std::swap(y0, y1);
    y0 = std::max(y0, FTop);
    y1 = std::min(y1, FBottom);
    if (FSlot <= 0 || !(y0 <= y1))
        return { 0, 0 };
    const auto slot = [this](double y) { return std::clamp(int(std::floor((FBottom - y) / FSlot)), 0, FCount - 1); };
    return { slot(y1), slot(y0) + 1 };
}

void TRatingValues::CollectLibrary(const std::vector<TLEDState> &states, int groupCount)
{
    // The palette is rebuilt before the values are made, since RatingValueOf reads colours from
    // it.
    FPalette = GroupPalette(groupCount);
    ++FGeneration;
    std::vector<TRatingValue> values;
    values.reserve(states.size());
    for (const TLEDState &state : states)
        if (auto value = RatingValueOf(FChart, state, false, FPalette))
            values.push_back(std::move(*value));
    // Sorted once here, so a refresh of the selected entry costs a search.
    // The keys are sorted rather than the entries, which are large: ties by
    // library position, as a stable sort would leave them.
    std::vector<std::pair<double, size_t>> keys(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        keys[i] = { values[i].Y, i };
    // Pairs compare by Y, then by index, so equal values keep their library order.
    std::sort(keys.begin(), keys.end());
    FLibrary.clear();
    FLibrary.reserve(values.size());
    for (const auto &key : keys)
        FLibrary.push_back(std::move(values[key.second]));
}

void TRatingValues::SetSelected(const std::optional<TLEDState> &state)
{
    std::optional<TRatingValue> value;
    if (state)
        value = RatingValueOf(FChart, *state, true, FPalette);
    // A missing state, or one the chart refuses, hides the selection instead of clearing it.
    if (value)
        FSelected = std::move(value);
    else
        HideSelected();
}

void TRatingValues::HideSelected()
{
    // The old entry is kept with Kind 2, so Ordered skips it. With no old entry, an empty one is
    // made.
    if (!FSelected)
        FSelected.emplace();
    FSelected->Kind = 2;
}

std::vector<const TRatingValue *> TRatingValues::Ordered(int powerClass) const
{
    // Power classes filter only the flux chart, and the selected entry must pass the same filter.
    const bool filter = FChart == TRatingChart::Flux && powerClass != 0;
    std::vector<const TRatingValue *> out;
    out.reserve(FLibrary.size() + 1);
    const TRatingValue *selected = nullptr;
    if (FSelected && FSelected->Kind == 1 && (!filter || InPowerClass(powerClass, FSelected->State)))
        selected = &*FSelected;
    // The selected entry goes before the first library entry with a strictly greater Y, so it
    // follows any equal ones. It is appended when no entry is greater.
    const auto at = selected ? std::upper_bound(FLibrary.begin(), FLibrary.end(), selected->Y,
                                   [](double y, const TRatingValue &v) { return y < v.Y; })
                             : FLibrary.end();
    for (auto it = FLibrary.begin(); it != FLibrary.end(); ++it) {
        if (it == at)
            out.push_back(selected);
        if (!filter || InPowerClass(powerClass, it->State))
            out.push_back(&*it);
    }
    if (selected && at == FLibrary.end())
        out.push_back(selected);
    return out;
}

// A library entry is grey, the selected one is black, and a hidden one gets the empty colour.
TRatingColor TRatingValues::DefaultColor(uint8_t kind)
{
    switch (kind) {
    case 0: return { 0x80, 0x80, 0x80, false };
    case 1: return { 0, 0, 0, false };
    default: return {}; // the chart's automatic colour
    }
}

TRatingColor TRatingValues::ColorOf(const TRatingValue &value)
{
    // A palette colour applies only to library entries that have one; every other entry takes its
    // kind's default.
    return value.Color.None || value.Kind != 0 ? DefaultColor(value.Kind) : value.Color;
}
