// The comparison window, its add dialog and its series editor, driven as a
// user drives them, on LEDs of the bundled library.

#include "app/UserMessages.h"
#include "charts/AddToGraphsForm.h"
#include "charts/GraphsForm.h"
#include "charts/SeriesPropForm.h"
#include "model/LEDClass.h"
#include "support/TestData.h"

#include <QApplication>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// This environment is given the data container path from the QUARVEL_DATA_CONTAINER build
// definition. The QN-P35 family chosen in SetUp has to be found there.
const auto *const BundledData
    = testing::AddGlobalTestEnvironment(new TBundledDataEnvironment(QStringLiteral(QUARVEL_DATA_CONTAINER)));

// Acts on the modal window that the next call opens, once it is up.
void WhenModal(std::function<void(QWidget *)> act)
{
    // A zero-delay single shot runs only when an event loop turns again. That happens inside the
    // modal dialog's own loop, started by the next call, so the active modal widget is that
    // dialog. The action is moved into the lambda so it outlives this function.
    QTimer::singleShot(0, [act = std::move(act)] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        act(modal);
    });
}

// Replaces the whole text through keystrokes: select all, Backspace, then type. The edit signals
// fire as they would for a user, and an empty text still produces the Backspace edit.
void Type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

class Graphs : public testing::Test
{
protected:
    void SetUp() override
    {
        FMain = std::make_unique<TLED>();
        FMain->SetFamily(QStringLiteral("QN-P35"));
        FMain->SetBin(FMain->HighestKnownBin());
        FForm = std::make_unique<TGraphs>();
        // Replaces the yes/no prompt so no real message box blocks the test. Each question is
        // logged as title|text and answered with FAnswer, which is false by default.
        FForm->AskYesNo = [this](const QString &title, const QString &text) {
            FQuestions << title + QLatin1Char('|') + text;
            return FAnswer;
        };
        // Binding to the main LED makes the window follow that LED's changes, as the add button
        // later shows.
        FForm->Bind(FMain.get());
        FForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    }
    // "Добавить ..." with the count and the label typed into the dialog.
    void Add(const QString &count, const QString &label, bool accept = true)
    {
        // Capturing count and label by reference works here. The modal loop inside the click below
        // runs this callback before Add returns.
        WhenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TAddToGraphs *>(modal);
            ASSERT_NE(dialog, nullptr);
            Type(dialog->cntCombo->lineEdit(), count);
            Type(dialog->LabelEdit, label);
            QTest::mouseClick(accept ? dialog->OkBtn : dialog->Button2, Qt::LeftButton);
            // If OK stayed disabled or the dialog did not close, rejecting it ends the modal loop
            // so the click below can return.
            if (dialog->isVisible())
                dialog->reject();
        });
        // This click opens the dialog modally. It returns only after the queued action above has
        // closed the dialog.
        QTest::mouseClick(FForm->btnAddSelected, Qt::LeftButton);
    }
    // A series of any type other than QXYSeries would appear here as a null entry.
    QList<QXYSeries *> Series() const
    {
        QList<QXYSeries *> result;
        for (QAbstractSeries *series : FForm->ChartView->chart()->series())
            result << qobject_cast<QXYSeries *>(series);
        return result;
    }
    // The binning temperature that a label without a temperature in use ends with.
    QString Binning() const
    {
        // Matches the suffix of a label with no temperature in use. It is empty when the LED has
        // no binning temperature, otherwise for example " (25°C)".
        return FMain->BinningTemp().isEmpty() ? QString()
                                              : QStringLiteral(" (") + FMain->BinningTemp() + QStringLiteral("°C)");
    }
    // A click on the radio button's circle: a short text leaves its middle empty.
    static void Choose(QButtonGroup *group, int id)
    {
        QAbstractButton *button = group->button(id);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        // Checking the id at once makes a missed click fail here, rather than through a later
        // expectation on a stale chart.
        ASSERT_EQ(group->checkedId(), id);
    }
    // Button texts come in the group's button order, and the expectations below compare them as an
    // ordered list.
    static QStringList Texts(QButtonGroup *group)
    {
        QStringList texts;
        for (QAbstractButton *button : group->buttons())
            texts << button->text();
        return texts;
    }

    std::unique_ptr<TLED> FMain;
    std::unique_ptr<TGraphs> FForm;
    QStringList FQuestions;
    bool FAnswer = false;
};

} // namespace

TEST_F(Graphs, ShowsItsChoicesAndTheAddButtonForTheLED)
{
    EXPECT_EQ(FForm->windowTitle(), QStringLiteral("Graphs"));
    EXPECT_EQ(FForm->rgY->title(), QStringLiteral("По оси Y"));
    EXPECT_EQ(FForm->rgX->title(), QStringLiteral("по оси X"));
    // Both groups start at id 0. Later tests rely on Y id 4 being current, which the last test
    // confirms through the axis title.
    EXPECT_EQ(Texts(FForm->rgYGroup),
        (QStringList { QStringLiteral("Световой поток, лм(?)"), QStringLiteral("Светоотдача, лм(?)/Вт"),
            QStringLiteral("Потребляемая мощность, Вт"), QStringLiteral("Падение напряжения, В"),
            QStringLiteral("Ток, мА") }));
    EXPECT_EQ(Texts(FForm->rgXGroup),
        (QStringList { QStringLiteral("Ток, мА"), QStringLiteral("Напряжение на диоде, В"),
            QStringLiteral("Потребляемая мощность, Вт") }));
    EXPECT_EQ(FForm->rgYGroup->checkedId(), 0);
    EXPECT_EQ(FForm->rgXGroup->checkedId(), 0);
    EXPECT_TRUE(FForm->btnAddSelected->isVisible());
    EXPECT_TRUE(FForm->btnAddSelected->isEnabled());
    EXPECT_EQ(
        FForm->btnAddSelected->text(), QStringLiteral("Добавить диод(ы) ") + FMain->Name() + u' ' + FMain->BinName());

    // A change of the LED reaches the button: an LED that cannot be calculated.
    FMain->SetBin(QStringLiteral("no such bin"));
    // No call is made on the form here; the disabled state arrives only through the binding's
    // change notification.
    EXPECT_FALSE(FForm->btnAddSelected->isEnabled());
}

TEST_F(Graphs, OkNeedsAPositiveCountAndALabel)
{
    // Tested apart from the main window. Prepare fills the defaults from the LED: count 1 among
    // seven choices, and a label of library name and bin.
    TAddToGraphs dialog;
    dialog.Prepare(*FMain);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Добавить диод(ы)"));
    EXPECT_EQ(dialog.cntCombo->currentText(), QStringLiteral("1"));
    EXPECT_EQ(dialog.cntCombo->count(), 7);
    EXPECT_EQ(dialog.LabelEdit->text(), FMain->LibraryName() + QLatin1Char(' ') + FMain->BinName());
    EXPECT_TRUE(dialog.OkBtn->isEnabled());
    // Each row types a new count and label over the previous ones. OK follows both: a count of 0
    // or x, or an empty label, disables it.
    const struct
    {
        const char *Count;
        const char *Label;
        bool Enabled;
    } steps[] = {
        { "0", "Nova", false },
        { "x", "Nova", false },
        { "4", "Nova", true },
        { "4", "", false },
        { "12", "Nova Q5", true },
    };
    for (const auto &step : steps) {
        Type(dialog.cntCombo->lineEdit(), QString::fromUtf8(step.Count));
        Type(dialog.LabelEdit, QString::fromUtf8(step.Label));
        EXPECT_EQ(dialog.OkBtn->isEnabled(), step.Enabled) << step.Count << " " << step.Label;
    }
}

TEST_F(Graphs, AddingCopiesTheLEDUnderItsLabel)
{
    // The temperature is set before adding, so the copy and its label carry 60°C.
    FMain->Temp = 60;
    Add(QStringLiteral("3"), QStringLiteral("Nova Q5"));
    ASSERT_EQ(FForm->LEDs().size(), 1u);
    ASSERT_EQ(Series().size(), 1);
    // The label is the count, the typed label, then the temperature in parentheses.
    EXPECT_EQ(Series()[0]->name(), QStringLiteral("3 Nova Q5 (60°C)"));
    // 501 currents; the running sum may step just past the last one.
    EXPECT_GE(Series()[0]->count(), 500);
    EXPECT_LE(Series()[0]->count(), 501);
    EXPECT_TRUE(FForm->ChartView->chart()->legend()->isVisible());

    // A cancelled dialog with a count that is no number adds nothing and says nothing.
    QStringList messages;
    // Collects user messages during the cancelled add. The previous handler is restored right
    // after, so other tests keep theirs.
    const TUserMessageHandler previous = SetUserMessageHandler([&messages](const QString &text) { messages << text; });
    Add(QStringLiteral("abc"), QStringLiteral("Nova"), false);
    SetUserMessageHandler(previous);
    EXPECT_EQ(FForm->LEDs().size(), 1u);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(FQuestions.isEmpty());

    // The copy does not follow the main LED.
    FMain->Temp = TLED::NoTemp;
    FMain->SetBin(FMain->LowestKnownBin());
    // Choosing another Y quantity rebuilds the chart from the stored copies. Any change leaking
    // from the main LED would show up here.
    Choose(FForm->rgYGroup, 2);
    EXPECT_EQ(Series()[0]->name(), QStringLiteral("3 Nova Q5 (60°C)"));
    EXPECT_EQ(FForm->LEDs()[0]->Temp, 60.0f);
}

TEST_F(Graphs, ClearingAsksFirst)
{
    Add(QStringLiteral("1"), QStringLiteral("A"));
    // The first click is answered no and keeps the series.
    QTest::mouseClick(FForm->btnClear, Qt::LeftButton);
    EXPECT_EQ(FQuestions, QStringList { QStringLiteral("Подтверждение|Удалить все светодиоды с графика?") });
    EXPECT_EQ(Series().size(), 1);
    FAnswer = true;
    QTest::mouseClick(FForm->btnClear, Qt::LeftButton);
    EXPECT_TRUE(FForm->LEDs().empty());
    EXPECT_TRUE(Series().isEmpty());
}

TEST_F(Graphs, TheSeriesEditorChangesOnlyTheDrawnSeries)
{
    Add(QStringLiteral("1"), QStringLiteral("A"));
    Add(QStringLiteral("2"), QStringLiteral("B"));
    ASSERT_EQ(Series().size(), 2);
    QXYSeries *first = Series()[0];
    EXPECT_NE(first->color(), Series()[1]->color()); // palette colours in turn

    // This runs inside the editor's modal loop. Edits apply to the live series at once, before OK,
    // and Home in the colour box selects its first entry, black.
    WhenModal([this](QWidget *modal) {
        auto *editor = qobject_cast<TSeriesEditor *>(modal);
        ASSERT_NE(editor, nullptr);
        // The editor opens at the position passed to EditSeries.
        EXPECT_EQ(editor->pos(), QPoint(40, 50));
        EXPECT_EQ(editor->editCaption->text(), QStringLiteral("A") + Binning());
        Type(editor->editCaption, QStringLiteral("First"));
        EXPECT_EQ(Series()[0]->name(), QStringLiteral("First"));
        editor->SerieColor->setFocus();
        QTest::keyClick(editor->SerieColor, Qt::Key_Home);
        EXPECT_EQ(Series()[0]->color(), QColor(Qt::black));
        QTest::mouseClick(editor->OkBtn, Qt::LeftButton);
    });
    // Returns once OK has closed the editor, and the new name stays on the series.
    FForm->EditSeries(first, QPoint(40, 50));
    EXPECT_EQ(Series()[0]->name(), QStringLiteral("First"));

    // The removal confirmation is answered yes. It is the first question logged, since clearing
    // was never asked in this test.
    FAnswer = true;
    WhenModal([](QWidget *modal) {
        auto *editor = qobject_cast<TSeriesEditor *>(modal);
        ASSERT_NE(editor, nullptr);
        QTest::mouseClick(editor->RemoveBtn, Qt::LeftButton);
    });
    FForm->EditSeries(Series()[0], QPoint(40, 50));
    EXPECT_EQ(FQuestions.value(0), QStringLiteral("Вы уверены?|Удалить эту серию?"));
    ASSERT_EQ(Series().size(), 1);
    // B is now the only series. With no temperature in use, its label is the count, the label and
    // the binning suffix.
    EXPECT_EQ(Series()[0]->name(), QStringLiteral("2 B") + Binning());

    // The next rebuild draws every listed LED with its stored label.
    Choose(FForm->rgYGroup, 4);
    ASSERT_EQ(Series().size(), 2);
    // Removing the series only dropped it from the chart. Both LEDs are drawn again, and A gets
    // back its stored label instead of the edited First.
    EXPECT_EQ(Series()[0]->name(), QStringLiteral("A") + Binning());
    // The vertical axis title follows the chosen Y quantity.
    EXPECT_EQ(FForm->ChartView->chart()->axes(Qt::Vertical).value(0)->titleText(), QStringLiteral("Ток, мА"));
}
