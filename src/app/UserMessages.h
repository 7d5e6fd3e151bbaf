#pragma once

// Lets layers below the windows show a plain message to the user. The GUI
// installs a message-box handler at start-up; without one the text goes to
// standard error.

#include <QString>

#include <functional>

using TUserMessageHandler = std::function<void(const QString &text)>;

void ShowUserMessage(const QString &text);

// Returns the previous handler; an empty handler restores the default.
TUserMessageHandler SetUserMessageHandler(TUserMessageHandler handler);
