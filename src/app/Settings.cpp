/*
 * Implements the settings store over the program-folder INI file, the registry and the user's INI
 * file. ReadInteger takes the program-folder file when it holds the key; otherwise the user's file
 * overrides the registry. ReadString uses only the two files. Writes go through WriteStrings,
 * which rewrites each file once per call. AppDataFileName moves an old-place file on its first
 * call per object. Read failures go through ReportReadError, which shows each failing place once
 * until it reads successfully again.
 */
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

#include <QCoreApplication>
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
    // The 8-bit form names the registry key; the wide form names the settings folders.
    FAppName = Platform::ToWin1251(name);
    FAppNameW = name;
}

QString TSettings::ProgramFile() const
{
    // A non-empty override replaces the running program's file, which moves every derived INI
    // path.
    return FProgramFileOverride.isEmpty() ? GetProgramFileNameW() : FProgramFileOverride;
}

QString TSettings::ProgramFolderFileName() const
{
    // The program file's path with its extension swapped for ".ini".
    return ChangeFileExtW(ProgramFile(), QStringLiteral(".ini"));
}

namespace {

// "<folder>/<base>.ini", or "<folder>/<base>/<base>" when a folder of the base
// name exists there.
QString SettingsFileIn(const QString &folder, const QString &baseName)
{
    const QString dir = IncludeTrailingPathDelimiterW(folder);
    // For folder F and base "prog": "F/prog/prog" when a directory "F/prog" exists, else
    // "F/prog.ini".
    return DirectoryExistsW(dir + baseName) ? dir + baseName + PathDelim + baseName
                                            : dir + baseName + QStringLiteral(".ini");
}

// Moves the file with its contents; false when it stays where it was.
bool MoveFile(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    // A plain rename works within one file system.
    if (::rename(source.constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    // Another file system: a copy that never shows half a file, then the original goes.
    return errno == EXDEV && Platform::CopyFileAtomically(from, to) == 0 && ::unlink(source.constData()) == 0;
}

// The application's folder in a per-user folder.
QString AppFolderIn(const QString &userFolder, const QString &appName)
{
    // With an empty application name this is the user folder itself, which is why the old folder
    // is removed only when the name is non-empty.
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
    // The flag is set before the attempt, so each object tries the move once even when it fails.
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
    // For example, section "Visual" gives "\Software\<AppName>\Visual"; an empty section gives the
    // application key itself.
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
    ShowUserMessage(QCoreApplication::translate("Settings", "При открытии ") + place + QCoreApplication::translate("Settings", " произошла ошибка \n") + text);
}

std::optional<QByteArray> TSettings::ReadFileValue(
    const QString &path, const QByteArray &section, const QByteArray &key)
{
    try {
        // A file that cannot be read throws EIniFileError; a missing section or key gives nullopt
        // without an error.
        std::optional<QByteArray> text = TIniFile(path).Read().Value(section, key);
        // Clearing the place lets a later failure of the same file be shown again.
        FReportedReadErrors.remove(path);
        return text;
    } catch (const EIniFileError &e) {
        ReportReadError(path, e.Message());
        return std::nullopt;
    }
}

qint64 TSettings::ReadInteger(const QByteArray &section, const QByteArray &key, qint64 defaultValue)
{
    // Each place's value replaces what was found so far; a value that is not a
    // number leaves it, as a default.
    qint64 result = defaultValue;
    auto readFile = [&](const QString &path) -> bool {
        const std::optional<QByteArray> text = ReadFileValue(path, section, key);
        if (!text)
            return false;
        // A key that is present but not a 32-bit number still counts as found. For example, "abc"
        // in the program-folder file returns the default without consulting the registry.
        if (const std::optional<qint32> value = ParseIniInteger(*text))
            result = *value;
        return true;
    };

    // An empty section skips both files and reads only the registry key.
    if (!section.isEmpty()) {
        const QString local = ProgramFolderFileName();
        if (FileExistsW(local) && readFile(local))
            return result;
    }

    Platform::TRegistry registry(FAppNameW);
    const QByteArray registryKey = RegistryKey(section);
    if (registry.OpenKeyReadOnly(registryKey) && registry.ValueExists(key)) {
        // This path text is the place that error reports use to remove duplicates.
        const QString place = Platform::FromWin1251(registryKey + '\\' + key);
        try {
            result = registry.ReadInteger(key);
            FReportedReadErrors.remove(place);
        } catch (const Platform::ERegistryError &e) {
            ReportReadError(place, e.Message());
        }
    }

    // This runs after the registry, so a value in the user's file replaces one read from the
    // registry. For example, registry 5 and file "7" give 7.
    if (!section.isEmpty())
        readFile(AppDataFileName());
    return result;
}

QByteArray TSettings::ReadString(const QByteArray &section, const QByteArray &key, const QByteArray &defaultValue)
{
    if (section.isEmpty())
        return defaultValue;
    const QString local = ProgramFolderFileName();
    if (FileExistsW(local)) {
        if (std::optional<QByteArray> text = ReadFileValue(local, section, key))
            return *text;
    }
    return ReadFileValue(AppDataFileName(), section, key).value_or(defaultValue);
}

bool TSettings::ReadBool(const QByteArray &section, const QByteArray &key, bool defaultValue)
{
    // The default goes in as 1 or 0, and any non-zero stored number reads as true.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TSettings::WriteStrings(const QByteArray &section, const QList<std::pair<QByteArray, QByteArray>> &values)
{
    if (section.isEmpty() || values.isEmpty())
        return;
    auto writeFile = [&](const QString &path) {
        try {
            TIniFile(path).Update([&](Platform::TIniText &text) {
                bool changed = false;
                // SetValue is called before the ||, so every key is set even after an earlier one
                // has changed.
                for (const auto &[key, value] : values)
                    changed = text.SetValue(section, key, value) || changed;
                return changed;
            });
        } catch (const EIniFileError &e) {
            ShowUserMessage(QCoreApplication::translate("Settings", "При записи в ini-файл произошла ошибка \n") + e.Message());
        }
    };
    // A program-folder file that may not be replaced (an installed program's
    // folder) is only read: the user's file takes the value.
    const QString local = ProgramFolderFileName();
    // The file is written only when ReplaceFileAccess returns zero.
    if (FileExistsW(local) && Platform::ReplaceFileAccess(local) == 0)
        writeFile(local);
    // The user's file is always written and is created by the first write.
    writeFile(AppDataFileName());
}

void TSettings::WriteValue(const QByteArray &section, const QByteArray &key, const QByteArray &text)
{
    WriteStrings(section, { { key, text } });
}

void TSettings::WriteInteger(const QByteArray &section, const QByteArray &key, qint32 value)
{
    // Stored as decimal text, which ReadInteger parses back.
    WriteValue(section, key, QByteArray::number(value));
}

void TSettings::WriteBool(const QByteArray &section, const QByteArray &key, bool value)
{
    // "1" or "0", read back through ReadBool's non-zero test.
    WriteValue(section, key, value ? "1" : "0");
}
