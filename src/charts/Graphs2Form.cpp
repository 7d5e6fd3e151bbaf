/*
 * Builds the graphs window: one chart with a red curve and green square markers on two value axes,
 * a combo box choosing the graph, and a save button. Draw asks BuildGraph for the chosen item
 * using the bound LED and the inputs function, fills both series and refits the axes. Redraws come
 * from combo changes, from showing the window, and from LED changes while it is visible. Bind and
 * the destructor keep the change subscription matched to the current LED.
 */
#include "charts/Graphs2Form.h"

#include "charts/ChartAxes.h"
#include "charts/ChartDataMenu.h"
#include "charts/ChartReadout.h"
#include "model/LEDClass.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>

TFormGraphs::TFormGraphs(QWidget *owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("FormGraphs"));
    setWindowTitle(QCoreApplication::translate("Graphs2Form", "Графики"));
    resize(260, 300);

    FChart = new QChart;
    FChart->legend()->hide();
    FChart->setBackgroundBrush(Qt::white);
    FChart->setPlotAreaBackgroundVisible(false);
    CurveSeries = new QLineSeries(FChart);
    CurveSeries->setColor(QColor(0xFF, 0x00, 0x00));
    CurveSeries->setUseOpenGL(false);
    PointSeries = new QScatterSeries(FChart);
    PointSeries->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    PointSeries->setMarkerSize(8);
    PointSeries->setColor(QColor(0x00, 0x80, 0x00));
    PointSeries->setBorderColor(QColor(0x00, 0x80, 0x00));
    FChart->addSeries(CurveSeries);
    FChart->addSeries(PointSeries);
    AxisX = new QValueAxis(FChart);
    AxisY = new QValueAxis(FChart);
    FChart->addAxis(AxisX, Qt::AlignBottom);
    FChart->addAxis(AxisY, Qt::AlignLeft);
    // Each series is attached to both axes only after the axes are added to the chart.
    for (QAbstractSeries *series : FChart->series()) {
        series->attachAxis(AxisX);
        series->attachAxis(AxisY);
    }

    ChartView = new QChartView(FChart, this);
    ChartView->setRenderHint(QPainter::Antialiasing);
    AttachDataMenu(*ChartView, QStringLiteral("led"));
    AttachReadout(*ChartView);
    GraphType = new QComboBox(this);
    GraphType->setToolTip(QCoreApplication::translate("Graphs2Form", "Выбор графика"));
    GraphType->addItems(GraphTypeItems());
    // With index -1, BuildGraph falls through to its default case, so nothing is drawn until an
    // item is chosen.
    GraphType->setCurrentIndex(-1);
    saveButton = new QPushButton(QCoreApplication::translate("Graphs2Form", "Сохранить как картинку"), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(ChartView, 1);
    layout->addWidget(GraphType);
    layout->addWidget(saveButton);

    connect(GraphType, &QComboBox::currentIndexChanged, this, [this] { Draw(); });
    connect(saveButton, &QPushButton::clicked, this,
        [this] { SaveChartAs(this, *ChartView, QStringLiteral("led"), Watermark); });
}

TFormGraphs::~TFormGraphs()
{
    // Unsubscribing stops the LED from calling into a destroyed window.
    if (FLED)
        FLED->RemoveChangeHandlers(this);
}

void TFormGraphs::Bind(TLED *led, std::function<TGraphInputs()> inputs)
{
    // Switching to another LED drops the old subscription first; a null LED just unbinds.
    if (FLED && FLED != led)
        FLED->RemoveChangeHandlers(this);
    FLED = led;
    FInputs = std::move(inputs);
    if (FLED)
        FLED->AddChangeHandler(this, &TFormGraphs::LEDChanged);
}

void TFormGraphs::Draw()
{
    CurveSeries->clear();
    PointSeries->clear();
    // The series are cleared even when unbound, so no stale curve stays.
    if (!FLED || !FInputs)
        return;
    const TGraphPlot plot = BuildGraph(*FLED, GraphType->currentIndex(), FInputs());
    // When nothing is drawn, the titles from the previous plot remain over the empty series.
    if (plot.Drawn) {
        FChart->setTitle(plot.Title);
        AxisX->setTitleText(plot.BottomTitle);
        AxisY->setTitleText(plot.LeftTitle);
        CurveSeries->replace(plot.Curve);
        PointSeries->replace(plot.Points);
    }
    // The axes are refitted after every draw, whether anything was drawn or not.
    FitAxesToSeries(*FChart, *AxisX, *AxisY, 0.03);
}

void TFormGraphs::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Drawing on show picks up changes skipped while the window was hidden.
    Draw();
}

void TFormGraphs::LEDChanged(TLED *)
{
    // A hidden window draws when it is shown again.
    if (isVisible())
        Draw();
}
