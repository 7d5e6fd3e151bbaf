// The summator on the bundled library, driven through the main window as a user would.

#include "model/LedClassApp.h"
#include "support/BundledMainForm.h"
#include "windows/QVMainFormV2.h"
#include "windows/SideWindows.h"
#include "windows/SummatorForm.h"
#include "windows/ValueFrame.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Gives gtest a way to print a QString in failed expectations: it is written as UTF-8 from
// toStdString, between double quotes.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Each test gets a freshly started bundled main window with one LED and bin chosen. The global
// data is reset afterwards, so no test sees what an earlier one left behind.
class Summator : public testing::Test
{
protected:
    void SetUp() override
    {
        FForm = StartBundledMainForm();
        FForm->SelectLED(QStringLiteral("QN-P35"), QStringLiteral("K1"));
        // ASSERT ends the test here if the bundled library has no data for QN-P35 K1, because
        // every later step reads that LED's flux, power or name.
        ASSERT_NE(FForm->MainLED().Data(), nullptr);
    }
    void TearDown() override
    {
        // The window goes first and the global data is reset after it.
        FForm.reset();
        ResetGlobalDataForTesting();
    }
    TFormSummator *Open()
    {
        // Opens the window through the menu action, as a user would. It is then looked up among
        // the side windows by object name. qobject_cast yields null if no window of that name and
        // class is there, which the callers assert against.
        FForm->mnuSummator->trigger();
        return qobject_cast<TFormSummator *>(FForm->SideWindows().Find(QStringLiteral("FormSummator")));
    }
    static void Type(TfrmValue *frame, const QString &text)
    {
        // Selecting all first makes the typed text replace the value instead of being appended.
        // Typing key by key goes through the edit, so the form reacts as it would to a user.
        frame->editValue->selectAll();
        QTest::keyClicks(frame->editValue, text);
    }

    std::unique_ptr<TQuarvelForm> FForm;
};

} // namespace

TEST_F(Summator, TheMenuOpensItAndTheButtonFollowsTheWorkingPoint)
{
    TFormSummator *summator = Open();
    ASSERT_NE(summator, nullptr);
    EXPECT_TRUE(summator->isVisible());
    EXPECT_EQ(summator->windowTitle(), QStringLiteral("Сумматор"));
    EXPECT_EQ(summator->SumClearBtn->toolTip(), QStringLiteral("Сбросить сумму и начать с нуля"));
    EXPECT_EQ(summator->SumAddBtn->toolTip(),
        QStringLiteral("Добавить к общей сумме выбранный светодиод с выбранными параметрами"));

    // The caption is built from "+ ", the LED name, its bin, and the current with one decimal, for
    // example "+ QN-P35 K1 @350.0mA".
    Type(FForm->frmCurrent, QStringLiteral("350"));
    const QString name = FForm->MainLED().Name() + QLatin1Char(' ') + FForm->MainLED().BinName();
    EXPECT_EQ(summator->SumAddBtn->text(), QStringLiteral("+ ") + name + QStringLiteral(" @350.0mA"));
    EXPECT_TRUE(summator->SumAddBtn->isEnabled());

    // The temperature joins the caption once it is in use.
    ASSERT_TRUE(FForm->cbUseTemp->isVisibleTo(FForm.get()));
    // The click lands 5 pixels from the left edge at half height, on the box rather than its label
    // text.
    QTest::mouseClick(FForm->cbUseTemp, Qt::LeftButton, {}, QPoint(5, FForm->cbUseTemp->height() / 2));
    Type(FForm->frmTemp, QStringLiteral("85"));
    EXPECT_EQ(summator->SumAddBtn->text(), QStringLiteral("+ ") + name + QStringLiteral(" @350.0mA, 85.0°C"));

    // Far out of range: nothing to add.
    Type(FForm->frmCurrent, QStringLiteral("99999"));
    // 99999 mA is outside what the LED allows, so the working point cannot be calculated. The
    // button turns off and its caption falls back to the plain "Добавить".
    EXPECT_FALSE(summator->SumAddBtn->isEnabled());
    EXPECT_EQ(summator->SumAddBtn->text(), QStringLiteral("Добавить"));

    // A second opening is the same window, followed once.
    EXPECT_EQ(Open(), summator);
}

TEST_F(Summator, AddsClearsAndCopies)
{
    TFormSummator *summator = Open();
    ASSERT_NE(summator, nullptr);
    Type(FForm->frmCurrent, QStringLiteral("350"));
    // The flux and power at 350 mA are read from the main window, so the expected texts follow the
    // bundled data instead of fixed numbers.
    const double flux = FForm->FluxNow();
    const double power = FForm->PowerNow();
    ASSERT_GT(flux, 0);
    ASSERT_GT(power, 0);
    QTest::mouseClick(summator->SumAddBtn, Qt::LeftButton);
    QTest::mouseClick(summator->SumAddBtn, Qt::LeftButton);
    const QString units = FForm->MainLED().Units();
    // Two equal entries double the flux. The efficacy is the total flux over the total power,
    // 2·flux / 2·power, which is flux / power again. For example, 100 lm at 1 W added twice gives
    // "200.0 lm; 100.0 lm/W".
    EXPECT_EQ(summator->SumResult->text(),
        QString::number(2 * flux, 'f', 1) + QLatin1Char(' ') + units + QStringLiteral("; ")
            + QString::number(flux / power, 'f', 1) + QLatin1Char(' ') + units + QStringLiteral("/W"));
    const QStringList lines = summator->SumList->toPlainText().split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2. + QN-P35")));

    // The target: how many more LEDs like the current one.
    QTest::keyClicks(summator->TargetEdit, QString::number(int(4.5 * flux)));
    EXPECT_TRUE(summator->TargetResult->text().contains(QStringLiteral("ещё 3 шт.")));

    QTest::mouseClick(summator->SumCopyBtn, Qt::LeftButton);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(lines[0] + QLatin1Char('\n') + lines[1]));

    // Clearing empties the total and restarts the numbering, so the next entry is numbered 1
    // again.
    QTest::mouseClick(summator->SumClearBtn, Qt::LeftButton);
    EXPECT_TRUE(summator->SumResult->text().isEmpty());
    QTest::mouseClick(summator->SumAddBtn, Qt::LeftButton);
    EXPECT_TRUE(summator->SumList->toPlainText().startsWith(QStringLiteral("1. ")));
}

TEST_F(Summator, LeavesTheMainLedWhenItGoes)
{
    TFormSummator *summator = Open();
    ASSERT_NE(summator, nullptr);
    // The summator is destroyed directly while the main window lives on. The test passes if the
    // later change notification does not touch the deleted window.
    delete summator;
    // A change after the window went must not reach it.
    Type(FForm->frmCurrent, QStringLiteral("300"));
    FForm->MainLED().Changed();
    SUCCEED();
}
