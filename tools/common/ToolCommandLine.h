#pragma once

// The conventions every Quarvel command-line tool follows: GNU-style options
// (--name VALUE, --name=VALUE, -x VALUE, -xVALUE, "--" ends the options, options
// may follow the arguments), results on standard output, one-line messages on
// standard error that name the file or value at fault, and the exit codes below.

#include "app/Exceptions.h"

#include <QByteArrayView>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

inline constexpr int ToolExitSuccess = 0;
inline constexpr int ToolExitFailure = 1;
inline constexpr int ToolExitUsage = 2; // the command line itself is wrong

// A command line the tool cannot make sense of.
class EToolUsageError : public Exception
{
public:
    using Exception::Exception;
};

// One option a command accepts. "--help" and "-h" are always accepted.
struct TToolOption
{
    QString Name; // long name without "--"
    QChar Short; // null when there is none
    QString ValueName; // e.g. "GLOB"; empty for an option that takes no value
    QString Description;
};

class TToolCommandLine
{
public:
    struct TGiven
    {
        QString Name;
        QString Value;
    };

    explicit TToolCommandLine(QList<TToolOption> options);

    // Splits the arguments (without the program and command names) into
    // options and positional arguments. Raises EToolUsageError naming an
    // unknown option, a missing value or a value given to a flag.
    void Parse(const QStringList &arguments);

    bool HelpRequested() const { return FHelp; }
    // Every option as given, in command-line order (repeats kept).
    const QList<TGiven> &Given() const { return FGiven; }
    bool IsSet(const QString &name) const;
    // The last value given, or the default.
    QString Value(const QString &name, const QString &defaultValue = QString()) const;
    const QStringList &Positional() const { return FPositional; }

    // Raises EToolUsageError unless there are exactly as many positional
    // arguments as names (e.g. {"CONTAINER", "DIR"}).
    void ExpectPositional(const QStringList &names) const;

    // The options' lines of a help text, aligned.
    QString OptionsHelp() const;

private:
    const TToolOption *FindLong(const QString &name) const;
    const TToolOption *FindShort(QChar c) const;

    QList<TToolOption> FOptions;
    QList<TGiven> FGiven;
    QStringList FPositional;
    bool FHelp = false;
};

// Runs a tool's body with its arguments (without the program name) and turns
// what it raises into a message on standard error, "tool: message" on one
// line, and an exit code: ToolExitUsage for EToolUsageError, ToolExitFailure
// for any other error. The body returns the exit code of a normal end.
int RunTool(int argc, char **argv, const QString &toolName, const std::function<int(const QStringList &)> &body);

// Writes bytes to standard output. Raises Exception when they cannot be written.
void WriteStandardOutput(QByteArrayView bytes);

// Makes bytes the whole content of a file, never leaving a partly written
// one: the old file stays whole when writing fails. Raises EFCreateError
// naming the file.
void WriteWholeFile(const QString &fileName, QByteArrayView bytes);

// "name version", the answer to --version.
QString ToolVersionText(const QString &toolName);

// Writes a help text: its head, the options, then its tail.
void PrintToolHelp(const QString &head, const TToolCommandLine &options, const QString &tail = QString());

struct TToolCommand
{
    QString Name;
    std::function<int(const QStringList &)> Run;
};

// The body of a tool made of commands: the first argument names the command,
// which runs with the rest. Without one, --help prints mainHelp and --version
// the version; anything else is a usage error that lists the commands.
int RunToolCommands(const QStringList &arguments, const QString &toolName, const QString &mainHelp,
                    const QList<TToolCommand> &commands);
