/*
 * Renders a chart widget into an image and saves it. ChartPicture paints the widget over white and
 * then lets the watermark draw on top. WriteChartPicture rejects an unknown extension and a size
 * the format cannot hold before rendering, then rejects an image it could not allocate, each with
 * EInvalidGraphic. SaveChartAs asks for the name and shows any Exception as a user message.
 */
#include "charts/ChartPicture.h"

#include "app/Exceptions.h"
#include "app/UserMessages.h"
#include "charts/SaveFileDialog.h"
#include "library/BitmapLoader.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

QImage ChartPicture(QWidget &chart, const TWatermark &watermark)
{
    // RGB32 has no alpha, and the white fill makes areas the widget leaves unpainted come out
    // white.
    QImage picture(chart.size(), QImage::Format_RGB32);
    // Too big for memory: a null picture, which the caller reports.
    if (picture.isNull())
        return picture;
    picture.fill(Qt::white);
    chart.render(&picture);
    if (watermark) {
        // The painter is local to this block, so it finishes before the image is returned.
        QPainter canvas(&picture);
        watermark(canvas, picture.rect());
    }
    return picture;
}

void WriteChartPicture(QWidget &chart, const QString &fileName, const TWatermark &watermark)
{
    const TImageFormat format = ImageFormatByExtension(fileName);
    // The type is chosen by the extension alone; filter choice in the dialog does not affect it.
    if (format == ifUnknown)
        throw EInvalidGraphic(QCoreApplication::translate("ChartPicture", "Не удалось сохранить картинку \"%1\": по расширению файла не понять "
                                             "формат (годятся .png, .jpg, .jpeg, .bmp и .gif)")
                                  .arg(fileName));
    // JPEG ends at 65,500 pixels a side and GIF at 65,535: a taller chart
    // (a rating of thousands of bars) is refused before anything is drawn.
    const int limit = format == ifJPEG ? 65500 : format == ifGIF ? 65535 : 0;
    const QSize size = chart.size();
    if (limit && (size.width() > limit || size.height() > limit))
        throw EInvalidGraphic(QCoreApplication::translate("ChartPicture", "Не удалось сохранить картинку \"%1\": %2 × %3 точек — слишком много "
                                             "для этого формата (не больше %4 по каждой стороне); годится PNG или BMP")
                                  .arg(fileName)
                                  .arg(size.width())
                                  .arg(size.height())
                                  .arg(limit));
    const QImage picture = ChartPicture(chart, watermark);
    if (picture.isNull())
        throw EInvalidGraphic(QCoreApplication::translate("ChartPicture", "Не удалось сохранить картинку \"%1\": не хватило памяти для %2 × %3 точек")
                                  .arg(fileName)
                                  .arg(size.width())
                                  .arg(size.height()));
    SaveBitmapToFile(picture, fileName, format);
}

void SaveChartAs(QWidget *owner, QWidget &chart, const QString &defaultName, const TWatermark &watermark)
{
    const QString fileName = AskSaveFileName(owner,
        { defaultName,
            { QStringLiteral("PNG (*.png)"), QStringLiteral("JPEG (*.jpg *.jpeg)"), QCoreApplication::translate("ChartPicture", "Все файлы (*.*)") },
            QStringLiteral("png") });
    if (fileName.isEmpty())
        return;
    // Only failures thrown as Exception are caught here; the dialog has already closed, so the
    // message is the only report.
    try {
        WriteChartPicture(chart, fileName, watermark);
    } catch (const Exception &e) {
        ShowUserMessage(e.Message());
    }
}
