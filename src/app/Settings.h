#pragma once

// The settings store of the application object. Reads and writes go to the INI
// files and the read-only registry stand-in anew on every call.

#include <QByteArray>
#include <QString>

class TSettings
{
public:
    // The application name names the registry key and the settings folder.
    void SetAppName(const QString &name);
    const QByteArray &AppName() const { return FAppName; }

private:
    QByteArray FAppName; // 8-bit (Windows-1251)
};
