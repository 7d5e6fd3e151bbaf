/*
 * Tests the about box against an application object created fresh in SetUp. The box shows the
 * product name, the version taken from FileVersion and the application's window icon, picks up a
 * later version or an icon given directly when it is shown again, and closes as accepted on OK. A
 * link opens its own caption through the shell, and only on a left click.
 */
#include "app/AboutBox.h"
#include "app/AppUtils.h"
#include "support/FakeShell.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class AboutBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MyApp = new TMyApp(QStringList { QStringLiteral("prog") });
        // The box reads this version each time it is shown, so the test can change it between
        // shows.
        MyApp->FileVersion = QStringLiteral("2.7.0.14");
    }
    void TearDown() override
    {
        delete MyApp;
        MyApp = nullptr;
    }
};

} // namespace

TEST_F(AboutBoxTest, ShowsNameVersionAndIcon)
{
    QPixmap red(64, 64);
    red.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(red));

    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("О программе..."));
    EXPECT_EQ(box.ProductName->text(), QStringLiteral("Quarvel"));
    EXPECT_EQ(box.Version->text(), QStringLiteral("v.2.7.0.14"));
    for (TLinkLabel *link : { box.lblSite, box.lblData, box.lblFeedback })
        EXPECT_TRUE(link->text().startsWith(QStringLiteral("https://"))) << link->text().toStdString();
    box.show();
    // Pixel (32, 32) lies inside the 64 by 64 icon, so red there shows the window icon was used.
    EXPECT_EQ(box.ProgramImage->pixmap().toImage().pixel(32, 32), qRgb(255, 0, 0));
    box.hide();

    // A version read later, and an icon given directly, show when the window opens.
    QPixmap blue(64, 64);
    blue.fill(Qt::blue);
    box.SetProgramIcon(QIcon(blue));
    MyApp->FileVersion = QStringLiteral("2.8.0.1");
    box.show();
    EXPECT_EQ(box.Version->text(), QStringLiteral("v.2.8.0.1"));
    EXPECT_EQ(box.ProgramImage->pixmap().toImage().pixel(32, 32), qRgb(0, 0, 255));

    QTest::mouseClick(box.OKButton, Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
    QApplication::setWindowIcon(QIcon());
}

TEST_F(AboutBoxTest, LinkOpensItsCaption)
{
    FakeShell shell;
    TAboutBox box;
    box.show();
    QTest::mouseClick(box.lblData, Qt::LeftButton);
    EXPECT_EQ(shell.Opened(), QStringList { box.lblData->text() });
    // Other buttons do nothing.
    QTest::mouseClick(box.lblSite, Qt::RightButton);
    QTest::mouseClick(box.lblFeedback, Qt::LeftButton);
    EXPECT_EQ(shell.Opened(2), (QStringList { box.lblData->text(), box.lblFeedback->text() }));
}
