#include "app/Settings.h"

#include "platform/CodePages.h"

void TSettings::SetAppName(const QString &name)
{
    FAppName = Platform::ToWin1251(name);
}
