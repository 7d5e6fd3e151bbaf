/*
 * Drives the conditions editor through real widget events: a visual tree bound to a condition root
 * beside a palette of prototype conditions, both in one shown window. Tests add conditions from
 * the context menu, the palette and code, delete and clear with confirmation, invert, drag and
 * drop between containers, refresh the palette against allowed classes, remove conditions whose
 * editing fails, and save and load the default file by keys. The AskYesNo hook replaces the
 * dialog, so each question is recorded and answered from FAnswer.
 */
#include "conditions/ConditionsTree.h"
#include "conditions/ConditionsTreeControl.h"
#include "library/QVContainer.h"
#include "support/TagLibrary.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh window with the tree bound to FRoot and the palette offering one tag
// prototype for each of four tags.
class Editor : public TagLibrarySuite
{
protected:
    void SetUp() override
    {
        auto *layout = new QHBoxLayout(&FWindow);
        FTree = new TConditionsVisualTree;
        FPalette = new TConditionsSelectList;
        layout->addWidget(FTree);
        layout->addWidget(FPalette);
        FTree->SetRoot(&FRoot);
        for (int tag : { CoolTag, WarmTag, WideTag, LoneTag }) {
            auto *prototype = new TLEDTagCondition;
            prototype->TagID = tag;
            FPalette->Prototypes.Add(prototype);
        }
        // Linking the palette to the tree lets a double-click on a prototype add a copy to the
        // tree, as the first test shows.
        FPalette->SetTree(FTree);
        FWindow.resize(600, 400);
        FWindow.show();
        // Clicks at item rects need a laid-out, exposed window; ASSERT ends SetUp early if
        // exposure times out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FWindow));
        // AskYesNo is set on the class, not on this tree; the lambda logs "title:question" and
        // answers with FAnswer, which tests flip to refuse a deletion.
        TConditionsVisualTree::AskYesNo = [this](QWidget *, const QString &question, const QString &title) {
            FQuestions << title + u':' + question;
            return FAnswer;
        };
    }

    void TearDown() override
    {
        FWindow.hide();
        // The tree leaves the root before the root goes.
        delete FTree;
    }

    // Right-clicks at the point (nothing there: empty space) and returns the menu.
    QMenu *MenuAt(QPoint pos)
    {
        // The right click updates the selection at the point first; the context menu event then
        // opens the menu, and since sendEvent returns with it still open, it is found as the
        // active popup.
        QTest::mouseClick(FTree->viewport(), Qt::RightButton, {}, pos);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, FTree->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(FTree->viewport(), &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        EXPECT_NE(menu, nullptr);
        return menu;
    }
    static QAction *Find(QMenu *menu, const QString &text)
    {
        // Matches on the text before the first tab, so "Удалить\tDel" is found as "Удалить"; a
        // missing item fails the test and gives null.
        for (QAction *action : menu->actions())
            if (action->text().section(u'\t', 0, 0) == text)
                return action;
        ADD_FAILURE() << qPrintable(text);
        return nullptr;
    }
    // Clicks the menu item as a user does; a submenu opens and is returned.
    static QMenu *Click(QMenu *menu, const QString &text)
    {
        QAction *action = Find(menu, text);
        // Moving first hovers the item as a user would; for a submenu item the wait holds until
        // its menu is visible, and for a plain item the returned menu is null.
        QTest::mouseMove(menu, menu->actionGeometry(action).center());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        if (action->menu()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return action->menu()->isVisible(); }));
        }
        return action->menu();
    }
    // Near the viewport's bottom left, below the few rows these tests create, so menus and drops
    // there hit no item.
    QPoint Empty() const { return QPoint(10, FTree->viewport()->height() - 5); }
    // Centre of the condition's row; its parents must be expanded for the point to land on it,
    // hence expandAll before the drags.
    QPoint At(const TBasicCustomCondition *c) const { return FTree->visualItemRect(FTree->ItemOf(c)).center(); }
    void Select(const TBasicCustomCondition *c) { QTest::mouseClick(FTree->viewport(), Qt::LeftButton, {}, At(c)); }
    void AddFromMenu(QPoint pos, const QString &caption)
    {
        // Chooses a class from the Добавить submenu; what is selected when the menu opens decides
        // the container, as the first test shows.
        Click(Click(MenuAt(pos), QStringLiteral("Добавить")), caption);
    }
    TLEDTagCondition *AddTag(int tag)
    {
        auto *c = new TLEDTagCondition;
        c->TagID = tag;
        // Adding through the tree, not through FRoot, so the selected condition decides where the
        // tag lands.
        FTree->AddCondition(c);
        return c;
    }
    // Lets posted events run, such as the rebuild of tree rows after FRoot is changed directly.
    void Settle() { QCoreApplication::processEvents(); }

    // Members are destroyed in reverse order: FRoot goes before FWindow, which still holds the
    // palette; the tree was already deleted in TearDown.
    QWidget FWindow;
    TConditionRoot FRoot;
    TConditionsVisualTree *FTree = nullptr;
    TConditionsSelectList *FPalette = nullptr;
    QStringList FQuestions;
    bool FAnswer = true;
};

// Sends a drag of the condition to the point and drops it there.
bool DragTo(TConditionsVisualTree *tree, const TBasicCustomCondition *dragged, QPoint pos)
{
    QMimeData data;
    // The payload is the dragged condition's serial under the tree's own MIME type, not a pointer.
    data.setData(QString::fromLatin1(TConditionsVisualTree::MimeType), QByteArray::number(dragged->Serial()));
    QDragEnterEvent enter(pos, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(pos, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &move);
    // A refused move means the tree would not take the drop there, so no drop is sent and false is
    // returned.
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(pos), Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &drop);
    // True only when the tree accepts the drop, which the tests read as the move having been made.
    return drop.isAccepted();
}

} // namespace

TEST_F(Editor, AddingWithAndWithoutSelection)
{
    // Nothing is selected in an empty tree, so the new AND lands in the root.
    AddFromMenu(Empty(), QStringLiteral("AND: все условия"));
    ASSERT_EQ(FRoot.Conditions.Count(), 1);
    auto *andNode = dynamic_cast<TConditionAND *>(FRoot.Conditions.Items(0));
    ASSERT_NE(andNode, nullptr);

    // A tag selected: the new condition goes into the tag's container.
    Select(andNode);
    TLEDTagCondition *tag = AddTag(CoolTag);
    EXPECT_EQ(tag->Parent(), andNode);
    // Adding into a container expands its row so the new child can be seen.
    EXPECT_TRUE(FTree->ItemOf(andNode)->isExpanded());
    Select(tag);
    // With the tag selected, the OR goes beside it in the AND rather than inside the tag.
    AddFromMenu(At(tag), QStringLiteral("OR: хотя бы одно условие"));
    ASSERT_EQ(andNode->Conditions.Count(), 2);
    EXPECT_NE(dynamic_cast<TConditionOR *>(andNode->Conditions.Items(1)), nullptr);

    // The palette adds a copy of its prototype the same way.
    QTreeWidgetItem *warm = nullptr;
    // Palette rows hold prototypes; the walk finds the row whose prototype is the Warm tag, and
    // its tooltip is the TagHint text.
    for (QTreeWidgetItemIterator it(FPalette); *it; ++it)
        if (auto *p = dynamic_cast<TLEDTagCondition *>(FPalette->PrototypeOf(*it)); p && p->TagID == WarmTag)
            warm = *it;
    ASSERT_NE(warm, nullptr);
    EXPECT_EQ(warm->toolTip(0), QStringLiteral("Тёплый (Цвет)"));
    // The double-click position only hits the row once it is scrolled into view.
    FPalette->scrollToItem(warm);
    QTest::mouseDClick(FPalette->viewport(), Qt::LeftButton, {}, FPalette->visualItemRect(warm).center());
    // The OR added last is still selected, so the copy goes after it at index 2.
    ASSERT_EQ(andNode->Conditions.Count(), 3);
    EXPECT_EQ(static_cast<TLEDTagCondition *>(andNode->Conditions.Items(2))->TagID, WarmTag);
}

TEST_F(Editor, MenuStateDeleteAndClear)
{
    QMenu *menu = MenuAt(Empty());
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << action->text();
    // Shortcuts follow a tab in the texts; the empty entry before the last one is a separator.
    EXPECT_EQ(texts.join(u'|'),
        QStringLiteral("Добавить|Удалить\tDel|Очистить\tF8|Редактировать\tF2|"
                       "Инвертировать (НЕ)\tNum -||Загрузка и сохранение"));
    // Delete and invert are off with nothing selected while clear stays on even for an empty root;
    // the file submenu is hidden until DefaultFile is set, as the last test shows.
    EXPECT_FALSE(Find(menu, QStringLiteral("Удалить"))->isEnabled());
    EXPECT_TRUE(Find(menu, QStringLiteral("Очистить"))->isEnabled());
    EXPECT_FALSE(Find(menu, QStringLiteral("Инвертировать (НЕ)"))->isEnabled());
    EXPECT_FALSE(Find(menu, QStringLiteral("Загрузка и сохранение"))->isVisible());
    QStringList offered;
    for (QAction *action : Find(menu, QStringLiteral("Добавить"))->menu()->actions())
        offered << action->text();
    EXPECT_EQ(offered.join(u'|'),
        QStringLiteral("OR: хотя бы одно условие|XOR: единственное условие|AND: все "
                       "условия|Константа True|Константа False"));
    menu->close();

    TLEDTagCondition *tag = AddTag(WideTag);
    auto *orNode = new TConditionOR;
    // The OR goes straight into FRoot, bypassing the tree, so Settle lets the posted rebuild give
    // it a row before clicks.
    FRoot.Conditions.Add(orNode);
    Settle();
    Select(tag);
    menu = MenuAt(At(tag));
    EXPECT_TRUE(Find(menu, QStringLiteral("Удалить"))->isEnabled());
    // With a tag selected, clear is off and so is edit.
    EXPECT_FALSE(Find(menu, QStringLiteral("Очистить"))->isEnabled());
    EXPECT_FALSE(Find(menu, QStringLiteral("Редактировать"))->isEnabled());
    menu->close();

    // The refused confirmation keeps the tag; the accepted one below deletes it.
    FAnswer = false;
    QTest::keyClick(FTree, Qt::Key_Delete);
    EXPECT_EQ(FRoot.Conditions.Count(), 2);
    FAnswer = true;
    QTest::keyClick(FTree, Qt::Key_Delete);
    EXPECT_EQ(FRoot.Conditions.Count(), 1);
    // Before the posted rebuild no node reaches the freed condition.
    EXPECT_EQ(FTree->topLevelItemCount(), 2);
    EXPECT_EQ(FTree->ConditionOf(FTree->topLevelItem(0)), nullptr);
    // A repaint before the rebuild must not touch the freed condition; Settle then runs the
    // rebuild, leaving only the OR's row.
    FTree->viewport()->repaint();
    Settle();
    EXPECT_EQ(FTree->topLevelItemCount(), 1);

    // Clicking empty space clears the selection, so F8 asks about all conditions.
    QTest::mouseClick(FTree->viewport(), Qt::LeftButton, {}, Empty());
    QTest::keyClick(FTree, Qt::Key_F8);
    // Every confirmation is logged, the refused one included, so there are three entries in order.
    EXPECT_EQ(FQuestions,
        QStringList({ QStringLiteral("Подтверждение:Удалить выбранное условие?"),
            QStringLiteral("Подтверждение:Удалить выбранное условие?"),
            QStringLiteral("Подтверждение:Удалить ВСЕ условия?") }));
    EXPECT_TRUE(FRoot.IsEmpty());
}

TEST_F(Editor, InversionTexts)
{
    auto *orNode = new TConditionOR;
    auto *trueNode = new TConditionTRUE;
    FRoot.Conditions.Add(orNode);
    FRoot.Conditions.Add(trueNode);
    Settle();
    Select(orNode);
    // Keypad minus and the menu item both invert: a group rewords its caption while a constant is
    // wrapped in "НЕ (...)".
    QTest::keyClick(FTree, Qt::Key_Minus, Qt::KeypadModifier);
    Select(trueNode);
    Click(MenuAt(At(trueNode)), QStringLiteral("Инвертировать (НЕ)"));
    EXPECT_EQ(FTree->ItemOf(orNode)->text(0), QStringLiteral("NOT OR: Не выполняется ни одно условие"));
    EXPECT_EQ(FTree->ItemOf(trueNode)->text(0), QStringLiteral("НЕ (Константа True)"));
    QMenu *menu = MenuAt(At(trueNode));
    // The invert item shows the selected condition's reversal as a check mark.
    EXPECT_TRUE(Find(menu, QStringLiteral("Инвертировать (НЕ)"))->isChecked());
    menu->close();
}

TEST_F(Editor, DropsRefusedAndAccepted)
{
    auto *orNode = new TConditionOR;
    FRoot.Conditions.Add(orNode);
    auto *andNode = new TConditionAND;
    orNode->Conditions.Add(andNode);
    auto *first = new TLEDTagCondition;
    auto *second = new TLEDTagCondition;
    second->TagID = WarmTag;
    andNode->Conditions.Add(first);
    orNode->Conditions.Add(second);
    Settle();
    // Nested rows must be visible for At() to hit them.
    FTree->expandAll();

    EXPECT_FALSE(DragTo(FTree, orNode, At(andNode))); // into its own child
    EXPECT_FALSE(DragTo(FTree, orNode, At(first))); // below itself
    // Onto another tag: into that one's container, at the end; it stays selected.
    Select(second);
    EXPECT_TRUE(DragTo(FTree, second, At(first)));
    // The moved tag stays selected and leaves the OR holding only the AND.
    EXPECT_EQ(FTree->SelectedCondition(), second);
    EXPECT_EQ(second->Parent(), andNode);
    EXPECT_EQ(andNode->Conditions.IndexOf(second), 1);
    EXPECT_EQ(orNode->Conditions.Count(), 1);
    // Empty space: the root.
    EXPECT_TRUE(DragTo(FTree, first, Empty()));
    EXPECT_EQ(first->Parent(), &FRoot);
    // Dropped on empty space, it goes to the end of the root, after the OR at index 0.
    EXPECT_EQ(FRoot.Conditions.Items(1), first);
}

TEST_F(Editor, PaletteRefreshFollowsAllowedClassesAndKeepsExpansion)
{
    QStringList headings;
    // Top-level palette rows are headings: condition groups, constants, then one heading per tag
    // group, matching each tag's SubCategory.
    for (int i = 0; i < FPalette->topLevelItemCount(); ++i)
        headings << FPalette->topLevelItem(i)->text(0);
    EXPECT_EQ(
        headings.join(u'|'), QStringLiteral("Группа условий|Константы|Тэги группы Цвет|Тэги группы Форма|Прочие тэги"));
    EXPECT_EQ(FPalette->topLevelItem(0)->child(2)->text(0), QStringLiteral("AND: все условия"));

    // One heading is collapsed to check that a refresh keeps each heading's expansion state.
    FPalette->topLevelItem(1)->setExpanded(false);
    // With only OR, TRUE and FALSE allowed, the group heading keeps just OR.
    FRoot.AllowedClasses
        = { &TConditionOR::StaticClass(), &TConditionTRUE::StaticClass(), &TConditionFALSE::StaticClass() };
    FPalette->Refresh();
    QTreeWidgetItem *group = FPalette->topLevelItem(0);
    ASSERT_EQ(group->childCount(), 1);
    EXPECT_EQ(group->child(0)->text(0), QStringLiteral("OR: хотя бы одно условие"));
    EXPECT_TRUE(group->isExpanded());
    EXPECT_FALSE(FPalette->topLevelItem(1)->isExpanded());
    EXPECT_TRUE(FPalette->topLevelItem(2)->isExpanded());

    // With only AND allowed the constants heading goes and the tag headings move up; they remain
    // although the tag class is not in the list.
    FRoot.AllowedClasses = { &TConditionAND::StaticClass() };
    FPalette->Refresh();
    EXPECT_EQ(FPalette->topLevelItem(0)->child(0)->text(0), QStringLiteral("AND: все условия"));
    EXPECT_EQ(FPalette->topLevelItem(1)->text(0), QStringLiteral("Тэги группы Цвет"));
}

TEST_F(Editor, ConditionWhoseEditingFailsIsRemovedAgain)
{
    // A leaf that must be edited first: the user cancels, or it cannot edit.
    static int mode = 0;
    struct TNeedsEditing : TConditionTRUE
    {
        static const TConditionClass &Class()
        {
            // A class record named TNeedsEditing, based on TConditionTRUE, whose factory builds
            // the subclass; ClassType returns it so the tree creates and reports this subclass.
            static const TConditionClass cls(QStringLiteral("TNeedsEditing"), &TConditionTRUE::StaticClass(),
                [] { return static_cast<TBasicCustomCondition *>(new TNeedsEditing); }, {});
            return cls;
        }
        const TConditionClass &ClassType() const override { return Class(); }
        bool StartVisualEditing() override
        {
            // Mode 0 cancels editing, mode 1 succeeds, and mode 2 falls back to the base
            // StartVisualEditing, which throws since no editor is defined.
            return mode == 1 ? true : mode == 0 ? false : TCustomCondition::StartVisualEditing();
        }
    };
    // In modes 0 and 2 the tree must take the new condition out again, whether editing returned
    // false or threw; only mode 1 keeps it.
    for (mode = 0; mode < 3; ++mode) {
        try {
            FTree->AddConditionOfClass(TNeedsEditing::Class());
        } catch (const EConditionsError &e) {
            EXPECT_EQ(e.Message(),
                QStringLiteral("TNeedsEditing: Visual edit not supported (.StartVisualEditing function not defined)"));
        }
        EXPECT_EQ(FRoot.Conditions.Count(), mode == 1 ? 1 : 0) << mode;
        // Clearing keeps each mode's count independent of the last.
        FRoot.Conditions.Clear();
    }
}

TEST_F(Editor, DefaultFileSavedAndLoadedByKeys)
{
    TempDir dir;
    FTree->DefaultFile = dir.file(QStringLiteral("filter.xml"));
    QMenu *menu = MenuAt(Empty());
    QMenu *files = Find(menu, QStringLiteral("Загрузка и сохранение"))->menu();
    EXPECT_TRUE(Find(menu, QStringLiteral("Загрузка и сохранение"))->isVisible());
    EXPECT_FALSE(Find(files, QStringLiteral("Загрузить"))->isEnabled()); // no file yet
    EXPECT_FALSE(Find(files, QStringLiteral("Загрузить..."))->isEnabled());
    menu->close();

    auto *orNode = new TConditionOR;
    FRoot.Conditions.Add(orNode);
    orNode->Conditions.Add(new TConditionFALSE);
    // F5 saves the tree to DefaultFile and F9 loads it back; clearing in between shows the loaded
    // OR comes from the file.
    QTest::keyClick(FTree, Qt::Key_F5);
    FRoot.Conditions.Clear();
    QTest::keyClick(FTree, Qt::Key_F9);
    ASSERT_EQ(FRoot.Conditions.Count(), 1);
    EXPECT_EQ(static_cast<TConditionOR *>(FRoot.Conditions.Items(0))->Conditions.Count(), 1);
    // Settle lets the rebuild after loading create the row whose text is checked.
    Settle();
    EXPECT_EQ(FTree->topLevelItem(0)->text(0), QStringLiteral("OR: Выполняется хотя бы одно условие"));
}
