/*
 * Whole-file reads and writes through TFileStreamW, and raw conversions between bytes and UTF-16
 * text.
 */
#include "app/FileTools.h"

#include "app/Exceptions.h"
#include "app/FileStreamW.h"
#include "app/WideSysUtils.h"

#include <cstring>

QByteArray ReadFileBytesW(const QString &fileName)
{
    TFileStreamW stream(fileName, fmOpenRead | fmShareDenyWrite);
    QByteArray data = stream.readAll();
    // readAll returns what it got even on failure, so the stream's error state decides.
    if (stream.error() != QFileDevice::NoError)
        throw EFOpenError(QStringLiteral("Cannot read file \"%1\". %2").arg(stream.FileName(), stream.errorString()));
    return data;
}

void WriteFileBytesW(const QString &fileName, QByteArrayView data)
{
    const bool exists = FileExistsW(fileName);
    // An existing file is opened without truncating and emptied only once the exclusive lock is
    // held, so a file that another process has locked is left whole.
    TFileStreamW stream(fileName, exists ? uint16_t(fmOpenWrite | fmShareExclusive) : fmCreate);
    if (exists && !stream.resize(0))
        throw EFCreateError(QStringLiteral("Cannot write file \"%1\". %2").arg(stream.FileName(), stream.errorString()));
    // A short write or a failed flush raises the same error as a failed truncation.
    if (stream.write(data.data(), data.size()) != data.size() || !stream.flush())
        throw EFCreateError(QStringLiteral("Cannot write file \"%1\". %2").arg(stream.FileName(), stream.errorString()));
}

void LoadFromFileW(const QString &fileName, const std::function<void(QIODevice &)> &loader)
{
    TFileStreamW stream(fileName, fmOpenRead | fmShareDenyWrite);
    loader(stream);
}

QString BytesToUnicode(QByteArrayView bytes)
{
    // Rounded down: 5 bytes give 2 units, and the last byte is ignored.
    const qsizetype units = bytes.size() / 2;
    QString result(units, Qt::Uninitialized);
    std::memcpy(result.data(), bytes.data(), size_t(units) * 2);
    return result;
}

QByteArray UnicodeToBytes(QStringView text)
{
    // The size is text.size() * 2 bytes, in the machine's byte order.
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

QByteArray SwapBytePairs(QByteArrayView bytes)
{
    QByteArray result = bytes.toByteArray();
    if (result.size() % 2)
        result.append('\0');
    // Example: "\x12\x34\x56" is padded to four bytes and becomes "\x34\x12\x00\x56".
    for (qsizetype i = 0; i + 1 < result.size(); i += 2)
        std::swap(result[i], result[i + 1]);
    return result;
}
