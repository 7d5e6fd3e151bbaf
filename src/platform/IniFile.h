#pragma once

// INI files as the Windows profile functions see them, on 8-bit (Windows-1251)
// text:
// - a section header is a line "[name]" (the name is what lies between "[" and
//   the last "]", trimmed); a key line is "key=value", both sides trimmed; a line
//   without "=" is a key with an empty value; lines starting with ";" are comments;
// - section and key names compare without regard to case; the first section of a
//   name and the first key of a name in it count;
// - values are kept as written: no quotes are removed, nothing is unescaped;
// - integers read as decimal or "0x" hexadecimal 32-bit numbers, anything else
//   as the caller's default;
// - lines end at CR, LF or CR LF.
// A rewrite changes only the lines it must: comments, blank lines, the order of
// sections and keys and each line's own line end stay as they were. New lines
// take the file's first line end (CR LF for a new file).

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace Platform {

// A failed read or write of an INI file, or a name or value that cannot be
// stored. Message() is the text for the user.
class EIniFileError : public std::runtime_error
{
public:
    explicit EIniFileError(const QString &message);
    QString Message() const { return QString::fromUtf8(what()); }
};

// Parses an INI integer: optional sign, then decimal digits or "0x"/"0X" and
// hexadecimal digits (a 32-bit pattern, so "0xFFFFFFFF" is -1). Surrounding
// blanks are allowed. Empty for anything else, or a decimal beyond 32 bits.
std::optional<qint32> ParseIniInteger(QByteArrayView text);

// The text of one INI file, line by line.
class TIniText
{
public:
    TIniText() = default;
    explicit TIniText(QByteArrayView bytes);

    QByteArray ToBytes() const;

    std::optional<QByteArray> Value(QByteArrayView section, QByteArrayView key) const;
    bool SectionExists(QByteArrayView section) const;
    // Section names in file order, each once (first spelling).
    QList<QByteArray> SectionNames() const;
    // Key names of the section in file order, each once (first spelling).
    QList<QByteArray> KeyNames(QByteArrayView section) const;

    // The following return true when the text changed. SetValue raises
    // EIniFileError for a name or value that would not read back (line breaks,
    // "=" or a leading "[" or ";" in a key, an empty key or section).
    bool SetValue(QByteArrayView section, QByteArrayView key, QByteArrayView value);
    bool DeleteKey(QByteArrayView section, QByteArrayView key);
    bool EraseSection(QByteArrayView section);

private:
    enum class Kind { Blank, Comment, Section, Key };
    struct Line
    {
        QByteArray text;
        QByteArray eol;
        Kind kind = Kind::Blank;
        QByteArray name;  // section or key name
        QByteArray value; // key value
    };
    static Line MakeLine(QByteArray text, QByteArray eol);
    // Index of the first header of the section, or -1; the section's lines run to End().
    qsizetype FindSection(QByteArrayView section) const;
    qsizetype SectionEnd(qsizetype header) const;
    qsizetype FindKey(qsizetype header, QByteArrayView key) const;
    void Insert(qsizetype index, QByteArray text);

    std::vector<Line> FLines;
    QByteArray FEol = "\r\n";
};

// One INI file on disk. Nothing is cached: every call reads the file anew, and
// every change re-reads, edits and replaces it under an inter-process lock (a
// lock file among the session's locks, platform/FileLock.h) by writing a
// temporary file and renaming it into place. So several processes may write
// the same file at once without losing each other's keys, and a reader never
// sees a half-written file.
// A missing file reads as empty; other read failures and every write failure
// raise EIniFileError.
class TIniFile
{
public:
    explicit TIniFile(QString fileName);

    const QString &FileName() const { return FFileName; }

    QByteArray ReadString(QByteArrayView section, QByteArrayView key, QByteArrayView defaultValue = {}) const;
    qint32 ReadInteger(QByteArrayView section, QByteArrayView key, qint32 defaultValue) const;
    bool ReadBool(QByteArrayView section, QByteArrayView key, bool defaultValue) const;
    bool ValueExists(QByteArrayView section, QByteArrayView key) const;
    bool SectionExists(QByteArrayView section) const;
    QList<QByteArray> ReadSection(QByteArrayView section) const;
    QList<QByteArray> ReadSections() const;
    // The whole parsed file, for several look-ups from one read.
    TIniText Read() const;

    void WriteString(QByteArrayView section, QByteArrayView key, QByteArrayView value);
    void WriteInteger(QByteArrayView section, QByteArrayView key, qint32 value);
    void WriteBool(QByteArrayView section, QByteArrayView key, bool value);
    void DeleteKey(QByteArrayView section, QByteArrayView key);
    void EraseSection(QByteArrayView section);

    // Runs edit on the current text under the lock and stores the result when
    // edit returns true. A missing file is created only then.
    void Update(const std::function<bool(TIniText &)> &edit);

    // How long a write waits for another process's lock before it fails.
    static constexpr int LockTimeoutMs = 10000;

private:
    QString FFileName;
};

} // namespace Platform
