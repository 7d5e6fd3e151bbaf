/*
 * Adds a power-class radio group to the base rating chart's panel. The checked button's id, 0 to
 * 5, is what PowerClass returns, and each click redraws the bars under that filter.
 */
#include "charts/FluxRatingChart.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

TFluxRatingChartForm::TFluxRatingChartForm(QWidget *owner)
    : TCustomRatingChartForm(TRatingChart::Flux, QCoreApplication::translate("FluxRatingChart", "Рейтинг по световому потоку"),
        QCoreApplication::translate("FluxRatingChart", "Рейтинг светодиодов по световому потоку\r (лучший бин, 25'C)"),
        QCoreApplication::translate("FluxRatingChart", "Световой поток, люмен"), owner)
{
    setObjectName(QStringLiteral("FluxRatingChartForm"));
    // The panel is made taller to hold the 65-pixel group.
    Panel1->setFixedHeight(76);
    rgPower = new QGroupBox(QCoreApplication::translate("FluxRatingChart", "Мощность (условная градация)"), Panel1);
    rgPower->setFixedSize(209, 65);
    rgPowerGroup = new QButtonGroup(rgPower);
    auto *grid = new QGridLayout(rgPower);
    grid->setContentsMargins(4, 2, 4, 2);
    const QStringList items { QCoreApplication::translate("FluxRatingChart", "любая"), QStringLiteral("1W"), QStringLiteral("3W"),
        QStringLiteral("5W"), QStringLiteral("10W"), QStringLiteral("> 10W") };
    // Three columns, filled row by row.
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], rgPower);
        // Each button's id equals its index in the items, so the id is the power class.
        rgPowerGroup->addButton(button, i);
        // Example: item 4 goes to row 1, column 1.
        grid->addWidget(button, i / 3, i % 3);
    }
    // The "any" button starts checked, so PowerClass starts at 0.
    rgPowerGroup->button(0)->setChecked(true);
    PanelRow->insertSpacing(1, 16);
    PanelRow->insertWidget(2, rgPower, 0, Qt::AlignTop);
    // idClicked fires only on clicks, so checking the first button above triggers no Redraw.
    connect(rgPowerGroup, &QButtonGroup::idClicked, this, [this] { Redraw(); });
}

int TFluxRatingChartForm::PowerClass() const
{
    // checkedId is -1 when no button is checked; that falls back to 0, any class.
    return std::max(rgPowerGroup->checkedId(), 0);
}
