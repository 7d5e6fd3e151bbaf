#pragma once

// A generated library shaped like the real one, for benchmarks that need
// many LEDs: every LED with its own four curve files (varied a little per
// LED), a voltage coefficient, synonyms, eight bins with a known range,
// three to six tags from a catalogue like the bundled one (groups, captions,
// tags that imply others), a link, groups of twenty. The variations repeat
// every 200 LEDs, so every size does the same work per LED.

#include "BenchData.h"

#include <QList>
#include <QString>
#include <QStringList>

QList<TBenchCell> GeneratedLibraryCells(int ledCount);
// The container of that many LEDs, kept in the build folder between runs
// (named by a digest of its cells, so a changed generator writes anew).
const QString &GeneratedLibraryContainer(int ledCount);

namespace benchmark {
class State;
}

// Opens the generated library of that many LEDs (unless it is the one open);
// returns the LEDs' identifiers.
QStringList OpenLibraryOf(int ledCount);
// Binds every LED of the library in turn, as the LED table and the rating
// charts do: SetFamily, SetBin with the highest known bin, the state at the
// largest current, on one reused LED. Counter "leds_per_second".
void BindEveryLED(benchmark::State &state, int ledCount);
// StateByName for every LED of the library in turn, by the LEDs' names (a new
// LED each time), the peer of whatever collects the states of a whole
// library. Counter "leds_per_second".
void StateByNameOfEveryLED(benchmark::State &state, int ledCount);
