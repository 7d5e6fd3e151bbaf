// The main block: builds the process-wide objects in their order, creates the
// windows and runs the event loop until the main window closes.

#include "app/AppUtils.h"
#include "app/GuiMessages.h"
#include "app/ProgramOptions.h"
#include "app/QuitAfterFirstPaint.h"
#include "app/ResMgr.h"
#include "app/Translations.h"
#include "app/UserMessages.h"
#include "conditions/ConditionsTree.h"
#include "library/FileTypes.h"
#include "library/QVContainer.h"
#include "model/SplineFormats.h"
#include "net/ThreadToInterfaceComm.h"
#include "net/WIDLCommunication.h"
#include "net/inetTaskManager.h"
#include "platform/FontConfigLoad.h"
#include "platform/ProcessInfo.h"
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
// The exit status of a QUARVEL_QUIT_AFTER_SHOW run that found no data file.
constexpr int NoDataExitCode = 3;

bool QuitAfterShow()
{
    return qEnvironmentVariableIsSet("QUARVEL_QUIT_AFTER_SHOW");
}

int RunWindows()
{
    // The main window only: every other window, the settings window and the
    // about box too, is made when it is first asked for.
    auto mainForm = std::make_unique<TQuarvelForm>();
    // The main window needs one worker; the updater window asks for more.
    if (TTaskMgr *taskMgr = TaskMgr())
        taskMgr->SetMaxThreads(1);

    TQuitAfterFirstPaint quitAfterPaint;
    if (QuitAfterShow())
        mainForm->Canvas()->installEventFilter(&quitAfterPaint);

    mainForm->show();
    int result = QApplication::exec();
    // A run that ends at its first paint checks an installation: without its
    // data file it fails.
    if (QuitAfterShow() && result == 0 && !GlobalContainer)
        result = NoDataExitCode;

    // Windows save their placement while the settings store still exists; the
    // main window frees its side windows first.
    mainForm.reset();
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const int code = AnswerInfoOptions(Platform::CommandLineArguments()); code >= 0)
        return code;
    // The font configuration loads on a worker meanwhile: the application
    // object, the modules and the library read are about as long.
    Platform::TFontConfigLoad fontConfig;
    // The platform's application object comes first: the manager's timer and
    // messages need its event loop.
    QApplication application(argc, argv);
    QApplication::setStyle(new TToolkitStyle);
    QApplication::setWindowIcon(ProgramIcon());
    // Lets the desktop match the windows to the installed entry and its icon.
    QApplication::setDesktopFileName(QString::fromUtf16(ProgramDesktopId));
    auto resourceManager = std::make_unique<TResourceManager>();
    MyApp = new TMyApp;
    // Before any text is made: the modules' registries below keep captions.
    if (!InstallInterfaceLanguage(ChosenLanguage(Platform::CommandLineArguments(), MyApp->Settings.get())))
        std::fputs("quarvel: the English translation could not be read; the interface stays Russian\n", stderr);
    // A run that ends at its first paint answers no message box: its
    // messages go to standard error.
    if (!QuitAfterShow())
        InstallGuiMessageHandler();
    // The task manager, then the managers of the messages from its workers.
    TTaskMgr::Create();
    RegisterManager(TITCManager::Class());
    RegisterManager(TWIIPCManager::Class());
    // The modules' start-up steps: the registries they fill, then the
    // file-type table once its file has been synchronised with the shared copy.
    RegisterCurveFormats();
    RegisterConditionClasses();
    RegisterTagConditionClass();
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
