// The LED selector, shown modally and driven as a user would: typing in the
// filter, keys and clicks in the list, its menu.

#include "app/AppUtils.h"
#include "app/Settings.h"
#include "app/UserMessages.h"
#include "model/LEDClass.h"
#include "model/LedClassApp.h"
#include "support/SelectorLibrary.h"
#include "support/TestData.h"
#include "toolkit/ClickLabel.h"
#include "windows/LedSelectFormV2.h"
#include "windows/LedSelectorView.h"
#include "windows/MyLedsContainer.h"
#include "windows/QVMainFormV2.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Types text as key presses, Cyrillic letters too (QTest types only ASCII).
void Type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(
            QEvent::KeyPress, c.isLetter() ? int(Qt::Key_unknown) : int(c.unicode()), Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(
            QEvent::KeyRelease, c.isLetter() ? int(Qt::Key_unknown) : int(c.unicode()), Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

class Selector : public testing::Test
{
protected:
    void SetUp() override
    {
        OpenTestData(FDir, { { QStringLiteral("bins.xml"), SelectorLibraryXml } });
        EXPECT_EQ(OpenMyLedsList(FDir.file(QStringLiteral("my.dat")), FDir.file(QStringLiteral("old.ini"))), QString());
        FPreviousHandler = SetUserMessageHandler([this](const QString &text) { FMessages << text; });
        FForm = std::make_unique<TLEDSelectorFormV2>();
        FLED = std::make_unique<TLED>();
        FLED->SetFamily(QStringLiteral("XP-E"));
        FLED->SetBin(QStringLiteral("R3"));
    }
    void TearDown() override
    {
        FForm.reset();
        FLED.reset();
        SetUserMessageHandler(FPreviousHandler);
        CloseMyLedsList();
        ResetGlobalDataForTesting();
    }

    // Opens the selector for the LED and lets the user act once it is shown;
    // returns whether the user picked an entry.
    bool Pick(const std::function<void(TLEDSelectorFormV2 &)> &user)
    {
        QTimer::singleShot(0, [this, user] {
            ASSERT_TRUE(FForm->isVisible());
            user(*FForm);
            // Whatever the user left open is closed without a pick.
            if (FForm->isVisible())
                FForm->reject();
        });
        return FForm->PickLED(*FLED);
    }

    // The viewport point of the middle of a cell.
    QPoint CellCentre(int row, int column) const { return FForm->Table->CellRect(row, column).center(); }

    // Chooses an item of the list's menu opened on a point of the list.
    static void ChooseFromMenu(TLEDSelectorFormV2 &form, const QPoint &at, QAction *item)
    {
        QTimer::singleShot(0, [&form, item] {
            ASSERT_TRUE(form.PopupMenu1->isVisible());
            ASSERT_TRUE(item->isEnabled());
            QTest::mouseClick(form.PopupMenu1, Qt::LeftButton, {}, form.PopupMenu1->actionGeometry(item).center());
        });
        emit form.Table->customContextMenuRequested(at);
        for (int i = 0; i < 200 && form.PopupMenu1->isVisible(); ++i)
            QTest::qWait(10);
        EXPECT_FALSE(form.PopupMenu1->isVisible());
    }

    TempDir FDir;
    std::unique_ptr<TLEDSelectorFormV2> FForm;
    std::unique_ptr<TLED> FLED;
    QStringList FMessages;
    TUserMessageHandler FPreviousHandler;
};

TEST_F(Selector, OpensOnTheLEDWithTheLayoutItIsMadeWith)
{
    EXPECT_TRUE(Pick([](TLEDSelectorFormV2 &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("..."));
        EXPECT_EQ(form.size(), QSize(799, 497));
        EXPECT_EQ(form.FilterEdit->geometry(), QRect(0, 0, 799, 21));
        EXPECT_EQ(form.focusWidget(), form.FilterEdit);
        // Six columns on the usable width, every entry of the library laid out.
        EXPECT_EQ(form.Model().ColumnCount(), form.Table->UsableWidth() / 120);
        EXPECT_EQ(form.Model().Rows().size(), 4u);
        // The columns fill the width exactly: nothing to scroll sideways.
        EXPECT_FALSE(form.Table->horizontalScrollBar()->isVisible())
            << form.Table->horizontalScrollBar()->maximum() << " " << form.Model().TotalWidth() << " "
            << form.Table->UsableWidth();
        Type(form.FilterEdit, QStringLiteral("xml2"));
        QTest::keyClick(form.FilterEdit, Qt::Key_Return);
    }));
    EXPECT_EQ(FForm->ChosenFamily, QStringLiteral("XM-L"));
    EXPECT_EQ(FForm->ChosenBin, QString());
}

TEST_F(Selector, EnterPicksOnlyASingleMatch)
{
    MyLedsList->Add(QStringLiteral("Кухня"), QStringLiteral("XPE"), QStringLiteral("R2"));
    FForm->LoadContent();
    bool stayedOpen = false;
    // The LED matches in the personal list and in its group: Enter does nothing.
    EXPECT_FALSE(Pick([&](TLEDSelectorFormV2 &form) {
        Type(form.FilterEdit, QStringLiteral("xp"));
        QTest::keyClick(form.FilterEdit, Qt::Key_Return);
        stayedOpen = form.isVisible();
    }));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(FForm->ChosenFamily, QStringLiteral("XP-E")); // still the LED handed in

    // Narrowed to the personal entry, Enter picks it with its bin.
    EXPECT_TRUE(Pick([](TLEDSelectorFormV2 &form) {
        form.FilterEdit->clear();
        Type(form.FilterEdit, QStringLiteral("кух"));
        QTest::keyClick(form.FilterEdit, Qt::Key_Enter);
    }));
    EXPECT_EQ(FForm->ChosenFamily, QStringLiteral("XPE"));
    EXPECT_EQ(FForm->ChosenBin, QStringLiteral("R2"));
}

TEST_F(Selector, MovingTheFocusOntoAnEntryPicksIt)
{
    // From the filter into the list, then onto its first entry.
    EXPECT_TRUE(Pick([](TLEDSelectorFormV2 &form) {
        QTest::keyClick(form.FilterEdit, Qt::Key_Down);
        EXPECT_TRUE(form.isVisible());
        QTest::keyClick(form.Table, Qt::Key_Down);
    }));
    EXPECT_EQ(FForm->ChosenFamily, QStringLiteral("XPE"));

    // A click on a blank cell or a heading picks nothing; one on an entry does.
    EXPECT_TRUE(Pick([this](TLEDSelectorFormV2 &form) {
        QTest::mouseClick(form.Table->viewport(), Qt::LeftButton, {}, CellCentre(1, 2));
        QTest::mouseClick(form.Table->viewport(), Qt::LeftButton, {}, CellCentre(0, 0));
        EXPECT_TRUE(form.isVisible());
        QTest::mouseClick(form.Table->viewport(), Qt::LeftButton, {}, CellCentre(1, 1));
    }));
    EXPECT_EQ(FForm->ChosenFamily, QStringLiteral("Nova QT-E"));
}

TEST_F(Selector, ScrollsToTheChosenLED)
{
    // Enough personal entries to push the library below the visible area.
    for (int i = 0; i < 12; ++i)
        MyLedsList->Add(QStringLiteral("Запись %1").arg(i), QStringLiteral("XPE"), QStringLiteral("R2"));
    FForm->LoadContent();
    FLED->SetFamily(QStringLiteral("XM-L"));
    Pick([](TLEDSelectorFormV2 &form) {
        EXPECT_GT(form.Table->verticalScrollBar()->value(), 0);
        const int row = 14; // after the heading and 12 entries of the list, and the group's heading
        ASSERT_EQ(form.Model().ItemAt(row, 3)->Family, QStringLiteral("XM-L"));
        EXPECT_TRUE(form.Table->viewport()->rect().contains(form.Table->CellRect(row, 3)));
    });
}

TEST_F(Selector, TheMenuAddsRenamesAndDeletesPersonalEntries)
{
    QStringList questions;
    FForm->AskText = [&](const QString &title, const QString &prompt, const QString &text) -> std::optional<QString> {
        questions << title + QLatin1Char('|') + prompt + QLatin1Char('|') + text;
        return questions.size() == 1 ? QStringLiteral("Кухня") : QStringLiteral("Зал");
    };
    FForm->AskYesNo = [&](const QString &title, const QString &text) {
        questions << title + QLatin1Char('|') + text;
        return true;
    };
    EXPECT_FALSE(Pick([&](TLEDSelectorFormV2 &form) {
        ChooseFromMenu(form, CellCentre(1, 0), form.miAdd);
        ASSERT_EQ(MyLedsList->Count(), 1);
        EXPECT_EQ(MyLedsList->Items()[0].Bin, QStringLiteral("R3"));
        ASSERT_EQ(form.Model().Rows()[1].Kind, TSelectorRow::MyListEntry);
        // The same caption again is refused with the message, and the window stays.
        questions.clear();
        ChooseFromMenu(form, CellCentre(3, 0), form.miAdd);
        EXPECT_EQ(FMessages, QStringList { QStringLiteral("Элемент с такой подписью уже существует!") });
        EXPECT_TRUE(form.isVisible());

        ChooseFromMenu(form, CellCentre(1, 0), form.miRename);
        EXPECT_EQ(MyLedsList->Items()[0].Caption, QStringLiteral("Зал"));
        ChooseFromMenu(form, CellCentre(1, 0), form.miDelete);
        EXPECT_EQ(MyLedsList->Count(), 0);
        EXPECT_EQ(form.Model().Rows()[0].Kind, TSelectorRow::Header);
        EXPECT_EQ(form.Model().Data()[0].Caption, QStringLiteral("Cree"));
    }));
    EXPECT_EQ(questions,
        (QStringList { QStringLiteral("Сохранение диода|Укажите имя|XP-E R3"),
            QStringLiteral("Переименование|Укажите имя|Кухня"),
            QStringLiteral("Подтверждение|Действительно удалить Зал?") }));
}

TEST_F(Selector, TheMainWindowOpensItAndTakesThePick)
{
    TQuarvelForm main;
    main.AskYesNo = [](const QString &, const QString &) { return false; };
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(LEDSelectorFormV2);
        Type(LEDSelectorFormV2->FilterEdit, QStringLiteral("лам"));
        QTest::keyClick(LEDSelectorFormV2->FilterEdit, Qt::Key_Return);
    });
    QTest::mouseClick(main.LedFamilyLabel, Qt::LeftButton);
    EXPECT_EQ(main.MainLED().Name(), QStringLiteral("Лампа"));
    EXPECT_EQ(LEDSelectorFormV2->parentWidget(), &main);
}

// The main window opens the personal list at start: the older list file in
// the documents folder is imported once, into the new file beside it.
TEST_F(Selector, TheMainWindowOpensThePersonalListAtStart)
{
    TempDir exeFolder;
    MyApp = new TMyApp(QStringList { QStringLiteral("prog") });
    MyApp->Files->SetExeFolderForTesting(exeFolder.path());
    MyApp->Settings->SetProgramFileForTesting(exeFolder.file(QStringLiteral("quarvel")));
    const QString oldPath = MyApp->Files->DocumentsFile(QStringLiteral("Quarvel_MyLeds.ini"));
    const QString newPath = MyApp->Files->DocumentsFile(QStringLiteral("Quarvel_MyLedsV2.dat"));
    QFile::remove(newPath);
    {
        QFile old(oldPath);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("[Family]\r\nKitchen=XPE\r\n[Bin]\r\nKitchen=R2\r\n");
    }
    {
        TQuarvelForm main;
        ASSERT_TRUE(MyLedsList);
        EXPECT_EQ(MyLedsList->FileName(), newPath);
        ASSERT_EQ(MyLedsList->Count(), 1);
        EXPECT_EQ(MyLedsList->Items()[0].Caption, QStringLiteral("Kitchen"));
    }
    EXPECT_TRUE(QFile::exists(oldPath));
    QFile::remove(oldPath);
    QFile::remove(newPath);
    QFile::remove(MyApp->Settings->AppDataFileName());
    delete MyApp;
    MyApp = nullptr;
}

} // namespace
