#pragma once

// Path operations on Unicode names. Real paths on this platform use "/", but
// names that come from data files may use "\": both count as separators. New
// separators are always written as "/".

#include <QString>
#include <QStringView>

inline constexpr QChar PathDelim = u'/';

bool IsPathDelimiter(QChar c);

// Index of the last separator, or -1.
qsizetype LastDelimiter(QStringView path);

QString ChangeFileExtW(const QString &path, const QString &extension);
QString ExtractFileNameW(const QString &path);
QString ExtractFilePathW(const QString &path); // with the trailing separator
QString ExtractFileDirW(const QString &path);  // without it (the root keeps its "/")
QString ExtractFileExtW(const QString &path);  // with the dot; empty when none
QString IncludeTrailingPathDelimiterW(const QString &path);
QString ExcludeTrailingPathDelimiterW(const QString &path);

// File name without folder and extension.
QString ExtractFileBaseNameW(const QString &path);

// Case-insensitive comparison after dropping a leading "./" (or ".\").
bool SameFileNameW(const QString &a, const QString &b);

// Expands a name against a folder. An absolute name ("/..." or "\\...") is used
// unchanged; otherwise "." and empty components are skipped, ".." drops the last
// component of the folder (never its root) and the rest is appended. A trailing
// separator is kept only when the name had one.
QString ExpandFileNameW(const QString &name, const QString &currentFolder);
// The same against the process's current folder.
QString ExpandFileNameW(const QString &name);
