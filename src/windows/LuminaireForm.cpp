/*
 * Window that works out a luminaire for the LED the main window shows. Its own inputs are
 * TfrmValue frames built in the order of LuminaireInputs() and seeded from the saved settings.
 * Every edit goes through InputChanged, which saves only a complete set of values and then calls
 * Recalculate. Recalculate gets a TLuminaireView from ComputeLuminaireView and spreads it over the
 * labels and, through ShowChart, over two curves, two working-point markers and three axes.
 * LEDChanged recalculates only while the window is visible, and showEvent catches up when the
 * window is shown.
 */
#include "windows/LuminaireForm.h"

#include "app/AppUtils.h"
#include "app/Settings.h"
#include "charts/ChartDataMenu.h"
#include "model/LedClassApp.h"
#include "windows/PlainChart.h"
#include "windows/QVMainFormV2.h"
#include "windows/ValueFrame.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>

namespace {

TSettings *UserSettings()
{
    // Gives null when there is no application object. TLuminaireSettings::Read and Write then do
    // nothing, so the defaults are used and nothing is saved.
    return MyApp ? MyApp->Settings.get() : nullptr;
}

// The axis over the values with a little room, and a whole range for none.
void FitAxis(QValueAxis *axis, const std::vector<QPointF> &points, bool byX)
{
    if (points.empty()) {
        axis->setRange(0, 1);
        return;
    }
    // Low and high both start from the first point, so no sentinel values are needed.
    double low = byX ? points.front().x() : points.front().y();
    double high = low;
    for (const QPointF &p : points) {
        const double v = byX ? p.x() : p.y();
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // The x axis gets no room. A y axis gets 5 % of its span, with a small floor so a flat curve
    // still has a non-empty range. For example, 10..30 gets room 1, giving 9..31, and a low of 0.5
    // with room 1 starts at 0.
    const double room = byX ? 0 : std::max(1e-9, (high - low) * 0.05);
    // Flux and current start at 0 at the lowest: no room below that.
    axis->setRange(low >= 0 ? std::max(0.0, low - room) : low - room, high + room);
    // Nice numbers can widen the range further to round tick values.
    axis->applyNiceNumbers();
}

} // namespace

TLuminaireForm::TLuminaireForm(TQuarvelForm &mainForm, TAppLED &led, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , FMainForm(&mainForm)
    , FLED(&led)
    , FSettings(TLuminaireSettings::Read(UserSettings()))
    , FFollower(this, &TLuminaireForm::LEDChanged, led)
{
    setObjectName(QStringLiteral("LuminaireForm"));
    setWindowTitle(tr("Расчёт светильника"));
    resize(860, 620);

    TitleLbl = new QLabel(this);
    QFont bold = TitleLbl->font();
    bold.setBold(true);
    TitleLbl->setFont(bold);
    TitleLbl->setToolTip(tr("СИД, бин, число СИД и ток каждого берутся из главного окна"));

    auto *inputs = new QGridLayout;
    // The decimal separator is read once, at construction.
    const QChar separator = mainForm.frmCurrent->DecimalSeparator();
    int row = 0;
    for (const TLuminaireInput &input : LuminaireInputs()) {
        auto *label = new QLabel(QCoreApplication::translate("LuminaireModel", input.Label), this);
        auto *frame = new TfrmValue(this);
        frame->SetDecimalSeparator(separator);
        frame->SetUnits(QCoreApplication::translate("LuminaireModel", input.Units));
        frame->SetMin(input.Min);
        frame->SetMax(input.Max);
        // Each frame starts from the settings field its table row points to.
        frame->SetValue(FSettings.*input.Field);
        frame->OnChange = [this](TfrmValue &) { InputChanged(); };
        inputs->addWidget(label, row, 0);
        inputs->addWidget(frame, row, 1);
        Inputs.push_back(frame);
        ++row;
    }
    // The stretch below the last input keeps the inputs packed at the top.
    inputs->setRowStretch(row, 1);

    ResultsLbl = new QLabel(this);
    ResultsLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    WarningLbl = new QLabel(this);
    WarningLbl->setWordWrap(true);
    QPalette red = WarningLbl->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    WarningLbl->setPalette(red);
    WarningLbl->setFont(bold);
    SizingLbl = new QLabel(this);
    SizingLbl->setWordWrap(true);
    StringsLbl = new QLabel(this);
    StringsLbl->setWordWrap(true);
    StringsLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);

    FChart = NewPlainChart();
    FFluxSeries = new QLineSeries(FChart);
    FFluxSeries->setName(tr("Поток светильника"));
    FFluxSeries->setPen(QPen(QColor(0, 90, 200), 2));
    FChart->addSeries(FFluxSeries);
    FTempSeries = new QLineSeries(FChart);
    FTempSeries->setName(tr("Температура перехода"));
    FTempSeries->setPen(QPen(Qt::red, 2));
    FChart->addSeries(FTempSeries);
    FFluxPoint = AddSquarePoints(FChart, QColor(0, 90, 200), Qt::black);
    FFluxPoint->setName(tr("Рабочая точка"));
    FTempPoint = AddSquarePoints(FChart, Qt::red, Qt::black);
    FTempPoint->setName(tr("Рабочая точка"));
    FChart->legend()->show();
    FChart->legend()->setAlignment(Qt::AlignBottom);
    // The working-point markers are hidden from the legend, so it lists only the two curves.
    for (QScatterSeries *point : { FFluxPoint, FTempPoint })
        FChart->legend()->markers(point).first()->setVisible(false);
    FAxisX = new QValueAxis(FChart);
    FAxisX->setLabelFormat(QStringLiteral("%.0f"));
    FAxisX->setTitleText(tr("Ток одного СИД, мА"));
    FAxisFlux = new QValueAxis(FChart);
    FAxisFlux->setLabelFormat(QStringLiteral("%.0f"));
    FAxisTemp = new QValueAxis(FChart);
    FAxisTemp->setLabelFormat(QStringLiteral("%.0f"));
    FAxisTemp->setTitleText(tr("Температура перехода, °C"));
    FAxisTemp->setLinePenColor(Qt::red);
    FChart->addAxis(FAxisX, Qt::AlignBottom);
    FChart->addAxis(FAxisFlux, Qt::AlignLeft);
    FChart->addAxis(FAxisTemp, Qt::AlignRight);
    // The flux curve and its marker share the current axis and the left flux axis. The temperature
    // pair below uses the right axis.
    for (QAbstractSeries *series :
        { static_cast<QAbstractSeries *>(FFluxSeries), static_cast<QAbstractSeries *>(FFluxPoint) }) {
        series->attachAxis(FAxisX);
        series->attachAxis(FAxisFlux);
    }
    for (QAbstractSeries *series :
        { static_cast<QAbstractSeries *>(FTempSeries), static_cast<QAbstractSeries *>(FTempPoint) }) {
        series->attachAxis(FAxisX);
        series->attachAxis(FAxisTemp);
    }
    ChartView = new QChartView(FChart, this);
    ChartView->setRenderHint(QPainter::Antialiasing);
    ChartView->setMinimumSize(420, 300);
    // The lambda reads FView when the menu is used, so the export always holds the latest sweep.
    AttachDataMenu(*ChartView, tr("Светильник"), [this] { return LuminaireSweepCsv(FView.Sweep, FView.Units); });
    ChartView->setToolTip(tr("Правая кнопка мыши: данные в буфер обмена или в CSV"));

    auto *left = new QVBoxLayout;
    left->addLayout(inputs);
    left->addWidget(ResultsLbl);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(ChartView, 1);
    right->addWidget(SizingLbl);
    right->addWidget(StringsLbl);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleLbl);
    layout->addWidget(WarningLbl);
    layout->addLayout(columns, 1);

    Recalculate();
}

void TLuminaireForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // LEDChanged skips work while the window is hidden, so showing it must recompute.
    Recalculate();
}

void TLuminaireForm::LEDChanged(TLED *)
{
    if (isVisible())
        Recalculate();
}

void TLuminaireForm::InputChanged()
{
    // Only a whole set of usable values is taken and kept.
    TLuminaireSettings settings = FSettings;
    const std::vector<TLuminaireInput> &inputs = LuminaireInputs();
    for (size_t i = 0; i < inputs.size() && i < Inputs.size(); ++i) {
        // An empty frame clears every result and names the input in the warning. ShowChart with
        // the emptied view clears the curves and sets the axes to 0..1.
        if (!Inputs[i]->HasValue()) {
            FView = {};
            TitleLbl->clear();
            ResultsLbl->clear();
            SizingLbl->clear();
            StringsLbl->clear();
            WarningLbl->setText(tr("Проверьте исходные данные: %1")
                                    .arg(QCoreApplication::translate("LuminaireModel", inputs[i].Label)));
            WarningLbl->show();
            ShowChart();
            return;
        }
        settings.*inputs[i].Field = Inputs[i]->Value();
    }
    // Settings are written only when a value really changed.
    if (!(settings == FSettings)) {
        FSettings = settings;
        FSettings.Write(UserSettings());
    }
    Recalculate();
}

void TLuminaireForm::Recalculate()
{
    // The QPointer becomes null once the main form is destroyed, and from then on nothing is
    // computed.
    if (!FMainForm || !FLED)
        return;
    // Returns quietly if any frame is empty, leaving InputChanged's warning on screen.
    for (TfrmValue *frame : Inputs)
        if (!frame->HasValue())
            return;
    FView = ComputeLuminaireView(*FLED, FMainForm->InputsReady(),
        FMainForm->InputsReady() ? FMainForm->CurrentValue() : 0, FSettings, FMainForm->frmCurrent->DecimalSeparator());
    TitleLbl->setText(FView.Title);
    ResultsLbl->setText(FView.Results.join(u'\n'));
    WarningLbl->setText(FView.Warning);
    WarningLbl->setVisible(!FView.Warning.isEmpty());
    SizingLbl->setText(FView.Sizing);
    StringsLbl->setText(FView.Strings.join(u'\n'));
    ShowChart();
}

void TLuminaireForm::ShowChart()
{
    // Both series are replaced whole rather than appended to.
    FFluxSeries->replace(QList<QPointF>(FView.FluxCurve.begin(), FView.FluxCurve.end()));
    FTempSeries->replace(QList<QPointF>(FView.TempCurve.begin(), FView.TempCurve.end()));
    // Markers are cleared first, because a failed working point has none.
    FFluxPoint->clear();
    FTempPoint->clear();
    if (FView.FluxPoint)
        FFluxPoint->append(*FView.FluxPoint);
    if (FView.TempPoint)
        FTempPoint->append(*FView.TempPoint);
    // The current axis is fitted to the flux curve alone. Both curves are filled from the same
    // sweep points, so their currents match.
    FitAxis(FAxisX, FView.FluxCurve, true);
    FitAxis(FAxisFlux, FView.FluxCurve, false);
    FitAxis(FAxisTemp, FView.TempCurve, false);
    FAxisFlux->setTitleText(tr("Поток светильника, %1").arg(FView.Units));
}
