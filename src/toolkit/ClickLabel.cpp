/*
 * Label that emits clicked when a left-button release lands inside it, and can take a blue,
 * underlined, hand-cursor link style.
 */
#include "toolkit/ClickLabel.h"

#include <QMouseEvent>

TClickLabel::TClickLabel(QWidget *parent)
    : QLabel(parent)
{
}

TClickLabel::TClickLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
}

void TClickLabel::SetLinkStyle()
{
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QPalette blue = palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    setPalette(blue);
    setCursor(Qt::PointingHandCursor);
}

void TClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that ends outside the label is a cancelled click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    // Passed on so QLabel's own release handling still runs.
    QLabel::mouseReleaseEvent(event);
}
