// The chart's data menu: the clipboard and a CSV file.

#include "app/UserMessages.h"
#include "charts/ChartDataMenu.h"
#include "charts/SaveFileDialog.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QFile>
#include <QLineSeries>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <gtest/gtest.h>

namespace {

// Each test gets a shown chart view with series A of two points and axes titled x and y, with its
// data menu attached under the name leds.
class ChartDataMenu : public testing::Test
{
protected:
    void SetUp() override
    {
        auto *series = new QLineSeries;
        series->setName(QStringLiteral("A"));
        series->append({ { 1, 2 }, { 3, 4 } });
        FView.chart()->addSeries(series);
        auto *x = new QValueAxis;
        x->setTitleText(QStringLiteral("x"));
        auto *y = new QValueAxis;
        y->setTitleText(QStringLiteral("y"));
        FView.chart()->addAxis(x, Qt::AlignBottom);
        FView.chart()->addAxis(y, Qt::AlignLeft);
        // "leds" becomes the default file name offered to the save dialog.
        AttachDataMenu(FView, QStringLiteral("leds"));
        FView.resize(300, 200);
        FView.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FView));
    }
    // Right-clicks the chart and picks the menu's item.
    void Pick(int item)
    {
        // This is queued before the right-click, so it runs once the event loop turns with the
        // popup open; it then triggers the item and closes the menu.
        QTimer::singleShot(0, [item] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            menu->actions().at(item)->trigger();
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 100));
        QApplication::sendEvent(FView.viewport(), &event);
    }

    QChartView FView;
    // Column titles join the series name and the axis title, and each row ends in CRLF.
    const QString FExpected = QStringLiteral("A: x,A: y\r\n1,2\r\n3,4\r\n");
};

} // namespace

TEST_F(ChartDataMenu, CopiesTheDataAndSavesItToAFile)
{
    EXPECT_EQ(ChartViewCsv(FView), FExpected);
    Pick(0);
    EXPECT_EQ(QApplication::clipboard()->text(), FExpected);

    TempDir dir;
    QString asked;
    QString target = dir.file(QStringLiteral("leds.csv"));
    // The replacement dialog records the default name it is offered and answers with target;
    // SetSaveFileDialog returns the dialog it replaced, which is restored at the end.
    const TSaveFileDialog previous = SetSaveFileDialog([&](QWidget *, const TSaveFileRequest &request) {
        asked = request.DefaultName + QLatin1Char('.') + request.DefaultExtension;
        return target;
    });
    Pick(1);
    EXPECT_EQ(asked, QStringLiteral("leds.csv"));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), FExpected);

    // A folder that does not exist: a message, and nothing written.
    QStringList messages;
    const TUserMessageHandler previousMessages
        = SetUserMessageHandler([&messages](const QString &text) { messages << text; });
    // target is captured by reference, so the dialog now answers with a path in a folder that does
    // not exist.
    target = dir.file(QStringLiteral("missing/leds.csv"));
    SaveChartData(nullptr, FView, QStringLiteral("leds"));
    SetUserMessageHandler(previousMessages);
    SetSaveFileDialog(previous);
    ASSERT_EQ(messages.size(), 1);
    // The message names the path that could not be written.
    EXPECT_TRUE(messages[0].contains(target));
    EXPECT_FALSE(QFile::exists(target));
}
