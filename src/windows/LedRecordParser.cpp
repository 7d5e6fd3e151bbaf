#include "windows/LedRecordParser.h"

#include "library/QuarvelLibrary.h"
#include "model/LEDClass.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

// Walks the line token by token.
class TTokenReader
{
public:
    TTokenReader(const QString &text, qsizetype position)
        : FText(text)
        , FPos(position)
    { }

    bool AtEnd() const { return FPos >= FText.size(); }

    // Skips spaces, takes the characters up to the next space and moves past it.
    QString Next()
    {
        while (FPos < FText.size() && FText[FPos] == u' ')
            ++FPos;
        const qsizetype start = FPos;
        while (FPos < FText.size() && FText[FPos] != u' ')
            ++FPos;
        const QString token = FText.mid(start, FPos - start);
        if (FPos < FText.size())
            ++FPos;
        return token;
    }

private:
    const QString &FText;
    qsizetype FPos;
};

// An optional sign and digits only. A value beyond 32 bits saturates, so that
// clamping still moves it to the nearest limit.
bool ReadWholeNumber(const QString &token, int64_t &value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == u'+' || token[i] == u'-')) {
        negative = token[i] == u'-';
        ++i;
    }
    if (i == token.size())
        return false;
    int64_t magnitude = 0;
    for (; i < token.size(); ++i) {
        const char16_t c = token[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        if (magnitude <= int64_t(kIntMax))
            magnitude = magnitude * 10 + (c - u'0');
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

int32_t ToInt32(double v)
{
    if (!(v >= double(kIntMin)))
        return v > 0 ? kIntMax : kIntMin; // NaN lands low, never read as a limit
    if (v > double(kIntMax))
        return kIntMax;
    return int32_t(v);
}

// v limited to [lo, hi]: below lo it becomes the smallest whole number not
// below lo, then above hi it becomes hi truncated.
int32_t Clamp(int64_t v, double lo, double hi, bool &clamped)
{
    if (double(v) < lo) {
        v = ToInt32(std::ceil(lo));
        clamped = true;
    }
    if (double(v) > hi) {
        v = ToInt32(std::trunc(hi));
        clamped = true;
    }
    return int32_t(std::clamp<int64_t>(v, kIntMin, kIntMax));
}

// The "N*" prefix: digits immediately followed by "*". Returns the length
// taken, 0 when the line does not start with a count.
qsizetype ReadCountPrefix(const QString &text, int32_t &count)
{
    qsizetype i = 0;
    int64_t value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        value = std::min<int64_t>(value * 10 + (text[i].unicode() - u'0'), kIntMax);
        ++i;
    }
    if (i == 0 || i == text.size() || text[i] != u'*')
        return 0;
    count = std::max<int32_t>(int32_t(value), 1);
    return i + 1;
}

} // namespace

void ResetLedRecord(TLedRecord &record)
{
    record = TLedRecord();
}

bool RecordFound(const TLedRecord &record)
{
    return !record.Ident.isEmpty();
}

bool RecordHasBin(const TLedRecord &record)
{
    return RecordFound(record) && !record.BinName.isEmpty();
}

void ParseLedLine(const QString &text, TLED &work, TLedRecord &record)
{
    ResetLedRecord(record);
    QString line = text.trimmed();
    if (line.isEmpty())
        return;

    if (const qsizetype taken = ReadCountPrefix(line, record.LedCount)) {
        // "3* name" is as natural to type as "3*name": the name search must
        // not see the space, or it falls back to its loose match.
        qsizetype start = taken;
        while (start < line.size() && line[start] == u' ')
            ++start;
        line = line.mid(start);
    }

    int matched = 0;
    const TLedData *led = GlobalLibrary ? GlobalLibrary->LedLibrary.FindLEDFuzzy(line, true, matched) : nullptr;
    record.Error = led == nullptr;
    if (!led)
        return;

    record.Name = led->Name;
    record.Ident = led->Id;
    record.BinDefault = true;
    // The largest non-negative bin within the known range, the later of equals.
    const QString defaultBin = led->HighestKnownBinName();
    record.BinName = defaultBin;
    work.SetFamily(record.Ident);
    work.SetBin(defaultBin);

    record.Current = ToInt32(std::round(work.NominalCurrent()));
    record.CurrentNominal = record.Current > 0;
    // The range of one LED: the work LED's limits are for all its LEDs.
    const double minCurrent = work.MinCurrent() / work.Count();
    const double maxCurrent = work.MaxCurrent() / work.Count();
    record.CurrentMin = ToInt32(std::ceil(minCurrent));
    record.CurrentMax = ToInt32(std::trunc(maxCurrent));

    TTokenReader tokens(line, qsizetype(matched) + 1);
    if (tokens.AtEnd())
        return;
    record.BinGiven = true;
    record.BinDefault = false;
    const QString bin = tokens.Next();
    if (bin == u"*") {
        record.BinName = defaultBin;
        record.Error = defaultBin.isEmpty();
    } else {
        TBinInfo info;
        record.BinName = led->FindBinLoose(bin, info) ? info.Name : QString();
        record.Error = record.BinName.isEmpty();
    }

    if (tokens.AtEnd())
        return;
    int64_t value = 0;
    if (!ReadWholeNumber(tokens.Next(), value)) {
        record.Error = true;
        return;
    }
    record.CurrentNominal = false;
    record.Current = Clamp(value, minCurrent, maxCurrent, record.CurrentClamped);
    record.CurrentGiven = true;

    const QString temp = tokens.Next().trimmed();
    if (temp.isEmpty() || !work.HasTempCurve())
        return;
    if (!ReadWholeNumber(temp, value)) {
        record.Error = true;
        return;
    }
    record.Temp = Clamp(value, work.MinTemp(), work.MaxTemp(), record.TempClamped);
    record.TempGiven = true;
}
