// One 200 MB file from the same loopback nginx: our download task on a task
// manager's worker against the curl command-line tool (another process), in
// one run, by wall time. Goal: at least 0.8 of curl's throughput.
//
// curl runs twice: writing the file (to a temporary folder), which puts the
// bytes somewhere as a user's download does and as our task does (the whole
// body in memory), and writing to /dev/null, which keeps nothing. The goal is
// judged against the first; the second is the bare transfer, shown beside it.

#include "app/ResMgr.h"
#include "net/WIDLCommunication.h"
#include "net/inetDownloaderWI.h"
#include "net/inetTaskManager.h"
#include "PeerRatio.h"
#include "../tests/support/TestNginx.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sys/resource.h>
#include <memory>

namespace {

constexpr qint64 FileSize = 200ll << 20;
TTestNginx *Server = nullptr;

// CPU seconds (user and system) of this process, or of its children that have
// ended (the curl runs; nginx, still running, is not counted).
double CpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Bytes per CPU second of the side that moved them: a figure that the load of
// a shared machine disturbs far less than the wall time.
void SetBytesPerCpuSecond(benchmark::State &state, double cpuSeconds)
{
    if (cpuSeconds > 0)
        state.counters["bytes_per_cpu_second"] = benchmark::Counter(double(state.iterations() * FileSize) / cpuSeconds);
}

void BM_DownloadTask(benchmark::State &state)
{
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        bool done = false;
        qint64 size = 0;
        auto *task = new TDownloadTaskWI(Server->Url("/big.bin"), nullptr);
        task->OnSuccess = [&](TDownloadTaskWI *t) {
            size = t->Body.size();
            done = true;
        };
        task->OnFailure = [&](TDownloadTaskWI *t) {
            state.SkipWithError(t->ResultText.constData());
            done = true;
        };
        task->Start();
        while (!done) // sleeps between events: a busy loop would take the worker's core
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (size != FileSize)
            state.SkipWithError("short body");
    }
    state.SetBytesProcessed(state.iterations() * FileSize);
    SetBytesPerCpuSecond(state, CpuSeconds(RUSAGE_SELF) - cpuBefore);
}
BENCHMARK(BM_DownloadTask)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void RunCurl(benchmark::State &state, const QString &output)
{
    const double cpuBefore = CpuSeconds(RUSAGE_CHILDREN);
    for (auto _ : state) {
        QProcess curl;
        curl.start(QStringLiteral("curl"), { "-s", "-f", "--noproxy", "*", "-o", output, QString::fromLatin1(Server->Url("/big.bin")) });
        if (!curl.waitForFinished(120000) || curl.exitCode() != 0)
            state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(state.iterations() * FileSize);
    SetBytesPerCpuSecond(state, CpuSeconds(RUSAGE_CHILDREN) - cpuBefore);
}

void BM_CurlToFile(benchmark::State &state)
{
    QTemporaryDir folder;
    RunCurl(state, folder.filePath(QStringLiteral("big.bin")));
}
BENCHMARK(BM_CurlToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CurlToDevNull(benchmark::State &state)
{
    RunCurl(state, QStringLiteral("/dev/null"));
}
BENCHMARK(BM_CurlToDevNull)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    TResourceManager resourceManager;
    RegisterManager(TWIIPCManager::Class());
    TTaskMgr::Create();
    TTestNginx nginx;
    if (!nginx.Running()) {
        std::fprintf(stderr, "nginx did not start\n");
        return 1;
    }
    {
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 31 + i / 4096);
        QFile file(nginx.FilePath(QStringLiteral("big.bin")));
        file.open(QIODevice::WriteOnly);
        for (qint64 written = 0; written < FileSize; written += block.size())
            file.write(block);
    }
    Server = &nginx;
    const int result = RunInterleavedWithPeerRatios(argc, argv, 5,
        { { "BM_DownloadTask", "BM_CurlToFile", "bytes_per_second" },
            { "BM_DownloadTask", "BM_CurlToDevNull", "bytes_per_second" },
            { "BM_DownloadTask", "BM_CurlToFile", "bytes_per_cpu_second" },
            { "BM_DownloadTask", "BM_CurlToDevNull", "bytes_per_cpu_second" } });
    TTaskMgr::Shutdown(5000);
    FreeManagers();
    return result;
}
