// Binding every LED of the library, as the LED table and the rating charts do:
// SetFamily, SetBin with the highest known bin, and the state at the largest
// current, on one reused LED and through StateByName (a new LED each time).
//
// Goal: the cost per LED stays flat as the library grows. The 2,000-LED
// library is the "ours", the 200-LED one its peer; the printed RATIO is the
// LEDs bound per second at 2,000 over those at 200 and must be at least
// 0.67 (per-LED time at 2,000 at most 1.5 times that at 200). The runs are
// repeated and interleaved by default (medians compared), since the load of
// a shared machine drifts and both sizes must see the same.

#include "BenchData.h"
#include "GeneratedLibrary.h"
#include "PeerRatio.h"

#include <benchmark/benchmark.h>

#include <string>

int main(int argc, char **argv)
{
    // Defaults first, so that the command line can override them.
    for (int count : { 200, 2000 }) {
        benchmark::RegisterBenchmark(("BindEveryLED/" + std::to_string(count)).c_str(), BindEveryLED, count)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("StateByName/" + std::to_string(count)).c_str(), StateByNameOfEveryLED, count)
            ->Unit(benchmark::kMillisecond);
    }
    return RunInterleavedWithPeerRatios(argc, argv, 9,
        { { "BindEveryLED/2000", "BindEveryLED/200", "leds_per_second" },
            { "StateByName/2000", "StateByName/200", "leds_per_second" } });
}
