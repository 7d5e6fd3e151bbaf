#include "library/XMLSimpleParse.h"

#include "app/FileTools.h"

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// ---------------------------------------------------------------------------
// Text helpers

// Unicode simple case folding of one code point; the one rule behind every
// case-insensitive comparison here, so that the dictionary's hash index and its
// linear comparison always agree.
inline char32_t Fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// Next code point of s at i (a lone surrogate stands for itself).
inline char32_t NextCodePoint(QStringView s, qsizetype &i)
{
    const char16_t c = s[i++].unicode();
    if (QChar::isHighSurrogate(c) && i < s.size() && QChar::isLowSurrogate(s[i].unicode()))
        return QChar::surrogateToUcs4(c, s[i++].unicode());
    return c;
}

bool SameTextW(QStringView a, QStringView b)
{
    if (a.size() == b.size() && std::memcmp(a.utf16(), b.utf16(), size_t(a.size()) * 2) == 0)
        return true;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const char16_t ca = a[i].unicode();
        const char16_t cb = b[j].unicode();
        if (ca < 0x80 && cb < 0x80) {
            if (Fold(ca) != Fold(cb))
                return false;
            ++i;
            ++j;
            continue;
        }
        if (Fold(NextCodePoint(a, i)) != Fold(NextCodePoint(b, j)))
            return false;
    }
    return i == a.size() && j == b.size();
}

QString FoldKey(QStringView s)
{
    QString key;
    key.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        const char32_t c = Fold(NextCodePoint(s, i));
        if (QChar::requiresSurrogates(c)) {
            key.append(QChar(QChar::highSurrogate(c)));
            key.append(QChar(QChar::lowSurrogate(c)));
        } else {
            key.append(QChar(char16_t(c)));
        }
    }
    return key;
}

// Characters up to U+0020 removed at both ends.
QStringView TrimW(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.sliced(b, e - b);
}

const QString LineBreak = QStringLiteral("\n\r");

} // namespace

// ---------------------------------------------------------------------------
// TSimpleDictionary

// Large attribute sets (hostile input) would make every insertion a linear scan;
// past this size a hash of the folded keys keeps loading linear.
constexpr int HashIndexThreshold = 16;

struct TSimpleDictionary::THashIndex
{
    QHash<QString, int> Positions;
};

TSimpleDictionary::TSimpleDictionary() = default;
TSimpleDictionary::~TSimpleDictionary() = default;

int TSimpleDictionary::IndexOfKey(QStringView key) const
{
    if (FIndex)
        return FIndex->Positions.value(FoldKey(key), -1);
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (SameTextW(FItems[i].Key, key))
            return int(i);
    }
    return -1;
}

void TSimpleDictionary::SetValue(const QString &key, const QString &value)
{
    const int index = IndexOfKey(key);
    if (index >= 0) {
        FItems[size_t(index)].Value = value;
        return;
    }
    FItems.push_back({ key, value });
    if (FIndex) {
        FIndex->Positions.insert(FoldKey(key), int(FItems.size()) - 1);
    } else if (FItems.size() > size_t(HashIndexThreshold)) {
        FIndex = std::make_unique<THashIndex>();
        FIndex->Positions.reserve(qsizetype(FItems.size()) * 2);
        for (size_t i = 0; i < FItems.size(); ++i)
            FIndex->Positions.insert(FoldKey(FItems[i].Key), int(i));
    }
}

bool TSimpleDictionary::ContainsKey(QStringView key) const
{
    return IndexOfKey(key) >= 0;
}

bool TSimpleDictionary::TryGetValue(QStringView key, QString &value) const
{
    const int index = IndexOfKey(key);
    if (index < 0) {
        value.clear();
        return false;
    }
    value = FItems[size_t(index)].Value;
    return true;
}

void TSimpleDictionary::Clear()
{
    FItems.clear();
    FIndex.reset();
}

void TSimpleDictionary::Swap(TSimpleDictionary &other) noexcept
{
    FItems.swap(other.FItems);
    FIndex.swap(other.FIndex);
}

// ---------------------------------------------------------------------------
// TXMLDocList

TXMLDocList::~TXMLDocList()
{
    DestroyAll();
}

void TXMLDocList::Add(TXMLDoc *node)
{
    FItems.push_back(node);
}

void TXMLDocList::Clear()
{
    FItems.clear();
}

void TXMLDocList::DestroyAll()
{
    // Without recursion: a deeply nested tree must not exhaust the stack.
    std::vector<TXMLDoc *> pending;
    pending.swap(FItems);
    while (!pending.empty()) {
        TXMLDoc *node = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), node->Children.FItems.begin(), node->Children.FItems.end());
        node->Children.FItems.clear();
        delete node;
    }
}

// ---------------------------------------------------------------------------
// Entities and numbers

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

void AppendDecoded(QString &out, QStringView text)
{
    qsizetype start = 0;
    qsizetype amp = text.indexOf(u'&');
    while (amp >= 0) {
        out += text.sliced(start, amp - start);
        bool matched = false;
        for (const TEntity &e : Entities) {
            if (text.size() - amp >= e.Name.size()
                && text.sliced(amp, e.Name.size()).compare(e.Name, Qt::CaseInsensitive) == 0) {
                out += e.Char;
                start = amp + e.Name.size();
                matched = true;
                break;
            }
        }
        if (!matched) {
            out += u'&';
            start = amp + 1;
        }
        amp = text.indexOf(u'&', start);
    }
    out += text.sliced(start);
}

} // namespace

QString XMLDecode(QStringView text)
{
    if (!text.contains(u'&'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    AppendDecoded(out, text);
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

namespace {

bool TryStrToInt32(QStringView text, int32_t &value)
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

// ---------------------------------------------------------------------------
// The parser

inline bool IsBlank(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == u' ' || c == 0x00A0 || c == u'\t';
}

inline bool IsSeparator(char16_t c)
{
    return c == u'\t' || c == u' ' || c == u'=';
}

inline bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// A small direct-mapped cache of element and attribute names: the same few
// names repeat throughout a file, and sharing one QString per name saves an
// allocation and a case conversion for every tag.
class TNameCache
{
public:
    enum TKind { ElementName, AttributeName };

    explicit TNameCache(TKind kind)
        : FKind(kind)
        , FSlots(SlotCount)
    { }

    QString Get(QStringView raw)
    {
        if (raw.size() > MaxCachedLength)
            return Make(raw);
        size_t hash = 2166136261u;
        for (const QChar c : raw)
            hash = (hash ^ c.unicode()) * 16777619u;
        TSlot &slot = FSlots[hash & (SlotCount - 1)];
        if (slot.Used && QStringView(slot.Raw) == raw)
            return slot.Value;
        slot.Raw = raw.toString();
        slot.Value = Make(raw);
        slot.Used = true;
        return slot.Value;
    }

private:
    static constexpr size_t SlotCount = 512;
    static constexpr qsizetype MaxCachedLength = 64;

    struct TSlot
    {
        QString Raw;
        QString Value;
        bool Used = false;
    };

    QString Make(QStringView raw) const
    {
        QString lower = raw.toString().toLower();
        if (FKind == AttributeName)
            return lower;
        const QString decoded = XMLDecode(lower);
        const QStringView trimmed = TrimW(decoded);
        return trimmed.size() == decoded.size() ? decoded : trimmed.toString();
    }

    TKind FKind;
    std::vector<TSlot> FSlots;
};

class TParser
{
public:
    explicit TParser(QStringView text)
        : T(text.utf16())
        , N(text.size())
    { }

    void Parse(TXMLDoc *root);

private:
    // Fewer than two characters follow the "<" or no "<" at all: the whole
    // parse ends.
    bool TooShortAfter(qsizetype lt) const { return lt < 0 || N - 1 - lt < 2; }

    qsizetype IndexOf(char16_t c, qsizetype from) const
    {
        if (from >= N)
            return -1;
        const qsizetype i = QStringView(T + from, N - from).indexOf(QChar(c));
        return i < 0 ? -1 : i + from;
    }

    qsizetype IndexOf(QStringView what, qsizetype from) const
    {
        if (from >= N)
            return -1;
        const qsizetype i = QStringView(T + from, N - from).indexOf(what);
        return i < 0 ? -1 : i + from;
    }

    bool StartsWithCI(qsizetype at, QStringView what) const
    {
        return N - at >= what.size() && QStringView(T + at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
    }

    qsizetype FindTagEnd(qsizetype from) const;
    qsizetype FindTextStart(qsizetype lt, bool elementMode);
    void ParseTag(TXMLDoc *node, qsizetype begin, qsizetype end);

    const char16_t *T;
    qsizetype N;
    TNameCache FElementNames { TNameCache::ElementName };
    TNameCache FAttributeNames { TNameCache::AttributeName };

    // Index for the quote-aware backward search, built on first need.
    bool FIndexBuilt = false;
    std::vector<qsizetype> FQuotes;
    std::vector<qsizetype> FGreater[2]; // ">" positions by parity of the quotes before them
};

qsizetype TParser::FindTagEnd(qsizetype from) const
{
    bool quoted = false;
    for (qsizetype i = from; i < N; ++i) {
        const char16_t c = T[i];
        if (c == u'"')
            quoted = !quoted;
        else if (c == u'>' && !quoted)
            return i;
    }
    return N;
}

// The nearest ">" before an end tag's "<", or -1. In element mode quoted
// stretches are passed over: the ">" wanted is the nearest one with an even
// number of quotes between it and the "<". A plain scan finds it unless it meets
// a quote first; then an index of all quotes and ">" answers in logarithmic
// time, so that no input makes the scans quadratic.
qsizetype TParser::FindTextStart(qsizetype lt, bool elementMode)
{
    qsizetype i = lt - 1;
    for (; i >= 0; --i) {
        const char16_t c = T[i];
        if (c == u'>')
            return i;
        if (c == u'"' && elementMode)
            break;
    }
    if (i < 0)
        return -1;

    if (!FIndexBuilt) {
        FIndexBuilt = true;
        for (qsizetype i = 0; i < N; ++i) {
            if (T[i] == u'"')
                FQuotes.push_back(i);
            else if (T[i] == u'>')
                FGreater[FQuotes.size() & 1].push_back(i);
        }
    }
    const size_t quotesBefore = size_t(std::lower_bound(FQuotes.begin(), FQuotes.end(), lt) - FQuotes.begin());
    const std::vector<qsizetype> &candidates = FGreater[quotesBefore & 1];
    const auto it = std::lower_bound(candidates.begin(), candidates.end(), lt);
    return it == candidates.begin() ? -1 : *(it - 1);
}

void TParser::ParseTag(TXMLDoc *node, qsizetype begin, qsizetype end)
{
    qsizetype i = begin;
    if (i >= end)
        return;

    auto readToken = [&]() {
        while (i < end && IsSeparator(T[i]))
            ++i;
        const qsizetype start = i;
        while (i < end && !IsSeparator(T[i]))
            ++i;
        return QStringView(T + start, i - start);
    };
    // Position of the "=" that follows after optional spaces, or -1.
    auto equalsAfter = [&]() -> qsizetype {
        qsizetype j = i;
        while (j < end && IsSpace(T[j]))
            ++j;
        return j < end && T[j] == u'=' ? j : -1;
    };

    QString name;
    bool haveValue = false;
    const QStringView first = readToken();
    qsizetype equals = equalsAfter();
    if (equals >= 0) {
        // A tag that starts with an attribute keeps an empty name.
        name = FAttributeNames.Get(first);
        haveValue = true;
    } else {
        node->Name = FElementNames.Get(first);
    }

    for (;;) {
        if (!haveValue) {
            while (i < end && IsSeparator(T[i]))
                ++i;
            if (i >= end)
                return;
            name = FAttributeNames.Get(readToken());
            equals = equalsAfter();
            if (equals < 0) {
                node->Attributes.SetValue(name, QString());
                continue;
            }
        }
        haveValue = false;
        i = equals + 1;
        while (i < end && IsSeparator(T[i]))
            ++i;
        if (i < end && T[i] == u'"') {
            qsizetype close = i + 1;
            while (close < end && T[close] != u'"')
                ++close;
            if (close >= end)
                return; // no closing quote: the rest of the tag is dropped
            node->Attributes.SetValue(name, XMLDecode(QStringView(T + i + 1, close - i - 1)));
            i = close + 1;
        }
        // A single-quoted or unquoted value stores nothing; its first character
        // starts the next token.
    }
}

void TParser::Parse(TXMLDoc *root)
{
    root->Kind = nkElement;
    std::vector<TXMLDoc *> open { root };
    qsizetype p = 0;
    while (!open.empty()) {
        TXMLDoc *node = open.back();
        // Once p reaches the last character every open element's loop ends.
        if (p >= N - 1)
            return;

        qsizetype lt = p;
        while (lt < N && IsBlank(T[lt]))
            ++lt;
        if (lt >= N || T[lt] != u'<')
            node->Kind = nkText;
        const bool elementMode = node->Kind == nkElement;
        // In element mode the "<" is the first non-blank character, so the
        // quote-aware forward search stops there; in text mode quotes mean nothing.
        if (!elementMode)
            lt = IndexOf(u'<', p);
        if (TooShortAfter(lt))
            return;

        const bool comment = StartsWithCI(lt, u"<!--");
        if (comment || StartsWithCI(lt, u"<![CDATA[")) {
            const qsizetype open_ = comment ? 4 : 9;
            const qsizetype close = IndexOf(comment ? QStringView(u"-->") : QStringView(u"]]>"), lt + open_);
            TXMLDoc *child = node->AddChild();
            child->Kind = comment ? nkComment : nkCData;
            const qsizetype textEnd = close < 0 ? N : close;
            child->Text = QString(reinterpret_cast<const QChar *>(T + lt + open_), textEnd - lt - open_);
            if (close < 0)
                return;
            p = close + 3;
            continue;
        }

        const char16_t next = T[lt + 1];
        if (next == u'/') {
            // The end tag of node, whatever name it carries.
            const qsizetype q = FindTextStart(lt, elementMode);
            if (lt - q - 1 >= 1) {
                node->Text = XMLDecode(TrimW(QStringView(T + q + 1, lt - q - 1)));
                node->Kind = node->ChildCount() > 0 ? nkElement : nkText;
            }
            const qsizetype gt = IndexOf(u'>', lt);
            p = gt < 0 ? N : gt + 1;
            open.pop_back();
            continue;
        }

        if (next == u'!' || next == u'?') {
            // Declarations, processing instructions, DOCTYPE and what follows
            // them up to the next ordinary "<" are dropped.
            qsizetype k = lt;
            do {
                k = IndexOf(u'<', k + 1);
                if (k < 0)
                    return;
            } while (k + 1 < N && (T[k + 1] == u'!' || T[k + 1] == u'?'));
            p = k;
            continue;
        }

        const qsizetype gt = FindTagEnd(lt + 1);
        TXMLDoc *child = node->AddChild();
        child->Kind = nkElement;
        p = gt + 1;
        if (T[gt - 1] == u'/') {
            ParseTag(child, lt + 1, gt - 1);
        } else {
            ParseTag(child, lt + 1, gt);
            open.push_back(child);
        }
    }
}

// ---------------------------------------------------------------------------
// Writing

void AppendIndent(QString &out, int depth)
{
    for (int i = 0; i < depth; ++i)
        out += u'\t';
}

void AppendHead(QString &out, const TXMLDoc *node)
{
    out += u'<';
    out += node->Name;
    for (const TKeyValue &kv : node->Attributes) {
        if (TrimW(kv.Key).isEmpty())
            continue;
        out += u' ';
        out += kv.Key;
        out += u"=\"";
        out += XMLEncode(kv.Value);
        out += u'"';
    }
}

void AppendEndTag(QString &out, const TXMLDoc *node)
{
    out += u"</";
    out += node->Name;
    out += u'>';
}

// Lines split at CR, LF or CR LF; a final line break adds no empty line.
std::vector<QStringView> SplitLines(QStringView text)
{
    std::vector<QStringView> lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.push_back(text.sliced(start, i - start));
            i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size())
        lines.push_back(text.sliced(start));
    return lines;
}

void AppendTextBlock(QString &out, const TXMLDoc *node, int depth)
{
    const std::vector<QStringView> lines = SplitLines(node->Text);
    if (lines.size() == 1) {
        out += XMLEncode(lines.front());
    } else if (lines.size() > 1) {
        for (const QStringView line : lines) {
            out += LineBreak;
            AppendIndent(out, depth);
            out += u'\t';
            out += XMLEncode(line);
        }
        out += LineBreak;
        AppendIndent(out, depth);
    }
    AppendEndTag(out, node);
}

} // namespace

// ---------------------------------------------------------------------------
// TXMLDoc

TXMLDoc::TXMLDoc() = default;

TXMLDoc::TXMLDoc(TXMLDoc *parent)
    : Encoder(parent ? parent->Encoder : nullptr)
    , Parent(parent)
{ }

TXMLDoc::~TXMLDoc() = default;

TXMLDoc *TXMLDoc::AddChild()
{
    auto *child = new TXMLDoc(this);
    Children.Add(child);
    return child;
}

TXMLDoc *TXMLDoc::AddElement(const QString &name)
{
    TXMLDoc *child = AddChild();
    child->Kind = nkElement;
    child->Name = name;
    return child;
}

void TXMLDoc::Reset()
{
    Children.DestroyAll();
    Attributes.Clear();
    Name.clear();
    Text.clear();
    Kind = nkUnknown;
    Encoder = nullptr;
}

void TXMLDoc::ParseText(QStringView text)
{
    TParser(text).Parse(this);

    // A document with one top-level node is that node.
    if (Children.Count() != 1)
        return;
    TXMLDoc *only = Children.FItems.front();
    Children.FItems.clear();
    Name = std::move(only->Name);
    Kind = only->Kind;
    Text = std::move(only->Text);
    Attributes.Swap(only->Attributes);
    Children.FItems.swap(only->Children.FItems);
    for (TXMLDoc *child : Children.FItems)
        child->Parent = this;
    delete only;
}

void TXMLDoc::LoadFromFile(const QString &fileName)
{
    LoadFromBytes(ReadFileBytesW(fileName));
}

void TXMLDoc::LoadFromStream(QIODevice &stream)
{
    LoadFromBytes(stream.readAll());
}

void TXMLDoc::LoadFromBytes(QByteArrayView bytes)
{
    Reset();
    Encoder = Encoders().Detect(bytes).Encoder;
    const QString text = Encoder->Decode(bytes);
    ParseText(text);
}

void TXMLDoc::LoadFromString(QStringView text)
{
    Reset();
    ParseText(text);
}

QString TXMLDoc::AsText(int depth)
{
    QString out;
    if (!Encoder)
        Encoder = TUTF8Encoder::Class();
    if (depth == 0) {
        out += u"<?xml version=\"1.0\" encoding=\"";
        out += QString::fromLatin1(Encoders().NameOf(Encoder));
        out += u"\"?>";
        out += LineBreak;
    }

    // Without recursion, so that any tree can be written.
    struct TFrame
    {
        TXMLDoc *Node;
        int Depth;
        int Next;
    };
    std::vector<TFrame> open;
    auto write = [&](TXMLDoc *node, int level) {
        if (!node->Encoder)
            node->Encoder = TUTF8Encoder::Class();
        AppendIndent(out, level);
        switch (node->Kind) {
        case nkElement:
            AppendHead(out, node);
            if (!node->Text.isEmpty()) {
                out += u'>';
                AppendTextBlock(out, node, level);
            } else if (node->ChildCount() > 0) {
                out += u'>';
                open.push_back({ node, level, 0 });
            } else {
                out += u"/>";
            }
            break;
        case nkText:
            AppendHead(out, node);
            out += u'>';
            AppendTextBlock(out, node, level);
            break;
        case nkCData:
            out += u"<![CDATA[";
            out += node->Text;
            out += u"]]>";
            break;
        case nkComment:
            out += u"<!--";
            out += node->Text;
            out += u"-->";
            break;
        case nkUnknown:
            out += u"<!- unknown node named ";
            out += node->Name;
            out += u" ->";
            break;
        default:
            out += u"<!- unhandled node type! node name is ";
            out += node->Name;
            out += u"->";
            break;
        }
    };

    write(this, depth);
    while (!open.empty()) {
        TFrame &frame = open.back();
        if (frame.Next < frame.Node->ChildCount()) {
            TXMLDoc *child = frame.Node->Child(frame.Next++);
            const int level = frame.Depth + 1;
            out += LineBreak;
            write(child, level); // may grow the stack: frame is not used after this
        } else {
            out += LineBreak;
            AppendIndent(out, frame.Depth);
            AppendEndTag(out, frame.Node);
            open.pop_back();
        }
    }
    return out;
}

void TXMLDoc::SaveToFile(const QString &fileName)
{
    const QString text = AsText(0);
    TEncoders::SaveTextToFile(fileName, text, true, Encoder);
}

void TXMLDoc::SaveToStream(QIODevice &stream)
{
    const QString text = AsText(0);
    const QByteArray bytes = Encoder->Encode(text);
    if (stream.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Stream write error"));
}

bool TXMLDoc::IsNamed(QStringView name) const
{
    return IsElement() && SameTextW(Name, name);
}

namespace {

// Readers lower-case the requested name first, as the reader stores names.
QString LowerName(QStringView name)
{
    for (const QChar c : name) {
        if (c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z'))
            return name.toString().toLower();
    }
    return name.toString();
}

} // namespace

QString TXMLDoc::GetAttribute(QStringView name) const
{
    QString value;
    Attributes.TryGetValue(LowerName(name), value);
    return value;
}

bool TXMLDoc::HasAttribute(QStringView name) const
{
    return Attributes.ContainsKey(LowerName(name));
}

bool TXMLDoc::GetAttributeB(QStringView name) const
{
    const QString value = GetAttribute(name);
    const QStringView v = TrimW(value);
    return SameTextW(v, u"true") || SameTextW(v, u"yes") || v == u"1";
}

namespace {

// A trimmed attribute value converted; empty gives 0, anything unconvertible
// raises with the getter's name and the kind of number it expected.
template<class T, class TTryConvert>
T ConvertAttribute(const QString &raw, QStringView name, TTryConvert tryConvert, const char *getter, const char *what)
{
    const QStringView value = TrimW(raw);
    T result = 0;
    if (value.isEmpty())
        return result;
    if (!tryConvert(value, result))
        throw EConvertError(QStringLiteral("%1: значение ключа %2 (%3) не является %4!")
                                .arg(QLatin1StringView(getter), name, value, QString::fromUtf8(what)));
    return result;
}

} // namespace

double TXMLDoc::GetAttributeF(QStringView name) const
{
    return ConvertAttribute<double>(GetAttribute(name), name, TryXMLStrToFloat, "GetAttributeF", "вещественным числом");
}

int32_t TXMLDoc::GetAttributeI(QStringView name) const
{
    return ConvertAttribute<int32_t>(GetAttribute(name), name, TryStrToInt32, "GetAttributeI", "целым числом");
}

void TXMLDoc::SetAttribute(const QString &name, const QString &value)
{
    Attributes.SetValue(name, value);
}

void TXMLDoc::SetAttributeB(const QString &name, bool value)
{
    Attributes.SetValue(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void TXMLDoc::SetAttributeF(const QString &name, double value)
{
    Attributes.SetValue(name, XMLFloatToStr(value));
}

void TXMLDoc::SetAttributeI(const QString &name, int32_t value)
{
    Attributes.SetValue(name, QString::number(value));
}
