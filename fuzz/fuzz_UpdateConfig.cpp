// Reads arbitrary bytes as an update configuration: the parser either gives
// entries or raises EUpdateConfigError, never anything else, and every entry
// it gives is sound: a usable local path lies inside the folders, a fetched
// entry has its size and checksum, and every address is a path on the server.

#include "app/PathUtils.h"
#include "net/UpdateConfig.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const TUpdateFolders &Folders()
{
    static const TUpdateFolders folders { QStringLiteral("/nonexistent-quarvel/prog/quarvel"),
        QStringLiteral("/nonexistent-quarvel/prog/"), QStringLiteral("/nonexistent-quarvel/appdata/Quarvel"),
        QStringLiteral("/nonexistent-quarvel/docs") };
    return folders;
}

bool Inside(const QString &path)
{
    const TUpdateFolders &f = Folders();
    for (const QString &root : { f.ExeFolder, f.AppDataFolder + u'/', f.DocumentsFolder + u'/' })
        if (path.startsWith(root) && !path.contains(u"/../") && !path.endsWith(u"/.."))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TFileInfos infos;
    try {
        infos = ParseUpdateConfig(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), Folders());
    } catch (const EUpdateConfigError &) {
        return 0;
    }
    if (infos.empty())
        std::abort(); // a configuration without entries is an error
    for (const TFileInfo &info : infos) {
        if (!info.Remote.startsWith(u'/') || info.Remote.startsWith(u"//"))
            std::abort();
        if (!info.InstallerOnly() && info.UpdateTypes != 0 && (info.Size < 0 || !info.Crc))
            std::abort();
        if (info.Refused.isEmpty() && !info.IsProgram && !Inside(info.Local))
            std::abort();
        if (info.IsProgram && info.Refused.isEmpty() && info.Local != Folders().ProgramFile
            && !SameFileNameW(info.Local, Folders().ProgramFile))
            std::abort();
    }
    return 0;
}
