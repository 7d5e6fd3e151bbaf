#pragma once

// Runs a command-line program to its end, for the tests of the tools.

#include <QByteArray>
#include <QProcess>
#include <QStringList>

struct TProcessRun
{
    int ExitCode = -1; // -1: it crashed or hung
    QByteArray Out;
    QByteArray Err;
};

inline TProcessRun RunProcess(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.closeWriteChannel();
    TProcessRun run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run; // a crash or a hang is never an exit code
    run.ExitCode = process.exitCode();
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}
