#include "model/SplineFormats.h"

#include "model/SplineBinary.h"
#include "model/SplineFab.h"
#include "model/SplineXML.h"

#include <cmath>

#include <QCoreApplication>

void RegisterCurveFormats()
{
    // Each registration goes to the front: the binary reader, registered
    // last, is tried first, and its cheap magic test refuses XML at once.
    SplineFabric::Register<TSplineXML>();
    SplineFabric::Register<TSplineBinary>();
}

void CheckCurveWritable(const TSplineApprox &curve)
{
    if (!std::isfinite(curve.Epsilon()))
        throw SplineException(
            QCoreApplication::translate("SplineFormats", "Сплайн нельзя записать: недопустимое значение epsilon (%1)!").arg(curve.Epsilon()));
    for (int i = 0; i < curve.Count(); ++i)
        if (!std::isfinite(curve.PointX(i)) || !std::isfinite(curve.PointY(i)))
            throw SplineException(QCoreApplication::translate("SplineFormats", "Сплайн нельзя записать: недопустимая координата точки %1 (%2; %3)!")
                                      .arg(i + 1)
                                      .arg(curve.PointX(i))
                                      .arg(curve.PointY(i)));
}
