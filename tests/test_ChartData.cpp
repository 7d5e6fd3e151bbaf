// Chart data as CSV text.

#include "charts/ChartData.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(ChartData, APairOfColumnsPerSeriesWithPointDecimals)
{
    // A locale with a decimal comma must not reach the numbers.
    const QLocale previous;
    // Russian writes decimals with a comma, so any locale-dependent number formatting would fail
    // the check.
    QLocale::setDefault(QLocale(QLocale::Russian));
    const QString csv = ChartDataCsv({ { QStringLiteral("A"), { { 1.5, 2 }, { 3, 4.25 } } },
                                         { QStringLiteral("3 \"Nova\", 60°C"), { { 0.001, 1e6 } } } },
        QStringLiteral("Ток, мА"), QStringLiteral("Поток"));
    // The old default is restored before checking, so later tests see it.
    QLocale::setDefault(previous);
    // Titles with a comma or quote are quoted, with quotes doubled; the one-point series leaves
    // its cells empty in row two.
    EXPECT_EQ(csv,
        QStringLiteral("\"A: Ток, мА\",A: Поток,\"3 \"\"Nova\"\", 60°C: Ток, мА\",\"3 \"\"Nova\"\", 60°C: Поток\"\r\n"
                       "1.5,2,0.001,1000000\r\n"
                       "3,4.25,,\r\n"));
}

TEST(ChartData, NoSeriesIsAnEmptyHeader)
{
    EXPECT_EQ(ChartDataCsv({}, QStringLiteral("x"), QStringLiteral("y")), QStringLiteral("\r\n"));
}
