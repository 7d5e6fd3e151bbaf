#pragma once

// A small library of tags for the condition tests: two groups, one tag
// without a group, images of several sizes.

#include "TestData.h"
#include "conditions/ConditionsTree.h"

enum : int { CoolTag, WarmTag, WideTag, LoneTag };

inline void OpenTagLibrary(const TempDir &dir)
{
    OpenTestData(dir,
        { { QStringLiteral("bins.xml"), R"(<?xml version="1.0" encoding="UTF-8"?>
<library><tags>
  <tag-group name="colour" caption="Цвет">
    <tag name="cool" caption="Холодный" image="cool"/>
    <tag name="warm" caption="Тёплый" image="warm" includes="wide"/>
  </tag-group>
  <tag-group name="shape" caption="Форма">
    <tag name="wide" caption="Широкий" image="wide"/>
  </tag-group>
  <tag name="lone" caption="Одинокий" image="lone"/>
</tags></library>)" },
            { QStringLiteral("Tags\\cool.png"), SolidPng(16, 16, qRgb(0, 0, 255)) },
            { QStringLiteral("Tags\\warm.png"), SolidPng(20, 16, qRgb(255, 128, 0)) },
            { QStringLiteral("Tags\\wide.png"), SolidPng(40, 16, qRgb(0, 160, 0)) },
            { QStringLiteral("Tags\\lone.png"), SolidPng(12, 18, qRgb(90, 90, 90)) } });
}

// A suite on the tag library with the condition classes registered.
class TagLibrarySuite : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterConditionClasses();
        RegisterTagConditionClass();
        Dir = new TempDir;
        OpenTagLibrary(*Dir);
    }
    static void TearDownTestSuite()
    {
        ResetGlobalDataForTesting();
        delete Dir;
        Dir = nullptr;
    }

private:
    static inline TempDir *Dir = nullptr;
};
