#pragma once

// The flux rating ("Рейтинг по световому потоку"): every LED by luminous
// flux, filtered by a power class.

#include "charts/CustomRatingChart.h"

class QButtonGroup;
class QGroupBox;

class TFluxRatingChartForm : public TCustomRatingChartForm
{
    Q_OBJECT
public:
    explicit TFluxRatingChartForm(QWidget *owner = nullptr);

    QGroupBox *rgPower = nullptr;
    QButtonGroup *rgPowerGroup = nullptr;

protected:
    int PowerClass() const override;
};
