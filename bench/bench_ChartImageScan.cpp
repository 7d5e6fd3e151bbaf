// The whole analysis of a 12-megapixel chart scan (24-bit copy, grey-level
// histogram and clustering, profiles, lines) against one pass over the
// picture's scan lines building the grey histogram, the least any analysis
// must do. Also how long the interface thread goes without serving a 10 ms
// timer while the digitizer analyses the scan in the background.

#include "PeerRatio.h"
#include "app/ResMgr.h"
#include "digitizer/ChartImageScan.h"
#include "digitizer/ScaledChartDigitizer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <ctime>

namespace {

constexpr int Width = 4000;
constexpr int Height = 3000;

// A scanned datasheet chart: tinted paper with sensor noise, a frame, a grid
// and a curve.
const QImage &Scan()
{
    static const QImage scan = [] {
        QImage image(Width, Height, QImage::Format_RGB32);
        image.fill(qRgb(238, 236, 228));
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(QColor(20, 20, 20), 3));
            for (int x = 300; x <= 3700; x += 340)
                painter.drawLine(x, 200, x, 2800);
            for (int y = 200; y <= 2800; y += 260)
                painter.drawLine(300, y, 3700, y);
            painter.setPen(QPen(QColor(20, 20, 20), 6));
            QPainterPath curve(QPointF(300, 2800));
            curve.cubicTo(1200, 600, 2400, 400, 3700, 300);
            painter.drawPath(curve);
        }
        uint32_t seed = 12345;
        for (int y = 0; y < Height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < Width; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int noise = int(seed >> 28) - 8;
                const auto add = [noise](int c) { return qBound(0, c + noise, 255); };
                line[x] = qRgb(add(qRed(line[x])), add(qGreen(line[x])), add(qBlue(line[x])));
            }
        }
        return image;
    }();
    return scan;
}

void BM_WholeAnalysis(benchmark::State &state)
{
    const QImage &scan = Scan();
    size_t lines = 0;
    for (auto _ : state) {
        TChartImageScaner scaner;
        scaner.AttachFresh(scan);
        scaner.Scan();
        lines = scaner.VertLines.size() + scaner.HorzLines.size();
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_WholeAnalysis)->Unit(benchmark::kMillisecond);

void BM_GreyHistogramPass(benchmark::State &state)
{
    const QImage &scan = Scan();
    for (auto _ : state) {
        std::array<uint64_t, 256> histogram {};
        for (int y = 0; y < scan.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(scan.constScanLine(y));
            for (int x = 0; x < scan.width(); ++x)
                ++histogram[size_t(GreyLevel(qRed(line[x]), qGreen(line[x]), qBlue(line[x])))];
        }
        benchmark::DoNotOptimize(histogram.data());
    }
}
BENCHMARK(BM_GreyHistogramPass)->Unit(benchmark::kMillisecond);

// The longest wait of a 10 ms timer on the interface thread while work runs
// until done() holds; on a busy machine the timer waits without any work too.
template<class TStart, class TDone> double LongestTimerGap(TStart start, TDone done)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    double longest = 0;
    QEventLoop loop;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, double(now - last));
        last = now;
        if (done())
            loop.quit();
    });
    timer.start(10);
    start();
    loop.exec();
    return longest;
}

double ThreadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// From the start of the analysis to its result on the interface thread. The
// interface thread's own processor time meanwhile tells its work apart from
// waiting for a processor on a busy machine.
void BM_InterfaceDuringAnalysis(benchmark::State &state)
{
    TScaledChartDigitizer digitizer;
    digitizer.SetPicture(Scan());
    bool done = false;
    digitizer.OnAnalysisDone = [&done](TScaledChartDigitizer *) { done = true; };
    double longestGap = 0;
    double interfaceCpu = 0;
    for (auto _ : state) {
        done = false;
        const double cpuBefore = ThreadCpuMs();
        longestGap = std::max(longestGap,
            LongestTimerGap(
                [&digitizer] { (new TScaledChartAnalyzer(&digitizer))->Start(); }, [&done] { return done; }));
        interfaceCpu = std::max(interfaceCpu, ThreadCpuMs() - cpuBefore);
        // The thread frees itself (and its waiter) just after the hand-over.
        while (ResourceManager()->ControllerCount() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    state.counters["longest_gap_ms"] = longestGap;
    state.counters["interface_cpu_ms"] = interfaceCpu;
}
BENCHMARK(BM_InterfaceDuringAnalysis)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same timer over 300 ms without any analysis: what the machine's load alone costs.
void BM_InterfaceIdle(benchmark::State &state)
{
    double longestGap = 0;
    for (auto _ : state) {
        QElapsedTimer span;
        span.start();
        longestGap = std::max(longestGap, LongestTimerGap([] {}, [&span] { return span.elapsed() >= 300; }));
    }
    state.counters["longest_gap_ms"] = longestGap;
}
BENCHMARK(BM_InterfaceIdle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TResourceManager manager;
    return RunWithPeerRatios(argc, argv, { { "BM_WholeAnalysis", "BM_GreyHistogramPass", "" } });
}
