/*
 * Sets the flux-versus-power scatter up on two base-10 logarithmic axes and adds a white reference
 * line, which AfterPoints rebuilds after each pass over the points. Both ends of the line lie on
 * flux = 280 × power.
 */
#include "charts/FluxVsPowerChart.h"

#include <QChart>
#include <QCoreApplication>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPen>

namespace {

QLogValueAxis *LogAxis(const QString &title)
{
    auto *axis = new QLogValueAxis;
    axis->setBase(10);
    axis->setTitleText(title);
    axis->setLabelFormat(QStringLiteral("%g"));
    axis->setMinorTickCount(8);
    return axis;
}

} // namespace

TFluxVsPowerChartForm::TFluxVsPowerChartForm(QWidget *owner)
    : TCustomXYChartForm(TRatingChart::FluxVsPower, QCoreApplication::translate("FluxVsPowerChart", "Световой поток и мощность"),
        QCoreApplication::translate("FluxVsPowerChart", "Распределение светодиодов по мощности и световому потоку\r (максимальный ток, лучший бин, 25'C)"),
        LogAxis(QCoreApplication::translate("FluxVsPowerChart", "Потребляемая мощность, Вт")), LogAxis(QCoreApplication::translate("FluxVsPowerChart", "Световой поток, люмен")), owner)
{
    setObjectName(QStringLiteral("FluxVsPowerChartForm"));
    WhiteLine = new QLineSeries;
    WhiteLine->setPen(QPen(Qt::white, 2));
    FChart->addSeries(WhiteLine);
    WhiteLine->attachAxis(FAxisX);
    // On the same axes as the points, the line maps to the same positions.
    WhiteLine->attachAxis(FAxisY);
}

void TFluxVsPowerChartForm::AfterPoints(double minX, double maxFlux)
{
    WhiteLine->clear();
    // A logarithmic axis has no zero: the line starts at the axis minimum.
    if (maxFlux <= 0 || minX <= 0)
        return;
    // Example: minX 0.2 and maxFlux 560 give a line from (0.2, 56) to (2, 560).
    WhiteLine->append(minX, minX * 280);
    WhiteLine->append(maxFlux / 280, maxFlux);
}
