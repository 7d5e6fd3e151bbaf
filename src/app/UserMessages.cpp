/*
 * Keeps one process-wide handler in a function-local static; ShowUserMessage passes text to it
 * when set, otherwise prints it as UTF-8 to standard error.
 */
#include "app/UserMessages.h"

#include <cstdio>

namespace {
TUserMessageHandler &handler()
{
    static TUserMessageHandler h;
    return h;
}
} // namespace

void ShowUserMessage(const QString &text)
{
    if (handler()) {
        handler()(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

TUserMessageHandler SetUserMessageHandler(TUserMessageHandler h)
{
    return std::exchange(handler(), std::move(h));
}
