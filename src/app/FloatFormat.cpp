/*
 * Formats numbers as decimal digit strings rather than by binary arithmetic. FloatToStr takes the
 * shortest round-trip scientific text from to_chars and lays it out in fixed or E notation.
 * FormatFloat reads the pattern for minimum and maximum digit counts. It then rounds the shortest
 * fixed text with RoundedDigits, trims and pads it to those counts, and wraps it in the pattern's
 * prefix and suffix. Rounding on the shortest text is why 0.125 becomes 0.13 with two decimals.
 * Non-finite values give NAN, INF or -INF in both paths.
 */
#include "app/FloatFormat.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

bool IsPlaceholder(QChar c)
{
    return c == u'0' || c == u'#';
}

QString NotFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// The digits of |value| in fixed notation, rounded half away from zero to
// `decimals` places: the shortest text that reads back as the value is
// rounded, so a value written as 0.125 rounds to 0.13 as a reader expects.
void RoundedDigits(double value, int decimals, std::string &integer, std::string &fraction)
{
    // Room for 309 integer digits plus the point and the shortest fraction.
    char buffer[400]; // the largest double has 309 integer digits
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::abs(value), std::chars_format::fixed);
    const std::string text(buffer, result.ptr);
    const size_t point = text.find('.');
    integer = text.substr(0, point);
    fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    // A fraction already within decimals is left as it stands and is not padded here.
    if (int(fraction.size()) <= decimals)
        return;
    // Only the first dropped digit decides. Example: fraction "125" with 2 decimals: '5' rounds up
    // to "13".
    const bool up = fraction[size_t(decimals)] >= '5';
    fraction.resize(size_t(decimals));
    if (!up)
        return;
    // Carry through the fraction, then the integer digits.
    for (size_t i = fraction.size(); i-- > 0;) {
        if (fraction[i] != '9') {
            ++fraction[i];
            return;
        }
        fraction[i] = '0';
    }
    for (size_t i = integer.size(); i-- > 0;) {
        if (integer[i] != '9') {
            ++integer[i];
            return;
        }
        integer[i] = '0';
    }
    // Every digit carried, for example 9.995 to 2 decimals: fraction "00", integer "9" becomes
    // "0", and a leading '1' gives "10.00".
    integer.insert(integer.begin(), '1');
}

// The shortest digits that read back as the value, written in fixed notation
// for decimal exponents from -4 to 14 and as "1.5E-5" or "1E20" beyond.
template<class T> QString ShortestText(T value, QChar decimalSeparator)
{
    if (!std::isfinite(value))
        return NotFinite(double(value));
    if (value == 0)
        return QStringLiteral("0");
    char buffer[64];
    // Shortest round-trip text such as "-1.5e-05"; negative is taken from its first character.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    const size_t e = text.find('e');
    const bool negative = text[0] == '-';
    std::string digits = text.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    // stoi accepts the sign, so "+02" gives 2 and "-05" gives -5.
    const int exponent = std::stoi(text.substr(e + 1));

    QString out = negative ? QStringLiteral("-") : QString();
    const auto append
        = [&out](const std::string &part) { out += QString::fromLatin1(part.data(), qsizetype(part.size())); };
    // Example: 1.5e-5 gives digits "15" and exponent -5, written "1.5E-5".
    if (exponent < -4 || exponent >= 15) {
        append(digits.substr(0, 1));
        if (digits.size() > 1) {
            out += decimalSeparator;
            append(digits.substr(1));
        }
        out += u'E';
        out += QString::number(exponent);
    } else if (exponent < 0) {
        out += u'0';
        out += decimalSeparator;
        // Example: 0.0005 has digits "5" and exponent -4: "0." then three zeros then "5".
        append(std::string(size_t(-exponent - 1), '0') + digits);
    } else {
        // Example: 1e14 has digits "1", padded to 15 digits; 123.25 has digits "12325", written
        // "123" then ".25".
        if (digits.size() < size_t(exponent) + 1)
            digits.append(size_t(exponent) + 1 - digits.size(), '0');
        append(digits.substr(0, size_t(exponent) + 1));
        if (digits.size() > size_t(exponent) + 1) {
            out += decimalSeparator;
            append(digits.substr(size_t(exponent) + 1));
        }
    }
    return out;
}

} // namespace

QChar SystemDecimalSeparator()
{
    // The default locale is the system's unless the interface language set one.
    const QString point = QLocale().decimalPoint();
    // A decimal point longer than one character falls back to ".".
    return point.size() == 1 ? point.at(0) : QChar(u'.');
}

QString FormatFloat(double value, QStringView pattern, QChar decimalSeparator)
{
    // The number part runs from the first to the last placeholder or point;
    // what stands before and after it is copied.
    qsizetype first = -1;
    qsizetype last = -1;
    // first and last bound the number span; the text outside it is copied.
    for (qsizetype i = 0; i < pattern.size(); ++i)
        if (IsPlaceholder(pattern[i]) || pattern[i] == u'.') {
            if (first < 0)
                first = i;
            last = i;
        }
    // With no placeholder or point, the whole pattern is a prefix to FloatToStr's text.
    if (first < 0)
        return pattern.toString() + FloatToStr(value, decimalSeparator);
    if (!std::isfinite(value))
        return NotFinite(value);

    const QStringView number = pattern.mid(first, last - first + 1);
    const qsizetype point = number.indexOf(u'.');
    const QStringView integerPart = point < 0 ? number : number.left(point);
    const QStringView fractionPart = point < 0 ? QStringView() : number.mid(point + 1);
    // Every '0' in the integer part counts, wherever it stands: "#00" demands two digits.
    const int integerMin = int(integerPart.count(u'0'));
    int fractionMin = 0;
    int fractionMax = 0;
    // fractionMin is the position of the last '0': "0.0#0#" gives a minimum of 3 and a maximum of
    // 4.
    for (QChar c : fractionPart)
        if (IsPlaceholder(c)) {
            ++fractionMax;
            if (c == u'0')
                fractionMin = fractionMax;
        }

    std::string integer;
    std::string fraction;
    // Example "#0.0 W" with 2.25: integerMin 1, one decimal, fraction "25" rounds to "3", giving
    // "2.3 W".
    RoundedDigits(value, fractionMax, integer, fraction);
    const size_t nonZero = integer.find_first_not_of('0');
    // Leading zeros are stripped so that integerMin alone decides how many are written.
    integer.erase(0, nonZero == std::string::npos ? integer.size() : nonZero);
    while (int(fraction.size()) > fractionMin && fraction.back() == '0')
        fraction.pop_back();
    // Computed before padding, so a value rounding to zero, such as -0.04 with "0.0", gives "0.0"
    // with no sign.
    const bool zero = integer.empty() && fraction.find_first_not_of('0') == std::string::npos;
    if (int(integer.size()) < integerMin)
        integer.insert(0, size_t(integerMin) - integer.size(), '0');
    if (int(fraction.size()) < fractionMin)
        fraction.append(size_t(fractionMin) - fraction.size(), '0');

    QString text;
    // The minus sign goes before the copied prefix text.
    if (value < 0 && !zero)
        text += u'-';
    text += pattern.left(first);
    text += QString::fromLatin1(integer.data(), qsizetype(integer.size()));
    if (!fraction.empty()) {
        text += decimalSeparator;
        text += QString::fromLatin1(fraction.data(), qsizetype(fraction.size()));
    }
    text += pattern.mid(last + 1);
    return text;
}

QString FloatToStr(double value, QChar decimalSeparator)
{
    return ShortestText(value, decimalSeparator);
}

QString FloatToStr(float value, QChar decimalSeparator)
{
    return ShortestText(value, decimalSeparator);
}
