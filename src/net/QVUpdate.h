#pragma once

// The update procedure without its window: the check (the configuration
// downloaded from base URL + "?update", its entries compared with the local
// files), the user's choice, the parallel downloads of the changed files,
// each verified against its entry's size and CRC-32, the all-or-nothing
// installation and the restart. What it has to show goes to the callbacks of
// TUpdateView, which the updater window (UpdateFormV2) fills; tests fill them
// too. Every handler runs on the interface thread, in the completion code of
// the download tasks, which own this object (CancelTasksOf).

#include "net/UpdateConfig.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

enum class TUpdateChoice { Nothing, DataOnly, Full, Installer };

// The state of the four choices.
struct TUpdateChoices
{
    bool DataOnlyEnabled = false;
    bool FullEnabled = false;
    bool InstallerEnabled = false;
    TUpdateChoice Checked = TUpdateChoice::Nothing;
    // The recommended choice, shown bold; none while a check runs.
    std::optional<TUpdateChoice> Bold;
    bool operator==(const TUpdateChoices &) const = default;
};

// How the window closes after the choice was carried out.
enum class TUpdateClose { Cancel, No };

struct TUpdateView
{
    std::function<void(const QString &line)> AddLine;
    std::function<void(const QString &text)> ShowMessage;
    std::function<void(const TUpdateChoices &choices)> SetChoices;
    // The main window's update button.
    std::function<void(bool show)> ShowUpdateButton;
    std::function<void(TUpdateClose how)> CloseWindow;
    // "Перезапустить сейчас?"; true for yes.
    std::function<bool(const QString &title, const QString &text)> AskYesNo;
    // Asks the main window to close (posted: it closes after this returns).
    std::function<void()> RequestMainClose;
    std::function<bool(const QString &url)> OpenURL;
    std::function<bool(const QString &programFile)> StartProgram;
};

class TUpdateProcedure : public QObject
{
    Q_OBJECT
public:
    // The configuration may not be larger than this.
    static constexpr qint64 MaxConfigSize = 4 << 20;
    // Downloads of the window at once.
    static constexpr int MaxThreads = 10;

    TUpdateProcedure(QByteArray baseURL, TUpdateFolders folders, TUpdateView view, QObject *parent = nullptr);
    ~TUpdateProcedure() override;

    // Stops every transfer of this procedure and forgets what they received.
    void Cancel();
    // Cancels, then asks for the configuration.
    void StartCheck();
    // Carries out the choice ("Выполнить").
    void Execute(TUpdateChoice choice);

    const TFileInfos &FileInfos() const { return FFileInfos; }
    // 0 none, utFull or utDataOnly.
    int FetchMode() const { return FFetchMode; }
    const TUpdateChoices &Choices() const { return FChoices; }
    QByteArray ConfigURL() const { return FBaseURL + "?update"; }
    QByteArray FileURL(const TFileInfo &info) const { return FBaseURL + info.Remote.toUtf8(); }
    QByteArray InstallerURL() const;

private:
    void SetChoices(const TUpdateChoices &choices);
    void ConfigReceived(const QByteArray &body);
    void ConfigFailed(const QString &reason);
    void Fetch(int mode);
    void FileReceived(const QByteArray &url, const QByteArray &body);
    void FileFailed(const QByteArray &url, const QString &reason);
    void TryFinish();
    void Finish();

    QByteArray FBaseURL;
    TUpdateFolders FFolders;
    TUpdateView FView;
    TFileInfos FFileInfos;
    int FFetchMode = 0;
    TUpdateChoices FChoices;
    // Raised by Cancel: a handler of an older generation does nothing.
    quint64 FGeneration = 0;
};
