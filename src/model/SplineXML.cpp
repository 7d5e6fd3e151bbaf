#include "model/SplineXML.h"

#include "library/XMLSimpleParse.h"
#include "model/SplineFormats.h"

#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include <QCoreApplication>

namespace {

// The x values accepted so far, with AddPoint's rule: an x closer than Epsilon
// to an accepted one is refused. The nearest accepted x on either side decides,
// so a long file costs O(n log n) instead of AddPoint's O(n²).
class TAcceptedX
{
public:
    explicit TAcceptedX(double epsilon)
        : FEpsilon(epsilon)
    { }

    bool Accept(double x)
    {
        if (!(FEpsilon > 0))
            return true; // no distance is below 0: AddPoint keeps every point
        const auto above = FAccepted.lower_bound(x);
        if (above != FAccepted.end() && std::abs(*above - x) < FEpsilon)
            return false;
        if (above != FAccepted.begin() && std::abs(*std::prev(above) - x) < FEpsilon)
            return false;
        FAccepted.insert(above, x);
        return true;
    }

private:
    double FEpsilon;
    std::set<double> FAccepted;
};

// A number attribute as the document model writes it, refused when that text
// would not read back: 15 significant digits round the largest doubles beyond
// the range of a double.
void SetNumber(TXMLDoc &node, const QString &name, double value)
{
    const QString text = XMLFloatToStr(value);
    double back = 0;
    if (!TryXMLStrToFloat(text, back))
        throw SplineException(
            QCoreApplication::translate("SplineXML", "Сплайн нельзя записать в XML: число %1 вне допустимого диапазона!").arg(text));
    node.SetAttribute(name, text);
}

} // namespace

void TSplineXML::SaveToStream(QIODevice &stream)
{
    CheckCurveWritable(*this);
    TXMLDoc doc;
    doc.Kind = nkElement;
    doc.Name = QStringLiteral("spline");
    SetNumber(doc, QStringLiteral("epsylon"), Epsilon());
    doc.SetAttributeB(QStringLiteral("x-log"), XLog());
    doc.SetAttributeB(QStringLiteral("y-log"), YLog());
    for (int i = 0; i < Count(); ++i) {
        TXMLDoc *point = doc.AddElement(QStringLiteral("point"));
        SetNumber(*point, QStringLiteral("x"), PointX(i));
        SetNumber(*point, QStringLiteral("y"), PointY(i));
    }
    doc.SaveToStream(stream);
}

void TSplineXML::LoadFromStream(QIODevice &stream)
{
    // The rest of the stream, as the document model would read it; an empty
    // rest is no document at all and needs no parsing.
    const QByteArray bytes = stream.readAll();
    if (bytes.isEmpty())
        throw SplineFileFormatException(QCoreApplication::translate("SplineXML", "Неверный формат!"));
    TXMLDoc doc;
    doc.LoadFromBytes(bytes);
    if (doc.Name.isEmpty())
        throw SplineFileFormatException(QCoreApplication::translate("SplineXML", "Неверный формат!"));
    // The reader lower-cases element names, so "Spline" arrives as "spline".
    if (doc.Name != u"spline")
        throw SplineFileFormatException(QCoreApplication::translate("SplineXML", "Неверный формат XML!"));

    const double epsilon = doc.GetAttributeF(u"epsylon");
    const bool xLog = doc.GetAttributeB(u"x-log");
    const bool yLog = doc.GetAttributeB(u"y-log");
    std::vector<TSplinePoint> points;
    TAcceptedX accepted(epsilon);
    std::optional<double> xMin;
    std::optional<double> xMax;
    for (int i = 0; i < doc.ChildCount(); ++i) {
        const TXMLDoc *node = doc.Child(i);
        if (node->IsNamed(u"point")) {
            TSplinePoint p;
            p.X = node->GetAttributeF(u"x");
            p.Y = node->GetAttributeF(u"y");
            if (accepted.Accept(p.X))
                points.push_back(p);
        } else if (node->IsNamed(u"x-min")) {
            xMin = node->GetAttributeF(u"value");
        } else if (node->IsNamed(u"x-max")) {
            xMax = node->GetAttributeF(u"value");
        }
    }

    // The whole document has been read: only now does the curve change.
    Clear();
    SetEpsilon(epsilon);
    SetXLog(xLog);
    SetYLog(yLog);
    SetHasXMin(false);
    SetHasXMax(false);
    if (xMin)
        SetXMinValue(*xMin);
    if (xMax)
        SetXMaxValue(*xMax);
    for (const TSplinePoint &p : points)
        AppendStoredPoint(p);
}
