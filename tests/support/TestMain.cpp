// Test entry point: a Qt application object exists for every test (a widget
// application when the test links Qt Widgets), and the XDG folders point into a
// private temporary home so tests never touch the user's files.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// Read by ThreadSanitizer at start-up (the sanitizer build, QUARVEL_TSAN); any
// other build never calls it. Qt is not built with the sanitizer: its event
// queue hands an event from the posting thread to the receiving one under Qt's
// own futex-based lock, which the sanitizer cannot see, so the receiver's first
// read of a plain event looks like a race with the poster's allocation.
extern "C" const char *__tsan_default_suppressions()
{
    return "race:QEvent::type\n";
}

// Widget tests define this (weak) hook to create a QApplication instead.
extern "C" __attribute__((weak)) QCoreApplication *QuarvelCreateTestApplication(int &argc, char **argv);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    const QByteArray root = QFile::encodeName(home.path());
    ::setenv("HOME", root.constData(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    ::setenv("XDG_STATE_HOME", (root + "/state").constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    ::setenv("XDG_CONFIG_DIRS", (root + "/etc-xdg").constData(), 1);
    // An installed copy of the program's data must not stand in for a test's.
    ::setenv("XDG_DATA_DIRS", (root + "/share").constData(), 1);
    ::setenv("XDG_DOCUMENTS_DIR", (root + "/Documents").constData(), 1);
    // Named inter-process locks live here; a private folder keeps tests apart.
    QDir().mkpath(home.path() + QStringLiteral("/runtime"));
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ::setenv("XDG_RUNTIME_DIR", (root + "/runtime").constData(), 1);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    std::unique_ptr<QCoreApplication> app(QuarvelCreateTestApplication ? QuarvelCreateTestApplication(argc, argv)
                                                                      : new QCoreApplication(argc, argv));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
