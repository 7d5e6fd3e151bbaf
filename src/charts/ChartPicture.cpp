#include "charts/ChartPicture.h"

#include "app/Exceptions.h"
#include "app/UserMessages.h"
#include "charts/SaveFileDialog.h"
#include "library/BitmapLoader.h"

#include <QPainter>
#include <QWidget>

QImage ChartPicture(QWidget &chart, const TWatermark &watermark)
{
    QImage picture(chart.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    chart.render(&picture);
    if (watermark) {
        QPainter canvas(&picture);
        watermark(canvas, picture.rect());
    }
    return picture;
}

void WriteChartPicture(QWidget &chart, const QString &fileName, const TWatermark &watermark)
{
    const TImageFormat format = ImageFormatByExtension(fileName);
    if (format == ifUnknown)
        throw EInvalidGraphic(QStringLiteral("Не удалось сохранить картинку \"%1\": по расширению файла не понять "
                                             "формат (годятся .png, .jpg, .jpeg, .bmp и .gif)")
                                  .arg(fileName));
    SaveBitmapToFile(ChartPicture(chart, watermark), fileName, format);
}

void SaveChartAs(QWidget *owner, QWidget &chart, const QString &defaultName, const TWatermark &watermark)
{
    const QString fileName = AskSaveFileName(owner,
        { defaultName,
            { QStringLiteral("PNG (*.png)"), QStringLiteral("JPEG (*.jpg *.jpeg)"), QStringLiteral("Все файлы (*.*)") },
            QStringLiteral("png") });
    if (fileName.isEmpty())
        return;
    try {
        WriteChartPicture(chart, fileName, watermark);
    } catch (const Exception &e) {
        ShowUserMessage(e.Message());
    }
}
