/*
 * Reads and edits INI files held as Windows-1251 bytes, keeping each line's original text and line
 * end. TIniText splits the bytes into classified lines (blank, comment, section, key), answers
 * lookups and applies edits, matching names without regard to case, and ToBytes joins the lines
 * back. TIniFile reads the whole file again for each query. Every write goes through Update, which
 * takes the file's session lock, reads the file, edits it and replaces it atomically only when the
 * edit reports a change. Failures surface as EIniFileError with a message that names the file.
 */
#include "platform/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/CodePages.h"
#include "platform/FileLock.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {
namespace {

bool isBlank(char c)
{
    // Line breaks are not counted as blanks, because lines are already split on them.
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QString errorText(int error)
{
    char buffer[256];
    // This form of strerror_r returns a char pointer, which may point to a static string instead
    // of buffer, so its result is used rather than buffer.
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

QString readError(const QString &path, const QString &reason)
{
    return QStringLiteral("Unable to read \"%1\". %2").arg(path, reason);
}

QString writeError(const QString &path, const QString &reason)
{
    return QStringLiteral("Unable to write to \"%1\". %2").arg(path, reason);
}

// Why a replacement failed, naming what cannot be written: the file is
// replaced by a new one beside it, so a read-only folder is the usual cause.
QString replaceErrorText(const QString &target, int error)
{
    // Runs only after a write has failed. It tells a read-only file from an unwritable folder and
    // otherwise gives the plain system message.
    if (ReplaceFileAccess(target) != 0) {
        if (QFileInfo(target).exists() && !QFileInfo(target).isWritable())
            return QStringLiteral("The file is read-only. %1").arg(errorText(error));
        return QStringLiteral("The folder \"%1\" cannot be written to. %2")
            .arg(QFileInfo(target).absolutePath(), errorText(error));
    }
    return errorText(error);
}

// The file's bytes; a missing file is empty.
QByteArray readBytes(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file, or a path that runs through something that is not a folder, reads as an
        // empty INI text.
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        throw EIniFileError(readError(path, errorText(errno)));
    }
    QByteArray data;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // errno is saved first because close may overwrite it.
            const int error = errno;
            ::close(fd);
            throw EIniFileError(readError(path, errorText(error)));
        }
        if (n == 0)
            break;
        data.append(buffer, n);
    }
    ::close(fd);
    return data;
}

// Names are listed once each, in the spelling first met.
void appendUnique(QList<QByteArray> &names, const QByteArray &name)
{
    // The comparison ignores case, so [Main] followed by [MAIN] is listed once, as Main.
    if (std::none_of(names.cbegin(), names.cend(), [&](const QByteArray &known) { return SameTextWin1251(known, name); }))
        names.append(name);
}

bool hasLineBreak(QByteArrayView text)
{
    return text.contains('\r') || text.contains('\n');
}

} // namespace

EIniFileError::EIniFileError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

// Accepts blanks around an optional sign followed by decimal digits or 0x and hex digits. Anything
// else, including a sign with no digits, gives nullopt.
std::optional<qint32> ParseIniInteger(QByteArrayView text)
{
    text = trimmed(text);
    bool negative = false;
    if (!text.isEmpty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // The size > 2 test sends a bare "0x" to the decimal path, where it fails on the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        quint64 value = 0;
        for (const char c : text.sliced(2)) {
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return std::nullopt;
            value = value * 16 + quint64(digit);
            // The check runs after every digit, so the value can never grow past 36 bits.
            if (value > 0xFFFFFFFFull)
                return std::nullopt;
        }
        // A 32-bit pattern: 0xFFFFFFFF is -1, as the registry's numbers are.
        const quint32 bits = negative ? quint32(0u - quint32(value)) : quint32(value);
        return qint32(bits);
    }
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // 2147483648 passes here so that "-2147483648" can parse. The positive form is rejected
        // after the sign is applied.
        if (value > 0x80000000ll)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > 0x7FFFFFFFll)
        return std::nullopt;
    return qint32(value);
}

// A line ends at \r, \n or \r\n, and a last line with no break has an empty eol. FEol takes the
// first break met and is reused for inserted lines; a text with no break keeps FEol's initial
// value.
TIniText::TIniText(QByteArrayView bytes)
{
    qsizetype start = 0;
    bool eolChosen = false;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        qsizetype next = end;
        if (next < bytes.size())
            next += (bytes[next] == '\r' && next + 1 < bytes.size() && bytes[next + 1] == '\n') ? 2 : 1;
        QByteArray eol = bytes.sliced(end, next - end).toByteArray();
        if (!eolChosen && !eol.isEmpty()) {
            FEol = eol;
            eolChosen = true;
        }
        FLines.push_back(MakeLine(bytes.sliced(start, end - start).toByteArray(), std::move(eol)));
        start = next;
    }
}

// Classifies the trimmed text. "  [ Main ] ; x" is a Section named Main, because the name runs to
// the last ']'. "[abc" has no closing ']', so it is a Key named "[abc".
TIniText::Line TIniText::MakeLine(QByteArray text, QByteArray eol)
{
    Line line;
    const QByteArrayView content = trimmed(text);
    if (content.isEmpty()) {
        line.kind = Kind::Blank;
    } else if (content[0] == ';') {
        line.kind = Kind::Comment;
    } else if (content[0] == '[' && content.lastIndexOf(']') > 0) {
        line.kind = Kind::Section;
        line.name = trimmed(content.sliced(1, content.lastIndexOf(']') - 1)).toByteArray();
    } else {
        line.kind = Kind::Key;
        const qsizetype eq = content.indexOf('=');
        if (eq < 0) {
            // A line with no '=' is a key whose value is empty, and Value reports it as present.
            line.name = content.toByteArray();
        } else {
            line.name = trimmed(content.first(eq)).toByteArray();
            line.value = trimmed(content.sliced(eq + 1)).toByteArray();
        }
    }
    // The raw text is kept so that ToBytes writes untouched lines back byte for byte.
    line.text = std::move(text);
    line.eol = std::move(eol);
    return line;
}

QByteArray TIniText::ToBytes() const
{
    QByteArray result;
    for (const Line &line : FLines)
        result += line.text + line.eol;
    return result;
}

// Only the first matching header counts, so keys under a later duplicate section are never found
// by lookups.
qsizetype TIniText::FindSection(QByteArrayView section) const
{
    for (size_t i = 0; i < FLines.size(); ++i) {
        if (FLines[i].kind == Kind::Section && SameTextWin1251(FLines[i].name, trimmed(section)))
            return qsizetype(i);
    }
    return -1;
}

// Returns the index of the next header, or the line count. Lines before the first header belong to
// no section.
qsizetype TIniText::SectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < qsizetype(FLines.size()) && FLines[size_t(i)].kind != Kind::Section)
        ++i;
    return i;
}

qsizetype TIniText::FindKey(qsizetype header, QByteArrayView key) const
{
    const qsizetype end = SectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line &line = FLines[size_t(i)];
        if (line.kind == Kind::Key && SameTextWin1251(line.name, trimmed(key)))
            return i;
    }
    return -1;
}

std::optional<QByteArray> TIniText::Value(QByteArrayView section, QByteArrayView key) const
{
    const qsizetype header = FindSection(section);
    if (header < 0)
        return std::nullopt;
    const qsizetype line = FindKey(header, key);
    if (line < 0)
        return std::nullopt;
    return FLines[size_t(line)].value;
}

bool TIniText::SectionExists(QByteArrayView section) const
{
    return FindSection(section) >= 0;
}

QList<QByteArray> TIniText::SectionNames() const
{
    QList<QByteArray> names;
    for (const Line &line : FLines) {
        if (line.kind == Kind::Section)
            appendUnique(names, line.name);
    }
    return names;
}

QList<QByteArray> TIniText::KeyNames(QByteArrayView section) const
{
    QList<QByteArray> names;
    const qsizetype header = FindSection(section);
    if (header < 0)
        return names;
    const qsizetype end = SectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line &line = FLines[size_t(i)];
        if (line.kind == Kind::Key)
            appendUnique(names, line.name);
    }
    return names;
}

// Gives the previous line a break first, because otherwise the two lines would run together in
// ToBytes.
void TIniText::Insert(qsizetype index, QByteArray text)
{
    // The line before may have been the file's last one, without a line end.
    if (index > 0 && FLines[size_t(index - 1)].eol.isEmpty())
        FLines[size_t(index - 1)].eol = FEol;
    FLines.insert(FLines.begin() + index, MakeLine(std::move(text), FEol));
}

bool TIniText::SetValue(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    const QByteArrayView sectionName = trimmed(section);
    const QByteArrayView keyName = trimmed(key);
    if (sectionName.isEmpty() || hasLineBreak(section))
        throw EIniFileError(QStringLiteral("Invalid section name \"%1\"").arg(FromWin1251(section)));
    // A name containing '=' would split differently when read back, and one starting with '[' or
    // ';' would read back as a section or a comment.
    if (keyName.isEmpty() || hasLineBreak(key) || keyName.contains('=') || keyName[0] == '[' || keyName[0] == ';')
        throw EIniFileError(QStringLiteral("Invalid key name \"%1\"").arg(FromWin1251(key)));
    if (hasLineBreak(value))
        throw EIniFileError(QStringLiteral("The value of \"%1\" holds a line break").arg(FromWin1251(key)));

    const qsizetype header = FindSection(sectionName);
    if (header < 0) {
        // A new section is appended at the end of the file, with its key on the line after it.
        Insert(qsizetype(FLines.size()), '[' + sectionName.toByteArray() + ']');
        Insert(qsizetype(FLines.size()), keyName.toByteArray() + '=' + value.toByteArray());
        return true;
    }
    const qsizetype existing = FindKey(header, keyName);
    if (existing >= 0) {
        Line &line = FLines[size_t(existing)];
        // Stored values are trimmed, so the new value is trimmed for the comparison. An unchanged
        // value returns false, and Update then skips the write.
        if (line.value == trimmed(value))
            return false;
        // The key keeps the spelling the file has.
        line = MakeLine(line.name + '=' + value.toByteArray(), line.eol);
        return true;
    }
    // After the section's last key, so that comments and blank lines before the
    // next section stay with it.
    qsizetype at = header + 1;
    const qsizetype end = SectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (FLines[size_t(i)].kind == Kind::Key)
            at = i + 1;
    }
    Insert(at, keyName.toByteArray() + '=' + value.toByteArray());
    return true;
}

bool TIniText::DeleteKey(QByteArrayView section, QByteArrayView key)
{
    const qsizetype header = FindSection(section);
    if (header < 0)
        return false;
    bool changed = false;
    // The search starts again after each erase because erasing shifts the indexes, so every
    // duplicate of the key is removed.
    for (qsizetype line = FindKey(header, key); line >= 0; line = FindKey(header, key)) {
        FLines.erase(FLines.begin() + line);
        changed = true;
    }
    return changed;
}

bool TIniText::EraseSection(QByteArrayView section)
{
    bool changed = false;
    for (qsizetype header = FindSection(section); header >= 0; header = FindSection(section)) {
        // Removes the header and its lines up to the next header. The loop then removes any
        // duplicate sections as well.
        FLines.erase(FLines.begin() + header, FLines.begin() + SectionEnd(header));
        changed = true;
    }
    return changed;
}

TIniFile::TIniFile(QString fileName)
    : FFileName(std::move(fileName))
{
}

TIniText TIniFile::Read() const
{
    // Each query reads the file again, without taking the lock.
    return TIniText(readBytes(FFileName));
}

QByteArray TIniFile::ReadString(QByteArrayView section, QByteArrayView key, QByteArrayView defaultValue) const
{
    return Read().Value(section, key).value_or(defaultValue.toByteArray());
}

qint32 TIniFile::ReadInteger(QByteArrayView section, QByteArrayView key, qint32 defaultValue) const
{
    const std::optional<QByteArray> text = Read().Value(section, key);
    // A value that is present but cannot be parsed also gives defaultValue.
    return text ? ParseIniInteger(*text).value_or(defaultValue) : defaultValue;
}

bool TIniFile::ReadBool(QByteArrayView section, QByteArrayView key, bool defaultValue) const
{
    // Any nonzero integer is true. A value such as "yes" is not an integer and gives the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TIniFile::ValueExists(QByteArrayView section, QByteArrayView key) const
{
    return Read().Value(section, key).has_value();
}

bool TIniFile::SectionExists(QByteArrayView section) const
{
    return Read().SectionExists(section);
}

QList<QByteArray> TIniFile::ReadSection(QByteArrayView section) const
{
    return Read().KeyNames(section);
}

QList<QByteArray> TIniFile::ReadSections() const
{
    return Read().SectionNames();
}

void TIniFile::Update(const std::function<bool(TIniText &)> &edit)
{
    // The lock comes from the resolved path, so every link to the file shares one lock.
    const QString target = ResolvedFilePath(FFileName);
    const QString lockPath = FileLockPath(target);
    if (lockPath.isEmpty())
        throw EIniFileError(writeError(FFileName, QStringLiteral("There is no folder for its lock file.")));
    TFileLock lock(lockPath);
    // Waits LockTimeoutMs at most. EWOULDBLOCK means the time ran out; any other error means the
    // lock file could not be opened.
    if (!lock.Lock(LockTimeoutMs)) {
        const QString reason = lock.LastError() == EWOULDBLOCK
            ? QStringLiteral("Another program keeps the file locked.")
            : QStringLiteral("Cannot create the lock file \"%1\". %2").arg(lockPath, errorText(lock.LastError()));
        throw EIniFileError(writeError(FFileName, reason));
    }
    // The file is read under the lock, so a change another process makes between this object's
    // reads and its write is not lost.
    TIniText text(readBytes(target));
    // When nothing changed, the file is not rewritten at all, and the lock is released as lock
    // goes out of scope.
    if (!edit(text))
        return;
    // The lock is still held during the replacement, so writers in other processes wait until the
    // rename has finished.
    if (const int error = WriteFileAtomically(target, text.ToBytes()))
        throw EIniFileError(writeError(FFileName, replaceErrorText(target, error)));
}

void TIniFile::WriteString(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    Update([&](TIniText &text) { return text.SetValue(section, key, value); });
}

void TIniFile::WriteInteger(QByteArrayView section, QByteArrayView key, qint32 value)
{
    // QByteArray::number writes plain decimal, which ParseIniInteger reads back to the same value.
    WriteString(section, key, QByteArray::number(value));
}

void TIniFile::WriteBool(QByteArrayView section, QByteArrayView key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::DeleteKey(QByteArrayView section, QByteArrayView key)
{
    Update([&](TIniText &text) { return text.DeleteKey(section, key); });
}

void TIniFile::EraseSection(QByteArrayView section)
{
    Update([&](TIniText &text) { return text.EraseSection(section); });
}

} // namespace Platform
