/*
 * Builds the program's help and version texts and answers the command-line options that end a run
 * before any window appears. AnswerInfoOptions checks the --lang value first, then looks for the
 * first help or version option. It writes the chosen text to standard output in the local 8-bit
 * encoding. It returns 2 for a bad language, -1 when the program should go on starting, and 0 or 1
 * once it has printed, depending on whether the write succeeded.
 */
#include "app/ProgramOptions.h"

#include "app/Translations.h"
#include "platform/BuildVersion.h"

#include <cstdio>

QString ProgramHelpText()
{
    return QStringLiteral("Usage: quarvel [OPTION]...\n"
                          "Quarvel, a calculator for light-emitting diodes: the luminous flux, power and efficacy\n"
                          "of one LED or of several at a drive current and temperature, with charts, a summator,\n"
                          "an LED table and a curve digitizer. The interface is in Russian or English.\n"
                          "\n"
                          "  -h, --help       display this help and exit\n"
                          "      --version    output version information and exit\n"
                          "      --lang=LANG  the interface language for this run: ru (Russian) or en (English);\n"
                          "                   without it, the language chosen in the settings window (Russian\n"
                          "                   unless changed)\n"
                          "\n"
                          "The data file Data/Data.container is looked for in the folder \"Data\" beside the program,\n"
                          "then in $XDG_DATA_HOME/Quarvel/Data, in quarvel/Data under each folder of $XDG_DATA_DIRS,\n"
                          "and in ../share/quarvel/Data from the program's folder; the first found is used.\n"
                          "Settings are kept in $XDG_CONFIG_HOME/Quarvel/quarvel.ini; a file quarvel.ini beside the\n"
                          "program, when there is one, is read first.\n"
                          "The command-line tools quarvel-cli and quarvel-pack compute with and pack the same data.\n");
}

QString ProgramVersionText()
{
    return QStringLiteral("quarvel (" QUARVEL_PRODUCT_NAME ") " QUARVEL_PRODUCT_VERSION);
}

int AnswerInfoOptions(const QStringList &arguments)
{
    // A rejected --lang value takes precedence over --help: with "--help --lang=xx" the status is
    // 2 and nothing is written to standard output.
    if (const std::optional<QString> language = LanguageOption(arguments); language && !LanguageFromCode(*language)) {
        const QByteArray message = QStringLiteral("quarvel: invalid interface language '%1' for --lang (ru or en)\n")
                                       .arg(*language)
                                       .toLocal8Bit();
        std::fwrite(message.constData(), 1, size_t(message.size()), stderr);
        return 2;
    }
    QString text;
    // The scan starts at 1 because argument 0 is the program itself. It stops at the first info
    // option, so "--version --help" prints only the version.
    for (qsizetype i = 1; i < arguments.size() && text.isEmpty(); ++i) {
        if (arguments[i] == u"--help" || arguments[i] == u"-h")
            text = ProgramHelpText();
        else if (arguments[i] == u"--version")
            text = ProgramVersionText() + u'\n';
    }
    if (text.isEmpty())
        return -1;
    const QByteArray bytes = text.toLocal8Bit();
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
    // Status 1 when fewer bytes were written than asked or the flush fails, for example on a
    // closed pipe, so the caller still ends the run but reports the failure.
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}
