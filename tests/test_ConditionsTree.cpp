/*
 * Tests the tag leaf condition of the conditions tree: checking it against a tag environment and
 * the errors for a wrong one, its captions and groups, saving to XML and reading back, assignment,
 * and drawing with a crossed-out box when reversed. A separate table test traces how the cross-out
 * box is fitted into an image size.
 */
#include "conditions/ConditionsTree.h"
#include "library/QVContainer.h"
#include "library/XMLSimpleParse.h"
#include "support/TagLibrary.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using TagConditions = TagLibrarySuite;

// Heap-allocates a tag condition; the caller owns it, either through unique_ptr or by adding it to
// a container's Conditions.
TLEDTagCondition *Tag(int id, bool reversed = false)
{
    auto *c = new TLEDTagCondition;
    c->TagID = id;
    c->SetReversed(reversed);
    return c;
}

} // namespace

TEST_F(TagConditions, ImpliedTagsCountAndEnvironmentIsChecked)
{
    TLEDTagsEnvironment led;
    led.LedTags = { { WarmTag, false }, { WideTag, true } };
    std::unique_ptr<TLEDTagCondition> wide(Tag(WideTag));
    std::unique_ptr<TLEDTagCondition> cool(Tag(CoolTag));
    // Check succeeds for WideTag, listed with its flag set, and fails for CoolTag, which is not
    // listed at all.
    EXPECT_TRUE(wide->Check(&led));
    EXPECT_FALSE(cool->Check(&led));

    TCustomConditionEnvironment other;
    const struct
    {
        TCustomConditionEnvironment *Env;
        const char *Message;
    } errors[] = {
        { nullptr, "TLEDTagCondition: environment is nil" },
        { &other, "TLEDTagCondition: environment is not acceptable, it's real class is TCustomConditionEnvironment" },
    };
    // A null environment and one of the wrong class must each throw EConditionsError with its
    // exact message; reaching ADD_FAILURE means no exception came.
    for (const auto &e : errors) {
        try {
            wide->Check(e.Env);
            ADD_FAILURE() << e.Message;
        } catch (const EConditionsError &error) {
            EXPECT_EQ(error.Message(), QString::fromUtf8(e.Message));
        }
    }
}

TEST_F(TagConditions, CaptionsAndSubCategories)
{
    const struct
    {
        int Id;
        const char *Description;
        const char *SubCategory;
    } cases[] = {
        { CoolTag, "Холодный", "Тэги группы Цвет" },
        { WideTag, "Широкий", "Тэги группы Форма" },
        { LoneTag, "Одинокий", "Прочие тэги" },
        { 99, "", "Прочие тэги" },
    };
    // Id 99 is no known tag: its description is empty and it falls into the catch-all group.
    for (const auto &c : cases) {
        std::unique_ptr<TLEDTagCondition> tag(Tag(c.Id));
        EXPECT_EQ(tag->Description(), QString::fromUtf8(c.Description)) << c.Id;
        EXPECT_EQ(tag->SubCategory(), QString::fromUtf8(c.SubCategory)) << c.Id;
    }
    EXPECT_EQ(TLEDTagCondition::StaticClass().Caption(), QStringLiteral("Тэг"));
    EXPECT_EQ(TagHint(WarmTag), QStringLiteral("Тёплый (Цвет)"));
    std::unique_ptr<TLEDTagCondition> wide(Tag(WideTag));
    // A tag is drawn as a 50 by 16 image; the drawing test below centres it vertically in a
    // 20-pixel rect.
    EXPECT_EQ(wide->DrawWidth(), 50);
    EXPECT_EQ(wide->DrawHeight(), 16);
}

TEST_F(TagConditions, SavedWithTagIdAndAssigned)
{
    TConditionRoot root;
    auto *orNode = new TConditionOR;
    orNode->Conditions.Add(Tag(3));
    orNode->Conditions.Add(Tag(5));
    root.Conditions.Add(orNode);
    orNode->SetReversed(true);
    TXMLDoc doc;
    root.SaveToXML(doc);
    const QString text = doc.AsText();
    // The tag element carries its id as the TagID attribute and nothing else, since tag 3 is not
    // reversed.
    EXPECT_TRUE(text.contains(QStringLiteral("<TLEDTagCondition TagID=\"3\"/>"))) << qPrintable(text);

    TConditionRoot loaded;
    loaded.LoadFromXML(doc);
    // static_cast is enough because the saved tree had an OR as its single first item.
    auto *loadedOr = static_cast<TConditionOR *>(loaded.Conditions.Items(0));
    EXPECT_TRUE(loadedOr->Reversed());
    EXPECT_EQ(static_cast<TLEDTagCondition *>(loadedOr->Conditions.Items(1))->TagID, 5);

    TLEDTagCondition copy;
    copy.Assign(*loadedOr->Conditions.Items(1));
    EXPECT_EQ(copy.TagID, 5);
    // Assign is refused with an Exception when the source is an OR node rather than a tag.
    EXPECT_THROW(copy.Assign(*loadedOr), Exception);
}

TEST(TagCrossOut, BoxTable)
{
    const struct
    {
        int W, H;
        QRect Box;
    } cases[] = {
        { 40, 16, QRect(4, 0, 32, 16) }, // 2h < w: twice as wide as high
        { 10, 16, QRect(0, 3, 10, 10) }, // w < h: w by w
        { 16, 16, QRect(0, 0, 16, 16) },
        { 30, 16, QRect(7, 0, 16, 16) },
        { 33, 16, QRect(0, 0, 32, 16) }, // truncating half of 1
        { 0, 0, QRect(0, 0, 0, 0) },
    };
    // Worked rows: 40x16 gives a 32x16 box with (40-32)/2 = 4 on the left; 10x16 gives 10x10 with
    // (16-10)/2 = 3 on top; 33x16 gives 32x16 at x 0 because (33-32)/2 truncates to 0.
    for (const auto &c : cases)
        EXPECT_EQ(TagCrossOutBox(c.W, c.H), c.Box) << c.W << "x" << c.H;
}

TEST_F(TagConditions, DrawsOpaqueAndCrossedOutWhenInverted)
{
    std::unique_ptr<TLEDTagCondition> wide(Tag(WideTag, true));
    QImage canvas(60, 20, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        wide->Draw(QRect(0, 0, 60, 20), painter);
    }
    // Image at x0 = 5, y0 = (0 + 20 - 16) / 2 = 2; the box 32 x 16 starts 4 px in.
    EXPECT_EQ(canvas.pixel(6, 3), qRgb(0, 160, 0));
    // x 4 lies left of the image, which starts at x 5, so the background stays white.
    EXPECT_EQ(canvas.pixel(4, 10), qRgb(255, 255, 255));
    EXPECT_EQ(qRed(canvas.pixel(5 + 4 + 8, 2 + 4)), 255); // on the diagonal
    EXPECT_EQ(canvas.pixel(5 + 4 + 24, 2 + 4), qRgb(0, 160, 0)); // off it

    // Not reversed, the same diagonal pixel shows the image's green, so the red line comes from
    // the reversal.
    wide->SetReversed(false);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        wide->Draw(QRect(0, 0, 60, 20), painter);
    }
    EXPECT_EQ(canvas.pixel(5 + 4 + 8, 2 + 4), qRgb(0, 160, 0));
}
