#pragma once

// Whole-file and byte-array services. QByteArray is the byte array of the
// system: joining and copying are its own operators.

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringView>

#include <functional>

// Reads the whole file (read, deny write). Raises EFOpenError.
QByteArray ReadFileBytesW(const QString &fileName);

// Makes the bytes the whole content of the file: an existing file is opened for
// writing (exclusive) and truncated, a missing one created. Raises on failure.
void WriteFileBytesW(const QString &fileName, QByteArrayView data);

// Opens the file (read, deny write) and hands the stream to the loader.
void LoadFromFileW(const QString &fileName, const std::function<void(QIODevice &)> &loader);

// 8-bit text from bytes and back (no conversion of any kind).
inline QByteArray BytesToString8(QByteArrayView bytes) { return bytes.toByteArray(); }
inline QByteArray String8ToBytes(QByteArrayView text) { return text.toByteArray(); }

// UTF-16 (this machine's byte order) from bytes: length in bytes / 2, rounded down.
QString BytesToUnicode(QByteArrayView bytes);
QByteArray UnicodeToBytes(QStringView text);

// The two bytes of every 16-bit unit swapped; an odd length is padded with one
// zero byte first. Turns big-endian UTF-16 into little-endian and back.
QByteArray SwapBytePairs(QByteArrayView bytes);
