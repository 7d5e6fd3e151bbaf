#pragma once

// The settings store of the application object. Values live in up to three
// places, read in this order of precedence:
//   1. the program-folder file: the program file's path with the extension
//      ".ini", used only when it already exists (never created); it is written
//      only when it may be replaced, so a program installed in a read-only
//      folder reads its settings file there and writes only the user's file;
//   2. the user's file: <configuration folder>/<AppName>/<program base
//      name>.ini (or <base name>/<base name> there when a folder of the base
//      name exists), created by the first write. A file left at the old place
//      (the same names under the application-data folder) is moved there once;
//   3. the registry (read only; platform/Registry.h says where it lives here);
// then the caller's default. Writes go to the program-folder file (when it
// exists and may be written) and to the user's file. Nothing is cached: every
// call opens the files anew, so running copies of the program and all windows
// see the latest values, and the INI layer's locked replace keeps concurrent
// writers from losing each other's keys.
// Errors never reach the caller: they are shown to the user and the next place
// is tried.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

class TSettings
{
public:
    TSettings();
    ~TSettings();
    TSettings(const TSettings &) = delete;
    TSettings &operator=(const TSettings &) = delete;

    // The application name names the registry key and the settings folder.
    void SetAppName(const QString &name);
    const QByteArray &AppName() const { return FAppName; }

    // Section and key names are 8-bit (Windows-1251) text. An empty section
    // consults only the registry key "\Software\<AppName>" itself.
    bool ReadBool(const QByteArray &section, const QByteArray &key, bool defaultValue);
    // Stored values are 32-bit and sign-extended.
    qint64 ReadInteger(const QByteArray &section, const QByteArray &key, qint64 defaultValue);
    void WriteBool(const QByteArray &section, const QByteArray &key, bool value);
    void WriteInteger(const QByteArray &section, const QByteArray &key, qint32 value);
    // Texts live in the files only: the registry holds numbers. The program-folder
    // file wins over the application-data file, as for numbers.
    QByteArray ReadString(const QByteArray &section, const QByteArray &key, const QByteArray &defaultValue);
    // Several keys of one section in one rewrite of each file, so that a reader
    // never sees some of them changed and others not.
    void WriteStrings(const QByteArray &section, const QList<std::pair<QByteArray, QByteArray>> &values);

    // The places (see above). AppDataFileName, the user's file, creates its
    // folder and moves a file from the old place first.
    QString ProgramFolderFileName() const;
    QString AppDataFileName() const;
    // Where the user's file was kept before it moved to the configuration folder.
    QString OldAppDataFileName() const;
    QByteArray RegistryKey(const QByteArray &section) const;

    // Tests stand in another program file, which moves both INI files.
    void SetProgramFileForTesting(const QString &path) { FProgramFileOverride = path; }

private:
    QString ProgramFile() const;
    void WriteValue(const QByteArray &section, const QByteArray &key, const QByteArray &text);
    // The value in one file; empty when the file lacks it or cannot be read.
    std::optional<QByteArray> ReadFileValue(const QString &path, const QByteArray &section, const QByteArray &key);
    // A failure to read one place is shown once until that place reads again.
    void ReportReadError(const QString &place, const QString &text);

    QByteArray FAppName; // 8-bit (Windows-1251)
    QString FAppNameW;
    QString FProgramFileOverride;
    QSet<QString> FReportedReadErrors;
    mutable bool FOldFileChecked = false;
};
