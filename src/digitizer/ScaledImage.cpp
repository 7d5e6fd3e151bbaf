/*
 * Shows a picture under a zoom and pan, composing each paint in an off-screen frame before one
 * copy to the widget. Pictures are converted to RGB32 or premultiplied ARGB32 on entry, and each
 * picture or view change goes through Repaint, which clears the scaler's cache first. A paint
 * fills the background, draws the scaler's output for the visible area, then stage 0 of
 * OnPaintLayer, the overlay, and the loupe. Wheel steps and middle-button drags drive the view;
 * other presses reach OnMouseDown.
 */
#include "digitizer/ScaledImage.h"

#include "app/FileStreamW.h"
#include "library/BitmapLoader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

// One notch of an ordinary wheel.
constexpr int WheelStep = 120;
// Odd, so the loupe has a middle row and column for the cross-hair.
constexpr int LoupeSide = 121;
constexpr int LoupeZoom = 4;

} // namespace

TScaledImage::TScaledImage(QWidget *parent)
    : QWidget(parent)
{
    // StrongFocus lets both clicks and Tab give the control keyboard focus.
    setFocusPolicy(Qt::StrongFocus);
    // Every pixel is painted from the composed frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

TScaledImage::~TScaledImage() = default;

void TScaledImage::SetZoom(float zoom)
{
    // Repaints only when the view reports a change, so a clamped or equal zoom costs no paint.
    if (FView.SetZoom(zoom))
        Repaint();
}

void TScaledImage::SetOffset(double x, double y)
{
    FView.SetOffset(x, y);
    Repaint();
}

void TScaledImage::SetPicture(const QImage &picture)
{
    // The stored picture is thus always one of two 32-bit formats, whatever was given.
    FPicture = picture.hasAlphaChannel() ? picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                         : picture.convertToFormat(QImage::Format_RGB32);
    Repaint();
}

void TScaledImage::LoadFromFile(const QString &fileName)
{
    TFileStreamW stream(fileName, fmOpenRead | fmShareDenyWrite);
    // The loader fills a copy; if it throws, SetPicture is never reached and FPicture stays as it
    // was.
    QImage picture = FPicture;
    LoadBitmapFromStream(picture, stream, ifUnknown);
    SetPicture(picture);
}

void TScaledImage::SaveToFile(const QString &fileName)
{
    SaveBitmapToFile(FPicture, fileName);
}

void TScaledImage::Clear()
{
    FPicture = QImage();
    Repaint();
}

void TScaledImage::Repaint()
{
    // Forgetting first makes the next paint rescale instead of reusing output made for an old
    // picture or view.
    FScaler.Forget();
    update();
}

void TScaledImage::SetMagnifier(bool on)
{
    FMagnifier = on;
    // Mouse tracking delivers moves with no button pressed, which the loupe needs to follow the
    // cursor.
    setMouseTracking(on);
    update();
}

void TScaledImage::PaintOverlay(QPainter &canvas)
{
    if (OnPaintLayer)
        OnPaintLayer(this, canvas, 1);
}

void TScaledImage::paintEvent(QPaintEvent *)
{
    const QSize client = size();
    if (client.isEmpty())
        return;
    // Reallocated only when the client size changes; the fill below overwrites the old contents.
    if (FFrame.size() != client)
        FFrame = QImage(client, QImage::Format_RGB32);
    {
        QPainter canvas(&FFrame);
        canvas.fillRect(rect(), palette().color(backgroundRole()));
        if (!FPicture.isNull()) {
            FScaler.Scale(FPicture, FView.VisibleArea(client), FView.Panning(), client.height(), client.width());
            if (!FScaler.Output().isNull())
                canvas.drawImage(FScaler.OutputRect().topLeft(), FScaler.Output());
        }
        canvas.setPen(palette().color(foregroundRole()));
        canvas.setFont(font());
        if (OnPaintLayer)
            OnPaintLayer(this, canvas, 0);
        PaintOverlay(canvas);
        if (FMagnifier)
            PaintMagnifier(canvas);
    }
    // Copied after the block has closed the frame's painter, so every layer is finished.
    QPainter(this).drawImage(0, 0, FFrame);
}

void TScaledImage::PaintMagnifier(QPainter &canvas)
{
    // After the cursor leaves, FMouse is (-1, -1), which fails the contains test and hides the
    // loupe.
    if (FPicture.isNull() || !rect().contains(FMouse))
        return;
    // Beside the cursor, on the side where it fits.
    QPoint corner = FMouse + QPoint(16, 16);
    // Example: at width 400 and mouse x 300, corner x 316 plus 121 overflows, so the loupe moves
    // to 300 - 16 - 121 = 163, left of the cursor.
    if (corner.x() + LoupeSide > width())
        corner.rx() = FMouse.x() - 16 - LoupeSide;
    if (corner.y() + LoupeSide > height())
        corner.ry() = FMouse.y() - 16 - LoupeSide;
    const QRect loupe(corner, QSize(LoupeSide, LoupeSide));

    // The picture pixels around the one under the cursor, each a square of
    // scale x scale screen pixels, the cursor's pixel in the middle.
    const double scale = double(FView.Zoom()) * LoupeZoom;
    const QPoint centre = ScreenToImage(FMouse);
    const double halfSpan = LoupeSide / 2.0 / scale;
    // Adding 0.5 centres the span on the middle of the cursor's pixel rather than on its top-left
    // corner.
    const QRectF source(centre.x() + 0.5 - halfSpan, centre.y() + 0.5 - halfSpan, 2 * halfSpan, 2 * halfSpan);
    canvas.save();
    canvas.setClipRect(loupe);
    canvas.fillRect(loupe, palette().color(backgroundRole()));
    // With smoothing off each picture pixel stays a hard-edged square.
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    canvas.drawImage(QRectF(loupe), FPicture, source);
    const QPoint mid = loupe.center();
    // XOR keeps the cross-hair visible over any colour beneath it.
    canvas.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    canvas.setPen(QPen(Qt::white, 1));
    canvas.drawLine(loupe.left(), mid.y(), loupe.right(), mid.y());
    canvas.drawLine(mid.x(), loupe.top(), mid.x(), loupe.bottom());
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    canvas.setClipping(false);
    canvas.setPen(QPen(palette().color(QPalette::WindowText), 1));
    canvas.drawRect(loupe.adjusted(0, 0, -1, -1));
    canvas.restore();
}

void TScaledImage::wheelEvent(QWheelEvent *event)
{
    const QPoint mouse = event->position().toPoint();
    if (!rect().contains(mouse)) {
        event->ignore();
        return;
    }
    // Smaller deltas carry over: three events of 50 give 150, one step, and keep 30. Truncating
    // division treats negative deltas alike.
    FWheelRemainder += event->angleDelta().y();
    const int steps = FWheelRemainder / WheelStep;
    FWheelRemainder -= steps * WheelStep;
    if (steps != 0 && FView.WheelZoom(mouse, steps))
        Repaint();
    // Accepted even without a whole step, so the event does not pass on to the parent.
    event->accept();
}

void TScaledImage::MouseDown(QMouseEvent *event)
{
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->modifiers(), event->position().toPoint());
}

void TScaledImage::mousePressEvent(QMouseEvent *event)
{
    // A middle press starts a pan and is never reported through OnMouseDown.
    if (event->button() == Qt::MiddleButton) {
        setFocus(Qt::MouseFocusReason);
        FView.BeginPan(event->position().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton)
        FLeftButtonDown = true;
    MouseDown(event);
}

void TScaledImage::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint mouse = event->position().toPoint();
    if (FView.PanMove(mouse))
        Repaint();
    // Only a changed position repaints, and only while the loupe is on.
    if (FMagnifier && mouse != FMouse) {
        FMouse = mouse;
        update();
    }
}

void TScaledImage::mouseReleaseEvent(QMouseEvent *event)
{
    // The Repaint after EndPan draws the view outside panning mode.
    if (event->button() == Qt::MiddleButton && FView.Panning()) {
        FView.EndPan();
        Repaint();
    }
    if (event->button() == Qt::LeftButton)
        FLeftButtonDown = false;
    // Every release takes the focus, so keyboard input follows the last click.
    setFocus(Qt::MouseFocusReason);
}

void TScaledImage::leaveEvent(QEvent *event)
{
    if (FMagnifier) {
        FMouse = QPoint(-1, -1);
        update();
    }
    QWidget::leaveEvent(event);
}
