#include "app/WideSysUtils.h"

#include "app/Exceptions.h"
#include "app/PathUtils.h"
#include "platform/ProcessInfo.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

bool statPath(const QString &path, struct stat &st)
{
    // Names from data files may carry "\" separators.
    QString native = path;
    native.replace(u'\\', u'/');
    return !native.isEmpty() && ::stat(QFile::encodeName(native).constData(), &st) == 0;
}

} // namespace

bool FileExistsW(const QString &path)
{
    struct stat st;
    return statPath(path, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExistsW(const QString &path)
{
    struct stat st;
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

bool WideForceDirectories(const QString &path)
{
    // An empty path throws, while a path that is empty only after trimming the trailing delimiter
    // counts as success.
    if (path.isEmpty())
        throw Exception(QStringLiteral("WideForceDirectories: empty directory name"));
    const QString dir = ExcludeTrailingPathDelimiterW(path);
    // When the parent of the path equals the path itself, recursion could not progress, so it
    // stops as success.
    if (dir.isEmpty() || DirectoryExistsW(dir) || ExtractFilePathW(dir) == dir)
        return true;
    const QString parent = ExtractFilePathW(dir);
    if (!parent.isEmpty() && !WideForceDirectories(parent))
        return false;
    QString native = dir;
    native.replace(u'\\', u'/');
    // A failed mkdir still counts as success if the folder exists afterwards, for example when it
    // appeared between the check and the call.
    return ::mkdir(QFile::encodeName(native).constData(), 0777) == 0 || DirectoryExistsW(dir);
}

QString GetProgramFileNameW()
{
    return Platform::ProgramFilePath();
}

QString GetCurrentFolderW()
{
    return QDir::currentPath();
}
