#pragma once

// The chart's context menu for its data: "Копировать данные" puts the CSV text
// on the clipboard, "Сохранить данные в CSV..." writes it to a file.

#include <QString>

#include <functional>

class QChartView;
class QWidget;

// Runs the file dialog for a CSV file; an empty string when cancelled.
// Replaceable, so that tests name the file.
using TSaveDataDialog = std::function<QString(QWidget *owner, const QString &defaultName)>;
TSaveDataDialog SetSaveDataDialog(TSaveDataDialog dialog);

// The chart's series (line and point series, in order) as CSV text, with the
// titles of its bottom and left axes.
QString ChartViewCsv(const QChartView &view);
// Writes the CSV text to the file whole, or shows the error and leaves the
// file as it was.
void SaveChartData(QWidget *owner, const QChartView &view, const QString &defaultName);
// Gives the view the context menu.
void AttachDataMenu(QChartView &view, const QString &defaultName);
