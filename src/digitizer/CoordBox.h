#pragma once

// The chart's coordinate box: two calibration pixels of the picture and the
// chart values they stand for, and the linear mappings between the two.

#include "app/Exceptions.h"

#include <QPoint>

// Raised by every mapping that needs a valid box while the box is not valid.
class ECustomAxisUndefined : public Exception
{
public:
    ECustomAxisUndefined();
};

struct TCoordBox
{
    int P1X = 0;
    int P1Y = 0;
    double V1X = 0;
    double V1Y = 0;
    int P2X = 0;
    int P2Y = 0;
    double V2X = 0;
    double V2Y = 0;

    // Both pixels and both values differ on each axis, and the values are finite.
    bool IsValid() const;
};

struct TChartValue
{
    double X = 0;
    double Y = 0;
};

// x = V1X + (px - P1X) / (P2X - P1X) * (V2X - V1X), y likewise.
TChartValue PixelToValue(const TCoordBox &box, QPoint pixel);
// px = P1X + Round((x - V1X) / (V2X - V1X) * (P2X - P1X)), py likewise.
QPoint ValueToPixel(const TCoordBox &box, double x, double y);
