// The rating charts' values, on the generated library at 2,000 and 20,000 LEDs.
//
// Goals: collecting the library's values costs at most 1.2 times StateByName
// over the same library (its peer here; the printed RATIO is StateByName's
// time over ours and must be at least 0.83). A refresh of the selected entry
// alone (its value and the order), as a change of the main LED asks for,
// takes well under a frame (16 ms) at 20,000 LEDs, and its cost per LED there
// is at most 1.5 times that at 2,000 (RATIO of LEDs per second at 20,000 over
// 2,000 at least 0.67). Beside it, the chart update: what a window then does
// to its chart (the bar chart of the flux rating and the point chart of flux
// against power), with the events that follow, offscreen. The bar chart
// paints only the bars on screen, so its update takes well under 100 ms at
// 2,000 LEDs and costs about the same at 20,000: per LED at 20,000 at least
// as fast as at 2,000 (RATIO at least 1).

#include "BenchData.h"
#include "GeneratedLibrary.h"
#include "PeerRatio.h"
#include "charts/RatingValues.h"
#include "library/QuarvelLibrary.h"

#ifdef QUARVEL_BENCH_CHARTS
#include "charts/FluxRatingChart.h"
#include "charts/FluxVsPowerChart.h"

#include <QApplication>
#endif

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

int GroupCount()
{
    return int(GlobalLibrary->GroupLibrary.Groups.size());
}

void CollectRatingValues(benchmark::State &state, int ledCount)
{
    OpenLibraryOf(ledCount);
    bool collected = false;
    for (auto _ : state) {
        // A window collects into an empty list when first shown and frees
        // the list when closed: the freeing is no part of collecting.
        auto values = std::make_unique<TRatingValues>(TRatingChart::Flux);
        values->CollectLibrary(LibraryStates(), GroupCount());
        benchmark::DoNotOptimize(values->Library().data());
        collected = !values->Library().empty();
        state.PauseTiming();
        values.reset();
        state.ResumeTiming();
    }
    if (!collected)
        state.SkipWithError("no LED qualified");
}

// The main LED as the main window holds it: one generated LED, its current
// stepped through its range by every change.
class TMainLED
{
public:
    TMainLED()
    {
        FLED.SetFamily(QStringLiteral("L7"));
        FLED.SetBin(FLED.HighestKnownBin());
    }
    TLED &LED() { return FLED; }
    double NextCurrent()
    {
        FCurrent = FCurrent >= 900 ? 50 : FCurrent + 37;
        return FCurrent;
    }
    double Current() const { return FCurrent; }

private:
    TLED FLED;
    double FCurrent = 50;
};

// The main LED changes: its state is taken anew, placed among the sorted
// library entries, and the plotting order is produced.
void SelectedRefresh(benchmark::State &state, int ledCount)
{
    OpenLibraryOf(ledCount);
    TRatingValues values(TRatingChart::Flux);
    values.CollectLibrary(LibraryStates(), GroupCount());
    TMainLED main;
    for (auto _ : state) {
        TLEDState selected;
        main.LED().GetState(selected, main.NextCurrent());
        values.SetSelected(selected);
        benchmark::DoNotOptimize(values.Ordered().size());
    }
    if (!values.Selected() || values.Selected()->Kind != 1)
        state.SkipWithError("the main LED was not shown");
    state.counters["leds_per_second"] = benchmark::Counter(ledCount, benchmark::Counter::kIsIterationInvariantRate);
}

#ifdef QUARVEL_BENCH_CHARTS
// The whole refresh as a window runs it on the main LED's change: the
// selected entry anew, the series rebuilt, and the events that follow
// (layout, and the paint of what the window shows).
template<class TForm> void ChartUpdate(benchmark::State &state, int ledCount)
{
    OpenLibraryOf(ledCount);
    TMainLED main;
    auto form = std::make_unique<TForm>();
    form->Bind(main.LED(), [&main]() -> std::optional<double> { return main.Current(); });
    form->show();
    QApplication::processEvents();
    for (auto _ : state) {
        main.NextCurrent();
        main.LED().Changed();
        QApplication::processEvents();
    }
    if (!form->Values().Selected() || form->Values().Selected()->Kind != 1)
        state.SkipWithError("the main LED was not shown");
    state.counters["leds_per_second"] = benchmark::Counter(ledCount, benchmark::Counter::kIsIterationInvariantRate);
}
#endif

} // namespace

int main(int argc, char **argv)
{
#ifdef QUARVEL_BENCH_CHARTS
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
#endif
    std::vector<TPeerPair> pairs;
    for (int n : { 2000, 20000 }) {
        std::string size = "/";
        size += std::to_string(n);
        benchmark::RegisterBenchmark(("CollectRatingValues" + size).c_str(), CollectRatingValues, n)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("StateByName" + size).c_str(), StateByNameOfEveryLED, n)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("SelectedRefresh" + size).c_str(), SelectedRefresh, n)
            ->Unit(benchmark::kMicrosecond);
#ifdef QUARVEL_BENCH_CHARTS
        benchmark::RegisterBenchmark(("BarChartUpdate" + size).c_str(), ChartUpdate<TFluxRatingChartForm>, n)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("PointChartUpdate" + size).c_str(), ChartUpdate<TFluxVsPowerChartForm>, n)
            ->Unit(benchmark::kMillisecond);
#endif
        pairs.push_back({ "CollectRatingValues" + size, "StateByName" + size, "" });
    }
    pairs.push_back({ "SelectedRefresh/20000", "SelectedRefresh/2000", "leds_per_second" });
#ifdef QUARVEL_BENCH_CHARTS
    pairs.push_back({ "BarChartUpdate/20000", "BarChartUpdate/2000", "leds_per_second" });
#endif
    return RunInterleavedWithPeerRatios(argc, argv, 3, std::move(pairs));
}
