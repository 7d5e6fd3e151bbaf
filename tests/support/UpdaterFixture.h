#pragma once

// What the updater tests share: a configuration built from entries, a
// program folder with its application-data and documents folders in a
// temporary folder, and a record of what the procedure showed.

#include "net/QVUpdate.h"
#include "TempDir.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QMap>
#include <QStringList>

#include <optional>

struct TConfigEntry
{
    QByteArray Remote, Local, LocalPath, LocalBase, UpdateType, Legend;
    QByteArray Size, Crc; // written as given; empty: left out
};

inline QByteArray HexCrcOf(const QByteArray &bytes)
{
    return QByteArray::number(Crc32(bytes), 16).rightJustified(8, '0').toUpper();
}

// A "File" entry for bytes published at remote.
inline TConfigEntry FileEntry(const QByteArray &remote, const QByteArray &bytes, const QByteArray &local,
    const QByteArray &updateType = "full")
{
    return { remote, local, {}, {}, updateType, "legend of " + local, QByteArray::number(bytes.size()),
        HexCrcOf(bytes) };
}

inline QByteArray ConfigText(const QList<TConfigEntry> &entries)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<update>\n";
    for (const TConfigEntry &e : entries) {
        text += " <File remote=\"" + e.Remote + "\" local=\"" + e.Local + "\" local-path=\"" + e.LocalPath
            + "\" local-base=\"" + e.LocalBase + "\" update-type=\"" + e.UpdateType + "\" legend=\"" + e.Legend + "\"";
        if (!e.Size.isEmpty())
            text += " size=\"" + e.Size + "\"";
        if (!e.Crc.isEmpty())
            text += " crc=\"" + e.Crc + "\"";
        text += "/>\n";
    }
    return text + "</update>\n";
}

// A program folder with the program file "quarvel" in it, and the other two
// folders beside it.
struct TProgramFolders
{
    TProgramFolders()
    {
        Folders.ProgramFile = Root.write(QStringLiteral("prog/quarvel"), "old program");
        Folders.ExeFolder = Root.file(QStringLiteral("prog/"));
        Folders.AppDataFolder = Root.file(QStringLiteral("appdata/Quarvel"));
        Folders.DocumentsFolder = Root.file(QStringLiteral("docs"));
    }
    QString Exe(const QString &name) const { return Folders.ExeFolder + name; }
    // Every file below the root with its content, to compare before and after.
    QMap<QString, QByteArray> Snapshot() const
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(Root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            files.insert(path.mid(Root.path().size()), file.readAll());
        }
        return files;
    }
    QStringList FolderList() const
    {
        QStringList folders;
        QDirIterator it(Root.path(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            folders.append(it.next().mid(Root.path().size()));
        folders.sort();
        return folders;
    }

    TempDir Root;
    TUpdateFolders Folders;
};

// What the procedure showed, through a view that records it.
struct TUpdateRecord
{
    QStringList Lines;
    QStringList Messages;
    std::optional<TUpdateChoices> Choices;
    std::optional<bool> UpdateButton;
    std::optional<TUpdateClose> Closed;
    QStringList Opened;
    QStringList Started;
    bool MainCloseRequested = false;
    bool RestartAnswer = true;
    QStringList Questions;

    TUpdateView View()
    {
        TUpdateView view;
        view.AddLine = [this](const QString &line) { Lines.append(line); };
        view.ShowMessage = [this](const QString &text) { Messages.append(text); };
        view.SetChoices = [this](const TUpdateChoices &c) { Choices = c; };
        view.ShowUpdateButton = [this](bool show) { UpdateButton = show; };
        view.CloseWindow = [this](TUpdateClose how) { Closed = how; };
        view.AskYesNo = [this](const QString &title, const QString &text) {
            Questions.append(title + u'|' + text);
            return RestartAnswer;
        };
        view.RequestMainClose = [this] { MainCloseRequested = true; };
        view.OpenURL = [this](const QString &url) {
            Opened.append(url);
            return true;
        };
        view.StartProgram = [this](const QString &file) {
            Started.append(file);
            return true;
        };
        return view;
    }
};
