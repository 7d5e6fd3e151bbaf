#pragma once

// The application object: parsed command line, settings, folder rules, the
// application name and the program file's version strings.

#include <QString>
#include <QStringList>

#include <memory>

class TSettings;
class TVersionInfo;

class TCMDLine
{
public:
    // Parses the process's own command line.
    TCMDLine();
    // Parses the given arguments, argument 0 being the program path.
    explicit TCMDLine(const QStringList &arguments);

    QStringList Params;   // plain arguments, in order
    QStringList Switches; // arguments that began with "/" or "-", without that character
    QString ProgramPath;  // argument 0
};

// Where the program's own files live. Only the last component of a name is used;
// subfolder may be empty. Results use "/" between components.
class TFiles
{
public:
    QString AppName;

    // Program folder / subfolder / name; the folder is created unless noCreate.
    QString ExeFolderFile(const QString &name, const QString &subfolder = {}, bool noCreate = false) const;
    // Application data / AppName / subfolder / name; the folder is always created.
    QString AppDataFile(const QString &name, const QString &subfolder = {}) const;
    // Documents / [AppName] / subfolder / name; the folder is always created.
    QString DocumentsFile(const QString &name, const QString &subfolder = {}, bool withAppName = false) const;
    // The program-folder file when it exists, else the application-data one.
    QString ExeOrAppDataFile(const QString &name, const QString &subfolder = {}) const;
    // The program-folder file when it exists, else the documents one.
    QString ExeOrDocumentsFile(const QString &name, const QString &subfolder = {}) const;

    // The folder of the program file (with a trailing "/"); tests may redirect it.
    QString ExeFolder() const;
    void SetExeFolderForTesting(const QString &folder) { FExeFolderOverride = folder; }

private:
    QString FExeFolderOverride;
};

class TMyApp
{
public:
    TMyApp();
    explicit TMyApp(const QStringList &arguments);
    // Tests give the version block the program file would carry.
    TMyApp(const QStringList &arguments, const QByteArray &versionBlock);
    ~TMyApp();
    TMyApp(const TMyApp &) = delete;
    TMyApp &operator=(const TMyApp &) = delete;

    // Sets AppName and hands it to Settings and Files.
    void SetAppName(const QString &name);

    std::unique_ptr<TCMDLine> CmdLine;
    std::unique_ptr<TSettings> Settings;
    std::unique_ptr<TFiles> Files;
    QString AppName;
    QString FileVersion;
    QString ProductVersion;
    QString ProductName;

private:
    void ReadVersionStrings(const TVersionInfo &info);
};

// The one application object, created at start-up before any window.
extern TMyApp *MyApp;
