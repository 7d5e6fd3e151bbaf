// The main block: builds the process-wide objects in their order, creates the
// windows and runs the event loop until the main window closes.

#include "app/AppUtils.h"
#include "app/GuiMessages.h"
#include "app/ResMgr.h"
#include "app/ResMgrMainForm.h"
#include "app/SettingsForm.h"
#include "app/UserMessages.h"
#include "library/FileTypes.h"
#include "model/SplineFormats.h"
#include "platform/Threads.h"

#include <QApplication>
#include <QMenuBar>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// How long the process end waits for threads that were asked to stop.
constexpr int ThreadStopTimeoutMs = 2000;

int RunWindows()
{
    TResourceManagerMainForm mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Quarvel"));
    mainWindow.resize(640, 480);
    // Created hidden right after the main window, so that every later window
    // can read its options while it is created.
    SettingsForm = new TSettingsForm(&mainWindow);
    QObject::connect(mainWindow.menuBar()->addAction(QStringLiteral("Настройки")), &QAction::triggered, &mainWindow,
                     [&mainWindow] {
                         SettingsForm->exec();
                         mainWindow.update();
                     });

    mainWindow.show();
    const int result = QApplication::exec();

    // Windows save their placement while the settings store still exists.
    delete SettingsForm;
    SettingsForm = nullptr;
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform's application object comes first: the manager's timer and
    // messages need its event loop.
    QApplication application(argc, argv);
    auto resourceManager = std::make_unique<TResourceManager>();
    MyApp = new TMyApp;
    InstallGuiMessageHandler();
    // The modules' start-up steps: the registries they fill, then the
    // file-type table once its file has been synchronised with the shared copy.
    RegisterCurveFormats();
    FileTypes = new TFileTypes;

    const int result = RunWindows();

    // A forced end may leave threads running. They are asked to stop; any that
    // do not are ended with the process, before the objects they may still use
    // are freed.
    if (!Platform::TThread::StopAll(ThreadStopTimeoutMs)) {
        std::fflush(nullptr);
        std::_Exit(result);
    }

    delete FileTypes;
    FileTypes = nullptr;
    SetUserMessageHandler({});
    delete MyApp;
    MyApp = nullptr;
    resourceManager.reset();
    return result;
}
