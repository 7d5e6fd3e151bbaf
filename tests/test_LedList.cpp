// The LED table on the bundled library, opened from the main window and driven
// as a user would drive it.

#include "app/AppUtils.h"
#include "app/Settings.h"
#include "charts/SaveFileDialog.h"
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
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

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

    // Opens the table from the main window's menu, as a user does.
    TLedChartForm *OpenTable() const
    {
        FForm->mnuLedList->trigger();
        TLedChartForm *table = Table();
        EXPECT_NE(table, nullptr);
        if (table) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(table));
        }
        return table;
    }

    std::unique_ptr<TQuarvelForm> FForm;
};

// Picks an entry of the pop-up menu that the next right click opens: once the
// menu is up, `downs` presses of the down key from its top, then Enter. A
// menu runs its own event loop, so the keys come from a timer.
void PickFromNextPopup(int downs)
{
    QTimer::singleShot(0, [downs] {
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup) {
            PickFromNextPopup(downs);
            return;
        }
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
}

// A right click as the desktop delivers it, through the window: only then does
// the widget get its context-menu event.
void RightClick(QWidget *widget, QPoint pos)
{
    QTest::mouseClick(widget->window()->windowHandle(), Qt::RightButton, {}, widget->mapTo(widget->window(), pos));
}

QPoint HeaderPoint(QHeaderView *header, int column)
{
    return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
}

// The point inside the first row's link text, with the link painted (its
// size is known only once drawn).
QPoint LinkPoint(QTableView *view)
{
    const QModelIndex link = view->model()->index(0, LedList::ColLink);
    view->scrollTo(link);
    view->viewport()->repaint();
    const QRect cell = view->visualRect(link);
    return QPoint(cell.x() + 5 + 3, cell.center().y());
}

// The main window's settings in a folder of the test's own.
class LedTableSettings : public LedTable
{
protected:
    void SetUp() override
    {
        MyApp = new TMyApp(QStringList { QStringLiteral("prog") });
        MyApp->Settings->SetProgramFileForTesting(FExe.file(QStringLiteral("quarvel")));
        LedTable::SetUp();
    }
    void TearDown() override
    {
        LedTable::TearDown();
        QFile::remove(MyApp->Settings->AppDataFileName());
        delete MyApp;
        MyApp = nullptr;
    }

    TempDir FExe;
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
    for (const TLedData &led : GlobalLibrary->LedLibrary.Leds) {
        for (const TLedTag &tag : led.Tags)
            if (!tag.Implied && TagImageWidth(tag.TagIndex) > 0 && ident.isEmpty())
                ident = led.Id;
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

TEST_F(LedTable, TableMenuCopiesAndSavesTheShownRowsAsCsv)
{
    TLedChartForm *table = OpenTable();
    ASSERT_NE(table, nullptr);
    auto *view = table->findChild<QTableView *>();
    // Two rows shown of many: the CSV holds the shown rows only.
    const TLedRow &first = table->Rows()[0];
    QTest::keyClicks(table->findChild<QLineEdit *>(), first.Name);
    const int shown = view->model()->rowCount();
    ASSERT_GE(shown, 1);
    ASSERT_LT(size_t(shown), table->Rows().size());
    const QPoint cell = view->visualRect(view->model()->index(0, LedList::ColName)).center();

    QApplication::clipboard()->clear();
    PickFromNextPopup(1);
    RightClick(view->viewport(), cell);
    const QString copied = QApplication::clipboard()->text();
    const QStringList lines = copied.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), shown + 1);
    // The shown columns' titles, in order; hidden ones and pictures left out.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Группа,Название,\"I ном., мА\"")));
    EXPECT_FALSE(lines[0].contains(QStringLiteral("I min*")));
    EXPECT_FALSE(lines[0].contains(QStringLiteral("Изображение")));
    EXPECT_TRUE(lines[1].contains(first.Name));

    TempDir dir;
    const QString target = dir.file(QStringLiteral("leds.csv"));
    QString offered;
    const TSaveFileDialog previous = SetSaveFileDialog([&](QWidget *, const TSaveFileRequest &request) {
        offered = request.DefaultName;
        return target;
    });
    PickFromNextPopup(2);
    RightClick(view->viewport(), cell);
    SetSaveFileDialog(previous);
    EXPECT_EQ(offered, QStringLiteral("leds.csv"));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), copied);
}

TEST_F(LedTable, StatusBarNamesWhatAClickDoesAndALinkClickReachesTheBrowser)
{
    // The registered browser: a script that records its argument.
    TempDir config;
    const QString log = config.file(QStringLiteral("opened.txt"));
    const QString browser = config.write(QStringLiteral("browser"),
        "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + QFile::encodeName(log) + "'\n");
    QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray savedDirs = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_DIRS", config.path().toUtf8());
    config.write(QStringLiteral("Quarvel/registry.ini"),
        "[Software\\Classes\\http\\shell\\open\\command]\n@=\"" + QFile::encodeName(browser) + "\" \"%1\"\n");

    TLedChartForm *table = OpenTable();
    ASSERT_NE(table, nullptr);
    auto *view = table->findChild<QTableView *>();
    auto *status = table->findChild<QStatusBar *>();
    const TLedRow &first = table->Rows()[0];
    ASSERT_FALSE(first.Url.isEmpty());
    const auto cell = [view](int column) { return view->visualRect(view->model()->index(0, column)).center(); };

    // A move to where the mouse already is reports nothing: start elsewhere.
    QTest::mouseMove(view->viewport(), cell(LedList::ColINom));
    QTest::mouseMove(view->viewport(), cell(LedList::ColName));
    EXPECT_EQ(status->currentMessage(), QStringLiteral("ЛКМ = выбор светодиода в основном окне"));
    QTest::mouseMove(view->viewport(), cell(LedList::ColINom));
    EXPECT_EQ(status->currentMessage(), QString());
    QTest::mouseMove(view->viewport(), cell(LedList::ColPicture));
    EXPECT_EQ(status->currentMessage(), QStringLiteral("ЛКМ = выбор светодиода в основном окне"));

    const QPoint link = LinkPoint(view);
    QTest::mouseMove(view->viewport(), link);
    EXPECT_EQ(status->currentMessage(), QStringLiteral("ЛКМ = переход по ссылке"));
    // Past the link's end, in the same cell, is not the link.
    const QRect linkCell = view->visualRect(view->model()->index(0, LedList::ColLink));
    QTest::mouseMove(view->viewport(), QPoint(linkCell.center().x(), linkCell.bottom() - 2));
    EXPECT_EQ(status->currentMessage(), QString());

    QTest::mouseMove(view->viewport(), link);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, link);
    QString opened;
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log), 5000);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()).trimmed(), first.Url);
    qputenv("XDG_CONFIG_DIRS", savedDirs);
}

TEST_F(LedTableSettings, ShownColumnsAndSortAreKeptAcrossACloseAndANewRun)
{
    {
        TLedChartForm *table = OpenTable();
        ASSERT_NE(table, nullptr);
        auto *view = table->findChild<QTableView *>();
        QHeaderView *header = view->horizontalHeader();
        ASSERT_TRUE(view->isColumnHidden(LedList::ColIMin));
        // The header's menu lists every column: show "I min*", hide "Ссылка".
        PickFromNextPopup(LedList::ColIMin + 1);
        RightClick(header->viewport(), HeaderPoint(header, LedList::ColName));
        ASSERT_FALSE(view->isColumnHidden(LedList::ColIMin));
        PickFromNextPopup(LedList::ColLink + 1);
        RightClick(header->viewport(), HeaderPoint(header, LedList::ColName));
        ASSERT_TRUE(view->isColumnHidden(LedList::ColLink));
        // Sorted by the largest current, descending.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, HeaderPoint(header, LedList::ColIMax));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, HeaderPoint(header, LedList::ColIMax));
        table->close();
    }
    // A new run: a new main window, a new table.
    FForm = std::make_unique<TQuarvelForm>();
    TLedChartForm *table = OpenTable();
    ASSERT_NE(table, nullptr);
    auto *view = table->findChild<QTableView *>();
    EXPECT_FALSE(view->isColumnHidden(LedList::ColIMin));
    EXPECT_TRUE(view->isColumnHidden(LedList::ColLink));
    EXPECT_TRUE(view->isColumnHidden(LedList::ColPMin));
    EXPECT_FALSE(view->isColumnHidden(LedList::ColName));
    QHeaderView *header = view->horizontalHeader();
    EXPECT_EQ(header->sortIndicatorSection(), LedList::ColIMax);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Largest first, and not all equal (else the order would prove nothing).
    const auto shownCurrent = [view](int row) {
        return view->model()->index(row, LedList::ColIMax).data().toString().toDouble();
    };
    const int rows = view->model()->rowCount();
    for (int row = 1; row < rows; ++row)
        EXPECT_GE(shownCurrent(row - 1), shownCurrent(row)) << "row " << row;
    EXPECT_GT(shownCurrent(0), shownCurrent(rows - 1));
    // A click on the same header now ascends: the direction came back too.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, HeaderPoint(header, LedList::ColIMax));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
}
