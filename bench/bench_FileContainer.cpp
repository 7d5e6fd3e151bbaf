// Looking up a cell in a container of 10,000 cells once it is open: the index
// against a scan from the first cell that reads every cell on the way.

#include "LibraryLikeData.h"
#include "PeerRatio.h"
#include "library/ContainerWriter.h"
#include "library/FileContainer.h"

#include <QBuffer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int CellCount = 10000;

struct TFixture
{
    std::unique_ptr<TMemoryDataContainerReadOnly> Container;
    QString LastName;
};

const TFixture &Fixture()
{
    static const TFixture fixture = [] {
        QBuffer image;
        image.open(QIODevice::WriteOnly);
        TContainerWriter writer(image);
        QString last;
        int index = 0;
        for (const TBenchFile &file : LibraryLikeFiles(32 << 20)) {
            if (index == CellCount)
                break;
            // Curves packed as the data file ships them, the rest plain.
            writer.AddCell(file.Name, file.Data, index++ % 3 == 0 ? TCellPacking::Plain : TCellPacking::LZW);
            last = file.Name;
        }
        TFixture f;
        f.Container = std::make_unique<TMemoryDataContainerReadOnly>(QString(), image.data());
        f.LastName = last.toLower().replace(u'\\', u'/'); // another spelling of the same name
        return f;
    }();
    return fixture;
}

void BM_FindLast(benchmark::State &state)
{
    const TFixture &f = Fixture();
    for (auto _ : state)
        if (!f.Container->FindCell(f.LastName))
            state.SkipWithError("not found");
}

void BM_GetLastData(benchmark::State &state)
{
    const TFixture &f = Fixture();
    QByteArray data;
    for (auto _ : state)
        if (!f.Container->GetCellData(f.LastName, data))
            state.SkipWithError("not found");
}

// The scan a container without an index does: every cell read in turn and its
// name compared.
void BM_ScanLast(benchmark::State &state)
{
    const TFixture &f = Fixture();
    for (auto _ : state) {
        bool found = false;
        for (bool more = f.Container->First(); more && !found; more = f.Container->Next())
            found = TCustomDataContainer::NamesEqual(f.Container->Cell().Name(), f.LastName);
        if (!found)
            state.SkipWithError("not found");
    }
}

} // namespace

BENCHMARK(BM_FindLast)->Name("FindCell/last");
BENCHMARK(BM_GetLastData)->Name("GetCellData/last");
BENCHMARK(BM_ScanLast)->Name("Scan/last")->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return RunWithPeerRatios(argc, argv, { { "FindCell/last", "Scan/last", "" } });
}
