// Helper process for the settings tests: writes count keys "<prefix><i>" = i into
// section "Stress" through the settings store, as a running copy of the program
// would, starting once the go file exists (so that several writers overlap).
//   settings_writer PROGRAM_FILE PREFIX COUNT GO_FILE
// Exit code 0 when every write went through without an error message.

#include "app/Settings.h"
#include "app/UserMessages.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5)
        return 2;
    const QString program = QString::fromLocal8Bit(argv[1]);
    const QByteArray prefix = argv[2];
    const int count = QByteArray(argv[3]).toInt();
    const QString go = QString::fromLocal8Bit(argv[4]);

    int errors = 0;
    SetUserMessageHandler([&errors](const QString &text) {
        ++errors;
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    });

    TSettings settings;
    settings.SetAppName(QStringLiteral("Quarvel"));
    settings.SetProgramFileForTesting(program);
    while (!QFileInfo::exists(go))
        QThread::usleep(200);
    for (int i = 0; i < count; ++i)
        settings.WriteInteger("Stress", prefix + QByteArray::number(i), i);
    return errors == 0 ? 0 : 1;
}
