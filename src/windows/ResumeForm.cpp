/*
 * Shows the main LED's summary card in its own window and saves it as an image. The constructor
 * builds the window: a label that shows the card and a save button. It also opens a second TAppLED
 * on the same container and registers LEDChanged with a follower of the given LED. Each Redraw
 * fills FCard, paints it through DrawCard and DrawTitle, and puts the image on the label. The save
 * button goes through AskSaveName and then SaveCard, which reports failures through ShowError. The
 * free ShowSummary gets the window from the main window's side windows, points it at the LED and
 * shows it.
 */
#include "windows/ResumeForm.h"

#include "app/DebugMessages.h"
#include "app/Exceptions.h"
#include "app/FloatFormat.h"
#include "library/BitmapLoader.h"
#include "library/QVContainer.h"
#include "windows/MainFormImages.h"
#include "windows/QVMainFormV2.h"
#include "windows/SideWindows.h"
#include "windows/SummaryCard.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStringList>

// Description and pattern pairs separated by '|', with ';' between patterns of one format;
// DialogFilter turns this into Qt's filter syntax.
const char *const TLEDSummary::SaveFilter = "PNG|*.png|JPEG|*.jpg;*.jpeg|BMP|*.bmp";

namespace {

// Vertical step, in pixels, for each row and section title.
constexpr int RowHeight = 16;
// Labels are right-aligned so that they end at this x.
constexpr int LabelEnd = 100;
// Values are placed so that their part up to the decimal separator ends at this x, which lines the
// separators up.
constexpr int ValueAlign = 200;

// "PNG|*.png|JPEG|*.jpg;*.jpeg" as a file dialog's filter list.
QString DialogFilter(const QString &filter)
{
    // Taken in pairs, so an odd trailing piece is dropped; for example
    // "PNG|*.png|JPEG|*.jpg;*.jpeg" becomes "PNG (*.png);;JPEG (*.jpg *.jpeg)".
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype k = 0; k + 1 < parts.size(); k += 2)
        filters << parts[k] + QStringLiteral(" (") + QString(parts[k + 1]).replace(u';', u' ') + QLatin1Char(')');
    return filters.join(QStringLiteral(";;"));
}

// Lines of the text, word-wrapped to the width; a word wider than a line and
// the last line that fits in maxLines are cut with an ellipsis.
QStringList WrapWithEllipsis(const QString &text, const QFontMetrics &metrics, int width, int maxLines)
{
    QStringList lines;
    QString line;
    // Runs of spaces give no empty words; an empty text gives no lines.
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype k = 0; k < words.size(); ++k) {
        // A word is elided on its own when it is too wide, so every line built from it still fits
        // the width.
        const QString word = metrics.horizontalAdvance(words[k]) > width
            ? metrics.elidedText(words[k], Qt::ElideRight, width)
            : words[k];
        const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // The first word of a line is always taken, since it already fits after the eliding above.
        if (line.isEmpty() || metrics.horizontalAdvance(joined) <= width) {
            line = joined;
            continue;
        }
        // The current line is the last one allowed, so it takes all the remaining words, this one
        // included, and is elided to the width; maxLines below 1 never matches here.
        if (lines.size() + 1 == maxLines) {
            // No room for another line: what is left ends this one, cut.
            lines << metrics.elidedText(line + QLatin1Char(' ') + words.mid(k).join(u' '), Qt::ElideRight, width);
            return lines;
        }
        lines << line;
        line = word;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

} // namespace

// The default AskSaveName and ShowError use a file dialog and a message box; both are public, so
// tests can replace them.
TLEDSummary::TLEDSummary(TAppLED &led, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , AskSaveName([this](const QString &proposed) {
        QFileDialog dialog(this, QCoreApplication::translate("ResumeForm", "Сохранить"), proposed, DialogFilter(QString::fromLatin1(SaveFilter)));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("png"));
        dialog.selectFile(proposed);
        // The first chosen file, or empty when the dialog is cancelled or returns nothing.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                       : QString();
    })
    , ShowError([this](const QString &text) { QMessageBox::critical(this, windowTitle(), text); })
    , FFollowed(&led)
    , FLED(std::make_unique<TAppLED>(led.ContainerPath(), TLED::TDataFile::Optional))
    , FCard(CardWidth, CardHeight, QImage::Format_RGB32)
    , FFollower(this, &TLEDSummary::LEDChanged, led)
{
    setObjectName(QStringLiteral("LEDSummary"));
    setWindowTitle(QCoreApplication::translate("ResumeForm", "Сводная информация"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    Img = new QLabel(this);
    Img->setFixedSize(CardWidth, CardHeight);
    layout->addWidget(Img);
    SaveSummary = new QPushButton(QCoreApplication::translate("ResumeForm", "Сохранить"), this);
    layout->addWidget(SaveSummary, 0, Qt::AlignHCenter);
    // Fixed before the window is placed, so that the placement sees its final size.
    setFixedSize(sizeHint());
    connect(SaveSummary, &QPushButton::clicked, this, &TLEDSummary::SaveSummaryClick);

    // Draws once at once, so the label is never empty.
    Redraw();
}

void TLEDSummary::ShowSummary(TAppLED &led)
{
    // Switches both the pointer DrawCard reads and the follower's target before redrawing; the LED
    // must outlive this window or the next ShowSummary.
    FFollowed = &led;
    FFollower.Follow(led);
    Redraw();
}

void TLEDSummary::LEDChanged(TLED *)
{
    Redraw();
}

void TLEDSummary::Redraw()
{
    // The background is filled first, because DrawCard returns early without drawing when there is
    // no name or no data.
    FCard.fill(CardColor);
    {
        // The painter lives only inside this block, so painting has ended before the image is
        // turned into a pixmap.
        QPainter canvas(&FCard);
        canvas.setFont(font());
        try {
            DrawCard(canvas);
        } catch (const std::exception &e) {
            // Damaged data: the card says so instead of half a card.
            FCard.fill(CardColor);
            canvas.setPen(Qt::red);
            canvas.drawText(
                QRect(5, 5, CardWidth - 10, CardHeight - 10), Qt::TextWordWrap, QString::fromUtf8(e.what()));
        }
    }
    Img->setPixmap(QPixmap::fromImage(FCard));
}

int TLEDSummary::DrawTitle(QPainter &canvas)
{
    // Box from x 20 to 240 and y 5 to 50; the title wraps inside it.
    const QRect box(20, 5, CardWidth - 60 - 20, 45);
    QFont titleFont = canvas.font();
    titleFont.setBold(true);
    // pointSize() is -1 for a font sized in pixels, so 9 is used instead.
    const int base = titleFont.pointSize() > 0 ? titleFont.pointSize() : 9;
    // Widths are measured with the bold title font at each size that ChooseCardTitle tries.
    const TCardTitle title = ChooseCardTitle(
        FLED->FullName(), FLED->LibraryName(), box.width(), base, [&titleFont](const QString &text, int pointSize) {
            QFont font = titleFont;
            font.setPointSize(pointSize);
            return QFontMetrics(font).horizontalAdvance(text);
        });
    titleFont.setPointSize(title.PointSize);
    const QFont baseFont = canvas.font();
    canvas.setFont(titleFont);
    canvas.setPen(Qt::black);
    const QFontMetrics metrics(titleFont);
    // As many lines as fit in the 45-pixel height, at least one; for example, a line spacing of 15
    // gives 3 lines.
    const int maxLines = std::max(1, box.height() / metrics.lineSpacing());
    int y = box.top();
    for (const QString &line : WrapWithEllipsis(title.Text, metrics, box.width(), maxLines)) {
        canvas.drawText(box.left(), y + metrics.ascent(), line);
        y += metrics.lineSpacing();
    }
    // Restores the row font for the rows that DrawCard draws next.
    canvas.setFont(baseFont);
    return title.PointSize;
}

void TLEDSummary::DrawCard(QPainter &canvas)
{
    // With no followed LED, or an empty name, the card stays blank.
    const QString name = FFollowed ? FFollowed->Name() : QString();
    if (name.isEmpty())
        return;
    // The family is selected on the copy, whose bin and temperature SummaryCardItems changes; the
    // followed LED's own state is left alone.
    FLED->SetFamily(name);
    if (!FLED->Data())
        return;

    try {
        // A picture that fails to draw is only logged, so the rest of the card is still drawn. It
        // sits 5 pixels from the top-right corner.
        FLED->DrawPicture(canvas, CardWidth - 5 - FLED->PictureWidth(), 5);
    } catch (const std::exception &e) {
        DebugMessage(QString::fromUtf8(e.what()));
    }
    const QChar separator = SystemDecimalSeparator();
    const QList<TCardItem> items = SummaryCardItems(*FLED, separator);
    // The labels end at a fixed line: the font is chosen so that they fit.
    QFont rowFont = canvas.font();
    // The largest size, 9 or less, at which every row label fits in the 95 pixels left of
    // LabelEnd.
    rowFont.setPointSize(CardBaseSize(items, LabelEnd - 5, 9, [&rowFont](const QString &text, int pointSize) {
        QFont font = rowFont;
        font.setPointSize(pointSize);
        return QFontMetrics(font).horizontalAdvance(text);
    }));
    canvas.setFont(rowFont);
    // Drawn after the row font is set, because DrawTitle makes its bold font from the canvas font.
    DrawTitle(canvas);

    const QFontMetrics metrics(rowFont);
    const int x = 5;
    // Rows start at 60, just below the title box, which ends at 50.
    int y = 60;
    QFont sectionFont = rowFont;
    sectionFont.setItalic(true);
    for (const TCardItem &item : items) {
        switch (item.Kind) {
        case TCardItem::Section:
            y += 3;
            canvas.setFont(sectionFont);
            canvas.setPen(QColor(0x00, 0x00, 0xFF));
            canvas.drawText(x, y + metrics.ascent(), item.Label);
            canvas.setFont(rowFont);
            y += RowHeight;
            break;
        case TCardItem::Gap:
            y += 3;
            break;
        case TCardItem::Row: {
            canvas.setPen(Qt::black);
            // The label ends at LabelEnd. The value's part up to and including the separator ends
            // at ValueAlign: for "12,5" with ',' the "12," ends at 200, and a value without a
            // separator ends wholly at 200.
            canvas.drawText(LabelEnd - metrics.horizontalAdvance(item.Label), y + metrics.ascent(), item.Label);
            canvas.drawText(ValueAlign - metrics.horizontalAdvance(CardAlignedPart(item.Value, separator)),
                y + metrics.ascent(), item.Value);
            if (item.Mark != cmNone) {
                // A 20-pixel box from x 270 to 290, holding the mark's colour and text.
                const QRect box(CardWidth - 30, y - 2, 20, metrics.height() + 2);
                canvas.fillRect(box, QColor(CardMarkColor(item.Mark)));
                canvas.drawText(box, Qt::AlignCenter, CardMarkText(item.Mark));
            }
            y += RowHeight;
            break;
        }
        }
    }

    // The LED's own tags in a centred row.
    QList<int> tags;
    int width = 0;
    // A tag whose bitmap is null or throws is left out. The total width adds each kept tag's
    // width, with 5-pixel gaps between tags.
    for (int tag : CardOwnTags(*FLED)) {
        try {
            if (GetTagBitmap(tag).isNull())
                continue;
        } catch (const std::exception &e) {
            DebugMessage(QString::fromUtf8(e.what()));
            continue;
        }
        width += (tags.isEmpty() ? 0 : 5) + TagImageWidth(tag);
        tags << tag;
    }
    // Starts the row so that it is centred; a row wider than the card starts at a negative x.
    int tagX = (CardWidth - width) / 2;
    for (int tag : tags) {
        DrawTagImage(tag, canvas, 255, CardHeight - 47, tagX);
        tagX += 5;
    }

    // Drawn last, so the watermark lies over everything else on the card.
    TQuarvelForm::DrawWatermark(canvas, QRect(0, 0, CardWidth, CardHeight));
}

void TLEDSummary::SaveSummaryClick()
{
    // With no data the proposed name falls back to CardFileName's "LED.png".
    const QString fullName = FLED->Data() ? FLED->FullName() : QString();
    // With AskSaveName cleared, nothing is saved.
    QString fileName = AskSaveName ? AskSaveName(CardFileName(fullName)) : QString();
    if (fileName.isEmpty())
        return;
    // Only a missing suffix gets ".png", so "card" becomes "card.png", while "card.gif" is kept
    // and then rejected by SaveCard.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".png");
    SaveCard(fileName);
}

bool TLEDSummary::SaveCard(const QString &fileName)
{
    try {
        // An unknown format throws into the same handler as a write failure, so both reach
        // ShowError and return false.
        if (ImageFormatByExtension(fileName) == ifUnknown)
            throw Exception(QCoreApplication::translate("ResumeForm", "Формат файла \"%1\" не поддерживается: сохраните в PNG, JPEG или BMP.")
                                .arg(QFileInfo(fileName).fileName()));
        SaveBitmapToFile(FCard, fileName);
        return true;
    } catch (const std::exception &e) {
        if (ShowError)
            ShowError(QCoreApplication::translate("ResumeForm", "Сводка не сохранена.\n") + QString::fromUtf8(e.what()));
        return false;
    }
}

TLEDSummary *ShowSummary(TQuarvelForm &mainForm, TAppLED &led)
{
    const QString name = QStringLiteral("LEDSummary");
    // Null when the name is not registered or the window is not a TLEDSummary; then nothing is
    // shown.
    auto *window = mainForm.SideWindows().Window<TLEDSummary>(name);
    if (window) {
        window->ShowSummary(led);
        mainForm.SideWindows().Show(name);
    }
    return window;
}
