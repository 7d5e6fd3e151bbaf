/*
 * Maps the three shell folder ids to per-user system folders and gives an empty path for any other
 * id; SpecialFolders hands out one function-local static instance.
 */
#include "app/SpecFolders.h"

#include "platform/SystemFolders.h"

QString TSpecialFolders::SpecialFolderPath(int folderId) const
{
    switch (folderId) {
    case CSIDL_APPDATA: return Platform::SystemFolderPath(Platform::SystemFolder::AppData);
    case CSIDL_LOCAL_APPDATA: return Platform::SystemFolderPath(Platform::SystemFolder::LocalAppData);
    case CSIDL_PERSONAL: return Platform::SystemFolderPath(Platform::SystemFolder::Documents);
    default: return {};
    }
}

TSpecialFolders &SpecialFolders()
{
    static TSpecialFolders instance;
    return instance;
}
