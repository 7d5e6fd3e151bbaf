/*
 * Reads and writes the main window's last working point as one settings section. Names are stored
 * in Windows-1251 and numbers as plain text. Remember compares with FLast, so a point that has not
 * changed causes no write. RestoredBin and RestoredValue check what was read against the current
 * library record and input ranges.
 */
#include "windows/LastWorkingPoint.h"

#include "app/Settings.h"
#include "library/QuarvelLibrary.h"
#include "platform/CodePages.h"

#include <cmath>

namespace {

const QByteArray Section = "LastPoint";
const QByteArray LedKey = "LED";
const QByteArray BinKey = "Bin";
const QByteArray CurrentKey = "Current";
const QByteArray TempKey = "Temp";
const QByteArray UseTempKey = "UseTemp";

QByteArray NumberText(std::optional<double> value)
{
    // Written with "." whatever the user's separator, as the settings' numbers are.
    return value ? QByteArray::number(*value, 'g', 12) : QByteArray();
}

std::optional<double> ReadNumber(const QByteArray &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Empty or unparsable text, and infinities or NaN, all read as none.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<TWorkingPoint> TLastWorkingPoint::Read(TSettings *settings)
{
    if (!settings)
        return std::nullopt;
    TWorkingPoint point;
    point.LED = Platform::FromWin1251(settings->ReadString(Section, LedKey, {})).trimmed();
    // Without an LED name nothing else is read.
    if (point.LED.isEmpty())
        return std::nullopt;
    point.Bin = Platform::FromWin1251(settings->ReadString(Section, BinKey, {})).trimmed();
    point.Current = ReadNumber(settings->ReadString(Section, CurrentKey, {}));
    point.Temp = ReadNumber(settings->ReadString(Section, TempKey, {}));
    point.UseTemp = settings->ReadBool(Section, UseTempKey, false);
    return point;
}

void TLastWorkingPoint::SetBaseline(const TWorkingPoint &point)
{
    FLast = point;
}

void TLastWorkingPoint::Remember(TSettings *settings, const TWorkingPoint &point)
{
    // All five fields take part in the comparison; FLast changes only when a write happens.
    if (!settings || point.LED.isEmpty() || point == FLast)
        return;
    FLast = point;
    settings->WriteStrings(Section,
        {
            { LedKey, Platform::ToWin1251(point.LED) },
            { BinKey, Platform::ToWin1251(point.Bin) },
            { CurrentKey, NumberText(point.Current) },
            { TempKey, NumberText(point.Temp) },
            { UseTempKey, point.UseTemp ? "1" : "0" },
        });
}

QString RestoredBin(const TWorkingPoint &point, const TLedData &led)
{
    TBinInfo info;
    for (int i = 0; i < led.BinCount(); ++i) {
        led.BinInfoAt(i, info);
        // An empty stored bin never matches, and the first match in the record's bin order wins.
        if (!point.Bin.isEmpty() && info.Name.compare(point.Bin, Qt::CaseInsensitive) == 0)
            return info.Name;
    }
    return {};
}

std::optional<double> RestoredValue(std::optional<double> stored, double min, double max, double tolerance)
{
    // For a range of 10 to 700 and a tolerance of 1, a stored 700.5 is kept and 702 is dropped.
    if (!stored || *stored < min - tolerance || *stored > max + tolerance)
        return std::nullopt;
    return stored;
}
