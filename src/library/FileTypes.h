#pragma once

// The file-type table: named groups of file-name patterns read from
// "filetypes.ini" in the program's folder, built once at start-up right after
// that file has been synchronised with its shared copy.
//
// File format (8-bit text; lines end at CR, LF or CR LF; every line is trimmed
// of blanks and control characters first):
//   [name] caption          a type; the caption defaults to the name
//   # comment
//   *.jp?g                  a pattern: an extension unless it holds "*" or "?"
//   <mask>pattern           a mask
//   <ext>pattern            an extension
//   <add:name>              the items the named type has so far
// Lines before the first header are ignored.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class TFileTypes;

struct TFileTypeItem
{
    QByteArray Pattern;
    bool IsExtension = false; // a plain extension rather than a wildcard mask
};

using TFileTypeItems = QList<TFileTypeItem>;

class TFileType
{
public:
    // Reads the type whose header is lines[index] and its entry lines; index
    // then points at the next header or past the end.
    TFileType(TFileTypes *owner, const QList<QByteArray> &lines, qsizetype &index);
    // An empty type of that name.
    TFileType(TFileTypes *owner, QByteArray name, QByteArray caption);

    // Parses one entry line (already trimmed) into the type.
    void AddLine(const QByteArray &line);

    TFileTypes *Owner;
    TFileTypeItems Items;
    QByteArray Name;
    QByteArray Caption;
};

class TFileTypes
{
public:
    // Synchronises and reads "filetypes.ini" of the program's folder (or of
    // programFolder, which tests give) and makes sure the five predefined types exist.
    explicit TFileTypes(const QString &programFolder = {});
    ~TFileTypes();
    TFileTypes(const TFileTypes &) = delete;
    TFileTypes &operator=(const TFileTypes &) = delete;

    int Count() const { return int(FTypes.size()); }
    TFileType *Get(int index) const { return FTypes.at(size_t(index)).get(); }
    // The first type of that name, compared without regard to case; null when none.
    TFileType *FindType(QByteArrayView name) const;
    // Appends the types of the file. Errors are traced, the types read so far stay.
    void Load(const QString &path);

    TFileType *Images = nullptr;    // "images"
    TFileType *Video = nullptr;     // "video"
    TFileType *Audio = nullptr;     // "audio"
    TFileType *PlainText = nullptr; // "plain-text"
    TFileType *Documents = nullptr; // "documents"

private:
    TFileType *Predefined(const QByteArray &name);

    std::vector<std::unique_ptr<TFileType>> FTypes;
};

// The table of the running program, built by the main block at start-up.
extern TFileTypes *FileTypes;
