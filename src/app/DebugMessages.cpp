/*
 * Writes the text framed by " - " to the debugger output as UTF-8, optionally only under a
 * debugger.
 */
#include "app/DebugMessages.h"

#include "platform/Debugger.h"

void DebugMessage(const QString &text, bool onlyUnderDebugger)
{
    if (onlyUnderDebugger && !Platform::IsDebuggerPresent())
        return;
    Platform::OutputDebugString(QString(QStringLiteral(" - ") + text + QStringLiteral(" - ")).toUtf8());
}
