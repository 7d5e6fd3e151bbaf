#include "app/FileTools.h"
#include "model/SplineUnit.h"
#include "support/TempDir.h"
#include "support/TestCurve.h"

#include <QBuffer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_spline.h>
#include <limits>
#include <random>

namespace {

// (0,0), (1,1), (2,0): natural spline with C(1) = −3; the last cubic, anchored
// at x = 2, is s = −1.5·t + t³/2.
std::unique_ptr<TTestCurve> Arch()
{
    return MakeCurve({ { 0, 0 }, { 1, 1 }, { 2, 0 } });
}

} // namespace

TEST(SplineUnit, EmptyCurveOnLinearAndLogarithmicAxes)
{
    TTestCurve c;
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(c.Value(5), 0);
    EXPECT_EQ(c.XMin(), 0);
    EXPECT_EQ(c.XMax(), 0);
    EXPECT_EQ(c.YMax(), 0);
    EXPECT_EQ(c.Slope(1), 0);
    c.SetXLog(true);
    c.SetYLog(true);
    EXPECT_EQ(c.Value(5), 1);
    EXPECT_EQ(c.XMin(), 1);
    EXPECT_EQ(c.XMax(), 1);
    EXPECT_EQ(c.YMin(), 1);
}

TEST(SplineUnit, OneAndTwoPoints)
{
    auto one = MakeCurve({ { 2, 7 } });
    for (double x : { -100.0, 2.0, 1e6 })
        EXPECT_EQ(one->Value(x), 7);
    EXPECT_EQ(one->Slope(3), 0);

    // Added right to left: the line still runs through both, extended beyond them.
    auto two = MakeCurve({ { 3, 10 }, { 1, 6 } });
    EXPECT_DOUBLE_EQ(two->Value(2), 8);
    EXPECT_DOUBLE_EQ(two->Value(0), 4);
    EXPECT_DOUBLE_EQ(two->Value(5), 14);
    EXPECT_DOUBLE_EQ(two->Slope(-7), 2);
    EXPECT_EQ(two->XMin(), 1);
    EXPECT_EQ(two->XMax(), 3);
    EXPECT_EQ(two->YMin(), 6);
    EXPECT_EQ(two->YMax(), 10);
    EXPECT_FALSE(two->Built());
}

TEST(SplineUnit, ThreePointNaturalSpline)
{
    auto c = Arch();
    EXPECT_DOUBLE_EQ(c->Value(0.5), 0.6875);
    EXPECT_DOUBLE_EQ(c->Value(1.5), 0.6875);
    EXPECT_TRUE(c->Built());
    EXPECT_DOUBLE_EQ(c->Point(1).C, -3);
    EXPECT_EQ(c->Point(0).C, 0);
    EXPECT_EQ(c->Point(2).C, 0);
    EXPECT_DOUBLE_EQ(c->Point(2).B, -1.5);
    EXPECT_DOUBLE_EQ(c->Point(2).D, 3);
    // Flat left of the first point, the last cubic continued right of the last.
    EXPECT_EQ(c->Value(-1), 0);
    EXPECT_EQ(c->Slope(-1), 0);
    EXPECT_DOUBLE_EQ(c->Value(3), -1);
    EXPECT_DOUBLE_EQ(c->Value(4), 1);
    EXPECT_DOUBLE_EQ(c->Slope(1.5), -1.125);
    EXPECT_DOUBLE_EQ(c->Slope(0.5), 1.125);
    EXPECT_NEAR(c->Slope(1), 0, 1e-15);
    // Knots give their own y from either side's cubic.
    EXPECT_DOUBLE_EQ(c->Value(1), 1);
    EXPECT_DOUBLE_EQ(c->Value(2), 0);
}

TEST(SplineUnit, EpsilonRuleAndChangeMarks)
{
    TTestCurve c;
    c.SetFileName(QStringLiteral("x.spl"));
    c.AddPoint(0, 1);
    EXPECT_TRUE(c.FileName().isEmpty());
    c.AddPoint(0.5e-5, 2); // closer than Epsilon: ignored
    c.AddPoint(-0.99e-5, 2);
    c.AddPoint(1e-5, 3); // exactly Epsilon away: accepted
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.PointY(1), 3);

    c.AddPoint(1, 0);
    EXPECT_NE(c.Value(0.5), 0);
    EXPECT_TRUE(c.Built());
    c.SetFileName(QStringLiteral("y.spl"));
    c.SetXMinValue(-5);
    c.SetXLog(true);
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_FALSE(c.Built());
    EXPECT_TRUE(c.FileName().isEmpty());
    EXPECT_TRUE(c.HasXMin());
    EXPECT_TRUE(c.XLog());
}

TEST(SplineUnit, StorageGrowsByDoubling)
{
    TTestCurve c;
    for (int i = 0; i < 250; ++i)
        c.AddPoint(i, i % 7);
    EXPECT_EQ(c.Count(), 250);
    EXPECT_EQ(c.PointX(249), 249);
    EXPECT_DOUBLE_EQ(c.Value(123), 123 % 7);
}

TEST(SplineUnit, InsertionOrderDoesNotMatter)
{
    std::vector<std::pair<double, double>> points { { 0, 1 }, { 0.7, 3 }, { 1.1, 2.5 }, { 2, 4 }, { 3.5, 1 },
        { 4, 0 } };
    TTestCurve sorted;
    for (const auto &[x, y] : points)
        sorted.AddPoint(x, y);
    std::mt19937 rng(7);
    std::shuffle(points.begin(), points.end(), rng);
    TTestCurve shuffled;
    for (const auto &[x, y] : points)
        shuffled.AddPoint(x, y);
    EXPECT_EQ(shuffled.XMin(), 0); // sorts before the first evaluation
    for (double x = -1; x < 5; x += 0.137) {
        EXPECT_EQ(shuffled.Value(x), sorted.Value(x)) << x;
        EXPECT_EQ(shuffled.Slope(x), sorted.Slope(x)) << x;
    }
    EXPECT_EQ(shuffled.PointX(2), 1.1);
    // A knot belongs to the interval on its left, whose cubic is anchored there.
    for (int i = 0; i < shuffled.Count(); ++i)
        EXPECT_EQ(shuffled.Value(shuffled.PointX(i)), shuffled.PointY(i)) << i;
}

TEST(SplineUnit, LogarithmicAxes)
{
    // y = x² on log–log axes is a straight line of slope 2 in inner coordinates.
    auto c = MakeCurve({ { 0, 0 }, { 1, 2 }, { 2, 4 }, { 3, 6 } });
    c->SetXLog(true);
    c->SetYLog(true);
    EXPECT_NEAR(c->Value(10), 100, 1e-10);
    EXPECT_NEAR(c->Value(31.6227766), 1000, 1e-5);
    EXPECT_DOUBLE_EQ(c->XMin(), 1);
    EXPECT_NEAR(c->XMax(), 1000, 1e-9);
    EXPECT_NEAR(c->YMax(), 1e6, 1e-6);
    // Per decade of x: Value · inner slope · ln 10.
    EXPECT_NEAR(c->Slope(10), 100 * 2 * std::log(10.0), 1e-9);
    EXPECT_NEAR(c->Inverse(TInverseMode::Width, 400, 1e-9), 20, 1e-7);
    // Points stay in inner coordinates.
    EXPECT_EQ(c->PointY(3), 6);
}

TEST(SplineUnit, InverseOnRisingAndFallingCurves)
{
    // Straight data, so the spline is the line and the crossing is exact.
    struct Case
    {
        double slope;
        double intercept;
        double target;
        double crossing;
    };
    // The last case's target is met by the very first halving (x = 5): the
    // answer is that x, not the middle of the bracket around it (7.5).
    for (const Case &k :
        { Case { 2, 1, 8, 3.5 }, Case { -2, 20, 8, 6 }, Case { 0.5, -1, 3.9, 9.8 }, Case { 2, 1, 11, 5 } }) {
        TTestCurve c;
        for (int x = 0; x <= 10; ++x)
            c.AddPoint(x, k.intercept + k.slope * x);
        EXPECT_NEAR(c.Inverse(TInverseMode::Width, k.target, 0.1), k.crossing, 0.05) << k.slope;
        const double x = c.Inverse(TInverseMode::Value, k.target, 0.01);
        EXPECT_NEAR(c.Value(x), k.target, 0.02) << k.slope;
        // A tolerance not above 0 means Epsilon.
        EXPECT_NEAR(c.Inverse(TInverseMode::Width, k.target, 0), k.crossing, 1e-5) << k.slope;
    }
}

TEST(SplineUnit, InverseEndsWhereTheTargetCannotBeMet)
{
    auto rising = MakeCurve({ { 0, 0 }, { 1, 2 }, { 2, 3 }, { 3, 3.5 } });
    // Beyond the end values, the value-mode search closes in on the nearer end.
    EXPECT_NEAR(rising->Inverse(TInverseMode::Value, 10, 0.01), 3, 1e-12);
    EXPECT_NEAR(rising->Inverse(TInverseMode::Value, -10, 0.01), 0, 1e-12);
    // A tolerance finer than a double resolves, and a non-monotonic curve.
    EXPECT_NEAR(rising->Inverse(TInverseMode::Width, 1, 1e-300), rising->Inverse(TInverseMode::Width, 1, 1e-12), 1e-11);
    const double x = Arch()->Inverse(TInverseMode::Value, 5, 0.01);
    EXPECT_GE(x, 0);
    EXPECT_LE(x, 2);
    // Non-finite bounds still end.
    rising->SetXMaxValue(std::numeric_limits<double>::infinity());
    (void)rising->Inverse(TInverseMode::Value, 10, 0.01);
}

TEST(SplineUnit, ExplicitRangeAndAssign)
{
    auto src = Arch();
    src->SetXMinValue(-3);
    src->SetXMaxValue(7);
    src->SetEpsilon(0.25);
    src->SetYLog(true);
    (void)src->Value(0.5);
    src->SetFileName(QStringLiteral("arch.spl"));
    EXPECT_EQ(src->XMin(), -3);
    EXPECT_EQ(src->XMax(), 7);

    TTestCurve dst;
    dst.SetXMaxValue(1.5);
    dst.AddPoint(9, 9);
    dst.Assign(*src);
    EXPECT_EQ(dst.Count(), 3);
    EXPECT_TRUE(dst.Built());
    EXPECT_EQ(dst.FileName(), QStringLiteral("arch.spl"));
    EXPECT_TRUE(dst.YLog());
    EXPECT_EQ(dst.Epsilon(), 0.25);
    EXPECT_EQ(dst.Value(0.5), src->Value(0.5));
    EXPECT_FALSE(dst.HasXMin());
    EXPECT_EQ(dst.XMin(), 0);
    EXPECT_EQ(dst.XMax(), 1.5);
    dst.Assign(dst);
    EXPECT_EQ(dst.Count(), 3);
}

TEST(SplineUnit, StoredPointsThatCannotCarryASpline)
{
    // A later point with the x of an earlier one, and non-finite points, are
    // dropped before the build: never a zero-width interval.
    TTestCurve c;
    c.AppendStored(0, 0);
    c.AppendStored(1, 1);
    c.AppendStored(2, 0);
    c.AppendStored(1, 5);
    c.AppendStored(std::nan(""), 3);
    c.AppendStored(4, std::numeric_limits<double>::infinity());
    EXPECT_EQ(c.Count(), 6);
    EXPECT_DOUBLE_EQ(c.Value(0.5), 0.6875);
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.YMax(), 1);

    TTestCurve two;
    two.AppendStored(1, 4);
    two.AppendStored(1, 9);
    EXPECT_EQ(two.Value(3), 4);
    EXPECT_EQ(two.Slope(3), 0);
}

TEST(SplineUnit, FilesRecordTheirNameAndFailuresLoseNothing)
{
    TempDir dir;
    const QString name = dir.file(QStringLiteral("кривая.spl"));
    auto c = Arch();
    c->SaveToFile(name);
    EXPECT_EQ(c->FileName(), name);

    TTestCurve back;
    back.LoadFromFile(name);
    EXPECT_EQ(back.FileName(), name);
    EXPECT_EQ(back.Count(), 3);
    EXPECT_DOUBLE_EQ(back.Value(0.5), 0.6875);

    const QString missing = dir.file(QStringLiteral("missing.spl"));
    try {
        back.LoadFromFile(missing);
        FAIL() << "no exception";
    } catch (const SplineException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File not found ") + missing + u'!');
    }

    // A writer that fails half way leaves the file as it was.
    class TFailingCurve : public TTestCurve
    {
    public:
        void SaveToStream(QIODevice &stream) override
        {
            stream.write("CURVE\n0 1\n");
            throw SplineException(QStringLiteral("disk of the mind full"));
        }
    } failing;
    const QByteArray before = ReadFileBytesW(name);
    EXPECT_THROW(failing.SaveToFile(name), SplineException);
    EXPECT_EQ(ReadFileBytesW(name), before);
    EXPECT_TRUE(failing.FileName().isEmpty());
}

// Our spline against GSL's natural cubic spline on random point sets.
TEST(SplineUnit, AgreesWithGslNaturalCubicSpline)
{
    gsl_error_handler_t *oldHandler = gsl_set_error_handler_off();
    std::mt19937_64 rng(20240611);
    std::uniform_int_distribution<int> sizes(3, 200);
    std::uniform_real_distribution<double> gap(0.01, 3.0);
    std::uniform_real_distribution<double> level(-50, 150);
    std::uniform_real_distribution<double> unit(0, 1);
    double worst = 0;
    for (int set = 0; set < 300; ++set) {
        const int n = sizes(rng);
        std::vector<double> xs(static_cast<size_t>(n));
        std::vector<double> ys(static_cast<size_t>(n));
        double x = level(rng);
        for (int i = 0; i < n; ++i) {
            x += gap(rng);
            xs[size_t(i)] = x;
            ys[size_t(i)] = level(rng);
        }
        // Added in reverse, so our build sorts them.
        TTestCurve ours;
        for (int i = n - 1; i >= 0; --i)
            ours.AddPoint(xs[size_t(i)], ys[size_t(i)]);

        gsl_interp_accel *acc = gsl_interp_accel_alloc();
        gsl_spline *peer = gsl_spline_alloc(gsl_interp_cspline, size_t(n));
        ASSERT_EQ(gsl_spline_init(peer, xs.data(), ys.data(), size_t(n)), GSL_SUCCESS);
        double scale = 0;
        for (double y : ys)
            scale = std::max(scale, std::abs(y));
        for (int k = 0; k < 400; ++k) {
            // Random x inside the range, and every knot.
            const double at = k < n ? xs[size_t(k)] : xs.front() + unit(rng) * (xs.back() - xs.front());
            const double expected = gsl_spline_eval(peer, at, acc);
            // Relative to the value; only at a zero crossing to a millionth of the data's scale.
            const double error = std::abs(ours.Value(at) - expected) / std::max(std::abs(expected), 1e-6 * scale);
            worst = std::max(worst, error);
            ASSERT_LE(error, 1e-9) << "set " << set << " n " << n << " x " << at;
        }
        gsl_spline_free(peer);
        gsl_interp_accel_free(acc);
    }
    gsl_set_error_handler(oldHandler);
    RecordProperty("worst_relative_error", QString::number(worst, 'g', 3).toStdString());
}
