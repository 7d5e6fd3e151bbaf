/*
 * Picks the interface language and installs it. ChosenLanguage tries the command line first and
 * then the stored setting, checking each candidate with LanguageFromCode. InstallInterfaceLanguage
 * keeps one translator for the whole process and sets the default locale to match.
 */
#include "app/Translations.h"

#include "app/Settings.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <memory>

QString LanguageCode(TInterfaceLanguage language)
{
    return language == TInterfaceLanguage::English ? QStringLiteral("en") : QStringLiteral("ru");
}

std::optional<TInterfaceLanguage> LanguageFromCode(QStringView code)
{
    const QString trimmed = code.trimmed().toString().toLower();
    if (trimmed == u"ru")
        return TInterfaceLanguage::Russian;
    if (trimmed == u"en")
        return TInterfaceLanguage::English;
    return std::nullopt;
}

std::optional<QString> LanguageOption(const QStringList &arguments)
{
    std::optional<QString> value;
    // Starts at 1 to skip the program name; "--" ends option parsing.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == u"--")
            break;
        // "--lang" as the last argument gives an empty text. "--lang=" is seven characters, so
        // mid(7) keeps only the value.
        if (argument == u"--lang")
            value = i + 1 < arguments.size() ? arguments[++i] : QString();
        else if (argument.startsWith(u"--lang="))
            value = argument.mid(7);
    }
    return value;
}

TInterfaceLanguage ChosenLanguage(const QStringList &arguments, TSettings *settings)
{
    // An unknown code falls through to the stored setting rather than straight to Russian.
    if (const std::optional<QString> option = LanguageOption(arguments))
        if (const auto language = LanguageFromCode(*option))
            return *language;
    if (settings) {
        const QByteArray stored = settings->ReadString(LanguageSection, LanguageKey, QByteArray());
        if (const auto language = LanguageFromCode(QString::fromLatin1(stored)))
            return *language;
    }
    return TInterfaceLanguage::Russian;
}

QString TranslationFile(TInterfaceLanguage language)
{
    return QStringLiteral(":/i18n/quarvel_%1.qm").arg(LanguageCode(language));
}

bool InstallInterfaceLanguage(TInterfaceLanguage language)
{
    // One translator for the whole run: the program changes language only at
    // a restart; a tool's option may take back the setting's choice.
    static QTranslator *translator = nullptr;
    if (language == TInterfaceLanguage::Russian) {
        if (translator)
            QCoreApplication::removeTranslator(translator);
        QLocale::setDefault(QLocale::system());
        return true;
    }
    if (!translator) {
        auto loaded = std::make_unique<QTranslator>();
        // On failure the unique_ptr frees the translator and the static stays null, so a later
        // call tries the load again.
        if (!loaded->load(TranslationFile(language)))
            return false;
        translator = loaded.release();
    }
    QCoreApplication::installTranslator(translator);
    // Decimal separators that follow the system's follow the chosen language.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return true;
}
