#pragma once

// The XML curve file: root element "spline" with the attributes "epsylon",
// "x-log" and "y-log", and children "point" (x, y in inner coordinates),
// "x-min" and "x-max" (value, outer coordinates; read only, never written).

#include "model/SplineUnit.h"

#include <QString>

class TSplineXML : public TSplineApprox
{
public:
    static QString ClassName() { return QStringLiteral("TSplineXML"); }

    // The root with its three attributes and one "point" per stored point, in
    // storage order, written by the document model at the stream's position.
    // Raises SplineException, before writing anything, for a curve carrying a
    // value no file could give back: a non-finite Epsilon or coordinate, or
    // one whose 15-digit text lies beyond the range of a double.
    void SaveToStream(QIODevice &stream) override;
    // Reads the rest of the stream as an XML document. No root name: format
    // error "Неверный формат!"; another root than "spline": "Неверный формат
    // XML!". Points are added as AddPoint adds them, so one closer than
    // Epsilon in x to an earlier one is dropped. A number that does not
    // convert raises the document model's EConvertError. The curve is changed
    // only once the whole document has been read.
    void LoadFromStream(QIODevice &stream) override;
};
