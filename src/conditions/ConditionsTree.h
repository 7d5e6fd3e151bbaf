#pragma once

// The one LED condition: true when the LED has a given tag (implied tags
// count). It draws itself as the tag's image, crossed out when inverted.

#include "conditions/QVConditions.h"
#include "library/QuarvelLibrary.h"

#include <QRect>

#include <vector>

class QPainter;

// Conditions that paint themselves in the editor.
class TCustomDrawCondition : public TCustomCondition
{
    QV_CONDITION_CLASS
public:
    virtual int DrawWidth() const = 0;
    virtual int DrawHeight() const = 0;
    virtual void Draw(const QRect &rect, QPainter &canvas) const = 0;
};

// The tags of one LED, filled by whoever checks a tree for that LED.
class TLEDTagsEnvironment : public TCustomConditionEnvironment
{
public:
    static const TMetaClass &StaticClass();
    const TMetaClass &ClassType() const override { return StaticClass(); }

    std::vector<TLedTag> LedTags;
};

class TLEDTagCondition : public TCustomDrawCondition
{
    QV_CONDITION_CLASS
public:
    int32_t TagID = 0; // the tag's Index in the library's tags

    bool Evaluate(TCustomConditionEnvironment *environment) override;
    void LoadFromXML(TXMLDoc &node) override;
    void SaveToXML(TXMLDoc &node) override;
    void Assign(const TBasicCustomCondition &source) override;
    QString Description() const override;
    QString SubCategory() const override;
    bool StartVisualEditing() override { return false; }

    int DrawWidth() const override;
    int DrawHeight() const override;
    void Draw(const QRect &rect, QPainter &canvas) const override;
};

// Registers TLEDTagCondition as "TLEDTagCondition", caption "Тэг".
void RegisterTagConditionClass();

// The box whose diagonal crosses out an inverted tag image of that size,
// relative to the image's top-left corner.
QRect TagCrossOutBox(int imageWidth, int imageHeight);

// The tag's caption and group, for a tooltip; empty for no tag.
QString TagHint(int32_t tagIndex);
