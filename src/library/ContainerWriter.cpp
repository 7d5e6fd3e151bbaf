/*
 * Builds the cells of a data container and writes them to a device. Each cell is a little-endian
 * version word, a name length, the name (Windows-1251 bytes or UTF-16 units), the unpacked size
 * for packed versions, the stored size, and the stored bytes. EncodeContainerCell picks the
 * packing; TContainerWriter refuses a name whose key was already written and counts cells and
 * bytes. CollectContainerFolder walks a folder tree into a sorted source list, and AddFolder reads
 * each source and adds it under a prefix.
 */
#include "library/ContainerWriter.h"

#include "app/Exceptions.h"
#include "app/FileTools.h"
#include "library/FileContainer.h"
#include "library/LZWEncoder.h"
#include "platform/CodePages.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <zlib.h>

namespace {

QByteArray ZlibStream(QByteArrayView data)
{
    // compressBound gives a buffer that always suffices; compress2 replaces size with the real
    // length, and the buffer is then cut to it.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray packed(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(data.data()),
            uLong(data.size()), Z_BEST_COMPRESSION)
        != Z_OK)
        throw Exception(QStringLiteral("DataContainer [write]: zlib cannot compress %1 bytes").arg(data.size()));
    packed.truncate(qsizetype(size));
    return packed;
}

void AppendInt16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void AppendInt64(QByteArray &out, qint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    out.append(bytes, 8);
}

QByteArray CellBytes(char16_t version, const QString &name, qint64 unpackedSize, QByteArrayView stored)
{
    const bool ansi = version == CellVersionAnsi;
    const QByteArray nameBytes = ansi ? Platform::ToWin1251(name) : QByteArray();
    // The name must convert back unchanged, so that no character is silently lost in Windows-1251.
    if (ansi && Platform::FromWin1251(nameBytes) != name)
        throw Exception(
            QStringLiteral("DataContainer [write]: the name \"%1\" cannot be written in Windows-1251").arg(name));
    // The length counts bytes for an ANSI name and UTF-16 units otherwise, and must fit the 16-bit
    // field.
    const qsizetype nameLength = ansi ? nameBytes.size() : name.size();
    if (nameLength > 0xFFFF)
        throw Exception(QStringLiteral("DataContainer [write]: the name \"%1...\" is too long").arg(name.left(64)));

    QByteArray out;
    out.reserve(2 + 2 + nameLength * 2 + 16 + stored.size());
    AppendInt16(out, version);
    AppendInt16(out, quint16(nameLength));
    if (ansi) {
        out += nameBytes;
    } else {
        for (const QChar c : name)
            AppendInt16(out, c.unicode());
    }
    // Only zlib and LZW cells carry the unpacked size.
    if (version == CellVersionZlib || version == CellVersionLZW)
        AppendInt64(out, unpackedSize);
    AppendInt64(out, stored.size());
    out.append(stored.data(), stored.size());
    return out;
}

} // namespace

QByteArray EncodeContainerCell(const QString &name, QByteArrayView data, TCellPacking packing)
{
    if (packing == TCellPacking::AnsiName)
        return CellBytes(CellVersionAnsi, name, data.size(), data);
    // Empty data is always stored plain, whatever packing was asked for.
    if (packing == TCellPacking::Plain || data.isEmpty())
        return CellBytes(CellVersionPlain, name, data.size(), data);
    // Checked before either compressor runs.
    if (data.size() > MaxCellDataSize)
        throw Exception(QStringLiteral("DataContainer [write]: cell \"%1\" of %2 bytes is too large to be packed")
                            .arg(name)
                            .arg(data.size()));
    switch (packing) {
    case TCellPacking::Zlib:
        return CellBytes(CellVersionZlib, name, data.size(), ZlibStream(data));
    case TCellPacking::LZW:
        return CellBytes(CellVersionLZW, name, data.size(), TLZWEncoder::Compress(data));
    default: {
        const QByteArray zlib = ZlibStream(data);
        const QByteArray lzw = TLZWEncoder::Compress(data);
        // Automatic choice: both compressors run; plain data wins whenever it is not larger than
        // either result, and zlib wins a tie with LZW. Data of 100 bytes with zlib 60 and LZW 60
        // is stored as zlib.
        if (data.size() <= std::min(zlib.size(), lzw.size()))
            return CellBytes(CellVersionPlain, name, data.size(), data);
        if (zlib.size() <= lzw.size())
            return CellBytes(CellVersionZlib, name, data.size(), zlib);
        return CellBytes(CellVersionLZW, name, data.size(), lzw);
    }
    }
}

namespace {

// `prefix` is the folder's own path below the root, with a final "/".
void CollectFolderLevel(
    const QString &folder, const QString &prefix, QStringList &ancestors, QList<TContainerSource> &sources)
{
    const QFileInfo info(folder);
    // QDir lists an unreadable folder as empty; that must not pass for one.
    if (!info.isReadable() || !info.isExecutable())
        throw EFOpenError(QStringLiteral("Cannot read folder \"%1\". %2").arg(folder, SysErrorMessage(EACCES)));
    const QString canonical = info.canonicalFilePath();
    // ancestors holds only the chain from the root to this folder, so a link back to one of them
    // is refused, while the same folder reached through two separate branches is collected twice.
    if (ancestors.contains(canonical))
        throw EFOpenError(QStringLiteral("Cannot read folder \"%1\". It links back to \"%2\"").arg(folder, canonical));
    ancestors.append(canonical);
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString relative = prefix + entry.fileName();
        if (entry.isDir()) {
            CollectFolderLevel(entry.filePath(), relative + u'/', ancestors, sources);
        } else {
            QString cellName = relative;
            // The relative path uses "/" and the cell name uses "\".
            cellName.replace(u'/', u'\\');
            sources.append({ cellName, relative, entry.filePath() });
        }
    }
    // Pops this folder, so its siblings are checked only against their own chain.
    ancestors.removeLast();
}

} // namespace

QList<TContainerSource> CollectContainerFolder(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        throw EFOpenError(QStringLiteral("Cannot read folder \"%1\". %2")
                              .arg(folder, SysErrorMessage(QFileInfo::exists(folder) ? ENOTDIR : ENOENT)));
    QList<TContainerSource> sources;
    QStringList ancestors;
    CollectFolderLevel(folder, QString(), ancestors, sources);
    // Code-unit order, not the locale's: the same folder gives the same
    // container on every machine.
    std::sort(sources.begin(), sources.end(),
        [](const TContainerSource &a, const TContainerSource &b) { return a.CellName < b.CellName; });
    return sources;
}

QByteArray ReadContainerSource(const TContainerSource &source)
{
    // A pipe or a device might never end; a broken link has nothing to read.
    const QFileInfo info(source.FilePath);
    if (!info.isFile())
        throw EFOpenError(
            QStringLiteral("Cannot read file \"%1\". %2")
                .arg(source.FilePath, info.exists() ? QStringLiteral("Not a regular file") : SysErrorMessage(ENOENT)));
    return ReadFileBytesW(source.FilePath);
}

TContainerWriter::TContainerWriter(QIODevice &output)
    : FOutput(output)
{ }

void TContainerWriter::AddCell(const QString &name, QByteArrayView data, TCellPacking packing)
{
    // Duplicates are judged by NameKey, not by the exact name.
    QString key = TCustomDataContainer::NameKey(name);
    if (FNames.contains(key))
        throw Exception(QStringLiteral("DataContainer [write]: a cell named \"%1\" is already written").arg(name));
    const QByteArray cell = EncodeContainerCell(name, data, packing);
    if (FOutput.write(cell) != cell.size())
        throw Exception(
            QStringLiteral("DataContainer [write]: cannot write cell \"%1\": %2").arg(name, FOutput.errorString()));
    // The name and the counters are recorded only after a complete write.
    FNames.insert(std::move(key));
    ++FCellCount;
    FBytesWritten += cell.size();
}

void TContainerWriter::AddFolder(const QString &folder, const QString &cellPrefix, const TPackingChoice &choose)
{
    // Cells are written in the sorted order of CollectContainerFolder. If an error is raised, the
    // cells added before it stay written.
    for (const TContainerSource &source : CollectContainerFolder(folder)) {
        const QString name = cellPrefix + source.CellName;
        const QByteArray data = ReadContainerSource(source);
        // The chooser sees the full cell name and the file's bytes.
        AddCell(name, data, choose(name, data));
    }
}
