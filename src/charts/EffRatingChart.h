#pragma once

// The efficacy rating ("Рейтинг по эффективности"): every LED by lumens per
// watt at its best bin, maximum current and 25 °C.

#include "charts/CustomRatingChart.h"

class TEffRatingChartForm : public TCustomRatingChartForm
{
    Q_OBJECT
public:
    explicit TEffRatingChartForm(QWidget *owner = nullptr);
};
