/*
 * Builds the comparison window: a chart view above two radio groups that choose the Y and X
 * quantities, plus buttons to add a copy of the main window's LED, clear the list and save a
 * picture. The window owns its copies in FLEDs. Every change to that list or to either radio
 * choice goes through Rebuild, which replaces all series with one line per copy from
 * ComparisonPoints and links the legend markers to the series editor. The bound main LED is
 * borrowed, and its change notices only refresh the add button.
 */
#include "charts/GraphsForm.h"

#include "charts/AddToGraphsForm.h"
#include "charts/ChartAxes.h"
#include "charts/ChartDataMenu.h"
#include "charts/ChartReadout.h"
#include "charts/GraphsModel.h"
#include "charts/SeriesPropForm.h"
#include "model/LEDClass.h"

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

// Makes a box with one radio button per item, each with its index as its id, so checkedId gives
// the same index that ComparisonYItems, ComparisonXItems and ComparisonPoints use. The group comes
// back through the reference argument. Items must not be empty, because the first button is
// reached through button(0).
QGroupBox *RadioGroup(QWidget *owner, const QString &title, const QStringList &items, QButtonGroup *&group)
{
    auto *box = new QGroupBox(title, owner);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(6, 0, 6, 0);
    column->setSpacing(0);
    group = new QButtonGroup(box);
    for (int k = 0; k < items.size(); ++k) {
        auto *button = new QRadioButton(items[k], box);
        group->addButton(button, k);
        column->addWidget(button);
    }
    // Checking the first button means each group has a valid id, not -1, when Rebuild first reads
    // it.
    group->button(0)->setChecked(true);
    column->addStretch(1);
    return box;
}

} // namespace

TGraphs::TGraphs(QWidget *owner)
    : QWidget(owner, Qt::Window)
    , AskYesNo([this](const QString &title, const QString &text) {
        // No is the default button, and only Yes gives true, so closing the box keeps the list.
        return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    })
{
    setObjectName(QStringLiteral("Graphs"));
    setWindowTitle(QStringLiteral("Graphs"));
    resize(505, 566);

    FChart = new QChart;
    FChart->setBackgroundBrush(Qt::white);
    FChart->setPlotAreaBackgroundVisible(false);
    // Stays hidden until the first Rebuild shows it.
    FChart->legend()->hide();
    // Below the plot, so that long labels take no width from the curves.
    FChart->legend()->setAlignment(Qt::AlignBottom);
    // The axes are made and added once and kept across rebuilds, since removeAllSeries takes only
    // the series; each new series attaches to them again.
    FAxisX = new QValueAxis(FChart);
    FAxisY = new QValueAxis(FChart);
    FChart->addAxis(FAxisX, Qt::AlignBottom);
    FChart->addAxis(FAxisY, Qt::AlignLeft);
    ChartView = new QChartView(FChart, this);
    ChartView->setRenderHint(QPainter::Antialiasing);
    AttachDataMenu(*ChartView, QStringLiteral("leds"));
    AttachReadout(*ChartView);
    ChartView->setFrameShape(QFrame::Panel);
    ChartView->setFrameShadow(QFrame::Sunken);

    btnAddSelected = new QPushButton(QCoreApplication::translate("GraphsForm", "Добавить выбранный"), this);
    btnAddSelected->setToolTip(QCoreApplication::translate("GraphsForm", "Добавление на график выбранного светодиода"));
    btnClear = new QPushButton(QCoreApplication::translate("GraphsForm", "Очистить"), this);
    btnClear->setToolTip(QCoreApplication::translate("GraphsForm", "Удалить все светодиоды с графика"));
    Button1 = new QPushButton(QCoreApplication::translate("GraphsForm", "Сохранить как картинку"), this);

    auto *Panel1 = new QWidget(this);
    Panel1->setFixedHeight(110);
    rgY = RadioGroup(Panel1, QCoreApplication::translate("GraphsForm", "По оси Y"), ComparisonYItems(), rgYGroup);
    rgY->setFixedWidth(232);
    rgX = RadioGroup(Panel1, QCoreApplication::translate("GraphsForm", "по оси X"), ComparisonXItems(), rgXGroup);
    auto *panelRow = new QHBoxLayout(Panel1);
    panelRow->setContentsMargins(0, 0, 0, 0);
    panelRow->addWidget(rgY);
    panelRow->addWidget(rgX, 1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    column->addWidget(ChartView, 1);
    column->addWidget(btnAddSelected);
    column->addWidget(btnClear);
    column->addWidget(Button1);
    column->addWidget(Panel1);

    connect(btnAddSelected, &QPushButton::clicked, this, &TGraphs::btnAddSelectedClick);
    connect(btnClear, &QPushButton::clicked, this, &TGraphs::btnClearClick);
    connect(Button1, &QPushButton::clicked, this,
        [this] { SaveChartAs(this, *ChartView, QStringLiteral("leds"), Watermark); });
    // The clicked id is not used: Rebuild reads both groups' checked ids itself, so a click in
    // either group redraws with both choices.
    connect(rgYGroup, &QButtonGroup::idClicked, this, &TGraphs::Rebuild);
    connect(rgXGroup, &QButtonGroup::idClicked, this, &TGraphs::Rebuild);
    // The window starts unbound, so the add button starts disabled.
    UpdateAddButton();
}

TGraphs::~TGraphs()
{
    // Drops the subscription so that the LED cannot call LEDChanged on a destroyed window.
    if (FLED)
        FLED->RemoveChangeHandlers(this);
}

void TGraphs::Bind(TLED *led)
{
    // A different LED first loses the old subscription; binding null leaves the window following
    // nothing and disables the add button.
    if (FLED && FLED != led)
        FLED->RemoveChangeHandlers(this);
    FLED = led;
    if (FLED)
        FLED->AddChangeHandler(this, &TGraphs::LEDChanged);
    UpdateAddButton();
}

void TGraphs::AddLED(std::unique_ptr<TLED> led)
{
    // The window takes ownership of the copy.
    FLEDs.push_back(std::move(led));
    Rebuild();
}

void TGraphs::Rebuild()
{
    const int yItem = rgYGroup->checkedId();
    const int xItem = rgXGroup->checkedId();
    // QStringList::value gives an empty title for an id outside the list.
    FAxisY->setTitleText(ComparisonYItems().value(yItem));
    FAxisX->setTitleText(ComparisonXItems().value(xItem));
    FChart->removeAllSeries();
    for (const auto &led : FLEDs) {
        auto *series = new QLineSeries;
        series->setName(led->Caption());
        series->replace(ComparisonPoints(*led, yItem, xItem));
        // The chart gives each series added the next colour of its theme.
        FChart->addSeries(series);
        series->attachAxis(FAxisX);
        series->attachAxis(FAxisY);
    }
    // Each rebuild makes new series and new legend markers, so the click handlers are connected
    // again every time.
    for (QLegendMarker *marker : FChart->legend()->markers()) {
        auto *series = qobject_cast<QXYSeries *>(marker->series());
        // The cursor's screen position at the moment of the click is where the editor opens.
        connect(marker, &QLegendMarker::clicked, this, [this, series] { EditSeries(series, QCursor::pos()); });
    }
    FitAxesToSeries(*FChart, *FAxisX, *FAxisY, 0);
    FChart->legend()->show();
}

TSeriesEditor *TGraphs::SeriesEditor()
{
    // Made on first use and kept as a child of the window. Its questions go through the window's
    // AskYesNo at call time, so a later replacement of that function also applies to the editor.
    if (!FSeriesEditor) {
        FSeriesEditor = new TSeriesEditor(this);
        FSeriesEditor->AskYesNo = [this](const QString &title, const QString &text) { return AskYesNo(title, text); };
    }
    return FSeriesEditor;
}

void TGraphs::EditSeries(QXYSeries *series, const QPoint &screenPos)
{
    SeriesEditor()->Execute(series, screenPos.x(), screenPos.y());
}

void TGraphs::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The add button is shown only while an LED is bound, and the chart is drawn again on every
    // show.
    btnAddSelected->setVisible(FLED != nullptr);
    Rebuild();
}

void TGraphs::LEDChanged(TLED *)
{
    UpdateAddButton();
}

void TGraphs::UpdateAddButton()
{
    // The button is enabled only when the bound LED can be calculated. When no LED is bound, the
    // caption stays as it was.
    btnAddSelected->setEnabled(FLED && FLED->IsCalculable());
    if (FLED)
        btnAddSelected->setText(AddButtonCaption(*FLED));
}

void TGraphs::btnAddSelectedClick()
{
    if (!FLED)
        return;
    // A dialog from the AddDialog supplier comes first. If there is no supplier, or it returns
    // null, the window makes its own dialog once and reuses it.
    TAddToGraphs *dialog = AddDialog ? AddDialog() : nullptr;
    if (!dialog) {
        if (!FOwnAddDialog)
            FOwnAddDialog = new TAddToGraphs(this);
        dialog = FOwnAddDialog;
    }
    // A cancelled dialog adds nothing. Otherwise the copy takes the dialog's count and label.
    if (!dialog->Execute(*FLED))
        return;
    AddLED(MakeComparisonLED(*FLED, dialog->Count(), dialog->Label()));
}

void TGraphs::btnClearClick()
{
    // On No, the list and the chart stay as they are.
    if (!AskYesNo(QCoreApplication::translate("GraphsForm", "Подтверждение"), QCoreApplication::translate("GraphsForm", "Удалить все светодиоды с графика?")))
        return;
    FLEDs.clear();
    Rebuild();
}
