// The LED table on the bundled library, opened from the main window and driven
// as a user would drive it.

#include "conditions/ConditionsTree.h"
#include "library/QVContainer.h"
#include "model/LedClassApp.h"
#include "model/SplineFormats.h"
#include "support/TempDir.h"
#include "windows/LedList.h"
#include "windows/QVMainFormV2.h"
#include "windows/QuarvelCtrls.h"
#include "windows/SideWindows.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class LedTable : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterCurveFormats();
        RegisterConditionClasses();
        RegisterTagConditionClass();
        ResetGlobalDataForTesting();
        ASSERT_TRUE(QFileInfo(QStringLiteral(QUARVEL_DATA_CONTAINER)).isFile());
        OpenDataContainer(QStringLiteral(QUARVEL_DATA_CONTAINER));
        FForm = std::make_unique<TQuarvelForm>();
    }
    void TearDown() override
    {
        FForm.reset();
        ResetGlobalDataForTesting();
    }

    TLedChartForm *Table() const
    {
        return qobject_cast<TLedChartForm *>(FForm->SideWindows().Find(QStringLiteral("LedChartForm")));
    }
    static QString TabText(TLedChartForm *table, int index)
    {
        return table->findChild<QTabWidget *>()->tabText(index);
    }

    std::unique_ptr<TQuarvelForm> FForm;
};

} // namespace

TEST_F(LedTable, MenuOpensItAndANameClickOrEnterSelectsTheLED)
{
    ASSERT_EQ(Table(), nullptr);
    FForm->mnuLedList->trigger();
    TLedChartForm *table = Table();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table));
    ASSERT_GT(table->Rows().size(), 1u);
    EXPECT_EQ(TabText(table, 0), QStringLiteral("Список [%1]").arg(table->Rows().size()));
    EXPECT_EQ(TabText(table, 1), QStringLiteral("Фильтр"));

    auto *view = table->findChild<QTableView *>();
    const TLedRow &first = table->Rows()[0];
    const QRect name = view->visualRect(view->model()->index(0, LedList::ColName));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, name.center());
    EXPECT_EQ(FForm->MainLED().Data(), GlobalLibrary->FindLED(first.Ident));

    // Enter selects only when the filter leaves one row.
    auto *filter = table->findChild<QLineEdit *>();
    const TLedRow &other = table->Rows()[1];
    QTest::keyClicks(filter, other.Name);
    ASSERT_EQ(TabText(table, 0), QStringLiteral("Список [1]"));
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_EQ(FForm->MainLED().Data(), GlobalLibrary->FindLED(other.Ident));
}

TEST_F(LedTable, TagPictureOpensTheFilterPageAndAddsItsTagOnce)
{
    // The first LED with a tag of its own shows that tag in the main window.
    QString ident;
    for (const auto &led : GlobalLibrary->LedLibrary.Leds) {
        for (const TLedTag &tag : led->Tags)
            if (!tag.Implied && TagImageWidth(tag.TagIndex) > 0 && ident.isEmpty())
                ident = led->Id;
    }
    ASSERT_FALSE(ident.isEmpty());
    FForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    FForm->SelectLED(ident, QString());
    QApplication::processEvents();
    auto *control = FForm->findChild<TQVTagControl *>();
    ASSERT_NE(control, nullptr);

    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(1, 1));
    TLedChartForm *table = Table();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->isVisible());
    auto *pages = table->findChild<QTabWidget *>();
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(TabText(table, 1), QStringLiteral("Фильтр(*)"));
    const QString caption = TabText(table, 0);
    EXPECT_NE(caption, QStringLiteral("Список [%1]").arg(table->Rows().size()));

    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(table->Root().Conditions.Count(), 1);
    EXPECT_EQ(TabText(table, 0), caption);

    // Reopened while hidden, it starts from that tag alone.
    table->hide();
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(table->Root().Conditions.Count(), 1);
}

TEST_F(LedTable, HeaderClicksSortAndASecondClickReverses)
{
    FForm->mnuLedList->trigger();
    TLedChartForm *table = Table();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table));
    auto *view = table->findChild<QTableView *>();
    QHeaderView *header = view->horizontalHeader();
    const auto firstName = [view] { return view->model()->index(0, LedList::ColName).data().toString(); };
    const auto lastName = [view] {
        return view->model()->index(view->model()->rowCount() - 1, LedList::ColName).data().toString();
    };
    const int x = header->sectionViewportPosition(LedList::ColName) + header->sectionSize(LedList::ColName) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    const QString ascendingFirst = firstName(), ascendingLast = lastName();
    EXPECT_LE(ascendingFirst.compare(ascendingLast, Qt::CaseInsensitive), 0);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    EXPECT_EQ(firstName(), ascendingLast);
}

TEST(LedTableLink, RegisteredBrowserGetsTheLinkAsOneArgument)
{
    // A link with a space and a semicolon: a shell, or a split after "%1"
    // took its place, would make two arguments of it (or run "c").
    TempDir config;
    const QByteArray savedDirs = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_DIRS", config.path().toUtf8());
    config.write(QStringLiteral("Quarvel/registry.ini"),
        "[Software\\Classes\\http\\shell\\open\\command]\n@=/usr/bin/touch -- %1\n");
    const QString link = config.file(QStringLiteral("a b;c"));
    TLedChartForm::OpenURL(link);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(link), 5000);
    EXPECT_FALSE(QFileInfo::exists(config.file(QStringLiteral("a"))));
    qputenv("XDG_CONFIG_DIRS", savedDirs);
}
