#include "GeneratedLibrary.h"

#include "BenchGroups.h"
#include "model/LEDClass.h"
#include "library/QuarvelLibrary.h"
#include "model/SplineBinary.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <stdexcept>

namespace {

// The variations repeat with this period.
constexpr int Period = 200;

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

// The four curve files of an LED of that place in the period: current–voltage,
// flux–current, flux–temperature, angle.
std::array<QByteArray, 4> PeriodCurves(int m)
{
    const double k = 1 + m / 1000.0;
    return { CurveBytes({ { 2.6, 0 }, { 2.7, 50 * k }, { 2.8, 150 * k }, { 2.9, 300 * k }, { 3.0, 500 * k },
                 { 3.1, 750 * k }, { 3.2, 1000 * k } }),
        CurveBytes({ { 0, 0 }, { 50, 17 }, { 100, 32 * k }, { 200, 60 * k }, { 350, 100 }, { 500, 136 * k },
            { 700, 185 * k }, { 850, 215 * k }, { 1000, 240 * k } }),
        CurveBytes({ { -40, 1.15 * k }, { 0, 1.06 }, { 25, 1.0 }, { 55, 0.93 }, { 85, 0.85 / k }, { 125, 0.75 } }),
        CurveBytes({ { 0, 1 }, { 20, 0.95 }, { 40, 0.8 / k }, { 60, 0.5 }, { 80, 0.15 }, { 90, 0 } }) };
}

const char *const CurveSuffixes[4] = { "iu.spl", "fi.spl", "ft.spl", "angle.spl" };

// The tag catalogue, shaped like the bundled one: four groups with captions,
// tags that include others (so LEDs carry implied tags too), two without a
// group. The benchmarks draw no tag pictures, so the tags name none.
const char *const TagCatalogue = R"(<tags>
<tag-group name="color" caption="Цвет излучения">
  <tag name="white" caption="Белый"/>
  <tag name="cw" caption="Холодный белый" includes="white"/>
  <tag name="nw" caption="Нейтральный белый" includes="white"/>
  <tag name="ww" caption="Тёплый белый" includes="white"/>
  <tag name="red" caption="Красный"/>
  <tag name="deep-red" caption="Тёмно-красный" includes="red"/>
  <tag name="amber" caption="Янтарный"/>
  <tag name="green" caption="Зелёный"/>
  <tag name="blue" caption="Синий"/>
  <tag name="royal-blue" caption="Насыщенный синий" includes="blue"/>
  <tag name="ir" caption="Инфракрасный" includes="invisible"/>
  <tag name="uv" caption="Ультрафиолетовый" includes="invisible"/>
</tag-group>
<tag-group name="package" caption="Корпус">
  <tag name="tht" caption="Выводной"/>
  <tag name="smd" caption="SMD"/>
  <tag name="ceramic" caption="Керамический SMD" includes="smd"/>
  <tag name="star" caption="На плате-звезде"/>
  <tag name="cob" caption="COB"/>
</tag-group>
<tag-group name="power" caption="Мощность">
  <tag name="low" caption="До 0,2 Вт"/>
  <tag name="mid" caption="0,2-1 Вт"/>
  <tag name="high" caption="1-5 Вт"/>
  <tag name="ultra" caption="Более 5 Вт"/>
</tag-group>
<tag-group name="quality" caption="Цветопередача и особенности">
  <tag name="cri80" caption="CRI 80+"/>
  <tag name="cri90" caption="CRI 90+" includes="cri80"/>
  <tag name="hot" caption="Биннинг при 85 °C"/>
  <tag name="narrow" caption="Узкий луч"/>
  <tag name="horti" caption="Для растений" includes="deep-red"/>
</tag-group>
<tag name="invisible" caption="Невидимое излучение"/>
<tag name="legacy" caption="Устаревшая модель"/>
</tags>
)";

// Three to six tags of an LED of that place in the period: a colour, a
// package and a power class always, then quality tags and "legacy" for some.
QString TagsOf(int m)
{
    static const char *const colours[] = { "cw", "nw", "ww", "white", "red", "deep-red", "amber", "green", "blue",
        "royal-blue", "ir", "uv" };
    static const char *const packages[] = { "tht", "smd", "ceramic", "star", "cob" };
    static const char *const powers[] = { "low", "mid", "high", "ultra" };
    QStringList tags { QLatin1String(colours[m % 12]), QLatin1String(packages[m % 5]),
        QLatin1String(powers[(m / 5) % 4]) };
    if (m % 3 == 0)
        tags << QStringLiteral("cri80");
    else if (m % 3 == 1)
        tags << QStringLiteral("cri90");
    if (m % 7 == 0)
        tags << QStringLiteral("narrow");
    if (m % 11 == 0)
        tags << QStringLiteral("hot");
    if (m % 13 == 0)
        tags << QStringLiteral("horti");
    if (m % 9 == 0)
        tags << QStringLiteral("legacy");
    return tags.join(u';');
}

QString LibraryXml(int ledCount)
{
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<library>\n");
    x += QLatin1String(TagCatalogue);
    x += QStringLiteral("<groups>\n");
    x += GroupsOfTwenty(ledCount);
    x += QStringLiteral("</groups>\n<leds>\n");
    for (int n = 0; n < ledCount; ++n) {
        const QString stem = QStringLiteral("curves\\%1_").arg(n);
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
        x += QStringLiteral("  </bins>\n");
        x += QStringLiteral("  <tags value=\"%1\"/>\n").arg(TagsOf(n % Period));
        x += QStringLiteral("  <url value=\"http://maker.example/led/%1\"/>\n").arg(n);
        x += QStringLiteral("</led>\n");
    }
    x += QStringLiteral("</leds>\n</library>\n");
    return x;
}

} // namespace

// A library shaped like the real one: every LED with its own four curve files
// (varied a little per LED), a voltage coefficient, synonyms, eight bins with
// a known range, several tags, a link, groups of twenty. The variations repeat
// every 200 LEDs, so every size does the same work per LED: the largest
// current of each LED lies within its current–voltage curve, so every state
// computes the voltage.
QList<TBenchCell> GeneratedLibraryCells(int ledCount)
{
    std::vector<std::array<QByteArray, 4>> curves;
    for (int m = 0; m < std::min(ledCount, Period); ++m)
        curves.push_back(PeriodCurves(m));
    QList<TBenchCell> cells { { QStringLiteral("bins.xml"), LibraryXml(ledCount).toUtf8() } };
    for (int n = 0; n < ledCount; ++n)
        for (int c = 0; c < 4; ++c)
            cells.append({ QStringLiteral("curves\\%1_").arg(n) + QLatin1String(CurveSuffixes[c]),
                curves[size_t(n % Period)][size_t(c)] });
    return cells;
}

// Written once per size and kept in the build folder for later runs (writing
// 20,000 LEDs' cells takes longer than the benchmarks themselves), under a
// name that holds a digest of the cells, so a changed generator writes anew.
const QString &GeneratedLibraryContainer(int ledCount)
{
    static std::map<int, QString> paths;
    QString &path = paths[ledCount];
    if (!path.isEmpty())
        return path;
    const QList<TBenchCell> cells = GeneratedLibraryCells(ledCount);
    QCryptographicHash digest(QCryptographicHash::Sha1);
    for (const TBenchCell &cell : cells) {
        digest.addData(cell.Name.toUtf8());
        digest.addData(QByteArray::number(cell.Data.size()));
        digest.addData(cell.Data);
    }
#ifdef QUARVEL_BENCH_CACHE
    const QString folder = QStringLiteral(QUARVEL_BENCH_CACHE);
#else
    static QTemporaryDir temporary;
    const QString folder = temporary.path();
#endif
    QDir().mkpath(folder);
    const QString name
        = QStringLiteral("Generated%1-%2.container").arg(ledCount).arg(QString::fromLatin1(digest.result().toHex().left(16)));
    path = folder + u'/' + name;
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0) {
        // Written under a temporary name and renamed, so a run stopped
        // halfway leaves no half container behind.
        const QString partial = WriteBenchContainer(folder, name + QStringLiteral(".part"), cells);
        QFile::remove(path);
        if (!QFile::rename(partial, path))
            throw std::runtime_error("cannot keep the benchmark's container");
    }
    return path;
}

QStringList OpenLibraryOf(int ledCount)
{
    // Interleaved runs come back to a size many times; parsing 20,000 LEDs
    // again each time would take longer than the runs.
    static int opened = -1;
    if (opened != ledCount || !GlobalLibrary) {
        OpenBenchData(GeneratedLibraryContainer(ledCount));
        opened = ledCount;
    }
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

void StateByNameOfEveryLED(benchmark::State &state, int ledCount)
{
    OpenLibraryOf(ledCount);
    QStringList names;
    for (const TLedData &led : GlobalLibrary->LedLibrary.Leds)
        names.append(led.Name);
    TLEDState result;
    for (auto _ : state) {
        for (const QString &name : names) {
            TLED::StateByName(name, result);
            benchmark::DoNotOptimize(result.Flux);
        }
    }
    if (!(result.Flags & TLEDState::lsfFlux))
        state.SkipWithError("the LEDs did not bind");
    state.counters["leds_per_second"] = benchmark::Counter(ledCount, benchmark::Counter::kIsIterationInvariantRate);
}
