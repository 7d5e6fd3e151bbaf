/*
 * The check window opens its own TAppLED on the followed LED's container and runs the report on
 * that copy under the followed LED's name. The follower calls LEDChanged on each change of the
 * followed LED. Construction, ShowLEDCheck and LEDChanged all end in Rebuild, which replaces the
 * whole text.
 */
#include "windows/LedCheckForm.h"

#include "windows/QVMainFormV2.h"
#include "windows/SideWindows.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QTextCursor>
#include <QTextEdit>

TLEDCheck::TLEDCheck(TAppLED &led, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , FFollowed(&led)
    , FLED(std::make_unique<TAppLED>(led.ContainerPath(), TLED::TDataFile::Optional))
    , FFollower(this, &TLEDCheck::LEDChanged, led)
{
    setObjectName(QStringLiteral("LEDCheck"));
    setWindowTitle(QCoreApplication::translate("LedCheckForm", "Контрольные параметры"));
    resize(460, 520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CheckResults = new QTextEdit(this);
    CheckResults->setReadOnly(true);
    CheckResults->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(CheckResults);

    Rebuild();
}

void TLEDCheck::ShowLEDCheck(TAppLED &led)
{
    FFollowed = &led;
    FFollower.Follow(led);
    Rebuild();
}

void TLEDCheck::LEDChanged(TLED *)
{
    Rebuild();
}

void TLEDCheck::Rebuild()
{
    QList<TCheckReportLine> lines;
    try {
        // A null followed LED passes an empty name, which yields an empty report.
        lines = BuildCheckReport(*FLED, FFollowed ? FFollowed->Name() : QString());
    } catch (const std::exception &e) {
        // Data that cannot be read is the report's last word, not a silent gap.
        lines.append({ false, QString::fromUtf8(e.what()), csFatal });
    }
    WriteCheckReport(*CheckResults->document(), lines, CheckResults->palette().color(QPalette::Text).rgb());
    // Each rebuild leaves the view scrolled to the top.
    CheckResults->moveCursor(QTextCursor::Start);
}

TLEDCheck *ShowLEDCheck(TQuarvelForm &mainForm, TAppLED &led)
{
    const QString name = QStringLiteral("LEDCheck");
    auto *window = mainForm.SideWindows().Window<TLEDCheck>(name);
    // The side windows may hand back no window; then nothing is shown and null is returned.
    if (window) {
        window->ShowLEDCheck(led);
        mainForm.SideWindows().Show(name);
    }
    return window;
}
