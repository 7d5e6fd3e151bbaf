#include "app/Settings.h"

#include "app/AppUtils.h"
#include "app/PathUtils.h"
#include "app/UserMessages.h"
#include "app/WideSysUtils.h"
#include "platform/CodePages.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"

#include <optional>

using Platform::EIniFileError;
using Platform::ParseIniInteger;
using Platform::TIniFile;

TSettings::TSettings() = default;

TSettings::~TSettings() = default;

void TSettings::SetAppName(const QString &name)
{
    FAppName = Platform::ToWin1251(name);
    FAppNameW = name;
}

QString TSettings::ProgramFile() const
{
    return FProgramFileOverride.isEmpty() ? GetProgramFileNameW() : FProgramFileOverride;
}

QString TSettings::ProgramFolderFileName() const
{
    return ChangeFileExtW(ProgramFile(), QStringLiteral(".ini"));
}

QString TSettings::AppDataFileName() const
{
    TFiles files;
    files.AppName = FAppNameW;
    const QString baseName = ExtractFileBaseNameW(ProgramFile());
    const QString file = files.AppDataFile(baseName + QStringLiteral(".ini"));
    const QString folder = ExtractFilePathW(file) + baseName;
    return DirectoryExistsW(folder) ? folder + PathDelim + baseName : file;
}

QByteArray TSettings::RegistryKey(const QByteArray &section) const
{
    QByteArray key = "\\Software\\" + FAppName;
    if (!section.isEmpty())
        key += '\\' + section;
    return key;
}

void TSettings::ReportReadError(const QString &place, const QString &text)
{
    if (FReportedReadErrors.contains(place))
        return;
    FReportedReadErrors.insert(place);
    ShowUserMessage(QStringLiteral("При открытии ") + place + QStringLiteral(" произошла ошибка \n") + text);
}

qint64 TSettings::ReadInteger(const QByteArray &section, const QByteArray &key, qint64 defaultValue)
{
    // Each place's value replaces what was found so far; a value that is not a
    // number leaves it, as a default.
    qint64 result = defaultValue;
    auto readFile = [&](const QString &path) -> bool {
        try {
            const std::optional<QByteArray> text = TIniFile(path).Read().Value(section, key);
            FReportedReadErrors.remove(path);
            if (!text)
                return false;
            if (const std::optional<qint32> value = ParseIniInteger(*text))
                result = *value;
            return true;
        } catch (const EIniFileError &e) {
            ReportReadError(path, e.Message());
            return false;
        }
    };

    if (!section.isEmpty()) {
        const QString local = ProgramFolderFileName();
        if (FileExistsW(local) && readFile(local))
            return result;
    }

    Platform::TRegistry registry(FAppNameW);
    const QByteArray registryKey = RegistryKey(section);
    if (registry.OpenKeyReadOnly(registryKey) && registry.ValueExists(key)) {
        const QString place = Platform::FromWin1251(registryKey + '\\' + key);
        try {
            result = registry.ReadInteger(key);
            FReportedReadErrors.remove(place);
        } catch (const Platform::ERegistryError &e) {
            ReportReadError(place, e.Message());
        }
    }

    if (!section.isEmpty())
        readFile(AppDataFileName());
    return result;
}

bool TSettings::ReadBool(const QByteArray &section, const QByteArray &key, bool defaultValue)
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TSettings::WriteValue(const QByteArray &section, const QByteArray &key, const QByteArray &text)
{
    if (section.isEmpty())
        return;
    auto writeFile = [&](const QString &path) {
        try {
            TIniFile(path).WriteString(section, key, text);
        } catch (const EIniFileError &e) {
            ShowUserMessage(QStringLiteral("При записи в ini-файл произошла ошибка \n") + e.Message());
        }
    };
    const QString local = ProgramFolderFileName();
    if (FileExistsW(local))
        writeFile(local);
    writeFile(AppDataFileName());
}

void TSettings::WriteInteger(const QByteArray &section, const QByteArray &key, qint32 value)
{
    WriteValue(section, key, QByteArray::number(value));
}

void TSettings::WriteBool(const QByteArray &section, const QByteArray &key, bool value)
{
    WriteValue(section, key, value ? "1" : "0");
}
