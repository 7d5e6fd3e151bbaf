#include "windows/QuarvelCtrls.h"

#include "app/DebugMessages.h"
#include "library/QVContainer.h"

#include <QMouseEvent>
#include <QPainter>

#include <exception>

namespace {

// A tag picture that cannot be decoded raises once, on first use; the tags
// panel is no place to report it, so the tag is simply not drawn.
QSize TagImageSize(int tagIndex)
{
    try {
        return QSize(TagImageWidth(tagIndex), TagImageHeight(tagIndex));
    } catch (const std::exception &error) {
        DebugMessage(QStringLiteral("Tag image %1: %2").arg(tagIndex).arg(QString::fromUtf8(error.what())));
    }
    return QSize(0, 0);
}

} // namespace

TQVTagControl::TQVTagControl(QWidget *owner, int tagIndex)
    : QWidget(owner)
    , FTagIndex(tagIndex)
{
    setFixedSize(TagImageSize(tagIndex));
    setCursor(Qt::PointingHandCursor);
    // The picture alone may not say what the tag means.
    if (GlobalLibrary && tagIndex >= 0 && size_t(tagIndex) < GlobalLibrary->TagsLibrary.Tags.size())
        setToolTip(GlobalLibrary->TagsLibrary.Tags[size_t(tagIndex)].Caption);
}

void TQVTagControl::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    int x = 0;
    DrawTagImage(FTagIndex, painter, TagOpacity, 0, x);
}

void TQVTagControl::mousePressEvent(QMouseEvent *event)
{
    FPressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TQVTagControl::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    FPressed = false;
    event->accept();
    if (click)
        emit clicked(FTagIndex);
}
