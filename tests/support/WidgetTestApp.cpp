// Linked into widget tests: the test entry point then creates a QApplication.

#include <QApplication>

extern "C" QCoreApplication *QuarvelCreateTestApplication(int &argc, char **argv)
{
    return new QApplication(argc, argv);
}
