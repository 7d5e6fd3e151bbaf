// Loading a library-shaped document from bytes in memory into a tree, against
// pugixml on the same bytes in the same run. Each iteration parses into a fresh
// document; freeing the tree is timed separately (the ".../free" variants
// reuse one document, so there freeing the previous tree is part of every load).

#include "library/XMLSimpleParse.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <pugixml.hpp>

namespace {

// About 10 MB: a root with tags, groups and "leds" holding many "led"
// elements, each with a dozen children with attributes and a "bins" table.
const QByteArray &LibraryDocument()
{
    static const QByteArray bytes = [] {
        QByteArray out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<library version=\"2\">\r\n";
        out += "\t<tags>\r\n";
        for (int t = 0; t < 40; ++t)
            out += "\t\t<tag name=\"tag" + QByteArray::number(t) + "\" caption=\"Метка " + QByteArray::number(t)
                + "\" image=\"tag" + QByteArray::number(t) + "\"/>\r\n";
        out += "\t</tags>\r\n\t<leds>\r\n";
        int i = 0;
        while (out.size() < 10 * 1000 * 1000) {
            const QByteArray n = QByteArray::number(i);
            out += "\t\t<led Name=\"LED-" + n + " XP-E\">\r\n";
            out += "\t\t\t<synonym value=\"Светодиод " + n + "\" using-as=\"id full\"/>\r\n";
            out += "\t\t\t<synonym value=\"XPE-" + n + "\"/>\r\n";
            out += "\t\t\t<flux-multiplier value=\"1.05\"/>\r\n";
            out += "\t\t\t<picture filename=\"Pictures\\led" + n + ".png\"/>\r\n";
            out += "\t\t\t<binning-temperature value=\"25\"/>\r\n";
            out += "\t\t\t<max-reasonable-current value=\"" + QByteArray::number(350 + i % 700) + "\"/>\r\n";
            out += "\t\t\t<units value=\"lm\"/>\r\n";
            out += "\t\t\t<tags value=\"tag" + QByteArray::number(i % 40) + ";tag" + QByteArray::number(i % 7)
                + "\"/>\r\n";
            out += "\t\t\t<url value=\"http://example.com/led?id=" + n + "&amp;lang=ru\"/>\r\n";
            out += "\t\t\t<curve-current-voltage filename=\"Curves\\iv" + n + ".spl\"/>\r\n";
            out += "\t\t\t<curve-lux-current filename=\"Curves\\lc" + n + ".spl\"/>\r\n";
            out += "\t\t\t<curve-voltage-temp filename=\"Curves\\vt" + n
                + ".spl\" mode=\"linear\" k=\"-0,002\" T=\"25\"/>\r\n";
            out += "\t\t\t<added date=\"15022010\"/>\r\n";
            out += "\t\t\t<bins values-type=\"range\" lowest-known=\"R2\" highest-known=\"R5\">\r\n";
            for (int b = 0; b < 6; ++b)
                out += "\t\t\t\t<bin name=\"R" + QByteArray::number(b) + "\" low=\"" + QByteArray::number(80 + 10 * b)
                    + "\" high=\"" + QByteArray::number(90 + 10 * b) + "\"/>\r\n";
            out += "\t\t\t</bins>\r\n\t\t</led>\r\n";
            ++i;
        }
        out += "\t</leds>\r\n</library>\r\n";
        return out;
    }();
    return bytes;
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

} // namespace

BENCHMARK_MAIN();
