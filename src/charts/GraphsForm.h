#pragma once

// The comparison window ("Graphs"): one electrical characteristic of several
// LEDs at once, each a copy of the main window's LED taken when it was added,
// with its count of parallel LEDs and its label. The quantities come from
// charts/GraphsModel.

#include "charts/ChartPicture.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QChart;
class QChartView;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QValueAxis;
class QXYSeries;
class TAddToGraphs;
class TLED;
class TSeriesEditor;

class TGraphs : public QWidget
{
    Q_OBJECT
public:
    explicit TGraphs(QWidget *owner = nullptr);
    ~TGraphs() override;

    // Follows the LED (subscribed to its changes; twice is once).
    void Bind(TLED *led);
    // Appends an LED to the comparison and draws the chart anew.
    void AddLED(std::unique_ptr<TLED> led);
    const std::vector<std::unique_ptr<TLED>> &LEDs() const { return FLEDs; }
    // Draws every listed LED anew.
    void Rebuild();
    // Opens the series editor for the series at the screen point.
    void EditSeries(QXYSeries *series, const QPoint &screenPos);

    // The add dialog; made by the window itself when not set.
    std::function<TAddToGraphs *()> AddDialog;
    // Questions: true for Yes. Replaceable, so that tests answer them.
    std::function<bool(const QString &title, const QString &text)> AskYesNo;
    TWatermark Watermark;

    QChartView *ChartView = nullptr;
    QPushButton *btnAddSelected = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *Button1 = nullptr;
    QGroupBox *rgY = nullptr;
    QGroupBox *rgX = nullptr;
    QButtonGroup *rgYGroup = nullptr;
    QButtonGroup *rgXGroup = nullptr;

    TSeriesEditor *SeriesEditor();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LEDChanged(TLED *led);
    void UpdateAddButton();
    void btnAddSelectedClick();
    void btnClearClick();

    TLED *FLED = nullptr; // borrowed: the main window's LED
    std::vector<std::unique_ptr<TLED>> FLEDs;
    QChart *FChart = nullptr;
    QValueAxis *FAxisX = nullptr;
    QValueAxis *FAxisY = nullptr;
    TAddToGraphs *FOwnAddDialog = nullptr;
    TSeriesEditor *FSeriesEditor = nullptr;
};
