#include "model/SplineUnit.h"

#include "app/FileTools.h"
#include "app/WideSysUtils.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Ln10 = 2.302585092994045684;

double ToInner(double x)
{
    return std::log(x) / Ln10;
}

double ToOuter(double v)
{
    return std::exp(v * Ln10);
}

} // namespace

TSplineApprox::TSplineApprox()
{
    FPoints.reserve(InitialCapacity);
}

TSplineApprox::~TSplineApprox() = default;

void TSplineApprox::AddPoint(double x, double y)
{
    for (const TSplinePoint &p : FPoints)
        if (std::abs(p.X - x) < FEpsilon)
            return;
    TSplinePoint point;
    point.X = x;
    point.Y = y;
    AppendStoredPoint(point);
}

void TSplineApprox::AppendStoredPoint(const TSplinePoint &point)
{
    // Capacity doubles from InitialCapacity, so a curve being read never
    // reallocates more than a few times.
    if (FPoints.size() == FPoints.capacity())
        FPoints.reserve(std::max<size_t>(InitialCapacity, 2 * FPoints.capacity()));
    FPoints.push_back(point);
    MarkChanged();
}

void TSplineApprox::Clear()
{
    FPoints.clear();
    MarkChanged();
}

void TSplineApprox::MarkChanged()
{
    FBuilt = false;
    FNormalised = false;
    FFileName.clear();
}

void TSplineApprox::Prepare() const
{
    if (!FNormalised)
        Normalise();
    if (FPoints.size() >= 3 && !FBuilt)
        Build();
}

void TSplineApprox::Normalise() const
{
    std::erase_if(FPoints, [](const TSplinePoint &p) { return !std::isfinite(p.X) || !std::isfinite(p.Y); });
    // Stable, so that of several points with one x the first added survives;
    // for distinct x any sort gives the same order.
    std::stable_sort(
        FPoints.begin(), FPoints.end(), [](const TSplinePoint &a, const TSplinePoint &b) { return a.X < b.X; });
    FPoints.erase(std::unique(FPoints.begin(), FPoints.end(),
                      [](const TSplinePoint &a, const TSplinePoint &b) { return a.X == b.X; }),
        FPoints.end());
    FYMinInner = 0;
    FYMaxInner = 0;
    if (!FPoints.empty()) {
        const auto [lo, hi] = std::minmax_element(
            FPoints.begin(), FPoints.end(), [](const TSplinePoint &a, const TSplinePoint &b) { return a.Y < b.Y; });
        FYMinInner = lo->Y;
        FYMaxInner = hi->Y;
    }
    FNormalised = true;
}

void TSplineApprox::Build() const
{
    // Natural cubic spline: second derivatives C from the tridiagonal system
    // with C = 0 at both ends, solved by one forward sweep and back substitution.
    const size_t n = FPoints.size();
    TSplinePoint *p = FPoints.data();
    for (size_t i = 0; i < n; ++i)
        p[i].A = p[i].Y;
    p[0].C = 0;
    p[n - 1].C = 0;

    std::vector<double> alpha(n, 0.0);
    std::vector<double> beta(n, 0.0);
    for (size_t i = 1; i + 1 < n; ++i) {
        const double h = p[i].X - p[i - 1].X;
        const double hNext = p[i + 1].X - p[i].X;
        const double z = h * alpha[i - 1] + 2 * (h + hNext);
        alpha[i] = -hNext / z;
        beta[i] = (6 * ((p[i + 1].Y - p[i].Y) / hNext - (p[i].Y - p[i - 1].Y) / h) - h * beta[i - 1]) / z;
    }
    for (size_t i = n - 2; i >= 1; --i)
        p[i].C = alpha[i] * p[i + 1].C + beta[i];
    for (size_t i = n - 1; i >= 1; --i) {
        const double h = p[i].X - p[i - 1].X;
        p[i].D = (p[i].C - p[i - 1].C) / h;
        p[i].B = (p[i].Y - p[i - 1].Y) / h + h * (2 * p[i].C + p[i - 1].C) / 6;
    }
    FBuilt = true;
}

const TSplinePoint *TSplineApprox::CubicAt(double x) const
{
    const TSplinePoint *p = FPoints.data();
    const int last = int(FPoints.size()) - 1;
    if (x <= p[0].X)
        return nullptr;
    if (x >= p[last].X)
        return p + last;
    // Binary search for the first point at or right of x: a point's own x
    // falls into the interval on its left.
    int lo = 0;
    int hi = last;
    while (hi > lo + 1) {
        const int mid = lo + (hi - lo) / 2;
        if (x > p[mid].X)
            lo = mid;
        else
            hi = mid;
    }
    return p + hi;
}

double TSplineApprox::InnerValue(double x) const
{
    if (!FBuilt)
        Prepare();
    const size_t n = FPoints.size();
    const TSplinePoint *p = FPoints.data();
    if (n >= 3) {
        const TSplinePoint *s = CubicAt(x);
        if (!s)
            return p[0].Y; // flat left of the first point
        const double t = x - s->X;
        return s->A + t * (s->B + t * (s->C / 2 + t * s->D / 6));
    }
    if (n == 2)
        return p[0].Y + (p[1].Y - p[0].Y) / (p[1].X - p[0].X) * (x - p[0].X);
    return n == 1 ? p[0].Y : 0.0;
}

double TSplineApprox::InnerSlope(double x) const
{
    if (!FBuilt)
        Prepare();
    const size_t n = FPoints.size();
    const TSplinePoint *p = FPoints.data();
    if (n == 2)
        return (p[1].Y - p[0].Y) / (p[1].X - p[0].X);
    const TSplinePoint *s = n >= 3 ? CubicAt(x) : nullptr;
    if (!s)
        return 0;
    const double t = x - s->X;
    return s->B + t * (s->C + t * s->D / 2);
}

double TSplineApprox::Value(double x) const
{
    if (FXLog)
        x = ToInner(x);
    const double y = InnerValue(x);
    return FYLog ? ToOuter(y) : y;
}

double TSplineApprox::Slope(double x) const
{
    const double u = FXLog ? ToInner(x) : x;
    if (!FYLog)
        return InnerSlope(u);
    return Value(x) * InnerSlope(u) * Ln10;
}

double TSplineApprox::Inverse(TInverseMode mode, double target, double tolerance) const
{
    if (!(tolerance > 0))
        tolerance = FEpsilon;
    const double lo = XMin();
    const double hi = XMax();
    // A falling or flat curve is searched from the other side.
    double l = lo;
    double h = hi;
    if (!(Value(hi) > Value(lo)))
        std::swap(l, h);
    for (int i = 0; i < InverseMaxHalvings; ++i) {
        const double m = (l + h) / 2;
        // Adjacent doubles: no halving can bring the ends closer.
        if (m == l || m == h)
            break;
        const double v = Value(m);
        if (v > target)
            h = m;
        else
            l = m;
        if (mode == TInverseMode::Value ? std::abs(v - target) < tolerance : std::abs(l - h) < tolerance)
            break;
    }
    return (l + h) / 2;
}

double TSplineApprox::FirstPointX() const
{
    Prepare();
    return FPoints.empty() ? 0.0 : FPoints.front().X;
}

double TSplineApprox::LastPointX() const
{
    Prepare();
    return FPoints.empty() ? 0.0 : FPoints.back().X;
}

double TSplineApprox::XMin() const
{
    if (FHasXMin)
        return FXMinValue;
    const double x = FirstPointX();
    return FXLog ? ToOuter(x) : x;
}

double TSplineApprox::XMax() const
{
    if (FHasXMax)
        return FXMaxValue;
    const double x = LastPointX();
    return FXLog ? ToOuter(x) : x;
}

double TSplineApprox::YMin() const
{
    Prepare();
    return FYLog ? ToOuter(FYMinInner) : FYMinInner;
}

double TSplineApprox::YMax() const
{
    Prepare();
    return FYLog ? ToOuter(FYMaxInner) : FYMaxInner;
}

void TSplineApprox::Assign(const TSplineApprox &other)
{
    if (&other == this)
        return;
    Clear();
    if (FPoints.capacity() < other.FPoints.size())
        FPoints.reserve(other.FPoints.size());
    FPoints = other.FPoints;
    FBuilt = other.FBuilt;
    FNormalised = other.FNormalised;
    FYMinInner = other.FYMinInner;
    FYMaxInner = other.FYMaxInner;
    FFileName = other.FFileName;
    FXLog = other.FXLog;
    FYLog = other.FYLog;
    FEpsilon = other.FEpsilon;
}

void TSplineApprox::SaveToFile(const QString &fileName)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer);
    WriteFileBytesW(fileName, buffer.data());
    FFileName = fileName;
}

void TSplineApprox::LoadFromFile(const QString &fileName)
{
    if (!FileExistsW(fileName))
        throw SplineException(QStringLiteral("File not found ") + fileName + u'!');
    LoadFromFileW(fileName, [this](QIODevice &stream) { LoadFromStream(stream); });
    FFileName = fileName;
}
