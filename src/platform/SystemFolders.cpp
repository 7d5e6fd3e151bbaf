/*
 * Maps each per-user folder to its XDG variable or to the Qt documents location, creates it when
 * missing and returns the cleaned path. It returns an empty string when there is no path or the
 * folder cannot be made.
 */
#include "platform/SystemFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace Platform {
namespace {

QString fromEnvOrHome(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // XDG says relative values are to be ignored.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    // Fallbacks begin with "/" and are appended to the home path: home "/home/u" gives
    // "/home/u/.local/share".
    return QDir::homePath() + fallback;
}

} // namespace

QString SystemFolderPath(SystemFolder folder)
{
    QString path;
    switch (folder) {
    case SystemFolder::AppData:
        path = fromEnvOrHome("XDG_DATA_HOME", QStringLiteral("/.local/share"));
        break;
    case SystemFolder::LocalAppData:
        path = fromEnvOrHome("XDG_STATE_HOME", QStringLiteral("/.local/state"));
        break;
    case SystemFolder::Config:
        path = fromEnvOrHome("XDG_CONFIG_HOME", QStringLiteral("/.config"));
        break;
    case SystemFolder::Documents:
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        break;
    }
    if (path.isEmpty())
        return {};
    QDir dir(path);
    // mkpath(".") on the QDir creates the folder together with any missing parents.
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        return {};
    // cleanPath removes doubled or trailing separators, so the same folder always comes back in
    // the same spelling.
    return QDir::cleanPath(path);
}

} // namespace Platform
