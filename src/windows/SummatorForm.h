#pragma once

// The summator: adds up the flux of several LEDs, each at the working point
// the main window had when it was added, for a luminaire built from different
// LEDs. It follows the main LED so that its add button always names the
// working point it would add. What it computes lives in SummatorModel.

#include "windows/LEDFollower.h"
#include "windows/SummatorModel.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TAppLED;
class TLED;
class TQuarvelForm;

class TFormSummator : public QWidget
{
    Q_OBJECT
public:
    TFormSummator(TQuarvelForm &mainForm, TAppLED &led, QWidget *owner);

    // Stores the main window and LED, follows the LED and refreshes the add
    // button (ShowSummator below also shows the window).
    void ShowSummator(TQuarvelForm &mainForm, TAppLED &led);
    const TSummatorModel &Model() const { return FModel; }

    QLabel *SumResult = nullptr;
    QPlainTextEdit *SumList = nullptr;
    QLineEdit *TargetEdit = nullptr; // the flux the luminaire is to reach
    QLabel *TargetResult = nullptr;
    QPushButton *SumAddBtn = nullptr;
    QPushButton *SumCopyBtn = nullptr;
    QPushButton *SumClearBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LEDChanged(TLED *led);
    void RefreshAddButton();
    void RefreshTarget();
    void ShowSum();
    void SumAddBtnClick();
    void SumClearBtnClick();
    void SumCopyBtnClick();
    QChar DecimalSeparator() const;

    QPointer<TQuarvelForm> FMainForm;
    TAppLED *FLED = nullptr;
    TSummatorModel FModel;
    TLEDFollower<TFormSummator> FFollower;
};

// Makes the summator when needed (through the main window's side windows) and shows it.
TFormSummator *ShowSummator(TQuarvelForm &mainForm, TAppLED &led);
