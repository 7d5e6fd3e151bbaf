// The main window on the bundled library, driven as a user would drive it.

#include "app/AppUtils.h"
#include "app/Settings.h"
#include "library/QVContainer.h"
#include "model/LedClassApp.h"
#include "model/SplineFormats.h"
#include "support/TempDir.h"
#include "toolkit/ClickLabel.h"
#include "toolkit/DropDownList.h"
#include "toolkit/SpeedButton.h"
#include "windows/BinItemDelegate.h"
#include "windows/QVMainFormV2.h"
#include "windows/QuarvelCtrls.h"
#include "windows/ValueFrame.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

class MainForm : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterCurveFormats();
        ResetGlobalDataForTesting();
        ASSERT_TRUE(QFileInfo(QStringLiteral(QUARVEL_DATA_CONTAINER)).isFile());
        OpenDataContainer(QStringLiteral(QUARVEL_DATA_CONTAINER));
        FForm = std::make_unique<TQuarvelForm>();
        FForm->AskYesNo = [this](const QString &title, const QString &text) {
            FQuestions << title + QLatin1Char('|') + text;
            return false;
        };
    }
    void TearDown() override
    {
        FForm.reset();
        ResetGlobalDataForTesting();
    }

    TQuarvelForm &Form() { return *FForm; }
    TAppLED &LED() { return FForm->MainLED(); }

    // Types into a value input as the user does: the whole text replaced.
    static void Type(TfrmValue *frame, const QString &text)
    {
        frame->editValue->selectAll();
        QTest::keyClicks(frame->editValue, text);
        if (text.isEmpty())
            QTest::keyClick(frame->editValue, Qt::Key_Backspace);
    }

    std::unique_ptr<TQuarvelForm> FForm;
    QStringList FQuestions;
};

const QRegularExpression FluxLine(QStringLiteral("^\\d+\\.\\d lm$"));
const QRegularExpression PowerLine(QStringLiteral("^\\d+\\.\\d W \\d+\\.\\d lm/W$"));

} // namespace

TEST_F(MainForm, StartsWithoutAnLedAndCalculatesNothing)
{
    EXPECT_EQ(Form().windowTitle(), QStringLiteral("Quarvel"));
    EXPECT_EQ(LED().Data(), nullptr);
    EXPECT_EQ(Form().LedFamilyLabel->text(), QStringLiteral("Выбор светодиода"));
    EXPECT_TRUE(Form().LedFamilyLabel->isVisibleTo(Form().Canvas()));
    EXPECT_FALSE(Form().LedBinLabel->isVisibleTo(Form().Canvas()));
    EXPECT_FALSE(Form().frmCurrent->isVisibleTo(Form().Canvas()));
    EXPECT_TRUE(Form().lblMainResult->text().isEmpty());
    EXPECT_FALSE(Form().mnuSummator->isEnabled());
    EXPECT_TRUE(Form().mnuLedList->isEnabled());
    EXPECT_TRUE(Form().miRatings->menuAction()->isEnabled());
    EXPECT_EQ(Form().miRatings->actions().size(), 3);
    EXPECT_TRUE(Form().PopupRatings->actions().isEmpty());
}

TEST_F(MainForm, PreviousAndNextEndOnTheHighestKnownBin)
{
    Form().SelectLED(QStringLiteral("QN-P35"), QStringLiteral("K1"));
    ASSERT_NE(LED().Data(), nullptr);
    EXPECT_EQ(Form().LedBinLabel->text(), LED().BinName());

    const QString next = GlobalLibrary->NextLEDName(QStringLiteral("QN-P35"));
    const QString prev = GlobalLibrary->PrevLEDName(QStringLiteral("QN-P35"));
    ASSERT_FALSE(next.isEmpty());
    ASSERT_FALSE(prev.isEmpty());
    ASSERT_TRUE(Form().NextLEDBtn->isEnabled());
    QTest::mouseClick(Form().NextLEDBtn, Qt::LeftButton);
    EXPECT_EQ(LED().Data(), GlobalLibrary->FindLED(next));
    EXPECT_EQ(LED().BinName(), LED().HighestKnownBin());
    EXPECT_EQ(Form().LedBinLabel->text(), LED().HighestKnownBin());
    EXPECT_EQ(Form().LedFamilyLabel->text(), LED().FullName());

    Form().SelectLED(QStringLiteral("QN-P35"), QString());
    QTest::mouseClick(Form().PrevLEDBtn, Qt::LeftButton);
    EXPECT_EQ(LED().Data(), GlobalLibrary->FindLED(prev));
    EXPECT_EQ(LED().BinName(), LED().HighestKnownBin());
    EXPECT_TRUE(Form().mnuSummator->isEnabled());

    // The first LED of the library has no previous one.
    QString first = QStringLiteral("QN-P35");
    while (!GlobalLibrary->PrevLEDName(first).isEmpty())
        first = GlobalLibrary->PrevLEDName(first);
    Form().SelectLED(first, QString());
    EXPECT_FALSE(Form().PrevLEDBtn->isEnabled());
    EXPECT_TRUE(Form().NextLEDBtn->isEnabled());
}

TEST_F(MainForm, ResultLinesAndTheirFormats)
{
    Form().SelectLED(QStringLiteral("QN-P35"), QString());
    Type(Form().frmCurrent, QStringLiteral("350"));
    ASSERT_TRUE(Form().InputsReady());
    EXPECT_TRUE(Form().lblMainResult->text().contains(FluxLine)) << Form().lblMainResult->text().toStdString();
    EXPECT_TRUE(Form().lblSecondResult->text().contains(PowerLine)) << Form().lblSecondResult->text().toStdString();
    const double flux = LED().Flux(350);
    const double power = LED().Power(350);
    EXPECT_EQ(Form().lblMainResult->text(), QString::number(flux, 'f', 1) + QStringLiteral(" lm"));
    EXPECT_EQ(Form().lblSecondResult->text(), QString::number(power, 'f', 1) + QStringLiteral(" W ")
            + QString::number(flux / power, 'f', 1) + QStringLiteral(" lm/W"));
    EXPECT_DOUBLE_EQ(Form().FluxNow(), flux);
    EXPECT_DOUBLE_EQ(Form().PowerNow(), power);
    EXPECT_EQ(Form().CurrentWarning().Image, -1);

    // The bin from the bin list, as chosen when the list closes.
    Form().LedBinLabelClick();
    ASSERT_GT(Form().LedBinCombo->count(), 1);
    EXPECT_NE(qobject_cast<TBinItemDelegate *>(Form().LedBinCombo->itemDelegate()), nullptr);
    // Known bins are marked for the list's drawing.
    for (int i = 0; i < Form().LedBinCombo->count(); ++i) {
        TBinInfo info;
        EXPECT_EQ(LED().Data()->BinInfoAt(i, info), Form().LedBinCombo->itemData(i, TBinItemDelegate::KnownRole).toBool());
    }
    const QString lowest = Form().LedBinCombo->itemText(0);
    Form().LedBinCombo->setCurrentIndex(0);
    Form().LedBinCombo->hidePopup();
    EXPECT_FALSE(Form().LedBinCombo->isVisibleTo(Form().Canvas()));
    EXPECT_EQ(LED().BinName(), lowest);
    EXPECT_EQ(Form().LedBinLabel->text(), lowest);
    EXPECT_DOUBLE_EQ(Form().FluxNow(), LED().Flux(350));
    EXPECT_LT(Form().FluxNow(), flux);
}

TEST_F(MainForm, CurrentsBelowTheRange)
{
    // An LED whose currents start well above 0.
    for (const auto &data : GlobalLibrary->LedLibrary.Leds) {
        Form().SelectLED(data->Name, QString());
        if (LED().MinCurrent() > 5)
            break;
    }
    const double min = LED().MinCurrent();
    ASSERT_GT(min, 5);
    // Within the tolerance: snapped onto the range.
    Type(Form().frmCurrent, QString::number(min - 2));
    EXPECT_EQ(Form().lblMainResult->text(), QString::number(LED().Flux(min), 'f', 1) + QStringLiteral(" lm"));
    EXPECT_EQ(Form().CurrentWarning().Image, -1);

    Type(Form().frmCurrent, QString::number(min - 3));
    EXPECT_TRUE(Form().lblMainResult->text().isEmpty());
    EXPECT_TRUE(Form().lblSecondResult->text().isEmpty());
    EXPECT_EQ(Form().CurrentWarning().Image, 0);
    EXPECT_FALSE(Form().CurrentWarning().TempSide);

    Type(Form().frmCurrent, QString::number(LED().MaxCurrent() + 10));
    EXPECT_EQ(Form().CurrentWarning().Image, 1);
    Type(Form().frmCurrent, QStringLiteral("-"));
    EXPECT_EQ(Form().CurrentWarning().Image, 4);
    EXPECT_EQ(Form().FluxNow(), 0);
}

TEST_F(MainForm, TemperatureCountsOnlyWhenChecked)
{
    Form().SelectLED(QStringLiteral("QN-P35"), QString());
    ASSERT_TRUE(LED().HasTempCurve());
    ASSERT_TRUE(Form().cbUseTemp->isVisibleTo(Form().Canvas()));
    Type(Form().frmCurrent, QStringLiteral("350"));
    const QString atBinning = Form().lblMainResult->text();
    EXPECT_FALSE(Form().frmTemp->InputOn());

    // Unchecked: the temperature input shows the binning temperature and counts for nothing.
    EXPECT_EQ(Form().frmTemp->editValue->text(), LED().BinningTemp());
    QTest::mouseClick(Form().cbUseTemp, Qt::LeftButton);
    ASSERT_TRUE(Form().cbUseTemp->isChecked());
    EXPECT_TRUE(Form().frmTemp->InputOn());
    Type(Form().frmTemp, QStringLiteral("85"));
    EXPECT_TRUE(Form().TempInUse());
    EXPECT_EQ(LED().Temp, 85.0f);
    const QString hot = Form().lblMainResult->text();
    EXPECT_NE(hot, atBinning);
    EXPECT_DOUBLE_EQ(Form().FluxNow(), LED().Flux(350));

    QTest::mouseClick(Form().cbUseTemp, Qt::LeftButton);
    EXPECT_FALSE(Form().TempInUse());
    EXPECT_FALSE(LED().UseTemp());
    EXPECT_EQ(Form().lblMainResult->text(), atBinning);
    // The typed temperature comes back when the box is checked again.
    QTest::mouseClick(Form().cbUseTemp, Qt::LeftButton);
    EXPECT_EQ(Form().frmTemp->editValue->text(), QStringLiteral("85"));
    EXPECT_EQ(Form().lblMainResult->text(), hot);

    // An invalid temperature that is asked for earns its pictogram on the temperature's side.
    Type(Form().frmTemp, QStringLiteral("500"));
    EXPECT_EQ(Form().CurrentWarning().Image, 3);
    EXPECT_TRUE(Form().CurrentWarning().TempSide);
}

TEST_F(MainForm, FastSearchSelectsLedBinAndBothInputs)
{
    Form().SelectLED(QStringLiteral("OV-3030E"), QString());
    // A letter typed on the window opens the fast search with it.
    QTest::keyClick(&Form(), Qt::Key_Q);
    ASSERT_TRUE(Form().FastSearchShown());
    EXPECT_FALSE(Form().FastSearchPrompt->isVisibleTo(Form().TagsPanel));
    EXPECT_EQ(Form().editFastSearch->text(), QStringLiteral("q"));
    Form().editFastSearch->clear();

    QTest::keyClicks(Form().editFastSearch, QStringLiteral("2*QN-P35 K3 700 85"));
    EXPECT_EQ(LED().LibraryName(), QStringLiteral("QN-P35"));
    EXPECT_EQ(LED().BinName(), QStringLiteral("K3"));
    EXPECT_EQ(Form().LedBinLabel->text(), QStringLiteral("K3"));
    EXPECT_EQ(Form().frmCurrent->editValue->text(), QStringLiteral("700"));
    EXPECT_TRUE(Form().cbUseTemp->isChecked());
    EXPECT_EQ(Form().frmTemp->editValue->text(), QStringLiteral("85"));
    EXPECT_EQ(LED().Count(), 1); // the count is not this window's
    EXPECT_EQ(Form().editFastSearch->palette().color(QPalette::Base), QColor(0xE0, 0xFF, 0xE0));

    // A current without a temperature empties the temperature and unchecks it.
    Form().editFastSearch->clear();
    QTest::keyClicks(Form().editFastSearch, QStringLiteral("QN-P35 K3 500"));
    EXPECT_EQ(Form().frmCurrent->editValue->text(), QStringLiteral("500"));
    EXPECT_FALSE(Form().cbUseTemp->isChecked());
    EXPECT_TRUE(Form().frmTemp->SavedText().isEmpty());

    // A line without a bin keeps the bin of the LED already shown.
    Form().editFastSearch->clear();
    QTest::keyClicks(Form().editFastSearch, QStringLiteral("QN-P35"));
    EXPECT_EQ(LED().BinName(), QStringLiteral("K3"));

    // A line that is not used completely turns the box red; Escape hides it.
    QTest::keyClicks(Form().editFastSearch, QStringLiteral(" nosuchbin"));
    EXPECT_EQ(Form().editFastSearch->palette().color(QPalette::Base), QColor(0xFF, 0xE0, 0xE0));
    QTest::keyClick(Form().editFastSearch, Qt::Key_Escape);
    EXPECT_FALSE(Form().FastSearchShown());
    EXPECT_TRUE(Form().FastSearchPrompt->isVisibleTo(Form().TagsPanel));

    // A letter typed into a value input goes to the fast search too; Enter applies and hides.
    QTest::keyClick(Form().frmCurrent->editValue, Qt::Key_O);
    ASSERT_TRUE(Form().FastSearchShown());
    QTest::keyClicks(Form().editFastSearch, QStringLiteral("V-3030E"));
    QTest::keyClick(Form().editFastSearch, Qt::Key_Return);
    EXPECT_FALSE(Form().FastSearchShown());
    EXPECT_EQ(LED().LibraryName(), QStringLiteral("OV-3030E"));
    EXPECT_EQ(LED().BinName(), LED().HighestKnownBin());
}

TEST_F(MainForm, TagControlsFollowTheLed)
{
    for (const auto &data : GlobalLibrary->LedLibrary.Leds) {
        Form().SelectLED(data->Name, QString());
        QList<int> expected;
        for (const TLedTag &tag : data->Tags)
            if (!tag.Implied)
                expected << tag.TagIndex;
        QList<int> shown;
        for (const TQVTagControl *control : Form().TagsPanel->findChildren<TQVTagControl *>())
            shown << control->TagIndex();
        EXPECT_EQ(shown, expected) << data->Name.toStdString();
    }
}

TEST(MainFormWithoutData, AsksForTheDataFileAndBlocksTheMenus)
{
    ResetGlobalDataForTesting();
    TQuarvelForm form;
    int asked = 0;
    form.AskYesNo = [&](const QString &title, const QString &text) {
        ++asked;
        EXPECT_EQ(title, QStringLiteral("Запрос"));
        EXPECT_TRUE(text.startsWith(QStringLiteral("Файл данных не обнаружен.")));
        EXPECT_TRUE(text.endsWith(QStringLiteral("\nБольшинство функций программы при отсутствии файла данных будет "
                                                 "заблокировано.")));
        return false;
    };
    EXPECT_EQ(GlobalLibrary, nullptr);
    EXPECT_FALSE(form.LedFamilyLabel->isVisibleTo(form.Canvas()));
    for (const QAction *item : { form.mnuSettings, form.mnuSplineEditor, form.mnuUpdate, form.mnuAbout })
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
    for (const QAction *item : { form.mnuSelectedLedGraphs, form.mnuComparisonGraphs, form.mnuSummator,
             form.mnuLedSummary, form.mnuLEDCheck, form.mnuLedList, form.mnuIAmDatasheet, form.miRatings->menuAction() })
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();

    // Every activation asks, the one that follows the question excepted.
    form.show();
    QApplication::setActiveWindow(&form);
    QApplication::processEvents();
    EXPECT_EQ(asked, 1);
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    QApplication::setActiveWindow(&form);
    QApplication::processEvents();
    EXPECT_EQ(asked, 2);

    // Typing on the window finds nothing to select, and nothing breaks.
    QTest::keyClicks(&form, QStringLiteral("QN"));
    EXPECT_EQ(form.MainLED().Data(), nullptr);
}

TEST_F(MainForm, FirstRunQuestionAndRestoredPosition)
{
    TempDir exe;
    MyApp = new TMyApp(QStringList { QStringLiteral("prog") });
    MyApp->Settings->SetProgramFileForTesting(exe.file(QStringLiteral("quarvel")));
    TSettings &settings = *MyApp->Settings;
    settings.WriteBool("Misc", "RestoreWindowPos", true);
    settings.WriteInteger("QuarvelFormform_", "left", 40);
    settings.WriteInteger("QuarvelFormform_", "top", 30);

    {
        TQuarvelForm form;
        QStringList asked;
        form.AskYesNo = [&](const QString &title, const QString &text) {
            asked << title + QLatin1Char('|') + text;
            return true;
        };
        form.show();
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
        EXPECT_EQ(asked, QStringList { QStringLiteral("Проверка обновлений|Проверять обновления автоматически?") });
        EXPECT_TRUE(settings.ReadBool("Misc", "UpdateAutoCheck", false));
        EXPECT_FALSE(settings.ReadBool("Misc", "FirstRun", true));
        EXPECT_EQ(form.pos(), QPoint(40, 30));

        // The window paints its guide lines, icons and a warning without trouble.
        form.SelectLED(QStringLiteral("QN-P35"), QString());
        Type(form.frmCurrent, QStringLiteral("1"));
        EXPECT_EQ(form.CurrentWarning().Image, -1);
        Type(form.frmCurrent, QStringLiteral("99999"));
        EXPECT_EQ(form.CurrentWarning().Image, 1);
        EXPECT_FALSE(form.grab().isNull());
        form.move(50, 60);
    }
    // The position is saved as the window goes; the question is not asked again.
    EXPECT_EQ(settings.ReadInteger("QuarvelFormform_", "left", 0), 50);
    TQuarvelForm again;
    int asked = 0;
    again.AskYesNo = [&](const QString &, const QString &) { return bool(++asked); };
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(asked, 0);

    QFile::remove(settings.AppDataFileName());
    delete MyApp;
    MyApp = nullptr;
}
