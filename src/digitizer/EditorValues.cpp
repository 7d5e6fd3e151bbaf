/*
 * Turns user text into numbers and back for the curve editor. Parsing accepts either decimal
 * separator and rejects values that are not finite. Rounding at the caret derives a decimal place
 * from the caret's distance to the separator. Clipboard text is split much like shell words, and
 * curve abscissae come from a fixed count of evenly spaced steps.
 */
#include "digitizer/EditorValues.h"

#include "library/XMLSimpleParse.h"

#include <QLocale>

#include <cmath>

std::optional<double> ParseUserNumber(const QString &text)
{
    QString normal = text.trimmed();
    // With commas made dots, parsing in the C locale gives the same result whatever the system
    // locale; "1,5" reads as 1.5.
    normal.replace(u',', u'.');
    bool ok = false;
    const double value = QLocale::c().toDouble(normal, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double ReadCalibrationValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == u"-")
        return 0;
    if (const std::optional<double> value = ParseUserNumber(trimmed))
        return *value;
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(trimmed));
}

QString FloatToText(double value)
{
    // Plain digits where a user reads them best, an exponent only far out.
    const double magnitude = std::fabs(value);
    // 'f' only between 1e-5 and 1e15; FloatingPointShortest keeps the fewest digits that read back
    // exactly. 0.1 gives "0.1", 1e20 gives "1e+20".
    const bool plain = value == 0 || (magnitude >= 1e-5 && magnitude < 1e15);
    return QString::number(value, plain ? 'f' : 'g', QLocale::FloatingPointShortest);
}

std::optional<QString> RoundAtCaret(const QString &text, int caret)
{
    const std::optional<double> value = ParseUserNumber(text);
    if (caret <= 0 || !value)
        return std::nullopt;
    // 1-based position of the separator; past the end when there is none.
    qsizetype separator = text.indexOf(u'.');
    if (separator < 0)
        separator = text.indexOf(u',');
    // Examples with "123.456", where b is 4: caret 5 keeps one decimal, 123.5; caret 4 or 3 rounds
    // to 123; caret 2 rounds to tens, 120; caret 1 to hundreds, 100.
    const int b = separator < 0 ? int(text.size()) + 1 : int(separator) + 1;
    const int a = caret;
    if (a == b || b == a + 1)
        return FloatToText(std::round(*value));
    if (b < a) {
        // The digits right of the caret go: as many decimals as lie before it.
        const QString fixed = QString::number(*value, 'f', a - b);
        // The text is read back, so the result shows the shortest form of the rounded value.
        return FloatToText(fixed.toDouble());
    }
    const double unit = std::pow(10.0, b - a - 1);
    return FloatToText(std::round(*value / unit) * unit);
}

QStringList SplitClipboardValues(const QString &text)
{
    QStringList values;
    QString current;
    bool inQuotes = false;
    bool started = false; // a quoted empty value still counts
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            // Only inside quotes does a doubled quote stand for one quote.
            if (inQuotes && i + 1 < text.size() && text[i + 1] == u'"') {
                current += c;
                ++i;
            } else {
                inQuotes = !inQuotes;
                started = true;
            }
        } else if (!inQuotes && (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n')) {
            // Runs of separators give no empty values; only quotes make one. `1 "" "a b"` gives
            // "1", "" and "a b".
            if (started || !current.isEmpty())
                values.append(current);
            current.clear();
            started = false;
        } else {
            current += c;
        }
    }
    if (started || !current.isEmpty())
        values.append(current);
    return values;
}

std::vector<double> CurveSampleXs(double xa, double xb, int count)
{
    std::vector<double> xs;
    // Example: count 2 from 0 to 1 gives 51 steps of 1/51 and 52 abscissae.
    const int steps = count * 25 + 1;
    const double s = (xb - xa) / steps;
    // The negated test also rejects NaN; xb at or below xa gives an empty list.
    if (!(s > 0) || !std::isfinite(s))
        return xs;
    xs.reserve(size_t(steps) + 1);
    for (int i = 0; i <= steps; ++i)
        xs.push_back(i == steps ? xb : xa + i * s);
    return xs;
}
