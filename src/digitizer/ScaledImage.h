#pragma once

// The zoomable, pannable picture control of the curve digitizer. The zoom,
// the pan and their mappings live in TScaledView, the scaling in
// TSmartScaler; this widget wires them to the mouse and paints.
//
// Wheel: zoom by 2^0.1 per step (120 units; a fine wheel's smaller units
// add up) with the picture point under the mouse fixed. Middle button: pan,
// drawn fast while it moves and at full quality on release. Each paint is
// composed in a QImage, so markers can be drawn with an XOR pen.

#include "digitizer/ScaledView.h"
#include "digitizer/SmartScaler.h"

#include <QImage>
#include <QWidget>

#include <functional>

class TScaledImage : public QWidget
{
    Q_OBJECT

public:
    explicit TScaledImage(QWidget *parent = nullptr);
    ~TScaledImage() override;

    float Zoom() const { return FView.Zoom(); }
    double OffsetX() const { return FView.OffsetX(); }
    double OffsetY() const { return FView.OffsetY(); }
    // Repaints when the zoom changed; kept within [MinZoom, MaxZoom].
    void SetZoom(float zoom);
    void SetOffset(double x, double y);

    QPoint ImageToScreen(QPoint picture) const { return FView.ImageToScreen(picture); }
    QPoint ScreenToImage(QPoint screen) const { return FView.ScreenToImage(screen); }

    const QImage &Picture() const { return FPicture; }
    // Takes the picture (as a 32-bit bitmap) and repaints.
    void SetPicture(const QImage &picture);
    // Reads the picture, its format recognised by content. A picture that
    // cannot be read raises the reader's error and leaves the control's
    // picture as it was.
    virtual void LoadFromFile(const QString &fileName);
    // Writes the picture in the format named by the extension.
    virtual void SaveToFile(const QString &fileName);
    // Empties the picture.
    virtual void Clear();

    // Drops the scaler's cache and asks for a paint.
    void Repaint();

    bool Panning() const { return FView.Panning(); }
    bool LeftButtonDown() const { return FLeftButtonDown; }
    TSmartScaler &Scaler() { return FScaler; }

    // A loupe beside the cursor showing the picture at four times the zoom,
    // with a cross-hair on the pixel under the cursor.
    void SetMagnifier(bool on);
    bool Magnifier() const { return FMagnifier; }

    // Called while painting: stage 0 over the picture, stage 1 over the markers.
    std::function<void(TScaledImage *sender, QPainter &canvas, int stage)> OnPaintLayer;
    // A mouse press that the control did not take for itself (not the middle
    // button, not a marker hit).
    std::function<void(TScaledImage *sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos)>
        OnMouseDown;

protected:
    // Stage 1 of OnPaintLayer; descendants draw their marks first.
    virtual void PaintOverlay(QPainter &canvas);

    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

    // The press as an ordinary mouse-down event.
    void MouseDown(QMouseEvent *event);
    void SetLeftButtonDown(bool down) { FLeftButtonDown = down; }

private:
    void PaintMagnifier(QPainter &canvas);

    TScaledView FView;
    bool FLeftButtonDown = false;
    QImage FPicture;
    TSmartScaler FScaler;
    QImage FFrame; // the paint is composed here
    int FWheelRemainder = 0;
    bool FMagnifier = false;
    QPoint FMouse { -1, -1 };
};
