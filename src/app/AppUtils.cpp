/*
 * Builds the application object: the command line split into program path, switches and plain
 * parameters, the application name, the program file's version strings, and the folder rules of
 * TFiles. TMyApp's constructors create CmdLine, Settings and Files in the initializer list and
 * only then call SetAppName, which writes the name into all three places. The name comes first
 * from the program file's base name and is then replaced by a non-empty ProductName from the
 * version strings, so the product name wins when there is one. TFiles turns a file name into a
 * full path under the program, application-data or documents folder, creating folders unless told
 * not to.
 */
#include "app/AppUtils.h"

#include "app/PathUtils.h"
#include "app/Settings.h"
#include "app/SpecFolders.h"
#include "app/UserMessages.h"
#include "app/VersionInfo.h"
#include "app/WideSysUtils.h"
#include "platform/Debugger.h"
#include "platform/ProcessInfo.h"

// Stays null until start-up assigns it; GuiMessages checks it before reading AppName.
TMyApp *MyApp = nullptr;

TCMDLine::TCMDLine()
    : TCMDLine(Platform::CommandLineArguments())
{
}

TCMDLine::TCMDLine(const QStringList &arguments)
{
    // Argument 0 is always taken as the program path, even if it begins with "-". Example: {"q",
    // "-v", "/x", "data.txt"} gives Switches "v" and "x" and Params "data.txt"; an argument such
    // as "/tmp/a" also counts as a switch, "tmp/a".
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (i == 0) {
            ProgramPath = arg;
            continue;
        }
        // Empty arguments are dropped, so arg[0] below always exists.
        if (arg.isEmpty())
            continue;
        if (arg[0] == u'/' || arg[0] == u'-')
            Switches.append(arg.mid(1));
        else
            Params.append(arg);
    }
}

namespace {

// folder + "/" + subfolder + "/" with exactly one separator between parts.
QString joinFolder(const QString &folder, const QString &subfolder)
{
    // Backslashes become PathDelim and leading separators are stripped before appending. Example:
    // joinFolder("/opt/q", "\\Data") gives "/opt/q/Data/", and an empty subfolder gives "/opt/q/".
    QString result = IncludeTrailingPathDelimiterW(folder);
    QString sub = subfolder;
    sub.replace(u'\\', PathDelim);
    while (!sub.isEmpty() && sub.front() == PathDelim)
        sub.remove(0, 1);
    if (!sub.isEmpty())
        result = IncludeTrailingPathDelimiterW(result + sub);
    return result;
}

} // namespace

QString TFiles::ExeFolder() const
{
    // When set, the override replaces the program file's folder for every TFiles method.
    if (!FExeFolderOverride.isEmpty())
        return IncludeTrailingPathDelimiterW(FExeFolderOverride);
    return ExtractFilePathW(GetProgramFileNameW());
}

QString TFiles::ExeFolderFile(const QString &name, const QString &subfolder, bool noCreate) const
{
    const QString folder = joinFolder(ExeFolder(), subfolder);
    // noCreate lets the ExeOr* lookups probe the program folder without creating anything there.
    if (!noCreate && !DirectoryExistsW(folder))
        WideForceDirectories(folder);
    // Only the last component of name is kept: "cfg/x.ini" gives "<folder>x.ini".
    return folder + ExtractFileNameW(name);
}

QString TFiles::AppDataFile(const QString &name, const QString &subfolder) const
{
    // The AppName level comes before subfolder; an empty AppName adds no level.
    QString folder = joinFolder(SpecialFolders().SpecialFolderPath(CSIDL_APPDATA), AppName);
    folder = joinFolder(folder, subfolder);
    if (!DirectoryExistsW(folder))
        WideForceDirectories(folder);
    return folder + ExtractFileNameW(name);
}

QString TFiles::DocumentsFile(const QString &name, const QString &subfolder, bool withAppName) const
{
    QString folder = IncludeTrailingPathDelimiterW(SpecialFolders().SpecialFolderPath(CSIDL_PERSONAL));
    if (withAppName)
        folder = joinFolder(folder, AppName);
    folder = joinFolder(folder, subfolder);
    if (!DirectoryExistsW(folder))
        WideForceDirectories(folder);
    return folder + ExtractFileNameW(name);
}

QString TFiles::ExeOrAppDataFile(const QString &name, const QString &subfolder) const
{
    // Probed with noCreate, so only the fallback branch creates a folder.
    const QString local = ExeFolderFile(name, subfolder, true);
    return FileExistsW(local) ? local : AppDataFile(name, subfolder);
}

QString TFiles::ExeOrDocumentsFile(const QString &name, const QString &subfolder) const
{
    const QString local = ExeFolderFile(name, subfolder, true);
    return FileExistsW(local) ? local : DocumentsFile(name, subfolder, false);
}

TMyApp::TMyApp()
    : TMyApp(Platform::CommandLineArguments())
{
}

// Files and Settings must exist before the body, because SetAppName writes into both.
TMyApp::TMyApp(const QStringList &arguments)
    : CmdLine(std::make_unique<TCMDLine>(arguments))
    , Settings(std::make_unique<TSettings>())
    , Files(std::make_unique<TFiles>())
{
    // A provisional name; ReadVersionStrings may replace it with ProductName.
    SetAppName(ExtractFileBaseNameW(GetProgramFileNameW()));
    // Any failure while reading version information is swallowed, so construction never fails on
    // it.
    try {
        ReadVersionStrings(TVersionInfo(GetProgramFileNameW()));
    } catch (...) {
        // Version strings are informative only.
    }
}

// Unlike the constructor above, no try surrounds building the TVersionInfo here, so an exception
// from FromBlock reaches the caller.
TMyApp::TMyApp(const QStringList &arguments, const QByteArray &versionBlock)
    : CmdLine(std::make_unique<TCMDLine>(arguments))
    , Settings(std::make_unique<TSettings>())
    , Files(std::make_unique<TFiles>())
{
    SetAppName(ExtractFileBaseNameW(GetProgramFileNameW()));
    ReadVersionStrings(TVersionInfo::FromBlock(versionBlock));
}

TMyApp::~TMyApp() = default;

void TMyApp::SetAppName(const QString &name)
{
    AppName = name;
    Settings->SetAppName(name);
    Files->AppName = name;
}

void TMyApp::ReadVersionStrings(const TVersionInfo &info)
{
    try {
        FileVersion = info.VersionValue(QStringLiteral("FileVersion"));
        ProductName = info.VersionValue(QStringLiteral("ProductName"));
        if (!ProductName.isEmpty())
            SetAppName(ProductName);
        ProductVersion = info.VersionValue(QStringLiteral("ProductVersion"));
        // A user message is shown only when both version strings are empty and a debugger is
        // attached.
        if (ProductVersion.isEmpty() && FileVersion.isEmpty() && Platform::IsDebuggerPresent())
            ShowUserMessage(QStringLiteral("Пожалуйста, включите информацию о версии и автоинкремент при билде"));
    } catch (...) {
        // Version strings are informative only; what was read so far stays.
    }
}
