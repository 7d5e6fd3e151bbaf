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
    FKnots.resize(n);
    FCubics.resize(n);
    for (size_t i = 0; i < n; ++i) {
        FKnots[i] = p[i].X;
        FCubics[i] = TCubic { p[i].X, p[i].A, p[i].B, p[i].C / 2, p[i].D / 6 };
    }
    FBuilt = true;
}

int TSplineApprox::CubicAt(double x) const
{
    const double *knots = FKnots.data();
    const size_t last = FKnots.size() - 1;
    if (x <= knots[0])
        return -1;
    if (x >= knots[last])
        return int(last);
    // The first knot at or right of x, so a point's own x falls into the
    // interval on its left. Halving without a data-dependent branch: random
    // arguments would mispredict every step.
    const double *base = knots;
    size_t length = last + 1;
    while (length > 1) {
        const size_t half = length / 2;
        base = base[half] < x ? base + half : base;
        length -= half;
    }
    return int(base - knots) + (*base < x);
}

double TSplineApprox::InnerValue(double x) const
{
    if (!FBuilt) {
        Prepare();
        if (!FBuilt) {
            const size_t n = FPoints.size();
            const TSplinePoint *p = FPoints.data();
            if (n == 2)
                return p[0].Y + (p[1].Y - p[0].Y) / (p[1].X - p[0].X) * (x - p[0].X);
            return n == 1 ? p[0].Y : 0.0;
        }
    }
    const int i = CubicAt(x);
    if (i < 0)
        return FCubics[0].A; // flat left of the first point
    const TCubic &s = FCubics[size_t(i)];
    const double t = x - s.X;
    return s.A + t * (s.B + t * (s.HalfC + t * s.SixthD));
}

double TSplineApprox::InnerSlope(double x) const
{
    if (!FBuilt) {
        Prepare();
        if (!FBuilt) {
            const TSplinePoint *p = FPoints.data();
            return FPoints.size() == 2 ? (p[1].Y - p[0].Y) / (p[1].X - p[0].X) : 0.0;
        }
    }
    const int i = CubicAt(x);
    if (i < 0)
        return 0;
    const TSplinePoint &s = FPoints[size_t(i)];
    const double t = x - s.X;
    return s.B + t * (s.C + t * s.D / 2);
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
        // In value mode the point that met the target is the answer: the
        // middle of the bracket around it can be far off when an early
        // halving lands on the target (a straight line from 2.65 to 3.70 V
        // asked for its own midpoint's current gave 3.4375 V, not 3.175 V).
        if (mode == TInverseMode::Value && std::abs(v - target) < tolerance)
            return m;
        if (v > target)
            h = m;
        else
            l = m;
        if (mode != TInverseMode::Value && std::abs(l - h) < tolerance)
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
    FKnots = other.FKnots;
    FCubics = other.FCubics;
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
