/*
 * Maps between picture pixels and chart values linearly through the box's two calibration points.
 * Every mapping checks the box first and raises ECustomAxisUndefined while it is not valid.
 */
#include "digitizer/CoordBox.h"

#include "digitizer/ScaledView.h"

#include <cmath>

ECustomAxisUndefined::ECustomAxisUndefined()
    : Exception(QStringLiteral("coord box undefined!"))
{ }

bool TCoordBox::IsValid() const
{
    // A value that is not finite would make every mapping NaN.
    return P1X != P2X && P1Y != P2Y && V1X != V2X && V1Y != V2Y && std::isfinite(V1X) && std::isfinite(V2X)
        && std::isfinite(V1Y) && std::isfinite(V2Y);
}

// Example: pixels 10 and 110 standing for 0 and 50 put pixel 60 at 0 + 50 / 100 * 50 = 25.
TChartValue PixelToValue(const TCoordBox &box, QPoint pixel)
{
    if (!box.IsValid())
        throw ECustomAxisUndefined();
    return { box.V1X + double(pixel.x() - box.P1X) / double(box.P2X - box.P1X) * (box.V2X - box.V1X),
        box.V1Y + double(pixel.y() - box.P1Y) / double(box.P2Y - box.P1Y) * (box.V2Y - box.V1Y) };
}

QPoint ValueToPixel(const TCoordBox &box, double x, double y)
{
    if (!box.IsValid())
        throw ECustomAxisUndefined();
    // The inverse of PixelToValue: with the same box, 25 maps back to 10 + 0.5 * 100 = 60, the
    // fraction of a pixel being rounded half to even.
    return { box.P1X + RoundHalfEven((x - box.V1X) / (box.V2X - box.V1X) * double(box.P2X - box.P1X)),
        box.P1Y + RoundHalfEven((y - box.V1Y) / (box.V2Y - box.V1Y) * double(box.P2Y - box.P1Y)) };
}
