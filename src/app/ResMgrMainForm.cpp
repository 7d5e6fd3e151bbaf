/*
 * Ties closing the main window to the resource manager's shutdown. The constructor registers a
 * released handler and a finalize handler keyed by this window, and the destructor removes them by
 * the same key. Every close request reaches CloseQuery. A refusal by FormCloseQuery wins. With no
 * manager, or one that can close, the window closes. A manager that is already finalizing is
 * forced to finish. Otherwise BeforeFinalize runs, finalization starts and the window stays open
 * until OnAllReleased queues another close.
 */
#include "app/ResMgrMainForm.h"

#include "app/ResMgr.h"

#include <QCloseEvent>
#include <QCoreApplication>

TResourceManagerMainForm::TResourceManagerMainForm(QWidget *parent)
    : QMainWindow(parent)
{
    if (TResourceManager *manager = ResourceManager()) {
        manager->AddReleasedHandler([this](QObject *owner) { OnAllReleased(owner); }, this);
        manager->AddFinalizeHandler([this](int index) { OnFinalizeStarted(index); }, this);
    }
}

TResourceManagerMainForm::~TResourceManagerMainForm()
{
    if (TResourceManager *manager = ResourceManager()) {
        manager->RemoveReleasedHandler(this);
        manager->RemoveFinalizeHandler(this);
    }
}

QString TResourceManagerMainForm::FinalizingSuffix()
{
    return QCoreApplication::translate("ResMgrMainForm", " (завершение работы программы)");
}

bool TResourceManagerMainForm::CloseQuery()
{
    if (!FormCloseQuery())
        return false;
    TResourceManager *manager = ResourceManager();
    if (!manager || manager->CanClose())
        return true;
    if (manager->IsFinalizing()) {
        manager->ForceFinalize();
        // Nothing is left after a forced end: close now rather than wait for a
        // released handler that may already have run.
        return manager->CanClose();
    }
    BeforeFinalize();
    manager->Finalize();
    // Refusing keeps the window open while controllers release; the close queued by OnAllReleased
    // later runs this query again.
    return false;
}

void TResourceManagerMainForm::OnFinalizeStarted(int index)
{
    // A repeated finalization must not mark the caption twice.
    if (!windowTitle().endsWith(FinalizingSuffix()))
        setWindowTitle(windowTitle() + FinalizingSuffix());
}

void TResourceManagerMainForm::OnAllReleased(QObject *owner)
{
    // Queued, so the close runs from the event loop after the manager's handler has returned, not
    // inside it.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TResourceManagerMainForm::closeEvent(QCloseEvent *event)
{
    if (CloseQuery())
        event->accept();
    else
        event->ignore();
}
