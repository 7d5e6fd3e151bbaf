#include "windows/LedIconControl.h"

#include "app/DebugMessages.h"
#include "model/LedClassApp.h"

#include <QPainter>

TLedIconControl::TLedIconControl(QWidget *parent)
    : QWidget(parent)
{
    resize(DefaultSize, DefaultSize);
}

TLedIconControl::~TLedIconControl()
{
    SetLED(nullptr);
}

void TLedIconControl::SetLED(TAppLED *led)
{
    if (FLED)
        FLED->RemoveChangeHandlers(this);
    FLED = led;
    if (FLED)
        FLED->AddChangeHandler(this, &TLedIconControl::LEDChanged);
    update();
}

void TLedIconControl::LEDChanged(TLED *led)
{
    if (led == FLED)
        update();
}

void TLedIconControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!FLED || !FLED->Data()) {
        DrawQuestionMark(painter);
        return;
    }
    try {
        FLED->DrawPicture(painter, (width() - FLED->PictureWidth()) / 2, (height() - FLED->PictureHeight()) / 2);
    } catch (const Exception &e) {
        // A picture that cannot be decoded is raised once by the cache and is
        // empty from then on; a paint handler has no one to raise it to.
        DebugMessage(QStringLiteral("TLedIconControl: ") + e.Message());
    }
}

void TLedIconControl::DrawQuestionMark(QPainter &painter)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(28);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("?"));
}
