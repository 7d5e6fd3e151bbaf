/*
 * A modal dialog that finds the current at a typed voltage, either across the LED or from a source
 * through a typed series resistance, and shows it on the LED's current–voltage line. Execute binds
 * the LED through Open, runs the dialog and writes FResult.Accepted back into current. Every edit
 * of either field and every radio toggle runs Recalculate, which reads the fields with
 * ReadFieldValue, plots CurrentVoltageLine, marks CurrentAtVoltage's working point and refits both
 * axes. Until Open sets an LED, Recalculate only empties the chart.
 */
#include "windows/VoltToCurr.h"

#include "model/LEDClass.h"
#include "windows/PlainChart.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

// Room around the line so that its ends and the point stay inside the chart.
void SetAxisRange(QValueAxis *axis, double from, double to)
{
    // The negated test also catches a NaN bound. A single point gets a width of its own: from = to
    // = 3.0 pads 0.15 to 2.85..3.15, and 0 pads by 1 to -1..1.
    if (!(from < to)) {
        const double pad = from == 0 ? 1 : std::abs(from) * 0.05;
        from -= pad;
        to += pad;
    }
    // A further 3% on each side, so 2.85..3.15 becomes about 2.841..3.159 before nice numbers
    // round it outward.
    const double margin = (to - from) * 0.03;
    axis->setRange(from - margin, to + margin);
    axis->applyNiceNumbers();
}

} // namespace

TUToIForm::TUToIForm(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("UToIForm"));
    setWindowTitle(QCoreApplication::translate("VoltToCurr", "Получить ток по напряжению"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Label1 = new QLabel(QCoreApplication::translate("VoltToCurr", "Напряжение "), this);
    UEdit = new QLineEdit(QStringLiteral("3.3"), this);
    UOnLED = new QRadioButton(QCoreApplication::translate("VoltToCurr", "На диоде"), this);
    // Sibling radio buttons are exclusive, so this leaves UOnBattery off and the resistance unused
    // at start.
    UOnLED->setChecked(true);
    UOnBattery = new QRadioButton(QCoreApplication::translate("VoltToCurr", "Источника питания при сопротивлении цепи, Ом:"), this);
    REdit = new QLineEdit(QStringLiteral("0"), this);
    WarnMsg = new QLabel(
        QCoreApplication::translate("VoltToCurr", "Нет данных для этого напряжения - показано ближайшее известное значение тока"), this);
    WarnMsg->setWordWrap(true);
    WarnMsg->setStyleSheet(QStringLiteral("color: red"));
    // Shown only while the current result carries Warning.
    WarnMsg->hide();
    ResultLbl = new QLabel(this);
    QFont bold = ResultLbl->font();
    bold.setBold(true);
    ResultLbl->setFont(bold);
    ResultLbl->setAlignment(Qt::AlignCenter);
    SeriesLbl = new QLabel(this);
    SeriesLbl->setWordWrap(true);
    SeriesLbl->setToolTip(
        QCoreApplication::translate("VoltToCurr", "Сопротивление, через которое источник даёт ток главного окна, и мощность на нём"));
    OkBtn = new QPushButton(QCoreApplication::translate("VoltToCurr", "Принять"), this);
    OkBtn->setDefault(true);
    CloseBtn = new QPushButton(QCoreApplication::translate("VoltToCurr", "Закрыть"), this);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);

    FChart = NewPlainChart();
    IVSeries = new QLineSeries(FChart);
    IVSeries->setPen(QPen(Qt::red, 2));
    FChart->addSeries(IVSeries);
    PointSeries = AddSquarePoints(FChart, Qt::green, Qt::darkGreen);
    AttachValueAxes(FChart, FAxisX, FAxisY, QStringLiteral("%.1f"), QStringLiteral("%.0f"));
    ChartView = new QChartView(FChart, this);
    ChartView->setRenderHint(QPainter::Antialiasing);
    ChartView->setMinimumSize(300, 220);

    auto *controls = new QVBoxLayout;
    auto *voltage = new QHBoxLayout;
    voltage->addWidget(Label1);
    voltage->addWidget(UEdit);
    controls->addLayout(voltage);
    controls->addWidget(UOnLED);
    controls->addWidget(UOnBattery);
    // Keeps the long source caption from being squeezed by the chart beside it.
    UOnBattery->setMinimumWidth(UOnBattery->sizeHint().width());
    controls->addWidget(REdit);
    controls->addWidget(WarnMsg);
    controls->addWidget(ResultLbl);
    controls->addWidget(SeriesLbl);
    controls->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(OkBtn);
    buttons->addWidget(CloseBtn);
    controls->addLayout(buttons);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(controls);
    // Stretch factor 1 hands any extra width to the chart.
    layout->addWidget(ChartView, 1);
    resize(720, 340);

    // Connected after the initial texts and check state are set, so building the dialog triggers
    // no recalculation before an LED exists.
    connect(UEdit, &QLineEdit::textChanged, this, &TUToIForm::Recalculate);
    connect(REdit, &QLineEdit::textChanged, this, &TUToIForm::Recalculate);
    // One signal covers both buttons, because toggling either one toggles the other.
    connect(UOnLED, &QRadioButton::toggled, this, &TUToIForm::Recalculate);
}

TUToIForm::~TUToIForm() = default;

bool TUToIForm::Execute(TLED &led, double &current)
{
    // Returns before exec, so the dialog never shows and current is left as it came in.
    if (!led.HasIUCurve())
        return false;
    Open(led, current);
    const bool accepted = exec() == QDialog::Accepted;
    current = FResult.Accepted;
    // Drops the borrowed LED so later field edits cannot reach it once Execute returns.
    FLED = nullptr;
    return accepted;
}

void TUToIForm::Open(TLED &led, double mainCurrent)
{
    FLED = &led;
    FMainCurrent = mainCurrent;
    // Fills the chart and texts before the dialog is shown.
    Recalculate();
}

void TUToIForm::Recalculate()
{
    // Cleared first, so that without an LED the chart stays empty rather than showing a stale
    // curve.
    IVSeries->clear();
    PointSeries->clear();
    if (!FLED || !FLED->HasIUCurve())
        return;
    const double u = ReadFieldValue(UEdit->text());
    // Across the LED the resistance is 0, whatever REdit holds.
    const double r = UOnBattery->isChecked() ? ReadFieldValue(REdit->text()) : 0.0;

    const std::vector<QPointF> line = CurrentVoltageLine(*FLED);
    QList<QPointF> points(line.begin(), line.end());
    IVSeries->replace(points);
    // FResult is kept whole because Execute hands back its Accepted field.
    FResult = CurrentAtVoltage(*FLED, u, r);
    WarnMsg->setVisible(FResult.Warning);
    PointSeries->append(FResult.WorkingPoint);
    ResultLbl->setText(FResult.Text);
    // A resistance for the main window's current means something only for a source.
    SeriesLbl->setText(
        FMainCurrent > 0 && UOnBattery->isChecked() ? SeriesResistorText(*FLED, u, FMainCurrent) : QString());

    // The axes take in the line and the working point.
    points.append(FResult.WorkingPoint);
    // points holds at least the working point, so both minmax_element results can be dereferenced
    // even when the line is empty.
    const auto [minX, maxX] = std::minmax_element(
        points.begin(), points.end(), [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    const auto [minY, maxY] = std::minmax_element(
        points.begin(), points.end(), [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); });
    SetAxisRange(FAxisX, minX->x(), maxX->x());
    // The current axis always reaches down to 0: points with currents 5..40 mA give a range from 0
    // to 40 before padding.
    SetAxisRange(FAxisY, std::min(0.0, minY->y()), maxY->y());
}
