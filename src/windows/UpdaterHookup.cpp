#include "windows/UpdaterHookup.h"

#include "app/AppUtils.h"
#include "app/Settings.h"
#include "app/SettingsForm.h"
#include "net/UpdateFormV2.h"
#include "toolkit/SpeedButton.h"
#include "windows/QVMainFormV2.h"

#include <QAction>
#include <QPointer>

namespace {

void AutoUpdateBtnClick(TSpeedButton *)
{
    CheckManually();
}

} // namespace

void HookUpdater(TQuarvelForm &form)
{
    // The updater may outlive the window: the hooks check that it is there.
    const QPointer<TQuarvelForm> window(&form);
    TUpdaterHooks hooks;
    hooks.Owner = &form;
    hooks.ShowUpdateButton = [window](bool show) {
        if (window)
            window->ShowUpdateButton(show);
    };
    // Posted: the updater's question is still on the stack when it asks.
    hooks.RequestMainClose = [window] {
        if (window)
            QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    };
    SetUpdaterHooks(std::move(hooks));
    QObject::connect(form.mnuUpdate, &QAction::triggered, &form, [] { CheckManually(); });
    form.AutoUpdateBtn->OnClickList.AddHandler(&form, 0, { &AutoUpdateBtnClick });
}

void StartAutoUpdateCheck()
{
    const bool check = SettingsForm ? SettingsForm->UpdateAutoCheck
                                    : MyApp && MyApp->Settings && MyApp->Settings->ReadBool("Misc", "UpdateAutoCheck", false);
    if (check)
        CheckInBackground();
}

void OpenUpdater()
{
    CheckManually();
}
