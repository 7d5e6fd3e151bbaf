// Loading a library-shaped document from bytes in memory into a tree, against
// pugixml on the same bytes in the same run. Each iteration parses into a fresh
// document; freeing the tree is timed separately (the ".../free" variants
// reuse one document, so there freeing the previous tree is part of every load).
// BM_ParseReleaseRatio times parse plus release on the project's document and
// on two with element and attribute names drawn at random for each run.

#include "library/XMLSimpleParse.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <pugixml.hpp>
#include <random>
#include <set>

namespace {

// The names a library-shaped document uses: the project's own, or names drawn
// at random, so that no speed depends on which names a file happens to use.
struct TDocumentNames
{
    // library, tags, tag, leds, led, synonym, flux-multiplier, picture,
    // binning-temperature, max-reasonable-current, units, tags (of an LED), url,
    // curve-current-voltage, curve-lux-current, curve-voltage-temp, added, bins, bin
    QByteArray Elements[19];
    // version, name, caption, image, value, using-as, filename, mode, k, t, date,
    // values-type, lowest-known, highest-known, low, high
    QByteArray Attributes[16];
};

const TDocumentNames &ProjectNames()
{
    static const TDocumentNames names {
        { "library", "tags", "tag", "leds", "led", "synonym", "flux-multiplier", "picture", "binning-temperature",
            "max-reasonable-current", "units", "tags", "url", "curve-current-voltage", "curve-lux-current",
            "curve-voltage-temp", "added", "bins", "bin" },
        { "version", "Name", "caption", "image", "value", "using-as", "filename", "mode", "k", "T", "date",
            "values-type", "lowest-known", "highest-known", "low", "high" },
    };
    return names;
}

// The seed of this run's random names: QUARVEL_XML_SEED repeats a run, else a
// new one each run. Printed, so that any figure can be reproduced.
uint64_t NamesSeed()
{
    static const uint64_t seed = [] {
        const char *given = std::getenv("QUARVEL_XML_SEED");
        const uint64_t value = given ? std::strtoull(given, nullptr, 10) : std::random_device()();
        std::printf("random XML names: seed %llu (QUARVEL_XML_SEED=%llu repeats them)\n",
            static_cast<unsigned long long>(value), static_cast<unsigned long long>(value));
        return value;
    }();
    return seed;
}

// Distinct names of lower-case letters and "-", 1 to 24 characters, drawn with
// the run's seed; the document shape stays the project's. The same name may
// serve an element and an attribute, as real files do.
TDocumentNames RandomNames(int document)
{
    std::mt19937_64 random(NamesSeed() + uint64_t(document) * 0x9E3779B97F4A7C15ull);
    std::set<QByteArray> used;
    auto draw = [&] {
        for (;;) {
            const int length = std::uniform_int_distribution<int>(1, 24)(random);
            QByteArray name;
            for (int k = 0; k < length; ++k) {
                const int c = std::uniform_int_distribution<int>(0, 26)(random);
                name += (c == 26 && k > 0) ? '-' : char('a' + c % 26);
            }
            if (used.insert(name).second)
                return name;
        }
    };
    TDocumentNames names;
    for (QByteArray &name : names.Elements)
        name = draw();
    used.clear();
    for (QByteArray &name : names.Attributes)
        name = draw();
    return names;
}

// About 10 MB: a root with tags and "leds" holding many "led" elements, each
// with a dozen children with attributes and a "bins" table.
QByteArray MakeDocument(const TDocumentNames &names)
{
    const QByteArray *e = names.Elements;
    const QByteArray *a = names.Attributes;
    auto attr = [&](int k, const QByteArray &value) { return " " + a[k] + "=\"" + value + "\""; };
    QByteArray out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<" + e[0] + attr(0, "2") + ">\r\n";
    out += "\t<" + e[1] + ">\r\n";
    for (int t = 0; t < 40; ++t)
        out += "\t\t<" + e[2] + attr(1, "tag" + QByteArray::number(t)) + attr(2, "Метка " + QByteArray::number(t))
            + attr(3, "tag" + QByteArray::number(t)) + "/>\r\n";
    out += "\t</" + e[1] + ">\r\n\t<" + e[3] + ">\r\n";
    auto element = [&](int k, const QByteArray &attributes) { return "\t\t\t<" + e[k] + attributes + "/>\r\n"; };
    int i = 0;
    while (out.size() < 10 * 1000 * 1000) {
        const QByteArray n = QByteArray::number(i);
        out += "\t\t<" + e[4] + attr(1, "LED-" + n + " XP-E") + ">\r\n";
        out += element(5, attr(4, "Светодиод " + n) + attr(5, "id full"));
        out += element(5, attr(4, "XPE-" + n));
        out += element(6, attr(4, "1.05"));
        out += element(7, attr(6, "Pictures\\led" + n + ".png"));
        out += element(8, attr(4, "25"));
        out += element(9, attr(4, QByteArray::number(350 + i % 700)));
        out += element(10, attr(4, "lm"));
        out += element(11, attr(4, "tag" + QByteArray::number(i % 40) + ";tag" + QByteArray::number(i % 7)));
        out += element(12, attr(4, "http://example.com/led?id=" + n + "&amp;lang=ru"));
        out += element(13, attr(6, "Curves\\iv" + n + ".spl"));
        out += element(14, attr(6, "Curves\\lc" + n + ".spl"));
        out += element(15, attr(6, "Curves\\vt" + n + ".spl") + attr(7, "linear") + attr(8, "-0,002") + attr(9, "25"));
        out += element(16, attr(10, "15022010"));
        out += "\t\t\t<" + e[17] + attr(11, "range") + attr(12, "R2") + attr(13, "R5") + ">\r\n";
        for (int b = 0; b < 6; ++b)
            out += "\t\t\t\t<" + e[18] + attr(1, "R" + QByteArray::number(b))
                + attr(14, QByteArray::number(80 + 10 * b)) + attr(15, QByteArray::number(90 + 10 * b)) + "/>\r\n";
        out += "\t\t\t</" + e[17] + ">\r\n\t\t</" + e[4] + ">\r\n";
        ++i;
    }
    out += "\t</" + e[3] + ">\r\n</" + e[0] + ">\r\n";
    return out;
}

// The project's document, and two with random names (0 and 1).
const QByteArray &Document(int which)
{
    static const QByteArray documents[3]
        = { MakeDocument(ProjectNames()), MakeDocument(RandomNames(0)), MakeDocument(RandomNames(1)) };
    return documents[which];
}

const QByteArray &LibraryDocument()
{
    return Document(0);
}

// The allocator keeps what the process freed (no trimming, no fresh pages to
// fault in), as a running program's heap does; and the small blocks freed with
// the previous tree, which wait in its fast lists until some large request sorts
// them out, are sorted out here, outside the timed part. Both parsers get the
// same treatment.
const bool SteadyHeap = [] {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    return true;
}();

void ReleaseFreedMemory()
{
    void *large = std::malloc(1 << 20);
    benchmark::DoNotOptimize(large);
    std::free(large);
}

void BM_TXMLDoc_LoadFromBytes(benchmark::State &state)
{
    const QByteArray &bytes = LibraryDocument();
    for (auto _ : state) {
        auto doc = std::make_unique<TXMLDoc>();
        doc->LoadFromBytes(bytes);
        benchmark::DoNotOptimize(doc->ChildCount());
        state.PauseTiming();
        if (doc->ChildCount() != 2)
            state.SkipWithError("unexpected tree");
        doc.reset();
        ReleaseFreedMemory();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_TXMLDoc_LoadFromBytes)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_Pugixml_LoadBuffer(benchmark::State &state)
{
    const QByteArray &bytes = LibraryDocument();
    for (auto _ : state) {
        auto doc = std::make_unique<pugi::xml_document>();
        const pugi::xml_parse_result result = doc->load_buffer(bytes.constData(), size_t(bytes.size()));
        benchmark::DoNotOptimize(result.status);
        state.PauseTiming();
        if (!doc->child("library").child("leds"))
            state.SkipWithError("unexpected tree");
        doc.reset();
        ReleaseFreedMemory();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_Pugixml_LoadBuffer)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_TXMLDoc_LoadFromBytes_Free(benchmark::State &state)
{
    const QByteArray &bytes = LibraryDocument();
    TXMLDoc doc;
    for (auto _ : state) {
        doc.LoadFromBytes(bytes);
        benchmark::DoNotOptimize(doc.ChildCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_TXMLDoc_LoadFromBytes_Free)
    ->Name("BM_TXMLDoc_LoadFromBytes/free")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

void BM_Pugixml_LoadBuffer_Free(benchmark::State &state)
{
    const QByteArray &bytes = LibraryDocument();
    pugi::xml_document doc;
    for (auto _ : state) {
        const pugi::xml_parse_result result = doc.load_buffer(bytes.constData(), size_t(bytes.size()));
        benchmark::DoNotOptimize(result.status);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_Pugixml_LoadBuffer_Free)->Name("BM_Pugixml_LoadBuffer/free")->Unit(benchmark::kMillisecond)->MinTime(3);

// This thread's CPU time in nanoseconds: the machine is shared, wall time is not ours.
int64_t ThreadCpuNs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Parse plus release of both parsers in one loop, alternating, on one document:
// a program pays for both when it reloads or quits. "ratio" is pugixml's time
// over ours (goal: at least 0.5). Argument: 0 the project's document, 1 and 2
// documents with random names.
void BM_ParseReleaseRatio(benchmark::State &state)
{
    const QByteArray &bytes = Document(int(state.range(0)));
    int64_t ours = 0, release = 0, peer = 0;
    for (auto _ : state) {
        const int64_t t0 = ThreadCpuNs();
        auto doc = std::make_unique<TXMLDoc>();
        doc->LoadFromBytes(bytes);
        benchmark::DoNotOptimize(doc->ChildCount());
        const int64_t parsed = ThreadCpuNs();
        doc.reset();
        const int64_t t1 = ThreadCpuNs();
        release += t1 - parsed;
        ReleaseFreedMemory();
        const int64_t t2 = ThreadCpuNs();
        {
            pugi::xml_document doc;
            const pugi::xml_parse_result result = doc.load_buffer(bytes.constData(), size_t(bytes.size()));
            benchmark::DoNotOptimize(result.status);
        }
        const int64_t t3 = ThreadCpuNs();
        ReleaseFreedMemory();
        ours += t1 - t0;
        peer += t3 - t2;
    }
    state.counters["ours_ms"] = double(ours) / 1e6 / double(state.iterations());
    state.counters["release_ms"] = double(release) / 1e6 / double(state.iterations());
    state.counters["pugixml_ms"] = double(peer) / 1e6 / double(state.iterations());
    state.counters["ratio"] = double(peer) / double(ours);
}
BENCHMARK(BM_ParseReleaseRatio)->ArgName("document")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

BENCHMARK_MAIN();
