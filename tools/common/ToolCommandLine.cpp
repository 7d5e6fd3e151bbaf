/*
 * Parses GNU-style arguments against a list of declared options and runs tool bodies, turning what
 * they raise into one-line messages on standard error and exit codes. TToolCommandLine keeps the
 * declared options with help added at the end. Parse fills the given-option list, the positional
 * list and the help flag, which IsSet, Value, HelpRequested and ExpectPositional read afterwards,
 * so Parse must run first. RunToolCommands picks a command by the first argument and handles
 * --help and --version itself when none is named, and RunTool wraps either kind of body. Output
 * goes through WriteStandardOutput, which raises on a failed or short write.
 */
#include "common/ToolCommandLine.h"

#include "platform/AtomicFile.h"
#include "platform/BuildVersion.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

// Parse compares an option's name with this one's and sets FHelp instead of recording it in
// FGiven.
const TToolOption HelpOption { QStringLiteral("help"), u'h', QString(), QStringLiteral("show this help and exit") };

QString Quoted(const QString &text)
{
    return u'"' + text + u'"';
}

// One line whatever the message holds: the caller's scripts read one line.
QString OneLine(QString text)
{
    // Replacing the pair first makes a Windows line break one space rather than two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text.trimmed();
}

void PrintError(const QString &toolName, const QString &message)
{
    // Flushed right away so the line is out even if the process ends at once.
    const QByteArray line = (toolName + QStringLiteral(": ") + OneLine(message) + u'\n').toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

TToolCommandLine::TToolCommandLine(QList<TToolOption> options)
    : FOptions(std::move(options))
{
    // Appended last, so help is listed last in OptionsHelp, and a tool option using the letter h
    // is found first by FindShort.
    FOptions.append(HelpOption);
}

const TToolOption *TToolCommandLine::FindLong(const QString &name) const
{
    for (const TToolOption &option : FOptions)
        if (option.Name == name)
            return &option;
    return nullptr;
}

const TToolOption *TToolCommandLine::FindShort(QChar c) const
{
    for (const TToolOption &option : FOptions)
        if (!option.Short.isNull() && option.Short == c)
            return &option;
    return nullptr;
}

void TToolCommandLine::Parse(const QStringList &arguments)
{
    // Reset so a second Parse does not keep results of the first.
    FGiven.clear();
    FPositional.clear();
    FHelp = false;
    auto add = [this](const TToolOption &option, const QString &value) {
        if (option.Name == HelpOption.Name)
            FHelp = true;
        else
            FGiven.append({ option.Name, value });
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // Everything after "--" is positional, even arguments that start with a dash.
        if (arg == u"--") {
            FPositional += arguments.mid(i + 1);
            break;
        }
        if (arg.startsWith(u"--")) {
            const qsizetype equals = arg.indexOf(u'=');
            // For "--zoom=2", equals is 6 and mid(2, 4) gives "zoom"; without '=', mid(2, -1)
            // takes the rest.
            const QString name = arg.mid(2, equals < 0 ? -1 : equals - 2);
            const TToolOption *option = FindLong(name);
            if (!option)
                throw EToolUsageError(
                    QStringLiteral("unknown option %1 (see --help)").arg(Quoted(QStringLiteral("--") + name)));
            if (option->ValueName.isEmpty()) {
                if (equals >= 0)
                    throw EToolUsageError(QStringLiteral("option --%1 takes no value").arg(name));
                add(*option, QString());
            } else if (equals >= 0) {
                add(*option, arg.mid(equals + 1));
            } else if (i + 1 < arguments.size()) {
                // The next argument is the value even when it starts with a dash; ++i keeps it
                // from being parsed again.
                add(*option, arguments[++i]);
            } else {
                throw EToolUsageError(QStringLiteral("option --%1 needs a value (%2)").arg(name, option->ValueName));
            }
        } else if (arg.size() > 1 && arg.startsWith(u'-')) {
            // A cluster of short flags, the last of which may take a value.
            for (qsizetype k = 1; k < arg.size(); ++k) {
                const TToolOption *option = FindShort(arg[k]);
                if (!option)
                    throw EToolUsageError(
                        QStringLiteral("unknown option %1 (see --help)").arg(Quoted(u'-' + QString(arg[k]))));
                if (option->ValueName.isEmpty()) {
                    add(*option, QString());
                    continue;
                }
                // In "-zVALUE" the rest of the cluster is z's value; in "-az" with z last, the
                // next argument is taken.
                if (k + 1 < arg.size())
                    add(*option, arg.mid(k + 1));
                else if (i + 1 < arguments.size())
                    add(*option, arguments[++i]);
                else
                    throw EToolUsageError(
                        QStringLiteral("option -%1 needs a value (%2)").arg(QString(arg[k]), option->ValueName));
                // The value used up the rest of the cluster, so no letters remain to read as
                // flags.
                break;
            }
        } else {
            // "-" alone is an argument: standard input or output by custom.
            FPositional.append(arg);
        }
    }
}

bool TToolCommandLine::IsSet(const QString &name) const
{
    for (const TGiven &given : FGiven)
        if (given.Name == name)
            return true;
    return false;
}

QString TToolCommandLine::Value(const QString &name, const QString &defaultValue) const
{
    // Searched from the end so the last of repeated options wins.
    for (qsizetype i = FGiven.size() - 1; i >= 0; --i)
        if (FGiven[i].Name == name)
            return FGiven[i].Value;
    return defaultValue;
}

void TToolCommandLine::ExpectPositional(const QStringList &names) const
{
    // With names {"CONTAINER", "DIR"} and three arguments, the third is reported.
    if (FPositional.size() > names.size())
        throw EToolUsageError(
            QStringLiteral("unexpected argument %1 (see --help)").arg(Quoted(FPositional[names.size()])));
    // With one argument and two names, only "DIR" is reported missing.
    if (FPositional.size() < names.size())
        throw EToolUsageError(QStringLiteral("missing %1 (see --help)").arg(names.mid(FPositional.size()).join(u' ')));
}

QString TToolCommandLine::OptionsHelp() const
{
    QStringList heads;
    qsizetype width = 0;
    for (const TToolOption &option : FOptions) {
        // Six spaces are as wide as "  -x, ", so long names line up whether or not a short letter
        // exists.
        QString head = option.Short.isNull() ? QStringLiteral("      ") : QStringLiteral("  -%1, ").arg(option.Short);
        head += QStringLiteral("--") + option.Name;
        if (!option.ValueName.isEmpty())
            head += u' ' + option.ValueName;
        // Each head is padded to the longest plus two, so all descriptions start in one column.
        width = std::max(width, head.size());
        heads.append(head);
    }
    QString text;
    for (qsizetype i = 0; i < FOptions.size(); ++i)
        text += heads[i].leftJustified(width + 2) + FOptions[i].Description + u'\n';
    return text;
}

int RunTool(int argc, char **argv, const QString &toolName, const std::function<int(const QStringList &)> &body)
{
    try {
        // The application exists only inside the try block and is destroyed before any handler
        // prints.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(toolName);
        QCoreApplication::setApplicationVersion(QStringLiteral(QUARVEL_PRODUCT_VERSION));
        return body(QCoreApplication::arguments().mid(1));
    } catch (const EToolUsageError &e) {
        PrintError(toolName, e.Message());
        return ToolExitUsage;
    } catch (const Exception &e) {
        PrintError(toolName, e.Message());
    } catch (const std::bad_alloc &) {
        PrintError(toolName, QStringLiteral("out of memory"));
    } catch (const std::exception &e) {
        PrintError(toolName, QString::fromUtf8(e.what()));
    }
    // Reached only after one of the later handlers has printed its message.
    return ToolExitFailure;
}

void WriteStandardOutput(QByteArrayView bytes)
{
    QFile out;
    // DontCloseHandle leaves stdout open when this QFile is destroyed; a short write or failed
    // flush also raises.
    if (!out.open(stdout, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)
        || out.write(bytes.data(), bytes.size()) != bytes.size() || !out.flush())
        throw Exception(QStringLiteral("cannot write to standard output: %1").arg(out.errorString()));
}

void WriteWholeFile(const QString &fileName, QByteArrayView bytes)
{
    // A nonzero result is a system error code, turned into text for the message.
    if (const int error = Platform::WriteFileAtomically(fileName, bytes))
        throw EFCreateError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, SysErrorMessage(error)));
}

QString ToolVersionText(const QString &toolName)
{
    return toolName + u' ' + QStringLiteral(QUARVEL_PRODUCT_VERSION);
}

void PrintToolHelp(const QString &head, const TToolCommandLine &options, const QString &tail)
{
    WriteStandardOutput((head + QStringLiteral("Options:\n") + options.OptionsHelp() + tail).toUtf8());
}

int RunToolCommands(const QStringList &arguments, const QString &toolName, const QString &mainHelp,
                    const QList<TToolCommand> &commands)
{
    QStringList names;
    for (const TToolCommand &command : commands)
        names.append(command.Name);
    // "a, b or c"
    QString list = names.join(QStringLiteral(", "));
    if (names.size() > 1)
        list = names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + names.last();

    // A leading dash means no command was named, so only help and version are accepted; any other
    // option makes Parse raise an unknown-option error.
    if (arguments.isEmpty() || arguments[0].startsWith(u'-')) {
        TToolCommandLine options({
            { QStringLiteral("version"), QChar(), QString(), QStringLiteral("show the version and exit") },
        });
        options.Parse(arguments);
        if (options.HelpRequested()) {
            PrintToolHelp(mainHelp, options);
            return ToolExitSuccess;
        }
        if (options.IsSet(QStringLiteral("version"))) {
            WriteStandardOutput((ToolVersionText(toolName) + u'\n').toUtf8());
            return ToolExitSuccess;
        }
        throw EToolUsageError(QStringLiteral("missing command: %1 (see --help)").arg(list));
    }
    const QString &name = arguments[0];
    // The first command whose name matches runs with the arguments after its name.
    for (const TToolCommand &command : commands)
        if (command.Name == name)
            return command.Run(arguments.mid(1));
    throw EToolUsageError(QStringLiteral("unknown command \"%1\": %2 (see --help)").arg(name, list));
}
