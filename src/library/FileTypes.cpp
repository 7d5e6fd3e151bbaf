/*
 * Loads the table of named file types from an ini-like file in the program's folder. Each "[name]
 * caption" header starts a type, and its following lines become the type's items: plain patterns,
 * masks, extensions, or "<add:other>" lines that copy the items of a type defined earlier. The
 * constructor updates the file from a shared copy, loads it, then makes sure five predefined types
 * exist, creating empty ones for any the file lacks. Problems in the file are written to the debug
 * trace rather than raised.
 */
#include "library/FileTypes.h"

#include "app/DebugMessages.h"
#include "app/Exceptions.h"
#include "app/FileTools.h"
#include "app/PathUtils.h"
#include "app/WideSysUtils.h"
#include "library/SharedFiles.h"
#include "platform/CodePages.h"

TFileTypes *FileTypes = nullptr;

namespace {

const char *const kFileName = "filetypes.ini";

// Trims blanks and control characters, as the file's lines are read.
QByteArray trimmedLine(QByteArrayView line)
{
    // Every byte up to 0x20 counts as blank. Example: "\t abc \r" gives "abc".
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && static_cast<unsigned char>(line[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(line[end - 1]) <= ' ')
        --end;
    return line.sliced(begin, end - begin).toByteArray();
}

// Lines end at CR, LF or CR LF; a final line end adds no empty line.
QList<QByteArray> splitLines(QByteArrayView text)
{
    // Example: "a\r\nb\n\nc" gives "a", "b", "", "c"; "\n\r" counts as two line ends.
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        lines.append(text.sliced(start, end - start).toByteArray());
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

bool isHeader(const QByteArray &line)
{
    return line.startsWith('[');
}

QString exceptionText(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}

QString text8(QByteArrayView bytes)
{
    return Platform::FromWin1251(bytes);
}

} // namespace

// index always moves past the header and ends at the next header or the end of the list, where
// Load resumes. Example: "[images] Pictures" gives Name "images" and Caption "Pictures";
// "[images]" alone gives Caption "images".
TFileType::TFileType(TFileTypes *owner, const QList<QByteArray> &lines, qsizetype &index)
    : Owner(owner)
{
    const QByteArray header = trimmedLine(lines.at(index));
    const qsizetype close = header.indexOf(']');
    ++index;
    if (!isHeader(header) || close < 0)
        return;
    Name = header.sliced(1, close - 1);
    Caption = trimmedLine(header.sliced(close + 1));
    if (Caption.isEmpty())
        Caption = Name;
    for (; index < lines.size(); ++index) {
        const QByteArray line = trimmedLine(lines.at(index));
        if (isHeader(line))
            break;
        if (!line.isEmpty())
            AddLine(line);
    }
}

TFileType::TFileType(TFileTypes *owner, QByteArray name, QByteArray caption)
    : Owner(owner)
    , Name(std::move(name))
    , Caption(std::move(caption))
{
}

void TFileType::AddLine(const QByteArray &line)
{
    if (line.isEmpty() || line.startsWith('#'))
        return;
    QByteArray command;
    QByteArray argument;
    QByteArray pattern = line;
    if (line.startsWith('<')) {
        const qsizetype close = line.indexOf('>');
        // A line opening with "<" and no ">" is logged and dropped.
        if (close < 0) {
            DebugMessage(QStringLiteral("TFileType.Add: нераспознанная строка \"") + text8(line) + u'"');
            return;
        }
        const QByteArray inner = line.sliced(1, close - 1);
        const qsizetype colon = inner.indexOf(':');
        command = colon < 0 ? inner : inner.first(colon);
        argument = colon < 0 ? QByteArray() : inner.sliced(colon + 1);
        pattern = line.sliced(close + 1);
    }

    if (command.isEmpty()) {
        Items.append({pattern, !pattern.contains('*') && !pattern.contains('?')});
    } else if (command == "mask") {
        Items.append({pattern, false});
    } else if (command == "ext") {
        Items.append({pattern, true});
    } else if (command == "add") {
        // The type under construction is pushed into the table only after its constructor returns,
        // so "<add:x>" finds only types from earlier sections, and never the type itself; any
        // pattern after it is ignored.
        const TFileType *other = Owner ? Owner->FindType(argument) : nullptr;
        if (!other) {
            DebugMessage(QStringLiteral("TFileType.Add: не найден тип ") + text8(argument));
            return;
        }
        // Only the items the other type has now.
        const TFileTypeItems items = other->Items;
        Items.append(items);
    } else {
        DebugMessage(QStringLiteral("TFileType.Add: нераспознанная команда ") + text8(command));
    }
}

// An empty folder means the folder of the program file.
TFileTypes::TFileTypes(const QString &programFolder)
{
    const QString folder = programFolder.isEmpty() ? ExtractFilePathW(GetProgramFileNameW())
                                                   : IncludeTrailingPathDelimiterW(programFolder);
    const QString path = folder + QString::fromLatin1(kFileName);
    // Without a shared copy (or when copying fails) the table works with what
    // the program's folder has.
    SyncSharedFile(path, QStringLiteral("ririv"));
    if (FileExistsW(path)) {
        try {
            Load(path);
        } catch (const std::exception &e) {
            DebugMessage(QStringLiteral("TFileTypes.Create: ") + exceptionText(e));
        }
    }
    // Looked up after Load, so sections of these names from the file are reused; missing ones
    // become empty types with an empty caption.
    Images = Predefined("images");
    Video = Predefined("video");
    Audio = Predefined("audio");
    PlainText = Predefined("plain-text");
    Documents = Predefined("documents");
}

TFileTypes::~TFileTypes() = default;

TFileType *TFileTypes::Predefined(const QByteArray &name)
{
    if (TFileType *type = FindType(name))
        return type;
    FTypes.push_back(std::make_unique<TFileType>(this, name, QByteArray()));
    return FTypes.back().get();
}

// Linear and case-insensitive in Windows-1251; with duplicate names the earliest section shadows
// the rest.
TFileType *TFileTypes::FindType(QByteArrayView name) const
{
    for (const auto &type : FTypes) {
        if (Platform::SameTextWin1251(type->Name, name))
            return type.get();
    }
    return nullptr;
}

// Lines before the first header are skipped; types built before an exception stay in the table.
void TFileTypes::Load(const QString &path)
{
    try {
        QByteArray text;
        LoadFromFileW(path, [&](QIODevice &stream) { text = stream.readAll(); });
        const QList<QByteArray> lines = splitLines(text);
        qsizetype index = 0;
        while (index < lines.size()) {
            const QByteArray line = trimmedLine(lines.at(index));
            if (!isHeader(line)) {
                ++index;
                continue;
            }
            if (!line.contains(']')) {
                // Not a header: its entry lines belong to no type.
                DebugMessage(QStringLiteral("TFileTypes.Load: нераспознанный заголовок \"") + text8(line) + u'"');
                ++index;
                while (index < lines.size() && !isHeader(trimmedLine(lines.at(index))))
                    ++index;
                continue;
            }
            FTypes.push_back(std::make_unique<TFileType>(this, lines, index));
        }
    } catch (const std::exception &e) {
        DebugMessage(QStringLiteral("TFileTypes.Load: ") + exceptionText(e));
    }
}
