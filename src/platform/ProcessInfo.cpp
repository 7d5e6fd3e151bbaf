/*
 * Reads the program's own path from the /proc/self/exe link and its arguments from
 * /proc/self/cmdline, decoding both with the local 8-bit file name encoding. Each function returns
 * an empty result when /proc cannot be read.
 */
#include "platform/ProcessInfo.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>
#include <vector>

namespace Platform {

QString ProgramFilePath()
{
    // Start with the classic MAX_PATH+1 buffer and grow it while the link does not fit.
    std::vector<char> buffer(261);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        // readlink adds no terminating zero and cuts a long target off without saying so, so only
        // a result shorter than the buffer is known to be whole; otherwise the buffer doubles
        // (261, 522, 1044, ...) and the link is read again.
        if (size_t(n) < buffer.size())
            return ProgramPathFromLink(QFile::decodeName(QByteArray(buffer.data(), n)));
        buffer.resize(buffer.size() * 2);
    }
}

QString ProgramPathFromLink(const QString &target)
{
    const QString deleted = QStringLiteral(" (deleted)");
    // The suffix is dropped only when no file of the full name exists, so a program whose real
    // name ends in " (deleted)" keeps its name.
    if (target.endsWith(deleted) && !QFileInfo::exists(target))
        return target.chopped(deleted.size());
    return target;
}

QStringList CommandLineArguments()
{
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray raw = file.readAll();
    QStringList result;
    qsizetype start = 0;
    while (start < raw.size()) {
        // Each argument ends in a zero byte; a last one without it runs to the end of the data.
        // Empty arguments are kept: "a\0\0b\0" gives "a", "" and "b".
        qsizetype end = raw.indexOf('\0', start);
        if (end < 0)
            end = raw.size();
        result.append(QFile::decodeName(raw.mid(start, end - start)));
        start = end + 1;
    }
    return result;
}

} // namespace Platform
