#pragma once

// The LED check window: the data check report of the main LED as coloured
// text, rebuilt whenever that LED changes. The report itself comes from
// LedCheckReport. The module also offers the quick-entry parser and the raw
// curve file check, which live in targets without widgets so that they are
// used and tested without a GUI.

#include "model/LedClassApp.h"
#include "windows/LEDFollower.h"
#include "windows/LedCheckReport.h"
#include "windows/LedRecordParser.h"
#include "windows/RawCurveCheck.h"

#include <QWidget>

#include <memory>

class QTextEdit;
class TQuarvelForm;

class TLEDCheck : public QWidget
{
    Q_OBJECT
public:
    TLEDCheck(TAppLED &led, QWidget *owner);

    // Stores the LED, follows it (once, however often asked) and rebuilds
    // the report (ShowLEDCheck below also shows the window).
    void ShowLEDCheck(TAppLED &led);
    void Rebuild();

    QTextEdit *CheckResults = nullptr;

private:
    void LEDChanged(TLED *led);

    TAppLED *FFollowed = nullptr;
    std::unique_ptr<TAppLED> FLED; // the report runs on this copy
    TLEDFollower<TLEDCheck> FFollower;
};

// Makes the check window when needed (through the main window's side windows) and shows it.
TLEDCheck *ShowLEDCheck(TQuarvelForm &mainForm, TAppLED &led);
