#pragma once

// Stand-in for the shell's per-user folders, on the XDG base directories:
//   application data        -> $XDG_DATA_HOME   (~/.local/share)
//   local application data  -> $XDG_STATE_HOME  (~/.local/state): kept per machine
//   documents               -> the XDG documents folder (~/Documents, else ~)
//   configuration           -> $XDG_CONFIG_HOME (~/.config): where settings live
// Each folder is created when missing; an empty string means it could not be had.

#include <QString>

namespace Platform {

enum class SystemFolder {
    AppData,
    LocalAppData,
    Documents,
    Config,
};

QString SystemFolderPath(SystemFolder folder);

} // namespace Platform
