/*
 * Decides what the LED summary card says and gives the drawing code its measuring and naming
 * helpers. SummaryCardItems walks through the LED's flux, current, voltage, temperature and
 * light-distribution data. It collects sections, rows and gaps, marking doubtful or missing
 * values. It changes the LED as it goes (bin, temperature, temperature use), so callers pass an
 * LED whose state may change. The remaining functions format numbers, find the alignment part of a
 * value, and map marks to text and colour. They also choose a title and a font size by the widths
 * a caller-supplied function measures, list the LED's own tags and derive a file name.
 */
#include "windows/SummaryCard.h"

#include "app/FloatFormat.h"
#include "model/LEDClass.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Collects card items in the order they are added; Take moves them out and leaves the builder
// empty.
class TCardBuilder
{
public:
    explicit TCardBuilder(QChar separator)
        : FSeparator(separator)
    { }
    void Section(const QString &title) { FItems.append({ TCardItem::Section, title, QString(), cmNone }); }
    void Row(const QString &label, const QString &value, TCardMark mark = cmNone)
    {
        FItems.append({ TCardItem::Row, label, value, mark });
    }
    void Number(const QString &label, double value, TCardMark mark = cmNone)
    {
        Row(label, CardNumber(value, FSeparator), mark);
    }
    void Gap() { FItems.append({ TCardItem::Gap, QString(), QString(), cmNone }); }
    QList<TCardItem> Take() { return std::move(FItems); }

private:
    QChar FSeparator;
    QList<TCardItem> FItems;
};

const QString Unknown = QStringLiteral("???");

// The voltage–temperature pair of rows at one end of the range.
void VoltageAtTemperature(
    TCardBuilder &card, TLED &led, double temp, const QString &label, double nominal, double v0, TCardMark mark)
{
    // The temperature is set on the LED before Voltage is asked for. The ratio is against v0, the
    // voltage at nominal current with temperature use off.
    led.Temp = float(temp);
    card.Number(label, temp, mark);
    // When the reference is doubtful, the ratio is shown as "?" under the same mark, and the
    // voltage is not computed.
    if (mark == cmNone)
        card.Number(QCoreApplication::translate("SummaryCard", "коэффициент"), led.Voltage(nominal) / v0);
    else
        card.Row(QCoreApplication::translate("SummaryCard", "коэффициент"), QStringLiteral("?"), mark);
    card.Gap();
}

} // namespace

QString CardNumber(double value, QChar decimalSeparator)
{
    return FormatFloat(value, u"0.0#", decimalSeparator);
}

QString CardAlignedPart(const QString &value, QChar decimalSeparator)
{
    // Up to and including the first separator, so "3,25" with ',' gives "3,"; a value without a
    // separator is returned whole.
    const qsizetype at = value.indexOf(decimalSeparator);
    return at < 0 ? value : value.left(at + 1);
}

QString CardMarkText(TCardMark mark)
{
    switch (mark) {
    case cmOk:
        return QStringLiteral("+");
    case cmDoubt:
        return QStringLiteral("?");
    case cmBad:
        return QStringLiteral("!!");
    default:
        return QString();
    }
}

QRgb CardMarkColor(TCardMark mark)
{
    switch (mark) {
    case cmOk:
        return qRgb(0x80, 0xFF, 0x80);
    case cmDoubt:
        return qRgb(0xFF, 0xFF, 0x80);
    case cmBad:
        return qRgb(0xFF, 0x80, 0x80);
    default:
        return qRgb(0xFF, 0xFF, 0xFF);
    }
}

QList<TCardItem> SummaryCardItems(TLED &led, QChar decimalSeparator)
{
    TCardBuilder card(decimalSeparator);
    // Rounded; the current rows divide by 1000 for their amp labels, so a nominal of 700 shows as
    // 0.7.
    const double in = std::round(led.NominalCurrent());

    card.Section(QCoreApplication::translate("SummaryCard", "Световой поток"));
    QStringList bins;
    led.GetBins(bins);
    // With no bins or no positive nominal current (a NaN fails the test too), one bad row replaces
    // the flux rows.
    if (bins.isEmpty()) {
        card.Row(QCoreApplication::translate("SummaryCard", "биновка"), QCoreApplication::translate("SummaryCard", "отсутствует"), cmBad);
    } else if (!(in > 0)) {
        card.Row(QCoreApplication::translate("SummaryCard", "номинал, мА"), Unknown, cmBad);
    } else {
        // SetBin changes the LED's bin for each flux; when both ends are the same bin, the row
        // appears twice.
        for (const QString &bin : { led.LowestKnownBin(), led.HighestKnownBin() }) {
            led.SetBin(bin);
            const double flux = led.Flux(in);
            if (flux > 0)
                card.Number(led.BinName() + QStringLiteral(", ") + led.Units(), flux);
            else
                card.Row(led.BinName(), Unknown, cmBad);
        }
    }

    card.Section(QCoreApplication::translate("SummaryCard", "Ток"));
    card.Number(QCoreApplication::translate("SummaryCard", "минимум, А"), std::round(led.MinCurrent()) / 1000);
    if (in > 0)
        card.Number(QCoreApplication::translate("SummaryCard", "номинал, А"), in / 1000);
    else
        card.Row(QCoreApplication::translate("SummaryCard", "номинал"), Unknown, cmBad);
    const double maxCurrent = std::round(led.MaxCurrent());
    if (maxCurrent > 0)
        card.Number(QCoreApplication::translate("SummaryCard", "максимум, А"), maxCurrent / 1000);
    else
        card.Row(QCoreApplication::translate("SummaryCard", "максимум"), Unknown, cmBad);

    card.Section(QCoreApplication::translate("SummaryCard", "Напряжение"));
    const double minVoltage = led.MinVoltage();
    // Minimum voltages of 2 or below are shown but marked doubtful.
    if (minVoltage > 2)
        card.Number(QCoreApplication::translate("SummaryCard", "минимум, В"), minVoltage);
    else
        card.Number(QCoreApplication::translate("SummaryCard", "минимум"), minVoltage, cmDoubt);
    const double nominal = led.NominalCurrent();
    const double nominalVoltage = led.Voltage(nominal);
    // The nominal voltage must exceed the minimum, and the maximum must exceed the minimum by more
    // than 0.1, or the value is shown as unknown.
    if (nominalVoltage > minVoltage)
        card.Number(QCoreApplication::translate("SummaryCard", "номинал, В"), nominalVoltage);
    else
        card.Row(QCoreApplication::translate("SummaryCard", "номинал"), Unknown, cmDoubt);
    const double maxVoltage = led.MaxVoltage();
    if (maxVoltage > minVoltage + 0.1)
        card.Number(QCoreApplication::translate("SummaryCard", "максимум, В"), maxVoltage);
    else
        card.Row(QCoreApplication::translate("SummaryCard", "максимум"), Unknown, cmBad);

    card.Section(QCoreApplication::translate("SummaryCard", "Температурная зависимость потока"));
    if (led.BinningTemp().isEmpty())
        card.Row(QCoreApplication::translate("SummaryCard", "Номинал"), Unknown, cmBad);
    else
        card.Row(QCoreApplication::translate("SummaryCard", "Номинал"), led.BinningTemp());
    card.Number(QCoreApplication::translate("SummaryCard", "определена от, C"), led.MinTemp());
    if (led.MaxTemp() > 0)
        card.Number(QCoreApplication::translate("SummaryCard", "определена до, C"), led.MaxTemp());
    else
        card.Row(QCoreApplication::translate("SummaryCard", "определена до"), Unknown, cmBad);

    card.Section(QCoreApplication::translate("SummaryCard", "Температурная зависимость ВАХ"));
    card.Number(QCoreApplication::translate("SummaryCard", "Номинал, C"), led.VoltageRefTemp());
    card.Gap();
    // The reference v0 is taken without temperature use; the rows below then set the LED's
    // temperature to each end of the range.
    led.SetUseTemp(false);
    const double v0 = led.Voltage(nominal);
    // Marked doubtful when v0 is 0, which would make the ratio undefined, or when the LED has no
    // voltage–temperature dependency.
    const TCardMark mark = v0 != 0 && led.HasVTDependency() ? cmNone : cmDoubt;
    VoltageAtTemperature(card, led, led.MinTempVT(), QCoreApplication::translate("SummaryCard", "определена от, C"), nominal, v0, mark);
    VoltageAtTemperature(card, led, led.MaxTempVT(), QCoreApplication::translate("SummaryCard", "определена до, C"), nominal, v0, mark);
    led.SetUseTemp(false);

    card.Section(QCoreApplication::translate("SummaryCard", "Распределение света"));
    card.Row(
        QCoreApplication::translate("SummaryCard", "опционально"), led.HasAngleCurve() ? QCoreApplication::translate("SummaryCard", "известно") : QCoreApplication::translate("SummaryCard", "неизвестно"));
    return card.Take();
}

TCardTitle ChooseCardTitle(const QString &fullName, const QString &libraryName, int boxWidth, int baseSize,
    const std::function<int(const QString &text, int pointSize)> &textWidth)
{
    // Tries baseSize+5 down to baseSize and takes the first size whose width is at most one and a
    // half box widths (the title wraps). For example, base 9 and box 220 allow up to 330 pixels.
    // Returns 0 when no size fits.
    const auto fit = [&](const QString &text) -> int {
        for (int extra = 5; extra >= 0; --extra) {
            if (textWidth(text, baseSize + extra) <= 1.5 * boxWidth)
                return baseSize + extra;
        }
        return 0;
    };
    if (const int size = fit(fullName))
        return { fullName, size };
    // The shorter library name is the better choice even when it is cut too.
    if (libraryName.size() < fullName.size()) {
        const int size = fit(libraryName);
        return { libraryName, size ? size : baseSize };
    }
    return { fullName, baseSize };
}

int CardBaseSize(const QList<TCardItem> &items, int width, int largest,
    const std::function<int(const QString &text, int pointSize)> &textWidth)
{
    constexpr int Smallest = 6;
    // Counts down from largest, taking the first size at which every row label fits; sections and
    // gaps are not measured. Never below 6: size 6 is returned even if labels still overflow, and
    // any largest below 6 gives 6.
    int size = std::max(largest, Smallest);
    for (; size > Smallest; --size) {
        const bool fits = std::all_of(items.begin(), items.end(),
            [&](const TCardItem &item) { return item.Kind != TCardItem::Row || textWidth(item.Label, size) <= width; });
        if (fits)
            break;
    }
    return size;
}

QList<int> CardOwnTags(const TLED &led)
{
    QList<int> tags;
    // No data gives no tags; implied tags are left out.
    if (const TLedData *data = led.Data()) {
        for (const TLedTag &tag : data->Tags) {
            if (!tag.Implied)
                tags.append(tag.TagIndex);
        }
    }
    return tags;
}

QString CardFileName(const QString &fullName)
{
    QString name = fullName.trimmed();
    // Path separators, the characters reserved in Windows file names and control characters become
    // '_', so "A/B: x" gives "A_B_ x.png". An empty result, "." or ".." becomes "LED".
    for (QChar &c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>'
            || c == u'|' || c.unicode() < 32)
            c = u'_';
    }
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        name = QStringLiteral("LED");
    return name + QStringLiteral(".png");
}
