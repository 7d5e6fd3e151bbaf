// Entity references and the numbers written into and read from XML values.

#include "library/XMLSimpleParse.h"
#include "library/XMLText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

using namespace XMLDetail;

namespace {

// The reference XMLEncode writes for a character, or an empty view.
QStringView Reference(QChar c)
{
    switch (c.unicode()) {
    case u'&':
        return u"&amp;";
    case u'<':
        return u"&lt;";
    case u'>':
        return u"&gt;";
    case u'"':
        return u"&quot;";
    case u'\'':
        return u"&apos;";
    default:
        return {};
    }
}

} // namespace

QString XMLEncode(QStringView text)
{
    qsizetype extra = 0;
    for (const QChar c : text)
        extra += Reference(c).size();
    if (extra == 0)
        return text.toString();
    QString out;
    out.reserve(text.size() + extra);
    for (const QChar c : text) {
        const QStringView reference = Reference(c);
        if (reference.isEmpty())
            out += c;
        else
            out += reference;
    }
    return out;
}

namespace {

struct TEntity
{
    QStringView Name; // including "&" and ";"
    QChar Char;
};

constexpr TEntity Entities[] = {
    { u"&amp;", u'&' },
    { u"&lt;", u'<' },
    { u"&gt;", u'>' },
    { u"&quot;", u'"' },
    { u"&apos;", u'\'' },
};

// Whether text is the (lower-case ASCII) name without regard to case. ASCII
// text is compared here; other characters may fold to ASCII letters, as Qt's
// comparison decides.
bool SameEntityName(QStringView text, QStringView name)
{
    for (qsizetype k = 0; k < text.size(); ++k) {
        char16_t c = text[k].unicode();
        if (c >= 0x80)
            return text.compare(name, Qt::CaseInsensitive) == 0;
        if (c >= 'A' && c <= 'Z')
            c += 32;
        if (c != name[k].unicode())
            return false;
    }
    return true;
}

} // namespace

qsizetype XMLDetail::DecodeInPlace(char16_t *s, qsizetype n)
{
    const QStringView text(s, n);
    qsizetype out = 0;
    qsizetype i = 0;
    while (i < n) {
        if (s[i] != u'&') {
            s[out++] = s[i++];
            continue;
        }
        qsizetype length = 1;
        QChar decoded = u'&';
        for (const TEntity &e : Entities) {
            if (n - i >= e.Name.size() && SameEntityName(text.sliced(i, e.Name.size()), e.Name)) {
                decoded = e.Char;
                length = e.Name.size();
                break;
            }
        }
        s[out++] = decoded.unicode();
        i += length;
    }
    return out;
}

QString XMLDecode(QStringView text)
{
    QString out = text.toString();
    if (text.contains(u'&'))
        out.truncate(DecodeInPlace(reinterpret_cast<char16_t *>(out.data()), out.size()));
    return out;
}

QString XMLFloatToStr(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");

    // 15 significant digits, rounded, in scientific form: d.dddddddddddddde[+-]x
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    const char *e = std::find(buf, res.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+'), res.ptr, exponent);
    std::string digits;
    for (const char *p = buf; p < e; ++p) {
        if (*p != '.')
            digits += *p;
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = value < 0 ? "-" : "";
    if (exponent >= -4 && exponent < 15) {
        if (exponent >= 0) {
            const size_t intDigits = size_t(exponent) + 1;
            if (digits.size() <= intDigits) {
                out += digits;
                out.append(intDigits - digits.size(), '0');
            } else {
                out += digits.substr(0, intDigits);
                out += '.';
                out += digits.substr(intDigits);
            }
        } else {
            out += "0.";
            out.append(size_t(-exponent - 1), '0');
            out += digits;
        }
    } else {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'E';
        if (exponent < 0)
            out += '-';
        char exp[16];
        std::snprintf(exp, sizeof exp, "%03d", std::abs(exponent));
        out += exp;
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

namespace {

// Library numbers are short decimals ("1,0", "-2.1", "57.5"). When the digits
// form an integer below 2^53 and the power of ten is at most 10^22, both are
// exact doubles and one multiplication or division rounds once, correctly:
// the same value strtod gives, without its cost. The text is already known to
// be a well-formed number; anything else is left to strtod.
bool TryExactDecimal(QStringView text, double &value)
{
    static constexpr double kPowers[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12,
        1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
    constexpr uint64_t kExactLimit = uint64_t(1) << 53;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const bool negative = text[0] == u'-';
    if (negative || text[0] == u'+')
        ++i;
    uint64_t digits = 0;
    int scale = 0; // digits after the separator
    bool fraction = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.' || c == u',') {
            fraction = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return false; // an exponent: strtod's case
        if (digits >= kExactLimit / 10)
            return false;
        digits = digits * 10 + (c - u'0');
        scale += fraction ? 1 : 0;
    }
    if (scale >= int(std::size(kPowers)))
        return false;
    const double v = scale ? double(digits) / kPowers[scale] : double(digits);
    value = negative ? -v : v;
    return true;
}

} // namespace

bool TryXMLStrToFloat(QStringView text, double &value)
{
    // Surrounding spaces are allowed, as the platform's own conversion allows.
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    if (e - b > 4096)
        return false;

    std::string buf;
    buf.reserve(size_t(e - b));
    qsizetype i = b;
    auto peek = [&]() -> char16_t { return i < e ? text[i].unicode() : 0; };
    auto isDigit = [](char16_t c) { return c >= '0' && c <= '9'; };

    if (peek() == '+' || peek() == '-')
        buf += char(text[i++].unicode());
    int mantissaDigits = 0;
    while (isDigit(peek())) {
        buf += char(text[i++].unicode());
        ++mantissaDigits;
    }
    if (peek() == '.' || peek() == ',') {
        buf += '.';
        ++i;
        while (isDigit(peek())) {
            buf += char(text[i++].unicode());
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (peek() == 'e' || peek() == 'E') {
        buf += 'e';
        ++i;
        if (peek() == '+' || peek() == '-')
            buf += char(text[i++].unicode());
        if (!isDigit(peek()))
            return false;
        while (isDigit(peek()))
            buf += char(text[i++].unicode());
    }
    if (i != e)
        return false;
    if (TryExactDecimal(QStringView(text).sliced(b, e - b), value))
        return true;

    // The process locale may use "," (Qt sets it from the environment): convert
    // in the C locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    errno = 0;
    const double result = strtod_l(buf.c_str(), nullptr, cLocale);
    if (errno == ERANGE && std::isinf(result))
        return false; // overflow; an underflow reads as the tiny value or zero
    value = result;
    return true;
}

double XMLStrToFloat(QStringView text)
{
    double value = 0;
    if (!TryXMLStrToFloat(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

bool XMLDetail::TryStrToInt32(QStringView text, int32_t &value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    if (i == text.size())
        return false;
    int64_t result = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
        if (result > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        result = -result;
    if (result > INT32_MAX || result < INT32_MIN)
        return false;
    value = int32_t(result);
    return true;
}
