#pragma once

// The LED summary card: a one-page picture of the main LED's data (picture,
// name, flux of its lowest and highest known bins, current and voltage
// ranges, temperature behaviour, light distribution and tags) that the user
// can save as PNG, JPEG or BMP. It redraws whenever the main LED changes.
// What the card says comes from SummaryCard; this draws it.

#include "model/LedClassApp.h"
#include "windows/LEDFollower.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class TLED;

class TLEDSummary : public QWidget
{
    Q_OBJECT
public:
    static constexpr int CardWidth = 300;
    static constexpr int CardHeight = 510;
    static constexpr QRgb CardColor = 0xFFFFFBF0;
    // The save dialog's filter and default extension.
    static const char *const SaveFilter;

    TLEDSummary(TAppLED &led, QWidget *owner);

    // Stores the LED, follows it and redraws (ShowSummary below also shows the window).
    void ShowSummary(TAppLED &led);
    const QImage &Card() const { return FCard; }
    void Redraw();
    // Writes the card to the file in the format its extension names; false
    // (and the user told why) when it could not be written.
    bool SaveCard(const QString &fileName);

    // Asks for the file to save to, proposing a name; empty when cancelled.
    // Tests answer it.
    std::function<QString(const QString &proposed)> AskSaveName;
    // Tells the user why the card was not saved. Tests read it.
    std::function<void(const QString &text)> ShowError;

    QLabel *Img = nullptr;
    QPushButton *SaveSummary = nullptr;

private:
    void LEDChanged(TLED *led);
    void SaveSummaryClick();
    void DrawCard(QPainter &canvas);
    int DrawTitle(QPainter &canvas);

    TAppLED *FFollowed = nullptr;
    std::unique_ptr<TAppLED> FLED; // the card is computed on this copy
    QImage FCard;
    TLEDFollower<TLEDSummary> FFollower;
};

// Makes the summary window when needed (through the main window's side windows) and shows it.
class TQuarvelForm;
TLEDSummary *ShowSummary(TQuarvelForm &mainForm, TAppLED &led);
