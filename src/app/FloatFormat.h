#pragma once

// Numbers as the interface shows them: fixed patterns such as "0.0", "#00.0"
// or "#0.0 W", and the general conversion of a float to text.

#include <QChar>
#include <QString>
#include <QStringView>

// The decimal separator of the user's locale ("." when it has no single one).
QChar SystemDecimalSeparator();

// Formats by a pattern: "0" is a digit always written, "#" a digit written
// when it is not a leading or trailing zero, the first "." the decimal point;
// any other character is copied as it stands. The value is rounded half away
// from zero to the pattern's decimals; integer digits beyond the pattern's are
// all written. A value that rounds to zero carries no sign. "#" alone gives an
// empty text for 0. Not finite: "NAN", "INF" or "-INF".
QString FormatFloat(double value, QStringView pattern, QChar decimalSeparator = SystemDecimalSeparator());

// The shortest text that reads back as the same number: fixed notation for
// decimal exponents from -4 to 14 ("-0.0005", "123.25"), else "1.5E-5", "1E20".
QString FloatToStr(double value, QChar decimalSeparator = SystemDecimalSeparator());
QString FloatToStr(float value, QChar decimalSeparator = SystemDecimalSeparator());
