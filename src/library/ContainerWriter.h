#pragma once

// Writes data containers for the tools and tests (the program only reads
// them): cells of every version, a whole folder at a time if wanted.

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

// How a cell stores its data.
enum class TCellPacking {
    AnsiName, // "A": as it is, the name in Windows-1251
    Plain, // "B": as it is
    Zlib, // "C": zlib stream
    LZW, // "D": LZW stream
    Smallest, // whichever of "B", "C" and "D" is smallest
};

// The bytes of one cell. Empty data is stored as it is ("B", or "A" when
// asked for), since the reader refuses packed cells of no data. Raises
// Exception for a name longer than 65535 units (bytes for "A"), a name "A"
// cannot spell, or packed data larger than MaxCellDataSize.
QByteArray EncodeContainerCell(const QString &name, QByteArrayView data, TCellPacking packing);

struct TContainerSource
{
    QString CellName; // the relative path with "\" separators
    QString RelativePath; // the path below the folder, with "/" separators
    QString FilePath;
};

// Every file below a folder (hidden ones too, and what links lead to),
// ordered by cell name. Entries that are neither folders nor regular files
// (broken links, devices, pipes) are listed too, so that reading them fails
// loudly rather than the container silently lacking them. Raises EFOpenError
// for a folder that cannot be read and for a link that leads back into a
// folder it stands in.
QList<TContainerSource> CollectContainerFolder(const QString &folder);

// The bytes of a listed file. Raises EFOpenError naming the file when it is
// not a regular file or cannot be read.
QByteArray ReadContainerSource(const TContainerSource &source);

class TContainerWriter
{
public:
    // Appends cells to a device open for writing, from its current position.
    explicit TContainerWriter(QIODevice &output);

    // Adds one cell. A name that equals an earlier one as the reader compares
    // names is refused (the reader would never find the second cell).
    void AddCell(const QString &name, QByteArrayView data, TCellPacking packing);

    // Adds every file below the folder under its cell name (prefixed with
    // `cellPrefix`, e.g. "Tags\"), packed as `choose` says for each one.
    using TPackingChoice = std::function<TCellPacking(const QString &cellName, QByteArrayView data)>;
    void AddFolder(const QString &folder, const QString &cellPrefix, const TPackingChoice &choose);

    int CellCount() const { return FCellCount; }
    qint64 BytesWritten() const { return FBytesWritten; }

private:
    QIODevice &FOutput;
    QSet<QString> FNames;
    int FCellCount = 0;
    qint64 FBytesWritten = 0;
};
