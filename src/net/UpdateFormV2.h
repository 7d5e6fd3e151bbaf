#pragma once

// The updater window "Обновление": the download list above, the four choices
// and "Выполнить" / "Закрыть" below. It is the Widgets half of the update
// module; the procedure itself (QVUpdate) runs without widgets. The main
// window reaches it only through CheckManually, CheckInBackground and the
// hooks it sets, so that nothing here depends on the windows.

#include "net/QVUpdate.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QRadioButton;
class TDownloadList;
class TWIIPCHandler;

class TUpdaterForm : public QDialog
{
    Q_OBJECT
public:
    // The modal results besides QDialog::Rejected ("cancel").
    enum { ResultNo = 2 };

    TUpdaterForm(QByteArray baseURL, TUpdateFolders folders, QWidget *parent = nullptr);
    ~TUpdaterForm() override;

    TUpdateProcedure &Procedure() const { return *FProcedure; }

    TDownloadList *List = nullptr;
    QRadioButton *rbDataOnly = nullptr;
    QRadioButton *rbFull = nullptr;
    QRadioButton *rbInstaller = nullptr;
    QRadioButton *rbNothing = nullptr;
    QPushButton *BtnExec = nullptr;
    QPushButton *BtnClose = nullptr;

    // What the window does outside itself; tests replace them.
    std::function<void(const QString &text)> ShowMessage;
    std::function<bool(const QString &title, const QString &text)> AskYesNo;
    std::function<bool(const QString &url)> OpenURL;
    std::function<bool(const QString &programFile)> StartProgram;
    // The main window's update button and close request.
    std::function<void(bool show)> ShowUpdateButton;
    std::function<void()> RequestMainClose;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormHide();
    void BtnExecClick();
    void BtnCloseClick();
    void ApplyChoices(const TUpdateChoices &choices);
    void CloseWindow(TUpdateClose how);
    void WireDownloadList();

    std::unique_ptr<TUpdateProcedure> FProcedure;
    std::unique_ptr<TWIIPCHandler> FHandler;
};

// What the main window lends the updater.
struct TUpdaterHooks
{
    QPointer<QWidget> Owner; // the updater's owner; it goes with it
    std::function<void(bool show)> ShowUpdateButton;
    std::function<void()> RequestMainClose;
};

void SetUpdaterHooks(TUpdaterHooks hooks);
// Creates the window when needed, clears its list, cancels and shows it
// modally; showing it starts the check.
void CheckManually();
// Creates the window when needed and starts the check with it hidden.
void CheckInBackground();
// The one updater window; null before it was first needed and after it went.
TUpdaterForm *UpdaterForm();
// The update server of this build.
QByteArray UpdateServerURL();
