#pragma once

// A file stream opened by Unicode name with the system's 16-bit open modes.
// The stream is a QIODevice (a QFile over our own descriptor), so every reader
// that takes a stream takes it.

#include <QFile>
#include <QString>

#include <cstdint>

// Open modes: the low two bits give the access, the high nibble of the low byte
// the sharing. fmCreate creates (or empties) the file with read-write access.
inline constexpr uint16_t fmCreate = 0xFFFF;
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareCompat = 0x0000;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
inline constexpr uint16_t fmShareDenyRead = 0x0030;
inline constexpr uint16_t fmShareDenyNone = 0x0040;

class TFileStreamW : public QFile
{
public:
    // Raises EFCreateError ("Cannot create file "%s". %s") or EFOpenError
    // ("Cannot open file "%s". %s") with the expanded name and the system's text.
    // Sharing is kept with advisory locks (flock) among the processes that use
    // this class: exclusive and deny-read take an exclusive lock, deny-write a
    // shared one, deny-none none.
    TFileStreamW(const QString &fileName, uint16_t mode);
    ~TFileStreamW() override;

    // The expanded name the stream was opened with.
    const QString &FileName() const { return FFileName; }

private:
    QString FFileName;
};
