#include "toolkit/SpeedButton.h"

#include <algorithm>

namespace {

// Close to the classic speed buttons: a short pause, then a steady pace.
constexpr int RepeatDelayMs = 400;
constexpr int RepeatIntervalMs = 100;

} // namespace

TSpeedButton::TSpeedButton(QWidget *parent)
    : QToolButton(parent)
{
    Init();
}

TSpeedButton::TSpeedButton(const QIcon &glyph, QWidget *parent)
    : QToolButton(parent)
{
    Init();
    SetGlyph(glyph);
}

void TSpeedButton::Init()
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setAutoRepeatDelay(RepeatDelayMs);
    setAutoRepeatInterval(RepeatIntervalMs);
    // With auto-repeat on, Qt emits pressed() on the press and again at each
    // interval, and clicked() once more on the release: one signal per mode.
    connect(this, &QAbstractButton::pressed, this, [this] {
        if (FRepeat)
            OnClickList.Notify(this);
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!FRepeat)
            OnClickList.Notify(this);
    });
}

void TSpeedButton::SetGlyph(const QIcon &glyph)
{
    setIcon(glyph);
    // The glyph's own size: its smallest pixmap is the 1x one.
    const QList<QSize> sizes = glyph.availableSizes();
    if (!sizes.isEmpty())
        setIconSize(*std::min_element(sizes.begin(), sizes.end(),
            [](const QSize &a, const QSize &b) { return a.width() * a.height() < b.width() * b.height(); }));
}

void TSpeedButton::SetRepeatWhilePressed(bool repeat)
{
    FRepeat = repeat;
    setAutoRepeat(repeat);
}
