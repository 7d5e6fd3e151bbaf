// The summary card on the bundled library, opened and saved as a user does.

#include "app/AppUtils.h"
#include "app/Settings.h"
#include "library/QVContainer.h"
#include "model/LedClassApp.h"
#include "model/SplineFormats.h"
#include "support/BundledMainForm.h"
#include "support/TempDir.h"
#include "toolkit/SpeedButton.h"
#include "windows/QVMainFormV2.h"
#include "windows/ResumeForm.h"
#include "windows/SideWindows.h"
#include "windows/SummatorForm.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class Summary : public testing::Test
{
protected:
    // Each test starts from a freshly started bundled main form.
    void SetUp() override { FForm = StartBundledMainForm(); }
    void TearDown() override
    {
        // The form is dropped first, then the global data is reset, so the next test starts from
        // scratch.
        FForm.reset();
        ResetGlobalDataForTesting();
    }
    // Opens the summary through its menu action, as a user would, then finds it among the side
    // windows by name. qobject_cast yields null if no window has that name or it is not a
    // TLEDSummary.
    TLEDSummary *Open()
    {
        FForm->mnuLedSummary->trigger();
        return qobject_cast<TLEDSummary *>(FForm->SideWindows().Find(QStringLiteral("LEDSummary")));
    }
    // A card counts as blank only if every pixel matches an image of the same size and format
    // filled with CardColor.
    static bool IsBlank(const QImage &card)
    {
        QImage blank(card.size(), card.format());
        blank.fill(TLEDSummary::CardColor);
        return card == blank;
    }

    std::unique_ptr<TQuarvelForm> FForm;
};

} // namespace

TEST_F(Summary, FollowsTheMainLed)
{
    FForm->SelectLED(QStringLiteral("QN-P35"), QString());
    TLEDSummary *summary = Open();
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->isVisible());
    EXPECT_EQ(summary->windowTitle(), QStringLiteral("Сводная информация"));
    // The card and the image widget that shows it are both expected at 300 x 510.
    EXPECT_EQ(summary->Card().size(), QSize(300, 510));
    EXPECT_EQ(summary->Img->size(), QSize(300, 510));
    const QImage first = summary->Card();
    EXPECT_FALSE(IsBlank(first));
    EXPECT_EQ(QColor(first.pixel(2, 150)).rgb(), qRgb(0xFF, 0xFB, 0xF0));

    // Another LED in the main window redraws the card at once.
    QTest::mouseClick(FForm->NextLEDBtn, Qt::LeftButton);
    // Guards that the button really chose another LED; otherwise the comparison below would prove
    // nothing.
    ASSERT_NE(FForm->MainLED().Name(), QStringLiteral("QN-P35"));
    EXPECT_NE(summary->Card(), first);

    // No LED, or one the library lacks: a blank card.
    FForm->SelectLED(QString(), QString());
    EXPECT_TRUE(IsBlank(summary->Card()));
    // Moving on first leaves a drawn card, so the blank card that follows comes from the unknown
    // name alone.
    QTest::mouseClick(FForm->NextLEDBtn, Qt::LeftButton);
    FForm->SelectLED(QStringLiteral("no such LED"), QString());
    EXPECT_TRUE(IsBlank(summary->Card()));
}

TEST_F(Summary, SavesEveryFormatAndRefusesWhatItCannotWrite)
{
    FForm->SelectLED(QStringLiteral("QN-P35"), QString());
    TLEDSummary *summary = Open();
    ASSERT_NE(summary, nullptr);
    TempDir dir;
    QString proposed;
    QString answer;
    QStringList errors;
    // Stands in for the save dialog. It records the proposed name and returns whatever answer
    // holds at the click; an empty answer is a cancel.
    summary->AskSaveName = [&](const QString &name) {
        proposed = name;
        return answer;
    };
    // Stands in for the error box: every reported error is collected, so the test can count them.
    summary->ShowError = [&](const QString &text) { errors << text; };

    // Each name is saved in turn; the bare "card" has no extension, so the file is expected at the
    // answer with ".png" added.
    for (const char *name : { "card.png", "card.jpg", "card.jpeg", "card.bmp", "card" }) {
        answer = dir.path() + QLatin1Char('/') + QString::fromLatin1(name);
        QTest::mouseClick(summary->SaveSummary, Qt::LeftButton);
        const QString written
            = QString::fromLatin1(name) == QStringLiteral("card") ? answer + QStringLiteral(".png") : answer;
        QImage image;
        EXPECT_TRUE(image.load(written)) << name;
        EXPECT_EQ(image.size(), QSize(300, 510)) << name;
    }
    // The proposed name is the main LED's full name with ".png", as seen on the last click.
    EXPECT_EQ(proposed, FForm->MainLED().FullName() + QStringLiteral(".png"));
    EXPECT_TRUE(errors.isEmpty());

    // A folder that does not exist and a format it cannot write: told, and no file.
    for (const char *name : { "missing/card.png", "card.txt" }) {
        answer = dir.path() + QLatin1Char('/') + QString::fromLatin1(name);
        QTest::mouseClick(summary->SaveSummary, Qt::LeftButton);
        EXPECT_FALSE(QFile::exists(answer)) << name;
    }
    // Each of the two failed saves reports exactly one error.
    EXPECT_EQ(errors.size(), 2);

    // Cancelled: nothing happens.
    answer.clear();
    QTest::mouseClick(summary->SaveSummary, Qt::LeftButton);
    EXPECT_EQ(errors.size(), 2);
}

// The summator and the summary reopen at start when they were shown at the end.
TEST(SummaryRestart, SummatorAndSummaryReopen)
{
    // Curve formats, global data and the data container are set up before the application object
    // is created.
    RegisterCurveFormats();
    ResetGlobalDataForTesting();
    OpenDataContainer(QStringLiteral(QUARVEL_DATA_CONTAINER));
    TempDir exe;
    MyApp = new TMyApp(QStringList { QStringLiteral("prog") });
    // The program file lies in the temporary directory; its app data file is removed at the end.
    MyApp->Settings->SetProgramFileForTesting(exe.file(QStringLiteral("quarvel")));
    TSettings &settings = *MyApp->Settings;
    // Written before any form exists: not a first run, and window positions restored.
    settings.WriteBool("Misc", "FirstRun", false);
    settings.WriteBool("Misc", "RestoreWindowPos", true);

    // Builds a main form, optionally opens the summator, the summary and the check window, and
    // notes whether the first two are visible and the check window exists. It then closes the
    // form, so what was shown is recorded.
    const auto run = [](bool openBoth) {
        auto form = std::make_unique<TQuarvelForm>();
        // Every yes/no question the form asks is answered no.
        form->AskYesNo = [](const QString &, const QString &) { return false; };
        form->SelectLED(QStringLiteral("QN-P35"), QString());
        form->show();
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
        if (openBoth) {
            form->mnuSummator->trigger();
            form->mnuLedSummary->trigger();
            form->mnuLEDCheck->trigger();
        }
        QWidget *summator = form->SideWindows().Find(QStringLiteral("FormSummator"));
        QWidget *summary = form->SideWindows().Find(QStringLiteral("LedSummary"));
        const bool shown = summator && summator->isVisible() && summary && summary->isVisible();
        // The check window is not among those that reopen.
        const bool check = form->SideWindows().Find(QStringLiteral("LEDCheck")) != nullptr;
        // Closing before destroying lets the form's close handling run; the visibility read below
        // is written then.
        form->close();
        form.reset();
        return std::make_pair(shown, check);
    };
    // The first run finds nothing open from before.
    EXPECT_EQ(run(false), std::make_pair(false, false));
    EXPECT_EQ(run(true), std::make_pair(true, true));
    // The summary's visibility was stored under the "LedSummaryform_" section.
    EXPECT_TRUE(settings.ReadBool("LedSummaryform_", "visible", false));
    // The third run opens nothing itself, yet the summator and summary are shown again and the
    // check window is absent.
    EXPECT_EQ(run(false), std::make_pair(true, false));

    QFile::remove(settings.AppDataFileName());
    delete MyApp;
    MyApp = nullptr;
    ResetGlobalDataForTesting();
}
