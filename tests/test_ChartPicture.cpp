// Saving a chart as a picture: each format decodes, an unknown one writes nothing.

#include "app/UserMessages.h"
#include "charts/ChartPicture.h"
#include "charts/SaveFileDialog.h"
#include "library/BitmapLoader.h"
#include "support/TempDir.h"

#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(ChartPicture, SavesTheChartWithTheWatermarkByExtension)
{
    TempDir dir;
    // Any widget serves as the chart, and the saved picture has its size, 120 by 80.
    QPushButton chart(QStringLiteral("chart"));
    chart.resize(120, 80);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    int marks = 0;
    // Paints a red square of 10 pixels in the area's bottom-right corner; for an area of 120 by
    // 80, bottomRight is (119, 79), so the square spans 110 to 119 and 70 to 79, which holds the
    // checked pixel (115, 75).
    const TWatermark watermark = [&marks](QPainter &canvas, const QRect &area) {
        ++marks;
        canvas.fillRect(QRect(area.bottomRight() - QPoint(9, 9), QSize(10, 10)), Qt::red);
    };
    QString asked;
    QString target;
    QStringList filters;
    const TSaveFileDialog previous = SetSaveFileDialog([&](QWidget *, const TSaveFileRequest &request) {
        asked = request.DefaultName + QLatin1Char('.') + request.DefaultExtension;
        filters = request.Filters;
        return target;
    });
    QStringList messages;
    const TUserMessageHandler previousMessages
        = SetUserMessageHandler([&messages](const QString &text) { messages << text; });

    // The format follows the extension whatever its case, and gif and bmp are written even though
    // the filters offer only PNG and JPEG.
    for (const char *name : { "chart.png", "chart.jpg", "chart.JPEG", "chart.bmp", "chart.gif" }) {
        target = dir.file(QString::fromLatin1(name));
        SaveChartAs(nullptr, chart, QStringLiteral("led"), watermark);
        QImage picture;
        LoadBitmapFromFile(picture, target);
        EXPECT_EQ(picture.size(), QSize(120, 80)) << name;
        const QColor corner = picture.pixelColor(115, 75);
        // Loose bounds leave room for the colour changes of lossy JPEG.
        EXPECT_GT(corner.red(), 200) << name;
        EXPECT_LT(corner.green(), 60) << name;
    }
    EXPECT_EQ(asked, QStringLiteral("led.png"));
    EXPECT_EQ(filters,
        (QStringList {
            QStringLiteral("PNG (*.png)"), QStringLiteral("JPEG (*.jpg *.jpeg)"), QStringLiteral("Все файлы (*.*)") }));
    // The watermark is painted once per saved picture.
    EXPECT_EQ(marks, 5);
    EXPECT_TRUE(messages.isEmpty());

    // An unknown or missing extension writes nothing and gives one message each; the first names
    // the file and mentions .png.
    for (const char *name : { "chart.txt", "chart" }) {
        target = dir.file(QString::fromLatin1(name));
        SaveChartAs(nullptr, chart, QStringLiteral("led"), watermark);
        EXPECT_FALSE(QFile::exists(target)) << name;
    }
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("chart.txt")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral(".png")));

    // Cancelling the dialog saves nothing and says nothing.
    target.clear();
    SaveChartAs(nullptr, chart, QStringLiteral("led"), watermark);
    EXPECT_EQ(messages.size(), 2);
    SetSaveFileDialog(previous);
    SetUserMessageHandler(previousMessages);
}

TEST(ChartPicture, TooBigForItsFormatOrForMemoryIsAMessageAndNoFile)
{
    TempDir dir;
    QWidget chart;
    QStringList messages;
    const TUserMessageHandler previousMessages
        = SetUserMessageHandler([&messages](const QString &text) { messages << text; });
    QString target;
    const TSaveFileDialog previous = SetSaveFileDialog([&](QWidget *, const TSaveFileRequest &) { return target; });
    // Each size is one past the limit its message names, or, at 400000 square, too large for
    // memory.
    struct
    {
        QSize Size;
        const char *Name;
        const char *Says;
    } cases[] = {
        { QSize(831, 65501), "tall.jpg", "65500" }, // 2,621 bars of 25 pixels
        { QSize(831, 65536), "tall.gif", "65535" },
        { QSize(400000, 400000), "huge.png", "памяти" },
    };
    for (const auto &c : cases) {
        chart.resize(c.Size);
        target = dir.file(QString::fromLatin1(c.Name));
        SaveChartAs(nullptr, chart, QStringLiteral("Chart"), {});
        EXPECT_FALSE(QFile::exists(target)) << c.Name;
        ASSERT_FALSE(messages.isEmpty()) << c.Name;
        // takeLast removes the message, so each case checks only its own.
        EXPECT_TRUE(messages.takeLast().contains(QString::fromUtf8(c.Says))) << c.Name;
    }
    SetSaveFileDialog(previous);
    SetUserMessageHandler(previousMessages);
}
