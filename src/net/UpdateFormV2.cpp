/*
 * The updater's dialog: a download list above four choice buttons, with Execute and Close. All
 * update logic lives in TUpdateProcedure, which reaches the dialog only through the TUpdateView
 * callbacks set in the constructor; the dialog hands the user's choice back through Execute. When
 * the program shows the dialog a check starts, and hiding it cancels the procedure. The free
 * functions keep a single dialog in TheForm and rebind the main window's hooks each time they use
 * it.
 */
#include "net/UpdateFormV2.h"

#include "app/UserMessages.h"
#include "net/UpdateInstall.h"
#include "net/UpdateServer.h"
#include "net/WIDLCommunication.h"
#include "net/inetTaskManager.h"
#include "platform/ShellOpen.h"
#include "toolkit/DownloadList.h"

#include <QGridLayout>
#include <QHideEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Set by SetUpdaterHooks and read each time MakeForm runs.
TUpdaterHooks Hooks;
// The QPointer empties when the dialog is deleted, so MakeForm then builds a new one.
QPointer<TUpdaterForm> TheForm;

// The dialog's size and the height of the choice panel, in pixels.
constexpr int ClientWidth = 563;
constexpr int ClientHeight = 229;
constexpr int PanelHeight = 90;

QString StateText(qint64 state)
{
    switch (state) {
    case wsUrlSet: return TUpdaterForm::tr("ожидание");
    case wsOpening: return TUpdaterForm::tr("соединение");
    case wsConnected: return TUpdaterForm::tr("соединено");
    case wsReceiving: return TUpdaterForm::tr("приём");
    case wsDisconnecting: return TUpdaterForm::tr("отключение");
    case wsDisconnected: return TUpdaterForm::tr("отключено");
    case wsTimedOut: return TUpdaterForm::tr("тайм-аут");
    case wsCompleted: return TUpdaterForm::tr("готово");
    case wsFailed: return TUpdaterForm::tr("ошибка");
    case wsRedirected: return TUpdaterForm::tr("перенаправлено");
    // An unknown state shows as its number.
    default: return QString::number(state);
    }
}

bool DefaultAskYesNo(QWidget *owner, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, owner);
    QPushButton *yes = box.addButton(TUpdaterForm::tr("Да"), QMessageBox::YesRole);
    box.setDefaultButton(yes);
    // Escape answers No; any way of closing other than the Yes button returns false.
    box.setEscapeButton(box.addButton(TUpdaterForm::tr("Нет"), QMessageBox::NoRole));
    box.exec();
    return box.clickedButton() == yes;
}

// The one window, made on first use; the main window's hooks bound anew,
// since they may have been set after it was made.
TUpdaterForm *MakeForm()
{
    if (!TheForm)
        TheForm = new TUpdaterForm(UpdateServerURL(), ProgramUpdateFolders(), Hooks.Owner);
    TheForm->ShowUpdateButton = Hooks.ShowUpdateButton;
    TheForm->RequestMainClose = Hooks.RequestMainClose;
    return TheForm;
}

} // namespace

TUpdaterForm::TUpdaterForm(QByteArray baseURL, TUpdateFolders folders, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Обновление"));
    // The messages come from the tasks' completion code: shown once it is over,
    // so that the task manager goes on meanwhile.
    ShowMessage = [this](const QString &text) { QTimer::singleShot(0, this, [text] { ShowUserMessage(text); }); };
    AskYesNo = [this](const QString &title, const QString &text) { return DefaultAskYesNo(this, title, text); };
    OpenURL = [](const QString &url) { return Platform::ShellOpen(url); };
    StartProgram = [](const QString &programFile) { return RestartProgram(programFile); };

    TUpdateView view;
    // The view's callbacks call through this dialog's members rather than copies of them, so
    // reassigning ShowMessage, AskYesNo, OpenURL or StartProgram later still takes effect.
    // ShowUpdateButton and RequestMainClose may stay empty.
    view.AddLine = [this](const QString &line) { List->AddLine(line); };
    view.ShowMessage = [this](const QString &text) { ShowMessage(text); };
    view.SetChoices = [this](const TUpdateChoices &choices) { ApplyChoices(choices); };
    view.ShowUpdateButton = [this](bool show) {
        if (ShowUpdateButton)
            ShowUpdateButton(show);
    };
    view.CloseWindow = [this](TUpdateClose how) { CloseWindow(how); };
    view.AskYesNo = [this](const QString &title, const QString &text) { return AskYesNo(title, text); };
    view.RequestMainClose = [this] {
        if (RequestMainClose)
            RequestMainClose();
    };
    view.OpenURL = [this](const QString &url) { return OpenURL(url); };
    view.StartProgram = [this](const QString &programFile) { return StartProgram(programFile); };
    FProcedure = std::make_unique<TUpdateProcedure>(std::move(baseURL), std::move(folders), std::move(view));
    // FormCreate runs only after FProcedure exists, since it cancels the procedure.
    FormCreate();
}

TUpdaterForm::~TUpdaterForm()
{
    // FormDestroy: no transfer outlives the window.
    FProcedure->Cancel();
}

void TUpdaterForm::FormCreate()
{
    resize(ClientWidth, ClientHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    List = new TDownloadList(this);
    column->addWidget(List, 1);

    auto *panel = new QWidget(this);
    panel->setFixedHeight(PanelHeight);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(0);
    rbDataOnly = new QRadioButton(tr("Обновить файл данных"), panel);
    rbFull = new QRadioButton(tr("Обновить все измененные файлы"), panel);
    rbInstaller = new QRadioButton(tr("Скачать установщик и выполнить обновление вручную"), panel);
    rbNothing = new QRadioButton(tr("Ничего не делать. Просто закрыть окно."), panel);
    BtnExec = new QPushButton(tr("Выполнить"), panel);
    BtnClose = new QPushButton(tr("Закрыть"), panel);
    int row = 0;
    for (QRadioButton *button : { rbDataOnly, rbFull, rbInstaller, rbNothing })
        grid->addWidget(button, row++, 0);
    grid->setColumnStretch(0, 1);
    // Execute spans rows 0 and 1, aligned to their bottom, and Close spans rows 2 and 3, aligned
    // to their top, so the two buttons sit together beside the middle of the choices.
    grid->addWidget(BtnExec, 0, 1, 2, 1, Qt::AlignBottom);
    grid->addWidget(BtnClose, 2, 1, 2, 1, Qt::AlignTop);
    column->addWidget(panel);
    BtnExec->setDefault(true);
    connect(BtnExec, &QPushButton::clicked, this, &TUpdaterForm::BtnExecClick);
    connect(BtnClose, &QPushButton::clicked, this, &TUpdaterForm::BtnCloseClick);

    WireDownloadList();
    // The downloads run in parallel.
    if (TTaskMgr *manager = TaskMgr())
        manager->SetMaxThreads(TUpdateProcedure::MaxThreads);
    // A new dialog starts with the procedure cancelled and the default choices applied, just as
    // CheckManually cancels before showing.
    FProcedure->Cancel();
    ApplyChoices({});
}

void TUpdaterForm::WireDownloadList()
{
    // The dialog owns the handler, so its callbacks, which capture this, live no longer than the
    // list they update.
    FHandler = std::make_unique<TWIIPCHandler>();
    FHandler->OnURL = [this](qint64 sender, const QString &url) { List->SetURL(sender, url); };
    FHandler->OnState = [this](qint64 sender, qint64 state) { List->SetState(sender, StateText(state)); };
    FHandler->OnContentLength = [this](qint64 sender, qint64 length) { List->SetContentLength(sender, length); };
    FHandler->OnReceived = [this](qint64 sender, qint64 received) { List->SetReceived(sender, received); };
    FHandler->OnStatus = [this](qint64 sender, const QString &status) { List->SetStatus(sender, status); };
    FHandler->OnRedirect = [this](qint64 sender, const QString &url) {
        List->SetStatus(sender, tr("Перенаправление: %1").arg(url));
    };
}

void TUpdaterForm::ApplyChoices(const TUpdateChoices &choices)
{
    rbDataOnly->setEnabled(choices.DataOnlyEnabled);
    rbFull->setEnabled(choices.FullEnabled);
    rbInstaller->setEnabled(choices.InstallerEnabled);
    // The buttons share a parent, so Qt's auto-exclusivity unchecks the others when one is
    // checked; bold is cleared from every button except the Bold choice.
    const std::pair<QRadioButton *, TUpdateChoice> buttons[] = { { rbDataOnly, TUpdateChoice::DataOnly },
        { rbFull, TUpdateChoice::Full }, { rbInstaller, TUpdateChoice::Installer },
        { rbNothing, TUpdateChoice::Nothing } };
    for (const auto &[button, choice] : buttons) {
        if (choice == choices.Checked)
            button->setChecked(true);
        QFont font = button->font();
        font.setBold(choices.Bold == choice);
        button->setFont(font);
    }
}

void TUpdaterForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows and hides come from the window system, as when the window is minimized or
    // restored; only the program's own shows and hides start or cancel the check.
    if (!event->spontaneous())
        FormShow();
}

void TUpdaterForm::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

void TUpdaterForm::FormShow()
{
    FProcedure->StartCheck();
}

void TUpdaterForm::FormHide()
{
    FProcedure->Cancel();
}

void TUpdaterForm::BtnExecClick()
{
    // With no button checked, the choice is Nothing.
    TUpdateChoice choice = TUpdateChoice::Nothing;
    if (rbDataOnly->isChecked())
        choice = TUpdateChoice::DataOnly;
    else if (rbFull->isChecked())
        choice = TUpdateChoice::Full;
    else if (rbInstaller->isChecked())
        choice = TUpdateChoice::Installer;
    FProcedure->Execute(choice);
}

void TUpdaterForm::BtnCloseClick()
{
    CloseWindow(TUpdateClose::Cancel);
}

void TUpdaterForm::CloseWindow(TUpdateClose how)
{
    // A hidden dialog is left alone. done hides the dialog, and its hideEvent then cancels the
    // procedure.
    if (isVisible())
        done(how == TUpdateClose::No ? int(ResultNo) : int(QDialog::Rejected));
}

void SetUpdaterHooks(TUpdaterHooks hooks)
{
    Hooks = std::move(hooks);
}

TUpdaterForm *UpdaterForm()
{
    return TheForm;
}

void CheckManually()
{
    // Makes or reuses the dialog, clears its list and cancels any background check, then runs it
    // modally; exec's show starts a fresh check through showEvent.
    TUpdaterForm *form = MakeForm();
    form->List->Clear();
    form->Procedure().Cancel();
    form->exec();
}

void CheckInBackground()
{
    TUpdaterForm *form = MakeForm();
    // The dialog stays hidden; only the check is started.
    form->Procedure().StartCheck();
}

QByteArray UpdateServerURL()
{
    // The server address is fixed at build time by a macro.
    return QByteArrayLiteral(QUARVEL_UPDATE_URL);
}
