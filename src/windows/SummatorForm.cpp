/*
 * The summator window builds its labels, list, target edit and three buttons, and hands each add,
 * clear and copy to its TSummatorModel before redrawing the list, total and target line from it.
 * The add button is the hub: RefreshAddButton sets its state and caption from the main window's
 * inputs and the LED, and that caption is the exact text an add stores as the line.
 * RefreshAddButton runs on construction, on showing, on ShowSummator and on each change of the
 * followed LED, and it ends by redoing the target line, which reads the button's enabled state.
 * FMainForm is a QPointer, so handlers check it and FLED before use.
 */
#include "windows/SummatorForm.h"

#include "app/FloatFormat.h"
#include "model/LedClassApp.h"
#include "windows/QVMainFormV2.h"
#include "windows/SideWindows.h"
#include "windows/ValueFrame.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// The model gets the main window's separator once, here; DecimalSeparator() below reads it anew on
// each call, so totals keep this separator while captions follow later changes.
TFormSummator::TFormSummator(TQuarvelForm &mainForm, TAppLED &led, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , FMainForm(&mainForm)
    , FLED(&led)
    , FModel(mainForm.frmCurrent->DecimalSeparator())
    , FFollower(this, &TFormSummator::LEDChanged, led)
{
    setObjectName(QStringLiteral("FormSummator"));
    setWindowTitle(QCoreApplication::translate("SummatorForm", "Сумматор"));
    resize(300, 300);

    auto *layout = new QVBoxLayout(this);
    SumResult = new QLabel(this);
    QFont bold = SumResult->font();
    bold.setBold(true);
    SumResult->setFont(bold);
    SumResult->setAlignment(Qt::AlignCenter);
    layout->addWidget(SumResult);

    SumList = new QPlainTextEdit(this);
    SumList->setReadOnly(true);
    SumList->setFrameShape(QFrame::NoFrame);
    SumList->setBackgroundRole(QPalette::Window);
    SumList->viewport()->setBackgroundRole(QPalette::Window);
    layout->addWidget(SumList, 1);

    auto *targetRow = new QHBoxLayout;
    auto *targetLabel = new QLabel(QCoreApplication::translate("SummatorForm", "Цель:"), this);
    TargetEdit = new QLineEdit(this);
    TargetEdit->setToolTip(QCoreApplication::translate("SummatorForm", "Световой поток, которого нужно достичь"));
    TargetEdit->setMaximumWidth(70);
    TargetResult = new QLabel(this);
    targetRow->addWidget(targetLabel);
    targetRow->addWidget(TargetEdit);
    targetRow->addWidget(TargetResult, 1);
    layout->addLayout(targetRow);

    SumAddBtn = new QPushButton(QCoreApplication::translate("SummatorForm", "Добавить"), this);
    SumAddBtn->setToolTip(QCoreApplication::translate("SummatorForm", "Добавить к общей сумме выбранный светодиод с выбранными параметрами"));
    layout->addWidget(SumAddBtn);
    SumCopyBtn = new QPushButton(QCoreApplication::translate("SummatorForm", "Копировать"), this);
    SumCopyBtn->setToolTip(QCoreApplication::translate("SummatorForm", "Скопировать список и сумму в буфер обмена"));
    layout->addWidget(SumCopyBtn);
    SumClearBtn = new QPushButton(QCoreApplication::translate("SummatorForm", "Сбросить"), this);
    SumClearBtn->setToolTip(QCoreApplication::translate("SummatorForm", "Сбросить сумму и начать с нуля"));
    layout->addWidget(SumClearBtn);

    connect(SumAddBtn, &QPushButton::clicked, this, &TFormSummator::SumAddBtnClick);
    connect(SumClearBtn, &QPushButton::clicked, this, &TFormSummator::SumClearBtnClick);
    connect(SumCopyBtn, &QPushButton::clicked, this, &TFormSummator::SumCopyBtnClick);
    connect(TargetEdit, &QLineEdit::textChanged, this, &TFormSummator::RefreshTarget);

    // Gives the button its state and caption before the first show; the target line is cleared
    // because the edit is still empty.
    RefreshAddButton();
}

void TFormSummator::ShowSummator(TQuarvelForm &mainForm, TAppLED &led)
{
    FMainForm = &mainForm;
    FLED = &led;
    FFollower.Follow(led);
    RefreshAddButton();
}

void TFormSummator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    RefreshAddButton();
}

void TFormSummator::LEDChanged(TLED *)
{
    RefreshAddButton();
}

QChar TFormSummator::DecimalSeparator() const
{
    // Once the main window is gone the QPointer is null and the system's separator is used.
    return FMainForm ? FMainForm->frmCurrent->DecimalSeparator() : SystemDecimalSeparator();
}

void TFormSummator::RefreshAddButton()
{
    if (!FMainForm || !FLED)
        return;
    // The temperature reaches the caption only when in use; otherwise 0 is passed and
    // WorkingPointText leaves it out.
    const bool tempInUse = FMainForm->TempInUse();
    const TAddButtonState state = AddButtonState(FMainForm->InputsReady(), FLED->IsCalculable(),
        WorkingPointText(FLED->Name(), FLED->BinName(), FMainForm->CurrentValue(), tempInUse,
            tempInUse ? FMainForm->TempValue() : 0, DecimalSeparator()));
    SumAddBtn->setEnabled(state.Enabled);
    SumAddBtn->setText(state.Caption);
    // The target line depends on whether the button is enabled, so it must be redone after the
    // button changes.
    RefreshTarget();
}

void TFormSummator::RefreshTarget()
{
    bool ok = false;
    QString text = TargetEdit->text().trimmed();
    text.replace(u',', u'.');
    const double target = text.toDouble(&ok);
    // Empty, non-numeric, zero, negative or NaN targets clear the result instead of showing a
    // count.
    if (!ok || !FMainForm || !FLED || !(target > 0)) {
        TargetResult->clear();
        return;
    }
    // A disabled button means the current LED cannot be computed; flux 0 makes MoreToReach answer
    // −1 unless the target is already met.
    const double flux = SumAddBtn->isEnabled() ? FMainForm->FluxNow() : 0;
    TargetResult->setText(FModel.TargetText(target, flux, FLED->Units()));
}

void TFormSummator::ShowSum()
{
    SumList->setPlainText(FModel.Lines().join(QLatin1Char('\n')));
    SumResult->setText(FModel.ResultText());
    RefreshTarget();
}

void TFormSummator::SumAddBtnClick()
{
    if (!FMainForm || !FLED || !SumAddBtn->isEnabled())
        return;
    // Power and flux are read at the click, at the working point the caption names.
    const double power = FMainForm->PowerNow();
    const double flux = FMainForm->FluxNow();
    FModel.Add(SumAddBtn->text(), flux, power, FLED->Units());
    ShowSum();
}

void TFormSummator::SumClearBtnClick()
{
    FModel.Clear();
    ShowSum();
}

void TFormSummator::SumCopyBtnClick()
{
    const QString text = FModel.ClipboardText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

// The side windows are asked by the object name set in the constructor; when none comes back, null
// is returned and nothing is shown.
TFormSummator *ShowSummator(TQuarvelForm &mainForm, TAppLED &led)
{
    const QString name = QStringLiteral("FormSummator");
    auto *window = mainForm.SideWindows().Window<TFormSummator>(name);
    if (window) {
        window->ShowSummator(mainForm, led);
        mainForm.SideWindows().Show(name);
    }
    return window;
}
