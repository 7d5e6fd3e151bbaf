/*
 * Runs the update as a chain of download callbacks. StartCheck fetches the configuration,
 * ConfigReceived stores the entries and offers the choices, and Execute either opens the installer
 * URL or starts Fetch. FileReceived verifies and stores each body, and TryFinish calls Finish once
 * every entry to fetch has its data. Cancel zeroes FFetchMode, raises FGeneration and drops the
 * received data, so callbacks of earlier tasks do nothing.
 */
#include "net/QVUpdate.h"

#include "app/PathUtils.h"
#include "net/UpdateDownloadTask.h"
#include "net/UpdateInstall.h"
#include "net/inetTaskManager.h"

#include <QFileInfo>
#include <QSet>

namespace {

QString HexCrc(quint32 crc)
{
    return QStringLiteral("%1").arg(crc, 8, 16, QChar(u'0')).toUpper();
}

} // namespace

TUpdateProcedure::TUpdateProcedure(QByteArray baseURL, TUpdateFolders folders, TUpdateView view, QObject *parent)
    : QObject(parent)
    , FBaseURL(std::move(baseURL))
    , FFolders(std::move(folders))
    , FView(std::move(view))
{
}

TUpdateProcedure::~TUpdateProcedure()
{
    // Cancels this object's tasks and raises the generation before the members are destroyed.
    Cancel();
}

QByteArray TUpdateProcedure::InstallerURL() const
{
    // The first installer-only entry of the last parsed configuration wins. Before any check, or
    // without such an entry, the fixed path under the base URL is used.
    for (const TFileInfo &info : FFileInfos)
        if (info.InstallerOnly())
            return FileURL(info);
    return FBaseURL + "/Update/QuarvelSetup.exe";
}

void TUpdateProcedure::SetChoices(const TUpdateChoices &choices)
{
    FChoices = choices;
    if (FView.SetChoices)
        FView.SetChoices(choices);
}

void TUpdateProcedure::Cancel()
{
    FFetchMode = 0;
    ++FGeneration;
    if (TTaskMgr *manager = TaskMgr())
        manager->CancelTasksOf(this);
    for (TFileInfo &info : FFileInfos)
        info.Data.reset();
}

void TUpdateProcedure::StartCheck()
{
    Cancel();
    SetChoices({});
    auto *task = new TUpdateDownloadTask(ConfigURL(), this);
    task->MaxBodySize = MaxConfigSize;
    // The generation is captured now. If Cancel or a newer check runs before the answer arrives,
    // the handlers see a different FGeneration and do nothing.
    const quint64 generation = FGeneration;
    task->OnSuccess = [this, generation](TDownloadTaskWI *t) {
        if (generation == FGeneration)
            ConfigReceived(t->Body);
    };
    task->OnFailure = [this, generation](TDownloadTaskWI *t) {
        if (generation == FGeneration)
            ConfigFailed(QString::fromLatin1(t->ResultText));
    };
    if (!task->Start()) {
        delete task;
        ConfigFailed(tr("нет диспетчера задач"));
    }
}

void TUpdateProcedure::ConfigFailed(const QString &reason)
{
    if (FView.ShowMessage)
        FView.ShowMessage(tr("При скачивании конфигурационного файла произошла ошибка ") + u' ' + reason);
    // Starts from the current choices, so Checked and Bold stay as they were. Only the installer
    // stays enabled, and the update button is hidden.
    TUpdateChoices choices = FChoices;
    choices.DataOnlyEnabled = choices.FullEnabled = false;
    choices.InstallerEnabled = true;
    SetChoices(choices);
    if (FView.ShowUpdateButton)
        FView.ShowUpdateButton(false);
}

void TUpdateProcedure::ConfigReceived(const QByteArray &body)
{
    TFileInfos infos;
    try {
        infos = ParseUpdateConfig(body, FFolders);
    } catch (const Exception &e) {
        // A configuration that cannot be used is reported like one that never came.
        ConfigFailed(e.Message());
        return;
    }
    // MarkChangedFiles works on the new entries before they replace FFileInfos, which the loops
    // below read.
    MarkChangedFiles(infos);
    FFileInfos = std::move(infos);

    TUpdateChoices choices;
    choices.InstallerEnabled = true;
    bool full = false, dataOnly = false;
    QStringList refused;
    for (const TFileInfo &info : FFileInfos) {
        choices.DataOnlyEnabled = choices.DataOnlyEnabled || info.Has(utDataOnly);
        choices.FullEnabled = choices.FullEnabled || info.Has(utFull);
        full = full || info.ToFetch(utFull);
        dataOnly = dataOnly || info.ToFetch(utDataOnly);
        if (!info.Refused.isEmpty())
            refused.append(info.Refused);
    }
    // Full wins over data-only. If one entry is to be fetched in full mode and another in
    // data-only mode, Full is checked. With neither, the choice is Nothing and the update button
    // is hidden.
    choices.Checked = full ? TUpdateChoice::Full : dataOnly ? TUpdateChoice::DataOnly : TUpdateChoice::Nothing;
    choices.Bold = choices.Checked;
    SetChoices(choices);

    bool any = false;
    for (const TFileInfo &info : FFileInfos) {
        // Installer-only and refused entries get no change line. The refused ones are reported
        // together in one message at the end.
        if (!info.NeedsUpdate || info.InstallerOnly() || !info.Refused.isEmpty())
            continue;
        any = true;
        if (FView.AddLine)
            FView.AddLine(tr("Обнаружено изменение файла \"%1\" (%2)").arg(ExtractFileNameW(info.Local), info.Legend));
    }
    if (!any && FView.AddLine)
        FView.AddLine(tr("Изменений не обнаружено. В обновлении нет необходимости."));
    if (FView.ShowUpdateButton)
        FView.ShowUpdateButton(full || dataOnly);
    if (!refused.isEmpty() && FView.ShowMessage)
        FView.ShowMessage(refused.join(u'\n'));
}

void TUpdateProcedure::Execute(TUpdateChoice choice)
{
    switch (choice) {
    case TUpdateChoice::DataOnly: Fetch(utDataOnly); break;
    case TUpdateChoice::Full: Fetch(utFull); break;
    case TUpdateChoice::Installer:
        if (FView.OpenURL)
            FView.OpenURL(QString::fromUtf8(InstallerURL()));
        if (FView.CloseWindow)
            FView.CloseWindow(TUpdateClose::No);
        break;
    case TUpdateChoice::Nothing:
        if (FView.CloseWindow)
            FView.CloseWindow(TUpdateClose::Cancel);
        break;
    }
}

void TUpdateProcedure::Fetch(int mode)
{
    Cancel();
    FFetchMode = mode;
    const quint64 generation = FGeneration;
    // Several entries may share a URL. The URL is downloaded once, and FileReceived hands the body
    // to every entry with that URL.
    QSet<QByteArray> started;
    for (const TFileInfo &info : FFileInfos) {
        const QByteArray url = FileURL(info);
        if (!info.ToFetch(mode) || started.contains(url))
            continue;
        started.insert(url);
        auto *task = new TUpdateDownloadTask(url, this);
        // A longer body is not the file, however much of it would come.
        task->MaxBodySize = info.Size;
        // A body of zero bytes is not a failure by itself; it is checked by size and CRC like any
        // other.
        task->Flags &= ~quint8(TDownloadTaskWI::dfEmptyIsFailure);
        task->OnSuccess = [this, generation](TDownloadTaskWI *t) {
            if (generation == FGeneration)
                FileReceived(t->RequestedURL, t->Body);
        };
        task->OnFailure = [this, generation](TDownloadTaskWI *t) {
            if (generation == FGeneration)
                FileFailed(t->RequestedURL, QString::fromLatin1(t->ResultText));
        };
        // FileFailed cancels the tasks this loop has already started. The return stops any more
        // tasks from being created under the old generation.
        if (!task->Start()) {
            delete task;
            FileFailed(url, tr("нет диспетчера задач"));
            return;
        }
    }
    if (started.isEmpty() && FView.AddLine)
        FView.AddLine(tr("Изменений не обнаружено. В обновлении нет необходимости."));
}

void TUpdateProcedure::FileReceived(const QByteArray &url, const QByteArray &body)
{
    for (TFileInfo &info : FFileInfos) {
        // Only entries of the current mode take the body, and every entry sharing the URL gets it
        // after its own size and CRC check.
        if (!info.ToFetch(FFetchMode) || FileURL(info) != url)
            continue;
        // Nothing unverified is kept: a wrong file fails like a failed download.
        QString wrong;
        if (body.size() != info.Size)
            wrong = tr("размер %1 байт вместо %2").arg(body.size()).arg(info.Size);
        else if (const quint32 crc = Crc32(body); crc != info.Crc)
            wrong = tr("контрольная сумма %1 вместо %2").arg(HexCrc(crc), HexCrc(info.Crc.value_or(0)));
        if (!wrong.isEmpty()) {
            // The first entry that fails ends the whole fetch: FileFailed cancels everything, and
            // the return skips TryFinish.
            FileFailed(url, wrong);
            return;
        }
        info.Data = body;
        if (FView.AddLine)
            FView.AddLine(tr("Загружен файл") + u' ' + ExtractFileNameW(info.Local));
    }
    TryFinish();
}

void TUpdateProcedure::FileFailed(const QByteArray &url, const QString &reason)
{
    Cancel();
    QString name;
    for (const TFileInfo &info : FFileInfos)
        if (FileURL(info) == url && name.isEmpty())
            name = ExtractFileNameW(info.Local);
    if (FView.ShowMessage)
        FView.ShowMessage(tr("При скачивании файла %1  произошла ошибка %2").arg(name, reason));
}

void TUpdateProcedure::TryFinish()
{
    // A mode of 0 means the fetch was cancelled or finished, so a later success cannot start a
    // second install.
    if (FFetchMode == 0)
        return;
    bool any = false;
    for (const TFileInfo &info : FFileInfos) {
        if (!info.ToFetch(FFetchMode))
            continue;
        if (!info.Data)
            return; // more files are coming
        any = true;
    }
    // any stays false when no entry is to be fetched, so Finish never runs on an empty list.
    if (any)
        Finish();
}

void TUpdateProcedure::Finish()
{
    const auto line = [this](const QString &text) {
        if (FView.AddLine)
            FView.AddLine(text);
    };
    line(tr("Выполняется сохранение файлов..."));
    // The bodies are copied out before Cancel resets every entry's Data. A file counts as a
    // program when its entry says so or when it is the program file itself.
    QList<TInstallFile> files;
    for (const TFileInfo &info : FFileInfos)
        if (info.ToFetch(FFetchMode))
            files.append({ info.Local, *info.Data, info.IsProgram || SameFileNameW(info.Local, FFolders.ProgramFile) });
    // Cancel also sets the mode to 0, so handlers that run during the install find nothing to do.
    Cancel();
    TUpdateInstaller installer;
    installer.OnLine = line;
    try {
        installer.Install(files);
    } catch (const Exception &e) {
        // After an install error only the message is shown, and every entry's NeedsUpdate is left
        // as it was.
        if (FView.ShowMessage)
            FView.ShowMessage(e.Message());
        return;
    }
    // Nothing is left to fetch: the next check starts afresh.
    for (TFileInfo &info : FFileInfos)
        if (QFileInfo::exists(info.Local))
            info.NeedsUpdate = false;
    line(tr("Обновление завершено"));
    // Without an AskYesNo callback there is no restart. The window is closed with Cancel either
    // way, before the main window is asked to close and the program is started.
    const bool restart = FView.AskYesNo
        && FView.AskYesNo(tr("Обновление"),
            tr("Для завершения обновления следует перезапустить программу. Сделать это сейчас?"));
    if (FView.CloseWindow)
        FView.CloseWindow(TUpdateClose::Cancel);
    if (!restart)
        return;
    if (FView.RequestMainClose)
        FView.RequestMainClose();
    if (FView.StartProgram)
        FView.StartProgram(FFolders.ProgramFile);
}
