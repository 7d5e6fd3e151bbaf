#pragma once

// The running program's own path and its command line, read from /proc so that
// they are available before (and without) any QCoreApplication.

#include <QString>
#include <QStringList>

namespace Platform {

// Full path of the running program file.
QString ProgramFilePath();

// The program path from the target of /proc/self/exe: once the file has been
// replaced or removed while running (an update does it), the kernel adds
// " (deleted)", which is no part of the name the program was started as.
QString ProgramPathFromLink(const QString &target);

// The process's arguments, argument 0 first, decoded from the local 8-bit encoding.
QStringList CommandLineArguments();

} // namespace Platform
