#include "app/Settings.h"

#include "app/AppUtils.h"
#include "app/PathUtils.h"
#include "app/SpecFolders.h"
#include "app/UserMessages.h"
#include "app/WideSysUtils.h"
#include "platform/AtomicFile.h"
#include "platform/CodePages.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <unistd.h>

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

namespace {

// "<folder>/<base>.ini", or "<folder>/<base>/<base>" when a folder of the base
// name exists there.
QString SettingsFileIn(const QString &folder, const QString &baseName)
{
    const QString dir = IncludeTrailingPathDelimiterW(folder);
    return DirectoryExistsW(dir + baseName) ? dir + baseName + PathDelim + baseName
                                            : dir + baseName + QStringLiteral(".ini");
}

// Moves the file with its contents; false when it stays where it was.
bool MoveFile(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    if (::rename(source.constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    // Another file system: a copy that never shows half a file, then the original goes.
    return errno == EXDEV && Platform::CopyFileAtomically(from, to) == 0 && ::unlink(source.constData()) == 0;
}

// The application's folder in a per-user folder.
QString AppFolderIn(const QString &userFolder, const QString &appName)
{
    return IncludeTrailingPathDelimiterW(userFolder) + appName;
}

} // namespace

QString TSettings::OldAppDataFileName() const
{
    const QString folder = AppFolderIn(SpecialFolders().SpecialFolderPath(CSIDL_APPDATA), FAppNameW);
    return SettingsFileIn(folder, ExtractFileBaseNameW(ProgramFile()));
}

QString TSettings::AppDataFileName() const
{
    const QString folder = AppFolderIn(Platform::SystemFolderPath(Platform::SystemFolder::Config), FAppNameW);
    if (!DirectoryExistsW(folder))
        WideForceDirectories(folder);
    const QString file = SettingsFileIn(folder, ExtractFileBaseNameW(ProgramFile()));
    if (!FOldFileChecked) {
        FOldFileChecked = true;
        const QString old = OldAppDataFileName();
        // Once: a file at the new place already is the user's, and the old one is left alone.
        // The old folder goes only when it was the program's own and nothing else is kept there.
        if (FileExistsW(old) && !FileExistsW(file) && MoveFile(old, file) && !FAppNameW.isEmpty())
            QDir().rmdir(ExtractFileDirW(old));
    }
    return file;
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
    // A program-folder file that may not be replaced (an installed program's
    // folder) is only read: the user's file takes the value.
    const QString local = ProgramFolderFileName();
    if (FileExistsW(local) && Platform::ReplaceFileAccess(local) == 0)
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
