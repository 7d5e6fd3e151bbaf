#include "GeneratedLibrary.h"

#include "BenchGroups.h"
#include "model/LEDClass.h"
#include "model/SplineBinary.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

namespace {

QByteArray CurveBytes(std::initializer_list<std::pair<double, double>> points)
{
    TSplineBinary curve;
    for (const auto &[x, y] : points)
        curve.AddPoint(x, y);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    curve.SaveToStream(buffer);
    return buffer.data();
}

} // namespace

// A library shaped like the real one: every LED with its own four curve files
// (varied a little per LED), a voltage coefficient, synonyms, eight bins with
// a known range, groups of twenty. The variations repeat every 200 LEDs, so
// every size does the same work per LED: the largest current of each LED lies
// within its current–voltage curve, so every state computes the voltage.
QList<TBenchCell> GeneratedLibraryCells(int ledCount)
{
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<library>\n<groups>\n");
    x += GroupsOfTwenty(ledCount);
    x += QStringLiteral("</groups>\n<leds>\n");
    QList<TBenchCell> cells;
    for (int n = 0; n < ledCount; ++n) {
        const double k = 1 + (n % 200) / 1000.0;
        const QString stem = QStringLiteral("curves\\%1_").arg(n);
        cells.append({ stem + QStringLiteral("iu.spl"),
            CurveBytes({ { 2.6, 0 }, { 2.7, 50 * k }, { 2.8, 150 * k }, { 2.9, 300 * k }, { 3.0, 500 * k },
                { 3.1, 750 * k }, { 3.2, 1000 * k } }) });
        cells.append({ stem + QStringLiteral("fi.spl"),
            CurveBytes({ { 0, 0 }, { 50, 17 }, { 100, 32 * k }, { 200, 60 * k }, { 350, 100 }, { 500, 136 * k },
                { 700, 185 * k }, { 850, 215 * k }, { 1000, 240 * k } }) });
        cells.append({ stem + QStringLiteral("ft.spl"),
            CurveBytes(
                { { -40, 1.15 * k }, { 0, 1.06 }, { 25, 1.0 }, { 55, 0.93 }, { 85, 0.85 / k }, { 125, 0.75 } }) });
        cells.append({ stem + QStringLiteral("angle.spl"),
            CurveBytes({ { 0, 1 }, { 20, 0.95 }, { 40, 0.8 / k }, { 60, 0.5 }, { 80, 0.15 }, { 90, 0 } }) });

        x += QStringLiteral("<led Name=\"LED-%1\">\n").arg(n);
        x += QStringLiteral("  <synonym value=\"Maker LED-%1 White\" using-as=\"full\"/>\n").arg(n);
        x += QStringLiteral("  <synonym value=\"L%1\" using-as=\"id in-group\"/>\n").arg(n);
        x += QStringLiteral("  <curve-current-voltage filename=\"%1iu.spl\"/>\n").arg(stem);
        x += QStringLiteral("  <curve-lux-current filename=\"%1fi.spl\"/>\n").arg(stem);
        x += QStringLiteral("  <curve-lux-temp filename=\"%1ft.spl\"/>\n").arg(stem);
        x += QStringLiteral("  <curve-lux-angle filename=\"%1angle.spl\"/>\n").arg(stem);
        x += QStringLiteral("  <curve-voltage-temp mode=\"linear\" k=\"-0.002\" T=\"25\"/>\n");
        x += QStringLiteral("  <bins lowest-known=\"R2\" highest-known=\"R6\">\n");
        for (int i = 0; i < 8; ++i)
            x += QStringLiteral("    <bin name=\"R%1\" value=\"%2\"/>\n").arg(i).arg(60 + i * 10 + n % 8);
        x += QStringLiteral("  </bins>\n</led>\n");
    }
    x += QStringLiteral("</leds>\n</library>\n");
    cells.prepend({ QStringLiteral("bins.xml"), x.toUtf8() });
    return cells;
}

// The containers, written once per size for the whole run.
const QString &GeneratedLibraryContainer(int ledCount)
{
    static QTemporaryDir folder;
    static std::map<int, QString> paths;
    QString &path = paths[ledCount];
    if (path.isEmpty())
        path = WriteBenchContainer(
            folder.path(), QStringLiteral("Data%1.container").arg(ledCount), GeneratedLibraryCells(ledCount));
    return path;
}

QStringList OpenLibraryOf(int ledCount)
{
    OpenBenchData(GeneratedLibraryContainer(ledCount));
    QStringList names;
    for (int n = 0; n < ledCount; ++n)
        names.append(QStringLiteral("L%1").arg(n)); // by identifier, as the table does
    return names;
}

void BindEveryLED(benchmark::State &state, int ledCount)
{
    const QStringList names = OpenLibraryOf(ledCount);
    TLED led;
    TLEDState result;
    for (auto _ : state) {
        for (const QString &name : names) {
            led.SetFamily(name);
            led.SetBin(led.HighestKnownBin());
            led.GetState(result, led.MaxCurrent());
            benchmark::DoNotOptimize(result.Flux);
        }
    }
    if (!(result.Flags & TLEDState::lsfFlux))
        state.SkipWithError("the LEDs did not bind");
    state.counters["leds_per_second"] = benchmark::Counter(ledCount, benchmark::Counter::kIsIterationInvariantRate);
}
