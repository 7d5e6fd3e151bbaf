/*
 * Sets the base rating chart up for efficacy with its translated caption, two-line title and
 * value-axis title, and names the form.
 */
#include "charts/EffRatingChart.h"

#include <QCoreApplication>

TEffRatingChartForm::TEffRatingChartForm(QWidget *owner)
    : TCustomRatingChartForm(TRatingChart::Efficacy, QCoreApplication::translate("EffRatingChart", "Рейтинг по эффективности"),
        QCoreApplication::translate("EffRatingChart", "Рейтинг светодиодов по эффективности\r (лучший бин, максимальный ток, 25'C)"),
        QCoreApplication::translate("EffRatingChart", "Светоотдача, лм/Вт"), owner)
{
    setObjectName(QStringLiteral("EffRatingChartForm"));
}
