#include "charts/ChartPicture.h"

#include "app/Exceptions.h"
#include "app/UserMessages.h"
#include "library/BitmapLoader.h"

#include <QFileDialog>
#include <QPainter>
#include <QWidget>

namespace {

QString RunSaveDialog(QWidget *owner, const QString &defaultName)
{
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(
        { QStringLiteral("PNG (*.png)"), QStringLiteral("JPEG (*.jpg *.jpeg)"), QStringLiteral("Все файлы (*.*)") });
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.selectFile(defaultName);
    // QFileDialog asks before overwriting unless told otherwise.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

TSavePictureDialog &SaveDialog()
{
    static TSavePictureDialog dialog = RunSaveDialog;
    return dialog;
}

} // namespace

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

TSavePictureDialog SetSavePictureDialog(TSavePictureDialog dialog)
{
    TSavePictureDialog previous = std::move(SaveDialog());
    SaveDialog() = dialog ? std::move(dialog) : TSavePictureDialog(RunSaveDialog);
    return previous;
}

void SaveChartAs(QWidget *owner, QWidget &chart, const QString &defaultName, const TWatermark &watermark)
{
    const QString fileName = SaveDialog()(owner, defaultName);
    if (fileName.isEmpty())
        return;
    try {
        WriteChartPicture(chart, fileName, watermark);
    } catch (const Exception &e) {
        ShowUserMessage(e.Message());
    }
}
