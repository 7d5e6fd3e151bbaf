// The main window's register of side windows, with windows of the test's own.

#include "app/AppUtils.h"
#include "app/Settings.h"
#include "support/TempDir.h"
#include "windows/SideWindows.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace {

class SideWindows : public testing::Test
{
protected:
    void SetUp() override
    {
        MyApp = new TMyApp(QStringList { QStringLiteral("prog") });
        MyApp->Settings->SetProgramFileForTesting(FExe.file(QStringLiteral("quarvel")));
        FOwner.setObjectName(QStringLiteral("Owner"));
    }
    void TearDown() override
    {
        FRegister.reset();
        QFile::remove(Settings().AppDataFileName());
        delete MyApp;
        MyApp = nullptr;
    }
    static TSettings &Settings() { return *MyApp->Settings; }

    // A fresh register, as the main window builds one at each start: a summator
    // and a graphs window that reopen, and a window that does not.
    TSideWindows &Start()
    {
        FRegister = std::make_unique<TSideWindows>(&FOwner, [this] { return FRestore; });
        for (const auto &[name, placement, reopen] : {
                 std::tuple { QStringLiteral("FormSummator"), TSidePlacement::PositionAndSize, true },
                 std::tuple { QStringLiteral("FormGraphs"), TSidePlacement::Position, true },
                 std::tuple { QStringLiteral("Plain"), TSidePlacement::Own, false },
             }) {
            FRegister->Register({ name,
                [this, name = name](QWidget *owner) {
                    ++FMade[name];
                    auto *window = new QWidget(owner, Qt::Window);
                    window->resize(200, 150);
                    QObject::connect(window, &QObject::destroyed, [this, name] { FDestroyed << name; });
                    return window;
                },
                placement, reopen });
        }
        return *FRegister;
    }

    TempDir FExe;
    QWidget FOwner;
    bool FRestore = true;
    std::unique_ptr<TSideWindows> FRegister;
    QMap<QString, int> FMade;
    QStringList FDestroyed;
};

// A placement well inside the screen, whatever its size.
QPoint Inside()
{
    return QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(30, 40);
}

} // namespace

TEST_F(SideWindows, MadeOnFirstUseOnceWithTheOwnerAndTheirName)
{
    TSideWindows &windows = Start();
    EXPECT_TRUE(FMade.isEmpty());
    EXPECT_EQ(windows.Find(QStringLiteral("FormSummator")), nullptr);
    EXPECT_EQ(windows.Window(QStringLiteral("Unknown")), nullptr);

    QWidget *summator = windows.Show(QStringLiteral("formsummator"));
    ASSERT_NE(summator, nullptr);
    EXPECT_TRUE(summator->isVisible());
    EXPECT_EQ(summator->parentWidget(), &FOwner);
    EXPECT_EQ(summator->objectName(), QStringLiteral("FormSummator"));
    EXPECT_EQ(windows.Window(QStringLiteral("FormSummator")), summator);
    EXPECT_EQ(windows.Find(QStringLiteral("FormSummator")), summator);
    EXPECT_EQ(FMade.value(QStringLiteral("FormSummator")), 1);

    // A window freed by someone else is made anew when asked for again.
    delete summator;
    EXPECT_EQ(windows.Find(QStringLiteral("FormSummator")), nullptr);
    EXPECT_NE(windows.Window(QStringLiteral("FormSummator")), nullptr);
    EXPECT_EQ(FMade.value(QStringLiteral("FormSummator")), 2);
    windows.CloseAll();
}

TEST_F(SideWindows, PlacementRestoredAsEachWindowAsksAndSavedAtTheEnd)
{
    const QPoint at = Inside();
    for (const char *section : { "FormSummatorform_", "FormGraphsform_", "Plainform_" }) {
        Settings().WriteInteger(section, "left", at.x());
        Settings().WriteInteger(section, "top", at.y());
        Settings().WriteInteger(section, "width", 300);
        Settings().WriteInteger(section, "height", 250);
    }
    TSideWindows &windows = Start();
    QWidget *summator = windows.Window(QStringLiteral("FormSummator"));
    QWidget *graphs = windows.Window(QStringLiteral("FormGraphs"));
    QWidget *plain = windows.Window(QStringLiteral("Plain"));
    EXPECT_EQ(summator->pos(), at);
    EXPECT_EQ(summator->size(), QSize(300, 250));
    EXPECT_EQ(graphs->pos(), at);
    EXPECT_EQ(graphs->size(), QSize(200, 150));
    EXPECT_EQ(plain->size(), QSize(200, 150));

    summator->move(at + QPoint(5, 6));
    summator->resize(320, 260);
    graphs->resize(210, 160);
    plain->resize(220, 170);
    windows.CloseAll();
    // Freed, the last made first; the window that keeps its own placement saved nothing.
    EXPECT_EQ(FDestroyed,
        (QStringList { QStringLiteral("Plain"), QStringLiteral("FormGraphs"), QStringLiteral("FormSummator") }));
    EXPECT_EQ(Settings().ReadInteger("FormSummatorform_", "left", 0), at.x() + 5);
    EXPECT_EQ(Settings().ReadInteger("FormSummatorform_", "width", 0), 320);
    EXPECT_EQ(Settings().ReadInteger("FormGraphsform_", "height", 0), 160);
    EXPECT_EQ(Settings().ReadInteger("Plainform_", "width", 0), 300);

    // With the option off nothing is restored.
    FRestore = false;
    QWidget *again = Start().Window(QStringLiteral("FormSummator"));
    EXPECT_EQ(again->size(), QSize(200, 150));
}

TEST_F(SideWindows, ShownWindowsReopenAtTheNextStart)
{
    {
        TSideWindows &windows = Start();
        windows.Show(QStringLiteral("FormSummator"));
        windows.Show(QStringLiteral("Plain"));
        windows.Window(QStringLiteral("FormGraphs")); // made, never shown
        windows.SaveVisible();
        // What counts is the state when the owner starts closing.
        windows.Find(QStringLiteral("FormSummator"))->hide();
        windows.CloseAll();
    }
    EXPECT_TRUE(Settings().ReadBool("FormSummatorform_", "visible", false));
    EXPECT_FALSE(Settings().ReadBool("FormGraphsform_", "visible", true));
    // A window that does not reopen stores no visibility.
    EXPECT_TRUE(Settings().ReadBool("Plainform_", "visible", true));
    EXPECT_FALSE(Settings().ReadBool("Plainform_", "visible", false));

    FMade.clear();
    TSideWindows &windows = Start();
    windows.ReopenAtStart();
    EXPECT_EQ(FMade, (QMap<QString, int> { { QStringLiteral("FormSummator"), 1 } }));
    EXPECT_TRUE(windows.Find(QStringLiteral("FormSummator"))->isVisible());

    // A window never made at all is stored as not shown.
    windows.CloseAll();
    EXPECT_FALSE(Settings().ReadBool("FormGraphsform_", "visible", true));
}
