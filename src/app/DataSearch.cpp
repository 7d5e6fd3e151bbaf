/*
 * Lists, in search order and without duplicates, the paths where a data file may live, and returns
 * the first of them that exists. Lookups pass noCreate, so searching creates no folder.
 * UserDataFile gives the one writable copy, under application data, and does create its folder.
 */
#include "app/DataSearch.h"

#include "app/AppUtils.h"
#include "app/PathUtils.h"
#include "app/SpecFolders.h"
#include "app/WideSysUtils.h"

#include <QDir>

namespace {

const QString DataSubfolder = QStringLiteral("Data");

// Data folders of an installation: $XDG_DATA_DIRS, or its default when unset
// or empty; relative entries are ignored, as XDG says.
QStringList SystemDataFolders()
{
    // Example: "/opt/share::rel" yields only "/opt/share"; unset or empty uses the two default
    // folders.
    QString value = qEnvironmentVariable("XDG_DATA_DIRS");
    if (value.isEmpty())
        value = QStringLiteral("/usr/local/share:/usr/share");
    QStringList folders;
    for (const QString &folder : value.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            folders.append(folder);
    }
    return folders;
}

} // namespace

QStringList DataFileCandidates(const TFiles &files, const QString &name)
{
    const QString fileName = ExtractFileNameW(name);
    // Example: for "Data.container" this is "quarvel/Data/Data.container".
    const QString shared = QString::fromUtf16(SharedDataFolder) + PathDelim + fileName;
    QStringList places { files.ExeFolderFile(fileName, DataSubfolder, true) };

    QString user = IncludeTrailingPathDelimiterW(SpecialFolders().SpecialFolderPath(CSIDL_APPDATA));
    // With an empty AppName the path is "<application data>/Data/<name>".
    if (!files.AppName.isEmpty())
        user += files.AppName + PathDelim;
    places.append(user + DataSubfolder + PathDelim + fileName);

    for (const QString &folder : SystemDataFolders())
        places.append(IncludeTrailingPathDelimiterW(folder) + shared);
    // The relative "../share" is resolved by the cleanPath step below.
    places.append(files.ExeFolder() + QStringLiteral("../share/") + shared);

    QStringList result;
    for (const QString &place : places) {
        // cleanPath collapses ".." and doubled separators, so equal places spelled differently
        // count once; the first occurrence keeps its position in the search order.
        const QString clean = QDir::cleanPath(place);
        if (!result.contains(clean))
            result.append(clean);
    }
    return result;
}

QString FindDataFile(const TFiles &files, const QString &name)
{
    for (const QString &place : DataFileCandidates(files, name)) {
        if (FileExistsW(place))
            return place;
    }
    return {};
}

QString UserDataFile(const TFiles &files, const QString &name)
{
    return files.AppDataFile(name, DataSubfolder);
}
