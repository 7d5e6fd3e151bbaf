/*
 * Sends each user message to an information box over the active window, titled with AppName when
 * MyApp exists.
 */
#include "app/GuiMessages.h"

#include "app/AppUtils.h"
#include "app/UserMessages.h"

#include <QApplication>
#include <QMessageBox>

void InstallGuiMessageHandler()
{
    SetUserMessageHandler([](const QString &text) {
        QMessageBox::information(QApplication::activeWindow(), MyApp ? MyApp->AppName : QString(), text);
    });
}
