#pragma once

// Flux and power ("Световой поток и мощность"): every LED as a point of its
// power and flux on logarithmic axes, with a white line of 280 lm/W.

#include "charts/CustomXYChart.h"

class QLineSeries;

class TFluxVsPowerChartForm : public TCustomXYChartForm
{
    Q_OBJECT
public:
    explicit TFluxVsPowerChartForm(QWidget *owner = nullptr);

    QLineSeries *WhiteLine = nullptr;

protected:
    void AfterPoints(double minX, double maxFlux) override;
};
