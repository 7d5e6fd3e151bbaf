#include "model/SplineBinary.h"

#include "model/SplineFormats.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr qint64 MagicSize = 5;
const QByteArray MagicV1 = QByteArrayLiteral("ZTpl1");
const QByteArray MagicV2 = QByteArrayLiteral("ZTpl2");
// Records are read in chunks, so memory follows the data actually present,
// never a count announced by a corrupt header.
constexpr qint64 ChunkRecords = 4096;

// Up to size bytes; fewer only where the data ends.
QByteArray ReadUpTo(QIODevice &stream, qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const qint64 got = stream.read(bytes.data() + done, size - done);
        if (got <= 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

[[noreturn]] void Corrupt(const QString &what)
{
    throw SplineFileFormatException(QCoreApplication::translate("SplineBinary", "Сплайн повреждён: ") + what + u'!');
}

// The bytes the reader needs next, or a format error when the data ends first.
QByteArray ReadExactly(QIODevice &stream, qint64 size)
{
    QByteArray bytes = ReadUpTo(stream, size);
    if (bytes.size() < size)
        Corrupt(QCoreApplication::translate("SplineBinary", "данные кончаются раньше, чем объявлено в заголовке"));
    return bytes;
}

double DoubleAt(const char *p)
{
    return qFromLittleEndian<double>(p);
}

void AppendDouble(QByteArray &bytes, double value)
{
    char le[sizeof value];
    qToLittleEndian(value, le);
    bytes.append(le, sizeof le);
}

} // namespace

void TSplineBinary::SaveToStream(QIODevice &stream)
{
    CheckCurveWritable(*this);
    QByteArray bytes;
    bytes.reserve(HeaderSizeV2 + qsizetype(Count()) * RecordSize);
    bytes += MagicV2;
    AppendDouble(bytes, Epsilon());
    char count[4];
    qToLittleEndian(qint32(Count()), count);
    bytes.append(count, sizeof count);
    bytes += char(XLog() ? 1 : 0);
    bytes += char(YLog() ? 1 : 0);
    for (int i = 0; i < Count(); ++i) {
        const TSplinePoint &p = Point(i);
        for (double v : { p.X, p.Y, p.A, p.B, p.C, p.D })
            AppendDouble(bytes, v);
    }
    if (stream.write(bytes) != bytes.size())
        throw SplineException(QCoreApplication::translate("SplineBinary", "Не удалось записать сплайн: ") + stream.errorString());
}

void TSplineBinary::LoadFromStream(QIODevice &stream)
{
    const QByteArray magic = ReadUpTo(stream, MagicSize);
    if (magic != MagicV1 && magic != MagicV2)
        throw SplineFileFormatException(QCoreApplication::translate("SplineBinary", "Неизвестный формат сплайна!"));
    const bool version2 = magic == MagicV2;

    const QByteArray header = ReadExactly(stream, (version2 ? HeaderSizeV2 : HeaderSizeV1) - MagicSize);
    const double epsilon = DoubleAt(header.constData());
    const qint32 count = qFromLittleEndian<qint32>(header.constData() + 8);
    // Version 1 knows only linear axes; in version 2 any non-zero byte is yes.
    const bool xLog = version2 && header[12] != 0;
    const bool yLog = version2 && header[13] != 0;
    if (!std::isfinite(epsilon))
        Corrupt(QCoreApplication::translate("SplineBinary", "недопустимое значение epsilon (%1)").arg(epsilon));
    if (count < 0 || count > MaxPointCount)
        Corrupt(QCoreApplication::translate("SplineBinary", "недопустимое число точек (%1)").arg(count));

    // The coefficients are taken as stored: the curve recomputes them before
    // it uses them. Only X and Y must be numbers the curve can work with.
    std::vector<TSplinePoint> points;
    points.reserve(size_t(std::min<qint64>(count, ChunkRecords)));
    for (qint64 left = count; left > 0;) {
        const qint64 n = std::min(left, ChunkRecords);
        const QByteArray chunk = ReadExactly(stream, n * RecordSize);
        for (qint64 r = 0; r < n; ++r) {
            const char *record = chunk.constData() + r * RecordSize;
            TSplinePoint p;
            double *fields[] = { &p.X, &p.Y, &p.A, &p.B, &p.C, &p.D };
            for (size_t f = 0; f < std::size(fields); ++f)
                *fields[f] = DoubleAt(record + f * sizeof(double));
            if (!std::isfinite(p.X) || !std::isfinite(p.Y))
                Corrupt(QCoreApplication::translate("SplineBinary", "недопустимая координата точки %1 (%2; %3)")
                            .arg(points.size() + 1)
                            .arg(p.X)
                            .arg(p.Y));
            points.push_back(p);
        }
        left -= n;
    }

    // The whole file has been read and checked: only now does the curve change.
    Clear();
    SetEpsilon(epsilon);
    SetXLog(xLog);
    SetYLog(yLog);
    for (const TSplinePoint &p : points)
        AppendStoredPoint(p);
}
