/*
 * Reads a data container held whole in memory. SetImage scans every cell header once, recording
 * each cell's offsets, sizes and name in FCells and the first cell of each name key in
 * FFirstByName; the scan stops at the first unreadable header and keeps its message for later.
 * First, Next and FindCell all move through that index, copying a cell's stored bytes into the
 * single shared FCell, which Unpack then inflates or LZW-decodes on demand. GetCellData combines
 * the container with loose files on disk as the access mode says. The memory container loads its
 * file and saves it back when destroyed, unless SaveOnDestroy is off.
 */
#include "library/FileContainer.h"

#include "app/DebugMessages.h"
#include "app/FileStreamW.h"
#include "app/FileTools.h"
#include "app/PathUtils.h"
#include "platform/CodePages.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <zlib.h>

namespace {

QString UnpackError(const QString &cellName, const QString &text)
{
    return QStringLiteral("DataContainer [unpack]: cell \"%1\": %2").arg(cellName, text);
}

// Names from data files may carry "\" separators.
QString NativeName(const QString &name)
{
    QString native = name;
    native.replace(u'\\', u'/');
    return native;
}

} // namespace

// ---------------------------------------------------------------------------
// TContainerCell

void TContainerCell::Clear()
{
    FName.clear();
    FUnpacked = false;
    FVersion = 0;
    FUnpackedSize = 0;
    FData.clear();
}

// Cells "A" and "B" match neither branch: their stored bytes already are the data, so only the
// flag changes for them.
void TContainerCell::Unpack()
{
    if (FUnpacked)
        return;
    if (FVersion == CellVersionZlib) {
        Inflate();
    } else if (FVersion == CellVersionLZW) {
        TLZW lzw;
        // Caps the decoded output at the same limit zlib cells are held to, and rewraps LZW
        // failures so callers only ever catch EDataContainerError naming the cell.
        lzw.SetMaxOutputSize(MaxCellDataSize);
        try {
            FData = lzw.Decompress(FData);
        } catch (const ELZWError &e) {
            throw EDataContainerError(UnpackError(FName, e.Message()));
        }
    }
    // Reached only on success: a failed unpack leaves FUnpacked false and FData holding the stored
    // bytes, so a second call fails the same way.
    FUnpacked = true;
}

void TContainerCell::Inflate()
{
    // A cell of no data has no business being compressed. Sizes beyond what
    // the stored bytes can give, or beyond the limit, are refused before
    // anything is allocated: a few stored bytes can claim gigabytes.
    if (FUnpackedSize <= 0)
        throw EDataContainerError(
            UnpackError(FName, QStringLiteral("invalid unpacked size %1 of a zlib cell").arg(FUnpackedSize)));
    if (FUnpackedSize > MaxCellDataSize)
        throw EDataContainerError(UnpackError(FName,
            QStringLiteral("unpacked size %1 of a zlib cell is beyond the limit of %2 bytes")
                .arg(FUnpackedSize)
                .arg(MaxCellDataSize)));
    // Example: 10 stored bytes can inflate to at most 10 × 1032 = 10320 bytes, so a cell of 10
    // stored bytes declaring 20000 is refused here.
    if (FUnpackedSize > qint64(FData.size()) * MaxZlibExpansion)
        throw EDataContainerError(UnpackError(FName,
            QStringLiteral("unpacked size %1 of a zlib cell is more than its %2 stored bytes can hold")
                .arg(FUnpackedSize)
                .arg(FData.size())));

    // Zero-initialised, so zalloc, zfree and opaque are null and zlib uses its default allocator.
    z_stream zs {};
    if (inflateInit(&zs) != Z_OK)
        throw EDataContainerError(UnpackError(FName, QStringLiteral("zlib: cannot start inflating")));
    // Guard that runs inflateEnd on every way out of this method, including each throw below.
    struct TEnd
    {
        z_stream &zs;
        ~TEnd() { inflateEnd(&zs); }
    } end { zs };

    // The output grows with what the stream really gives, up to the size the
    // cell declares. The rest of the stream is inflated into scratch space and
    // dropped: only its end holds the check value that tells damaged data
    // from the real thing.
    const qint64 wanted = FUnpackedSize;
    QByteArray output;
    // Starts at the declared size or at 64 KiB or four times the stored size, whichever of the
    // last two is larger, if that is smaller. Example: 1000 stored bytes declaring 1000000 start
    // at 65536, then double to 131072, 262144 and so on, the last step capped at 1000000.
    output.resize(qsizetype(std::min<qint64>(wanted, std::max<qint64>(qint64(1) << 16, FData.size() * qint64(4)))));
    char scratch[16384];
    qint64 produced = 0;
    qint64 consumed = 0;
    // avail_in and avail_out are uInt, so input and output are handed to zlib in chunks no larger
    // than this; consumed counts the input already given.
    constexpr qint64 Largest = std::numeric_limits<uInt>::max();
    for (;;) {
        if (zs.avail_in == 0 && consumed < FData.size()) {
            zs.next_in = reinterpret_cast<Bytef *>(FData.data()) + consumed;
            zs.avail_in = uInt(std::min<qint64>(Largest, FData.size() - consumed));
            consumed += zs.avail_in;
        }
        // While the declared size is not yet reached the output goes into the buffer; after that,
        // into scratch.
        const bool keep = produced < wanted;
        if (keep) {
            if (produced == output.size())
                output.resize(qsizetype(std::min<qint64>(wanted, qint64(output.size()) * 2)));
            zs.next_out = reinterpret_cast<Bytef *>(output.data()) + produced;
            zs.avail_out = uInt(std::min<qint64>(Largest, output.size() - produced));
        } else {
            zs.next_out = reinterpret_cast<Bytef *>(scratch);
            zs.avail_out = sizeof scratch;
        }
        // room minus what is left after the call is the number of bytes inflate wrote this time.
        const uInt room = zs.avail_out;
        const int result = inflate(&zs, Z_NO_FLUSH);
        if (keep)
            produced += room - zs.avail_out;
        if (result == Z_STREAM_END)
            break;
        // No progress with room to write means the input is used up.
        if (result == Z_BUF_ERROR && zs.avail_out > 0)
            throw EDataContainerError(UnpackError(FName,
                produced < wanted
                    ? QStringLiteral("zlib data is cut short after %1 of its %2 bytes").arg(produced).arg(wanted)
                    : QStringLiteral("zlib data is cut short before its check value")));
        // Z_BUF_ERROR with no room left only means the buffer is full; the next pass grows it or
        // switches to scratch. Any other result is a data or memory error, reported with zlib's
        // own message when it gives one.
        if (result != Z_OK && result != Z_BUF_ERROR)
            throw EDataContainerError(UnpackError(FName,
                QStringLiteral("zlib: %1")
                    .arg(zs.msg ? QString::fromLatin1(zs.msg) : QStringLiteral("error %1").arg(result))));
    }
    // The loop only ends at Z_STREAM_END, so this is a whole, verified stream that is simply
    // shorter than declared.
    if (produced < wanted)
        throw EDataContainerError(
            UnpackError(FName, QStringLiteral("zlib data ends after %1 of its %2 bytes").arg(produced).arg(wanted)));
    output.truncate(qsizetype(wanted));
    // FData is replaced only after the stream has been read and checked in full.
    FData = std::move(output);
}

// ---------------------------------------------------------------------------
// TCustomDataContainer

TCustomDataContainer::TCustomDataContainer(const QString &fileName)
    : FFileName(fileName.isEmpty() ? QString() : ExpandFileNameW(fileName))
{ }

TCustomDataContainer::~TCustomDataContainer() = default;

void TCustomDataContainer::Save() { }

// The cell is cleared and FNext reset after the new index is built, so no entry from the previous
// image stays current.
void TCustomDataContainer::SetImage(QByteArray image)
{
    FImage = std::move(image);
    FCell.Clear();
    BuildIndex();
    FNext = 0;
}

// Example: ".\Data/SUB\File.TXT" gives "data\sub\file.txt". ASCII letters are lowered by adding
// 32, other characters are case-folded by Qt, and a surrogate pair is folded as one code point so
// letters outside the BMP fold too.
QString TCustomDataContainer::NameKey(QStringView name)
{
    if (name.size() >= 2 && name[0] == u'.' && (name[1] == u'\\' || name[1] == u'/'))
        name = name.mid(2);
    QString key;
    key.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c < 0x80) {
            key.append(c == u'/' ? QChar(u'\\') : QChar(c >= u'A' && c <= u'Z' ? c + 32 : c));
        } else if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, name[i + 1].unicode()));
            key.append(QChar(QChar::highSurrogate(folded)));
            key.append(QChar(QChar::lowSurrogate(folded)));
            ++i;
        } else {
            key.append(QChar(char16_t(QChar::toCaseFolded(char32_t(c)))));
        }
    }
    return key;
}

bool TCustomDataContainer::NamesEqual(QStringView a, QStringView b)
{
    return NameKey(a) == NameKey(b);
}

// The prefix is compared with NamesEqual, so case and "/" against "\" do not matter. Example: with
// the container at "C:/Games/data.dat", "c:\games\Tags\a.txt" gives "Tags\a.txt".
QString TCustomDataContainer::RelativeName(const QString &name) const
{
    const QString folder = ExtractFilePathW(FFileName);
    if (name.size() >= folder.size() && NamesEqual(QStringView(name).left(folder.size()), folder))
        return name.mid(folder.size());
    return name;
}

// Each cell: a 16-bit version, a 16-bit name length, the name, for "C" and "D" an 8-byte unpacked
// size, an 8-byte stored size, then the stored bytes, all little-endian. Example: a "B" cell named
// "ab" holding 3 bytes takes 2 + 2 + 4 + 8 + 3 = 19 bytes, so the next cell starts at offset 19.
void TCustomDataContainer::BuildIndex()
{
    FCells.clear();
    FFirstByName.clear();
    FScanError.clear();
    const char *image = FImage.constData();
    const qint64 size = FImage.size();
    qint64 pos = 0;
    // FScanEnd is set to the offset of the unreadable cell, so reading stops there and Next or
    // FindCell raise the kept message instead of skipping it.
    auto fail = [&](const QString &message) {
        FScanError = message;
        FScanEnd = pos;
    };
    // One trailing byte is ignored rather than taken as a damaged cell, matching AtEnd.
    while (size - pos >= 2) {
        TCellEntry cell {};
        cell.Offset = pos;
        qint64 at = pos;
        cell.Version = qFromLittleEndian<char16_t>(image + at);
        at += 2;
        if (cell.Version < CellVersionAnsi || cell.Version > CellVersionLZW)
            return fail(QStringLiteral("DataContainer [read]: Unknown cell version"));

        const bool wide = cell.Version != CellVersionAnsi;
        const bool packed = cell.Version == CellVersionZlib || cell.Version == CellVersionLZW;
        auto cutShort = [&](const QString &what) {
            fail(
                QStringLiteral("DataContainer [read]: Stream read error: %1 at offset %2 runs past the end of the file")
                    .arg(what)
                    .arg(pos));
        };
        if (size - at < 2)
            return cutShort(QStringLiteral("the name length of the cell"));
        // Wide cells count their name in UTF-16 units, so the length is doubled into bytes; "A"
        // cells count bytes already.
        const qint64 nameLength = qFromLittleEndian<quint16>(image + at) * (wide ? 2 : 1);
        at += 2;
        if (size - at < nameLength)
            return cutShort(QStringLiteral("the name of the cell"));
        if (wide) {
            cell.Name.resize(qsizetype(nameLength / 2));
            for (qsizetype i = 0; i < cell.Name.size(); ++i)
                cell.Name[i] = QChar(qFromLittleEndian<char16_t>(image + at + 2 * i));
        } else {
            cell.Name = Platform::FromWin1251(QByteArrayView(image + at, qsizetype(nameLength)));
        }
        at += nameLength;
        const qint64 sizesLength = packed ? 16 : 8;
        if (size - at < sizesLength)
            return cutShort(QStringLiteral("the sizes of cell \"%1\"").arg(cell.Name));
        if (packed) {
            cell.UnpackedSize = qFromLittleEndian<qint64>(image + at);
            at += 8;
        }
        cell.StoredSize = qFromLittleEndian<qint64>(image + at);
        at += 8;
        // The unpacked size is not checked here; Inflate checks it when the cell is unpacked.
        if (cell.StoredSize < 0 || cell.StoredSize > size - at)
            return fail(QStringLiteral("DataContainer [read]: Stream read error: cell \"%1\" at offset %2 declares "
                                       "%3 stored bytes, but %4 bytes remain in the file")
                            .arg(cell.Name)
                            .arg(pos)
                            .arg(cell.StoredSize)
                            .arg(size - at));
        cell.DataOffset = at;
        pos = at + cell.StoredSize;
        QString key = NameKey(cell.Name);
        // A later cell with an equal key keeps its entry in FCells but not the lookup slot, so
        // FindCell finds the first in file order.
        if (!FFirstByName.contains(key))
            FFirstByName.insert(std::move(key), qsizetype(FCells.size()));
        FCells.push_back(std::move(cell));
    }
    FScanEnd = pos;
}

// The largest qsizetype stands for no match, so FindCell can take the smaller of two lookups and
// test the result against the cell count.
qsizetype TCustomDataContainer::Lookup(QStringView name) const
{
    const auto it = FFirstByName.constFind(NameKey(name));
    return it == FFirstByName.cend() ? std::numeric_limits<qsizetype>::max() : it.value();
}

// The data copied here is still packed; FNext moves past this cell, so Next continues after a cell
// found by name too.
void TCustomDataContainer::ReadCell(qsizetype index)
{
    const TCellEntry &entry = FCells[size_t(index)];
    FCell.Clear();
    FCell.FVersion = entry.Version;
    FCell.FName = entry.Name;
    FCell.FUnpackedSize = entry.UnpackedSize;
    FCell.FData = FImage.sliced(qsizetype(entry.DataOffset), qsizetype(entry.StoredSize));
    FNext = index + 1;
}

qint64 TCustomDataContainer::ReadPosition() const
{
    return FNext < qsizetype(FCells.size()) ? FCells[size_t(FNext)].Offset : FScanEnd;
}

// After a failed scan FScanEnd is the bad cell's offset, so AtEnd stays false there and Next
// raises rather than reporting the end.
bool TCustomDataContainer::AtEnd() const
{
    return FImage.size() - ReadPosition() < 2;
}

// FNext is moved past every entry, so ReadPosition becomes FScanEnd and any later Next raises the
// same error again.
void TCustomDataContainer::RaiseScanError()
{
    FCell.Clear();
    FNext = qsizetype(FCells.size());
    throw EDataContainerError(FScanError);
}

bool TCustomDataContainer::First()
{
    FNext = 0;
    return Next();
}

bool TCustomDataContainer::Next()
{
    if (AtEnd()) {
        FCell.Clear();
        return false;
    }
    if (FNext >= qsizetype(FCells.size()))
        RaiseScanError();
    ReadCell(FNext);
    return true;
}

// The relative name is looked up only when RelativeName actually stripped the container's folder;
// the earlier of the two matches wins.
bool TCustomDataContainer::FindCell(const QString &name, bool exactOnly)
{
    qsizetype found = Lookup(name);
    if (!exactOnly) {
        const QString relative = RelativeName(name);
        if (relative.size() != name.size())
            found = std::min(found, Lookup(relative));
    }
    if (found < qsizetype(FCells.size())) {
        ReadCell(found);
        return true;
    }
    // A name not in the index may still lie beyond the unreadable cell, so the scan error is
    // raised rather than answering false.
    if (!FScanError.isEmpty())
        RaiseScanError();
    FCell.Clear();
    FNext = qsizetype(FCells.size());
    return false;
}

bool TCustomDataContainer::ReadFromContainer(const QString &name, QByteArray &data)
{
    if (!FindCell(name, false))
        return false;
    FCell.Unpack();
    data = FCell.Data();
    return true;
}

// The name is tried as given first; if that is not a regular file, its file-name part is tried in
// the container's folder.
bool TCustomDataContainer::ReadLooseFile(const QString &name, QByteArray &data) const
{
    data.clear();
    QString fileName = name;
    if (!QFileInfo(NativeName(fileName)).isFile())
        fileName = ExtractFilePathW(FFileName) + ExtractFileNameW(name);
    // Regular files only: a device or a pipe of that name would never end.
    if (fileName.isEmpty() || !QFileInfo(NativeName(fileName)).isFile())
        return false;
    // Open failures raised as exceptions and read errors both end as not found, with the data
    // cleared.
    try {
        TFileStreamW stream(fileName, fmOpenRead | fmShareDenyWrite);
        data = stream.readAll();
        if (stream.error() == QFileDevice::NoError)
            return true;
    } catch (const std::exception &) { }
    data.clear();
    return false;
}

// In mode 2 a container error is raised before any loose file is tried.
bool TCustomDataContainer::GetCellData(const QString &name, QByteArray &data)
{
    data.clear();
    switch (FAccessMode) {
    case 0:
        return ReadFromContainer(name, data);
    case 1:
        return ReadLooseFile(name, data) || ReadFromContainer(name, data);
    case 2:
        return ReadFromContainer(name, data) || ReadLooseFile(name, data);
    case 3:
        return ReadLooseFile(name, data);
    default:
        return false;
    }
}

bool TCustomDataContainer::GetCellData(const QString &name, QBuffer &stream)
{
    auto reset = [&stream](const QByteArray &bytes) {
        if (stream.isOpen())
            stream.close();
        stream.setData(bytes);
        stream.open(QIODevice::ReadWrite);
    };
    // Emptied first, so a container error raised by GetCellData leaves the stream empty and open.
    reset(QByteArray());
    QByteArray data;
    const bool found = GetCellData(name, data);
    reset(data);
    return found;
}

// ---------------------------------------------------------------------------
// TMemoryDataContainer

TMemoryDataContainer::TMemoryDataContainer(const QString &fileName)
    : TMemoryDataContainer(fileName, fileName.isEmpty() ? QByteArray() : ReadFileBytesW(fileName))
{ }

TMemoryDataContainer::TMemoryDataContainer(const QString &fileName, QByteArray image)
    : TCustomDataContainer(fileName)
{
    // First reads the first cell, so an image whose first header cannot be read makes this
    // constructor raise EDataContainerError; SaveOnDestroy is set only after that.
    SetImage(std::move(image));
    First();
    FSaveOnDestroy = true;
}

TMemoryDataContainer::~TMemoryDataContainer()
{
    if (!FSaveOnDestroy)
        return;
    // A destructor must not raise: a failed write goes to the debug trace.
    try {
        Save();
    } catch (const std::exception &e) {
        DebugMessage(
            QStringLiteral("DataContainer: cannot save \"%1\": %2").arg(FileName(), QString::fromUtf8(e.what())));
    }
}

void TMemoryDataContainer::Save()
{
    // Written beside the file and renamed over it, so a failure leaves the old
    // file whole.
    QSaveFile file(NativeName(FileName()));
    if (!file.open(QIODevice::WriteOnly) || file.write(Image()) != Image().size() || !file.commit())
        throw EFCreateError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName(), file.errorString()));
}

TMemoryDataContainerReadOnly::TMemoryDataContainerReadOnly(const QString &fileName)
    : TMemoryDataContainer(fileName)
{ }

TMemoryDataContainerReadOnly::TMemoryDataContainerReadOnly(const QString &fileName, QByteArray image)
    : TMemoryDataContainer(fileName, std::move(image))
{ }

TMemoryDataContainerReadOnly::~TMemoryDataContainerReadOnly()
{
    // The base destructor would call its own Save, this class's override being
    // gone by then.
    SetSaveOnDestroy(false);
}

// Also makes explicit Save calls write nothing.
void TMemoryDataContainerReadOnly::Save() { }
