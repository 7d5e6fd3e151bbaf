#pragma once

// The two options an installed Linux program answers before it starts: --help
// and --version; and --lang, checked here (an unknown language ends the run
// with status 2) and applied at start-up (app/Translations.h).

#include <QString>
#include <QStringList>

// The program's id among installed applications: its desktop entry, icon and
// AppStream metadata are named after it (dist/).
inline constexpr char16_t ProgramDesktopId[] = u"org.quarvel.Quarvel";

// The text --help prints.
QString ProgramHelpText();
// "quarvel (Quarvel) VERSION", the first line --version prints.
QString ProgramVersionText();

// When the arguments (argument 0 first) ask for help or the version, writes it
// to standard output and returns the exit code; -1 when the program is to run.
// An invalid --lang value is reported on standard error with exit code 2.
int AnswerInfoOptions(const QStringList &arguments);
