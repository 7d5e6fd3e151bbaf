#pragma once

// Where the program's reference data ("Data/Data.container") is looked for.
// Beside the program comes first, so a build folder or a portable copy keeps
// its own data; then the user's copy, which the updater writes; then the
// copies an installation shares with every user:
//   1. <program folder>/Data/<name>
//   2. <application data>/<AppName>/Data/<name>       ($XDG_DATA_HOME/Quarvel/Data)
//   3. <each folder of $XDG_DATA_DIRS>/quarvel/Data/<name>
//   4. <program folder>/../share/quarvel/Data/<name>  (an installation moved elsewhere)
// The first file found wins. Nothing is created by looking.

#include <QString>
#include <QStringList>

class TFiles;

// The folder of the installed data under a "share" folder; the install rules
// use the same name.
inline constexpr char16_t SharedDataFolder[] = u"quarvel/Data";

// Every place for the file, in search order, each once.
QStringList DataFileCandidates(const TFiles &files, const QString &name);

// The first of DataFileCandidates that is a file; empty when none is.
QString FindDataFile(const TFiles &files, const QString &name);

// The user's own copy, the one an update writes (never the shared one): the
// application-data place, its folder created.
QString UserDataFile(const TFiles &files, const QString &name);
