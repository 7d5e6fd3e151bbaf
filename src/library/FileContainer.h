#pragma once

// The data container: named cells back to back from offset 0 to the end of the
// file, no header and no directory. Each cell holds one file, stored as it is
// ("A" with an 8-bit name, "B" with a UTF-16 name), zlib-compressed ("C") or
// LZW-compressed ("D"). The program only reads containers; tools write them
// with library/ContainerWriter.h.

#include "app/Exceptions.h"
#include "library/ztLZW.h"

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

// A container that cannot be read, or a cell that cannot be unpacked.
class EDataContainerError : public Exception
{
public:
    using Exception::Exception;
};

// The cell versions (the 16-bit character each cell starts with).
inline constexpr char16_t CellVersionAnsi = u'A';
inline constexpr char16_t CellVersionPlain = u'B';
inline constexpr char16_t CellVersionZlib = u'C';
inline constexpr char16_t CellVersionLZW = u'D';

// Unpacked cells larger than this are refused rather than allocated: a few
// stored bytes can claim or describe gigabytes. Far above any real data file,
// far below the memory of the machines the program runs on.
inline constexpr qint64 MaxCellDataSize = qint64(256) << 20;
// The most deflate data can expand: a match of 258 bytes for two bits.
inline constexpr qint64 MaxZlibExpansion = 1032;

// The current cell of a container.
class TContainerCell
{
public:
    const QString &Name() const { return FName; }
    bool Unpacked() const { return FUnpacked; }
    char16_t Version() const { return FVersion; }
    qint64 UnpackedSize() const { return FUnpackedSize; }
    // The stored bytes after reading, the cell's data after Unpack.
    const QByteArray &Data() const { return FData; }

    void Clear();
    // Turns the stored bytes into the cell's data, once. Raises
    // EDataContainerError naming the cell when they cannot be unpacked: a
    // zlib stream is read to its end and its check value verified, though
    // only its first UnpackedSize bytes are the data.
    void Unpack();

private:
    friend class TCustomDataContainer;

    void Inflate();

    QString FName;
    bool FUnpacked = false;
    char16_t FVersion = 0;
    qint64 FUnpackedSize = 0;
    QByteArray FData;
};

class TCustomDataContainer
{
public:
    virtual ~TCustomDataContainer();
    TCustomDataContainer(const TCustomDataContainer &) = delete;
    TCustomDataContainer &operator=(const TCustomDataContainer &) = delete;

    // Writes the image back to the file; does nothing here.
    virtual void Save();

    // The whole container file.
    const QByteArray &Image() const { return FImage; }
    // The container file's full path.
    const QString &FileName() const { return FFileName; }
    TContainerCell &Cell() { return FCell; }
    const TContainerCell &Cell() const { return FCell; }

    // Where GetCellData looks: 0 the container only, 1 a loose file then the
    // container, 2 the container then a loose file, 3 a loose file only, any
    // other value nowhere.
    uint8_t AccessMode() const { return FAccessMode; }
    void SetAccessMode(uint8_t mode) { FAccessMode = mode; }

    // Empties the stream, fills it with the named file's data from the sources
    // AccessMode names and leaves it open at position 0. False when no source
    // has the file. Container errors (unreadable cells, corrupt packed data)
    // are raised; loose-file errors count as not found.
    bool GetCellData(const QString &name, QBuffer &stream);
    bool GetCellData(const QString &name, QByteArray &data);

    // The first cell, in file order, whose name equals `name` or, unless
    // exactOnly, RelativeName(name) becomes the current cell. Without a match
    // the current cell is cleared. A cell that cannot be read before the match
    // raises EDataContainerError, as a scan from the first cell would.
    bool FindCell(const QString &name, bool exactOnly = false);

    // Cell iteration from the start of the file; false (and the cell cleared)
    // once fewer than two bytes remain.
    bool First();
    bool Next();
    bool AtEnd() const;

    // The rest of `name` when it begins with the container file's folder
    // (with its final separator), else `name`.
    QString RelativeName(const QString &name) const;

    // Equal after "/" becomes "\" and one leading ".\" is dropped, without
    // regard to case.
    static bool NamesEqual(QStringView a, QStringView b);
    // The form in which equal names are the same string.
    static QString NameKey(QStringView name);

protected:
    explicit TCustomDataContainer(const QString &fileName);

    // Takes the whole file and reads its cell headers.
    void SetImage(QByteArray image);

private:
    struct TCellEntry
    {
        qint64 Offset;
        qint64 DataOffset;
        qint64 StoredSize;
        qint64 UnpackedSize;
        char16_t Version;
        QString Name;
    };

    qsizetype Lookup(QStringView name) const;
    void BuildIndex();
    void ReadCell(qsizetype index);
    qint64 ReadPosition() const;
    [[noreturn]] void RaiseScanError();
    bool ReadFromContainer(const QString &name, QByteArray &data);
    bool ReadLooseFile(const QString &name, QByteArray &data) const;

    QByteArray FImage;
    QString FFileName;
    TContainerCell FCell;
    uint8_t FAccessMode = 0;

    // The headers of every readable cell, in file order, and the first cell of
    // each name; the reading stops at the end or at the first unreadable cell.
    std::vector<TCellEntry> FCells;
    QHash<QString, qsizetype> FFirstByName;
    qint64 FScanEnd = 0;
    QString FScanError; // empty when the reading reached the end
    // The cell the read position stands at (FCells.size(): at FScanEnd).
    qsizetype FNext = 0;
};

class TMemoryDataContainer : public TCustomDataContainer
{
public:
    // Reads the whole file (an empty name gives an empty container), reads the
    // first cell and sets SaveOnDestroy.
    explicit TMemoryDataContainer(const QString &fileName);
    ~TMemoryDataContainer() override;

    // Writes the image to FileName, replacing the file in one step.
    void Save() override;

    bool SaveOnDestroy() const { return FSaveOnDestroy; }
    void SetSaveOnDestroy(bool save) { FSaveOnDestroy = save; }

protected:
    TMemoryDataContainer(const QString &fileName, QByteArray image);

private:
    bool FSaveOnDestroy = false;
};

// The container the program opens: it never writes its file.
class TMemoryDataContainerReadOnly : public TMemoryDataContainer
{
public:
    explicit TMemoryDataContainerReadOnly(const QString &fileName);
    // Over bytes already in memory; the file name serves loose files and
    // relative names only.
    TMemoryDataContainerReadOnly(const QString &fileName, QByteArray image);
    ~TMemoryDataContainerReadOnly() override;

    void Save() override;
};
