#pragma once

// A generated library shaped like the real one, for benchmarks that need
// many LEDs: every LED with its own four curve files (varied a little per
// LED), a voltage coefficient, synonyms, eight bins with a known range,
// groups of twenty. The variations repeat every 200 LEDs, so every size does
// the same work per LED.

#include "BenchData.h"

#include <QList>
#include <QString>
#include <QStringList>

QList<TBenchCell> GeneratedLibraryCells(int ledCount);
// The container of that many LEDs, written once per size for the whole run.
const QString &GeneratedLibraryContainer(int ledCount);

namespace benchmark {
class State;
}

// Opens the generated library of that many LEDs; returns the LEDs' identifiers.
QStringList OpenLibraryOf(int ledCount);
// Binds every LED of the library in turn, as the LED table and the rating
// charts do: SetFamily, SetBin with the highest known bin, the state at the
// largest current, on one reused LED. Counter "leds_per_second".
void BindEveryLED(benchmark::State &state, int ledCount);
