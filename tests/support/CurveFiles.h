#pragma once

// Helpers for the curve file tests: a builder for binary curve files byte by
// byte, streams over byte arrays, what a failed call raised, and inputs a
// reader must refuse as not its format.

#include "app/Exceptions.h"
#include "model/SplineUnit.h"

#include <QBuffer>
#include <QByteArray>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

// Little-endian pieces appended in order.
class TCurveBytes
{
public:
    explicit TCurveBytes(const QByteArray &magic = "ZTpl2")
        : FBytes(magic)
    { }
    TCurveBytes &Double(double v)
    {
        char le[8];
        qToLittleEndian(v, le);
        FBytes.append(le, 8);
        return *this;
    }
    TCurveBytes &Int(qint32 v)
    {
        char le[4];
        qToLittleEndian(v, le);
        FBytes.append(le, 4);
        return *this;
    }
    TCurveBytes &Byte(char v)
    {
        FBytes += v;
        return *this;
    }
    // A whole record: X, Y and the four coefficients.
    TCurveBytes &Record(double x, double y, double a = 0, double b = 0, double c = 0, double d = 0)
    {
        for (double v : { x, y, a, b, c, d })
            Double(v);
        return *this;
    }
    TCurveBytes &Raw(const QByteArray &bytes)
    {
        FBytes += bytes;
        return *this;
    }
    const QByteArray &Bytes() const { return FBytes; }
    operator QByteArray() const { return FBytes; }

private:
    QByteArray FBytes;
};

// A read-only stream over a copy of the bytes.
class TByteStream : public QBuffer
{
public:
    explicit TByteStream(const QByteArray &bytes)
    {
        setData(bytes);
        open(QIODevice::ReadOnly);
    }
};

// What a failed call raised: the exception's class and message.
struct TRaised
{
    bool Any = false;
    bool Format = false; // a SplineFileFormatException
    QString Message;
};

inline TRaised Raised(const std::function<void()> &call)
{
    try {
        call();
    } catch (const SplineFileFormatException &e) {
        return { true, true, e.Message() };
    } catch (const Exception &e) {
        return { true, false, e.Message() };
    }
    return {};
}

// What SaveToStream writes.
inline QByteArray SavedBytes(TSplineApprox &curve)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    curve.SaveToStream(buffer);
    return buffer.data();
}

// An input a reader refuses with a format error, and the message it gives.
struct TForeignInput
{
    const char *Name;
    QByteArray Bytes;
    QString Message;
};

inline void ExpectFormatError(TSplineApprox &curve, const TForeignInput &input)
{
    TByteStream stream(input.Bytes);
    const TRaised raised = Raised([&] { curve.LoadFromStream(stream); });
    EXPECT_TRUE(raised.Format) << input.Name;
    EXPECT_EQ(raised.Message, input.Message) << input.Name;
}
