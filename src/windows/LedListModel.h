#pragma once

// What the LED table shows, without widgets: one row of values per library
// LED, the cell texts, the filter and the sort, and how a browser command
// line opens a link.

#include "library/QuarvelLibrary.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One LED of the table. Values are unrounded; the cells round them.
struct TLedRow
{
    int LibraryIndex = -1;
    QString Ident;
    QString Name;
    QString Group;       // first ordinary group naming the LED, or empty
    QString Url;
    QString FluxUnits;
    double IMin = 0, IMax = 0; // mA
    double UMin = 0, UMax = 0; // V
    double PMin = 0, PMax = 0; // W
    double FluxMax = 0;
    double Efficacy = 0; // flux units per watt; 0 without a current–voltage curve
    double INom = 0;     // mA
    std::vector<TLedTag> Tags; // implied ones included
    // The LED's names followed by the group names that name it (once per
    // matching member), lower-cased and joined once for the filter
    // (TSearchQuery::AppendLowered).
    QString SearchText;
};

class TLED;

namespace LedList {

// One row per LED of the library, in library order, each bound through led
// (which keeps one LED and no temperature) at its highest known bin. An LED
// that cannot be bound keeps zero values rather than losing its row.
std::vector<TLedRow> LoadRows(const TQuarvelLibrary &library, TLED &led);

enum EColumn {
    ColGroup, ColPicture, ColName, ColINom, ColIMin, ColIMax, ColPMin, ColPMax,
    ColUMin, ColUMax, ColFlux, ColEfficacy, ColLink, ColTags, ColumnCount
};

QString ColumnTitle(int column);
// Columns 4, 6 and 8 (the physical minimums) start hidden.
bool ShownAtStart(int column);
bool IsNumeric(int column);

// value / step rounded to the nearest integer, halves to the even one, times step.
double RoundToStep(double value, double step);

// The cell's text; the pictures' columns have none.
QString CellText(const TLedRow &row, int column);

// -1, 0 or 1: how row a compares with row b in that column (ascending).
// Numbers compare unrounded, equal within the column's tolerance.
int CompareRows(const TLedRow &a, const TLedRow &b, int column);

// Row indexes in display order for the column and direction. A stable merge
// sort: rows that compare equal keep their library order.
std::vector<int> SortedOrder(const std::vector<TLedRow> &rows, int column, bool ascending);

// Which rows pass: the trimmed filter text through the search query over the
// row's targets, then (when hasConditions) the tag conditions.
std::vector<bool> FilterRows(const std::vector<TLedRow> &rows, const QString &filterText, bool hasConditions,
                             const std::function<bool(const TLedRow &)> &tagsAccept);

// The rows in that order as CSV (comma-separated, quoted where needed, a
// title line first), in the given columns; the pictures' columns, which have
// no text, are left out.
QString RowsAsCsv(const std::vector<TLedRow> &rows, const std::vector<int> &order, const std::vector<int> &columns);

// The shown columns as kept in the settings: one "1" or "0" per column. Text
// that is not that, or that shows no column, gives the columns shown at start.
QByteArray ShownColumnsText(const std::vector<bool> &shown);
std::vector<bool> ShownColumnsFromText(const QByteArray &text);

QString ListCaption(int shownRows);
QString FilterCaption(bool hasConditions);

// The program and its arguments that open the link with a browser command as
// the registry's "http\shell\open\command" holds it. The parameters are split
// before the link takes the place of "%1", so the link stays one argument
// whatever it holds. An empty program when the command names none.
struct TBrowserCall
{
    QString Program;
    QStringList Arguments;
};
TBrowserCall BrowserCall(const QString &command, const QString &link);

} // namespace LedList
