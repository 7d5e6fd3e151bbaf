// The LED table's model on the generated library.
//
// Goals: loading the rows costs at most 1.3 times binding the same LEDs
// (BindEveryLED, the peer: RATIO at least 0.77); the cost per row at 20,000
// LEDs is at most 1.5 times that at 2,000 (RATIO at least 0.67); a filter
// keystroke and a sort at 20,000 LEDs take under 16 ms (one frame), read
// from the table.

#include "BenchData.h"
#include "GeneratedLibrary.h"
#include "PeerRatio.h"
#include "model/LEDClass.h"
#include "windows/LedListModel.h"

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

namespace {

void LoadRows(benchmark::State &state, int ledCount)
{
    OpenLibraryOf(ledCount);
    TLED led(QString(), TLED::TDataFile::Optional);
    for (auto _ : state) {
        std::vector<TLedRow> rows = LedList::LoadRows(*GlobalLibrary, led);
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["leds_per_second"] = benchmark::Counter(ledCount, benchmark::Counter::kIsIterationInvariantRate);
}

const std::vector<TLedRow> &RowsOf(int ledCount)
{
    static std::map<int, std::vector<TLedRow>> rows;
    auto it = rows.find(ledCount);
    if (it == rows.end()) {
        OpenLibraryOf(ledCount);
        TLED led(QString(), TLED::TDataFile::Optional);
        it = rows.emplace(ledCount, LedList::LoadRows(*GlobalLibrary, led)).first;
    }
    return it->second;
}

void FilterKeystroke(benchmark::State &state, int ledCount)
{
    const std::vector<TLedRow> &rows = RowsOf(ledCount);
    for (auto _ : state) {
        std::vector<bool> shown = LedList::FilterRows(rows, QStringLiteral("led 1"), false, [](const TLedRow &) { return true; });
        benchmark::DoNotOptimize(shown);
    }
}

void Sort(benchmark::State &state, int ledCount, int column)
{
    const std::vector<TLedRow> &rows = RowsOf(ledCount);
    for (auto _ : state) {
        std::vector<int> order = LedList::SortedOrder(rows, column, true);
        benchmark::DoNotOptimize(order.data());
    }
}

} // namespace

int main(int argc, char **argv)
{
    static char repetitions[] = "--benchmark_repetitions=3";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    std::vector<char *> args { argv[0], repetitions, aggregates };
    args.insert(args.end(), argv + 1, argv + argc);
    int count = int(args.size());
    args.push_back(nullptr);

    for (int ledCount : { 2000, 20000 }) {
        const std::string size = "/" + std::to_string(ledCount);
        benchmark::RegisterBenchmark(("BindEveryLED" + size).c_str(), BindEveryLED, ledCount)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("LoadRows" + size).c_str(), LoadRows, ledCount)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("FilterKeystroke/20000", FilterKeystroke, 20000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SortByCurrent/20000", Sort, 20000, int(LedList::ColINom))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SortByName/20000", Sort, 20000, int(LedList::ColName))->Unit(benchmark::kMillisecond);
    return RunWithPeerRatios(count, args.data(),
        { { "LoadRows/2000", "BindEveryLED/2000", "leds_per_second" },
            { "LoadRows/20000", "BindEveryLED/20000", "leds_per_second" },
            { "LoadRows/20000", "LoadRows/2000", "leds_per_second" } });
}
