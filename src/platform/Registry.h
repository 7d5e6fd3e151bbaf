#pragma once

// Read-only stand-in for the per-user registry key of the program. An
// administrator (or a package) provides the values in a system-wide INI file,
//     $XDG_CONFIG_DIRS/<AppName>/registry.ini   (by default /etc/xdg/<AppName>/registry.ini)
// the first folder of XDG_CONFIG_DIRS that holds one being used. Each registry
// key is a section named by its path below the hive, without the leading "\":
//     [Software\Quarvel\Misc]
//     RestoreWindowPos=1
// Values are 32-bit numbers written in decimal or "0x" hexadecimal; any other
// text is a value of another type. Key and value names compare without regard
// to case. The program never writes the file.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace Platform {

class TIniText;

// A value that is not a 32-bit number, as the registry reports a value of the
// wrong type.
class ERegistryError : public std::runtime_error
{
public:
    explicit ERegistryError(const QString &message);
    QString Message() const { return QString::fromUtf8(what()); }
};

class TRegistry
{
public:
    // The registry of the application of that name.
    explicit TRegistry(const QString &appName);
    ~TRegistry();
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    // The file that stands for the registry; empty when no folder holds one.
    QString FileName() const;

    // Opens the key ("\Software\Quarvel\Misc") without creating it; false when
    // it does not exist (or the file cannot be read: the registry then has no
    // keys for this program).
    bool OpenKeyReadOnly(QByteArrayView keyPath);
    void CloseKey();

    bool ValueExists(QByteArrayView name) const;
    // The value as a 32-bit number; raises ERegistryError when it is of another type.
    qint32 ReadInteger(QByteArrayView name) const;
    // The value as text (UTF-8); empty when it does not exist. "@" names the
    // key's default value, as .reg files write it.
    QString ReadString(QByteArrayView name) const;

private:
    QString FAppName;
    QByteArray FKey;
    std::unique_ptr<TIniText> FText;
};

} // namespace Platform
