/*
 * Turns series of points into CSV text with two columns per series and as many rows as the longest
 * series. The header cells pass through CsvField, while numbers go out unquoted in a locale-free
 * form.
 */
#include "charts/ChartData.h"

#include "app/CsvText.h"

#include <QStringList>

#include <algorithm>

namespace {

// Enough digits to give back the value; QString::number never uses a locale's comma.
QString CsvNumber(double value)
{
    // Fifteen significant digits, with an exponent only where the 'g' format needs it.
    return QString::number(value, 'g', 15);
}

} // namespace

QString ChartDataCsv(const QList<TChartDataSeries> &series, const QString &xTitle, const QString &yTitle)
{
    QStringList header;
    qsizetype rows = 0;
    for (const TChartDataSeries &s : series) {
        header << CsvField(s.Name + QStringLiteral(": ") + xTitle) << CsvField(s.Name + QStringLiteral(": ") + yTitle);
        // Series with 3 and 1 points give 3 rows, and the last two rows end ",," where the shorter
        // series has no points.
        rows = std::max(rows, s.Points.size());
    }
    QString text = header.join(u',') + QStringLiteral("\r\n");
    for (qsizetype row = 0; row < rows; ++row) {
        QStringList cells;
        for (const TChartDataSeries &s : series) {
            if (row < s.Points.size())
                cells << CsvNumber(s.Points[row].x()) << CsvNumber(s.Points[row].y());
            else
                cells << QString() << QString();
        }
        text += cells.join(u',') + QStringLiteral("\r\n");
    }
    return text;
}
