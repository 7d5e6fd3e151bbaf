/*
 * Tests ParseLedLine, which reads a typed line of count*, name, bin, current and temperature into
 * a TLedRecord and binds the work LED to what it finds. Before each test, a fixture writes a small
 * library and its curve files into a temporary folder and only then creates the work LED. It
 * destroys that LED before the global data is reset. Each case checks the parsed values together
 * with the flags that say whether a part was given, taken by default, clamped to the LED's range
 * or in error.
 */
#include "model/LEDClass.h"
#include "support/TempDir.h"
#include "support/TestData.h"
#include "windows/LedRecordParser.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failures.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// "Star LED": bins up to R2 with Q5 the highest known, 20..500 mA, nominal
// 350 mA, -40..125 °C. "Fine": 20.4..300.7 mA, no flux–temperature curve.
// "Bare": no bin that can be the default one.
const char *const ParserLibrary = R"(<library>
  <leds>
    <led Name="Star LED"><synonym value="Star"/>
      <curve-lux-current filename="curves\fi.spl"/>
      <curve-lux-temp filename="curves\ft.spl"/>
      <bins highest-known="Q5">
        <bin name="P4" value="80"/><bin name="Q5" value="100"/><bin name="R2" value="120"/>
      </bins>
    </led>
    <led Name="Fine">
      <curve-lux-current filename="curves\fine.spl"/>
      <bins><bin name="A1" value="50"/><bin name="A2" value="60"/></bins>
    </led>
    <led Name="Bare"><curve-lux-current filename="curves\fi.spl"/><bins><bin name="N" value="-1"/></bins></led>
  </leds>
</library>)";

class LedRecordParser : public testing::Test
{
protected:
    void SetUp() override
    {
        // The current curves run from 20 to 500 mA for Star LED and Bare, and from 20.4 to 300.7
        // mA for Fine. The temperature curve runs from -40 to 125 °C, and only Star LED refers to
        // it.
        OpenTestData(FDir,
            { { QStringLiteral("bins.xml"), ParserLibrary },
                { QStringLiteral("curves\\fi.spl"), CurveFile({ { 20, 10 }, { 350, 100 }, { 500, 130 } }) },
                { QStringLiteral("curves\\fine.spl"), CurveFile({ { 20.4, 10 }, { 100.2, 100 }, { 300.7, 200 } }) },
                { QStringLiteral("curves\\ft.spl"), CurveFile({ { -40, 1.1 }, { 25, 1.0 }, { 125, 0.72 } }) } });
        FWork = std::make_unique<TLED>();
    }
    void TearDown() override
    {
        FWork.reset(); // it borrows library records
        // Clears the opened library so the next test starts from its own files.
        ResetGlobalDataForTesting();
    }

    // Uses a new record for each call, so no field from an earlier parse carries over. The same
    // FWork is rebound on each call.
    TLedRecord Parse(const char *line)
    {
        TLedRecord record;
        ParseLedLine(QString::fromUtf8(line), *FWork, record);
        return record;
    }

    TempDir FDir;
    std::unique_ptr<TLED> FWork; // after the data is open
};

} // namespace

TEST_F(LedRecordParser, EmptyLineFindsNothingWithoutError)
{
    // Blank input is not an error, and the count stays at 1.
    for (const char *line : { "", "   " }) {
        const TLedRecord record = Parse(line);
        EXPECT_FALSE(RecordFound(record)) << line;
        EXPECT_FALSE(record.Error) << line;
        EXPECT_EQ(record.LedCount, 1);
    }
    // Text that names no LED sets Error.
    const TLedRecord unknown = Parse("zz");
    EXPECT_FALSE(RecordFound(unknown));
    EXPECT_TRUE(unknown.Error);
}

TEST_F(LedRecordParser, NameAloneGivesDefaultBinAndNominalCurrent)
{
    // Matching ignores letter case and surrounding spaces, while Name and Ident take the library's
    // spelling.
    const TLedRecord record = Parse("  star led ");
    EXPECT_TRUE(RecordFound(record));
    EXPECT_TRUE(RecordHasBin(record));
    EXPECT_EQ(record.Name, QStringLiteral("Star LED"));
    EXPECT_EQ(record.Ident, QStringLiteral("Star LED"));
    // Q5 comes from highest-known, not from the top bin R2.
    EXPECT_EQ(record.BinName, QStringLiteral("Q5"));
    EXPECT_TRUE(record.BinDefault);
    EXPECT_FALSE(record.BinGiven);
    EXPECT_EQ(record.Current, 350);
    EXPECT_TRUE(record.CurrentNominal);
    EXPECT_FALSE(record.CurrentGiven);
    // The range comes from the ends of the current curve, 20 and 500. Temp stays at -1000, the
    // same value a reset record holds, because no temperature is given.
    EXPECT_EQ(record.CurrentMin, 20);
    EXPECT_EQ(record.CurrentMax, 500);
    EXPECT_EQ(record.Temp, -1000);
    EXPECT_FALSE(record.Error);
    // The work LED is bound to the LED and its default bin.
    EXPECT_EQ(FWork->Ident(), QStringLiteral("Star LED"));
    EXPECT_EQ(FWork->BinName(), QStringLiteral("Q5"));
}

TEST_F(LedRecordParser, CountPrefix)
{
    struct TCase
    {
        const char *Line;
        int Count;
        bool Found;
    };
    // A count of 0* is read as 1. A number without * is not a count, so "3 Star LED" names no LED.
    for (const TCase &c :
        { TCase { "3*Star LED", 3, true }, TCase { "3* Star LED q5", 3, true }, TCase { "0*Star LED", 1, true },
            TCase { "12*Fine", 12, true }, TCase { "*Star LED", 1, true }, TCase { "3 Star LED", 1, false } }) {
        const TLedRecord record = Parse(c.Line);
        EXPECT_EQ(record.LedCount, c.Count) << c.Line;
        EXPECT_EQ(RecordFound(record), c.Found) << c.Line;
    }
    // A leading "*" is no count; the loose search still finds the name behind it.
    // The bin after a count and a space is still read as the bin.
    EXPECT_EQ(Parse("3* Star LED q5").BinName, QStringLiteral("Q5"));
    EXPECT_TRUE(Parse("3* Star LED q5").BinGiven);
}

TEST_F(LedRecordParser, Bins)
{
    struct TCase
    {
        const char *Line;
        const char *Bin;
        bool Default;
        bool Error;
    };
    // An asterisk asks for the default bin explicitly, so BinGiven is set and BinDefault is not.
    // Bin names ignore case and dashes, and the synonym Star finds Star LED.
    for (const TCase &c : { TCase { "Star LED *", "Q5", false, false }, TCase { "Star LED q5", "Q5", false, false },
             TCase { "Star LED Q-5", "Q5", false, false }, TCase { "Star LED r2", "R2", false, false },
             TCase { "Star p4", "P4", false, false }, TCase { "Star LED X9", "", false, true },
             TCase { "Bare", "", true, false }, TCase { "Bare *", "", false, true } }) {
        // Bare has no bin that can be the default: on its own it gets no bin and no error, but
        // asking for the default with * is an error.
        const TLedRecord record = Parse(c.Line);
        EXPECT_TRUE(RecordFound(record)) << c.Line;
        EXPECT_EQ(record.BinName, QString::fromLatin1(c.Bin)) << c.Line;
        EXPECT_EQ(record.BinDefault, c.Default) << c.Line;
        EXPECT_EQ(record.BinGiven, !c.Default) << c.Line;
        EXPECT_EQ(record.Error, c.Error) << c.Line;
    }
    // A bin of another LED is not found.
    EXPECT_TRUE(Parse("Fine Q5").Error);
    // The LED is found, but an unknown bin leaves the record without a bin.
    EXPECT_FALSE(RecordHasBin(Parse("Star LED X9")));
}

TEST_F(LedRecordParser, CurrentIsWholeAndKeptInRange)
{
    struct TCase
    {
        const char *Line;
        int Current;
        bool Given;
        bool Clamped;
        bool Error;
    };
    // Non-integer or non-numeric currents are errors and leave the nominal 350 with CurrentGiven
    // false.
    for (const TCase &c : {
             // Out-of-range currents are clamped to the ends, so 700 becomes 500 and both 2 and -5
             // become 20. A value too large for an int also ends at 500, while +20 sits exactly at
             // the end and is not clamped.
             TCase { "Star LED q5 700", 500, true, true, false },
             TCase { "Star LED q5 2", 20, true, true, false },
             TCase { "Star LED q5 +20", 20, true, false, false },
             TCase { "Star LED q5 -5", 20, true, true, false },
             TCase { "Star LED q5 99999999999", 500, true, true, false },
             TCase { "Star LED * 350", 350, true, false, false },
             TCase { "Fine A1 2", 21, true, true, false },
             TCase { "Fine A1 400", 300, true, true, false },
             TCase { "Star LED q5 350.5", 350, false, false, true },
             TCase { "Star LED q5 350,5", 350, false, false, true },
             TCase { "Star LED q5 abc", 350, false, false, true },
             TCase { "Star LED q5 -", 350, false, false, true },
         }) {
        const TLedRecord record = Parse(c.Line);
        EXPECT_EQ(record.Current, c.Current) << c.Line;
        EXPECT_EQ(record.CurrentGiven, c.Given) << c.Line;
        EXPECT_EQ(record.CurrentNominal, !c.Given) << c.Line;
        EXPECT_EQ(record.CurrentClamped, c.Clamped) << c.Line;
        EXPECT_EQ(record.Error, c.Error) << c.Line;
    }
    const TLedRecord fine = Parse("Fine");
    // Fine's range of 20.4 to 300.7 shrinks to the whole milliamperes inside it, 21 to 300, so 2
    // clamps to 21 and 400 to 300.
    EXPECT_EQ(fine.CurrentMin, 21);
    EXPECT_EQ(fine.CurrentMax, 300);
    EXPECT_EQ(fine.Current, 100);
}

TEST_F(LedRecordParser, Temperature)
{
    struct TCase
    {
        const char *Line;
        int Temp;
        bool Given;
        bool Clamped;
        bool Error;
    };
    for (const TCase &c : {
             // Text after the temperature is ignored, 200 clamps to 126, -60 clamps to -40, and a
             // non-integer temperature is an error.
             TCase { "Star LED q5 350 85", 85, true, false, false },
             TCase { "Star LED q5 350 200 and more", 126, true, true, false },
             TCase { "Star LED q5 350 -60", -40, true, true, false },
             TCase { "Star LED q5 350 8.5", -1000, false, false, true },
             // The current is broken: the temperature is not read.
             TCase { "Star LED q5 3.5 85", -1000, false, false, true },
             // Without a flux–temperature curve the temperature is ignored.
             TCase { "Fine A1 100 85", -1000, false, false, false },
             TCase { "Fine A1 100 hot", -1000, false, false, false },
         }) {
        const TLedRecord record = Parse(c.Line);
        EXPECT_EQ(record.Temp, c.Temp) << c.Line;
        EXPECT_EQ(record.TempGiven, c.Given) << c.Line;
        EXPECT_EQ(record.TempClamped, c.Clamped) << c.Line;
        EXPECT_EQ(record.Error, c.Error) << c.Line;
    }
}

TEST_F(LedRecordParser, ResetGivesTheInitialRecord)
{
    // Every optional part is given, so the reset has values and flags to clear.
    TLedRecord record = Parse("3*Star LED Q-5 700 200");
    ASSERT_TRUE(record.TempGiven);
    ResetLedRecord(record);
    EXPECT_EQ(record.LedCount, 1);
    EXPECT_TRUE(record.Name.isEmpty() && record.Ident.isEmpty() && record.BinName.isEmpty());
    // After a reset the current is -1, unlike the nominal 350 that parsing a name alone gives.
    EXPECT_EQ(record.Current, -1);
    EXPECT_EQ(record.Temp, -1000);
    EXPECT_FALSE(record.BinGiven || record.CurrentGiven || record.TempGiven || record.CurrentClamped
        || record.TempClamped || record.CurrentNominal || record.BinDefault || record.Error);
}
