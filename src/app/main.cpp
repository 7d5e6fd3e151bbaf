// The main block: builds the process-wide objects in their order, creates the
// windows and runs the event loop until the main window closes.

#include "app/AppUtils.h"
#include "app/GuiMessages.h"
#include "app/SettingsForm.h"
#include "app/UserMessages.h"
#include "library/FileTypes.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    MyApp = new TMyApp;
    InstallGuiMessageHandler();
    // Among the modules' start-up steps: the file-type table, once its file has
    // been synchronised with the shared copy.
    FileTypes = new TFileTypes;

    int result = 0;
    {
        QMainWindow mainWindow;
        mainWindow.setWindowTitle(QStringLiteral("Quarvel"));
        mainWindow.resize(640, 480);
        // Created hidden right after the main window, so that every later window
        // can read its options while it is created.
        SettingsForm = new TSettingsForm(&mainWindow);
        QObject::connect(mainWindow.menuBar()->addAction(QStringLiteral("Настройки")), &QAction::triggered,
                         &mainWindow, [&mainWindow] {
                             SettingsForm->exec();
                             mainWindow.update();
                         });

        mainWindow.show();
        result = application.exec();

        // Windows save their placement while the settings store still exists.
        delete SettingsForm;
        SettingsForm = nullptr;
    }

    delete FileTypes;
    FileTypes = nullptr;
    SetUserMessageHandler({});
    delete MyApp;
    MyApp = nullptr;
    return result;
}
