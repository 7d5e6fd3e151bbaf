#pragma once

// The base of the rating charts: the bottom panel ("Показать выбранный",
// "Сохранить", "Закрыть"), the value list (charts/RatingValues), following
// the main LED and saving the chart as a picture. Each window is made per
// request and is destroyed when closed.

#include "charts/ChartPicture.h"
#include "charts/RatingValues.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class TLED;

// The chart's title: "\r" breaks it into lines (the title is rich text).
QString ChartTitle(const QString &title);

class TUniChartForm : public QWidget
{
    Q_OBJECT
public:
    // The main LED's current while the main window's inputs make it
    // calculable, none otherwise.
    using TSelectedCurrent = std::function<std::optional<double>()>;

    ~TUniChartForm() override;

    // Follows the LED from now on; the values are collected when first shown.
    void Bind(TLED &led, TSelectedCurrent current);
    // All values anew (library and selected), or only the selected one.
    void CollectValues(bool onlySelected);
    virtual void Redraw() = 0;

    const TRatingValues &Values() const { return FValues; }

    TWatermark Watermark;
    // A double click on an entry picks that LED in the main window.
    std::function<void(const TLEDState &state)> PickLED;

    QWidget *Panel1 = nullptr;
    QCheckBox *cbShowMark = nullptr;
    QPushButton *BtnSave = nullptr;
    QPushButton *BtnClose = nullptr;
    QHBoxLayout *PanelRow = nullptr;

protected:
    TUniChartForm(TRatingChart chart, const QString &caption, QWidget *owner);
    // The chart the picture is taken of.
    virtual QWidget &PictureWidget() = 0;
    void SetChartArea(QWidget *area);
    void showEvent(QShowEvent *event) override;

    TRatingValues FValues;

private:
    void LEDChanged(TLED *led);
    void ShowMarkClicked();

    TLED *FLED = nullptr;
    TSelectedCurrent FCurrent;
    QVBoxLayout *FColumn = nullptr;
    bool FCollected = false;
};
