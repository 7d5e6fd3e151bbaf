#pragma once

// Stand-in for the shell's "open" verb: hands a web address or a file to the
// desktop, which opens it with the user's preferred program.

#include <QString>

namespace Platform {

// Runs xdg-open on the target, detached, so the program does not wait for the
// browser or viewer. True when it could be started (which says nothing about
// whether the desktop then found a program for the target); false for an empty
// target or when xdg-open is not on the PATH.
bool ShellOpen(const QString &target);

} // namespace Platform
