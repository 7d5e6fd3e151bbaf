// The main block: builds the process-wide objects in their order, creates the
// windows and runs the event loop until the main window closes.

#include "app/AppUtils.h"
#include "app/GuiMessages.h"
#include "app/UserMessages.h"
#include "model/SplineFormats.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    MyApp = new TMyApp;
    InstallGuiMessageHandler();
    RegisterCurveFormats();

    QMainWindow mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Quarvel"));
    mainWindow.resize(640, 480);
    mainWindow.show();
    const int result = application.exec();

    SetUserMessageHandler({});
    delete MyApp;
    MyApp = nullptr;
    return result;
}
