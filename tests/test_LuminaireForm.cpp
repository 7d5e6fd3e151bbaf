// The luminaire design window on the bundled library, driven through the main
// window as a user would: opened from its menu, following the main LED's
// working point, its inputs typed and kept in the settings.

#include "app/AppUtils.h"
#include "app/Settings.h"
#include "model/LedClassApp.h"
#include "support/BundledMainForm.h"
#include "support/TempDir.h"
#include "windows/LuminaireForm.h"
#include "windows/SideWindows.h"
#include "windows/ValueFrame.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets a new global application object and a main window started on the bundled library,
// with QN-P35 bin K5 selected and 700 mA typed as its current. TearDown takes all of it down
// again.
class LuminaireForm : public testing::Test
{
protected:
    void SetUp() override
    {
        MyApp = new TMyApp(QStringList { QStringLiteral("prog") });
        // Ties the settings to a program path inside FExe. The settings file named by
        // AppDataFileName is still removed by hand in TearDown.
        MyApp->Settings->SetProgramFileForTesting(FExe.file(QStringLiteral("quarvel")));
        // Written before StartBundledMainForm, so the main window starts with FirstRun already
        // false.
        MyApp->Settings->WriteBool("Misc", "FirstRun", false);
        FForm = StartBundledMainForm();
        FForm->SelectLED(QStringLiteral("QN-P35"), QStringLiteral("K5"));
        // A failed assertion here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_NE(FForm->MainLED().Data(), nullptr);
        // The tests expect this 700 mA as the working point in the luminaire window's title and
        // chart.
        Type(FForm->frmCurrent, QStringLiteral("700"));
    }
    void TearDown() override
    {
        // The main window goes first, while MyApp and its settings still exist. MyApp is deleted
        // last, and the global pointer is cleared for the next test.
        FForm.reset();
        ResetGlobalDataForTesting();
        QFile::remove(MyApp->Settings->AppDataFileName());
        delete MyApp;
        MyApp = nullptr;
    }
    TLuminaireForm *Open()
    {
        // Triggering the menu action opens the window, or gives back the one already open. The
        // window is then found by name among the side windows, and qobject_cast yields null if it
        // is missing or of another type.
        FForm->mnuLuminaire->trigger();
        return qobject_cast<TLuminaireForm *>(FForm->SideWindows().Find(QStringLiteral("LuminaireForm")));
    }
    static void Type(TfrmValue *frame, const QString &text)
    {
        // Selecting all first makes the keys replace the old text. keyClicks sends one key at a
        // time, so every prefix of text is taken as an input on the way.
        frame->editValue->selectAll();
        QTest::keyClicks(frame->editValue, text);
    }
    // The window's input of that settings key.
    static TfrmValue *Input(TLuminaireForm *form, const char *key)
    {
        // A key's position in LuminaireInputs() is used as the index into form->Inputs, so both
        // lists keep one order. An unknown key gives nullptr.
        const std::vector<TLuminaireInput> &inputs = LuminaireInputs();
        for (size_t i = 0; i < inputs.size(); ++i)
            if (qstrcmp(inputs[i].Key, key) == 0)
                return form->Inputs[i];
        return nullptr;
    }

    TempDir FExe;
    std::unique_ptr<TQuarvelForm> FForm;
};

} // namespace

TEST_F(LuminaireForm, FollowsTheMainWindowsWorkingPoint)
{
    TLuminaireForm *form = Open();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Расчёт светильника"));
    EXPECT_EQ(form->TitleLbl->text(), QStringLiteral("QN-P35, бин K5: 1 шт. по 700 мА"));
    EXPECT_TRUE(form->ResultsLbl->text().startsWith(QStringLiteral("Температура перехода: ")));
    EXPECT_FALSE(form->WarningLbl->isVisible());
    // Series 0 is the flux curve and series 2 the working point; series 1 is not checked here.
    const auto series = form->ChartView->chart()->series();
    auto *flux = qobject_cast<QLineSeries *>(series[0]);
    auto *point = qobject_cast<QScatterSeries *>(series[2]);
    ASSERT_TRUE(flux && point);
    EXPECT_EQ(flux->count(), int(form->View().FluxCurve.size()));
    ASSERT_EQ(point->count(), 1);
    EXPECT_EQ(point->at(0).x(), 700);

    // The main window's current moves the working point.
    Type(FForm->frmCurrent, QStringLiteral("350"));
    EXPECT_EQ(form->TitleLbl->text(), QStringLiteral("QN-P35, бин K5: 1 шт. по 350 мА"));
    ASSERT_EQ(point->count(), 1);
    EXPECT_EQ(point->at(0).x(), 350);
    // No current: no result, and the window says what it needs.
    FForm->frmCurrent->editValue->selectAll();
    // Deleting the selected text leaves the current field empty.
    QTest::keyClick(FForm->frmCurrent->editValue, Qt::Key_Delete);
    EXPECT_TRUE(form->WarningLbl->isVisible());
    EXPECT_EQ(form->WarningLbl->text(), QStringLiteral("Задайте ток в главном окне"));
    EXPECT_TRUE(form->ResultsLbl->text().isEmpty());

    // Opening again from the menu gives the same window, not a second one.
    EXPECT_EQ(Open(), form);
}

TEST_F(LuminaireForm, TypedInputsRecalculateWarnAndAreKept)
{
    TLuminaireForm *form = Open();
    ASSERT_NE(form, nullptr);
    // Results at the default inputs, kept to show later that the new inputs changed them.
    const QString cool = form->ResultsLbl->text();
    // A heat sink too small for 700 mA: the reason in red instead of numbers.
    Type(Input(form, "SinkRth"), QStringLiteral("99"));
    EXPECT_TRUE(form->WarningLbl->isVisible());
    EXPECT_TRUE(form->WarningLbl->text().startsWith(QStringLiteral("Перегрев")))
        << form->WarningLbl->text().toStdString();
    EXPECT_TRUE(form->ResultsLbl->text().isEmpty());
    // An input within its range is kept in the settings at once, even when it makes the
    // calculation fail.
    EXPECT_EQ(TLuminaireSettings::Read(MyApp->Settings.get()).SinkResistance, 99);

    // A value outside the input's range is not taken, nor kept: the last
    // usable one typed on the way ("50") stays.
    Type(Input(form, "Ambient"), QStringLiteral("500"));
    EXPECT_EQ(form->WarningLbl->text(), QStringLiteral("Проверьте исходные данные: Температура воздуха"));
    EXPECT_TRUE(form->ResultsLbl->text().isEmpty());
    EXPECT_EQ(TLuminaireSettings::Read(MyApp->Settings.get()).Ambient, 50);

    Type(Input(form, "Ambient"), QStringLiteral("40"));
    // Typed with a comma; the settings read it back as 3.5.
    Type(Input(form, "SinkRth"), QStringLiteral("3,5"));
    Type(Input(form, "TargetFlux"), QStringLiteral("3000"));
    Type(Input(form, "DriverVmin"), QStringLiteral("20"));
    Type(Input(form, "DriverVmax"), QStringLiteral("40"));
    EXPECT_FALSE(form->WarningLbl->isVisible()) << form->WarningLbl->text().toStdString();
    EXPECT_NE(form->ResultsLbl->text(), cool);
    EXPECT_TRUE(form->SizingLbl->text().startsWith(QStringLiteral("Для 3000 lm нужно ")))
        << form->SizingLbl->text().toStdString();
    EXPECT_EQ(form->StringsLbl->text(), QStringLiteral("Ни одна схема включения не укладывается в 20..40 В"));
    const TLuminaireSettings kept = TLuminaireSettings::Read(MyApp->Settings.get());
    EXPECT_EQ(kept.Ambient, 40);
    EXPECT_EQ(kept.SinkResistance, 3.5);
    EXPECT_EQ(kept.TargetFlux, 3000);
    EXPECT_EQ(kept.DriverMaxVoltage, 40);

    // The next window starts from what was kept.
    FForm.reset();
    FForm = StartBundledMainForm();
    FForm->SelectLED(QStringLiteral("QN-P35"), QStringLiteral("K5"));
    TLuminaireForm *again = Open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Settings(), kept);
    EXPECT_EQ(
        Input(again, "SinkRth")->editValue->text(), QStringLiteral("3") + FForm->frmCurrent->DecimalSeparator() + u'5');
}
