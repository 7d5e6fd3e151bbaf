#pragma once

// Byte-to-text encoders and the registry of encoding names.
//
// The program passes encoder *classes* around, never instances: a class is
// reached through TEncoderClass, a pointer to the one immutable object of that
// class (`TUTF8Encoder::Class()`). Comparing two TEncoderClass values compares
// the classes. An empty (null) TEncoderClass is a valid value wherever the
// callers say so (an XML document without an encoding yet, for instance).

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <initializer_list>

class TBasicEncoder;
using TEncoderClass = const TBasicEncoder *;

// The three class-level operations of every encoder, in this order of slots.
class TBasicEncoder
{
public:
    TBasicEncoder(const TBasicEncoder &) = delete;
    TBasicEncoder &operator=(const TBasicEncoder &) = delete;
    virtual ~TBasicEncoder() = default;

    virtual QByteArray Encode(QStringView text) const = 0;
    // An encoder with a byte-order mark drops its own mark from the front first.
    virtual QString Decode(QByteArrayView bytes) const = 0;
    // Empty for encoders without a mark.
    virtual QByteArray GetBOM() const;

protected:
    TBasicEncoder() = default;
};

// Encode: UTF-16LE code units without a mark. Decode: single-byte text in the
// system ANSI code page (Windows-1251).
class TNullEncoder : public TBasicEncoder
{
public:
    static TEncoderClass Class();
    QByteArray Encode(QStringView text) const override;
    QString Decode(QByteArrayView bytes) const override;

protected:
    TNullEncoder() = default;
};

// Single-byte text in the system ANSI code page (Windows-1251).
class TWin1251Encoder : public TBasicEncoder
{
public:
    static TEncoderClass Class();
    QByteArray Encode(QStringView text) const override;
    QString Decode(QByteArrayView bytes) const override;

protected:
    TWin1251Encoder() = default;
};

// UTF-8, mark EF BB BF.
class TUTF8Encoder : public TBasicEncoder
{
public:
    static TEncoderClass Class();
    QByteArray Encode(QStringView text) const override;
    QString Decode(QByteArrayView bytes) const override;
    QByteArray GetBOM() const override;

protected:
    TUTF8Encoder() = default;
};

// UTF-16LE, mark FF FE; an odd last byte is dropped on decoding.
class TUnicodeEncoder : public TBasicEncoder
{
public:
    static TEncoderClass Class();
    QByteArray Encode(QStringView text) const override;
    QString Decode(QByteArrayView bytes) const override;
    QByteArray GetBOM() const override;

protected:
    TUnicodeEncoder() = default;
};

// UTF-16BE, mark FE FF; an odd-length input gets a zero byte appended first.
class TUnicodeBEEncoder : public TUnicodeEncoder
{
public:
    static TEncoderClass Class();
    QByteArray Encode(QStringView text) const override;
    QString Decode(QByteArrayView bytes) const override;
    QByteArray GetBOM() const override;

protected:
    TUnicodeBEEncoder() = default;
};

// One byte per character in the system OEM code page (CP866).
class TOEMEncoder : public TBasicEncoder
{
public:
    static TEncoderClass Class();
    QByteArray Encode(QStringView text) const override;
    QString Decode(QByteArrayView bytes) const override;

protected:
    TOEMEncoder() = default;
};

struct TEncoderRecord
{
    QByteArray Name; // lower case
    TEncoderClass Encoder = nullptr;
};

// The registry of encoding names. The first name registered for a class is its
// canonical name, the one written into XML declarations.
class TEncoders
{
public:
    void Register(const QByteArray &name, TEncoderClass encoder);
    void RegisterNames(std::initializer_list<const char *> names, TEncoderClass encoder);

    int Count() const { return int(FItems.size()); }
    const TEncoderRecord &Item(int index) const { return FItems.at(index); }

    // The first record whose name equals the lower-cased name; an empty or
    // unknown name gives the record ("", TNullEncoder).
    TEncoderRecord FindByName(QByteArrayView name) const;
    // Name of the first record of that class, or empty.
    QByteArray NameOf(TEncoderClass encoder) const;

    // Chooses the encoding of a file from its raw bytes: byte-order mark, then
    // the XML declaration, then an HTML meta charset, else TNullEncoder.
    // bomLength receives the length of the mark that matched (0 when none).
    TEncoderRecord Detect(QByteArrayView bytes, int &bomLength) const;
    TEncoderRecord Detect(QByteArrayView bytes) const;

    // Encodes the text (null encoder: TUnicodeEncoder), puts the mark in front
    // when asked, and makes the bytes the whole content of the file. File errors
    // propagate.
    static void SaveTextToFile(
        const QString &fileName, QStringView text, bool withBOM, TEncoderClass encoder = nullptr);

private:
    QList<TEncoderRecord> FItems;
};

// UTF-8 bytes to text, a byte-order mark at the start included as U+FEFF (the
// encoder drops only its own mark, once).
QString Utf8BytesToString(QByteArrayView bytes);
// The same decoding into a buffer with room for bytes.size() + 1 characters;
// returns the end of what was written.
QChar *Utf8BytesToBuffer(QByteArrayView bytes, QChar *out);

// The process-wide registry, filled on first use with the program's names:
// "", windows-1251 and its aliases, utf-8, utf8, unicode, unicode big endian, oem.
// Read-only afterwards.
const TEncoders &Encoders();
