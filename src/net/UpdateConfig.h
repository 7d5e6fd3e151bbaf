#pragma once

// The update configuration: the XML list of "File" entries the update server
// publishes, read into TFileInfos with each entry's local path resolved by the
// program's folder rules, and the comparison of the local files with the
// server's by size and CRC-32.
//
// The configuration comes from the network, so nothing in it is trusted: a
// malformed number raises EUpdateConfigError, and a local path that would lead
// out of the program, application-data or documents folder is refused (the
// entry keeps the reason in Refused and is never fetched). Resolving creates
// no folder; the installation does that when it saves.

#include "app/Exceptions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

class EUpdateConfigError : public Exception
{
public:
    using Exception::Exception;
};

enum TUpdateType : quint8 { utFull = 1, utDataOnly = 2, utInstaller = 3 };
// A set of TUpdateType: bit (1 << type).
using TUpdateTypes = quint8;

constexpr TUpdateTypes UpdateTypeBit(TUpdateType type)
{
    return TUpdateTypes(1u << type);
}

// Where the local files may live.
struct TUpdateFolders
{
    QString ProgramFile;     // the running program file
    QString ExeFolder;       // its folder
    QString AppDataFolder;   // the application's folder under the application data
    QString DocumentsFolder; // the user's documents
};

struct TFileInfo
{
    QString Remote;
    QString Local;
    QString Legend;
    bool NeedsUpdate = false;
    TUpdateTypes UpdateTypes = 0;
    // The downloaded content, verified; none until it has arrived.
    std::optional<QByteArray> Data;
    // The server file's size and CRC-32; unknown (-1, none) for an entry that
    // names only the installer.
    qint64 Size = -1;
    std::optional<quint32> Crc;
    // Local is the running program file.
    bool IsProgram = false;
    // Why the local path was refused; empty for a usable entry.
    QString Refused;

    bool Has(TUpdateType type) const { return UpdateTypes & UpdateTypeBit(type); }
    bool InstallerOnly() const { return UpdateTypes == UpdateTypeBit(utInstaller); }
    // Changed, usable and of the fetch mode (utFull or utDataOnly).
    bool ToFetch(int mode) const { return mode != 0 && Has(TUpdateType(mode)) && NeedsUpdate && Refused.isEmpty(); }
};

using TFileInfos = std::vector<TFileInfo>;

// The comma-separated kinds of "update-type" (any case): runs of commas count
// as one, pieces are trimmed, and the first empty piece ends the list.
TUpdateTypes ParseUpdateTypes(const QString &text);

// The entries of a configuration (8-bit text) in document order, local paths
// resolved but the local files not yet compared. Raises EUpdateConfigError
// for a configuration without entries or with a malformed entry.
TFileInfos ParseUpdateConfig(QByteArrayView bytes, const TUpdateFolders &folders);

// The local path of an entry by "local-base" (lower case), "local" and
// "local-path"; sets Local and IsProgram, or Refused.
void ResolveLocalPath(TFileInfo &info, const QString &localBase, const QString &local, const QString &localPath,
    const TUpdateFolders &folders);

// The standard CRC-32 (IEEE 802.3).
quint32 Crc32(QByteArrayView bytes);
// The CRC-32 of a whole file; none when it cannot be read.
std::optional<quint32> FileCrc32(const QString &path);

// Sets NeedsUpdate of every entry: the local file is missing, unreadable, or
// differs from the server's by size or CRC-32.
void MarkChangedFiles(TFileInfos &infos);

// The update folders of the running program.
TUpdateFolders ProgramUpdateFolders();
