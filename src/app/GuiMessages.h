#pragma once

// Routes the lower layers' user messages to message boxes once the GUI exists.
void InstallGuiMessageHandler();
