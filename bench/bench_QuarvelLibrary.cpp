// Building the LED library from a parsed document, against parsing and
// releasing that document, at 200, 2,000 and 20,000 LEDs (goal: Load costs no
// more than the parse plus release, and per LED no more at 20,000 than 1.3 times
// at 200), and name look-ups on the built library (goal: FindLED well under a
// microsecond). Reading the parsed document alone shows what part of the cost
// per LED at 20,000 is memory that any reader of it pays.

#include "BenchGroups.h"
#include "library/QuarvelLibrary.h"
#include "library/XMLSimpleParse.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

constexpr int kLedCount = 2000;

// A library shaped like the real one: shared and inline bin tables, tags with
// links, groups of twenty, synonyms, curves, pictures and dates on every LED.
QByteArray MakeLibraryXml(int ledCount)
{
    QString x;
    x += QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<library>\n<tags>\n");
    for (int g = 0; g < 10; ++g) {
        x += QStringLiteral("<tag-group name=\"group%1\" caption=\"Группа %1\">\n").arg(g);
        for (int t = 0; t < 8; ++t)
            x += QStringLiteral(
                "<tag name=\"tag%1_%2\" caption=\"Тег %1.%2\" image=\"img%1_%2\" includes=\"tag%1_%3\"/>\n")
                     .arg(g)
                     .arg(t)
                     .arg((t + 1) % 8);
        x += QStringLiteral("</tag-group>\n");
    }
    x += QStringLiteral("</tags>\n<bins-library>\n");
    for (int b = 0; b < 50; ++b) {
        x += QStringLiteral("<library id=\"shared%1\"><bins values-type=\"%2\">\n").arg(b).arg(b % 2 ? "min" : "");
        for (int i = 9; i >= 0; --i)
            x += QStringLiteral("<bin name=\"S%1\" value=\"%2\"/>\n").arg(i).arg(50 + i * 7.5);
        x += QStringLiteral("</bins></library>\n");
    }
    x += QStringLiteral("</bins-library>\n<groups>\n<group special=\"news\"/>\n");
    x += GroupsOfTwenty(ledCount);
    x += QStringLiteral("</groups>\n<leds>\n");
    for (int n = 0; n < ledCount; ++n) {
        x += QStringLiteral("<led Name=\"LED-%1\">\n").arg(n);
        x += QStringLiteral("  <synonym value=\"Maker LED-%1 White\" using-as=\"full\"/>\n").arg(n);
        x += QStringLiteral("  <synonym value=\"L%1\" using-as=\"id in-group\"/>\n").arg(n);
        x += QStringLiteral("  <flux-multiplier value=\"1,0\"/>\n  <binning-temperature value=\"25\"/>\n");
        x += QStringLiteral("  <max-reasonable-current value=\"%1\"/>\n  <units value=\"lm\"/>\n").arg(350 + n % 700);
        x += QStringLiteral("  <picture filename=\"pic%1.jpg\"/>\n  <png-picture filename=\"pic%1.png\"/>\n").arg(n);
        x += QStringLiteral("  <tags value=\"tag%1_%2;tag%3_0\"/>\n").arg(n % 10).arg(n % 8).arg((n + 3) % 10);
        x += QStringLiteral("  <url value=\"http://example.com/led/%1\"/>\n").arg(n);
        for (const char *curve : { "curve-current-voltage", "curve-lux-current", "curve-lux-temp", "curve-lux-angle" })
            x += QStringLiteral("  <%1 filename=\"curves\\%2_%1.spl\"/>\n").arg(QLatin1String(curve)).arg(n);
        x += QStringLiteral("  <curve-voltage-temp filename=\"vt.spl\" mode=\"linear\" k=\"-2.1\" T=\"25\"/>\n");
        x += QStringLiteral("  <added date=\"%1%2%3\"/>\n")
                 .arg(1 + n % 28, 2, 10, QLatin1Char('0'))
                 .arg(1 + n % 12, 2, 10, QLatin1Char('0'))
                 .arg(2010 + n % 15);
        if (n % 2) {
            x += QStringLiteral("  <bins reference=\"shared%1\" lowest-known=\"S2\" highest-known=\"S7\"/>\n")
                     .arg(n % 50);
        } else {
            x += QStringLiteral("  <bins values-type=\"range\" lowest-known=\"60\" highest-known=\"110\">\n");
            for (int i = 0; i < 8; ++i)
                x += QStringLiteral("    <bin name=\"R%1\" low=\"%2\" high=\"%3\"/>\n")
                         .arg(i)
                         .arg(50 + i * 10)
                         .arg(60 + i * 10);
            x += QStringLiteral("  </bins>\n");
        }
        x += QStringLiteral("</led>\n");
    }
    x += QStringLiteral("</leds>\n</library>\n");
    return x.toUtf8();
}

const QByteArray &LibraryXml(int leds = kLedCount)
{
    static const QByteArray sizes[3] = { MakeLibraryXml(200), MakeLibraryXml(2000), MakeLibraryXml(20000) };
    return sizes[leds == 200 ? 0 : leds == 2000 ? 1 : 2];
}

// The parsed document and the library built from it, made once.
struct TBuilt
{
    TXMLDoc Doc;
    TQuarvelLibrary Library;
    TBuilt()
    {
        Doc.LoadFromBytes(LibraryXml());
        Library.Load(Doc);
    }
};

const TBuilt &Built()
{
    static const TBuilt built;
    return built;
}

void BM_ParseLibraryXml(benchmark::State &state)
{
    for (auto _ : state) {
        TXMLDoc doc;
        doc.LoadFromBytes(LibraryXml());
        benchmark::DoNotOptimize(doc.ChildCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * LibraryXml().size());
}
BENCHMARK(BM_ParseLibraryXml)->Unit(benchmark::kMillisecond);

void BM_LoadLibrary(benchmark::State &state)
{
    const TXMLDoc &doc = Built().Doc;
    for (auto _ : state) {
        TQuarvelLibrary library;
        library.Load(doc);
        benchmark::DoNotOptimize(library.LedLibrary.Count());
    }
}
BENCHMARK(BM_LoadLibrary)->Unit(benchmark::kMillisecond);

// This thread's CPU time in nanoseconds: the machine is shared, wall time is not ours.
int64_t ThreadCpuNs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Parse, Load, and the release of both, in one loop, so the ratio compares like
// with like: "load/parse" is Load (building and freeing the library) over
// parsing plus releasing the document (goal: at most 1.0 at every size). The
// costs per LED show whether each stays linear from 200 to 20,000 LEDs (goal:
// at 20,000 at most 1.3 times those at 200). Argument: the number of LEDs.
void BM_LoadToParseRatio(benchmark::State &state)
{
    const int leds = int(state.range(0));
    const QByteArray &xml = LibraryXml(leds);
    int64_t parse = 0, release = 0, load = 0;
    for (auto _ : state) {
        const int64_t t0 = ThreadCpuNs();
        auto doc = std::make_unique<TXMLDoc>();
        doc->LoadFromBytes(xml);
        const int64_t t1 = ThreadCpuNs();
        {
            TQuarvelLibrary library;
            library.Load(*doc);
            benchmark::DoNotOptimize(library.LedLibrary.Count());
        }
        const int64_t t2 = ThreadCpuNs();
        doc.reset();
        const int64_t t3 = ThreadCpuNs();
        parse += t1 - t0;
        load += t2 - t1;
        release += t3 - t2;
    }
    const double n = double(state.iterations());
    state.counters["parse_ms"] = double(parse) / 1e6 / n;
    state.counters["release_ms"] = double(release) / 1e6 / n;
    state.counters["load_ms"] = double(load) / 1e6 / n;
    state.counters["load/parse"] = double(load) / double(parse + release);
    state.counters["parse_us_led"] = double(parse + release) / 1e3 / n / leds;
    state.counters["load_us_led"] = double(load) / 1e3 / n / leds;
}
BENCHMARK(BM_LoadToParseRatio)->ArgName("leds")->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// What any reader of the document pays for memory alone: every node, every
// attribute and the first character of every value visited, nothing built.
size_t VisitTree(const TXMLDoc &node)
{
    size_t sum = node.Kind + size_t(node.Name.size());
    for (const TKeyValue &pair : node.Attributes)
        sum += size_t(pair.Key.size()) + (pair.Value.isEmpty() ? 0 : pair.Value[0].unicode());
    for (const TXMLDoc *child : node.Children)
        sum += VisitTree(*child);
    return sum;
}

// The floor under Load's cost per LED: a document far larger than the cache
// costs more per LED merely to read (read_us_led at 20,000 against 200), and
// Load reads all of it. Argument: the number of LEDs.
void BM_ReadParsedDocument(benchmark::State &state)
{
    const int leds = int(state.range(0));
    TXMLDoc doc;
    doc.LoadFromBytes(LibraryXml(leds));
    int64_t read = 0;
    for (auto _ : state) {
        const int64_t t0 = ThreadCpuNs();
        benchmark::DoNotOptimize(VisitTree(doc));
        read += ThreadCpuNs() - t0;
    }
    state.counters["read_us_led"] = double(read) / 1e3 / double(state.iterations()) / leds;
}
BENCHMARK(BM_ReadParsedDocument)->ArgName("leds")->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

QStringList LookupNames()
{
    // Primary names, synonyms in other letter cases, and misses.
    QStringList names;
    for (int i = 0; i < 64; ++i) {
        const int n = (i * 997) % kLedCount;
        switch (i % 4) {
        case 0:
            names << QStringLiteral("LED-%1").arg(n);
            break;
        case 1:
            names << QStringLiteral("maker led-%1 WHITE").arg(n);
            break;
        case 2:
            names << QStringLiteral("l%1").arg(n);
            break;
        default:
            names << QStringLiteral("NoSuchLed-%1").arg(n);
        }
    }
    return names;
}

// Calls lookup on the names of LookupNames in turn.
template<typename F> void RunLookups(benchmark::State &state, F lookup)
{
    const TQuarvelLibrary &library = Built().Library;
    const QStringList names = LookupNames();
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup(library, names[i]));
        i = (i + 1) % names.size();
    }
}

void BM_FindLED(benchmark::State &state)
{
    RunLookups(state, [](const TQuarvelLibrary &library, const QString &name) { return library.FindLED(name); });
}
BENCHMARK(BM_FindLED);

void BM_NextLEDName(benchmark::State &state)
{
    RunLookups(state, [](const TQuarvelLibrary &library, const QString &name) { return library.NextLEDName(name); });
}
BENCHMARK(BM_NextLEDName);

void BM_FindLEDFuzzyScore(benchmark::State &state)
{
    // The slowest path: no exact or prefix match, every name scored.
    const TQuarvelLibrary &library = Built().Library;
    int length = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(library.LedLibrary.FindLEDFuzzy(u"maker 1999 wht", true, length));
}
BENCHMARK(BM_FindLEDFuzzyScore)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
