#pragma once

// The small picture of an LED: its picture from the data container, centred,
// or a grey question mark when the LED has no library record. Repaints
// whenever the LED it shows changes.

#include <QWidget>

class TAppLED;
class TLED;

class TLedIconControl : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DefaultSize = 50;

    explicit TLedIconControl(QWidget *parent = nullptr);
    // Unsubscribes from the LED it shows.
    ~TLedIconControl() override;

    // Stops following the LED shown so far and follows this one (not owned;
    // it must outlive the control, or be replaced first). Null shows the
    // question mark.
    void SetLED(TAppLED *led);
    TAppLED *LED() const { return FLED; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void LEDChanged(TLED *led);
    void DrawQuestionMark(QPainter &painter);

    TAppLED *FLED = nullptr;
};
