/*
 * Implements the tag condition and the self-painting condition base it derives from. Each class
 * descriptor is built once in a function-local static, and the tag class uses MakeTagCondition as
 * its factory. Evaluation looks for the stored tag index among the LED tags held by a
 * TLEDTagsEnvironment. Captions, group, size and painting all resolve that index against the
 * global tag library, and an index out of range resolves to no tag.
 */
#include "conditions/ConditionsTree.h"

#include "library/QVContainer.h"
#include "library/XMLSimpleParse.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPen>

namespace {

const TTag *TagOf(int32_t index)
{
    // The bounds check means a TagID that is missing from the library gives null instead of a bad
    // reference.
    if (!GlobalLibrary || index < 0 || size_t(index) >= GlobalLibrary->TagsLibrary.Tags.size())
        return nullptr;
    return &GlobalLibrary->TagsLibrary.Tags[size_t(index)];
}

const TTagGroup *GroupOf(const TTag *tag)
{
    if (!tag || tag->Group < 0 || size_t(tag->Group) >= GlobalLibrary->TagsLibrary.TagGroups.size())
        return nullptr;
    return &GlobalLibrary->TagsLibrary.TagGroups[size_t(tag->Group)];
}

TBasicCustomCondition *MakeTagCondition()
{
    return new TLEDTagCondition;
}

} // namespace

const TConditionClass &TCustomDrawCondition::StaticClass()
{
    static const TConditionClass cls(
        QStringLiteral("TCustomDrawCondition"), &TCustomCondition::StaticClass(), nullptr, {});
    return cls;
}

const TMetaClass &TLEDTagsEnvironment::StaticClass()
{
    static const TMetaClass cls(QStringLiteral("TLEDTagsEnvironment"), &TCustomConditionEnvironment::StaticClass());
    return cls;
}

const TConditionClass &TLEDTagCondition::StaticClass()
{
    TConditionClassTraits traits;
    traits.DescribesInversion = true;
    traits.HasSubCategory = true;
    traits.NeedsEditing = false;
    static const TConditionClass cls(
        QStringLiteral("TLEDTagCondition"), &TCustomDrawCondition::StaticClass(), &MakeTagCondition, traits);
    return cls;
}

void RegisterTagConditionClass()
{
    RegisterConditionClass(TLEDTagCondition::StaticClass(), QStringLiteral("TLEDTagCondition"), QCoreApplication::translate("ConditionsTree", "Тэг"));
}

bool TLEDTagCondition::Evaluate(TCustomConditionEnvironment *environment)
{
    // The environment is checked against the tags class before the static_cast below relies on it.
    CheckEnvironment(environment, { &TLEDTagsEnvironment::StaticClass() });
    // Returns true on the first tag with an equal index; an empty tag list gives false.
    for (const TLedTag &tag : static_cast<TLEDTagsEnvironment *>(environment)->LedTags)
        if (tag.TagIndex == TagID)
            return true;
    return false;
}

void TLEDTagCondition::LoadFromXML(TXMLDoc &node)
{
    TCustomDrawCondition::LoadFromXML(node);
    TagID = node.GetAttributeI(u"TagID");
}

void TLEDTagCondition::SaveToXML(TXMLDoc &node)
{
    TCustomDrawCondition::SaveToXML(node);
    node.SetAttributeI(QStringLiteral("TagID"), TagID);
}

void TLEDTagCondition::Assign(const TBasicCustomCondition &source)
{
    const auto *tag = dynamic_cast<const TLEDTagCondition *>(&source);
    // Only another tag condition can be copied; any other class throws, and the message names both
    // classes.
    if (!tag)
        throw Exception(QStringLiteral("Invalid class typecast: ") + source.ClassType().Name
            + QStringLiteral(" to TLEDTagCondition"));
    TagID = tag->TagID;
}

QString TLEDTagCondition::Description() const
{
    const TTag *tag = TagOf(TagID);
    return tag ? tag->Caption : QString();
}

QString TLEDTagCondition::SubCategory() const
{
    if (const TTagGroup *group = GroupOf(TagOf(TagID)))
        return QCoreApplication::translate("ConditionsTree", "Тэги группы ") + group->Caption;
    return QCoreApplication::translate("ConditionsTree", "Прочие тэги");
}

int TLEDTagCondition::DrawWidth() const
{
    // The extra 10 px is the 5 px left inset that Draw uses plus 5 px on the right.
    return TagImageWidth(TagID) + 10;
}

int TLEDTagCondition::DrawHeight() const
{
    return TagImageHeight(TagID);
}

QRect TagCrossOutBox(int imageWidth, int imageHeight)
{
    const int w = imageWidth;
    const int h = imageHeight;
    QSize box;
    // For an image more than twice as wide as it is high, the box is 2:1 at the image's height.
    // For a tall image it is a square as wide as the image, and otherwise a square as high. For
    // example, 40×12 gives a 24×12 box at (8,0), and 10×20 gives a 10×10 box at (0,5).
    if (2 * h < w)
        box = QSize(2 * h, h);
    else if (w < h)
        box = QSize(w, w);
    else
        box = QSize(h, h);
    return QRect(QPoint((w - box.width()) / 2, (h - box.height()) / 2), box);
}

void TLEDTagCondition::Draw(const QRect &rect, QPainter &canvas) const
{
    const int h = TagImageHeight(TagID);
    int x = rect.left() + 5;
    const int x0 = x;
    const int y0 = (rect.top() + rect.top() + rect.height() - h) / 2;
    // x is passed by reference, so x0 keeps the starting column for the cross-out.
    DrawTagImage(TagID, canvas, 255, y0, x);
    if (!Reversed())
        return;
    const QRect box = TagCrossOutBox(TagImageWidth(TagID), h).translated(x0, y0);
    canvas.save();
    canvas.setPen(QPen(Qt::red, 2));
    // Draws the box's diagonal from top-left to bottom-right with a 2 px red pen. save and restore
    // keep the caller's pen.
    canvas.drawLine(box.topLeft(), QPoint(box.left() + box.width(), box.top() + box.height()));
    canvas.restore();
}

QString TagHint(int32_t tagIndex)
{
    const TTag *tag = TagOf(tagIndex);
    if (!tag)
        return {};
    const TTagGroup *group = GroupOf(tag);
    return group ? tag->Caption + QStringLiteral(" (") + group->Caption + u')' : tag->Caption;
}
