// The main block: builds the process-wide objects in their order, creates the
// windows and runs the event loop until the main window closes.

#include "app/AppUtils.h"
#include "app/GuiMessages.h"
#include "app/ResMgr.h"
#include "app/ResMgrMainForm.h"
#include "app/UserMessages.h"
#include "platform/Threads.h"

#include <QApplication>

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
    mainWindow.show();
    return QApplication::exec();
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

    const int result = RunWindows();

    // A forced end may leave threads running. They are asked to stop; any that
    // do not are ended with the process, before the objects they may still use
    // are freed.
    if (!Platform::TThread::StopAll(ThreadStopTimeoutMs)) {
        std::fflush(nullptr);
        std::_Exit(result);
    }
    SetUserMessageHandler({});
    delete MyApp;
    MyApp = nullptr;
    resourceManager.reset();
    return result;
}
