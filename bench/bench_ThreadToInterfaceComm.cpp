// Progress messages from a worker thread to the interface thread: the message
// managers (one wake-up per batch) against Qt's own way, one queued call per
// message. Both carry the same payload and end when the interface thread has
// received every message.

#include "PeerRatio.h"
#include "app/ResMgr.h"
#include "net/WIDLCommunication.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <benchmark/benchmark.h>

#include <thread>

namespace {

constexpr int Messages = 10000;

void BM_PostAndDeliver(benchmark::State &state)
{
    int received = 0;
    TWIIPCHandler handler;
    handler.OnReceived = [&received](qint64, qint64) { ++received; };
    for (auto _ : state) {
        received = 0;
        std::thread worker([] {
            TWIIPCSender sender;
            for (int i = 0; i < Messages; ++i)
                sender.SendReceived(i);
        });
        while (received < Messages)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * Messages);
}
BENCHMARK(BM_PostAndDeliver)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QueuedCalls(benchmark::State &state)
{
    int received = 0;
    QObject receiver;
    const auto onReceived = [&received](qint64, qint64) { ++received; };
    for (auto _ : state) {
        received = 0;
        std::thread worker([&receiver, &onReceived] {
            const qint64 identity = TWIIPCSender::NextIdentity();
            for (int i = 0; i < Messages; ++i)
                QMetaObject::invokeMethod(
                    &receiver, [&onReceived, identity, i] { onReceived(identity, i); }, Qt::QueuedConnection);
        });
        while (received < Messages)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * Messages);
}
BENCHMARK(BM_QueuedCalls)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    TResourceManager resourceManager;
    RegisterManager(TWIIPCManager::Class());
    const int result
        = RunWithPeerRatios(argc, argv, { { "BM_PostAndDeliver", "BM_QueuedCalls", "items_per_second" } });
    FreeManagers();
    return result;
}
