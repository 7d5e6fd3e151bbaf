// The LED table's model on the generated library.
//
// Goals: loading the rows costs at most 1.3 times binding the same LEDs
// (BindEveryLED, the peer: RATIO at least 0.77); the cost per row at 20,000
// LEDs is at most 1.5 times that at 2,000 (RATIO at least 0.67); a filter
// keystroke (text alone, a tag-condition tree alone, and both) and a sort at
// 20,000 LEDs take under 16 ms (one frame), read from the table.

#include "BenchData.h"
#include "GeneratedLibrary.h"
#include "PeerRatio.h"
#include "conditions/ConditionsTree.h"
#include "library/QuarvelLibrary.h"
#include "model/LEDClass.h"
#include "windows/LedListModel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

void LoadRows(benchmark::State &state, int ledCount)
{
    OpenLibraryOf(ledCount);
    TLED led(QString(), TLED::TDataFile::Optional);
    for (auto _ : state) {
        std::vector<TLedRow> rows = LedList::LoadRows(*GlobalLibrary, led);
        benchmark::DoNotOptimize(rows.data());
        // The table keeps its rows until the program ends: freeing them is
        // no part of loading.
        state.PauseTiming();
        rows = {};
        state.ResumeTiming();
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

int TagIndex(const char *name)
{
    for (const auto &tag : GlobalLibrary->TagsLibrary.Tags)
        if (tag.Name == QLatin1String(name))
            return tag.Index;
    throw std::runtime_error("the generated library lacks a tag");
}

TLEDTagCondition *TagCondition(const char *name, bool reversed = false)
{
    auto *condition = new TLEDTagCondition;
    condition->TagID = TagIndex(name);
    condition->SetReversed(reversed);
    return condition;
}

// A tree as a user builds it on the filter page: white or red light, not in a
// through-hole package, colour rendering 80 or better.
void BuildTagTree(TConditionRoot &root)
{
    auto *colour = new TConditionOR;
    colour->Conditions.Add(TagCondition("white"));
    colour->Conditions.Add(TagCondition("red"));
    root.Conditions.Add(colour);
    root.Conditions.Add(TagCondition("tht", true));
    root.Conditions.Add(TagCondition("cri80"));
}

// What the table does on a change of the filter text or of the conditions:
// every row through the text, then through the tree with its tags.
void Filter(benchmark::State &state, int ledCount, const char *text, bool withTags)
{
    const std::vector<TLedRow> &rows = RowsOf(ledCount);
    TConditionRoot root;
    if (withTags)
        BuildTagTree(root);
    TLEDTagsEnvironment environment;
    size_t passed = 0;
    for (auto _ : state) {
        const std::vector<bool> shown = LedList::FilterRows(rows, QString::fromUtf8(text), !root.IsEmpty(),
            [&](const TLedRow &row) {
                environment.LedTags = row.Tags;
                return root.Check(&environment);
            });
        passed = size_t(std::count(shown.begin(), shown.end(), true));
        benchmark::DoNotOptimize(passed);
    }
    // A filter that passes every row or none would measure a short cut.
    if (passed == 0 || passed == rows.size())
        state.SkipWithError("the filter passed every row or none");
    state.counters["shown"] = double(passed);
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
    // "led 1": the second keystroke of a search, a fifth of the names pass.
    benchmark::RegisterBenchmark("FilterKeystroke/20000", Filter, 20000, "led 1", false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FilterTagTree/20000", Filter, 20000, "", true)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FilterKeystrokeAndTags/20000", Filter, 20000, "led 1", true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SortByCurrent/20000", Sort, 20000, int(LedList::ColINom))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SortByName/20000", Sort, 20000, int(LedList::ColName))->Unit(benchmark::kMillisecond);
    return RunWithPeerRatios(count, args.data(),
        { { "LoadRows/2000", "BindEveryLED/2000", "leds_per_second" },
            { "LoadRows/20000", "BindEveryLED/20000", "leds_per_second" },
            { "LoadRows/20000", "LoadRows/2000", "leds_per_second" } });
}
