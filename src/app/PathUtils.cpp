/*
 * String-only path helpers that treat both "/" and "\\" as separators. Only the one-argument
 * ExpandFileNameW looks outside its arguments, for the current folder. LastDelimiter and
 * extensionDot give the split points that the Extract and Change functions cut at.
 */
#include "app/PathUtils.h"

#include "app/WideSysUtils.h"

#include <QStringList>

bool IsPathDelimiter(QChar c)
{
    return c == u'/' || c == u'\\';
}

// Returns -1 when there is none, so callers adding 1 cut at index 0.
qsizetype LastDelimiter(QStringView path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (IsPathDelimiter(path[i]))
            return i;
    return -1;
}

namespace {

// Index of the extension's dot, or -1 when the last component has none.
qsizetype extensionDot(QStringView path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    // Example: "a.b/c" has no extension, while ".bashrc" has ".bashrc" as its extension.
    return dot > LastDelimiter(path) ? dot : -1;
}

} // namespace

QString ChangeFileExtW(const QString &path, const QString &extension)
{
    const qsizetype dot = extensionDot(path);
    // Example: ("a/b.txt", ".ini") gives "a/b.ini"; a path with no extension simply gets it
    // appended.
    return (dot < 0 ? path : path.left(dot)) + extension;
}

QString ExtractFileNameW(const QString &path)
{
    return path.mid(LastDelimiter(path) + 1);
}

QString ExtractFilePathW(const QString &path)
{
    return path.left(LastDelimiter(path) + 1);
}

QString ExtractFileDirW(const QString &path)
{
    QString folder = ExtractFilePathW(path);
    const qsizetype n = folder.size();
    // The root "/" stays; "a//" keeps its doubled separator as the rule says.
    if (n > 1 && IsPathDelimiter(folder[n - 1]) && !IsPathDelimiter(folder[n - 2]))
        folder.chop(1);
    return folder;
}

QString ExtractFileExtW(const QString &path)
{
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? QString() : path.mid(dot);
}

QString IncludeTrailingPathDelimiterW(const QString &path)
{
    if (!path.isEmpty() && IsPathDelimiter(path.back()))
        return path;
    return path + PathDelim;
}

QString ExcludeTrailingPathDelimiterW(const QString &path)
{
    if (!path.isEmpty() && IsPathDelimiter(path.back()))
        return path.left(path.size() - 1);
    return path;
}

QString ExtractFileBaseNameW(const QString &path)
{
    return ChangeFileExtW(ExtractFileNameW(path), QString());
}

bool SameFileNameW(const QString &a, const QString &b)
{
    auto strip = [](QStringView s) {
        // Only one leading "./" is removed, then the names are compared case-insensitively:
        // "./A.txt" equals "a.TXT".
        if (s.size() >= 2 && s[0] == u'.' && IsPathDelimiter(s[1]))
            return s.mid(2);
        return s;
    };
    return strip(a).compare(strip(b), Qt::CaseInsensitive) == 0;
}

QString ExpandFileNameW(const QString &name, const QString &currentFolder)
{
    // A name beginning with a separator is returned as it stands, without resolving "." or "..".
    if (!name.isEmpty() && IsPathDelimiter(name[0]))
        return name;

    // The folder's own prefix ("/" or "//") is kept and never removed by "..".
    qsizetype prefixLength = 0;
    // At most two leading separators form the prefix.
    while (prefixLength < currentFolder.size() && prefixLength < 2 && IsPathDelimiter(currentFolder[prefixLength]))
        ++prefixLength;
    const QString prefix = QString(prefixLength, PathDelim);

    QStringList parts;
    auto split = [](QStringView text) {
        QStringList out;
        qsizetype start = 0;
        // Empty parts from doubled separators are kept here and skipped by the loops below.
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i == text.size() || IsPathDelimiter(text[i])) {
                out.append(text.mid(start, i - start).toString());
                start = i + 1;
            }
        }
        return out;
    };
    for (const QString &part : split(QStringView(currentFolder).mid(prefixLength)))
        if (!part.isEmpty())
            parts.append(part);
    for (const QString &part : split(name)) {
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u"..") {
            // ".." above the top is ignored. Example: folder "/home/u" and "../x/./y" give
            // "/home/x/y".
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    QString result = prefix + parts.join(PathDelim);
    // A trailing separator on name is kept in the result.
    if (!name.isEmpty() && IsPathDelimiter(name.back()) && !result.isEmpty() && !IsPathDelimiter(result.back()))
        result += PathDelim;
    return result;
}

QString ExpandFileNameW(const QString &name)
{
    return ExpandFileNameW(name, GetCurrentFolderW());
}
