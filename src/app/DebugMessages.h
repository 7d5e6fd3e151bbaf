#pragma once

// The system's only diagnostic channel: " - " + text + " - " on the debugger
// output, and nothing at all unless a debugger is attached (every caller passes
// onlyUnderDebugger = true).

#include <QString>

void DebugMessage(const QString &text, bool onlyUnderDebugger = true);
