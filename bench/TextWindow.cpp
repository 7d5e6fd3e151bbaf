// A second reference for the start-up benchmark: a window with a menu bar and
// one bold line of text, the least a window that shows any figure must do
// beyond the empty one (load a font, shape and draw text). It ends once the
// window has painted, as the other two programs do.

#include "app/QuitAfterFirstPaint.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    for (const char *menu : { "Графики", "Функции", "Программа" })
        window.menuBar()->addMenu(QString::fromUtf8(menu))->addAction(QStringLiteral("..."));
    QLabel label(QStringLiteral("123.5 lm"), &window);
    QFont bold = label.font();
    bold.setBold(true);
    label.setFont(bold);
    label.setAlignment(Qt::AlignCenter);
    window.setCentralWidget(&label);
    window.resize(360, 300);
    TQuitAfterFirstPaint quit;
    label.installEventFilter(&quit);
    window.show();
    return QApplication::exec();
}
