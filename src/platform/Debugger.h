#pragma once

// Stand-in for the debugger interface: "a debugger is attached" is read from the
// kernel's TracerPid, and the debugger output channel is standard error.

#include <QByteArrayView>

#include <optional>

namespace Platform {

// True when another process traces this one (gdb, strace, an IDE debugger).
bool IsDebuggerPresent();

// Tests force the answer of IsDebuggerPresent (true or false) and reset it with
// std::nullopt; the program itself never calls this.
void SetDebuggerPresentForTesting(std::optional<bool> present);

// Writes the text and a line break to standard error, unbuffered.
void OutputDebugString(QByteArrayView text);

} // namespace Platform
