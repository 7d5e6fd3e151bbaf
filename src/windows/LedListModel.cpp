/*
 * Turns the LED library into table rows and supplies everything the table needs except widgets:
 * cell texts, comparison, sort order, filter mask, CSV export, the saved column-visibility text
 * and the browser call for a link. LoadRows runs once and fills every value. CellText and
 * CompareRows both read the same per-column settings in Columns through Value. SortedOrder and
 * FilterRows each return a separate result (an index order and a mask) over the same row vector,
 * and RowsAsCsv writes an order through CellText.
 */
#include "windows/LedListModel.h"

#include "app/CsvText.h"
#include "app/FloatFormat.h"
#include "windows/SearchMatches.h"
#include "model/LEDClass.h"

#include <QCollator>
#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <array>
#include <cmath>

namespace LedList {

namespace {

// Display and comparison settings for one column. Step is the rounding unit for the shown text
// only, Format goes to FormatFloat, Tolerance is used only by CompareRows, and ZeroIsEmpty blanks
// a cell whose rounded value is 0.
struct TColumnInfo
{
    const char *Title;
    bool ShownAtStart;
    double Step;       // 0 for the columns that are not numbers
    const char *Format;
    double Tolerance;
    bool ZeroIsEmpty;
};

// Indexed by EColumn, so the entries must stay in the enum's order. For example, INom has a step
// of 25 and a tolerance of 1: 337 mA shows as "325", and 350 and 350.5 sort as equal.
const std::array<TColumnInfo, ColumnCount> Columns = {{
    {QT_TRANSLATE_NOOP("LedListModel", "Группа"), true, 0, "", 0, false},
    {QT_TRANSLATE_NOOP("LedListModel", "Изображение"), true, 0, "", 0, false},
    {QT_TRANSLATE_NOOP("LedListModel", "Название"), true, 0, "", 0, false},
    {QT_TRANSLATE_NOOP("LedListModel", "I ном., мА"), true, 25, "0", 1, true},
    {QT_TRANSLATE_NOOP("LedListModel", "I min*, мА"), false, 25, "0", 1, false},
    {QT_TRANSLATE_NOOP("LedListModel", "I max, мА"), true, 25, "0", 1, false},
    {QT_TRANSLATE_NOOP("LedListModel", "P min*, Вт"), false, 0.1, "0.0", 0, true},
    {QT_TRANSLATE_NOOP("LedListModel", "P max, Вт"), true, 0.1, "0.0", 0, true},
    {QT_TRANSLATE_NOOP("LedListModel", "U min*, В"), false, 0.1, "0.0", 0, true},
    {QT_TRANSLATE_NOOP("LedListModel", "U max, В"), true, 0.1, "0.0", 0, true},
    {QT_TRANSLATE_NOOP("LedListModel", "Световой поток, макс."), true, 5, "0", 0, true},
    {QT_TRANSLATE_NOOP("LedListModel", "Светоотдача на номинале"), true, 1, "0", 0, true},
    {QT_TRANSLATE_NOOP("LedListModel", "Ссылка"), true, 0, "", 0, false},
    {QT_TRANSLATE_NOOP("LedListModel", "Тэги"), true, 0, "", 0, false},
}};

// Yields 0 for the text and picture columns; CellText and CompareRows check IsNumeric before
// asking for a value.
double Value(const TLedRow &row, int column)
{
    switch (column) {
    case ColINom: return row.INom;
    case ColIMin: return row.IMin;
    case ColIMax: return row.IMax;
    case ColPMin: return row.PMin;
    case ColPMax: return row.PMax;
    case ColUMin: return row.UMin;
    case ColUMax: return row.UMax;
    case ColFlux: return row.FluxMax;
    case ColEfficacy: return row.Efficacy;
    default: return 0;
    }
}

// Built once on first use and shared by every text comparison, so group and name sorts ignore
// case.
const QCollator &TextCollator()
{
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

} // namespace

// The led argument is left with one LED, no temperature and the last LED's family, since each row
// rebinds it.
std::vector<TLedRow> LoadRows(const TQuarvelLibrary &library, TLED &led)
{
    // The members of the ordinary groups in library order, indexed by name
    // (any case) with a chain from each member to the next of the same name:
    // a name two LEDs share names both of them, and one name may stand in
    // several groups.
    const auto &groupList = library.GroupLibrary.Groups;
    // These two arrays run parallel to the member positions: the group index of each member, and
    // the next member with the same name (-1 ends the chain).
    std::vector<int> groupOfMember, nextOfMember;
    TNameIndex members;
    for (int g = 0; g < int(groupList.size()); ++g) {
        if (groupList[size_t(g)]->Special != TGroup::Ordinary)
            continue;
        for (const TGroupItem &member : groupList[size_t(g)]->Items) {
            const int position = int(groupOfMember.size());
            // When the name was seen before, the previous last member of that name is linked on to
            // this position.
            if (const TNameIndex::TEntry *same = members.Find(member.Name))
                nextOfMember[size_t(same->Last)] = position;
            members.Add(member.Name, position);
            groupOfMember.push_back(g);
            nextOfMember.push_back(-1);
        }
    }
    led.SetCount(1);
    led.Temp = TLED::NoTemp;
    std::vector<TLedRow> rows;
    rows.reserve(library.LedLibrary.Leds.size());
    std::vector<int> groups;
    QString searchText;
    for (size_t i = 0; i < library.LedLibrary.Leds.size(); ++i) {
        const TLedData &data = library.LedLibrary.Leds[i];
        TLedRow row;
        row.LibraryIndex = int(i);
        row.Ident = data.Id;
        row.Name = data.Name;
        row.Url = data.Url;
        row.FluxUnits = data.Units;
        row.Tags = data.Tags;
        groups.clear();
        searchText.resize(0);
        for (const QString &name : data.Names) {
            TSearchQuery::AppendLowered(searchText, name);
            // Every member in the chain adds its group, so a group holding the name twice is
            // listed twice. A name found in no group adds nothing.
            if (const TNameIndex::TEntry *found = members.Find(name))
                for (int m = found->First; m >= 0; m = nextOfMember[size_t(m)])
                    groups.push_back(groupOfMember[size_t(m)]);
        }
        // Group names go after all of the LED's own names, so the search text can match either.
        for (int g : groups)
            TSearchQuery::AppendLowered(searchText, groupList[size_t(g)]->Name);
        row.SearchText = QString(searchText.constData(), searchText.size()); // exact size, the buffer stays
        // The first ordinary group in library order among those naming the LED.
        if (!groups.empty())
            row.Group = groupList[size_t(*std::min_element(groups.begin(), groups.end()))]->Name;
        // If a call throws, the values assigned before it keep what they got and the later ones
        // stay 0; the row is still added.
        try {
            led.SetFamily(data.Id);
            led.SetBin(led.HighestKnownBin());
            row.IMin = led.MinCurrent();
            row.IMax = led.MaxCurrent();
            row.UMin = led.MinVoltage();
            row.UMax = led.MaxVoltage();
            // mA times V gives mW, so dividing by 1000 gives W; for example, 700 mA at 3.0 V gives
            // 2.1 W.
            row.PMin = row.IMin * row.UMin / 1000;
            row.PMax = row.IMax * row.UMax / 1000;
            row.FluxMax = led.Flux(row.IMax);
            row.INom = led.NominalCurrent();
            // Efficacy stays 0 without an IU curve or when the power at the nominal current is not
            // positive.
            if (led.HasIUCurve()) {
                const double power = led.Power(row.INom);
                if (power > 0)
                    row.Efficacy = led.Flux(row.INom) / power;
            }
        } catch (const std::exception &) {
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

QString ColumnTitle(int column)
{
    // Using at() means a column outside 0 to ColumnCount-1 throws std::out_of_range.
    return QCoreApplication::translate("LedListModel", Columns.at(column).Title);
}

bool ShownAtStart(int column)
{
    return Columns.at(column).ShownAtStart;
}

bool IsNumeric(int column)
{
    // This relies on the numeric columns being contiguous in EColumn, from ColINom to ColEfficacy.
    return column >= ColINom && column <= ColEfficacy;
}

// Step must be nonzero. With a step of 25, 337.5 gives 13.5, which rounds to 14 and shows as 350,
// while 312.5 gives 12.5, which rounds to 12 and shows as 300.
double RoundToStep(double value, double step)
{
    // nearbyint follows the default rounding mode, which rounds halves to even.
    return std::nearbyint(value / step) * step;
}

QString CellText(const TLedRow &row, int column)
{
    switch (column) {
    case ColGroup: return row.Group;
    case ColName: return row.Name;
    case ColLink: return row.Url;
    default: break;
    }
    // The picture and tag columns have no text.
    if (!IsNumeric(column))
        return {};
    const TColumnInfo &info = Columns[column];
    const double rounded = RoundToStep(Value(row, column), info.Step);
    QString text;
    // For example, a PMax of 0.04 rounds to 0.0 and leaves an empty cell. An IMin of 0 still shows
    // "0", because that column does not blank zeros.
    if (!(rounded == 0 && info.ZeroIsEmpty))
        text = FormatFloat(rounded, QString::fromLatin1(info.Format));
    if (column == ColFlux)
        text += u' ' + row.FluxUnits;
    else if (column == ColEfficacy)
        text += u' ' + row.FluxUnits + QCoreApplication::translate("LedListModel", "/Вт");
    return text;
}

int CompareRows(const TLedRow &a, const TLedRow &b, int column)
{
    if (IsNumeric(column)) {
        const double x = Value(a, column), y = Value(b, column);
        const double tolerance = Columns[column].Tolerance;
        // Only the current columns have a tolerance (1 mA); for example, 349.6 and 350.4 compare
        // as equal. The other numbers must be exactly equal.
        if (tolerance > 0 ? std::fabs(x - y) < tolerance : x == y)
            return 0;
        return x < y ? -1 : 1;
    }
    switch (column) {
    case ColGroup: return TextCollator().compare(a.Group, b.Group);
    // The link column sorts by the LED name, not by the URL.
    case ColName:
    case ColLink: return TextCollator().compare(a.Name, b.Name);
    default: return 0;
    }
}

std::vector<int> SortedOrder(const std::vector<TLedRow> &rows, int column, bool ascending)
{
    // A tolerance makes "equal" intransitive, which std::sort does not allow;
    // a merge sort only ever asks whether the right element goes first.
    const int n = int(rows.size());
    std::vector<int> order(n), buffer(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    const int direction = ascending ? 1 : -1;
    // The merge is bottom-up over runs of width 1, 2, 4 and so on. For example, 5 rows take three
    // passes.
    for (int width = 1; width < n; width *= 2) {
        for (int lo = 0; lo < n; lo += 2 * width) {
            const int mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            int i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                // The right element goes first only when it is strictly before the left one, so
                // ties keep the left (earlier) element. Because the direction multiplies the
                // result, a descending sort still keeps equal rows in library order.
                if (direction * CompareRows(rows[order[j]], rows[order[i]], column) < 0)
                    buffer[k++] = order[j++];
                else
                    buffer[k++] = order[i++];
            }
            while (i < mid)
                buffer[k++] = order[i++];
            while (j < hi)
                buffer[k++] = order[j++];
        }
        // Each pass writes every slot of buffer, because lo covers all of 0 to n-1, so the swap
        // hands a complete order to the next pass.
        order.swap(buffer);
    }
    return order;
}

std::vector<bool> FilterRows(const std::vector<TLedRow> &rows, const QString &filterText, bool hasConditions,
                             const std::function<bool(const TLedRow &)> &tagsAccept)
{
    const QString text = filterText.trimmed();
    const TSearchQuery query(text);
    std::vector<bool> shown(rows.size(), true);
    // With no text and no conditions, every row is shown without searching.
    if (text.isEmpty() && !hasConditions)
        return shown;
    for (size_t i = 0; i < rows.size(); ++i) {
        // tagsAccept is called only for rows that pass the text and only when hasConditions is
        // true.
        bool pass = text.isEmpty() || query.MatchesJoined(rows[i].SearchText);
        if (pass && hasConditions)
            pass = tagsAccept(rows[i]);
        shown[i] = pass;
    }
    return shown;
}

QString RowsAsCsv(const std::vector<TLedRow> &rows, const std::vector<int> &order, const std::vector<int> &columns)
{
    // The CSV columns follow the order of columns; the picture and tag columns are dropped.
    std::vector<int> textColumns;
    for (int column : columns)
        if (column != ColPicture && column != ColTags)
            textColumns.push_back(column);
    QString csv;
    // Writes one line: the fields are passed through CsvField, joined by commas and ended with
    // CRLF.
    const auto line = [&](const std::function<QString(int)> &field) {
        for (size_t i = 0; i < textColumns.size(); ++i)
            csv += (i ? QStringLiteral(",") : QString()) + CsvField(field(textColumns[i]));
        csv += QStringLiteral("\r\n");
    };
    line([](int column) { return ColumnTitle(column); });
    for (int index : order)
        line([&](int column) { return CellText(rows[size_t(index)], column); });
    return csv;
}

QByteArray ShownColumnsText(const std::vector<bool> &shown)
{
    QByteArray text;
    // One character per entry, in column order.
    for (bool column : shown)
        text += column ? '1' : '0';
    return text;
}

std::vector<bool> ShownColumnsFromText(const QByteArray &text)
{
    std::vector<bool> shown(ColumnCount);
    // The text needs exactly ColumnCount characters and at least one '1'. The loop stops at the
    // first other character, so for example 14 zeros, or a stray 'x', falls back to the start-up
    // columns.
    bool valid = text.size() == ColumnCount && text.contains('1');
    for (int column = 0; column < ColumnCount && valid; ++column) {
        valid = text[column] == '0' || text[column] == '1';
        shown[size_t(column)] = text[column] == '1';
    }
    if (!valid)
        for (int column = 0; column < ColumnCount; ++column)
            shown[size_t(column)] = ShownAtStart(column);
    return shown;
}

QString ListCaption(int shownRows)
{
    return QCoreApplication::translate("LedListModel", "Список [%1]").arg(shownRows);
}

QString FilterCaption(bool hasConditions)
{
    return hasConditions ? QCoreApplication::translate("LedListModel", "Фильтр(*)") : QCoreApplication::translate("LedListModel", "Фильтр");
}

TBrowserCall BrowserCall(const QString &command, const QString &link)
{
    const QString text = command.trimmed();
    if (text.isEmpty())
        return {};
    qsizetype end;
    // A quoted program ends after its closing quote, and an unclosed quote takes the whole text.
    // An unquoted program ends at the first space.
    if (text.startsWith(u'"')) {
        end = text.indexOf(u'"', 1);
        end = end < 0 ? text.size() : end + 1;
    } else {
        end = text.indexOf(u' ');
        if (end < 0)
            end = text.size();
    }
    TBrowserCall call;
    // For example, with "browser" --new "%1", the program is browser and the parameters are --new
    // "%1".
    call.Program = text.left(end).trimmed().remove(u'"');
    const QString parameters = text.mid(end).trimmed();
    // With no parameters, the link is the only argument.
    if (parameters.isEmpty()) {
        call.Arguments = {link};
        return call;
    }
    // The parameters are split before %1 is replaced, so spaces or quotes in the link cannot break
    // it into several arguments; in the example above, the arguments become --new and the link.
    for (QString argument : QProcess::splitCommand(parameters))
        call.Arguments << argument.replace(QStringLiteral("%1"), link);
    return call;
}

} // namespace LedList
