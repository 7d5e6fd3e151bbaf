#pragma once

// Saving a chart as a picture: the chart as drawn at its size, the program's
// watermark over it, written in the format the file name's extension names.
// The chart windows share it.

#include <QImage>
#include <QString>

#include <functional>

class QPainter;
class QRect;
class QWidget;

using TWatermark = std::function<void(QPainter &canvas, const QRect &area)>;

// The widget drawn into a picture of its size, with the watermark drawn on it.
QImage ChartPicture(QWidget &chart, const TWatermark &watermark);

// Writes the picture to the file in the format its extension names (PNG,
// JPEG, BMP, GIF). Raises an error naming the file for an extension that names no
// picture format, before anything is written.
void WriteChartPicture(QWidget &chart, const QString &fileName, const TWatermark &watermark);

// The save button's whole action: the save dialog (charts/SaveFileDialog,
// "png" by default), then the picture; an error is shown to the user and
// leaves no file.
void SaveChartAs(QWidget *owner, QWidget &chart, const QString &defaultName, const TWatermark &watermark);
