// A full-quality repaint of the digitizer's picture control with a
// 12-megapixel picture fitted into 1000 x 700, against Qt's smooth scaling
// (QImage::scaled with Qt::SmoothTransformation) of the same crop to the same
// size. The scaler alone is measured too.

#include "PeerRatio.h"
#include "digitizer/ScaledImageDecartes.h"
#include "digitizer/SmartScaler.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

// Builds one synthetic 4000 x 3000 scanned-chart picture and fits it into a 1000 x 700 client,
// then times three things: the control's repaint rendered into an offscreen image, the scaler
// alone, and QImage smooth scaling. For the Qt side, MapSourceOntoOutput turns the view's visible
// area into a source crop and a target rectangle, so both sides scale the same pixels to the same
// size. main passes two pairs to RunWithPeerRatios, each setting one of our benchmarks against
// BM_QImageScaledSmooth.
constexpr int PictureWidth = 4000;
constexpr int PictureHeight = 3000;
const QSize Client(1000, 700);

// A scanned chart: paper with noise, a grid, a few dark curves, a dark band.
const QImage &Picture()
{
    // Built by the lambda on the first call and kept in a function-local static, so later calls
    // return the same image without drawing it again.
    static const QImage picture = [] {
        QImage image(PictureWidth, PictureHeight, QImage::Format_RGB32);
        // A fixed seed gives the same noise on every run, so timings stay comparable between runs.
        std::mt19937 random(28);
        for (int y = 0; y < PictureHeight; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < PictureWidth; ++x) {
                // v lies in 230..249, so the paper is light grey with a slightly lower blue
                // channel (225..244).
                const int v = 230 + int(random() % 20);
                line[x] = qRgb(v, v, v - 5);
            }
        }
        QPainter painter(&image);
        painter.setPen(QPen(QColor(90, 90, 90), 3));
        for (int x = 0; x < PictureWidth; x += 200)
            painter.drawLine(x, 0, x, PictureHeight);
        for (int y = 0; y < PictureHeight; y += 200)
            painter.drawLine(0, y, PictureWidth, y);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int c = 0; c < 4; ++c) {
            painter.setPen(QPen(QColor(20, 20, 120 + 40 * c), 6));
            QPainterPath path({ 0, 2800.0 - c * 300 });
            path.cubicTo(1500, 2000.0 - c * 400, 2500, 600.0 + c * 100, 4000, 300.0 + c * 200);
            painter.drawPath(path);
        }
        painter.fillRect(3200, 2200, 600, 600, QColor(30, 30, 30));
        return image;
    }();
    return picture;
}

float FitZoom()
{
    // The smaller ratio keeps the whole picture inside the client: 1000/4000 = 0.25 and 700/3000 ≈
    // 0.233, so the zoom is about 0.233 and the picture becomes about 933 x 700.
    return std::min(float(Client.width()) / PictureWidth, float(Client.height()) / PictureHeight);
}

void BM_ControlRepaint(benchmark::State &state)
{
    TScaledImageDescartesPoints control;
    control.resize(Client);
    control.SetPicture(Picture());
    control.SetZoom(FitZoom());
    QImage target(Client, QImage::Format_RGB32);
    for (auto _ : state) {
        control.Repaint(); // forgets the cached result, as every repaint request does
        control.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_ControlRepaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_ScalerFullQuality(benchmark::State &state)
{
    TScaledView view;
    view.SetZoom(FitZoom());
    const QRectF visible = view.VisibleArea(Client);
    TSmartScaler scaler;
    for (auto _ : state) {
        // Forget comes before every Scale, matching the control's repaint that forgets its cached
        // result, so each pass is a full scale.
        scaler.Forget();
        scaler.Scale(Picture(), visible, false, Client.height(), Client.width());
        benchmark::DoNotOptimize(scaler.Output().constBits());
    }
}
BENCHMARK(BM_ScalerFullQuality)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_QImageScaledSmooth(benchmark::State &state)
{
    TScaledView view;
    view.SetZoom(FitZoom());
    const TScaleGeometry geometry = MapSourceOntoOutput(Picture().size(), view.VisibleArea(Client), Client);
    // The crop is copied once, outside the loop, so only the scaling itself is timed.
    const QImage crop = Picture().copy(geometry.Crop);
    for (auto _ : state) {
        const QImage scaled = crop.scaled(geometry.Target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(scaled.constBits());
    }
}
BENCHMARK(BM_QImageScaledSmooth)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
    // A platform that is already set is kept; otherwise offscreen lets QApplication start without
    // a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunWithPeerRatios(argc, argv,
        { { "BM_ControlRepaint", "BM_QImageScaledSmooth", "" },
            { "BM_ScalerFullQuality", "BM_QImageScaledSmooth", "" } });
}
