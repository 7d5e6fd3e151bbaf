#include "platform/ShellOpen.h"

#include <QProcess>
#include <QStandardPaths>

namespace Platform {

bool ShellOpen(const QString &target)
{
    if (target.isEmpty())
        return false;
    // Looked up at each call: the PATH may change while the program runs.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    // xdg-open would take a leading "-" as one of its options; a file of that
    // name is meant, so it is named relative to the current folder.
    const QString argument = target.startsWith(u'-') ? QStringLiteral("./") + target : target;
    return QProcess::startDetached(opener, { argument });
}

} // namespace Platform
