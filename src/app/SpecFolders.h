#pragma once

// Per-user shell folders by their classic ids.

#include <QString>

inline constexpr int CSIDL_PERSONAL = 5;
inline constexpr int CSIDL_APPDATA = 26;
inline constexpr int CSIDL_LOCAL_APPDATA = 28;

class TSpecialFolders
{
public:
    // The folder's path, created when missing; empty when it cannot be had or the
    // id is not one of the three above.
    QString SpecialFolderPath(int folderId) const;
};

// The one instance, created on first use.
TSpecialFolders &SpecialFolders();
