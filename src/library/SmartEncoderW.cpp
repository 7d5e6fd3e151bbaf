/*
 * Converts text to and from bytes in several encodings through one immutable object per encoder
 * class, passed around by pointer, and keeps a registry that maps lower-case names to those
 * classes. Detect picks an encoder from a file's raw bytes: a byte-order mark first, then an XML
 * declaration, then an HTML meta charset, and otherwise the empty name. Lookups return the first
 * matching record, so the order of registration decides both canonical names and the order in
 * which marks are tried. Encoders() builds the registry once, on first call.
 */
#include "library/SmartEncoderW.h"

#include "app/FileTools.h"
#include "platform/CodePages.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// The one object of an encoder class; the classes' constructors are protected so
// that nothing else makes one.
template<class T> TEncoderClass ClassObject()
{
    // A local subclass may call T's protected constructor. The static is built once per T, so
    // every call for one T returns the same address, and comparing pointers compares classes.
    struct Instance final : T
    {
    };
    static const Instance instance {};
    return &instance;
}

QByteArray Utf16LE(QStringView text)
{
    // Each UTF-16 unit becomes two bytes, low byte first on any host: "A" gives 41 00.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

// Drops an odd last byte.
QString FromUtf16LE(QByteArrayView bytes)
{
    // Integer division drops an odd last byte, so 5 bytes give 2 units.
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(bytes.data(), units, text.data());
    return text;
}

QByteArrayView WithoutMark(QByteArrayView bytes, const QByteArray &mark)
{
    // Only one leading mark is removed; a second one stays in the bytes.
    return bytes.startsWith(mark) ? bytes.sliced(mark.size()) : bytes;
}

} // namespace

QString Utf8BytesToString(QByteArrayView bytes)
{
    // UTF-8 never yields more UTF-16 units than it has bytes, and the extra slot is the decoder's
    // one spare character. For example, D0 AF gets room for 3 units and is truncated to 1.
    QString text(bytes.size() + 1, Qt::Uninitialized);
    text.truncate(Utf8BytesToBuffer(bytes, text.data()) - text.constData());
    return text;
}

QChar *Utf8BytesToBuffer(QByteArrayView bytes, QChar *out)
{
    // QString::fromUtf8 would skip a leading mark.
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // Stateless carries nothing over to a later call. ConvertInitialBom keeps a leading EF BB BF
    // as U+FEFF instead of skipping it.
    return decoder.appendToBuffer(out, bytes);
}

QByteArray TBasicEncoder::GetBOM() const
{
    // An empty mark makes Detect pass the encoder over.
    return {};
}

// TNullEncoder

TEncoderClass TNullEncoder::Class()
{
    return ClassObject<TNullEncoder>();
}

QByteArray TNullEncoder::Encode(QStringView text) const
{
    return Utf16LE(text);
}

QString TNullEncoder::Decode(QByteArrayView bytes) const
{
    return Platform::FromWin1251(bytes);
}

// TWin1251Encoder

TEncoderClass TWin1251Encoder::Class()
{
    return ClassObject<TWin1251Encoder>();
}

QByteArray TWin1251Encoder::Encode(QStringView text) const
{
    return Platform::ToWin1251(text);
}

QString TWin1251Encoder::Decode(QByteArrayView bytes) const
{
    return Platform::FromWin1251(bytes);
}

// TUTF8Encoder

TEncoderClass TUTF8Encoder::Class()
{
    return ClassObject<TUTF8Encoder>();
}

QByteArray TUTF8Encoder::Encode(QStringView text) const
{
    return text.toUtf8();
}

QString TUTF8Encoder::Decode(QByteArrayView bytes) const
{
    // Only the first EF BB BF is dropped; a second one decodes to U+FEFF.
    return Utf8BytesToString(WithoutMark(bytes, GetBOM()));
}

QByteArray TUTF8Encoder::GetBOM() const
{
    return QByteArrayLiteral("\xEF\xBB\xBF");
}

// TUnicodeEncoder

TEncoderClass TUnicodeEncoder::Class()
{
    return ClassObject<TUnicodeEncoder>();
}

QByteArray TUnicodeEncoder::Encode(QStringView text) const
{
    return Utf16LE(text);
}

QString TUnicodeEncoder::Decode(QByteArrayView bytes) const
{
    return FromUtf16LE(WithoutMark(bytes, GetBOM()));
}

QByteArray TUnicodeEncoder::GetBOM() const
{
    return QByteArrayLiteral("\xFF\xFE");
}

// TUnicodeBEEncoder

TEncoderClass TUnicodeBEEncoder::Class()
{
    return ClassObject<TUnicodeBEEncoder>();
}

QByteArray TUnicodeBEEncoder::Encode(QStringView text) const
{
    // Swapping each byte pair of the little-endian form gives big-endian order: 41 00 42 00
    // becomes 00 41 00 42.
    return SwapBytePairs(TUnicodeEncoder::Encode(text));
}

QString TUnicodeBEEncoder::Decode(QByteArrayView bytes) const
{
    // The mark is removed before swapping, so it is matched in its big-endian form FE FF.
    return FromUtf16LE(SwapBytePairs(WithoutMark(bytes, GetBOM())));
}

QByteArray TUnicodeBEEncoder::GetBOM() const
{
    return QByteArrayLiteral("\xFE\xFF");
}

// TOEMEncoder

TEncoderClass TOEMEncoder::Class()
{
    return ClassObject<TOEMEncoder>();
}

QByteArray TOEMEncoder::Encode(QStringView text) const
{
    return Platform::ToOem(text);
}

QString TOEMEncoder::Decode(QByteArrayView bytes) const
{
    return Platform::FromOem(bytes);
}

// TEncoders

void TEncoders::Register(const QByteArray &name, TEncoderClass encoder)
{
    // Duplicates are kept, and lookups return the earliest one.
    FItems.append({ name, encoder });
}

void TEncoders::RegisterNames(std::initializer_list<const char *> names, TEncoderClass encoder)
{
    for (const char *name : names)
        Register(QByteArray(name), encoder);
}

TEncoderRecord TEncoders::FindByName(QByteArrayView name) const
{
    // Registered names are lower case, so only case is ignored: "UTF-8" finds "utf-8", but "
    // utf-8" finds nothing.
    const QByteArray lower = name.toByteArray().toLower();
    for (const TEncoderRecord &record : FItems) {
        if (record.Name == lower)
            return record;
    }
    // An unknown name and the empty name give the same result, so callers cannot tell them apart.
    return { QByteArray(), TNullEncoder::Class() };
}

QByteArray TEncoders::NameOf(TEncoderClass encoder) const
{
    for (const TEncoderRecord &record : FItems) {
        // Pointer identity works because each class has one object. The first name registered
        // wins, so TWin1251Encoder gives "windows-1251".
        if (record.Encoder == encoder)
            return record.Name;
    }
    return {};
}

namespace {

bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

// The encoding named in the XML declaration of a lower-cased header, "utf-8"
// when it names none.
QByteArray DeclaredEncoding(const QByteArray &header, qsizetype xmlPos)
{
    // Skips "<?xml". The "encoding" word must come before the declaration's "?>".
    const qsizetype start = xmlPos + 5;
    const qsizetype close = header.indexOf("?>", start);
    if (close < 0)
        return QByteArrayLiteral("utf-8");
    const qsizetype encoding = header.indexOf("encoding", start);
    if (encoding < 0 || encoding > close)
        return QByteArrayLiteral("utf-8");

    QByteArray value;
    bool seenEquals = false;
    char quote = 0;
    // Expects "=", then an opening quote, then collects up to the matching quote. A quote before
    // the "=", or a second "=", ends the scan. For example, encoding = 'cp1251' gives "cp1251".
    for (qsizetype i = encoding + 8; i < close; ++i) {
        const char c = header[i];
        if (quote) {
            if (c == quote)
                break;
            value.append(c);
        } else if (c == '=') {
            if (seenEquals)
                break;
            seenEquals = true;
        } else if (IsQuote(c)) {
            if (!seenEquals)
                break;
            quote = c;
        }
        // Other characters outside quotes (an unquoted value) collect nothing.
    }
    // An unquoted or empty value falls back to UTF-8.
    return value.isEmpty() ? QByteArrayLiteral("utf-8") : value;
}

// The charset value of one meta tag (from "<meta" to its ">" inclusive), or empty.
QByteArray MetaCharset(QByteArrayView tag)
{
    // Handles both charset="utf-8" and content="text/html; charset=windows-1251". In the second
    // case the unquoted scan stops at the closing quote and gives "windows-1251".
    const qsizetype charset = tag.indexOf("charset");
    if (charset < 0)
        return {};
    qsizetype i = charset + 7;
    const qsizetype end = tag.size();
    // A quote between the word and its "=" means the word sits inside a value, as in
    // name="charset", and the result is empty.
    while (i < end && tag[i] != '=') {
        if (IsQuote(tag[i]))
            return {};
        ++i;
    }
    if (i >= end)
        return {};
    ++i;
    while (i < end && tag[i] == ' ')
        ++i;
    // "charset==x" is rejected.
    if (i >= end || tag[i] == '=')
        return {};
    if (IsQuote(tag[i])) {
        const char quote = tag[i];
        const qsizetype close = tag.indexOf(quote, i + 1);
        if (close < 0)
            return {};
        return tag.sliced(i + 1, close - i - 1).toByteArray();
    }
    const qsizetype start = i;
    while (i < end && !std::strchr(" \",;>", tag[i]))
        ++i;
    if (i >= end)
        return {};
    return tag.sliced(start, i - start).toByteArray();
}

} // namespace

TEncoderRecord TEncoders::Detect(QByteArrayView bytes, int &bomLength) const
{
    bomLength = 0;
    // Only the first 1024 bytes are examined.
    const QByteArrayView header = bytes.first(std::min<qsizetype>(bytes.size(), 1024));

    TEncoderClass previous = nullptr;
    for (const TEncoderRecord &record : FItems) {
        // Aliases of one class are registered next to each other, so skipping a repeated class
        // avoids testing the same mark again.
        if (record.Encoder == previous)
            continue;
        previous = record.Encoder;
        const QByteArray mark = record.Encoder->GetBOM();
        if (mark.isEmpty())
            continue;
        // A header shorter than the mark is compared over its own length, so an
        // empty input counts as UTF-8.
        const qsizetype length = std::min(mark.size(), header.size());
        // bomLength is always the full length of the mark. For example, the single byte FF matches
        // FF FE and reports 2.
        if (length == 0 || std::memcmp(mark.constData(), header.data(), size_t(length)) == 0) {
            bomLength = int(mark.size());
            return record;
        }
    }

    // The lower-cased copy makes the tag and keyword searches case-free and hands FindByName the
    // lower-case names it compares.
    const QByteArray lower = header.toByteArray().toLower();
    const qsizetype xml = lower.indexOf("<?xml");
    // Any XML declaration decides the result, even one without an encoding, which gives UTF-8.
    if (xml >= 0)
        return FindByName(DeclaredEncoding(lower, xml));

    qsizetype meta = lower.indexOf("<meta");
    while (meta >= 0) {
        const qsizetype close = lower.indexOf('>', meta);
        // A meta tag with no ">" inside the header ends the search.
        if (close < 0)
            break;
        const QByteArray value = MetaCharset(QByteArrayView(lower).sliced(meta, close - meta + 1));
        if (!value.isEmpty())
            return FindByName(value);
        meta = lower.indexOf("<meta", close + 1);
    }
    // The empty name falls back to the TNullEncoder record.
    return FindByName(QByteArrayView());
}

TEncoderRecord TEncoders::Detect(QByteArrayView bytes) const
{
    int bomLength = 0;
    return Detect(bytes, bomLength);
}

void TEncoders::SaveTextToFile(const QString &fileName, QStringView text, bool withBOM, TEncoderClass encoder)
{
    // Without an encoder the text is written as UTF-16LE, with FF FE in front when a mark is asked
    // for.
    if (!encoder)
        encoder = TUnicodeEncoder::Class();
    QByteArray bytes = withBOM ? encoder->GetBOM() : QByteArray();
    bytes += encoder->Encode(text);
    WriteFileBytesW(fileName, bytes);
}

namespace {

TEncoders BuildEncoders()
{
    TEncoders encoders;
    // Registered first, so NameOf(TNullEncoder) gives the empty name.
    encoders.Register("", TNullEncoder::Class());
    encoders.RegisterNames(
        { "windows-1251", "windows1251", "win-1251", "win1251", "cp1251", "1251" }, TWin1251Encoder::Class());
    encoders.RegisterNames({ "utf-8", "utf8" }, TUTF8Encoder::Class());
    encoders.Register("unicode", TUnicodeEncoder::Class());
    encoders.Register("unicode big endian", TUnicodeBEEncoder::Class());
    encoders.Register("oem", TOEMEncoder::Class());
    return encoders;
}

} // namespace

const TEncoders &Encoders()
{
    // A function-local static is initialized once, even when several threads make the first call.
    static const TEncoders encoders = BuildEncoders();
    return encoders;
}
