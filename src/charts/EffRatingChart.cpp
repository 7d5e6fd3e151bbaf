#include "charts/EffRatingChart.h"

TEffRatingChartForm::TEffRatingChartForm(QWidget *owner)
    : TCustomRatingChartForm(TRatingChart::Efficacy, QStringLiteral("Рейтинг по эффективности"),
        QStringLiteral("Рейтинг светодиодов по эффективности\r (лучший бин, максимальный ток, 25'C)"),
        QStringLiteral("Светоотдача, лм/Вт"), owner)
{
    setObjectName(QStringLiteral("EffRatingChartForm"));
}
