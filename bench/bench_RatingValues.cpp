// The rating charts' values.
//
// Goals: collecting the library's values costs at most 1.2 times StateByName
// over the same library (its peer here; the printed RATIO is StateByName's
// time over ours and must be at least 0.83). A refresh of the selected entry
// alone (its value and the order) takes well under a frame (16 ms) at 20,000
// LEDs, and its cost per LED there is at most 1.5 times that at 2,000 (RATIO
// of LEDs per second at 20,000 over 2,000 at least 0.67).

#include "BenchData.h"
#include "GeneratedLibrary.h"
#include "PeerRatio.h"
#include "charts/RatingValues.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void CollectRatingValues(benchmark::State &state, int ledCount)
{
    OpenLibraryOf(ledCount);
    TRatingValues values(TRatingChart::Flux);
    for (auto _ : state) {
        values.CollectLibrary(LibraryStates(), 10);
        benchmark::DoNotOptimize(values.Library().data());
    }
    if (values.Library().empty())
        state.SkipWithError("no LED qualified");
}

void StateOfEveryLED(benchmark::State &state, int ledCount)
{
    const QStringList names = OpenLibraryOf(ledCount);
    TLEDState result;
    for (auto _ : state)
        for (const QString &name : names) {
            TLED::StateByName(name, result);
            benchmark::DoNotOptimize(result.Flux);
        }
}

TLEDState SyntheticState(double flux)
{
    TLEDState state;
    state.FullName = QStringLiteral("LED");
    state.BinName = QStringLiteral("R2");
    state.Units = QStringLiteral("lm");
    state.Flags = TLEDState::lsfCalculable | TLEDState::lsfPower | TLEDState::lsfFlux;
    state.Flux = flux;
    state.Power = 1;
    state.Current = 350;
    return state;
}

// The main LED changes: its value is taken anew and placed among the sorted
// library entries, and the plotting order is produced.
void SelectedRefresh(benchmark::State &state, int ledCount)
{
    std::vector<TLEDState> states;
    for (int i = 0; i < ledCount; ++i)
        states.push_back(SyntheticState((i * 7919) % 10007));
    TRatingValues values(TRatingChart::Flux);
    values.CollectLibrary(states, 10);
    double flux = 0;
    for (auto _ : state) {
        flux = flux > 10000 ? 0 : flux + 137;
        values.SetSelected(SyntheticState(flux));
        benchmark::DoNotOptimize(values.Ordered().size());
    }
    state.counters["leds_per_second"] = benchmark::Counter(ledCount, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::RegisterBenchmark("CollectRatingValues/2000", CollectRatingValues, 2000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("StateByName/2000", StateOfEveryLED, 2000)->Unit(benchmark::kMillisecond);
    for (int n : { 2000, 20000 })
        benchmark::RegisterBenchmark(("SelectedRefresh/" + std::to_string(n)).c_str(), SelectedRefresh, n)
            ->Unit(benchmark::kMicrosecond);
    return RunInterleavedWithPeerRatios(argc, argv, 5,
        { { "CollectRatingValues/2000", "StateByName/2000", "" },
            { "SelectedRefresh/20000", "SelectedRefresh/2000", "leds_per_second" } });
}
