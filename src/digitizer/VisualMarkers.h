#pragma once

// How the digitizer's markers look and where they can be hit, without the
// widget: drawing goes to any QPainter (the control paints into a QImage, the
// surface on which the XOR pen works).

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringView>

#include <cstdint>

class QPainter;

struct TMarkerStyle
{
    uint8_t PointType = 0; // 1 square, 2 cross, 3 guide lines, 4 ellipse, 5 and 6 calibration points
    int Size = 5; // half the side of the marker box
    int PenWidth = 3;
    QColor Color = Qt::white;
    bool XorMode = true;
};

// Draws one marker at the screen point; `client` is the control's client
// rectangle (the guide lines reach its left and bottom edges). The labels are
// drawn only for the calibration points (types 5 and 6), in the painter's
// current font and text colour.
void DrawMarker(QPainter &canvas, const TMarkerStyle &style, QPoint at, const QRect &client,
    const QString &labelX = QString(), const QString &labelY = QString());

// The mouse lies in the box of +-size around the marker: its left and top
// edges count as inside, its right and bottom edges do not.
bool MarkerHit(int size, QPoint marker, QPoint mouse);

// A calibration label: the general format when the pattern is empty.
QString FormatMarkerLabel(double value, QStringView labelFormat);
