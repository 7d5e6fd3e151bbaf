/*
 * Tests TAppLED's self-check report, its picture and its bin choice against a small library built
 * for each test. The fixture writes CheckLibrary, its pictures and its curve files into a data
 * container, appends one cell that cannot be unpacked, and opens the container. Each test names an
 * LED with SetFamily and collects the output of CheckData through Report, which tags each line
 * with the last heading seen. Section picks out one heading's lines so a test compares only what
 * it checks, while the sound LED "Good" is compared whole to fix the order of sections and lines.
 */
#include "app/FloatFormat.h"
#include "library/BitmapLoader.h"
#include "model/LedClassApp.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <QBuffer>
#include <QPainter>
#include <QtEndian>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Readable failures.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Each LED is built to trip different checks. Good passes all of them, and its highest-known bin
// R3 is the one the report picks. Jpeg has only a JPEG picture, one flux curve, bins spanning 100
// to 310, and two groups, one of which names it by its synonym in another case. Lonely has an
// empty and a missing picture, straight curves, a k of 0, a blank bin name, and is only in a group
// without a name. Odd has malformed thermal values and bins that differ only by case and spaces.
// Dim has a curve dependency and a bin of 0. Flat has only bins.
const char *const CheckLibrary = R"(<library>
  <groups>
    <group name="Series 1"><led name="Good"/><led name="Jpeg"/></group>
    <group name="Series 2"><led name="jpeg-syn"/></group>
    <group special="news"><led name="Lonely"/></group>
  </groups>
  <leds>
    <led Name="Good">
      <png-picture filename="pics\good.png"/>
      <curve-current-voltage filename="curves\iu.spl"/>
      <curve-lux-current filename="curves\fi.spl"/>
      <curve-lux-temp filename="curves\ft.spl"/>
      <curve-lux-angle filename="curves\angle.spl"/>
      <curve-voltage-temp mode="linear" k="-0.002" T="25"/>
      <bins lowest-known="R2" highest-known="R3">
        <bin name="R1" value="100"/><bin name="R2" value="120"/><bin name="R3" value="140"/><bin name="R4" value="160"/>
      </bins>
      <thermal-resistance value="6,5"/><max-junction-temperature value="150"/>
      <radiation-efficacy value="310"/>
    </led>
    <led Name="Jpeg"><synonym value="Jpeg-Syn"/><picture filename="pics\big.jpg"/>
      <curve-lux-current filename="curves\fi500.spl"/>
      <curve-voltage-temp mode="linear" k="-0.02" T="25"/>
      <bins><bin name="A" value="100"/><bin name="B" value="150"/><bin name="C" value="310"/></bins></led>
    <led Name="Lonely"><picture filename="pics\empty.jpg"/><png-picture filename="pics\missing.png"/>
      <curve-lux-current filename="curves\line.spl"/>
      <curve-current-voltage filename="curves\line.spl"/>
      <curve-voltage-temp mode="linear" k="0" T="25"/>
      <bins><bin name=" " value="100"/></bins></led>
    <led Name="Odd"><picture filename="pics\corrupt.jpg"/>
      <curve-lux-temp filename="curves\line.spl"/>
      <curve-voltage-temp mode="linear" k="-0.0005" T="25"/>
      <bins><bin name="a" value="80"/><bin name=" A " value="80"/></bins>
      <thermal-resistance value="-3"/><max-junction-temperature value="hot"/>
      <curves-temperature value="case"/><radiation-efficacy value="900"/></led>
    <led Name="Dim">
      <curve-voltage-temp filename="curves\vt.spl" mode="add"/>
      <bins><bin name="Z" value="0"/><bin name="Y" value="50"/></bins></led>
    <led Name="Flat"><bins><bin name="P" value="100"/><bin name="Q" value="300"/></bins></led>
  </leds>
</library>)";

// A stored cell of version "C" whose packed data is no zlib stream.
QByteArray CorruptZlibCell(const QString &name)
{
    // The bytes are: 'C' and a zero byte, the name length as a little-endian 16-bit count, one
    // little-endian 16-bit unit per character, a 64-bit value of 100, the 64-bit packed length,
    // and the packed bytes. For "pics\corrupt.jpg" (16 characters) and the 15 packed bytes this
    // gives 2 + 2 + 32 + 8 + 8 + 15 = 67 bytes.
    QByteArray cell("C\0", 2);
    char le[8];
    // name.size() counts UTF-16 units, which matches the one unit per QChar written by the loop
    // below.
    qToLittleEndian<quint16>(quint16(name.size()), le);
    cell.append(le, 2);
    for (QChar c : name) {
        qToLittleEndian<quint16>(c.unicode(), le);
        cell.append(le, 2);
    }
    const QByteArray packed("not zlib at all");
    qToLittleEndian<qint64>(100, le);
    cell.append(le, 8);
    qToLittleEndian<qint64>(packed.size(), le);
    cell.append(le, 8);
    return cell + packed;
}

// A solid green picture saved through the library's own saver. The Good test calls it again to
// build its expected PNG size line, so both calls must produce the same bytes.
QByteArray PngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgba(0, 128, 0, 255));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveBitmapToStream(image, buffer, ifPNG);
    return buffer.data();
}

// One CheckData callback, flattened so that whole reports compare with EXPECT_EQ through the
// defaulted ==.
struct TLine
{
    QString Section; // the section it belongs to; a heading has Severity 0
    QString Text;
    int Severity = 0;
    bool operator==(const TLine &) const = default;
};

// gtest finds this overload by argument-dependent lookup, so a failed comparison prints each line
// as section, text and severity.
void PrintTo(const TLine &line, std::ostream *os)
{
    *os << "{" << line.Section.toStdString() << " | " << line.Text.toStdString() << " | " << line.Severity << "}";
}

// CheckData reports through two callbacks: the first gives a line and its severity, the second
// announces a section title. Each title is stored as its own entry, with the title as both Section
// and Text and with Severity 0. Each later line carries the latest title; a line before any
// heading would get an empty Section.
std::vector<TLine> Report(TAppLED &led)
{
    std::vector<TLine> lines;
    QString section;
    led.CheckData(
        [&](const QString &text, TCheckSeverity severity) {
            lines.push_back({ section, text, severity });
        },
        [&](const QString &title) {
            section = title;
            lines.push_back({ title, title, 0 });
        });
    return lines;
}

// Uses a fresh TAppLED for each call, so no state from another LED carries over. The returned
// lines are plain values and outlive the LED.
std::vector<TLine> ReportOf(const char *name)
{
    TAppLED led;
    led.SetFamily(QString::fromLatin1(name));
    return Report(led);
}

// The lines of one section, without its heading.
std::vector<std::pair<QString, int>> Section(const std::vector<TLine> &report, const QString &title)
{
    // Headings are dropped by their Severity of 0, and the other lines of the titled section are
    // kept in report order. Two sections sharing a title would merge here.
    std::vector<std::pair<QString, int>> lines;
    for (const TLine &line : report)
        if (line.Section == title && line.Severity != 0)
            lines.emplace_back(line.Text, line.Severity);
    return lines;
}

using TItems = std::vector<std::pair<QString, int>>;

class CheckReport : public testing::Test
{
protected:
    void SetUp() override
    {
        // OpenTestData writes these files and returns the container's path. big.jpg is 12800
        // filler bytes rather than a real JPEG, which is enough for its size line to read 12.50Kb.
        // empty.jpg has zero bytes. fi peaks at 100 at 350 and fi500 at 500, which drives the
        // nominal checks in the Curves test.
        const QString path = OpenTestData(FDir,
            { { QStringLiteral("bins.xml"), CheckLibrary }, { QStringLiteral("pics\\good.png"), PngOf(20, 10) },
                { QStringLiteral("pics\\big.jpg"), QByteArray(12800, 'j') },
                { QStringLiteral("pics\\empty.jpg"), QByteArray() },
                { QStringLiteral("curves\\iu.spl"),
                    CurveFile({ { 2.6, 0 }, { 2.7, 50 }, { 2.8, 150 }, { 2.9, 300 }, { 3.0, 500 }, { 3.1, 750 },
                        { 3.2, 1000 } }) },
                { QStringLiteral("curves\\fi.spl"),
                    CurveFile({ { 0, 0 }, { 100, 35 }, { 350, 100 }, { 700, 170 }, { 1000, 215 } }) },
                { QStringLiteral("curves\\fi500.spl"),
                    CurveFile({ { 0, 0 }, { 250, 55 }, { 500, 100 }, { 800, 140 } }) },
                { QStringLiteral("curves\\ft.spl"),
                    CurveFile({ { -40, 1.1 }, { 25, 1.0 }, { 85, 0.85 }, { 125, 0.72 } }) },
                { QStringLiteral("curves\\angle.spl"), CurveFile({ { 0, 1 }, { 30, 0.9 }, { 60, 0.5 }, { 90, 0 } }) },
                { QStringLiteral("curves\\line.spl"), CurveFile({ { 0, 0.2 }, { 100, 0.4 } }) },
                { QStringLiteral("curves\\vt.spl"), CurveFile({ { -40, -0.2 }, { 25, 0 }, { 85, 0.2 } }) } });
        // A cell that cannot be unpacked, appended after the others.
        QFile file(path);
        // The file is appended before the container is opened below. ResetGlobalDataForTesting
        // drops what OpenTestData loaded, so OpenDataContainer reads the file with the extra cell
        // included.
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(CorruptZlibCell(QStringLiteral("pics\\corrupt.jpg")));
        file.close();
        ResetGlobalDataForTesting();
        OpenDataContainer(path);
    }
    // Resetting after every test leaves no opened library behind for the tests that build their
    // own.
    void TearDown() override { ResetGlobalDataForTesting(); }

    // Holds the temporary folder that contains the container file for the whole test.
    TempDir FDir;
};

} // namespace

// Sizes up to 5120 bytes stay in whole bytes. One byte more switches to kilobytes with two
// decimals: 5121 / 1024 = 5.00Kb, and 12800 / 1024 = 12.50Kb. Each unit steps up once the value
// passes 5120 of the unit below, so 5242880 is 5120.00Kb and 5242881 is 5.00Mb. 2^60 bytes stays
// in Tb as 2^20 = 1048576.00Tb.
TEST(CheckSizeText, BytesThenKilobytesAndBeyond)
{
    const QChar point = SystemDecimalSeparator();
    EXPECT_EQ(CheckSizeText(0), QStringLiteral("0B"));
    EXPECT_EQ(CheckSizeText(5120), QStringLiteral("5120B"));
    EXPECT_EQ(CheckSizeText(5121), QStringLiteral("5") + point + QStringLiteral("00Kb"));
    EXPECT_EQ(CheckSizeText(12800), QStringLiteral("12") + point + QStringLiteral("50Kb"));
    EXPECT_EQ(CheckSizeText(5242880), QStringLiteral("5120") + point + QStringLiteral("00Kb"));
    EXPECT_EQ(CheckSizeText(5242881), QStringLiteral("5") + point + QStringLiteral("00Mb"));
    EXPECT_EQ(CheckSizeText(qint64(1) << 60), QStringLiteral("1048576") + point + QStringLiteral("00Tb"));
}

// Compares the whole report of the LED that has every optional part, which pins the order of the
// sections and of the lines within them.
TEST_F(CheckReport, SoundLEDReadsCleanFromTopToBottom)
{
    TAppLED led;
    int notified = 0;
    // Counts change notifications, showing that the report notifies once when it picks a bin and
    // not when the bin is already set.
    struct TCounter
    {
        int *Calls;
        void OnChange(TLED *) { ++*Calls; }
    } counter { &notified };
    led.AddChangeHandler(&counter, &TCounter::OnChange);
    led.SetFamily(QStringLiteral("Good"));
    const QString ok = QStringLiteral("БЕЗ ЗАМЕЧАНИЙ");
    const auto s = [](const char *title) { return TLine { QString::fromUtf8(title), QString::fromUtf8(title), 0 }; };
    const auto l = [](const char *section, const QString &text, int severity) {
        return TLine { QString::fromUtf8(section), text, severity };
    };
    const char *fi = "F(I): Поток от тока";
    const char *ft = "F(T): Поток от температуры";
    const char *iu = "I(U): ВАХ";
    const char *vt = "U(T): Температурная зависимость напряжения";
    const char *angle = "Распределение светового потока";
    const char *thermal = "Тепловые данные";
    const std::vector<TLine> expected = {
        s("Общее"),
        l("Общее", QStringLiteral("ПОДКЛЮЧЕН файл данных"), csOk),
        l("Общее", QStringLiteral("СИД НАЙДЕН в библиотеке"), csOk),
        s("Иконки"),
        l("Иконки", QStringLiteral("ЗАДАНА PNG-иконка"), csOk),
        l("Иконки", QStringLiteral("PNG: ") + QString::number(PngOf(20, 10).size()) + u'B', csOk),
        s("Яркостные бины"),
        l("Яркостные бины", QStringLiteral("ЗНАЧЕНИЯ - БЕЗ ЗАМЕЧАНИЙ"), csOk),
        l("Яркостные бины", QStringLiteral("ИМЕНОВАНИЕ - БЕЗ ЗАМЕЧАНИЙ"), csOk),
        s("Группы"),
        l("Группы", QStringLiteral("ОДНА: Series 1"), csOk),
        s(fi),
        l(fi, QStringLiteral("ОПРЕДЕЛЕН"), csOk),
        l(fi, QStringLiteral("МИНИМУМ - ") + ok, csOk),
        l(fi, QStringLiteral("МАКСИМУМ - ") + ok, csOk),
        l(fi, QStringLiteral("НОМИНАЛ - СТАНДАРТНЫЙ"), csOk),
        l(fi, QStringLiteral("ПРОИЗВОДНЫЕ: ") + ok, csOk),
        s(ft),
        l(ft, QStringLiteral("ОПРЕДЕЛЕН"), csOk),
        l(ft, QStringLiteral("МИНИМУМ - ") + ok, csOk),
        l(ft, QStringLiteral("МАКСИМУМ - ") + ok, csOk),
        l(ft, QStringLiteral("НОМИНАЛ - СТАНДАРТНЫЙ"), csOk),
        l(ft, QStringLiteral("ПРОИЗВОДНЫЕ: ") + ok, csOk),
        s(iu),
        l(iu, QStringLiteral("ОПРЕДЕЛЕНА"), csOk),
        l(iu, QStringLiteral("МИНИМУМ - ") + ok, csOk),
        l(iu, QStringLiteral("МАКСИМУМ - ") + ok, csOk),
        l(iu, QStringLiteral("ПРОИЗВОДНЫЕ: ") + ok, csOk),
        s(vt),
        l(vt, QStringLiteral("ЗАДАНА КОЭФФИЦИЕНТОМ"), csOk),
        l(vt, QStringLiteral("В РАМКАХ ожидаемого "), csOk),
        s(angle),
        l(angle, QStringLiteral("ОПРЕДЕЛЕНА"), csOk),
        l(angle, QStringLiteral("МИНИМУМ - ") + ok, csOk),
        l(angle, QStringLiteral("МАКСИМУМ - ") + ok, csOk),
        l(angle, QStringLiteral("ПРОИЗВОДНЫЕ: ") + ok, csOk),
        l(angle, QStringLiteral("АРГУМЕНТ мин.: НОЛЬ"), csOk),
        l(angle, QStringLiteral("АРГУМЕНТ макс.: ") + ok, csOk),
        s(thermal),
        l(thermal,
            QStringLiteral("ТЕПЛОВОЕ СОПРОТИВЛЕНИЕ переход - точка пайки - ") + FormatFloat(6.5, u"0.##")
                + QStringLiteral(" К/Вт"),
            csOk),
        l(thermal, QStringLiteral("МАКСИМАЛЬНАЯ ТЕМПЕРАТУРА перехода - 150 °C"), csOk),
        l(thermal, QStringLiteral("КРИВЫЕ заданы при температуре перехода"), csOk),
        l(thermal, QStringLiteral("ЭФФЕКТИВНОСТЬ ИЗЛУЧЕНИЯ - 310 лм/Вт"), csOk),
    };
    // Cleared here so that only notifications raised by the report itself are counted, not those
    // from SetFamily.
    notified = 0;
    EXPECT_EQ(Report(led), expected);
    // Without a bin the report ends by choosing the highest known one.
    EXPECT_EQ(led.BinName(), QStringLiteral("R3"));
    EXPECT_EQ(notified, 1);
    // R3 is already set, so this second report chooses no bin and sends no notification.
    Report(led);
    EXPECT_EQ(notified, 1);
}

// Malformed thermal values are lines of the report, not a failed load; missing
// ones are worth a look and the efficacy falls back to its default.
TEST_F(CheckReport, ThermalData)
{
    const QString thermal = QStringLiteral("Тепловые данные");
    // The four malformed values come first as errors, in an order that differs from the one in the
    // file. The usual four lines follow: resistance and temperature as if absent, and the efficacy
    // of 900 rejected in favour of the default 300.
    EXPECT_EQ(Section(ReportOf("Odd"), thermal),
        (TItems {
            { QStringLiteral("НЕВЕРНОЕ ЗНАЧЕНИЕ thermal-resistance: \"-3\""), csError },
            { QStringLiteral("НЕВЕРНОЕ ЗНАЧЕНИЕ max-junction-temperature: \"hot\""), csError },
            { QStringLiteral("НЕВЕРНОЕ ЗНАЧЕНИЕ radiation-efficacy: \"900\""), csError },
            { QStringLiteral("НЕВЕРНОЕ ЗНАЧЕНИЕ curves-temperature: \"case\""), csError },
            { QStringLiteral("ТЕПЛОВОЕ СОПРОТИВЛЕНИЕ переход - точка пайки - НЕ ЗАДАНО"), csWarning },
            { QStringLiteral("МАКСИМАЛЬНАЯ ТЕМПЕРАТУРА перехода - НЕ ЗАДАНА"), csWarning },
            { QStringLiteral("КРИВЫЕ заданы при температуре перехода"), csOk },
            { QStringLiteral("ЭФФЕКТИВНОСТЬ ИЗЛУЧЕНИЯ - 300 лм/Вт (по умолчанию)"), csOk },
        }));
    // Flat has no thermal values at all and still gets all four lines.
    EXPECT_EQ(Section(ReportOf("Flat"), thermal).size(), 4u);
}

TEST_F(CheckReport, WithoutLEDOrDataTheReportStopsEarly)
{
    // A name missing from the library ends the report with a fatal line after the data-file line.
    // Once the global data is reset, the data-file line itself is fatal and nothing follows it.
    TAppLED led;
    led.SetFamily(QStringLiteral("No such LED"));
    const QString general = QStringLiteral("Общее");
    EXPECT_EQ(Report(led),
        (std::vector<TLine> { { general, general, 0 }, { general, QStringLiteral("ПОДКЛЮЧЕН файл данных"), csOk },
            { general, QStringLiteral("СИД НЕ НАЙДЕН в библиотеке"), csFatal } }));
    ResetGlobalDataForTesting();
    EXPECT_EQ(Report(led),
        (std::vector<TLine> {
            { general, general, 0 }, { general, QStringLiteral("НЕ ИНИЦИАЛИЗИРОВАН файл данных"), csFatal } }));
}

TEST_F(CheckReport, Pictures)
{
    const QString icons = QStringLiteral("Иконки");
    const QChar point = SystemDecimalSeparator();
    // Jpeg's 12800 filler bytes are shown as 12.50Kb. Lonely's empty file and its cell missing
    // from the container both report as empty.
    EXPECT_EQ(Section(ReportOf("Jpeg"), icons),
        (TItems { { QStringLiteral("ЗАДАНА ТОЛЬКО JPEG-иконка"), csWarning },
            { QStringLiteral("PICTURE: 12") + point + QStringLiteral("50Kb"), csOk } }));
    EXPECT_EQ(Section(ReportOf("Lonely"), icons),
        (TItems { { QStringLiteral("ЗАДАНЫ ОБЕ иконки"), csWarning }, { QStringLiteral("ПУСТОЙ PICTURE"), csError },
            { QStringLiteral("ПУСТОЙ PNG"), csError } }));
    EXPECT_EQ(Section(ReportOf("Flat"), icons), (TItems { { QStringLiteral("НЕ ЗАДАНЫ иконки!"), csError } }));
    // For Odd the load error carries the loader's own message, so only its prefix and a minimum
    // length are checked.
    const TItems odd = Section(ReportOf("Odd"), icons);
    ASSERT_EQ(odd.size(), 2u);
    EXPECT_TRUE(odd[1].first.startsWith(QStringLiteral("ОШИБКА загрузки picture: "))) << odd[1].first.toStdString();
    EXPECT_GT(odd[1].first.size(), 30);
    EXPECT_EQ(odd[1].second, csError);
}

TEST_F(CheckReport, BinsAndGroups)
{
    const QString bins = QStringLiteral("Яркостные бины");
    const QChar point = SystemDecimalSeparator();
    const QString namesOk = QStringLiteral("ИМЕНОВАНИЕ - БЕЗ ЗАМЕЧАНИЙ");
    // A spread of 100 to 310 (ratio 3.1) is flagged as too wide, while Flat's 100 to 300 (ratio
    // 3.0) passes.
    EXPECT_EQ(Section(ReportOf("Jpeg"), bins),
        (TItems { { QStringLiteral("СТРАННОЕ СООТНОШЕНИЕ минимума и максимума - слишком большое: 100") + point
                          + QStringLiteral("0 / 310") + point + u'0',
                      csError },
            { namesOk, csOk } }));
    EXPECT_EQ(Section(ReportOf("Flat"), bins),
        (TItems { { QStringLiteral("ЗНАЧЕНИЯ - БЕЗ ЗАМЕЧАНИЙ"), csOk }, { namesOk, csOk } }));
    // A name of a single space counts as an empty identifier, and a lone bin is a warning.
    EXPECT_EQ(Section(ReportOf("Lonely"), bins),
        (TItems { { QStringLiteral("ЕДИНСТВЕННЫЙ"), csWarning },
            { QStringLiteral("ПУСТОЙ идентификатор бина!"), csError } }));
    // "a" and " A " both have the value 80, so minimum equals maximum. They count as duplicates,
    // so case and surrounding spaces are ignored when names are compared.
    EXPECT_EQ(Section(ReportOf("Odd"), bins),
        (TItems { { QStringLiteral("СОВПАДАЮТ минимум и максимум яркости"), csError },
            { QStringLiteral("ДУБЛИРОВАНИЕ идентификаторов бинов!"), csError } }));
    EXPECT_EQ(Section(ReportOf("Dim"), bins),
        (TItems { { QStringLiteral("МИНИМУМ ЯРКОСТИ меньше или равен нулю"), csError }, { namesOk, csOk } }));

    const QString groups = QStringLiteral("Группы");
    // Jpeg is found in Series 2 through its synonym despite the different case. Lonely's only
    // group has no name and counts as none.
    EXPECT_EQ(
        Section(ReportOf("Jpeg"), groups), (TItems { { QStringLiteral("НЕСКОЛЬКО: Series 1, Series 2"), csWarning } }));
    EXPECT_EQ(Section(ReportOf("Lonely"), groups), (TItems { { QStringLiteral("НИ ОДНОЙ"), csError } }));
}

TEST_F(CheckReport, Curves)
{
    const QChar point = SystemDecimalSeparator();
    // Replaces '.' with the system decimal separator so that the expected texts match any locale.
    const auto fixed = [point](const char *text) { return QString::fromLatin1(text).replace(u'.', point); };
    const QString fi = QStringLiteral("F(I): Поток от тока");
    const QString ft = QStringLiteral("F(T): Поток от температуры");
    const QString iu = QStringLiteral("I(U): ВАХ");
    const QString angle = QStringLiteral("Распределение светового потока");

    const std::vector<TLine> jpeg = ReportOf("Jpeg");
    // 100 % at 500 mA; the missing curves are reported and the report goes on.
    EXPECT_EQ(Section(jpeg, fi),
        (TItems { { QStringLiteral("ОПРЕДЕЛЕН"), csOk }, { QStringLiteral("МИНИМУМ - БЕЗ ЗАМЕЧАНИЙ"), csOk },
            { QStringLiteral("МАКСИМУМ - БЕЗ ЗАМЕЧАНИЙ"), csOk },
            { QStringLiteral("НОМИНАЛ - НЕСТАНДАРТНЫЙ: ") + fixed("500.0"), csWarning },
            { QStringLiteral("ПРОИЗВОДНЫЕ: БЕЗ ЗАМЕЧАНИЙ"), csOk } }));
    EXPECT_EQ(Section(jpeg, ft), (TItems { { QStringLiteral("НЕ ОПРЕДЕЛЕН"), csFatal } }));
    EXPECT_EQ(Section(jpeg, iu), (TItems { { QStringLiteral("НЕ ОПРЕДЕЛЕНА"), csError } }));
    EXPECT_EQ(Section(jpeg, angle), (TItems { { QStringLiteral("НЕ ОПРЕДЕЛЕНА"), csError } }));

    const std::vector<TLine> lonely = ReportOf("Lonely");
    // A two-point straight curve is an error for F(I) and I(U), but for F(T) below it is only a
    // warning.
    EXPECT_EQ(Section(lonely, fi), (TItems { { QStringLiteral("ЛИНЕЕН"), csError } }));
    EXPECT_EQ(Section(lonely, iu), (TItems { { QStringLiteral("ЛИНЕЙНА"), csError } }));

    // A two-point flux–temperature curve is checked all the same.
    EXPECT_EQ(Section(ReportOf("Odd"), ft),
        (TItems { { QStringLiteral("ЛИНЕЕН"), csWarning },
            { QStringLiteral("МИНИМУМ - МАЛ: ") + fixed("00.2"), csWarning },
            { QStringLiteral("МАКСИМУМ - МАЛ: ") + fixed("00.4"), csError },
            { QStringLiteral("НОМИНАЛ - НЕСТАНДАРТНЫЙ: ") + fixed("100.0"), csWarning },
            { QStringLiteral("ПРОИЗВОДНЫЕ: ПЕРВАЯ ПОЛОЖИТЕЛЬНА"), csError } }));
}

TEST_F(CheckReport, VoltageTemperatureDependency)
{
    const QString vt = QStringLiteral("U(T): Температурная зависимость напряжения");
    const QString byCoefficient = QStringLiteral("ЗАДАНА КОЭФФИЦИЕНТОМ");
    const QString strange = QStringLiteral("СТРАННОЕ ЗНАЧЕНИЕ ");
    const QChar point = SystemDecimalSeparator();
    struct TCase
    {
        const char *Led;
        TItems Lines;
    };
    // Checking k against -0.002: -0.002 passes, -0.02 is too low, -0.0005 is too high, and 0 is
    // rejected for not being negative. Dim's curve with mode "add" shows as "(+)", and its rising
    // curve draws a derivative warning. Flat, which has no dependency, gets a warning only.
    const TCase cases[] = {
        { "Good", { { byCoefficient, csOk }, { QStringLiteral("В РАМКАХ ожидаемого "), csOk } } },
        { "Jpeg",
            { { byCoefficient, csOk },
                { strange + QStringLiteral("(слишком низкое): -0") + point + QStringLiteral("02"), csWarning } } },
        { "Lonely",
            { { byCoefficient, csOk }, { strange + QStringLiteral("(ожидается меньше нуля): 0"), csWarning } } },
        { "Odd",
            { { byCoefficient, csOk },
                { strange + QStringLiteral("(слишком высокое): -0") + point + QStringLiteral("0005"), csWarning } } },
        { "Dim",
            { { QStringLiteral("ЗАДАНА КРИВОЙ (+)"), csOk },
                { QStringLiteral("ПРОИЗВОДНЫЕ: ПЕРВАЯ ПОЛОЖИТЕЛЬНА"), csWarning } } },
        { "Flat", { { QStringLiteral("НЕ ЗАДАНА"), csWarning } } },
    };
    for (const TCase &c : cases)
        EXPECT_EQ(Section(ReportOf(c.Led), vt), c.Lines) << c.Led;
}

TEST_F(CheckReport, PictureOfTheLED)
{
    TAppLED led;
    // Width is 0 with no LED set. After Good loads, it is 20 by 10, which is PngOf's size.
    EXPECT_EQ(led.PictureWidth(), 0);
    led.SetFamily(QStringLiteral("Good"));
    EXPECT_EQ(led.PictureWidth(), 20);
    EXPECT_EQ(led.PictureHeight(), 10);
    QImage canvas(30, 20, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // The picture's top-left corner is placed at (5, 5): that pixel is green and the one to its
    // left stays white.
    led.DrawPicture(painter, 5, 5);
    painter.end();
    EXPECT_EQ(canvas.pixel(5, 5), qRgb(0, 128, 0));
    EXPECT_EQ(canvas.pixel(4, 5), qRgb(255, 255, 255));

    led.SetFamily(QStringLiteral("Flat"));
    EXPECT_EQ(led.PictureWidth(), 0);

    // The lookup matches "good" to Good regardless of case. It yields the highest-known bin R3 and
    // sets the flux flag.
    TLEDState state;
    TAppLED::StateByName(QStringLiteral("good"), state);
    EXPECT_EQ(state.BinName, QStringLiteral("R3"));
    EXPECT_TRUE(state.Flags & TLEDState::lsfFlux);
}

TEST(CheckReportOfACutLibrary, GroupsNamingMissingLEDsAreAnError)
{
    // What a library cut inside its LEDs looks like: its groups name LEDs it lacks.
    TempDir dir;
    // The text stops inside the leds element. A still has its record, while B and C, named in
    // group S, are missing: 2 in the count.
    OpenTestData(dir,
        { { QStringLiteral("bins.xml"),
            "<library><groups><group name=\"S\"><led name=\"A\"/><led name=\"B\"/><led name=\"C\"/></group></groups>"
            "<leds><led Name=\"A\"><bins><bin name=\"X\" value=\"1\"/></bins></led>" } });
    TAppLED led;
    led.SetFamily(QStringLiteral("A"));
    EXPECT_EQ(Section(Report(led), QStringLiteral("Общее")),
        (TItems { { QStringLiteral("ПОДКЛЮЧЕН файл данных"), csOk },
            { QStringLiteral("НЕ НАЙДЕНЫ в библиотеке СИДы, названные в группах: 2"), csError },
            { QStringLiteral("СИД НАЙДЕН в библиотеке"), csOk } }));
    ResetGlobalDataForTesting();
}
