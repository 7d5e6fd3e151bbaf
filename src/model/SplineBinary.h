#pragma once

// The compact binary curve file. Version 2: "ZTpl2", Epsilon (double), the
// point count (signed 32-bit), the x and y axis flags (one byte each), then one
// 48-byte record per point (X, Y, A, B, C, D as doubles). Version 1 ("ZTpl1")
// has no axis flags and means both axes linear. Little-endian throughout. The
// writer always produces version 2.

#include "model/SplineUnit.h"

#include <QString>

class TSplineBinary : public TSplineApprox
{
public:
    static QString ClassName() { return QStringLiteral("TSplineBinary"); }

    // Version 2 at the stream's position, records in storage order with the
    // coefficients as they stand. Raises SplineException for a curve carrying
    // a non-finite Epsilon or coordinate, before writing anything.
    void SaveToStream(QIODevice &stream) override;
    // Version 1 or 2 from the stream's position, points taken as stored (no
    // Epsilon check). Another magic, a file shorter than its header and count
    // announce, a count below 0 or above MaxPointCount, and a non-finite
    // Epsilon or coordinate raise SplineFileFormatException; the curve is
    // changed only once the whole file has been read and checked.
    void LoadFromStream(QIODevice &stream) override;

    static constexpr int RecordSize = 48;
    static constexpr int HeaderSizeV1 = 17;
    static constexpr int HeaderSizeV2 = 19;
    // Real curves hold a few dozen points; this bound (48 MB of records) only
    // stops a corrupt count from asking for gigabytes.
    static constexpr int MaxPointCount = 1000000;
};
