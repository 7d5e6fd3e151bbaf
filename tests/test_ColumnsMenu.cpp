/*
 * Checks that FillColumnsMenu gives one action per header section, named by its label and checked
 * when the column is shown, that triggering an action toggles its column, and that the action of
 * the only visible column is disabled so it cannot be hidden.
 */
#include "toolkit/ColumnsMenu.h"

#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>

#include <gtest/gtest.h>

TEST(ColumnsMenu, TogglesColumnsButNeverHidesTheLastShownOne)
{
    QTableWidget table(1, 3);
    table.setHorizontalHeaderLabels({ "A", "B", "C" });
    table.setColumnHidden(1, true);
    QHeaderView *header = table.horizontalHeader();

    QMenu menu;
    FillColumnsMenu(menu, header);
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions()[1]->text(), QStringLiteral("B"));
    EXPECT_FALSE(menu.actions()[1]->isChecked());
    menu.actions()[1]->trigger();
    EXPECT_FALSE(table.isColumnHidden(1));
    menu.actions()[0]->trigger();
    EXPECT_TRUE(table.isColumnHidden(0));

    // Column 0 was hidden by the trigger above, so hiding column 1 again leaves C as the only
    // column shown.
    table.setColumnHidden(1, true);
    QMenu last;
    FillColumnsMenu(last, header);
    EXPECT_FALSE(last.actions()[2]->isEnabled());
    EXPECT_TRUE(last.actions()[0]->isEnabled());
}
