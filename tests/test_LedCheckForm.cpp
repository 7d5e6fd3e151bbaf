// The LED check window on the bundled library, opened from the main window's menu.

#include "support/BundledMainForm.h"
#include "toolkit/SpeedButton.h"
#include "windows/LedCheckForm.h"
#include "windows/QVMainFormV2.h"
#include "windows/SideWindows.h"

#include <QAction>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

TEST(LedCheckForm, FollowsTheMainLed)
{
    auto form = StartBundledMainForm();

    form->SelectLED(QStringLiteral("QN-P35"), QString());
    form->mnuLEDCheck->trigger();
    auto *check = qobject_cast<TLEDCheck *>(form->SideWindows().Find(QStringLiteral("LEDCheck")));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isVisible());
    EXPECT_EQ(check->windowTitle(), QStringLiteral("Контрольные параметры"));
    EXPECT_TRUE(check->CheckResults->isReadOnly());
    const QString first = check->CheckResults->toPlainText();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_FALSE(first.startsWith(u'\n'));
    EXPECT_TRUE(first.contains(QStringLiteral("\n - ")));
    EXPECT_TRUE(first.contains(QStringLiteral("\n\n")));

    // Another LED rebuilds the report at once.
    QTest::mouseClick(form->NextLEDBtn, Qt::LeftButton);
    EXPECT_NE(check->CheckResults->toPlainText(), first);
    // No LED: an empty window.
    form->SelectLED(QString(), QString());
    EXPECT_TRUE(check->CheckResults->toPlainText().isEmpty());

    // Opened again: the same window, following the LED once.
    form->SelectLED(QStringLiteral("QN-P35"), QString());
    form->mnuLEDCheck->trigger();
    EXPECT_EQ(form->SideWindows().Find(QStringLiteral("LEDCheck")), check);
    EXPECT_EQ(check->CheckResults->toPlainText(), first);

    form.reset();
    ResetGlobalDataForTesting();
}
