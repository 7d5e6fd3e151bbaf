// The LED's thermal data as the library gives it: inherited through copy-of,
// overridden element by element, and malformed values listed instead of
// failing the load.

#include "library/QuarvelLibrary.h"
#include "library/XMLSimpleParse.h"
#include "model/LedThermal.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Four records: Source sets all four thermal elements, Copy overrides only the efficacy (written
// with a decimal comma), Bare sets none, and Broken copies Source but gives each element a value
// the tests expect to be rejected.
const char *const Library = R"(<library><leds>
  <led Name="Source"><bins><bin name="A" value="100"/></bins>
    <thermal-resistance value="6.5"/><max-junction-temperature value="150"/>
    <curves-temperature value="Solder-Point"/><radiation-efficacy value="310"/></led>
  <led Name="Copy" copy-of="Source"><radiation-efficacy value="335,5"/></led>
  <led Name="Bare"><bins><bin name="A" value="100"/></bins></led>
  <led Name="Broken" copy-of="Source"><thermal-resistance value="5 K/W"/>
    <max-junction-temperature value="20"/><curves-temperature value="case"/>
    <radiation-efficacy value="0"/></led>
</leds></library>)";

// Parses the text and loads a new library for each call, so no test sees another's state.
std::unique_ptr<TQuarvelLibrary> Load()
{
    TXMLDoc doc;
    doc.LoadFromString(QString::fromUtf8(Library));
    auto library = std::make_unique<TQuarvelLibrary>();
    library->Load(doc);
    return library;
}

} // namespace

TEST(LedThermal, ValuesInheritThroughCopyOfAndOverrideOneByOne)
{
    const auto library = Load();
    // FindLED looks records up by name, and FromRecord turns the record's elements into typed
    // values.
    const TLedThermal source = TLedThermal::FromRecord(library->FindLED(u"Source"));
    EXPECT_EQ(source.ThermalResistance, 6.5);
    EXPECT_EQ(source.MaxJunctionTemp, 150);
    EXPECT_EQ(source.CurvesAt, TLedThermal::TCurvesAt::SolderPoint);
    EXPECT_EQ(source.RadiationEfficacy, 310);
    EXPECT_TRUE(source.Problems.empty());

    // Copy lists only the efficacy, so the other three come from Source; "335,5" must read as
    // 335.5.
    const TLedThermal copy = TLedThermal::FromRecord(library->FindLED(u"Copy"));
    EXPECT_EQ(copy.ThermalResistance, 6.5);
    EXPECT_EQ(copy.MaxJunctionTemp, 150);
    EXPECT_EQ(copy.CurvesAt, TLedThermal::TCurvesAt::SolderPoint);
    EXPECT_EQ(copy.RadiationEfficacy, 335.5);

    // The same checks run for a record without thermal elements and for a null pointer, so
    // FromRecord must take null and give the defaults in both cases.
    for (const TLedData *none : { library->FindLED(u"Bare"), static_cast<const TLedData *>(nullptr) }) {
        const TLedThermal bare = TLedThermal::FromRecord(none);
        EXPECT_FALSE(bare.ThermalResistance);
        EXPECT_FALSE(bare.MaxJunctionTemp);
        EXPECT_EQ(bare.CurvesAt, TLedThermal::TCurvesAt::Junction);
        EXPECT_EQ(bare.RadiationEfficacy, TLedThermal::DefaultRadiationEfficacy);
        EXPECT_FALSE(bare.RadiationEfficacyGiven);
        EXPECT_TRUE(bare.Problems.empty());
    }
}

TEST(LedThermal, MalformedValuesAreProblemsAndTakeTheDefaults)
{
    const auto library = Load(); // loads despite them
    const TLedThermal broken = TLedThermal::FromRecord(library->FindLED(u"Broken"));
    // A malformed override does not fall back to Source's inherited 6.5 or 150; the value stays
    // unset.
    EXPECT_FALSE(broken.ThermalResistance);
    EXPECT_FALSE(broken.MaxJunctionTemp);
    EXPECT_EQ(broken.CurvesAt, TLedThermal::TCurvesAt::Junction);
    EXPECT_EQ(broken.RadiationEfficacy, TLedThermal::DefaultRadiationEfficacy);
    // Problems follow the order FromRecord reads the elements, not their order in the XML, where
    // curves-temperature comes before radiation-efficacy.
    ASSERT_EQ(broken.Problems.size(), 4u);
    EXPECT_EQ(broken.Problems[0].Element, QStringLiteral("thermal-resistance"));
    EXPECT_EQ(broken.Problems[0].Value, QStringLiteral("5 K/W"));
    EXPECT_EQ(broken.Problems[1].Element, QStringLiteral("max-junction-temperature"));
    EXPECT_EQ(broken.Problems[2].Element, QStringLiteral("radiation-efficacy"));
    EXPECT_EQ(broken.Problems[3].Element, QStringLiteral("curves-temperature"));
    EXPECT_EQ(broken.Problems[3].Value, QStringLiteral("case"));
}
