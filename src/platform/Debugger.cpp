/*
 * Answers the debugger query from /proc/self/status unless a test has forced the answer, and
 * writes debug text to standard error.
 */
#include "platform/Debugger.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace Platform {

namespace {
std::optional<bool> g_forced;
}

void SetDebuggerPresentForTesting(std::optional<bool> present)
{
    g_forced = present;
}

bool IsDebuggerPresent()
{
    if (g_forced)
        return *g_forced;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        static const std::string key = "TracerPid:";
        if (line.compare(0, key.size(), key) == 0)
            return std::stol(line.substr(key.size())) != 0;
    }
    return false;
}

void OutputDebugString(QByteArrayView text)
{
    std::fwrite(text.data(), 1, size_t(text.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace Platform
