// The main block: builds the process-wide objects in their order, creates the
// windows and runs the event loop until the main window closes.

#include "app/AboutBox.h"
#include "app/AppUtils.h"
#include "app/GuiMessages.h"
#include "app/QuitAfterFirstPaint.h"
#include "app/ResMgr.h"
#include "app/SettingsForm.h"
#include "app/UserMessages.h"
#include "library/FileTypes.h"
#include "library/QVContainer.h"
#include "model/SplineFormats.h"
#include "net/ThreadToInterfaceComm.h"
#include "net/WIDLCommunication.h"
#include "net/inetTaskManager.h"
#include "platform/FontConfigLoad.h"
#include "platform/Threads.h"
#include "toolkit/ToolkitStyle.h"
#include "windows/MainFormImages.h"
#include "windows/QVMainFormV2.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// How long the process end waits for threads that were asked to stop.
constexpr int ThreadStopTimeoutMs = 2000;

int RunWindows()
{
    // The main window first, then, hidden, the windows that exist from the
    // start; every other window is made when it is first asked for.
    auto mainForm = std::make_unique<TQuarvelForm>();
    // The main window needs one worker; the updater window asks for more.
    if (TTaskMgr *taskMgr = TaskMgr())
        taskMgr->SetMaxThreads(1);
    SettingsForm = new TSettingsForm(mainForm.get());
    AboutBox = new TAboutBox(mainForm.get());

    TQuitAfterFirstPaint quitAfterPaint;
    if (qEnvironmentVariableIsSet("QUARVEL_QUIT_AFTER_SHOW"))
        mainForm->Canvas()->installEventFilter(&quitAfterPaint);

    mainForm->show();
    const int result = QApplication::exec();

    // Windows save their placement while the settings store still exists.
    delete AboutBox;
    AboutBox = nullptr;
    delete SettingsForm;
    SettingsForm = nullptr;
    mainForm.reset();
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    // The font configuration loads on a worker meanwhile: the application
    // object, the modules and the library read are about as long.
    Platform::TFontConfigLoad fontConfig;
    // The platform's application object comes first: the manager's timer and
    // messages need its event loop.
    QApplication application(argc, argv);
    QApplication::setStyle(new TToolkitStyle);
    QApplication::setWindowIcon(ProgramIcon());
    auto resourceManager = std::make_unique<TResourceManager>();
    MyApp = new TMyApp;
    InstallGuiMessageHandler();
    // The task manager, then the managers of the messages from its workers.
    TTaskMgr::Create();
    RegisterManager(TITCManager::Class());
    RegisterManager(TWIIPCManager::Class());
    // The modules' start-up steps: the registries they fill, then the
    // file-type table once its file has been synchronised with the shared copy.
    RegisterCurveFormats();
    FileTypes = new TFileTypes;

    // The main window's first LED takes the library read here.
    PreloadDataContainer();
    fontConfig.Wait();
    const int result = RunWindows();

    // A forced end may leave threads running. They are asked to stop; any that
    // do not are ended with the process, before the objects they may still use
    // are freed.
    const bool taskMgrEnded = TTaskMgr::Shutdown(ThreadStopTimeoutMs);
    if (!Platform::TThread::StopAll(ThreadStopTimeoutMs) || !taskMgrEnded) {
        std::fflush(nullptr);
        std::_Exit(result);
    }

    FreeManagers();

    delete FileTypes;
    FileTypes = nullptr;
    SetUserMessageHandler({});
    delete MyApp;
    MyApp = nullptr;
    resourceManager.reset();
    return result;
}
