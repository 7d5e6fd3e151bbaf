#pragma once

// A characteristic curve of an LED: measured points with a natural cubic spline
// laid through them, optionally on logarithmic axes. The spline is built lazily
// on the first evaluation after a change; evaluation is a binary search and a
// cubic. How a curve is stored is left to the subclasses (binary and XML curve
// files), which implement the two stream operations.

#include "app/Exceptions.h"

#include <QString>

#include <vector>

class QIODevice;

class SplineException : public Exception
{
public:
    using Exception::Exception;
};

// The stream is not in the reading class's format: the curve registry then
// tries the next class.
class SplineFileFormatException : public SplineException
{
public:
    using SplineException::SplineException;
};

// One measured point with the coefficients of the cubic of the interval that
// ends at it. The binary curve file stores exactly these 48 bytes per point.
struct TSplinePoint
{
    double X = 0; // abscissa, inner coordinates
    double Y = 0; // ordinate, inner coordinates, as given
    double A = 0; // spline value at X (copy of Y made by the build)
    double B = 0; // first derivative at X
    double C = 0; // second derivative at X
    double D = 0; // third derivative (constant over the interval)
};
static_assert(sizeof(TSplinePoint) == 48, "the binary curve format relies on 48-byte point records");

// How the inverse search decides it is done.
enum class TInverseMode {
    Width = 0, // the bracket is narrower than the tolerance
    Value = 1, // the curve is within the tolerance of the target
};

class TSplineApprox
{
public:
    TSplineApprox();
    virtual ~TSplineApprox();
    TSplineApprox(const TSplineApprox &) = delete;
    TSplineApprox &operator=(const TSplineApprox &) = delete;

    // Points, in inner coordinates. A point closer than Epsilon in x to an
    // existing one is ignored.
    void AddPoint(double x, double y);
    // Removes every point; the explicit x range and the axis flags stay.
    void Clear();
    int Count() const { return int(FPoints.size()); }
    bool IsEmpty() const { return FPoints.empty(); }
    // Stored inner x and y in the current storage order (ascending x once the
    // curve has been evaluated).
    double PointX(int index) const { return FPoints.at(size_t(index)).X; }
    double PointY(int index) const { return FPoints.at(size_t(index)).Y; }
    // The whole record, coefficients included.
    const TSplinePoint &Point(int index) const { return FPoints.at(size_t(index)); }
    // Inner x of the leftmost and the rightmost point, whatever the explicit
    // x range says; 0 for an empty curve.
    double FirstPointX() const;
    double LastPointX() const;

    // The spline and its first derivative in inner coordinates.
    double InnerValue(double x) const;
    double InnerSlope(double x) const;

    // The curve in outer coordinates.
    double Value(double x) const;
    // dy/dx per inner x unit (per decade on a logarithmic x axis); callers use
    // only its sign.
    double Slope(double x) const;
    // Bisection over [XMin, XMax] for the x where Value meets target; a
    // tolerance not above 0 means Epsilon. Assumes a monotonic curve. In
    // value mode the x whose value came within the tolerance is returned; in
    // width mode the middle of a bracket narrower than it. When the
    // curve never comes within the tolerance (target beyond the end values,
    // non-monotonic curve, tolerance finer than a double can resolve), the
    // search stops after InverseMaxHalvings halvings or once the bracket
    // cannot shrink any more, and returns the middle of the bracket it closed
    // in on: the end of the range nearest the target for a monotonic curve.
    double Inverse(TInverseMode mode, double target, double tolerance) const;

    // Ranges in outer coordinates: the explicit x range where one is set, else
    // the outermost points; YMin/YMax over the stored points (not the spline).
    double XMin() const;
    double XMax() const;
    double YMin() const;
    double YMax() const;

    // Copies the points with their coefficients, the build state, the file
    // name, the axis flags and Epsilon. The explicit x range stays this
    // curve's own.
    void Assign(const TSplineApprox &other);

    // Writes through SaveToStream, then records the name. The content is
    // serialised first, so a writer that fails leaves the file as it was.
    virtual void SaveToFile(const QString &fileName);
    // Reads through LoadFromStream (read access, others may read), then records
    // the name. Raises SplineException "File not found <name>!" for a missing file.
    virtual void LoadFromFile(const QString &fileName);
    virtual void SaveToStream(QIODevice &stream) = 0;
    virtual void LoadFromStream(QIODevice &stream) = 0;

    const QString &FileName() const { return FFileName; }
    // Only records the name (the data container's loader gives the entry name).
    void SetFileName(const QString &fileName) { FFileName = fileName; }

    bool Built() const { return FBuilt; }
    double Epsilon() const { return FEpsilon; }
    void SetEpsilon(double epsilon) { FEpsilon = epsilon; }
    bool XLog() const { return FXLog; }
    void SetXLog(bool value) { FXLog = value; }
    bool YLog() const { return FYLog; }
    void SetYLog(bool value) { FYLog = value; }

    // Explicit x range, outer coordinates. Setting a value also marks it set.
    double XMinValue() const { return FXMinValue; }
    double XMaxValue() const { return FXMaxValue; }
    bool HasXMin() const { return FHasXMin; }
    bool HasXMax() const { return FHasXMax; }
    void SetXMinValue(double value)
    {
        FXMinValue = value;
        FHasXMin = true;
    }
    void SetXMaxValue(double value)
    {
        FXMaxValue = value;
        FHasXMax = true;
    }
    void SetHasXMin(bool value) { FHasXMin = value; }
    void SetHasXMax(bool value) { FHasXMax = value; }

    static constexpr int InitialCapacity = 100;
    static constexpr int InverseMaxHalvings = 100;

protected:
    // For readers of stored curves: appends a record as it stands, without the
    // Epsilon check (files are taken as stored). Marks the curve changed.
    void AppendStoredPoint(const TSplinePoint &point);
    // Points changed: coefficients invalid, file name forgotten.
    void MarkChanged();

private:
    // Sorts the points and, for 3 or more, computes the coefficients. Points
    // that cannot carry a spline are dropped first: those with a non-finite
    // coordinate and every later point with the x of an earlier one (only
    // stored curves can hold them), so no interval has zero width.
    void Prepare() const;
    void Normalise() const;
    void Build() const;
    // Index of the point whose cubic covers inner x, -1 left of the first
    // point (built curves only).
    int CubicAt(double x) const;

    // The curve is evaluated through const references, so the lazily built
    // state (storage order, coefficients, cached y range) is mutable.
    mutable std::vector<TSplinePoint> FPoints;
    mutable bool FBuilt = false;
    mutable bool FNormalised = false; // sorted, duplicates dropped, y range cached
    mutable double FYMinInner = 0;
    mutable double FYMaxInner = 0;
    // What evaluation reads, laid out for it by the build: the knots apart for
    // the search, and each cubic with its halved and sixth coefficients.
    struct TCubic
    {
        double X, A, B, HalfC, SixthD;
    };
    mutable std::vector<double> FKnots;
    mutable std::vector<TCubic> FCubics;
    QString FFileName;
    double FXMaxValue = 0;
    double FXMinValue = 0;
    bool FHasXMax = false;
    bool FHasXMin = false;
    double FEpsilon = 1e-5;
    bool FXLog = false;
    bool FYLog = false;
};
