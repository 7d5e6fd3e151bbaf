// The peer of the start-up benchmark: the smallest Qt Widgets program that
// shows one empty window, ending once the window has painted, as the program
// does under QUARVEL_QUIT_AFTER_SHOW.

#include "app/QuitAfterFirstPaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(360, 300);
    TQuitAfterFirstPaint quit;
    window.installEventFilter(&quit);
    window.show();
    return QApplication::exec();
}
