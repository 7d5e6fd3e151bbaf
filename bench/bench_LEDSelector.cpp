// The LED selector on a generated library of 2,000 and 20,000 LEDs.
//
// Goals:
// - A filter keystroke (the rows laid out anew and the visible ones drawn)
//   takes under 16 ms at 20,000 LEDs (one frame; read the FilterKeystroke/20000
//   time), and its cost per LED there is at most 1.5 times that at 2,000: the
//   RATIO of LEDs per second at 20,000 over 2,000 is at least 0.67. The
//   keystrokes alternate between two filters that every LED matches, the
//   largest layout there is.
// - Opening the selector (its content loaded, the view built and drawn)
//   costs no more than binding the same LEDs once: the RATIO OpenSelector/N
//   vs BindEveryLED/N (LEDs per second) is at least 1.
// The runs are repeated and interleaved by default (medians compared).

#include "GeneratedLibrary.h"
#include "PeerRatio.h"
#include "windows/LedSelectFormV2.h"
#include "windows/LedSelectorView.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

void Draw(TLEDSelectorFormV2 &form)
{
    QCoreApplication::processEvents();
    form.Table->viewport()->repaint();
}

void FilterKeystroke(benchmark::State &state, int ledCount)
{
    OpenLibraryOf(ledCount);
    TLEDSelectorFormV2 form;
    form.show();
    Draw(form);
    const QString filters[] = { QStringLiteral("le"), QStringLiteral("led") };
    int n = 0;
    for (auto _ : state) {
        form.FilterEdit->setText(filters[n++ % 2]);
        form.Table->viewport()->repaint();
    }
    if (form.Model().Rows().size() < std::size_t(ledCount / 20))
        state.SkipWithError("the filter lost LEDs");
    state.counters["leds_per_second"] = benchmark::Counter(ledCount, benchmark::Counter::kIsIterationInvariantRate);
}

void OpenSelector(benchmark::State &state, int ledCount)
{
    OpenLibraryOf(ledCount);
    for (auto _ : state) {
        TLEDSelectorFormV2 form;
        form.show();
        Draw(form);
        benchmark::DoNotOptimize(form.Model().Rows().size());
    }
    state.counters["leds_per_second"] = benchmark::Counter(ledCount, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

int main(int argc, char **argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::vector<TPeerPair> pairs;
    for (int ledCount : { 2000, 20000 }) {
        const std::string size = std::to_string(ledCount);
        benchmark::RegisterBenchmark(("FilterKeystroke/" + size).c_str(), FilterKeystroke, ledCount)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("OpenSelector/" + size).c_str(), OpenSelector, ledCount)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BindEveryLED/" + size).c_str(), BindEveryLED, ledCount)
            ->Unit(benchmark::kMillisecond);
        pairs.push_back({ "OpenSelector/" + size, "BindEveryLED/" + size, "leds_per_second" });
    }
    pairs.push_back({ "FilterKeystroke/20000", "FilterKeystroke/2000", "leds_per_second" });
    return RunInterleavedWithPeerRatios(argc, argv, 5, pairs);
}
