#pragma once

// The curve file formats as a whole: their registration with the curve
// registry, and what their writers share.

class TSplineApprox;

// Registers the curve file classes with SplineFabric in the start-up order:
// TSplineXML, then TSplineBinary, so that the binary reader is tried first.
// Calling it again puts the two back in that order at the front.
void RegisterCurveFormats();

// Raises SplineException when the curve holds a value that no curve file can
// give back: a non-finite Epsilon, or a point with a non-finite X or Y.
void CheckCurveWritable(const TSplineApprox &curve);
