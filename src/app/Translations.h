#pragma once

// The interface language. Russian is the language the texts are written in and
// needs no translator; English comes from translations/quarvel_en.ts, built to
// a .qm file and embedded in the program's resources. The choice is read once
// at start: "--lang ru|en" on the command line, else the user's setting
// "Misc"/"Language", else Russian.

#include <QString>
#include <QStringList>

#include <optional>

class TSettings;

enum class TInterfaceLanguage { Russian, English };

// Where the settings window stores the choice.
inline constexpr char LanguageSection[] = "Misc";
inline constexpr char LanguageKey[] = "Language";

// "ru" or "en" (as typed on the command line and stored in the settings).
QString LanguageCode(TInterfaceLanguage language);
// The language of a code, letter case ignored; nullopt for any other text.
std::optional<TInterfaceLanguage> LanguageFromCode(QStringView code);

// The value given with "--lang VALUE" or "--lang=VALUE" (the last one wins);
// nullopt without the option. An option without its value gives an empty text.
std::optional<QString> LanguageOption(const QStringList &arguments);

// The language to run in: a valid --lang, else a valid stored setting (a
// damaged one is ignored), else Russian. Settings may be null.
TInterfaceLanguage ChosenLanguage(const QStringList &arguments, TSettings *settings);

// Installs the translator of the language on the application object (Russian
// needs none and removes one installed before) and makes the language's number
// format the default locale.
// False, and the interface stays Russian, when the translation cannot be read.
bool InstallInterfaceLanguage(TInterfaceLanguage language);
// The resource path of a language's compiled translation.
QString TranslationFile(TInterfaceLanguage language);
