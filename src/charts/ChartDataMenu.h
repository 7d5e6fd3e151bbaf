#pragma once

// The chart's context menu for its data: "Копировать данные" puts the CSV text
// on the clipboard, "Сохранить данные в CSV..." writes it to a file.

#include <QString>

#include <functional>

class QChartView;
class QWidget;

// The chart's series (line and point series, in order) as CSV text, with the
// titles of its bottom and left axes.
QString ChartViewCsv(const QChartView &view);
// Asks for the file (charts/SaveFileDialog, "csv" by default) and writes the
// CSV text to it whole, or shows the error and leaves the file as it was.
void SaveChartData(QWidget *owner, const QChartView &view, const QString &defaultName);
// Gives the view the context menu.
void AttachDataMenu(QChartView &view, const QString &defaultName);
// The same menu for data of the window's own making.
void AttachDataMenu(QWidget &view, const QString &defaultName, std::function<QString()> csv);
