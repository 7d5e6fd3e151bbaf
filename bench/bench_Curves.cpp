// Curve evaluation against GSL's natural cubic spline on the same points, and
// the three figures the calculator shows for one LED at one current.

#include "BenchData.h"

#include "model/LEDClass.h"
#include "model/SplineUnit.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_spline.h>

#include <random>
#include <vector>

namespace {

// Evaluation only: no stream format is needed here.
class TBenchCurve : public TSplineApprox
{
public:
    void SaveToStream(QIODevice &) override { }
    void LoadFromStream(QIODevice &) override { }
};

constexpr int PointCount = 30;
constexpr size_t ProbeCount = 4096; // a power of two, indexed with a mask

struct TPoints
{
    std::vector<double> X;
    std::vector<double> Y;
    std::vector<double> Probes; // random x inside the range
};

const TPoints &Points()
{
    static const TPoints points = [] {
        TPoints p;
        std::mt19937_64 rng(42);
        std::uniform_real_distribution<double> gap(0.05, 1.0);
        std::uniform_real_distribution<double> level(0, 100);
        double x = 0;
        for (int i = 0; i < PointCount; ++i) {
            x += gap(rng);
            p.X.push_back(x);
            p.Y.push_back(level(rng));
        }
        std::uniform_real_distribution<double> probe(p.X.front(), p.X.back());
        for (size_t i = 0; i < ProbeCount; ++i)
            p.Probes.push_back(probe(rng));
        return p;
    }();
    return points;
}

void BM_SplineValue(benchmark::State &state)
{
    const TPoints &p = Points();
    TBenchCurve curve;
    for (int i = 0; i < PointCount; ++i)
        curve.AddPoint(p.X[size_t(i)], p.Y[size_t(i)]);
    curve.Value(p.X[0]); // built before timing, as after the first evaluation
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(curve.Value(p.Probes[i++ & (ProbeCount - 1)]));
}
BENCHMARK(BM_SplineValue);

void GslEval(benchmark::State &state, bool accelerated)
{
    const TPoints &p = Points();
    gsl_spline *spline = gsl_spline_alloc(gsl_interp_cspline, PointCount);
    gsl_spline_init(spline, p.X.data(), p.Y.data(), PointCount);
    gsl_interp_accel *acc = accelerated ? gsl_interp_accel_alloc() : nullptr;
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(gsl_spline_eval(spline, p.Probes[i++ & (ProbeCount - 1)], acc));
    if (acc)
        gsl_interp_accel_free(acc);
    gsl_spline_free(spline);
}

void BM_GslSplineEvalAccel(benchmark::State &state)
{
    GslEval(state, true);
}
BENCHMARK(BM_GslSplineEvalAccel);

void BM_GslSplineEvalNoAccel(benchmark::State &state)
{
    GslEval(state, false);
}
BENCHMARK(BM_GslSplineEvalNoAccel);

std::unique_ptr<TBenchCurve> Curve(std::initializer_list<std::pair<double, double>> points)
{
    auto curve = std::make_unique<TBenchCurve>();
    for (const auto &[x, y] : points)
        curve->AddPoint(x, y);
    return curve;
}

// A typical white power LED: 7-point current–voltage, 9-point flux–current and
// 6-point flux–temperature curves, 4 LEDs, temperature on.
void BM_LedFluxVoltagePower(benchmark::State &state)
{
    TLED led;
    led.SetCurve(TLEDCurve::IU, Curve({ { 2.6, 0 }, { 2.7, 50 }, { 2.8, 150 }, { 2.9, 300 }, { 3.0, 500 },
                                        { 3.1, 750 }, { 3.2, 1000 } }));
    led.SetCurve(TLEDCurve::FI, Curve({ { 0, 0 }, { 50, 17 }, { 100, 32 }, { 200, 60 }, { 350, 100 }, { 500, 136 },
                                        { 700, 185 }, { 850, 215 }, { 1000, 240 } }));
    led.SetCurve(TLEDCurve::FT,
                 Curve({ { -40, 1.15 }, { 0, 1.06 }, { 25, 1.0 }, { 55, 0.93 }, { 85, 0.85 }, { 125, 0.75 } }));
    led.SelectBin(TBinInfo { QStringLiteral("R2"), 100.0f, true });
    led.SetCount(4);
    led.Temp = 60;
    for (auto _ : state) {
        benchmark::DoNotOptimize(led.Flux(1400));
        benchmark::DoNotOptimize(led.Voltage(1400));
        benchmark::DoNotOptimize(led.Power(1400));
    }
}
BENCHMARK(BM_LedFluxVoltagePower);

} // namespace

int main(int argc, char **argv)
{
    gsl_set_error_handler_off();
    // An LED opens the data; this one is given its curves, so no LEDs are needed.
    QTemporaryDir folder;
    OpenBenchData(WriteBenchContainer(folder.path(), QStringLiteral("Data.container"),
                                      { { QStringLiteral("bins.xml"), "<library/>" } }));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
