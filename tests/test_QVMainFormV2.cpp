// The main window on the bundled library, driven as a user would drive it.

#include "app/AboutBox.h"
#include "app/AppUtils.h"
#include "app/FloatFormat.h"
#include "app/SettingsForm.h"
#include "app/Settings.h"
#include "app/UserMessages.h"
#include "charts/ChartPicture.h"
#include "charts/FluxRatingChart.h"
#include "charts/Graphs2Form.h"
#include "charts/GraphsForm.h"
#include "charts/UniChart.h"
#include "digitizer/SplineEditor.h"
#include "library/QVContainer.h"
#include "model/LedClassApp.h"
#include "model/SplineFormats.h"
#include "model/SplineXML.h"
#include "support/TempDir.h"
#include "support/TestData.h"
#include "toolkit/ClickLabel.h"
#include "toolkit/DropDownList.h"
#include "toolkit/SpeedButton.h"
#include "net/UpdateFormV2.h"
#include "toolkit/DownloadList.h"
#include "windows/BinItemDelegate.h"
#include "windows/IAmDatasheet.h"
#include "windows/QVMainFormV2.h"
#include "windows/QuarvelCtrls.h"
#include "windows/SideWindows.h"
#include "windows/ValueFrame.h"
#include "windows/VoltToCurr.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <ostream>

// Lets googletest print a QString in failed assertions as quoted text rather than raw bytes. It
// converts through toStdString, so the text is shown as UTF-8 between double quotes.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Fixture for the window's tests. Each test gets the bundled data container opened and a newly
// built main window. The window's yes/no hook is replaced, so no question box can wait for a user:
// every question is recorded in FQuestions and answered no.
class MainForm : public testing::Test
{
protected:
    // The order matters. Global data is cleared first so nothing is left from an earlier test, and
    // the container is opened before the window is built. The window therefore starts with a
    // library, unlike the MainFormWithoutData tests, where it asks for the data file.
    void SetUp() override
    {
        RegisterCurveFormats();
        // After this reset GlobalLibrary is null, as MainFormWithoutData checks, so the container
        // opened next is the only library the window sees.
        ResetGlobalDataForTesting();
        // QUARVEL_DATA_CONTAINER is the container path given to the build. The ASSERT stops SetUp
        // here when the file is absent, so one clear failure replaces a cascade of null-LED
        // failures in every test.
        ASSERT_TRUE(QFileInfo(QStringLiteral(QUARVEL_DATA_CONTAINER)).isFile());
        OpenDataContainer(QStringLiteral(QUARVEL_DATA_CONTAINER));
        FForm = std::make_unique<TQuarvelForm>();
        // Each question is stored as "title|text" and answered false. Every test in this fixture
        // therefore runs without a modal box blocking the event loop.
        FForm->AskYesNo = [this](const QString &title, const QString &text) {
            FQuestions << title + QLatin1Char('|') + text;
            return false;
        };
    }
    // The window is destroyed before the globals are reset, so it goes while the library it was
    // built on still exists.
    void TearDown() override
    {
        FForm.reset();
        ResetGlobalDataForTesting();
    }

    // Shorthands used by every test. LED() is the window's main LED object, whose Data() is null
    // until an LED is chosen.
    TQuarvelForm &Form() { return *FForm; }
    TAppLED &LED() { return FForm->MainLED(); }

    // Types into a value input as the user does: the whole text replaced.
    static void Type(TfrmValue *frame, const QString &text)
    {
        frame->editValue->selectAll();
        // Typing into a selection replaces it, so the old text never mixes with the new. An empty
        // string types nothing, which is why the Backspace that follows is needed to delete the
        // selection.
        QTest::keyClicks(frame->editValue, text);
        if (text.isEmpty())
            QTest::keyClick(frame->editValue, Qt::Key_Backspace);
    }

    // Owned by the fixture and reset in TearDown. Tests reach it through Form() and LED().
    std::unique_ptr<TQuarvelForm> FForm;
    // Collects the questions the window asked, one "title|text" entry each.
    QStringList FQuestions;
};

// Anchored at both ends, so the whole label must match, for example "123.4 lm": digits, exactly
// one decimal and the unit.
const QRegularExpression FluxLine(QStringLiteral("^\\d+\\.\\d lm$"));
// Power with one decimal, then lumens per watt with one decimal, for example "1.1 W 114.3 lm/W".
const QRegularExpression PowerLine(QStringLiteral("^\\d+\\.\\d W \\d+\\.\\d lm/W$"));

} // namespace

// The start with the library open but no LED chosen. Only the family label with its prompt text is
// shown, nothing is calculated, and the first LED then picked by the fast search comes with its
// nominal current and a result.
TEST_F(MainForm, StartsWithoutAnLedAndCalculatesNothing)
{
    EXPECT_EQ(Form().windowTitle(), QStringLiteral("Quarvel"));
    EXPECT_EQ(LED().Data(), nullptr);
    // Without an LED the family label shows the window's prompt text instead of an LED name.
    EXPECT_EQ(Form().LedFamilyLabel->text(), QStringLiteral("Выбор светодиода"));
    EXPECT_TRUE(Form().LedFamilyLabel->isVisibleTo(Form().Canvas()));
    // The bin label and the current input stay hidden until there is an LED to apply them to.
    EXPECT_FALSE(Form().LedBinLabel->isVisibleTo(Form().Canvas()));
    EXPECT_FALSE(Form().frmCurrent->isVisibleTo(Form().Canvas()));
    EXPECT_TRUE(Form().lblMainResult->text().isEmpty());
    // The summator needs an LED and starts disabled, while the LED list and the ratings menu work
    // without one.
    EXPECT_FALSE(Form().mnuSummator->isEnabled());
    EXPECT_TRUE(Form().mnuLedList->isEnabled());
    EXPECT_TRUE(Form().miRatings->menuAction()->isEnabled());
    // The three rating actions are miByFlux, miFluxVSPower and miByEff, which the rating-window
    // tests below trigger.
    EXPECT_EQ(Form().miRatings->actions().size(), 3);
    EXPECT_TRUE(Form().PopupRatings->actions().isEmpty());

    // The first LED chosen starts at its nominal current, with a result.
    QTest::keyClick(&Form(), Qt::Key_Q);
    // The Q key already opened the fast search holding "q", so these keys complete "qN-P35". The
    // match to "QN-P35" therefore does not depend on letter case.
    QTest::keyClicks(Form().editFastSearch, QStringLiteral("N-P35"));
    ASSERT_EQ(LED().LibraryName(), QStringLiteral("QN-P35"));
    ASSERT_GT(LED().NominalCurrent(), 0);
    // The window fills the current input with the LED's nominal current. The result line below
    // shows it was calculated at once.
    EXPECT_NEAR(Form().CurrentValue(), LED().NominalCurrent(), 0.05);
    EXPECT_FALSE(Form().lblMainResult->text().isEmpty());
}

// The arrows step through the library's order. An LED reached by an arrow gets its highest known
// bin, not the bin of the LED left behind. The first LED has no previous one.
TEST_F(MainForm, PreviousAndNextEndOnTheHighestKnownBin)
{
    // The explicit "K1" makes the step below show that the bin is not carried across to another
    // LED.
    Form().SelectLED(QStringLiteral("QN-P35"), QStringLiteral("K1"));
    ASSERT_NE(LED().Data(), nullptr);
    EXPECT_EQ(Form().LedBinLabel->text(), LED().BinName());

    // NextLEDName and PrevLEDName give the neighbours in the library order, with an empty name
    // where none exists.
    const QString next = GlobalLibrary->NextLEDName(QStringLiteral("QN-P35"));
    const QString prev = GlobalLibrary->PrevLEDName(QStringLiteral("QN-P35"));
    ASSERT_FALSE(next.isEmpty());
    ASSERT_FALSE(prev.isEmpty());
    ASSERT_TRUE(Form().NextLEDBtn->isEnabled());
    QTest::mouseClick(Form().NextLEDBtn, Qt::LeftButton);
    EXPECT_EQ(LED().Data(), GlobalLibrary->FindLED(next));
    // Both the LED object and the bin label take the highest known bin of the new LED.
    EXPECT_EQ(LED().BinName(), LED().HighestKnownBin());
    EXPECT_EQ(Form().LedBinLabel->text(), LED().HighestKnownBin());
    EXPECT_EQ(Form().LedFamilyLabel->text(), LED().FullName());

    // An empty bin name leaves the choice of bin to the window.
    Form().SelectLED(QStringLiteral("QN-P35"), QString());
    QTest::mouseClick(Form().PrevLEDBtn, Qt::LeftButton);
    EXPECT_EQ(LED().Data(), GlobalLibrary->FindLED(prev));
    EXPECT_EQ(LED().BinName(), LED().HighestKnownBin());
    // The summator was disabled without an LED and becomes enabled once one is loaded.
    EXPECT_TRUE(Form().mnuSummator->isEnabled());

    // The first LED of the library has no previous one.
    QString first = QStringLiteral("QN-P35");
    // The loop walks back until PrevLEDName is empty, which is the library's first LED. The
    // previous arrow is disabled there and the next arrow is not.
    while (!GlobalLibrary->PrevLEDName(first).isEmpty())
        first = GlobalLibrary->PrevLEDName(first);
    Form().SelectLED(first, QString());
    EXPECT_FALSE(Form().PrevLEDBtn->isEnabled());
    EXPECT_TRUE(Form().NextLEDBtn->isEnabled());
}

// Both result lines at 350 mA, checked first against their shape and then digit for digit against
// the LED's own Flux and Power. No warning pictogram is shown.
TEST_F(MainForm, ResultLinesAndTheirFormats)
{
    Form().SelectLED(QStringLiteral("QN-P35"), QString());
    Type(Form().frmCurrent, QStringLiteral("350"));
    // InputsReady is asserted first, so a failed text comparison below points at the formatting
    // and not at unfinished input.
    ASSERT_TRUE(Form().InputsReady());
    EXPECT_TRUE(Form().lblMainResult->text().contains(FluxLine)) << Form().lblMainResult->text().toStdString();
    EXPECT_TRUE(Form().lblSecondResult->text().contains(PowerLine)) << Form().lblSecondResult->text().toStdString();
    // Worked example: a flux of 120.04 and a power of 1.05 give "120.0 lm" and "1.1 W 114.3 lm/W",
    // because 120.04 / 1.05 = 114.32. The efficacy is computed from the unrounded values.
    const double flux = LED().Flux(350);
    const double power = LED().Power(350);
    EXPECT_EQ(Form().lblMainResult->text(), QString::number(flux, 'f', 1) + QStringLiteral(" lm"));
    EXPECT_EQ(Form().lblSecondResult->text(), QString::number(power, 'f', 1) + QStringLiteral(" W ")
            + QString::number(flux / power, 'f', 1) + QStringLiteral(" lm/W"));
    // FluxNow and PowerNow must hold the same unrounded values the labels were printed from.
    EXPECT_DOUBLE_EQ(Form().FluxNow(), flux);
    EXPECT_DOUBLE_EQ(Form().PowerNow(), power);
    // Image -1 stands for no pictogram. In the tests below, 0 comes with a current below the
    // range, 1 with a current above it, 3 with an invalid temperature and 4 with a current that is
    // not a number.
    EXPECT_EQ(Form().CurrentWarning().Image, -1);
}

// The bin list picked as a user picks: a click on the bin's name opens it, then
// the mouse or the keyboard on the open list.
TEST_F(MainForm, BinListTakesTheUsersPick)
{
    // How the open list is left: by a click on K2, by two Up keys and Return, or by Up and then
    // Escape, which must discard the move.
    enum class TPick { Mouse, Keys, Escape };
    struct Case
    {
        const char *name;
        TPick pick;
        const char *expected;
    };
    // From K4, two steps up reach K2, so the list orders K2, K3, K4 with K3 between them. Escape
    // after one step must keep K4.
    const Case cases[] = {
        { "mouse", TPick::Mouse, "K2" },
        { "keys", TPick::Keys, "K2" },
        { "escape keeps the bin", TPick::Escape, "K4" },
    };
    // The window is shown so the drop-down's popup view can really be visible and take mouse
    // clicks at screen positions.
    Form().show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from K4 at 350 mA, so no case depends on where the one before it left
        // the list.
        Form().SelectLED(QStringLiteral("QN-P35"), QStringLiteral("K4"));
        Type(Form().frmCurrent, QStringLiteral("350"));
        ASSERT_EQ(LED().BinName(), QStringLiteral("K4"));

        // A click on the bin label swaps in the drop-down and opens its list, with the current bin
        // as the current item.
        QTest::mouseClick(Form().LedBinLabel, Qt::LeftButton);
        TDropDownList *list = Form().LedBinCombo;
        QAbstractItemView *view = list->view();
        ASSERT_TRUE(view->isVisible());
        EXPECT_EQ(list->currentText(), QStringLiteral("K4"));
        EXPECT_NE(qobject_cast<TBinItemDelegate *>(list->itemDelegate()), nullptr);
        // Known bins are marked for the list's drawing.
        for (int i = 0; i < list->count(); ++i) {
            TBinInfo info;
            EXPECT_EQ(LED().Data()->BinInfoAt(i, info), list->itemData(i, TBinItemDelegate::KnownRole).toBool());
        }

        const QModelIndex k2 = list->model()->index(list->findText(QStringLiteral("K2")), 0);
        ASSERT_TRUE(k2.isValid());
        switch (c.pick) {
        case TPick::Mouse: {
            // A user's click comes a moment after the list has opened.
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            const QPoint at = view->visualRect(k2).center();
            // The pointer is moved onto K2 before the click, as a real pointer would be, so the
            // view sees it over that row when the button goes down.
            QTest::mouseMove(view->viewport(), at);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            break;
        }
        case TPick::Keys:
            QTest::keyClick(view, Qt::Key_Up);
            QTest::keyClick(view, Qt::Key_Up);
            QTest::keyClick(view, Qt::Key_Return);
            break;
        case TPick::Escape:
            QTest::keyClick(view, Qt::Key_Up);
            QTest::keyClick(view, Qt::Key_Escape);
            break;
        }
        // Lets the popup close and the chosen bin reach the LED and the labels before they are
        // checked.
        QApplication::processEvents();
        EXPECT_FALSE(view->isVisible());
        // Once the list closes the drop-down itself is hidden again, and the bin label shows in
        // its place.
        EXPECT_FALSE(list->isVisibleTo(Form().Canvas()));
        EXPECT_EQ(LED().BinName(), QString::fromLatin1(c.expected));
        EXPECT_EQ(Form().LedBinLabel->text(), QString::fromLatin1(c.expected));
        // The result is recalculated for the new bin at the same 350 mA. For the Escape case the
        // result stays that of K4.
        EXPECT_EQ(Form().lblMainResult->text(), QString::number(LED().Flux(350), 'f', 1) + QStringLiteral(" lm"));
    }
}

// Below the range there is a small tolerance: a current 2 below the minimum is snapped onto it,
// while 3 below clears both results and shows pictogram 0 on the current's side. Above the maximum
// gives 1, and a lone minus sign gives 4.
TEST_F(MainForm, CurrentsBelowTheRange)
{
    // An LED whose currents start well above 0.
    for (const TLedData &data : GlobalLibrary->LedLibrary.Leds) {
        Form().SelectLED(data.Name, QString());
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
    // TempSide false means the pictogram is placed on the current's side.
    EXPECT_FALSE(Form().CurrentWarning().TempSide);

    Type(Form().frmCurrent, QString::number(LED().MaxCurrent() + 10));
    EXPECT_EQ(Form().CurrentWarning().Image, 1);
    // A minus sign alone is not a number. The warning becomes 4 and FluxNow falls back to 0.
    Type(Form().frmCurrent, QStringLiteral("-"));
    EXPECT_EQ(Form().CurrentWarning().Image, 4);
    EXPECT_EQ(Form().FluxNow(), 0);
}

// The temperature input counts only while its box is checked. Unchecked, it shows the binning
// temperature; checked, the typed value changes the result. The value typed survives unchecking
// and rechecking.
TEST_F(MainForm, TemperatureCountsOnlyWhenChecked)
{
    Form().SelectLED(QStringLiteral("QN-P35"), QString());
    // The box is offered only for an LED with a temperature curve, so both are asserted before
    // anything is clicked.
    ASSERT_TRUE(LED().HasTempCurve());
    ASSERT_TRUE(Form().cbUseTemp->isVisibleTo(Form().Canvas()));
    Type(Form().frmCurrent, QStringLiteral("350"));
    // The result at the binning temperature, kept to compare against after the box is unchecked.
    const QString atBinning = Form().lblMainResult->text();
    EXPECT_FALSE(Form().frmTemp->InputOn());

    // Unchecked: the temperature input shows the binning temperature and counts for nothing.
    EXPECT_EQ(Form().frmTemp->editValue->text(), LED().BinningTemp());
    QTest::mouseClick(Form().cbUseTemp, Qt::LeftButton);
    ASSERT_TRUE(Form().cbUseTemp->isChecked());
    EXPECT_TRUE(Form().frmTemp->InputOn());
    Type(Form().frmTemp, QStringLiteral("85"));
    EXPECT_TRUE(Form().TempInUse());
    // The typed value reaches the LED as a float. FluxNow below must equal the LED's own flux at
    // 350 mA under that temperature.
    EXPECT_EQ(LED().Temp, 85.0f);
    const QString hot = Form().lblMainResult->text();
    EXPECT_NE(hot, atBinning);
    EXPECT_DOUBLE_EQ(Form().FluxNow(), LED().Flux(350));

    // Unchecking turns temperature off in the LED too, so the result returns exactly to the
    // binning-temperature text.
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

// The fast search line can carry a count, an LED name, a bin, a current and a temperature. Its
// background shows whether the whole line was used. Letters typed on the window or into a value
// input open it, Escape hides it, and Return applies it and hides it.
TEST_F(MainForm, FastSearchSelectsLedBinAndBothInputs)
{
    // Starting from another LED makes the switch to QN-P35 visible.
    Form().SelectLED(QStringLiteral("OV-3030E"), QString());
    // A letter typed on the window opens the fast search with it.
    QTest::keyClick(&Form(), Qt::Key_Q);
    ASSERT_TRUE(Form().FastSearchShown());
    // The search box takes the place of the prompt in the tags panel while it is shown.
    EXPECT_FALSE(Form().FastSearchPrompt->isVisibleTo(Form().TagsPanel));
    EXPECT_EQ(Form().editFastSearch->text(), QStringLiteral("q"));
    Form().editFastSearch->clear();

    // Line parts: "2*" is a count, then name, bin, current in mA and temperature. Naming a
    // temperature checks the temperature box.
    QTest::keyClicks(Form().editFastSearch, QStringLiteral("2*QN-P35 K3 700 85"));
    EXPECT_EQ(LED().LibraryName(), QStringLiteral("QN-P35"));
    EXPECT_EQ(LED().BinName(), QStringLiteral("K3"));
    EXPECT_EQ(Form().LedBinLabel->text(), QStringLiteral("K3"));
    EXPECT_EQ(Form().frmCurrent->editValue->text(), QStringLiteral("700"));
    EXPECT_TRUE(Form().cbUseTemp->isChecked());
    EXPECT_EQ(Form().frmTemp->editValue->text(), QStringLiteral("85"));
    EXPECT_EQ(LED().Count(), 1); // the count is not this window's
    // The pale green base means every part of the line was used.
    EXPECT_EQ(Form().editFastSearch->palette().color(QPalette::Base), QColor(0xE0, 0xFF, 0xE0));

    // A current without a temperature empties the temperature and unchecks it.
    Form().editFastSearch->clear();
    QTest::keyClicks(Form().editFastSearch, QStringLiteral("QN-P35 K3 500"));
    EXPECT_EQ(Form().frmCurrent->editValue->text(), QStringLiteral("500"));
    EXPECT_FALSE(Form().cbUseTemp->isChecked());
    // A line with a current but no temperature leaves no saved temperature text to restore later.
    EXPECT_TRUE(Form().frmTemp->SavedText().isEmpty());

    // A line without a bin keeps the bin of the LED already shown.
    Form().editFastSearch->clear();
    QTest::keyClicks(Form().editFastSearch, QStringLiteral("QN-P35"));
    // The bin is kept because the line names the LED already shown. The next test shows another
    // LED gets its default bin instead.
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
    // A different LED with no bin in the line gets its highest known bin.
    EXPECT_EQ(LED().BinName(), LED().HighestKnownBin());
}

// Every LED of the library twice with the next button: each shows its own tags,
// in a row that stays put however many LEDs came before.
TEST_F(MainForm, TagStripShowsEachLedsTagsInPlace)
{
    // The window is shown so the tag badges get real geometry to compare.
    Form().show();
    // The front of the Leds vector need not be first in the arrow order, so the walk back finds
    // the true start.
    QString first = GlobalLibrary->LedLibrary.Leds.front().Name;
    while (!GlobalLibrary->PrevLEDName(first).isEmpty())
        first = GlobalLibrary->PrevLEDName(first);
    auto *row = qobject_cast<QBoxLayout *>(Form().TagsPanel->layout());
    ASSERT_NE(row, nullptr);
    // The panel's rect is taken once. Every badge of every LED must fit inside it.
    const QRect panel = Form().TagsPanel->rect();
    // The prompt's place is taken from the first LED and must not move for any later one, however
    // many tags came before.
    QRect prompt;
    // Badge rectangles per LED name from the first pass. The second pass must reproduce them
    // exactly.
    QMap<QString, QList<QRect>> firstPass;
    int visited = 0;
    for (int pass = 0; pass < 2; ++pass) {
        Form().SelectLED(first, QString());
        for (;;) {
            const TLedData *data = LED().Data();
            ASSERT_NE(data, nullptr);
            const std::string name = data->Name.toStdString();
            // New tags show, and the row is laid out, once the event loop turns.
            QApplication::processEvents();
            // Forces the layout to place the widgets now, so the geometries read below are
            // current.
            row->activate();
            if (prompt.isNull())
                prompt = Form().FastSearchPrompt->geometry();
            EXPECT_EQ(Form().FastSearchPrompt->geometry(), prompt) << name;

            // Expected badges are the LED's tags that are not Implied, in the order the data lists
            // them.
            QList<int> expected;
            for (const TLedTag &tag : data->Tags)
                if (!tag.Implied)
                    expected << tag.TagIndex;
            QList<int> shown;
            QList<QRect> badges;
            // Items that are not tag controls are counted. There may be at most two more of them
            // than tags, so spacers cannot pile up from one LED to the next.
            int others = 0; // the prompt, the stretch and the gaps between tags
            for (int i = 0; i < row->count(); ++i) {
                if (auto *tag = qobject_cast<TQVTagControl *>(row->itemAt(i)->widget())) {
                    shown << tag->TagIndex();
                    badges << tag->geometry();
                } else {
                    ++others;
                }
            }
            EXPECT_EQ(shown, expected) << name;
            // Tag controls found anywhere under the panel must equal those expected. Badges of
            // earlier LEDs must be gone, not merely out of the layout.
            EXPECT_EQ(Form().TagsPanel->findChildren<TQVTagControl *>().size(), expected.size()) << name;
            EXPECT_LE(others, expected.size() + 2) << name;
            for (qsizetype i = 0; i < badges.size(); ++i) {
                EXPECT_TRUE(panel.contains(badges[i])) << name;
                // Each badge starts right of the one before it, and the first starts right of the
                // prompt, so nothing overlaps.
                EXPECT_GT(badges[i].left(), i ? badges[i - 1].right() : prompt.right()) << name;
            }
            if (pass == 0)
                firstPass[data->Name] = badges;
            else
                EXPECT_EQ(badges, firstPass.value(data->Name)) << name;
            ++visited;
            // The next arrow is disabled only on the library's last LED, which ends the pass.
            if (!Form().NextLEDBtn->isEnabled())
                break;
            QTest::mouseClick(Form().NextLEDBtn, Qt::LeftButton);
        }
    }
    // Two passes over the distinct names. Any LED reached twice in one pass makes visited exceed
    // twice the map's size.
    EXPECT_EQ(visited, 2 * firstPass.size());
    // Every LED in the vector must have been reached by the arrows.
    EXPECT_GE(firstPass.size(), GlobalLibrary->LedLibrary.Leds.size());
}

// A line without a usable bin, typed key by key or pasted: the LED ends with a
// bin and a result, the bin it showed kept only when it stays the same LED.
TEST_F(MainForm, FastSearchNeverLeavesAnLedWithoutABin)
{
    // One row per case: the LED and bin shown at the start, the search line, whether it is pasted
    // at once or typed key by key, and the LED and bin expected at the end.
    struct Case
    {
        const char *name;
        const char *startLed, *startBin;
        const char *line;
        bool paste;
        const char *led;
        const char *bin; // nullptr: the LED's default bin
    };
    // The typed case passes through the prefix "OV-Disk19-W", which is read as an LED with the
    // unknown bin W before the last key completes the name. The pasted cases see only the whole
    // line.
    const Case cases[] = {
        // "OV-Disk19-W" on the way names an LED with the unknown bin "W".
        { "typed through a bin-less name", "QN-P35", "K4", "OV-Disk19-WW", false, "OV-Disk19-WW", nullptr },
        { "another LED, unknown bin", "OV-3030E", nullptr, "QN-P35 W", true, "QN-P35", nullptr },
        { "the same LED keeps its bin", "QN-P35", "K3", "QN-P35 W", true, "QN-P35", "K3" },
        { "the same LED keeps its bin, typed", "QN-P35", "K3", "QN-P35 K9", false, "QN-P35", "K3" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Form().SelectLED(QString::fromLatin1(c.startLed), c.startBin ? QString::fromLatin1(c.startBin) : QString());
        const QString line = QString::fromLatin1(c.line);
        if (c.paste) {
            // The paste path puts the line on the clipboard. A click just right of the prompt
            // opens the search empty, and Paste then inserts the line in one step.
            QApplication::clipboard()->setText(line);
            // A click on the tags strip opens the fast search empty.
            const QPoint strip = Form().FastSearchPrompt->geometry().topRight() + QPoint(20, 0);
            QTest::mouseClick(Form().TagsPanel, Qt::LeftButton, {}, strip);
            ASSERT_TRUE(Form().FastSearchShown());
            QTest::keySequence(Form().editFastSearch, QKeySequence::Paste);
        } else {
            // The typed path sends the first character to the window, which opens the search
            // holding it. The rest is typed into the search, so every intermediate prefix is
            // searched too.
            QTest::keyClick(&Form(), line[0].toLatin1());
            ASSERT_TRUE(Form().FastSearchShown());
            QTest::keyClicks(Form().editFastSearch, line.mid(1));
        }
        // The whole line must have arrived, so the outcome below belongs to it and not to a lost
        // key.
        ASSERT_EQ(Form().editFastSearch->text(), line);
        EXPECT_EQ(LED().LibraryName(), QString::fromLatin1(c.led));
        // When no bin is expected, the LED's highest known bin is the reference. It must not be
        // empty, or the check would pass on an LED without a bin.
        const QString bin = c.bin ? QString::fromLatin1(c.bin) : LED().Data()->HighestKnownBinName();
        ASSERT_FALSE(bin.isEmpty());
        EXPECT_EQ(LED().BinName(), bin);
        EXPECT_EQ(Form().LedBinLabel->text(), bin);
        EXPECT_TRUE(Form().frmCurrent->isVisibleTo(Form().Canvas()));
        EXPECT_TRUE(Form().InputsReady());
        EXPECT_FALSE(Form().lblMainResult->text().isEmpty());
        // Escape hides the search before the next case, which opens it afresh.
        QTest::keyClick(Form().editFastSearch, Qt::Key_Escape);
    }
}

// Stepping to an LED whose bins are named differently passes through a
// refresh without a bin; the temperature the user switched on stays on.
TEST_F(MainForm, TemperatureBoxSurvivesAnLedChange)
{
    // The library order is asserted first, because the step to OV-Kite35, whose bins are named
    // differently, is what passes through the refresh without a bin.
    Form().SelectLED(QStringLiteral("QN-P35-NW"), QString());
    ASSERT_EQ(GlobalLibrary->NextLEDName(QStringLiteral("QN-P35-NW")), QStringLiteral("OV-Kite35"));
    QTest::mouseClick(Form().cbUseTemp, Qt::LeftButton);
    Type(Form().frmTemp, QStringLiteral("85"));
    ASSERT_TRUE(Form().TempInUse());

    QTest::mouseClick(Form().NextLEDBtn, Qt::LeftButton);
    ASSERT_EQ(LED().LibraryName(), QStringLiteral("OV-Kite35"));
    // The next LED also has a temperature curve, so the box can stay available.
    ASSERT_TRUE(LED().HasTempCurve());
    EXPECT_TRUE(Form().cbUseTemp->isChecked());
    EXPECT_TRUE(Form().frmTemp->InputOn());
    EXPECT_EQ(Form().frmTemp->editValue->text(), QStringLiteral("85"));
    EXPECT_TRUE(Form().TempInUse());
    EXPECT_EQ(LED().Temp, 85.0f);

    // The same on the way back through the fast search.
    QTest::keyClick(&Form(), Qt::Key_Q);
    QTest::keyClicks(Form().editFastSearch, QStringLiteral("N-P35-NW"));
    ASSERT_EQ(LED().LibraryName(), QStringLiteral("QN-P35-NW"));
    EXPECT_TRUE(Form().cbUseTemp->isChecked());
    EXPECT_TRUE(Form().TempInUse());
    EXPECT_EQ(LED().Temp, 85.0f);
}

namespace {

// Starts of the main window with the user's settings of a temporary home, as
// the program starts again and again. It types as the main window's tests do.
class MainFormRestart : public MainForm
{
protected:
    // Does not call MainForm::SetUp, so no FForm exists. Tests build their windows with Start
    // after writing the settings they need. FirstRun is set to false so the first-run update
    // question is not asked.
    void SetUp() override
    {
        RegisterCurveFormats();
        ResetGlobalDataForTesting();
        OpenDataContainer(QStringLiteral(QUARVEL_DATA_CONTAINER));
        // MyApp is the global application object, created with a one-word argument list.
        MyApp = new TMyApp(QStringList { QStringLiteral("prog") });
        // Points the settings at a program file inside FExe, so each test starts from settings of
        // its own temporary home.
        MyApp->Settings->SetProgramFileForTesting(FExe.file(QStringLiteral("quarvel")));
        Settings().WriteBool("Misc", "FirstRun", false);
    }
    void TearDown() override
    {
        // The settings file is removed while MyApp, through which Settings() reaches it, still
        // exists.
        QFile::remove(Settings().AppDataFileName());
        delete MyApp;
        MyApp = nullptr;
        ResetGlobalDataForTesting();
    }
    static TSettings &Settings() { return *MyApp->Settings; }
    // Builds a window that reads the stored settings as it is constructed, before it is shown. Its
    // questions are answered no.
    static std::unique_ptr<TQuarvelForm> Start()
    {
        auto form = std::make_unique<TQuarvelForm>();
        form->AskYesNo = [](const QString &, const QString &) { return false; };
        return form;
    }
    // Shows and activates the window and runs the event loop once. Work done on activation, such
    // as reopening side windows, happens here.
    static void Show(TQuarvelForm &form)
    {
        form.show();
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
    }

    // As a member it exists before SetUp and is removed after TearDown, so the settings file's
    // folder outlives every window a test builds.
    TempDir FExe;
};

} // namespace

// A first window is set to QN-P35 K3 at 123 mA and 60 degrees, then closed. A second one, built
// and not shown, must restore all of it. Switching temperature off is stored too, with the typed
// value kept for the next time the box is checked.
TEST_F(MainFormRestart, TheLastWorkingPointAndTheSizeComeBack)
{
    QString led, bin, flux, power;
    QSize size;
    {
        auto form = Start();
        Show(*form);
        // Nothing remembered: the start is empty, both arrows disabled.
        EXPECT_EQ(form->MainLED().Data(), nullptr);
        EXPECT_FALSE(form->NextLEDBtn->isEnabled());

        // An LED and a bin other than its highest known one, by quick entry.
        QTest::keyClick(form.get(), Qt::Key_Q);
        QTest::keyClicks(form->editFastSearch, QStringLiteral("N-P35 K3"));
        QTest::keyClick(form->editFastSearch, Qt::Key_Return);
        ASSERT_NE(form->MainLED().Data(), nullptr);
        ASSERT_EQ(form->MainLED().BinName(), QStringLiteral("K3"));
        // K3 is not the LED's default bin, so restoring it proves the stored bin was used.
        ASSERT_NE(form->MainLED().HighestKnownBin(), QStringLiteral("K3"));
        ASSERT_TRUE(form->cbUseTemp->isVisible());
        Type(form->frmCurrent, QStringLiteral("123"));
        QTest::mouseClick(form->cbUseTemp, Qt::LeftButton);
        Type(form->frmTemp, QStringLiteral("60"));
        ASSERT_TRUE(form->TempInUse());
        led = form->MainLED().Name();
        bin = form->MainLED().BinName();
        flux = form->lblMainResult->text();
        power = form->lblSecondResult->text();
        size = form->size();
        form->close();
    }
    // The window's size is stored under the window's section in the settings.
    EXPECT_EQ(Settings().ReadInteger("QuarvelFormform_", "width", 0), size.width());
    EXPECT_EQ(Settings().ReadInteger("QuarvelFormform_", "height", 0), size.height());

    // The second window is never shown before these checks, so all of this comes from construction
    // alone.
    auto form = Start();
    EXPECT_EQ(form->MainLED().Name(), led);
    EXPECT_EQ(form->LedBinLabel->text(), bin);
    EXPECT_EQ(form->MainLED().BinName(), bin);
    EXPECT_EQ(form->frmCurrent->editValue->text(), QStringLiteral("123"));
    EXPECT_TRUE(form->cbUseTemp->isChecked());
    EXPECT_EQ(form->frmTemp->editValue->text(), QStringLiteral("60"));
    // The LED and its followers took every step: temperature set, results written.
    EXPECT_EQ(form->MainLED().Temp, 60.0f);
    EXPECT_EQ(form->lblMainResult->text(), flux);
    EXPECT_EQ(form->lblSecondResult->text(), power);
    EXPECT_TRUE(form->PrevLEDBtn->isEnabled());
    EXPECT_EQ(form->LedFamilyLabel->text(), form->MainLED().FullName());

    // Switching the temperature off is remembered too, with the value for later.
    Show(*form);
    QTest::mouseClick(form->cbUseTemp, Qt::LeftButton);
    // Destroyed without close(): the unchecked box must still be stored, as the next window shows.
    form.reset();
    form = Start();
    EXPECT_FALSE(form->cbUseTemp->isChecked());
    EXPECT_FALSE(form->TempInUse());
    // Checking the box again brings back the 60 typed before it was switched off.
    QTest::mouseClick(form->cbUseTemp, Qt::LeftButton);
    EXPECT_EQ(form->frmTemp->editValue->text(), QStringLiteral("60"));
}

// A stored point is used only as far as the data file still allows. An unknown LED gives the empty
// start and stays stored; a known LED with an unknown bin and too high a current gets its highest
// known bin and a current of its own.
TEST_F(MainFormRestart, AStoredPointOnlyWhereTheDataFileStillHasIt)
{
    // An LED gone from the data file: the Part's empty start, and the point stays stored.
    Settings().WriteStrings("LastPoint", { { "LED", "QN-GONE" }, { "Bin", "K4" }, { "Current", "350" } });
    {
        auto form = Start();
        Show(*form);
        EXPECT_EQ(form->MainLED().Data(), nullptr);
        EXPECT_EQ(form->LedFamilyLabel->text(), QStringLiteral("Выбор светодиода"));
        EXPECT_FALSE(form->PrevLEDBtn->isEnabled());
        EXPECT_FALSE(form->NextLEDBtn->isEnabled());
    }
    // The start leaves the unusable point in the settings as it was.
    EXPECT_EQ(Settings().ReadString("LastPoint", "LED", {}), QByteArray("QN-GONE"));

    // A bin or a current that no longer fits: the LED with its highest known bin
    // and the current a choice of the LED alone gives.
    Settings().WriteStrings("LastPoint", { { "LED", "qn-p35" }, { "Bin", "ZZ9" }, { "Current", "999999" } });
    auto form = Start();
    ASSERT_NE(form->MainLED().Data(), nullptr);
    EXPECT_EQ(form->MainLED().BinName(), form->MainLED().HighestKnownBin());
    EXPECT_TRUE(form->frmCurrent->HasValue());
    EXPECT_LT(form->CurrentValue(), 999999);
    // No temperature was stored, so the box starts unchecked.
    EXPECT_FALSE(form->cbUseTemp->isChecked());
}

// A side window registered before the first show is created only on show, when its stored
// visibility asks for it, and is parented to the main window. The about box exists only once asked
// for and goes with the window.
TEST_F(MainFormRestart, SideWindowsReopenAndTheAboutBoxIsMadeWhenAskedFor)
{
    // Reopening on start happens only with RestoreWindowPos on and the window's own "visible" flag
    // stored.
    Settings().WriteBool("Misc", "RestoreWindowPos", true);
    Settings().WriteBool("FormSummatorform_", "visible", true);
    auto form = Start();
    // The factory makes a separate top-level window owned by the main one. The registry calls it
    // only when the window is needed.
    form->SideWindows().Register({ QStringLiteral("FormSummator"),
        [](QWidget *owner) { return new QWidget(owner, Qt::Window); }, TSidePlacement::PositionAndSize, true });
    EXPECT_EQ(form->SideWindows().Find(QStringLiteral("FormSummator")), nullptr);
    Show(*form);
    QWidget *summator = form->SideWindows().Find(QStringLiteral("FormSummator"));
    ASSERT_NE(summator, nullptr);
    EXPECT_TRUE(summator->isVisible());
    EXPECT_EQ(summator->parentWidget(), form.get());

    EXPECT_EQ(AboutBox, nullptr);
    // The zero-delay timer runs inside the about box's own event loop and rejects it. Without it
    // the trigger below would never return.
    QTimer::singleShot(0, [] {
        if (AboutBox)
            AboutBox->reject();
    });
    form->mnuAbout->trigger();
    // The about box stays in existence after it is closed. Only the main window's destruction
    // clears it.
    EXPECT_NE(AboutBox, nullptr);

    // Closed with the summator shown: it reopens next time.
    summator->hide();
    summator->show();
    form->close();
    form.reset();
    EXPECT_EQ(AboutBox, nullptr);
    EXPECT_TRUE(Settings().ReadBool("FormSummatorform_", "visible", false));
}

// The stored graphs window reopens and follows the main LED's current. The comparison window and
// its dialog are made only when asked for. A graphs window hidden before closing is stored as not
// visible.
TEST_F(MainFormRestart, TheGraphsWindowReopensFollowingTheMainLED)
{
    Settings().WriteBool("Misc", "RestoreWindowPos", true);
    Settings().WriteBool("FormGraphsform_", "visible", true);
    Settings().WriteStrings("LastPoint", { { "LED", "QN-P35" }, { "Current", "350" } });
    auto form = Start();
    Show(*form);
    auto *graphs = qobject_cast<TFormGraphs *>(form->SideWindows().Find(QStringLiteral("FormGraphs")));
    ASSERT_NE(graphs, nullptr);
    EXPECT_TRUE(graphs->isVisible());
    // The comparison window and its dialog wait until they are asked for.
    EXPECT_EQ(form->SideWindows().Find(QStringLiteral("Graphs")), nullptr);
    EXPECT_EQ(form->SideWindows().Find(QStringLiteral("AddToGraphs")), nullptr);

    // Graph type 0 marks the working point with one point whose x is the current.
    graphs->GraphType->setCurrentIndex(0);
    ASSERT_EQ(graphs->PointSeries->count(), 1);
    EXPECT_EQ(graphs->PointSeries->at(0).x(), 350);
    // SetValue on the input moves the point at once to the new current.
    form->frmCurrent->SetValue(500);
    EXPECT_EQ(graphs->PointSeries->at(0).x(), 500);

    form->mnuComparisonGraphs->trigger();
    auto *comparison = qobject_cast<TGraphs *>(form->SideWindows().Find(QStringLiteral("Graphs")));
    ASSERT_NE(comparison, nullptr);
    EXPECT_TRUE(comparison->isVisible());
    EXPECT_TRUE(comparison->btnAddSelected->isEnabled());

    // Hidden before the close, so "visible" is written false.
    graphs->hide();
    form->close();
    form.reset();
    EXPECT_FALSE(Settings().ReadBool("FormGraphsform_", "visible", true));
}

TEST_F(MainFormRestart, TheSettingsWindowIsMadeWhenOpenedAndItsOptionsHoldBefore)
{
    // The guide lines are the canvas's silver pixels.
    const auto silver = [](TQuarvelForm &form) {
        const QImage image = form.Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == qRgb(0xC0, 0xC0, 0xC0);
        return count;
    };
    // Lines start off, so the first count is the canvas without guide lines.
    Settings().WriteBool("Visual", "Lines", false);
    Settings().WriteStrings("LastPoint", { { "LED", "QN-P35" }, { "Current", "350" } });
    auto form = Start();
    Show(*form);
    // The settings window does not exist before it is opened.
    EXPECT_EQ(SettingsForm, nullptr);
    const int withoutLines = silver(*form);

    // The user opens the settings, switches the lines on and closes the window.
    QTimer::singleShot(0, [] {
        ASSERT_NE(SettingsForm, nullptr);
        EXPECT_FALSE(SettingsForm->cbShowLines->isChecked());
        QTest::mouseClick(SettingsForm->cbShowLines, Qt::LeftButton);
        QTest::mouseClick(SettingsForm->CloseBtn, Qt::LeftButton);
    });
    form->mnuSettings->trigger();
    ASSERT_NE(SettingsForm, nullptr);
    EXPECT_TRUE(SettingsForm->Lines);
    // At least 50 more silver pixels than before, so the lines are drawn as soon as the option
    // changes.
    EXPECT_GT(silver(*form), withoutLines + 50);
    form.reset();
    // The settings window goes with the main window.
    EXPECT_EQ(SettingsForm, nullptr);
}

// Without a data file the window asks about it each time it is activated, except for the
// activation that follows the question. Only the settings, spline editor, update and about items
// stay enabled.
TEST(MainFormWithoutData, AsksForTheDataFileAndBlocksTheMenus)
{
    // Resets without opening a container, so GlobalLibrary stays null for the whole test.
    ResetGlobalDataForTesting();
    TQuarvelForm form;
    int asked = 0;
    // Checks the title and the start and end of the question text, then answers no, so the window
    // stays without data.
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
    // Another window takes the activation and gives it back. The return counts as a new activation
    // and asks again.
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

// On the first run the window asks once whether to check for updates and stores the yes. It
// restores the stored position and saves the new one as it goes. A second window asks nothing.
TEST_F(MainForm, FirstRunQuestionAndRestoredPosition)
{
    TempDir exe;
    MyApp = new TMyApp(QStringList { QStringLiteral("prog") });
    MyApp->Settings->SetProgramFileForTesting(exe.file(QStringLiteral("quarvel")));
    TSettings &settings = *MyApp->Settings;
    // Position restoring is enabled and a position stored, which the window must take when shown.
    settings.WriteBool("Misc", "RestoreWindowPos", true);
    settings.WriteInteger("QuarvelFormform_", "left", 40);
    settings.WriteInteger("QuarvelFormform_", "top", 30);

    {
        TQuarvelForm form;
        QStringList asked;
        form.AskYesNo = [&](const QString &title, const QString &text) {
            asked << title + QLatin1Char('|') + text;
            // Answering yes must store UpdateAutoCheck as true and clear FirstRun.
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
        // 1 mA is inside QN-P35's range, so no pictogram. 99999 mA is above it, pictogram 1, and
        // the window must still paint with it.
        Type(form.frmCurrent, QStringLiteral("1"));
        EXPECT_EQ(form.CurrentWarning().Image, -1);
        Type(form.frmCurrent, QStringLiteral("99999"));
        EXPECT_EQ(form.CurrentWarning().Image, 1);
        EXPECT_FALSE(form.grab().isNull());
        // The move happens just before the scope ends, so the position is written as the window is
        // destroyed.
        form.move(50, 60);
    }
    // The position is saved as the window goes; the question is not asked again.
    EXPECT_EQ(settings.ReadInteger("QuarvelFormform_", "left", 0), 50);
    TQuarvelForm again;
    int asked = 0;
    // Counts every question and answers yes. The expected count is zero, because FirstRun is now
    // false.
    again.AskYesNo = [&](const QString &, const QString &) { return bool(++asked); };
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(asked, 0);

    // Removes the settings file and the application object made at the start of the test, so later
    // tests start clean.
    QFile::remove(settings.AppDataFileName());
    delete MyApp;
    MyApp = nullptr;
}

// Both questions of the first start come up before a window manager has placed
// the window; they follow it to its place and stay centred on it.
// A data file that is there but refused (here empty) is told as such, and
// the question that follows calls it damaged, not missing.
TEST(MainFormWithoutData, ARefusedDataFileIsCalledDamaged)
{
    // Writes an empty container file at Data/Data.container inside a temporary program folder,
    // where the window looks for it.
    TempDir exe;
    exe.write(QStringLiteral("Data/Data.container"), QByteArray());
    MyApp = new TMyApp(QStringList { QStringLiteral("prog") });
    MyApp->Settings->SetProgramFileForTesting(exe.file(QStringLiteral("quarvel")));
    MyApp->Files->SetExeFolderForTesting(exe.path());
    // Clears global data so the window's construction is what tries to read the empty file.
    ResetGlobalDataForTesting();
    QStringList messages;
    // SetUserMessageHandler returns the handler it replaces. The old handler is put back at the
    // end, so later tests report as before.
    const TUserMessageHandler previous = SetUserMessageHandler([&](const QString &text) { messages << text; });
    {
        TQuarvelForm form;
        QStringList questions;
        form.AskYesNo = [&](const QString &, const QString &text) {
            questions << text;
            return false;
        };
        // The refusal is reported during construction, before the window is shown, in exactly one
        // message.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Ошибка чтения файла данных: Файл данных")))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QStringLiteral("пуст"))) << messages[0].toStdString();
        form.show();
        QApplication::setActiveWindow(&form);
        // The question comes only after activation has passed through the event loop, so the check
        // waits up to 5 seconds for it.
        QTRY_COMPARE_WITH_TIMEOUT(questions.size(), 1, 5000);
        EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Файл данных повреждён."))) << questions[0].toStdString();
    }
    SetUserMessageHandler(previous);
    QFile::remove(MyApp->Settings->AppDataFileName());
    delete MyApp;
    MyApp = nullptr;
    ResetGlobalDataForTesting();
}

// Real message boxes are used. A 20 ms timer finds each open box and moves the window as a window
// manager would, then answers Нет. The box's centre must stay within 2 pixels of the window's
// centre.
TEST(MainFormWithoutData, QuestionsAreCentredOnTheWindow)
{
    ResetGlobalDataForTesting();
    TempDir exe;
    MyApp = new TMyApp(QStringList { QStringLiteral("prog") });
    MyApp->Settings->SetProgramFileForTesting(exe.file(QStringLiteral("quarvel")));
    struct TSeen
    {
        QString Title;
        QPoint BoxCentre;
        QPoint FormCentre;
    };
    QList<TSeen> seen;
    {
        // AskYesNo is not replaced, so each question opens a QMessageBox.
        TQuarvelForm form; // its own questions, as the user meets them
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            // The timer fires every 20 ms, including while a box runs its own loop. It acts only
            // when a visible message box is the active modal widget.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            form.move(form.pos() + QPoint(150, 100)); // where a window manager puts it
            // Lets the box react to the move before both centres are recorded.
            QApplication::processEvents();
            seen.append({ box->windowTitle(), box->frameGeometry().center(), form.frameGeometry().center() });
            for (QAbstractButton *button : box->buttons())
                if (button->text() == QStringLiteral("Нет"))
                    QTest::mouseClick(button, Qt::LeftButton);
        });
        answer.start(20);
        form.show();
        QApplication::setActiveWindow(&form);
        // Waits for both questions. FirstRun was never cleared, so the update question comes first
        // and the data-file question second.
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 2, 5000);
        answer.stop();
        EXPECT_FALSE(QApplication::activeModalWidget());
    }
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].Title, QStringLiteral("Проверка обновлений"));
    EXPECT_EQ(seen[1].Title, QStringLiteral("Запрос"));
    for (const TSeen &question : seen) {
        // A Manhattan distance of at most 2 allows for rounding when centring.
        EXPECT_LE((question.BoxCentre - question.FormCentre).manhattanLength(), 2)
            << question.Title.toStdString() << ": " << question.BoxCentre.x() << "," << question.BoxCentre.y()
            << " against " << question.FormCentre.x() << "," << question.FormCentre.y();
    }
    QFile::remove(MyApp->Settings->AppDataFileName());
    delete MyApp;
    MyApp = nullptr;
}

namespace {

// A library of three LEDs in one group. "Sound" has a usable lux–current curve. The curve file of
// "Broken" is not a curve. "Cracked" shares Sound's good lux curve but has a truncated
// current–voltage curve.
const char *const DamagedLibrary = R"(<library>
  <groups>
    <group name="Series 1"><led name="Sound"/><led name="Broken"/><led name="Cracked"/></group>
  </groups>
  <leds>
    <led Name="Sound">
      <curve-lux-current filename="curves\fi.spl"/>
      <bins><bin name="S1" value="100"/></bins>
    </led>
    <led Name="Broken">
      <curve-lux-current filename="curves\broken.spl"/>
      <bins><bin name="B1" value="100"/></bins>
    </led>
    <led Name="Cracked">
      <curve-lux-current filename="curves\fi.spl"/>
      <curve-current-voltage filename="curves\cracked.spl"/>
      <bins><bin name="C1" value="100"/></bins>
    </led>
  </leds>
</library>)";

} // namespace

// An LED whose curve cell is damaged: the fast search tells the user what the
// arrows tell, once per LED and error however often the name is typed.
TEST(MainFormDamagedData, FastSearchShowsTheDataErrorOnce)
{
    // OpenTestData writes these files into the folder and opens them as the library. The fi.spl
    // curve is built from three current–flux points.
    TempDir dir;
    OpenTestData(dir,
        { { QStringLiteral("bins.xml"), DamagedLibrary },
            { QStringLiteral("curves\\fi.spl"), CurveFile({ { 0, 0 }, { 350, 100 }, { 1000, 240 } }) },
            { QStringLiteral("curves\\broken.spl"), "ZTpl2 this is no curve" },
            { QStringLiteral("curves\\cracked.spl"), "ZTpl1 cut short" } });
    QStringList messages;
    const TUserMessageHandler previous = SetUserMessageHandler([&](const QString &text) { messages << text; });
    {
        TQuarvelForm form;
        // Selecting the sound LED produces no message, so every message later comes from the
        // damaged ones.
        form.SelectLED(QStringLiteral("Sound"), QString());
        ASSERT_TRUE(messages.isEmpty());

        // Types as a user does: the first letter on the window opens the search, and the rest goes
        // into it.
        const auto typeLine = [&](const QString &line) {
            QTest::keyClick(&form, line[0].toLatin1());
            QTest::keyClicks(form.editFastSearch, line.mid(1));
        };
        typeLine(QStringLiteral("Broken"));
        ASSERT_EQ(messages.size(), 1);
        // The message names the LED in parentheses and the damaged file.
        EXPECT_TRUE(messages[0].contains(QStringLiteral("(Broken)"))) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QStringLiteral("broken.spl"))) << messages[0].toStdString();
        EXPECT_EQ(form.editFastSearch->palette().color(QPalette::Base), QColor(0xFF, 0xE0, 0xE0));
        // Typed again after the name was erased: nothing new to tell.
        form.editFastSearch->selectAll();
        QTest::keyClick(form.editFastSearch, Qt::Key_Backspace);
        QTest::keyClicks(form.editFastSearch, QStringLiteral("Broken 100"));
        QTest::keyClick(form.editFastSearch, Qt::Key_Escape);
        typeLine(QStringLiteral("broken"));
        EXPECT_EQ(messages.size(), 1);
        // Another LED's damaged cell is news.
        form.editFastSearch->selectAll();
        QTest::keyClicks(form.editFastSearch, QStringLiteral("Cracked"));
        ASSERT_EQ(messages.size(), 2);
        EXPECT_TRUE(messages[1].contains(QStringLiteral("cracked.spl"))) << messages[1].toStdString();
        QTest::keyClick(form.editFastSearch, Qt::Key_Escape);

        // The arrows tell of the same LED and cell.
        form.SelectLED(QStringLiteral("Sound"), QString());
        QTest::mouseClick(form.NextLEDBtn, Qt::LeftButton);
        ASSERT_EQ(messages.size(), 3);
        EXPECT_TRUE(messages[2].contains(QStringLiteral("(Broken)"))) << messages[2].toStdString();
        EXPECT_TRUE(messages[2].contains(QStringLiteral("broken.spl"))) << messages[2].toStdString();
    }
    SetUserMessageHandler(previous);
    ResetGlobalDataForTesting();
}

// The current-from-voltage dialog's accepted voltage becomes the main current. Without a
// current–voltage curve the button opens nothing and the current stays as it was.
TEST_F(MainForm, CurrentFromVoltageIsTakenOnAccept)
{
    Form().SelectLED(QStringLiteral("QN-P35"), QString());
    ASSERT_TRUE(LED().HasIUCurve());
    ASSERT_TRUE(Form().btnCalcIbyU->isVisibleTo(Form().Canvas()));
    // A voltage inside the curve, where the LED draws a current within the input's range.
    const QString voltage = QString::number(LED().Voltage(LED().MaxCurrent() * 0.6), 'f', 3);
    const double expected = LED().CurrentFromVoltage(voltage.toDouble(), 0);
    ASSERT_GT(expected, LED().MinCurrent());

    bool shown = false;
    // Runs inside the modal dialog's loop: it types the voltage and presses OK, which ends the
    // loop started by the click below.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TUToIForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        shown = true;
        form->UEdit->selectAll();
        QTest::keyClicks(form->UEdit, voltage);
        QTest::mouseClick(form->OkBtn, Qt::LeftButton);
    });
    Form().show();
    QTest::mouseClick(Form().btnCalcIbyU, Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_NEAR(Form().CurrentValue(), expected, 0.05);
    // The dialog is kept among the side windows under its object name.
    EXPECT_EQ(Form().SideWindows().Find(QStringLiteral("UToIForm"))->objectName(), QStringLiteral("UToIForm"));

    // Without a current–voltage curve the window does not open and the current stays.
    const double before = Form().CurrentValue();
    LED().SetCurve(TLEDCurve::IU, nullptr);
    QTimer guard;
    shown = false;
    // A zero-interval timer fires on every turn of the event loop. If any modal window appears, it
    // notes that and closes it, so the direct call below cannot hang.
    guard.callOnTimeout([&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->close();
        }
    });
    guard.start(0);
    // The click handler is called directly, with no modal dialog expected to open.
    Form().btnCalcIbyUClick(Form().btnCalcIbyU);
    guard.stop();
    EXPECT_FALSE(shown);
    EXPECT_EQ(Form().CurrentValue(), before);
}

// Each datasheet window is created when the menu is triggered and deleted after close. It shows
// the bin flux in the "0.0" format.
TEST_F(MainForm, DatasheetWindowIsNewEachTimeAndFreedOnClose)
{
    Form().SelectLED(QStringLiteral("QN-P35"), QString());
    ASSERT_TRUE(Form().mnuIAmDatasheet->isEnabled());
    // A QPointer becomes null when the widget it watches is deleted.
    QPointer<QWidget> opened;
    QString basicFlux;
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TIKnowBetterThanDatasheet *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        opened = form;
        basicFlux = form->BasicFlux->text();
        form->close();
    });
    Form().mnuIAmDatasheet->trigger();
    EXPECT_EQ(basicFlux, FormatFloat(LED().BinFlux(), u"0.0"));
    // Delivers pending deleteLater requests. The null pointer then proves the window deleted
    // itself on close.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(opened.isNull());
}

// The curve editor opens modally. Closing it by its close box leaves the LED's current–voltage
// curve as it was; closing by OkBtn makes the LED read its curves again.
TEST_F(MainForm, CurveEditorOpensModallyAndClosingReloadsTheCurves)
{
    Form().SelectLED(QStringLiteral("QN-P35"), QString());
    const int points = LED().Curve(TLEDCurve::IU)->Count();
    ASSERT_GT(points, 1);
    // Closed by its close box the editor changes nothing; by "Закрыть" the
    // LED reads its curves again.
    for (const bool closeButton : { false, true }) {
        // The curve is replaced with an empty one, so a reload shows up as the point count
        // returning.
        LED().SetCurve(TLEDCurve::IU, std::make_unique<TSplineXML>());
        bool modal = false;
        QTimer::singleShot(0, [&] {
            auto *editor = qobject_cast<TSplineEditorForm *>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            modal = editor->isModal();
            if (closeButton)
                QTest::mouseClick(editor->OkBtn, Qt::LeftButton);
            else
                editor->close();
        });
        Form().mnuSplineEditor->trigger();
        EXPECT_TRUE(modal);
        // After OkBtn the original count is back; after the close box the empty curve remains.
        EXPECT_EQ(LED().Curve(TLEDCurve::IU)->Count(), closeButton ? points : 0) << closeButton;
    }
    // No editor window is left as a child of the main window.
    EXPECT_TRUE(Form().findChildren<TSplineEditorForm *>().isEmpty());
}

// Each rating action makes a new window every time. The main LED at the current current is its
// selected entry. A window closed by its button is deleted and no longer follows the LED, while a
// window still open does.
TEST_F(MainForm, RatingWindowsAreNewEachTimeFollowTheLEDAndGoWhenClosed)
{
    Form().SelectLED(QStringLiteral("QN-P35"), QString());
    Type(Form().frmCurrent, QStringLiteral("350"));
    for (QAction *item : { Form().miByFlux, Form().miFluxVSPower, Form().miByEff }) {
        const auto before = Form().findChildren<TUniChartForm *>();
        item->trigger();
        item->trigger();
        auto after = Form().findChildren<TUniChartForm *>();
        // Two triggers make two new child windows, and the last two found are taken as those.
        ASSERT_EQ(after.size(), before.size() + 2) << item->text().toStdString();
        QPointer<TUniChartForm> first = after[after.size() - 2];
        QPointer<TUniChartForm> second = after.back();
        EXPECT_TRUE(first->isVisible());
        EXPECT_NE(first.data(), second.data());
        // The main LED at 350 mA is the selected entry, drawn in black.
        ASSERT_TRUE(first->Values().Selected());
        // Kind 1 marks the selected entry, the main LED. Its label ends with the current in mA.
        EXPECT_EQ(first->Values().Selected()->Kind, 1);
        EXPECT_TRUE(first->Values().Selected()->Label.endsWith(QStringLiteral(" 350mA")));
        EXPECT_FALSE(first->Values().Library().empty());
        QTest::mouseClick(first->BtnClose, Qt::LeftButton);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(first.isNull());
        // A closed window hears no more of the LED; the open one still does.
        Type(Form().frmCurrent, QStringLiteral("700"));
        ASSERT_FALSE(second.isNull());
        EXPECT_TRUE(second->Values().Selected()->Label.endsWith(QStringLiteral(" 700mA")));
        second->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(second.isNull());
        // Back to 350 mA, so the next action's window is checked at the same current.
        Type(Form().frmCurrent, QStringLiteral("350"));
    }
}

// The flux rating's "show selected" box removes the main LED's bar and puts it back at the LED's
// present current. A power class keeps only bars at or above its power.
TEST_F(MainForm, UncheckingShowSelectedHidesItAndCheckingTakesItAnew)
{
    Form().SelectLED(QStringLiteral("QN-P35"), QString());
    Type(Form().frmCurrent, QStringLiteral("350"));
    Form().miByFlux->trigger();
    auto *form = Form().findChildren<TFluxRatingChartForm *>().value(0);
    ASSERT_NE(form, nullptr);
    // True while any bar is the selected entry (Kind 1).
    auto selectedShown = [form] {
        return std::any_of(form->Bars().begin(), form->Bars().end(), [](const TRatingValue *v) { return v->Kind == 1; });
    };
    ASSERT_TRUE(selectedShown());
    const size_t all = form->Bars().size();
    QTest::mouseClick(form->cbShowMark, Qt::LeftButton);
    EXPECT_FALSE(selectedShown());
    // Exactly one bar goes, the selected one.
    EXPECT_EQ(form->Bars().size(), all - 1);
    // Changed while hidden, the LED is taken at its new current when shown again.
    Type(Form().frmCurrent, QStringLiteral("700"));
    EXPECT_FALSE(selectedShown());
    QTest::mouseClick(form->cbShowMark, Qt::LeftButton);
    ASSERT_TRUE(selectedShown());
    EXPECT_TRUE(form->Values().Selected()->Label.endsWith(QStringLiteral(" 700mA")));
    // A power class keeps only the bars in it.
    QTest::mouseClick(form->rgPowerGroup->button(5), Qt::LeftButton);
    for (const TRatingValue *v : form->Bars())
        EXPECT_GE(v->State.Power, 15);
    EXPECT_LT(form->Bars().size(), all);
    // Left open, it goes with the main window, before the LED it follows.
}

// A double-click on a bar selects that bar's LED as the main LED.
TEST_F(MainForm, DoubleClickOnABarPicksThatLED)
{
    Form().SelectLED(QStringLiteral("QN-P35"), QString());
    Type(Form().frmCurrent, QStringLiteral("350"));
    Form().miByFlux->trigger();
    auto *form = Form().findChildren<TFluxRatingChartForm *>().value(0);
    ASSERT_NE(form, nullptr);
    // The lowest bar is a library LED other than the main one.
    ASSERT_GE(form->Bars().size(), 2u);
    const TRatingValue *lowest = form->Bars().front();
    ASSERT_EQ(lowest->Kind, 0);
    ASSERT_NE(lowest->State.Name, LED().Name());
    QChart *chart = form->ChartView->chart();
    // Halfway along the lowest bar's value, on row 0, is inside that bar.
    const QPoint at = chart->mapToPosition(QPointF(lowest->Y / 2, 0)).toPoint();
    QTest::mouseDClick(form->ChartView->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(LED().Name(), lowest->State.Name);
}

// Bars are drawn in their own colours and labelled left of the plot. The single selected bar is
// black with a white value on it.
TEST_F(MainForm, RatingBarsAreDrawnInTheirColoursTheSelectedOneBlackWithAWhiteValue)
{
    // A COB at its highest current: a long selected bar, room for its value.
    Form().SelectLED(QStringLiteral("QN-C36"), QString());
    // QN-C36 at its maximum current, truncated to an integer, makes the selected bar long enough
    // to hold its value text.
    Type(Form().frmCurrent, QString::number(int(LED().MaxCurrent())));
    Form().miByFlux->trigger();
    auto *form = Form().findChildren<TFluxRatingChartForm *>().value(0);
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    // The whole chart, as saving it draws it, scrolled-off bars included.
    const QImage picture = ChartPicture(*form->ChartView, {});
    QChart *chart = form->ChartView->chart();
    const QRectF plot = chart->plotArea();
    int checked = 0, selected = 0;
    for (int i = 0; i < int(form->Bars().size()); ++i) {
        const TRatingValue &value = *form->Bars()[i];
        const QPointF start = chart->mapToPosition(QPointF(0, i));
        const QPointF end = chart->mapToPosition(QPointF(value.Y, i));
        SCOPED_TRACE(value.Label.toStdString());
        // Bar i is centred at plot.bottom() - (i + 0.5) * plot.height() / n. Example: a bottom of
        // 450, a height of 400 and 10 bars put bar 0 at 430 and bar 1 at 390.
        ASSERT_NEAR(start.y(), plot.bottom() - (i + 0.5) * plot.height() / form->Bars().size(), 0.5);
        // Bars shorter than 40 pixels are skipped; there is too little bar to sample.
        if (end.x() - start.x() < 40)
            continue;
        const TRatingColor expected = TRatingValues::ColorOf(value);
        // Three pixels into the bar must show exactly the colour ColorOf gives for that value.
        EXPECT_EQ(picture.pixelColor((start + QPointF(3, 0)).toPoint()), QColor(expected.R, expected.G, expected.B));
        ++checked;
        // Its label left of the plot area: some dark text in its row.
        bool label = false;
        // Scans the bar's row from the left edge to 4 pixels before the plot for a dark label
        // pixel (lightness below 128).
        for (int x = 0; x < int(plot.left()) - 4 && !label; ++x)
            label = picture.pixelColor(x, int(start.y())).lightness() < 128;
        EXPECT_TRUE(label);
        if (value.Kind == 1) {
            ++selected;
            EXPECT_EQ(QColor(expected.R, expected.G, expected.B), QColor(Qt::black));
            bool white = false;
            // Searches inside the black bar, 3 pixels in from both ends and up to 3 rows either
            // side of its centre, for a light pixel (lightness above 200) of the value text.
            for (int x = int(start.x()) + 3; x < int(end.x()) - 3 && !white; ++x)
                for (int dy = -3; dy <= 3 && !white; ++dy)
                    white = picture.pixelColor(x, int(start.y()) + dy).lightness() > 200;
            EXPECT_TRUE(white) << "the value mark on the selected bar";
        }
    }
    // At least three bars long enough to check, and exactly one selected among them.
    EXPECT_GE(checked, 3);
    EXPECT_EQ(selected, 1);
}

// The updater opens from the menu, from the update button and from the settings window, each time
// parented to the main window. A failed check hides the update button. Each failure is reported as
// a message.
TEST_F(MainForm, TheUpdaterOpensFromTheMenuTheButtonAndTheSettingsWindow)
{
    // No task manager here: every check fails at once, and says so.
    QStringList messages;
    const TUserMessageHandler previous = SetUserMessageHandler([&](const QString &text) { messages << text; });
    Form().show();
    int shown = 0;
    // Schedules a zero-delay timer that runs inside the updater's loop. If the updater is shown,
    // it counts it and clicks its close button, so the call that opened it returns.
    const auto closeWhenShown = [&] {
        QTimer::singleShot(0, [&] {
            if (TUpdaterForm *updater = UpdaterForm(); updater && updater->isVisible()) {
                ++shown;
                QTest::mouseClick(updater->BtnClose, Qt::LeftButton);
            }
        });
    };
    // The button is shown first, so its disappearance below can only come from the failed check.
    Form().ShowUpdateButton(true);
    closeWhenShown();
    Form().mnuUpdate->trigger();
    EXPECT_EQ(shown, 1);
    // The failed check took the update button away.
    EXPECT_FALSE(Form().AutoUpdateBtn->isVisibleTo(Form().Canvas()));

    Form().ShowUpdateButton(true);
    closeWhenShown();
    QTest::mouseClick(Form().AutoUpdateBtn, Qt::LeftButton);
    EXPECT_EQ(shown, 2);

    // Window<TSettingsForm> yields the settings window through the side-window registry. Its
    // update button must open the same updater.
    auto *settings = Form().SideWindows().Window<TSettingsForm>(QStringLiteral("SettingsForm"));
    ASSERT_NE(settings, nullptr);
    closeWhenShown();
    QTest::mouseClick(settings->btnCheckUpdate, Qt::LeftButton);
    EXPECT_EQ(shown, 3);
    // Opened from the settings window, the updater still belongs to the main window.
    EXPECT_EQ(UpdaterForm()->parent(), &Form());
    // The three failure messages arrive through the event loop, so the check waits up to 5 seconds
    // for them.
    QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 3, 5000);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("При скачивании конфигурационного файла произошла ошибка")))
        << messages[0].toStdString();
    SetUserMessageHandler(previous);
}
