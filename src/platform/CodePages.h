#pragma once

// The two 8-bit code pages the system's files and messages use: Windows-1251
// (the "ANSI" page of settings, INI files and HTTP texts) and CP866 (the OEM page).
// Characters a page cannot hold become "?", as the Windows conversions do by default.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace Platform {

QString FromWin1251(QByteArrayView bytes);
QByteArray ToWin1251(QStringView text);

// Compares two Windows-1251 strings without regard to letter case (Latin and
// Cyrillic), as the system's INI sections, keys and type names are compared.
bool SameTextWin1251(QByteArrayView a, QByteArrayView b);

QString FromOem(QByteArrayView bytes);
QByteArray ToOem(QStringView text);

} // namespace Platform
