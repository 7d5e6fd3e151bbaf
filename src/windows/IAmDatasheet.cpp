/*
 * Builds the datasheet override dialog: three factor fields whose product the Result label shows,
 * and a chart of the LED's relative flux against current on which pressing or dragging picks a
 * point. Open binds the LED, puts its bin flux in the base field and calls FillChart, which takes
 * all curves from DatasheetCurves and keeps them in FCurves. A pick writes its relative flux into
 * RelFlux, whose textChanged signal recomputes Result, and draws the continuation through the
 * point. A typed temperature fills TempKoeff the same way. The chart ignores the mouse until an
 * LED is bound.
 */
#include "windows/IAmDatasheet.h"

#include "app/FloatFormat.h"
#include "model/LEDClass.h"
#include "windows/PlainChart.h"
#include "windows/VoltToCurrModel.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

QLineSeries *AddLine(QChart *chart, const QColor &color, int width)
{
    // The series is parented to the chart and added to it before it is returned, so callers keep
    // it only as a handle for replacing its points.
    auto *series = new QLineSeries(chart);
    series->setPen(QPen(color, width));
    chart->addSeries(series);
    return series;
}

QList<QPointF> ToList(const std::vector<QPointF> &points)
{
    return QList<QPointF>(points.begin(), points.end());
}

QLabel *BoldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

TIKnowBetterThanDatasheet::TIKnowBetterThanDatasheet(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("IKnowBetterThanDatasheet"));
    setWindowTitle(QCoreApplication::translate("IAmDatasheet", "Сам себе даташит"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Label1 = new QLabel(QCoreApplication::translate("IAmDatasheet", "Базовый поток (при 100%)"), this);
    BasicFlux = new QLineEdit(QStringLiteral("0"), this);
    Label2 = BoldLabel(QStringLiteral("x"), this);
    Label3 = new QLabel(QCoreApplication::translate("IAmDatasheet", "Относительный поток, %"), this);
    // With 100 % and a factor of 1 the result equals the base flux until the user changes either
    // field.
    RelFlux = new QLineEdit(QStringLiteral("100"), this);
    Label4 = BoldLabel(QStringLiteral("x"), this);
    Label5 = new QLabel(QCoreApplication::translate("IAmDatasheet", "Температурный к-т"), this);
    TempKoeff = new QLineEdit(QStringLiteral("1"), this);
    TempEdit = new QLineEdit(this);
    TempEdit->setPlaceholderText(QCoreApplication::translate("IAmDatasheet", "при t, °C"));
    TempEdit->setToolTip(QCoreApplication::translate("IAmDatasheet", "Температура, °C: к-т по кривой зависимости потока от температуры"));
    Result = BoldLabel(QStringLiteral("= ..."), this);

    auto *panel = new QGridLayout;
    panel->addWidget(Label1, 0, 0);
    panel->addWidget(BasicFlux, 1, 0);
    panel->addWidget(Label2, 1, 1);
    panel->addWidget(Label3, 0, 2);
    panel->addWidget(RelFlux, 1, 2);
    panel->addWidget(Label4, 1, 3);
    panel->addWidget(Label5, 0, 4);
    panel->addWidget(TempKoeff, 1, 4);
    panel->addWidget(TempEdit, 2, 4);
    panel->addWidget(Result, 1, 5);
    panel->setColumnStretch(5, 1);

    FChart = NewPlainChart();
    LowerSeries = AddLine(FChart, QColor(0xE0, 0x80, 0x80), 1);
    UpperSeries = AddLine(FChart, QColor(0xE0, 0x80, 0x80), 1);
    MeasuredSeries = AddLine(FChart, Qt::black, 2);
    ContinuationSeries = AddLine(FChart, QColor(0x40, 0x40, 0xD0), 2);
    PickSeries = AddSquarePoints(FChart, Qt::blue, Qt::blue);
    AttachValueAxes(FChart, FAxisX, FAxisY, QStringLiteral("%.0f"), QStringLiteral("%.0f"));
    // No zooming: a drag picks a point.
    ChartView = new QChartView(FChart, this);
    ChartView->setRubberBand(QChartView::NoRubberBand);
    ChartView->setRenderHint(QPainter::Antialiasing);
    ChartView->setMinimumSize(360, 240);
    // The filter sits on the viewport, not on the view, because the viewport receives the mouse
    // events that eventFilter turns into picks.
    ChartView->viewport()->installEventFilter(this);
    ChartView->viewport()->setCursor(Qt::CrossCursor);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(panel);
    layout->addWidget(ChartView, 1);
    resize(640, 440);

    // QLineEdit emits textChanged for programmatic setText too, so the writes from Open, PickAt
    // and TempEditChanged also recompute the result.
    for (QLineEdit *edit : { BasicFlux, RelFlux, TempKoeff })
        connect(edit, &QLineEdit::textChanged, this, &TIKnowBetterThanDatasheet::UpdateResult);
    connect(TempEdit, &QLineEdit::textChanged, this, &TIKnowBetterThanDatasheet::TempEditChanged);
}

TIKnowBetterThanDatasheet::~TIKnowBetterThanDatasheet() = default;

void TIKnowBetterThanDatasheet::ShowDatasheet(TLED &led)
{
    Open(led);
    // exec blocks until the dialog closes.
    exec();
}

void TIKnowBetterThanDatasheet::Open(TLED &led)
{
    FLED = &led;
    BasicFlux->setText(FormatFloat(led.BinFlux(), u"0.0"));
    FillChart();
    // UpdateResult runs again here so that the units come from the LED just bound.
    UpdateResult();
}

void TIKnowBetterThanDatasheet::FillChart()
{
    // FCurves is kept, not only drawn, because DrawContinuation later needs its Lo and Hi.
    FCurves = DatasheetCurves(*FLED);
    MeasuredSeries->replace(ToList(FCurves.Measured));
    LowerSeries->replace(ToList(FCurves.Lower));
    UpperSeries->replace(ToList(FCurves.Upper));
    FAxisX->setRange(FCurves.XFrom, FCurves.XTo);
    FAxisY->setRange(FCurves.YFrom, FCurves.YTo);
    // The first pick is the nominal current at 100 %, matching the default RelFlux, and its
    // continuation is drawn at once.
    PickSeries->clear();
    PickSeries->append(FCurves.Pick);
    DrawContinuation(FCurves.Pick);
}

void TIKnowBetterThanDatasheet::UpdateResult()
{
    // Without a bound LED the result is shown without units.
    Result->setText(DatasheetResultText(ReadFieldValue(BasicFlux->text()), ReadFieldValue(RelFlux->text()),
        ReadFieldValue(TempKoeff->text()), FLED ? FLED->Units() : QString()));
}

void TIKnowBetterThanDatasheet::TempEditChanged()
{
    if (!FLED)
        return;
    // TempFactorAt gives none for unreadable text, for an LED without a temperature curve, and for
    // a temperature outside the curve's range.
    const std::optional<double> factor = TempFactorAt(*FLED, TempEdit->text());
    // A temperature the curve does not cover is marked and leaves the factor as it is.
    TempEdit->setStyleSheet(factor || TempEdit->text().trimmed().isEmpty() ? QString() : QStringLiteral("color: red"));
    // Setting TempKoeff recomputes the result through its textChanged signal; with no factor, the
    // field keeps the last value typed or set.
    if (factor)
        TempKoeff->setText(FormatFloat(*factor, u"0.000"));
}

bool TIKnowBetterThanDatasheet::eventFilter(QObject *watched, QEvent *event)
{
    // Mouse events reach the picking code only while an LED is bound, since PickAt and
    // DrawContinuation read FLED and FCurves.
    if (watched == ChartView->viewport() && FLED) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // A press starts a drag and picks at once; returning true keeps the view from handling
            // the press itself.
            FMouseHeld = true;
            PickAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            return true;
        case QEvent::MouseMove:
            if (FMouseHeld)
                PickAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            // Moves while the button is up pass on to the view; moves during a drag are consumed.
            return FMouseHeld;
        case QEvent::MouseButtonRelease:
            // The release picks once more, so the point ends where the button was let go.
            PickAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            FMouseHeld = false;
            return true;
        case QEvent::Enter:
        case QEvent::Leave:
            // Entering or leaving the viewport ends any drag, so a later move picks nothing until
            // the next press.
            FMouseHeld = false;
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TIKnowBetterThanDatasheet::PickAt(const QPoint &viewportPos)
{
    const QPointF scenePos = ChartView->mapToScene(viewportPos);
    // The viewport pixel goes to scene coordinates, then to chart item coordinates, then to data
    // values on MeasuredSeries' axes: x in mA, y in %.
    const QPointF value = FChart->mapToValue(FChart->mapFromScene(scenePos), MeasuredSeries);
    PickSeries->clear();
    PickSeries->append(value);
    // Only the relative flux goes into a field, with one decimal; the picked current appears only
    // on the chart.
    RelFlux->setText(FormatFloat(value.y(), u"0.0"));
    DrawContinuation(value);
}

void TIKnowBetterThanDatasheet::DrawContinuation(const QPointF &point)
{
    // Clearing first means that an LED without a flux curve shows no line left over from an
    // earlier pick.
    ContinuationSeries->clear();
    const TSplineApprox *curve = FLED->Curve(TLEDCurve::FI);
    if (!curve || !FLED->HasFluxCurve())
        return;
    // ContinuationThrough returns nothing for a current within [Lo, Hi], so a pick inside the
    // measured range leaves the line empty.
    ContinuationSeries->replace(ToList(ContinuationThrough(*curve, FCurves.Lo, FCurves.Hi, point.x(), point.y())));
}
