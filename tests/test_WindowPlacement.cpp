/*
 * Tests the helpers that keep a window's position, size and visibility in TSettings under a
 * section FormSection builds from the object name plus "form_". The screen tests call
 * RectInWorkAreas and PointInWorkAreas directly with made-up work areas. PlacementTest builds a
 * TMyApp per test with its program file in a temporary directory, names its window FormSummator,
 * and removes the settings file in TearDown. Saving writes only a rectangle whose corners lie on
 * the screen, and restoring checks the whole stored rectangle before applying the asked parts.
 */
#include "app/AppUtils.h"
#include "app/Settings.h"
#include "app/WindowPlacement.h"

#include "support/TempDir.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class PlacementTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a new global app, deleted again in TearDown.
        MyApp = new TMyApp(QStringList{QStringLiteral("prog")});
        MyApp->Settings->SetProgramFileForTesting(exe.file(QStringLiteral("quarvel")));
        // Gives the section "FormSummatorform_" that stored and store use.
        window.setObjectName(QStringLiteral("FormSummator"));
    }
    void TearDown() override
    {
        // Removed before the app is deleted, so the next test starts without stored values.
        QFile::remove(MyApp->Settings->AppDataFileName());
        delete MyApp;
        MyApp = nullptr;
    }

    static QRect area() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // -999 marks a key that was never written.
    qint64 stored(const char *key) { return MyApp->Settings->ReadInteger("FormSummatorform_", key, -999); }
    void store(int left, int top, int width, int height)
    {
        TSettings &s = *MyApp->Settings;
        s.WriteInteger("FormSummatorform_", "left", left);
        s.WriteInteger("FormSummatorform_", "top", top);
        s.WriteInteger("FormSummatorform_", "width", width);
        s.WriteInteger("FormSummatorform_", "height", height);
    }

    TempDir exe;
    QWidget window;
};

} // namespace

// Corners are left plus width and top plus height and must each lie in some area: area
// (0,0,1000,700) holds x 0 to 999, so a width of 1000 from 0 puts the right corners at x 1000, on
// the second area.
TEST(ScreenTests, CornersOnAnyWorkAreaRightAndBottomEdgesExcluded)
{
    const QList<QRect> areas{QRect(0, 0, 1000, 700), QRect(1000, 0, 800, 600)};
    const struct
    {
        qint64 left, top, width, height;
        bool on;
    } cases[] = {
        {0, 0, 999, 699, true},
        {0, 0, 1000, 100, true},      // the right corners lie on the second screen
        {900, 100, 899, 499, true},   // spans both screens
        {900, 100, 900, 100, false},  // right edge on the work area's right edge
        {0, 600, 100, 100, false},    // bottom edge on the bottom edge
        {900, 500, 200, 150, false},  // bottom-right corner below the smaller screen
        {-1, 0, 10, 10, false},
        {10, 10, 0, 10, false},
        {10, 10, 10, 0, false},
        {100, 100, -10, 10, false},
        {0x7FFFFFFF, 0, 0x7FFFFFFF, 1, false}, // no overflow back onto the screen
    };
    for (const auto &c : cases)
        EXPECT_EQ(RectInWorkAreas(areas, c.left, c.top, c.width, c.height), c.on)
            << c.left << "," << c.top << " " << c.width << "x" << c.height;
    // 1799,599 is the last pixel of the second area; 1800 is outside.
    EXPECT_TRUE(PointInWorkAreas(areas, 1799, 599));
    EXPECT_FALSE(PointInWorkAreas(areas, 1800, 0));
    EXPECT_FALSE(PointInWorkAreas({}, 0, 0));
}

TEST(ScreenTests, FormSection)
{
    EXPECT_EQ(FormSection(QStringLiteral("QuarvelForm")), QByteArray("QuarvelFormform_"));
    // An empty name gives an empty section, which saving treats as nothing to do.
    EXPECT_EQ(FormSection(QString()), QByteArray());
}

TEST_F(PlacementTest, SavesOnlyWhatIsOnScreen)
{
    window.move(area().left() + 10, area().top() + 20);
    window.resize(300, 200);
    // Position alone writes left and top; width stays unwritten.
    SaveFormPlacement(&window, TPlacementPart::Position);
    EXPECT_EQ(stored("left"), area().left() + 10);
    EXPECT_EQ(stored("top"), area().top() + 20);
    EXPECT_EQ(stored("width"), -999);

    SaveFormPlacement(&window, TPlacementPart::Position | TPlacementPart::Size);
    EXPECT_EQ(stored("width"), 300);
    EXPECT_EQ(stored("height"), 200);

    // Right edge exactly on the work area's right edge: nothing written.
    window.move(area().right() + 1 - 300, area().top() + 30);
    SaveFormPlacement(&window, TPlacementPart::Position | TPlacementPart::Size);
    EXPECT_EQ(stored("left"), area().left() + 10);
    EXPECT_EQ(stored("top"), area().top() + 20);

    QWidget unnamed;
    SaveFormPlacement(&unnamed, TPlacementPart::Position); // no section: nothing to do
}

TEST_F(PlacementTest, RestoreChecksTheStoredRectangleAndAppliesTheParts)
{
    window.move(area().left() + 1, area().top() + 1);
    window.resize(100, 100);

    store(area().left() + 40, area().top() + 50, 200, 150);
    RestoreFormPosition(&window);
    EXPECT_EQ(window.pos(), QPoint(area().left() + 40, area().top() + 50));
    // RestoreFormPosition moves the window but leaves its size.
    EXPECT_EQ(window.size(), QSize(100, 100));

    // Position only still tests the stored size: too wide for the screen.
    store(area().left() + 60, area().top() + 70, area().width(), 150);
    RestoreFormPosition(&window);
    EXPECT_EQ(window.pos(), QPoint(area().left() + 40, area().top() + 50));

    store(area().left() + 60, area().top() + 70, 210, 160);
    RestoreFormPlacement(&window, TPlacementPart::Position | TPlacementPart::Size);
    EXPECT_EQ(window.pos(), QPoint(area().left() + 60, area().top() + 70));
    EXPECT_EQ(window.size(), QSize(210, 160));

    // A zero width fails the check, so the size stays 210 by 160.
    store(area().left() + 60, area().top() + 70, 0, 160);
    RestoreFormPlacement(&window, TPlacementPart::Size);
    EXPECT_EQ(window.size(), QSize(210, 160));
}

TEST_F(PlacementTest, MissingValuesDefaultToTheWindowsOwn)
{
    // Only left is stored; top, width and height fall back to the window's own.
    MyApp->Settings->WriteInteger("FormSummatorform_", "left", area().left() + 5);
    window.move(area().left() + 1, area().top() + 7);
    window.resize(120, 80);
    RestoreFormPlacement(&window, TPlacementPart::Position | TPlacementPart::Size);
    EXPECT_EQ(window.geometry().topLeft(), QPoint(area().left() + 5, area().top() + 7));
    EXPECT_EQ(window.size(), QSize(120, 80));
}

TEST_F(PlacementTest, VisibleWhenAnyWindowOfTheNameIsShown)
{
    // The only window of that name is hidden, so false is stored.
    SaveFormVisible(QStringLiteral("FormSummator"));
    EXPECT_FALSE(ReadFormVisible(FormSection(QStringLiteral("FormSummator")), true));

    QWidget second;
    // Matched by name regardless of case.
    second.setObjectName(QStringLiteral("formsummator"));
    second.show();
    SaveFormVisible(QStringLiteral("FormSummator")); // one hidden, one shown
    EXPECT_TRUE(ReadFormVisible(FormSection(QStringLiteral("FormSummator")), false));

    QWidget summary;
    summary.setObjectName(QStringLiteral("LEDSummary"));
    summary.show();
    SaveFormVisible(QStringLiteral("LedSummary"));
    EXPECT_TRUE(ReadFormVisible(FormSection(QStringLiteral("LedSummary")), false));
    // The value is also readable under the shown window's own spelling of the section.
    EXPECT_TRUE(MyApp->Settings->ReadBool("LEDSummaryform_", "visible", false));

    // No window has that name, so false is stored.
    SaveFormVisible(QStringLiteral("FormGraphs"));
    EXPECT_FALSE(ReadFormVisible(FormSection(QStringLiteral("FormGraphs")), true));
}
