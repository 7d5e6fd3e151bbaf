/*
 * Tests TSettingsForm, a dialog with four option boxes, an update-check button and a close button.
 * The fixture builds a global TMyApp whose Settings point into a temporary program folder.
 * TearDown removes the user's settings file before deleting the app, so each test sees the
 * defaults. The tests cover the fresh state, storing each click at once, saving the placement when
 * the form is destroyed and restoring it only when RestoreWindowPos is on, and the check button's
 * dependence on a callback.
 */
#include "app/AppUtils.h"
#include "app/Settings.h"
#include "app/SettingsForm.h"

#include "support/TempDir.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class SettingsFormTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The form's stored values are checked through MyApp->Settings, so MyApp is created before
        // any form.
        MyApp = new TMyApp(QStringList{QStringLiteral("prog")});
        MyApp->Settings->SetProgramFileForTesting(exe.file(QStringLiteral("quarvel")));
    }
    void TearDown() override
    {
        // This runs while MyApp still exists, since the file name is asked of its Settings.
        QFile::remove(MyApp->Settings->AppDataFileName());
        delete MyApp;
        MyApp = nullptr;
    }
    TSettings &settings() { return *MyApp->Settings; }

    TempDir exe;
};

} // namespace

TEST_F(SettingsFormTest, FreshUserSeesTheDefaults)
{
    TSettingsForm form;
    EXPECT_EQ(form.objectName(), QStringLiteral("SettingsForm"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Настройки"));
    // The sizes are lower bounds. Equal minimum and maximum sizes mean the dialog has a fixed
    // size.
    EXPECT_GE(form.width(), 358);
    EXPECT_GE(form.height(), 258);
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.Visual->title(), QStringLiteral("Внешний вид"));
    EXPECT_EQ(form.Update->title(), QStringLiteral("Обновление"));
    EXPECT_EQ(form.Misc->title(), QStringLiteral("Прочее"));
    EXPECT_EQ(form.btnCheckUpdate->text(), QStringLiteral("Проверить сейчас"));
    EXPECT_EQ(form.CloseBtn->text(), QStringLiteral("Закрыть"));

    EXPECT_FALSE(form.RestoreWindowPos);
    EXPECT_FALSE(form.UpdateAutoCheck);
    EXPECT_TRUE(form.Lines);
    EXPECT_TRUE(form.Params);
    EXPECT_TRUE(form.cbShowLines->isChecked());
    EXPECT_TRUE(form.cbShowParams->isChecked());
    EXPECT_FALSE(form.cbCheckUpdateOnStart->isChecked());
    EXPECT_FALSE(form.cbWindowPositions->isChecked());
    EXPECT_FALSE(QFile::exists(settings().AppDataFileName())); // reading writes nothing
}

TEST_F(SettingsFormTest, EachBoxIsStoredAtOnce)
{
    TSettingsForm form;
    form.show();
    // Each row pairs a box with its section, its key and a member pointer to the form's flag, so
    // one loop can check both the flag and the stored value after every click.
    const struct
    {
        QCheckBox *box;
        const char *section;
        const char *key;
        bool TSettingsForm::*flag;
    } boxes[] = {
        {form.cbShowLines, "Visual", "Lines", &TSettingsForm::Lines},
        {form.cbShowParams, "Visual", "Params", &TSettingsForm::Params},
        {form.cbCheckUpdateOnStart, "Misc", "UpdateAutoCheck", &TSettingsForm::UpdateAutoCheck},
        {form.cbWindowPositions, "Misc", "RestoreWindowPos", &TSettingsForm::RestoreWindowPos},
    };
    for (const auto &b : boxes) {
        const bool before = b.box->isChecked();
        b.box->click();
        EXPECT_EQ(form.*b.flag, !before) << b.key;
        // The default passed is the old state, so the check passes only if the new value was
        // actually written.
        EXPECT_EQ(settings().ReadBool(b.section, b.key, before), !before) << b.key;
    }
    form.close(); // the system menu's close keeps what was stored
    // A new form reads back the four flipped values: Lines and Params off, the other two on.
    TSettingsForm again;
    EXPECT_FALSE(again.Lines);
    EXPECT_FALSE(again.Params);
    EXPECT_TRUE(again.UpdateAutoCheck);
    EXPECT_TRUE(again.RestoreWindowPos);
    EXPECT_TRUE(again.cbWindowPositions->isChecked());
}

// Each pair of braces ends a form's life, and its destructor writes left, top and width under
// SettingsFormform_.
TEST_F(SettingsFormTest, PlacementIsSavedOnDestructionAndRestoredWhenAsked)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        TSettingsForm form;
        form.move(area.left() + 30, area.top() + 40);
    }
    EXPECT_EQ(settings().ReadInteger("SettingsFormform_", "left", 0), area.left() + 30);
    EXPECT_EQ(settings().ReadInteger("SettingsFormform_", "top", 0), area.top() + 40);
    EXPECT_GE(settings().ReadInteger("SettingsFormform_", "width", 0), 358);

    settings().WriteInteger("SettingsFormform_", "left", area.left() + 50);
    {
        // Only left was changed and RestoreWindowPos is still off, so this form must not appear at
        // the stored point.
        TSettingsForm form; // positions are not restored unless asked
        EXPECT_NE(form.pos(), QPoint(area.left() + 50, area.top() + 40));
    }
    settings().WriteInteger("SettingsFormform_", "left", area.left() + 50);
    settings().WriteInteger("SettingsFormform_", "top", area.top() + 40);
    settings().WriteBool("Misc", "RestoreWindowPos", true);
    TSettingsForm form;
    EXPECT_EQ(form.pos(), QPoint(area.left() + 50, area.top() + 40));
}

// Without a callback, the button has a tooltip and a click does nothing. After
// SetManualUpdateCheck the tooltip is empty, and a click hides the form before calling back once.
TEST_F(SettingsFormTest, CheckNowNeedsTheUpdaterAndCloseGivesOk)
{
    TSettingsForm form;
    form.show();
    EXPECT_FALSE(form.btnCheckUpdate->toolTip().isEmpty());
    form.btnCheckUpdate->click(); // nothing to run yet: nothing happens
    EXPECT_TRUE(form.isVisible());

    int checks = 0;
    form.SetManualUpdateCheck([&] {
        EXPECT_FALSE(form.isVisible());
        ++checks;
    });
    EXPECT_TRUE(form.btnCheckUpdate->toolTip().isEmpty());
    form.btnCheckUpdate->click();
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(form.isVisible());

    // The zero-delay timer clicks Close once exec has started its event loop, and exec must then
    // return Accepted.
    QTimer::singleShot(0, &form, [&form] { form.CloseBtn->click(); });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
}
