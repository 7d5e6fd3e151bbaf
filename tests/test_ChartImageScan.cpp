#include "digitizer/ChartImageScan.h"
#include "library/BitmapLoader.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// Charts drawn by gnuplot (tests/data/chartscan/make_fixtures.sh) and the
// plot area gnuplot reported for each, in picture pixels.
struct TFixture
{
    QImage Picture;
    QHash<QString, double> Expected; // as make_fixtures.sh names them
};

TFixture LoadFixture(const QString &name)
{
    const QString folder = QStringLiteral(QUARVEL_TEST_DATA "/chartscan/");
    TFixture fixture;
    LoadBitmapFromFile(fixture.Picture, folder + name);
    QFile file(folder + QStringLiteral("expected.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList words = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.value(0) != name)
            continue;
        for (int i = 1; i + 1 < words.size(); i += 2)
            fixture.Expected[words[i]] = words[i + 1].toDouble();
    }
    EXPECT_FALSE(fixture.Expected.isEmpty()) << name.toStdString();
    return fixture;
}

std::vector<double> Positions(const TLines &lines)
{
    std::vector<double> positions;
    for (const TLine &line : lines)
        positions.push_back(line.Position);
    return positions;
}

// A profile of n counters, zero but for the given ones.
TCountArray Profile(size_t n, std::initializer_list<std::pair<size_t, uint64_t>> counts)
{
    TCountArray profile(n, 0);
    for (const auto &[index, count] : counts)
        profile[index] = count;
    return profile;
}

bool HasLineNear(const TLines &lines, double position, double tolerance)
{
    for (const TLine &line : lines)
        if (std::abs(line.Position - position) <= tolerance)
            return true;
    return false;
}

} // namespace

TEST(ChartImageScan, GreyLevel)
{
    EXPECT_EQ(GreyLevel(255, 255, 255), 252); // the weights add up to 99
    EXPECT_EQ(GreyLevel(0, 0, 0), 0);
    EXPECT_EQ(GreyLevel(255, 0, 0), 53);
    EXPECT_EQ(GreyLevel(0, 255, 0), 181);
    EXPECT_EQ(GreyLevel(0, 0, 255), 17);
    EXPECT_EQ(GreyLevel(100, 100, 100), 99);
}

TEST(ChartImageScan, PicturesWithoutInkGiveNoLines)
{
    const auto solid = [](int w, int h, QRgb colour) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    };
    // White paper with a black frame: two flat colours.
    QImage twoColours = solid(200, 100, qRgb(255, 255, 255));
    {
        QPainter painter(&twoColours);
        painter.setPen(Qt::black);
        painter.drawRect(10, 10, 150, 70);
    }
    const struct
    {
        const char *Name;
        QImage Picture;
    } cases[] = {
        { "empty", QImage() },
        { "no rows", QImage(10, 0, QImage::Format_RGB32) },
        { "one grey level", solid(64, 48, qRgb(128, 128, 128)) },
        { "one pixel", solid(1, 1, qRgb(0, 0, 0)) },
        { "two flat colours", twoColours },
    };
    for (const auto &c : cases) {
        TChartImageScaner scaner;
        scaner.VertLines = { { 5 } };
        scaner.AttachFresh(c.Picture);
        EXPECT_TRUE(scaner.VertLines.empty()) << c.Name;
        EXPECT_TRUE(scaner.Scan()) << c.Name;
        EXPECT_TRUE(scaner.VertLines.empty()) << c.Name;
        EXPECT_TRUE(scaner.HorzLines.empty()) << c.Name;
        QPoint snapped;
        EXPECT_FALSE(scaner.SnapToInk(QPoint(0, 0), 20, snapped)) << c.Name;
        EXPECT_EQ(snapped, QPoint(0, 0)) << c.Name;
    }
}

TEST(ChartImageScan, LinesOfProfile)
{
    const struct
    {
        const char *Name;
        TCountArray Profile;
        uint64_t Length;
        std::vector<double> Lines;
    } cases[] = {
        { "no counters", {}, 100, {} },
        { "no ink", TCountArray(100, 0), 100, {} },
        { "empty rows", TCountArray(100, 3), 0, {} },
        // A three-pixel line at its fill-weighted centre.
        { "three pixels", Profile(200, { { 9, 80 }, { 10, 90 }, { 11, 100 } }), 100,
            { (9 * 80 + 10 * 90 + 11 * 100) / 270.0 } },
        // A crisp one-pixel line has no neighbour to group with: still a line.
        { "one pixel", Profile(200, { { 50, 90 }, { 150, 95 } }), 100, { 50, 150 } },
        // Half as dark as the darkest or lighter: not a line.
        { "half", Profile(200, { { 20, 50 }, { 120, 100 }, { 180, 51 } }), 100, { 120, 180 } },
        // Rows 3 apart on 500 (less than 500 / 100) of similar fill merge; 6 apart do not.
        { "near and far", Profile(500, { { 20, 90 }, { 23, 90 }, { 60, 90 }, { 66, 90 } }), 100, { 21.5, 60, 66 } },
        // Groups of different fill stay apart however close.
        { "fill", Profile(500, { { 20, 100 }, { 21, 100 }, { 22, 70 }, { 23, 70 } }), 100, { 20.5, 22.5 } },
        // A blurred line: the dark core fits neither lighter edge, but joins them.
        { "blurred core", Profile(400, { { 133, 151 }, { 134, 250 }, { 135, 146 } }), 300,
            { (133 * 151 + 134 * 250 + 135 * 146) / 547.0 } },
        // Two adjacent rows of different darkness are one line.
        { "adjacent", Profile(400, { { 75, 254 }, { 76, 150 } }), 300, { (75 * 254 + 76 * 150) / 404.0 } },
    };
    for (const auto &c : cases) {
        const std::vector<double> lines = Positions(TChartImageScaner::LinesOfProfile(c.Profile, c.Length));
        ASSERT_EQ(lines.size(), c.Lines.size()) << c.Name;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_NEAR(lines[i], c.Lines[i], 1e-9) << c.Name;
    }
}

TEST(ChartImageScan, OutermostLinesAreThePlotArea)
{
    for (const char *name : { "thin.png", "thick.png", "grey.png", "scan.jpg", "log.png" }) {
        SCOPED_TRACE(name);
        const TFixture fixture = LoadFixture(QString::fromLatin1(name));
        TChartImageScaner scaner;
        scaner.AttachFresh(fixture.Picture);
        ASSERT_TRUE(scaner.Scan());
        ASSERT_GE(scaner.VertLines.size(), 2u);
        ASSERT_GE(scaner.HorzLines.size(), 2u);
        EXPECT_NEAR(scaner.VertLines.front().Position, fixture.Expected["left"], 1);
        EXPECT_NEAR(scaner.VertLines.back().Position, fixture.Expected["right"], 1);
        EXPECT_NEAR(scaner.HorzLines.front().Position, fixture.Expected["top"], 1);
        EXPECT_NEAR(scaner.HorzLines.back().Position, fixture.Expected["bottom"], 1);
        for (const TLines *lines : { &scaner.VertLines, &scaner.HorzLines })
            EXPECT_TRUE(std::is_sorted(
                lines->begin(), lines->end(), [](const TLine &a, const TLine &b) { return a.Position < b.Position; }));
        if (fixture.Expected["decade10"] > 0) {
            EXPECT_TRUE(HasLineNear(scaner.HorzLines, fixture.Expected["decade10"], 1));
            EXPECT_TRUE(HasLineNear(scaner.HorzLines, fixture.Expected["decade100"], 1));
        }
    }
}

TEST(ChartImageScan, TransparentPaperCountsAsWhite)
{
    // The thin chart as black ink of varying opacity on transparent paper.
    const TFixture fixture = LoadFixture(QStringLiteral("thin.png"));
    QImage ink(fixture.Picture.size(), QImage::Format_ARGB32);
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x) {
            const QRgb pixel = fixture.Picture.pixel(x, y);
            ink.setPixel(x, y, qRgba(0, 0, 0, 255 - qGray(pixel)));
        }
    TChartImageScaner original;
    original.AttachFresh(fixture.Picture);
    original.Scan();
    TChartImageScaner transparent;
    transparent.AttachFresh(ink);
    EXPECT_EQ(transparent.Picture().format(), QImage::Format_RGB888);
    transparent.Scan();
    EXPECT_EQ(Positions(transparent.VertLines), Positions(original.VertLines));
    EXPECT_EQ(Positions(transparent.HorzLines), Positions(original.HorzLines));
}

TEST(ChartImageScan, StopRequestEndsTheScan)
{
    const TFixture fixture = LoadFixture(QStringLiteral("thin.png"));
    TChartImageScaner scaner;
    scaner.AttachFresh(fixture.Picture);
    int looks = 0;
    EXPECT_FALSE(scaner.Scan([&looks] { return ++looks == 3; }));
    EXPECT_EQ(looks, 3);
    EXPECT_TRUE(scaner.VertLines.empty());
    EXPECT_TRUE(scaner.HorzLines.empty());
}

TEST(ChartImageScan, SnapToInk)
{
    // Not the log chart: its curve runs along a minor grid line.
    for (const char *name : { "thin.png", "thick.png", "grey.png", "scan.jpg" }) {
        SCOPED_TRACE(name);
        const TFixture fixture = LoadFixture(QString::fromLatin1(name));
        TChartImageScaner scaner;
        scaner.AttachFresh(fixture.Picture);
        const double x = fixture.Expected["curvex"];
        const double y = fixture.Expected["curvey"];
        // Clicks above, below and beside the curve land on it: the snapped
        // point lies within 1.5 pixels of the straight curve through
        // gnuplot's two curve pixels.
        const double dx = fixture.Expected["curvex2"] - x;
        const double dy = fixture.Expected["curvey2"] - y;
        for (const QPoint offset : { QPoint(0, -8), QPoint(0, 7), QPoint(-5, 0) }) {
            const QPoint click = QPoint(int(std::lround(x)), int(std::lround(y))) + offset;
            QPoint snapped;
            ASSERT_TRUE(scaner.SnapToInk(click, 20, snapped));
            const double offCurve = std::abs(dx * (snapped.y() - y) - dy * (snapped.x() - x)) / std::hypot(dx, dy);
            EXPECT_LE(offCurve, 1.5) << snapped.x() << "," << snapped.y();
            EXPECT_LE((snapped - click).manhattanLength(), 40);
        }
    }
}

TEST(ChartImageScan, SnapKeepsThePointWithoutInk)
{
    const TFixture fixture = LoadFixture(QStringLiteral("thin.png"));
    TChartImageScaner scaner;
    scaner.AttachFresh(fixture.Picture);
    const double left = fixture.Expected["left"];
    const double right = fixture.Expected["right"];
    const double top = fixture.Expected["top"];
    const double bottom = fixture.Expected["bottom"];
    const struct
    {
        const char *Name;
        QPoint Click;
    } cases[] = {
        // The middle of the top-left grid cell, x 1 and y 1.75 of the chart: plain paper.
        { "paper", QPoint(int(left + 0.1 * (right - left)), int(top + 0.125 * (bottom - top))) },
        { "off the picture", QPoint(-100, -100) },
        { "beyond the corner", QPoint(fixture.Picture.width() + 20, fixture.Picture.height() + 20) },
    };
    for (const auto &c : cases) {
        QPoint snapped(1, 1);
        EXPECT_FALSE(scaner.SnapToInk(c.Click, 20, snapped)) << c.Name;
        EXPECT_EQ(snapped, c.Click) << c.Name;
    }
    // A window cut by the picture's edge still finds ink: the frame's corner
    // of the scan, 15 pixels above it and 20 from the top edge.
    const TFixture scan = LoadFixture(QStringLiteral("scan.jpg"));
    scaner.AttachFresh(scan.Picture);
    const QPoint corner(int(scan.Expected["right"]), int(scan.Expected["top"]));
    QPoint snapped;
    EXPECT_TRUE(scaner.SnapToInk(corner + QPoint(0, -15), 20, snapped));
    EXPECT_LE((snapped - corner).manhattanLength(), 12) << snapped.x() << "," << snapped.y();
}
