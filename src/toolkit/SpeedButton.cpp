#include "toolkit/SpeedButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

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

void TSpeedButton::paintEvent(QPaintEvent *event)
{
    if (icon().isNull() || toolButtonStyle() != Qt::ToolButtonIconOnly) {
        QToolButton::paintEvent(event);
        return;
    }
    // The style would shrink the glyph to fit narrow buttons and blur it: the
    // panel comes from the style, the glyph is drawn at its own size, centred.
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.icon = QIcon();
    option.text.clear();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    const QIcon::Mode mode = !isEnabled()          ? QIcon::Disabled
        : (option.state & QStyle::State_MouseOver) ? QIcon::Active
                                                   : QIcon::Normal;
    const QPixmap glyph = icon().pixmap(iconSize(), devicePixelRatioF(), mode, isChecked() ? QIcon::On : QIcon::Off);
    const QSizeF size = glyph.deviceIndependentSize();
    painter.drawPixmap(QPoint(int(width() - size.width()) / 2, int(height() - size.height()) / 2), glyph);
}
