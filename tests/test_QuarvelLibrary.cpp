/*
 * Exercises the LED library loader. XML parsed by TXMLDoc is passed to TQuarvelLibrary::Load,
 * which builds bins tables, LEDs, tags and groups. The tests then query the result through
 * FindLED, the LED library, the bin look-ups and group neighbours. Helpers in the anonymous
 * namespace load a string, catch a load's error message, capture stderr while a debugger is
 * reported present, and flatten bins into lists. Tests that set a process-wide switch (debugger
 * presence, the library's today) reset it to std::nullopt afterwards, so later tests see the real
 * values.
 */
#include "library/QuarvelLibrary.h"
#include "library/XMLSimpleParse.h"
#include "platform/Debugger.h"

#include <QDate>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Parses xml and loads it into a fresh library. Any exception from Load passes to the caller, and
// the partly built library is then destroyed.
std::unique_ptr<TQuarvelLibrary> LoadLib(const char *xml)
{
    TXMLDoc doc;
    doc.LoadFromString(QString::fromUtf8(xml));
    auto library = std::make_unique<TQuarvelLibrary>();
    library->Load(doc);
    return library;
}

// What the library writes to the debugger channel while f runs under a debugger.
std::string Diagnostics(const std::function<void()> &f)
{
    // The switch must be on before the load runs, because the library writes these messages only
    // when it sees a debugger.
    Platform::SetDebuggerPresentForTesting(true);
    testing::internal::CaptureStderr();
    try {
        f();
    } catch (...) {
        // Even on a throw, the capture is ended and the switch reset before rethrowing. Otherwise
        // stderr would stay redirected and later tests would run as if under a debugger.
        testing::internal::GetCapturedStderr();
        Platform::SetDebuggerPresentForTesting(std::nullopt);
        throw;
    }
    std::string text = testing::internal::GetCapturedStderr();
    Platform::SetDebuggerPresentForTesting(std::nullopt);
    return text;
}

// The message of the exception that loading raises, empty when none.
QString LoadError(const char *xml)
{
    // Only Exception and types derived from it are caught; any other exception escapes into the
    // test.
    try {
        LoadLib(xml);
    } catch (const Exception &error) {
        return error.Message();
    }
    return {};
}

// Flux of each bin in table order, which after loading is ascending.
std::vector<float> Fluxes(const TLedData &led)
{
    std::vector<float> result;
    for (const TBin &bin : led.Bins->Items)
        result.push_back(bin.Flux);
    return result;
}

std::vector<bool> KnownFlags(const TLedData &led)
{
    std::vector<bool> result;
    // One TBinInfo is reused for every index, and only the returned known flag is kept.
    TBinInfo info;
    for (int i = 0; i < led.BinCount(); ++i)
        result.push_back(led.BinInfoAt(i, info));
    return result;
}

double Day(int year, int month, int day)
{
    // Serial day number counted from a fixed epoch. This is the scale that AddedDate and
    // LibraryToday use, so tests can build expected dates with it.
    return double(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
}

} // namespace

TEST(StrToFloatAnySep, BothSeparatorsAndErrors)
{
    // Both comma and point act as the decimal separator.
    EXPECT_DOUBLE_EQ(StrToFloatAnySep(u"1,5"), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloatAnySep(u"-2.25"), -2.25);
    // The empty string throws rather than reading as zero.
    EXPECT_THROW(StrToFloatAnySep(u""), EConvertError);
    try {
        StrToFloatAnySep(u"abc");
        FAIL();
    } catch (const EConvertError &error) {
        // The message quotes the text as given.
        EXPECT_EQ(error.Message(), QStringLiteral("'abc' is not a valid floating point value"));
    }
}

TEST(NameIndex, FoldsCaseAndKeepsFirstAndLast)
{
    TNameIndex index;
    // Reserve is only a hint; the loop below adds far more names than it reserves.
    index.Reserve(2);
    index.Add(QStringLiteral("Kelvin"), 0);
    index.Add(QStringLiteral("Синий"), 1);
    const QString longName = QString(70, u'Ж') + QStringLiteral("\U00010400");
    index.Add(longName, 2);
    QStringList names; // the index views the names: they must outlive it
    for (int i = 0; i < 1000; ++i) // well past the reserved room
        index.Add(names.emplace_back(QStringLiteral("led-%1").arg(i % 500)), 3 + i);
    // This folds to the same name as Kelvin, so no new entry is made. The entry's Last moves to
    // 1003 while First stays 0.
    index.Add(QStringLiteral("KELVIN"), 1003);

    const auto positions = [&](QStringView name) {
        const TNameIndex::TEntry *entry = index.Find(name);
        // A missing name gives the pair (-1, -1).
        return entry ? std::pair(entry->First, entry->Last) : std::pair(-1, -1);
    };
    // The Kelvin sign and the long s fold to ASCII letters: the same name.
    EXPECT_EQ(positions(u"\u212Aelvin"), std::pair(0, 1003));
    EXPECT_EQ(positions(u"kelvin"), std::pair(0, 1003));
    EXPECT_EQ(positions(u"СИНИЙ"), std::pair(1, 1));
    // Folding reaches beyond 16-bit characters: the long name with its final character in the
    // other case matches entry 2.
    EXPECT_EQ(positions(QString(70, u'ж') + QStringLiteral("\U00010428")), std::pair(2, 2));
    EXPECT_EQ(positions(u"LED-7"), std::pair(10, 510));
    EXPECT_EQ(positions(u"led-500"), std::pair(-1, -1));
    // A prefix does not match; only the whole folded name does.
    EXPECT_EQ(positions(u"kelvi"), std::pair(-1, -1));
    // Entries are numbered in the order names were first added.
    EXPECT_EQ(index.Count(), 503);
    EXPECT_EQ(index.EntryOf(u"LED-7"), 10);
    // Entry 0 is Kelvin, whose Last was moved by the later KELVIN.
    EXPECT_EQ(index.EntryAt(0).Last, 1003);
    EXPECT_EQ(index.EntryOf(u"led-500"), -1);

    TNameIndex other;
    other.Add(QStringLiteral("\u017Fet"), 0);
    EXPECT_EQ(other.Find(u"SET")->First, 0);
    // Clear drops every entry, so earlier names are no longer found.
    other.Clear();
    EXPECT_EQ(other.Find(u"set"), nullptr);
}

TEST(QuarvelLibrary, BinTablesByTypeSortedAndShared)
{
    // The LEDs cover a shared range table, a min table given out of order, a table with no type
    // and a comma decimal, a reference to an LED's inline table, and a min table with one bin.
    auto lib = LoadLib(R"(<library>
      <bins-library>
        <library id="Shared"><bins values-type="range">
          <bin name="B" low="110" high="120"/><bin name="A" low="100" high="110"/>
        </bins></library>
      </bins-library>
      <leds>
        <led Name="Range"><bins reference="SHARED"/></led>
        <led Name="Min"><bins values-type="MIN">
          <bin name="M2" value="110"/><bin name="M3" value="125"/><bin name="M1" value="100"/>
        </bins></led>
        <led Name="Desc"><bins><bin name="D3" value="30,5"/><bin name="D2" value="20"/><bin name="D1" value="10"/></bins></led>
        <led Name="Later"><bins reference="desc.bins"/></led>
        <led Name="One"><bins values-type="min"><bin name="only" value="50"/></bins></led>
      </leds></library>)");
    const TLedData *range = lib->FindLED(u"Range");
    ASSERT_TRUE(range);
    // Range bins become middles, (100+110)/2 = 105 and (110+120)/2 = 115, sorted ascending
    // although they were given high first.
    EXPECT_THAT(Fluxes(*range), ElementsAre(105.0f, 115.0f));
    // The reference SHARED matches the id Shared without regard to case, and the LED points at the
    // library's own table.
    EXPECT_EQ(range->Bins, &lib->BinsLibrary.Bins[0]);
    EXPECT_EQ(range->Bins->Id(), QStringLiteral("Shared"));

    // Lower edges 100, 110, 125 become middles; the last bin is as wide as the one before.
    EXPECT_THAT(Fluxes(*lib->FindLED(u"Min")), ElementsAre(105.0f, 117.5f, 132.5f));
    // A single min bin has no neighbour to take a width from, so its value stays 50.
    EXPECT_THAT(Fluxes(*lib->FindLED(u"One")), ElementsAre(50.0f));

    const TLedData *desc = lib->FindLED(u"Desc");
    QStringList names { QStringLiteral("stale") };
    // GetBinNames replaces the list's contents, dropping "stale", and gives the names in sorted
    // flux order.
    desc->Bins->GetBinNames(names);
    EXPECT_EQ(names, QStringList({ "D1", "D2", "D3" }));
    // With no values-type the values are used as given and only sorted; 30,5 reads as 30.5.
    EXPECT_THAT(Fluxes(*desc), ElementsAre(10.0f, 20.0f, 30.5f));
    // An inline table is registered under "<name>.bins" for later LEDs.
    EXPECT_EQ(lib->FindLED(u"Later")->Bins, desc->Bins);
    // The id keeps the LED name's own case, followed by the .bins suffix.
    EXPECT_EQ(desc->Bins->Id(), QStringLiteral("Desc.bins"));
    // FindBin ignores case; D2 is at index 1 after sorting.
    EXPECT_EQ(desc->Bins->FindBin(u"d2"), &desc->Bins->Items[1]);
    EXPECT_EQ(desc->Bins->FindBin(u"D4"), nullptr);
}

TEST(QuarvelLibrary, LedTablesAnswerTheirNameAfterLibraryTables)
{
    // Twin's inline table gets the same id as the library table Twin.bins, and Solo and SOLO
    // produce two inline tables whose ids differ only in case.
    auto lib = LoadLib(R"(<library>
      <bins-library><library id="Twin.bins"><bins><bin name="lib" value="1"/></bins></library></bins-library>
      <leds>
        <led Name="Twin"><bins><bin name="own" value="2"/></bins></led>
        <led Name="Solo"><bins><bin name="first" value="3"/></bins></led>
        <led Name="SOLO"><bins><bin name="second" value="4"/></bins></led>
        <led Name="ByLib"><bins reference="twin.BINS"/></led>
        <led Name="ByFirst"><bins reference="solo.binſ"/></led>
      </leds></library>)");
    // A library's table of that id comes first; of two LEDs' tables, the first.
    EXPECT_EQ(lib->FindLED(u"ByLib")->Bins, &lib->BinsLibrary.Bins[0]);
    EXPECT_EQ(lib->FindLED(u"Twin")->Bins->Id(), QStringLiteral("Twin.bins"));
    // ByFirst's reference ends in a long s, which folds to s. It resolves to the table of the
    // first Solo LED.
    EXPECT_EQ(lib->FindLED(u"ByFirst")->Bins, lib->LedLibrary.FindByName(u"Solo")->Bins);
    // The bin name confirms that it is Solo's table and not SOLO's.
    EXPECT_EQ(lib->FindLED(u"ByFirst")->Bins->Items[0].Name, QStringLiteral("first"));

    // A bare name, a doubled suffix, a suffix with no name and a shortened suffix each fail to
    // name A's table A.bins.
    for (const char *reference : { "A", "A.bins.bins", ".bins", "A.bin" }) {
        const QString xml = QStringLiteral(R"(<library><leds><led Name="A"><bins><bin name="x" value="1"/></bins></led>
            <led Name="B"><bins reference="%1"/></led></leds></library>)")
                                .arg(QLatin1String(reference));
        // The message is the referencing LED's name followed by " - binning not found".
        EXPECT_EQ(LoadError(xml.toUtf8().constData()), QStringLiteral("B - binning not found")) << reference;
    }
}

TEST(QuarvelLibrary, HugeBinTableIsSortedToo)
{
    // Past the size where the quadratic sort would stall loading.
    QString xml = QStringLiteral("<library><leds><led Name=\"Big\"><bins>");
    // The bins are written from 5000 down to 1, so the whole table arrives in reverse order.
    for (int i = 5000; i > 0; --i)
        xml += QStringLiteral("<bin name=\"b%1\" value=\"%1\"/>").arg(i);
    xml += QStringLiteral("</bins></led></leds></library>");
    TXMLDoc doc;
    doc.LoadFromString(xml);
    TQuarvelLibrary lib;
    lib.Load(doc);
    // A lower-case look-up still finds Big.
    const std::vector<float> fluxes = Fluxes(*lib.FindLED(u"big"));
    ASSERT_EQ(fluxes.size(), 5000u);
    EXPECT_TRUE(std::is_sorted(fluxes.begin(), fluxes.end()));
    // After sorting, the smallest flux comes first.
    EXPECT_EQ(fluxes.front(), 1.0f);
}

TEST(QuarvelLibrary, KnownLimits)
{
    // The limits are given by bin name, by number with a comma decimal, with the low limit above
    // the high one, and not at all.
    auto lib = LoadLib(R"(<library><leds>
      <led Name="ByName"><bins lowest-known="R2" highest-known="r4">
        <bin name="R1" value="10"/><bin name="R2" value="20"/><bin name="R3" value="30"/>
        <bin name="R4" value="40"/><bin name="R5" value="50"/></bins></led>
      <led Name="ByNumber"><bins lowest-known="15" highest-known="35,5">
        <bin name="R1" value="10"/><bin name="R2" value="20"/><bin name="R3" value="30"/><bin name="R4" value="40"/></bins></led>
      <led Name="BelowLow"><bins lowest-known="120" highest-known="100">
        <bin name="100" value="130"/><bin name="x" value="125"/><bin name="y" value="140"/></bins></led>
      <led Name="None"><bins><bin name="a" value="-5"/><bin name="b" value="5"/></bins></led>
    </leds></library>)");
    const TLedData *byName = lib->FindLED(u"ByName");
    // A limit that names a bin takes that bin's flux widened by 0.001, downward for the low limit
    // and upward for the high one, so the named bins themselves count as known.
    EXPECT_FLOAT_EQ(byName->LowestKnown, 20 - 0.001f);
    EXPECT_FLOAT_EQ(byName->HighestKnown, 40 + 0.001f);
    // Of the fluxes 10 to 50, only 20, 30 and 40 lie between 19.999 and 40.001.
    EXPECT_THAT(KnownFlags(*byName), ElementsAre(false, true, true, true, false));
    EXPECT_EQ(byName->HighestKnownBinName(), QStringLiteral("R4"));
    // The numeric limits 15 and 35.5 keep only 20 and 30.
    EXPECT_THAT(KnownFlags(*lib->FindLED(u"ByNumber")), ElementsAre(false, true, true, false));

    // 100 is below the lower limit 120, so "100" is the name of the bin at 130.
    const TLedData *below = lib->FindLED(u"BelowLow");
    EXPECT_FLOAT_EQ(below->HighestKnown, 130 + 0.001f);
    // The sorted fluxes 125, 130 and 140 against the range 120 to 130.001 leave only 140 outside.
    EXPECT_THAT(KnownFlags(*below), ElementsAre(true, true, false));

    const TLedData *none = lib->FindLED(u"None");
    // Without limits the defaults -1 and 1e10 apply.
    EXPECT_EQ(none->LowestKnown, -1.0f);
    EXPECT_EQ(none->HighestKnown, 1.0e10f);
    EXPECT_THAT(KnownFlags(*none), ElementsAre(false, true)); // -5 is below the default -1
    // HighestKnownBinName gives the highest bin within the limits, here b at 5.
    EXPECT_EQ(none->HighestKnownBinName(), QStringLiteral("b"));

    TBinInfo info;
    // GetBinInfo finds a bin by name without regard to case and fills its name, flux and known
    // flag.
    byName->GetBinInfo(u"r3", info);
    EXPECT_EQ(info.Name, QStringLiteral("R3"));
    EXPECT_EQ(info.Flux, 30.0f);
    EXPECT_TRUE(info.Known);
    byName->GetBinInfo(u"R9", info);
    // An unknown name empties the info rather than leaving the earlier R3 in it.
    EXPECT_TRUE(info.Name.isEmpty());
    // Index 5 is one past the last of five bins, so the call returns false and also empties the
    // info.
    EXPECT_FALSE(byName->BinInfoAt(5, info));
    EXPECT_TRUE(info.Name.isEmpty());
}

TEST(QuarvelLibrary, FindBinLooseAndHighestKnown)
{
    // The bin names contain a dash, a star and a space to test loose matching. The high limit W1
    // leaves X 9 unknown.
    auto lib = LoadLib(R"(<library><leds>
      <led Name="L"><bins highest-known="W1"><bin name="V-2*" value="20"/><bin name="W1" value="30"/>
        <bin name="X 9" value="40"/></bins></led>
      <led Name="Neg"><bins><bin name="n" value="-1"/></bins></led>
    </leds></library>)");
    const TLedData *led = lib->FindLED(u"L");
    TBinInfo info;
    // Loose matching ignores case and skips dashes and spaces on both sides, so v2* finds V-2* and
    // x-9 finds X 9.
    EXPECT_TRUE(led->FindBinLoose(u"v2*", info));
    EXPECT_EQ(info.Name, QStringLiteral("V-2*"));
    EXPECT_TRUE(led->FindBinLoose(u"x-9", info));
    EXPECT_EQ(info.Name, QStringLiteral("X 9"));
    // X 9 at 40 lies above W1's 30.001.
    EXPECT_FALSE(info.Known);
    EXPECT_FALSE(led->FindBinLoose(u"Z1", info));
    // A failed loose look-up empties the info.
    EXPECT_TRUE(info.Name.isEmpty());
    EXPECT_EQ(led->HighestKnownBinName(), QStringLiteral("W1"));
    // Neg's only bin, at -1, does not count as known against the default low limit of -1, so the
    // name is empty.
    EXPECT_EQ(lib->FindLED(u"Neg")->HighestKnownBinName(), QString());
}

TEST(QuarvelLibrary, CopyOf)
{
    // Base sets every field that copy-of can carry over. Copy names Base through a synonym, adds a
    // second colour image and has its own bins. Plain copies Base and gives "-" for two numbers.
    auto lib = LoadLib(R"(<library><leds>
      <led Name="Base">
        <synonym value="BaseSyn" using-as="full"/>
        <flux-multiplier value="0,5"/><binning-temperature value="85"/><max-reasonable-current value="700"/>
        <units value="cd"/><url value="http://x"/><picture filename="p.bmp"/><png-picture filename="p.png"/>
        <color-bins-image filename="c1.png"/><tags value="t1"/><added date="01012020"/>
        <curve-current-voltage filename="iv.spl"/><curve-lux-current filename="lc.spl"/>
        <curve-lux-temp filename="lt.spl"/><curve-lux-angle filename="la.spl"/>
        <curve-voltage-temp filename="vt.spl" mode="linear" k="-2,5" T="30"/>
        <bins lowest-known="20" highest-known="30">
          <bin name="a" value="10"/><bin name="b" value="20"/><bin name="c" value="30"/><bin name="d" value="40"/></bins>
      </led>
      <led Name="Copy" copy-of="basesyn">
        <color-bins-image filename="c2.png"/>
        <bins><bin name="x" value="15"/><bin name="y" value="25"/><bin name="z" value="35"/></bins>
      </led>
      <led Name="Plain" copy-of="Base"><max-reasonable-current value="-"/><binning-temperature value="-"/></led>
    </leds><tags><tag name="t1"/></tags></library>)");
    const TLedData *base = lib->FindLED(u"Base");
    const TLedData *copy = lib->FindLED(u"Copy");
    ASSERT_TRUE(copy);
    // Names, full name and added date are not inherited.
    EXPECT_EQ(copy->Names, QStringList { "Copy" });
    EXPECT_EQ(copy->FullName, QStringLiteral("Copy"));
    // 0 means no date, as it does for LEDs whose date fails to parse.
    EXPECT_EQ(copy->AddedDate, 0);
    EXPECT_EQ(base->AddedDate, Day(2020, 1, 1));
    EXPECT_EQ(copy->FluxMultiplier, 0.5f);
    EXPECT_EQ(copy->BinningTemperature, 85.0f);
    EXPECT_EQ(copy->MaxReasonableCurrent, 700);
    EXPECT_EQ(copy->Units, QStringLiteral("cd"));
    EXPECT_EQ(copy->Url, QStringLiteral("http://x"));
    EXPECT_EQ(copy->PngPicture, QStringLiteral("p.png"));
    EXPECT_EQ(copy->CurveLuxAngle, QStringLiteral("la.spl"));
    EXPECT_EQ(copy->CurveVoltageTemp, QStringLiteral("vt.spl"));
    // Mode linear reads as 1; the fields test below shows that multiply reads as 2.
    EXPECT_EQ(copy->VoltageTempMode, 1);
    EXPECT_EQ(copy->VoltageTempK, -2.5f);
    EXPECT_EQ(copy->VoltageTempT, 30.0f);
    // The tags section follows the LEDs in the file, yet t1 still resolves for the inherited tags.
    EXPECT_EQ(copy->Tags.size(), 1u);
    // Colour images add to the source's list, while the source itself keeps only its one.
    EXPECT_EQ(copy->ColorBinsImages, QStringList({ "c1.png", "c2.png" }));
    EXPECT_EQ(base->ColorBinsImages, QStringList { "c1.png" });
    // Own bins, inherited limits 20 and 30: only y (25) lies within them.
    EXPECT_NE(copy->Bins, base->Bins);
    EXPECT_THAT(KnownFlags(*copy), ElementsAre(false, true, false));

    const TLedData *plain = lib->FindLED(u"Plain");
    // With no bins of its own, Plain shares Base's table rather than a copy of it.
    EXPECT_EQ(plain->Bins, base->Bins);
    // The value "-" keeps the inherited number instead of raising a conversion error.
    EXPECT_EQ(plain->MaxReasonableCurrent, 700);
    EXPECT_EQ(plain->BinningTemperature, 85.0f);
}

TEST(QuarvelLibrary, AbortingErrors)
{
    // A copy-of naming an LED defined later fails, so a source must appear before its copies.
    EXPECT_EQ(LoadError(R"(<library><leds>
        <led Name="A" copy-of="B"/><led Name="B"><bins><bin name="x" value="1"/></bins></led></leds></library>)"),
        QStringLiteral("LED declared as B, but source not found"));
    EXPECT_EQ(LoadError(R"(<library><leds><led Name="A"><bins reference="nope"/></led></leds></library>)"),
        QStringLiteral("A - binning not found"));
    // An LED with neither bins nor copy-of aborts the load.
    EXPECT_EQ(LoadError(R"(<library><leds><led Name="A"><units value="lm"/></led></leds></library>)"),
        QStringLiteral("No binning found : A"));
    // Bins library tables are read before the LEDs, whatever the file order.
    EXPECT_EQ(LoadError(R"(<library><leds><led Name="A"><bins reference="T"/></led></leds>
        <bins-library><library id="T"><bins><bin name="x" value="1"/></bins></library></bins-library></library>)"),
        QString());

    // Each document has a number that is missing or unreadable: a word, an absent value, a missing
    // T for the voltage curve, a value with two points, a range without a high edge, and a library
    // bin without a value. Each must throw EConvertError rather than load a default.
    const char *badNumbers[] = {
        R"(<r><leds><led Name="A"><flux-multiplier value="x"/><bins><bin name="a" value="1"/></bins></led></leds></r>)",
        R"(<r><leds><led Name="A"><flux-multiplier/><bins><bin name="a" value="1"/></bins></led></leds></r>)",
        R"(<r><leds><led Name="A"><binning-temperature value="warm"/><bins><bin name="a" value="1"/></bins></led></leds></r>)",
        R"(<r><leds><led Name="A"><curve-voltage-temp mode="linear" k="1"/><bins><bin name="a" value="1"/></bins></led></leds></r>)",
        R"(<r><leds><led Name="A"><bins><bin name="a" value="1..2"/></bins></led></leds></r>)",
        R"(<r><leds><led Name="A"><bins values-type="range"><bin name="a" low="1"/></bins></led></leds></r>)",
        R"(<r><bins-library><library id="T"><bins><bin name="a"/></bins></library></bins-library></r>)",
    };
    for (const char *xml : badNumbers)
        EXPECT_THROW(LoadLib(xml), EConvertError) << xml;

    // What was read before the error stays, and can be found.
    TXMLDoc doc;
    doc.LoadFromString(
        uR"(<library><leds><led Name="A"><synonym value="A2"/><bins><bin name="x" value="1"/></bins></led>
        <led Name="B" copy-of="A"/><led Name="C"><flux-multiplier value="?"/></led></leds></library>)");
    TQuarvelLibrary lib;
    // C fails on its flux multiplier after A and its copy B were read.
    EXPECT_THROW(lib.Load(doc), EConvertError);
    // The failing LED C is not kept; A and B remain.
    ASSERT_EQ(lib.LedLibrary.Count(), 2);
    // Look-ups by synonym and by name both work on the partly loaded library.
    EXPECT_EQ(lib.FindLED(u"a2"), &lib.LedLibrary.Leds[0]);
    EXPECT_EQ(lib.FindLED(u"b"), &lib.LedLibrary.Leds[1]);
}

TEST(QuarvelLibrary, LedFieldsAndSynonyms)
{
    // The first LED has a Cyrillic name, synonyms with roles, a current with a unit suffix, and
    // repeated elements where the later one counts. The second LED reuses a synonym of the first.
    auto lib = LoadLib(R"(<library><leds>
      <led Name="Светодиод-1">
        <synonym value="SD1" using-as="id  full"/>
        <synonym value="sd one" using-as="in-group"/>
        <max-reasonable-current value="12mA"/>
        <curve-voltage-temp filename="a.spl" mode="multiply"/>
        <curve-voltage-temp filename="b.spl" mode="unknown"/>
        <units value="lm"/><units value="mcd"/>
        <bins><bin name="a" value="1"/></bins>
      </led>
      <led Name="Second"><synonym value="SD1"/><bins><bin name="a" value="1"/></bins></led>
    </leds></library>)");
    const TLedData *led = &lib->LedLibrary.Leds[0];
    // Names lists the main name and then each synonym in document order.
    EXPECT_EQ(led->Names, QStringList({ "Светодиод-1", "SD1", "sd one" }));
    // using-as takes roles separated by spaces, here id and full, and the double space between
    // them is accepted.
    EXPECT_EQ(led->Id, QStringLiteral("SD1"));
    EXPECT_EQ(led->FullName, QStringLiteral("SD1"));
    EXPECT_EQ(led->InGroupName, QStringLiteral("sd one"));
    // 12mA does not read as a number, so 0 is stored and no error is raised.
    EXPECT_EQ(led->MaxReasonableCurrent, 0);
    // The later curve file replaces the earlier one.
    EXPECT_EQ(led->CurveVoltageTemp, QStringLiteral("b.spl"));
    EXPECT_EQ(led->VoltageTempMode, 2); // an unknown mode keeps the earlier one
    EXPECT_EQ(led->Units, QStringLiteral("mcd"));
    // Defaults when the elements are absent: multiplier 1, binning temperature 25 and
    // voltage-temperature T 25.
    EXPECT_EQ(led->FluxMultiplier, 1.0f);
    EXPECT_EQ(led->BinningTemperature, 25.0f);
    EXPECT_EQ(led->VoltageTempT, 25.0f);

    // Cyrillic without regard to case; the last LED for FindLED, the first for FindByName.
    EXPECT_EQ(lib->FindLED(u"СВЕТОДИОД-1"), led);
    EXPECT_TRUE(led->HasName(u"SD ONE"));
    EXPECT_EQ(lib->FindLED(u"sd1"), &lib->LedLibrary.Leds[1]);
    EXPECT_EQ(lib->LedLibrary.FindByName(u"sd1"), led);
    // A partial name finds nothing.
    EXPECT_EQ(lib->FindLED(u"SD"), nullptr);
}

TEST(QuarvelLibrary, EightBitNames)
{
    // A character Windows-1251 lacks reads "?", as in an 8-bit string; look-ups
    // that take 8-bit names reduce their argument the same way.
    auto lib
        = LoadLib(R"(<library><leds><led Name="LED✓"><bins><bin name="a" value="1"/></bins></led></leds></library>)");
    const TLedData *led = &lib->LedLibrary.Leds[0];
    EXPECT_EQ(led->Name, QStringLiteral("LED✓"));
    // Name keeps the full text, while Names holds only the reduced 8-bit form.
    EXPECT_EQ(led->Names, QStringList { "LED?" });
    EXPECT_EQ(lib->FindLED(u"led✓"), led);
    EXPECT_TRUE(led->HasName(u"LED✓"));
    // FindByName compares the name as given, so only the reduced form finds the LED.
    EXPECT_EQ(lib->LedLibrary.FindByName(u"LED✓"), nullptr);
    EXPECT_EQ(lib->LedLibrary.FindByName(u"LED?"), led);
}

TEST(QuarvelLibrary, TagsLinksAndLedTags)
{
    std::unique_ptr<TQuarvelLibrary> lib;
    // The messages about unknown tag names are written only under a debugger, so the load runs
    // inside Diagnostics.
    const std::string diagnostics = Diagnostics([&] {
        lib = LoadLib(R"(<library>
          <tags>
            <tag name="white" caption="Белый" image="w"/>
            <tag-group name="Size"><tag name="big" includes="white;;Self;nothing"/><tag name="self" includes="self"/></tag-group>
            <tag-group name="Power" caption="Мощность"><tag name="power" includes="BIG"/></tag-group>
          </tags>
          <leds>
            <led Name="A"><tags value="power;;WHITE"/><bins><bin name="a" value="1"/></bins></led>
            <led Name="B"><tags value="big; white"/><bins><bin name="a" value="1"/></bins></led>
            <led Name="C" copy-of="A"><tags value="self"/></led>
            <led Name="D"><tags value="white;big;big"/><bins><bin name="a" value="1"/></bins></led>
          </leds></library>)");
    });
    const TTagsLibrary &tags = lib->TagsLibrary;
    // Tags are numbered across groups in document order: white 0, big 1, self 2, power 3.
    ASSERT_EQ(tags.Tags.size(), 4u);
    ASSERT_EQ(tags.TagGroups.size(), 2u);
    // A group without a caption uses its name.
    EXPECT_EQ(tags.TagGroups[0].Caption, QStringLiteral("Size"));
    EXPECT_EQ(tags.TagGroups[1].Caption, QStringLiteral("Мощность"));
    // A tag outside any group has group -1.
    EXPECT_EQ(tags.Tags[0].Group, -1);
    EXPECT_EQ(tags.Tags[0].Caption, QStringLiteral("Белый"));
    EXPECT_EQ(tags.Tags[0].Image, QStringLiteral("w"));
    EXPECT_EQ(tags.Tags[1].Group, 0);
    // A tag without a caption uses its name.
    EXPECT_EQ(tags.Tags[1].Caption, QStringLiteral("big"));
    EXPECT_EQ(tags.Tags[3].Index, 3);
    EXPECT_EQ(tags.Tags[3].Group, 1);
    // "Self" names the tag "self" (index 2), which may not link to itself.
    EXPECT_THAT(tags.Tags[1].Links, ElementsAre(0, 2));
    // self lists only itself, which gives no link and writes a diagnostic.
    EXPECT_TRUE(tags.Tags[2].Links.empty());
    // BIG matches big without regard to case.
    EXPECT_THAT(tags.Tags[3].Links, ElementsAre(1));
    EXPECT_EQ(tags.FindTag(u"POWER"), 3);
    EXPECT_EQ(tags.FindTag(u"none"), -1);

    const auto tagList = [&](QStringView name) {
        std::vector<std::pair<int, bool>> result;
        for (const TLedTag &tag : lib->FindLED(name)->Tags)
            result.emplace_back(tag.TagIndex, tag.Implied);
        return result;
    };
    // power implies big (one level: big's own links are not followed); white is given.
    EXPECT_THAT(tagList(u"A"), ElementsAre(std::pair(0, false), std::pair(1, true), std::pair(3, false)));
    // " white" (leading space) is no tag; big's links come in as implied.
    EXPECT_THAT(tagList(u"B"), ElementsAre(std::pair(0, true), std::pair(1, false), std::pair(2, true)));
    // C's own tags replace those it would inherit from A rather than adding to them.
    EXPECT_THAT(tagList(u"C"), ElementsAre(std::pair(2, false)));
    // A given tag that another given tag includes is marked implied.
    EXPECT_THAT(
        tagList(u"D"), ElementsAre(std::pair(0, true), std::pair(1, false), std::pair(1, false), std::pair(2, true)));

    EXPECT_THAT(diagnostics, HasSubstr(" - Tag link for tag self with name self not found! - \n"));
    EXPECT_THAT(diagnostics, HasSubstr(" - Tag link for tag big with name nothing not found! - \n"));
    // The reported name keeps its leading space, which is why no tag matched it.
    EXPECT_THAT(diagnostics, HasSubstr(" - Tag for LED B with name  white not found! - \n"));
}

TEST(QuarvelLibrary, AddedDates)
{
    std::unique_ptr<TQuarvelLibrary> lib;
    const std::string diagnostics = Diagnostics([&] {
        // Besides one valid date, there are an impossible day, a string one digit short, letters
        // in the day field, and an invalid date that follows a valid one.
        lib = LoadLib(R"(<library><leds>
          <led Name="Good"><added date="15022010"/><bins><bin name="a" value="1"/></bins></led>
          <led Name="NoDay"><added date="31022010"/><bins><bin name="a" value="1"/></bins></led>
          <led Name="Short"><added date="1502201"/><bins><bin name="a" value="1"/></bins></led>
          <led Name="Text"><added date="xx022010"/><bins><bin name="a" value="1"/></bins></led>
          <led Name="Kept"><added date="01012001"/><added date="00012001"/><bins><bin name="a" value="1"/></bins></led>
        </leds></library>)");
    });
    EXPECT_EQ(lib->FindLED(u"Good")->AddedDate, 40224); // 15 February 2010
    // An impossible day gives 0 and writes a diagnostic.
    EXPECT_EQ(lib->FindLED(u"NoDay")->AddedDate, 0);
    // A string of the wrong length gives 0 without a diagnostic, as the last check confirms.
    EXPECT_EQ(lib->FindLED(u"Short")->AddedDate, 0);
    EXPECT_EQ(lib->FindLED(u"Text")->AddedDate, 0);
    // The second, invalid added element does not clear the date from the first.
    EXPECT_EQ(lib->FindLED(u"Kept")->AddedDate, Day(2001, 1, 1));
    EXPECT_THAT(diagnostics, HasSubstr(" - SetAddDate \"31022010\": Invalid argument to date encode - \n"));
    // Letters in the day field report the integer conversion message.
    EXPECT_THAT(diagnostics, HasSubstr(" - SetAddDate \"xx022010\": 'xx' is not a valid integer value - \n"));
    EXPECT_THAT(diagnostics, HasSubstr(" - SetAddDate \"00012001\": Invalid argument to date encode - \n"));
    EXPECT_THAT(diagnostics, testing::Not(HasSubstr("1502201\"")));
}

namespace {

// Shared data for the group tests. Two ordinary groups surround one whose only item matches no
// LED. The news group lists c but is filled from added dates, and a favourites group lists a. The
// LEDs' added dates fall on both sides of the news window.
const char *kGroupsXml = R"(<library>
  <groups>
    <group name="First"><led name="a"/><led name="B-syn"/><led name="missing"/></group>
    <group name="Fresh" special="NEWS"><led name="c"/></group>
    <group name="Empty"><led name="nobody"/></group>
    <group name="Third"><led name="C"/><led name="b"/><led name="d" favorite="yes"/></group>
    <group name="Fav" special="favorites"><led name="a"/></group>
  </groups>
  <leds>
    <led Name="A"><added date="01032024"/><bins><bin name="x" value="1"/></bins></led>
    <led Name="B"><synonym value="B-syn" using-as="id"/><added date="10032024"/><bins><bin name="x" value="1"/></bins></led>
    <led Name="C"><added date="10032024"/><bins><bin name="x" value="1"/></bins></led>
    <led Name="D"><added date="20032024"/><bins><bin name="x" value="1"/></bins></led>
    <led Name="E"><added date="05032024"/><bins><bin name="x" value="1"/></bins></led>
    <led Name="F"><added date="01012024"/><bins><bin name="x" value="1"/></bins></led>
    <led Name="Lone"><bins><bin name="x" value="1"/></bins></led>
  </leds></library>)";

// Item names are returned as written in the group, not as LED names.
QStringList ItemNames(const TGroup &group)
{
    QStringList result;
    for (const TGroupItem &item : group.Items)
        result.append(item.Name);
    return result;
}

} // namespace

TEST(QuarvelLibrary, GroupsIndexesAndNews)
{
    // Fixing today makes the news window independent of the real clock; it is reset right after
    // loading.
    SetLibraryTodayForTesting(Day(2024, 3, 31));
    auto lib = LoadLib(kGroupsXml);
    SetLibraryTodayForTesting(std::nullopt);

    const auto &groups = lib->GroupLibrary.Groups;
    ASSERT_EQ(groups.size(), 5u);
    // Special groups get fixed names whatever their name attribute says, and the special value
    // matches without regard to case.
    EXPECT_EQ(groups[1]->Name, QStringLiteral("News"));
    EXPECT_EQ(groups[1]->Special, TGroup::News);
    EXPECT_EQ(groups[4]->Name, QStringLiteral("Favorites"));
    EXPECT_EQ(groups[4]->Special, TGroup::Favorites);
    // The favourites group keeps the item it lists.
    EXPECT_EQ(ItemNames(*groups[4]), QStringList { "a" });

    // Added after 1 March 2024, newest first, at most 4, by Id. B and C share a
    // date: the exchange sort moves D to the front by swapping it with B, so C
    // comes before B.
    EXPECT_EQ(ItemNames(*groups[1]), QStringList({ "D", "C", "B-syn", "E" }));
    // News items all go to OtherItems.
    EXPECT_TRUE(groups[1]->FavoriteItems.empty());
    EXPECT_EQ(groups[1]->OtherItems.size(), 4u);

    // Without any favourite flag every item is a favourite.
    EXPECT_EQ(groups[0]->FavoriteItems.size(), 3u);
    ASSERT_EQ(groups[3]->FavoriteItems.size(), 1u);
    // In Third only d is flagged favorite, so C and b are the others.
    EXPECT_EQ(groups[3]->FavoriteItems[0], &groups[3]->Items[2]);
    EXPECT_EQ(groups[3]->OtherItems.size(), 2u);

    // "Empty" still takes number 1; special groups take none.
    const auto index = [&](QStringView name) { return lib->FindLED(name)->GroupIndex; };
    // A and B (through B-syn) are in group 0, and C and D are in Third, number 2. E appears only
    // in News, which gives no number.
    EXPECT_EQ(index(u"A"), 0);
    EXPECT_EQ(index(u"B"), 0);
    EXPECT_EQ(index(u"C"), 2);
    EXPECT_EQ(index(u"D"), 2);
    EXPECT_EQ(index(u"E"), -1);
    // An LED in no group gets -1.
    EXPECT_EQ(index(u"Lone"), -1);
}

TEST(QuarvelLibrary, NewsUsesTheClockAndTheWindow)
{
    // Without an override, LibraryToday is the current date on the same day scale.
    EXPECT_EQ(
        LibraryToday(), Day(QDate::currentDate().year(), QDate::currentDate().month(), QDate::currentDate().day()));
    // 30 days before 31 March is 1 March: an LED added that day is no longer news.
    SetLibraryTodayForTesting(Day(2024, 3, 31));
    // A news group lists no items, and the LEDs fall on the window's edge, inside it, and in the
    // future.
    auto lib = LoadLib(R"(<library><groups><group special="news"/></groups><leds>
        <led Name="Old"><added date="01032024"/><bins><bin name="x" value="1"/></bins></led>
        <led Name="New"><added date="02032024"/><bins><bin name="x" value="1"/></bins></led>
        <led Name="Future"><added date="01012030"/><bins><bin name="x" value="1"/></bins></led>
      </leds></library>)");
    SetLibraryTodayForTesting(std::nullopt);
    // A future date counts as news and comes first as the newest.
    EXPECT_EQ(ItemNames(*lib->GroupLibrary.Groups[0]), QStringList({ "Future", "New" }));
}

TEST(QuarvelLibrary, Neighbours)
{
    auto lib = LoadLib(kGroupsXml);
    struct Case
    {
        const char16_t *name;
        const char *prev;
        const char *next;
    };
    // Items in order: a, B-syn, missing, nobody, C, b, d (news and favourites skipped).
    const Case cases[] = {
        { u"A", "", "B-syn" }, // first item of the first group
        { u"b", "a", "d" }, // first and last items standing for B
        { u"B-SYN", "a", "d" }, { u"C", "nobody", "b" }, { u"D", "b", "" }, // last item of the last ordinary group
        { u"E", "", "" }, // in no ordinary group
        { u"missing", "", "" }, // no such LED
    };
    EXPECT_EQ(lib->MissingGroupLeds(), 2); // "missing" and "nobody"
    for (const Case &c : cases) {
        // Both functions return item names as written, for example B-syn rather than B.
        EXPECT_EQ(lib->PrevLEDName(c.name), QString::fromUtf8(c.prev)) << QString::fromUtf16(c.name).toStdString();
        EXPECT_EQ(lib->NextLEDName(c.name), QString::fromUtf8(c.next)) << QString::fromUtf16(c.name).toStdString();
    }
}

TEST(QuarvelLibrary, FuzzyFind)
{
    // The names share prefixes: AB-1, a longer AB-1 R5 whose synonym is ab-1, AB-12, and XY with a
    // longer synonym.
    auto lib = LoadLib(R"(<library><leds>
      <led Name="AB-1"><bins><bin name="x" value="1"/></bins></led>
      <led Name="AB-1 R5"><synonym value="ab-1"/><bins><bin name="x" value="1"/></bins></led>
      <led Name="AB-12"><bins><bin name="x" value="1"/></bins></led>
      <led Name="XY"><synonym value="XYZ-77"/><bins><bin name="x" value="1"/></bins></led>
    </leds></library>)");
    const auto &leds = lib->LedLibrary.Leds;
    struct Case
    {
        const char16_t *text;
        bool prefix;
        int led; // -1: none
        // Number of characters of the text taken as matched.
        int length;
    };
    const Case cases[] = {
        { u"ab-1", true, 0, 4 }, // exact: the first LED in library order
        { u"AB-1 R5 white", true, 1, 7 }, // the longest name followed by a space
        { u"AB-1 R6 white", true, 0, 4 },
        { u"AB-1 R6 white", false, 1, 4 }, // no prefix pass: "ab1" + "r" in order; "AB-1 R5" scores 4 first
        { u"ab12", true, 2, 4 }, // letters and digits in order
        { u"xyz7", true, 3, 4 },
        { u"x y z", false, 3, 3 },
        { u"xy7", true, 3, 3 },
        { u"ab", true, -1, 0 }, // best score 2
        { u"qq-77", true, -1, 0 },
        { u"", true, -1, 0 },
    };
    for (const Case &c : cases) {
        // length starts at -1 to show that every call writes it; failed searches write 0.
        int length = -1;
        const TLedData *found = lib->LedLibrary.FindLEDFuzzy(c.text, c.prefix, length);
        const std::string label = QString::fromUtf16(c.text).toStdString();
        // Cases name LEDs by their position in the library, and results are compared by address.
        EXPECT_EQ(found, c.led < 0 ? nullptr : &leds[size_t(c.led)]) << label;
        EXPECT_EQ(length, c.length) << label;
    }
}

TEST(QuarvelLibrary, AuthorDiagnosticsOnlyUnderDebugger)
{
    // The document holds mistakes that do not stop loading: a tag group and a tag repeated in
    // another case, a group item with no LED, a news group that lists an item, a synonym repeated
    // in another case, and bins references with and without limit attributes.
    const char *xml = R"(<library>
      <tags><tag-group name="G"/><tag-group name="g"/><tag name="T"/><tag name="t"/></tags>
      <bins-library><library id="S"><bins><bin name="x" value="1"/></bins></library></bins-library>
      <groups><group name="Grp"><led name="A"/><led name="ghost"/></group><group special="news"><led name="n"/></group></groups>
      <leds>
        <led Name="A"><synonym value="Dup"/><bins reference="S"/></led>
        <led Name="B"><synonym value="dup"/><bins reference="s" known="all"/></led>
        <led Name="C"><bins reference="S" highest-known="x"/></led>
      </leds></library>)";
    const std::string text = Diagnostics([&] { LoadLib(xml); });
    // The whole capture is compared, so the count and order of messages matter. Only A's
    // reference, which has no limit attributes, is reported. The news group's listed item writes
    // nothing.
    EXPECT_EQ(text,
        " - Reference w/o range : A - \n"
        " - Tag group Name duplicate: \"G\" - \n"
        " - Tag Name duplicate: \"T\" - \n"
        " - NOT FOUND LED in Group Grp named ghost - \n"
        " - LED NAME DUPLICATE Dup - \n");

    // With the debugger reported absent, the same load writes nothing.
    Platform::SetDebuggerPresentForTesting(false);
    testing::internal::CaptureStderr();
    LoadLib(xml);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    Platform::SetDebuggerPresentForTesting(std::nullopt);
}

TEST(QuarvelLibrary, CommentBesideTheDocumentElement)
{
    // The comment keeps the document element from being hoisted into the root.
    TXMLDoc doc;
    // A comment before the document element gives the parser two top-level nodes, so the document
    // itself has no name.
    doc.LoadFromString(u"<!-- generated --><library><leds><led Name=\"A\"><bins><bin name=\"x\" "
                       u"value=\"1\"/></bins></led></leds></library>");
    ASSERT_TRUE(doc.Name.isEmpty());
    ASSERT_EQ(doc.ChildCount(), 2);
    TQuarvelLibrary lib;
    // Load still finds the library element among the children.
    lib.Load(doc);
    EXPECT_EQ(lib.LedLibrary.Count(), 1);
}

TEST(QuarvelLibrary, LargeLibraryFirstAndLastMatches)
{
    // Many LEDs sharing names: the index must give the same first and last matches as a scan.
    QString xml = QStringLiteral("<library><leds>");
    // 300 LEDs each take one of seven family synonyms, so every family name occurs 42 or 43 times.
    for (int i = 0; i < 300; ++i)
        xml += QStringLiteral(
            "<led Name=\"L%1\"><synonym value=\"Family%2\"/><bins><bin name=\"x\" value=\"1\"/></bins></led>")
                   .arg(i)
                   .arg(i % 7);
    xml += QStringLiteral("</leds></library>");
    TXMLDoc doc;
    doc.LoadFromString(xml);
    TQuarvelLibrary lib;
    lib.Load(doc);
    for (int f = 0; f < 7; ++f) {
        const QString name = QStringLiteral("FAMILY%1").arg(f);
        const TLedData *first = nullptr, *last = nullptr;
        // The expected first and last matches come from a linear scan with HasName.
        for (const TLedData &led : lib.LedLibrary.Leds) {
            if (led.HasName(name)) {
                first = first ? first : &led;
                last = &led;
            }
        }
        // FindByName gives the first match and FindLED the last.
        EXPECT_EQ(lib.LedLibrary.FindByName(name), first);
        EXPECT_EQ(lib.FindLED(name), last);
    }
}

TEST(QuarvelLibrary, GlobalLibraryIsCreatedOnce)
{
    TXMLDoc doc;
    doc.LoadFromString(
        u"<library><leds><led Name=\"G\"><bins><bin name=\"x\" value=\"1\"/></bins></led></leds></library>");
    // Expects that no earlier test in this process has created the global library.
    EXPECT_FALSE(IsGlobalLibraryCreated());
    CreateGlobalLibrary(doc);
    ASSERT_TRUE(IsGlobalLibraryCreated());
    TQuarvelLibrary *first = GlobalLibrary;
    TXMLDoc other;
    other.LoadFromString(u"<library/>");
    // A second creation is ignored, and the pointer stays the one made from the first document.
    CreateGlobalLibrary(other);
    EXPECT_EQ(GlobalLibrary, first);
    // The LED from the first document is still found, without regard to case.
    EXPECT_TRUE(GlobalLibrary->FindLED(u"g"));
}
