// The table input driven by keys: one empty row after the last typed one,
// pasting pairs with Shift+Insert and Ctrl+V, "Ok" refused while a used row
// holds a cell that is no number, and the columns halving the grid.

#include "app/UserMessages.h"
#include "digitizer/TableXYInput.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each key to the widget that has the focus at that moment, as typing does.
void Type(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
}
void Press(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

QString Cell(TTableInputForm &form, int row, int column)
{
    const QTableWidgetItem *item = form.Grid->item(row, column);
    return item ? item->text() : QString();
}

class TableInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Previous = SetUserMessageHandler([this](const QString &text) { Messages << text; });
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    }
    void TearDown() override { SetUserMessageHandler(Previous); }

    TTableInputForm Form;
    QStringList Messages;
    TUserMessageHandler Previous;
};

} // namespace

TEST_F(TableInputTest, TypingKeepsOneEmptyRowAfterTheText)
{
    QTableWidget *grid = Form.Grid;
    EXPECT_EQ(grid->rowCount(), 1);
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    Type(QStringLiteral("1.5"));
    EXPECT_EQ(grid->rowCount(), 2);
    Press(Qt::Key_Tab);
    Type(QStringLiteral("2,5"));
    Press(Qt::Key_Return);
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    Type(QStringLiteral("7"));
    Press(Qt::Key_Return);
    // Row 1 is empty but lies above a used row: it counts.
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(Form.RowCount(), 2);
    EXPECT_EQ(Form.X(0), 1.5);
    EXPECT_EQ(Form.Y(0), 2.5);
    EXPECT_FALSE(Form.X(1));
}

TEST_F(TableInputTest, RowsDraggedUpKeepTheirPlaceAndText)
{
    for (int row = 0; row < 3; ++row) {
        Form.SetX(row, row + 1);
        Form.SetY(row, 10 * (row + 1));
    }
    // The third row dragged to the top, then the rows below it emptied.
    Form.Grid->verticalHeader()->moveSection(2, 0);
    EXPECT_EQ(Form.X(0), 3);
    Form.Grid->setCurrentCell(0, 0);
    for (int logical : { 0, 1 })
        for (int column : { 0, 1 })
            Form.Grid->item(logical, column)->setText(QString());
    EXPECT_EQ(Form.RowCount(), 1);
    EXPECT_EQ(Form.X(0), 3);
    EXPECT_EQ(Form.Y(0), 30);
}

TEST_F(TableInputTest, PastesPairsFromTheCurrentRowDown)
{
    const struct
    {
        const char *clipboard;
        QKeyCombination key;
        int startRow;
        QStringList cells; // x0, y0, x1, y1, ... from the start row
        int rowCount;
    } cases[] = {
        { "1\t2\r\n3\t4\r\n", Qt::SHIFT | Qt::Key_Insert, 0, { "1", "2", "3", "4" }, 2 },
        { "\"1,5\" \"2\"\n\n 3 4", Qt::CTRL | Qt::Key_V, 1, { "1,5", "2", "3", "4" }, 3 },
        // An odd value goes into the next x; nothing is lost, nothing raised.
        { "1 2 3", Qt::CTRL | Qt::Key_V, 0, { "1", "2", "3", "" }, 2 },
        { "", Qt::CTRL | Qt::Key_V, 0, {}, 0 },
    };
    for (const auto &c : cases) {
        Form.Clear();
        QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        Form.Grid->setFocus();
        Form.Grid->setRowCount(c.startRow + 1);
        Form.Grid->setCurrentCell(c.startRow, 0);
        QTest::keyClick(Form.Grid, c.key.key(), c.key.keyboardModifiers());
        for (qsizetype i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(Cell(Form, c.startRow + int(i / 2), int(i % 2)), c.cells[i]) << c.clipboard << " " << i;
        EXPECT_EQ(Form.RowCount(), c.rowCount) << c.clipboard;
        EXPECT_EQ(Form.Grid->rowCount(), c.rowCount + 1) << c.clipboard;
    }
}

TEST_F(TableInputTest, OkRefusedWhileAUsedCellIsNoNumber)
{
    Form.SetX(0, 1);
    Form.SetY(0, 2);
    Form.SetX(1, 3);
    Form.SetY(2, 5);
    Form.SetX(2, 4);
    // Row 1 lacks its y.
    QTest::mouseClick(Form.Ok, Qt::LeftButton);
    EXPECT_TRUE(Form.isVisible());
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("Строка 2, столбец Y"))) << Messages[0].toStdString();
    EXPECT_EQ(Form.Grid->currentRow(), 1);
    EXPECT_EQ(Form.Grid->currentColumn(), 1);
    Form.SetY(1, 0.1);
    QTest::mouseClick(Form.Ok, Qt::LeftButton);
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(Form.result(), QDialog::Accepted);
    EXPECT_EQ(Form.Y(1), 0.1);
}

TEST_F(TableInputTest, ColumnsHalveTheGrid)
{
    for (const QSize size : { QSize(511, 490), QSize(800, 300) }) {
        Form.resize(size);
        QTest::qWait(20);
        const int half = Form.Grid->viewport()->width() / 2;
        EXPECT_EQ(Form.Grid->columnWidth(0), half);
        EXPECT_EQ(Form.Grid->columnWidth(1), half);
    }
}
