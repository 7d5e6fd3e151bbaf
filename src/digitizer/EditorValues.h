#pragma once

// How the curve editor and its two dialogs read and write numbers, without
// widgets: the value rule of the calibration edits, the table cells, the
// rounding of the position dialog at the caret, the clipboard's values and
// the abscissae at which a curve is drawn.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A number typed by the user: "." and "," both stand for the decimal
// separator, blanks around it are ignored. None for anything else (an empty
// text included) and for a value that is not finite.
std::optional<double> ParseUserNumber(const QString &text);

// The calibration edits: an empty text or a lone "-" reads as 0; anything
// else that is not a number raises EConvertError naming the text.
double ReadCalibrationValue(const QString &text);

// The shortest text that reads back as exactly the same double; without an
// exponent from 1e-5 up to 1e15.
QString FloatToText(double value);

// "округл." of the position dialog: the text rounded at the caret, where
// `caret` is the number of characters before the end of the selection. None
// when nothing is to happen (caret at the start, not a number).
std::optional<QString> RoundAtCaret(const QString &text, int caret);

// The clipboard's text split into values at tabs, blanks and line breaks;
// double quotes group a value (a doubled quote inside stands for one).
QStringList SplitClipboardValues(const QString &text);

// The abscissae at which a curve of `count` points between xa and xb is
// drawn: xa + i s with s = (xb - xa) / (count 25 + 1), up to xb. Each is
// computed from i, so the run always ends, however close xa and xb are;
// empty when s is not positive and finite.
std::vector<double> CurveSampleXs(double xa, double xb, int count);
