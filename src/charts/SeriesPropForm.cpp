/*
 * Builds a small modal tool dialog that edits one chart series live. Execute loads the series'
 * name and colour into a line edit and a colour box, and every later change to either is written
 * straight back to the series. The FLoading flag stops that loading from echoing back into the
 * series. Removal asks through the replaceable AskYesNo, takes the series off its chart, schedules
 * its deletion and closes the dialog. FSeries is a guarded pointer, and it is cleared when Execute
 * returns.
 */
#include "charts/SeriesPropForm.h"

#include <QChart>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QXYSeries>

namespace {

// The standard colours a colour box offers.
const QList<QPair<QColor, QString>> &StandardColors()
{
    // The list is built once, on first use. Each entry stores its QColor as item data, so findData
    // in ShowColor can match a series' colour exactly.
    static const QList<QPair<QColor, QString>> colors {
        { QColor(0x00, 0x00, 0x00), QCoreApplication::translate("SeriesPropForm", "Чёрный") },
        { QColor(0x80, 0x00, 0x00), QCoreApplication::translate("SeriesPropForm", "Бордовый") },
        { QColor(0x00, 0x80, 0x00), QCoreApplication::translate("SeriesPropForm", "Зелёный") },
        { QColor(0x80, 0x80, 0x00), QCoreApplication::translate("SeriesPropForm", "Оливковый") },
        { QColor(0x00, 0x00, 0x80), QCoreApplication::translate("SeriesPropForm", "Тёмно-синий") },
        { QColor(0x80, 0x00, 0x80), QCoreApplication::translate("SeriesPropForm", "Фиолетовый") },
        { QColor(0x00, 0x80, 0x80), QCoreApplication::translate("SeriesPropForm", "Сине-зелёный") },
        { QColor(0x80, 0x80, 0x80), QCoreApplication::translate("SeriesPropForm", "Серый") },
        { QColor(0xC0, 0xC0, 0xC0), QCoreApplication::translate("SeriesPropForm", "Серебристый") },
        { QColor(0xFF, 0x00, 0x00), QCoreApplication::translate("SeriesPropForm", "Красный") },
        { QColor(0x00, 0xFF, 0x00), QCoreApplication::translate("SeriesPropForm", "Салатовый") },
        { QColor(0xFF, 0xFF, 0x00), QCoreApplication::translate("SeriesPropForm", "Жёлтый") },
        { QColor(0x00, 0x00, 0xFF), QCoreApplication::translate("SeriesPropForm", "Синий") },
        { QColor(0xFF, 0x00, 0xFF), QCoreApplication::translate("SeriesPropForm", "Пурпурный") },
        { QColor(0x00, 0xFF, 0xFF), QCoreApplication::translate("SeriesPropForm", "Голубой") },
        { QColor(0xFF, 0xFF, 0xFF), QCoreApplication::translate("SeriesPropForm", "Белый") },
    };
    return colors;
}

QIcon Swatch(const QColor &color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// No is the default button, so pressing Enter alone does not confirm a removal.
bool DefaultAsk(QWidget *owner, const QString &title, const QString &text)
{
    return QMessageBox::question(owner, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

} // namespace

TSeriesEditor::TSeriesEditor(QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , AskYesNo([this](const QString &title, const QString &text) { return DefaultAsk(this, title, text); })
{
    setObjectName(QStringLiteral("SeriesEditor"));
    setWindowTitle(QCoreApplication::translate("SeriesPropForm", "Редактор серий"));
    resize(224, 152);

    editCaption = new QLineEdit(this);
    SerieColor = new QComboBox(this);
    for (const auto &[color, name] : StandardColors())
        SerieColor->addItem(Swatch(color), name, color);
    RemoveBtn = new QPushButton(QCoreApplication::translate("SeriesPropForm", "Удалить"), this);
    OkBtn = new QPushButton(QCoreApplication::translate("SeriesPropForm", "Закрыть"), this);
    OkBtn->setDefault(true);

    auto *column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QCoreApplication::translate("SeriesPropForm", "Название:"), this));
    column->addWidget(editCaption);
    column->addWidget(new QLabel(QCoreApplication::translate("SeriesPropForm", "Цвет:"), this));
    column->addWidget(SerieColor);
    column->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(RemoveBtn);
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    column->addLayout(buttons);

    // Applies the text as it is typed. Nothing is written while Execute fills the fields or when
    // no series is being edited.
    connect(editCaption, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (FSeries && !FLoading)
            FSeries->setName(text);
    });
    connect(SerieColor, &QComboBox::currentIndexChanged, this, [this] {
        if (FSeries && !FLoading)
            FSeries->setColor(SerieColor->currentData().value<QColor>());
    });
    connect(RemoveBtn, &QPushButton::clicked, this, [this] {
        // A null FSeries stops here before the question is asked. It is null when nothing is
        // loaded, or when the QPointer was cleared because the series was destroyed.
        if (!FSeries || !AskYesNo(QCoreApplication::translate("SeriesPropForm", "Вы уверены?"), QCoreApplication::translate("SeriesPropForm", "Удалить эту серию?")))
            return;
        if (QChart *chart = FSeries->chart())
            chart->removeSeries(FSeries);
        // Deletion is left to the event loop. FSeries is cleared so the edit handlers ignore later
        // signals.
        FSeries->deleteLater();
        FSeries = nullptr;
        accept();
    });
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void TSeriesEditor::ShowColor(const QColor &color)
{
    // findData compares the stored QColor values. For example, a series coloured #808080 selects
    // the standard grey entry, while #123456 is appended as a new item named by its hex code and
    // then selected.
    int index = SerieColor->findData(color);
    if (index < 0) {
        // A palette colour that is not a standard one is offered as it is.
        SerieColor->addItem(Swatch(color), color.name(), color);
        index = SerieColor->count() - 1;
    }
    SerieColor->setCurrentIndex(index);
}

void TSeriesEditor::Execute(QXYSeries *series, int screenX, int screenY)
{
    FSeries = series;
    if (!series)
        return;
    // FLoading brackets the two setters, so the textChanged and currentIndexChanged handlers do
    // not write the same values back to the series.
    FLoading = true;
    editCaption->setText(series->name());
    ShowColor(series->color());
    FLoading = false;
    move(screenX, screenY);
    // exec blocks in its own event loop until the dialog closes, whether through Close, the
    // window's close button or a removal.
    exec();
    FSeries = nullptr;
}
