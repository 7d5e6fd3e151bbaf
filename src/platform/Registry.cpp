/*
 * Implements the read-only registry on an INI file found among the XDG configuration folders.
 * OpenKeyReadOnly finds the file, turns the key path into a section name and keeps the parsed text
 * of the whole file. The read methods then look values up in that copy until CloseKey or the next
 * open. Changes to the file after opening are seen only once the key is opened again.
 */
#include "platform/Registry.h"

#include "platform/CodePages.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace Platform {

ERegistryError::ERegistryError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

TRegistry::TRegistry(const QString &appName)
    : FAppName(appName)
{
}

TRegistry::~TRegistry()
{
    CloseKey();
}

QString TRegistry::FileName() const
{
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/etc/xdg");
    const QStringList folders = dirs.split(u':', Qt::SkipEmptyParts);
    for (const QString &folder : folders) {
        // XDG says relative entries are to be ignored.
        if (!QDir::isAbsolutePath(folder))
            continue;
        const QString path = folder + u'/' + FAppName + QStringLiteral("/registry.ini");
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

bool TRegistry::OpenKeyReadOnly(QByteArrayView keyPath)
{
    CloseKey();
    const QString path = FileName();
    if (path.isEmpty())
        return false;
    QByteArray key = keyPath.toByteArray();
    // "/Software/X/" and "\Software\X" both become "Software\X", the section name.
    key.replace('/', '\\');
    while (key.startsWith('\\'))
        key.remove(0, 1);
    while (key.endsWith('\\'))
        key.chop(1);
    try {
        // The text is kept only when the section exists; otherwise FText stays empty from CloseKey
        // above, so every read reports no value.
        auto text = std::make_unique<TIniText>(TIniFile(path).Read());
        if (!text->SectionExists(key))
            return false;
        FText = std::move(text);
        FKey = key;
        return true;
    } catch (const EIniFileError &) {
        return false;
    }
}

void TRegistry::CloseKey()
{
    FText.reset();
    FKey.clear();
}

bool TRegistry::ValueExists(QByteArrayView name) const
{
    return FText && FText->Value(FKey, name).has_value();
}

QString TRegistry::ReadString(QByteArrayView name) const
{
    const std::optional<QByteArray> text = FText ? FText->Value(FKey, name) : std::nullopt;
    return text ? QString::fromUtf8(*text) : QString();
}

qint32 TRegistry::ReadInteger(QByteArrayView name) const
{
    const std::optional<QByteArray> text = FText ? FText->Value(FKey, name) : std::nullopt;
    const std::optional<qint32> value = text ? ParseIniInteger(*text) : std::nullopt;
    // A missing value, or no open key, raises the same error as text that is not a number.
    if (!value)
        throw ERegistryError(QStringLiteral("Invalid data type for '%1'").arg(FromWin1251(name)));
    return *value;
}

} // namespace Platform
