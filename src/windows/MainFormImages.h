#pragma once

// The main calculator window's pictures, drawn as vector images for this
// program, and the watermark that the chart and summary windows put in their
// bottom-left corner.

#include "toolkit/ImageList.h"

#include <QIcon>
#include <QRect>
#include <QString>

class QPainter;

// Indexes in MainFormImageList.
enum TMainFormImage : int { miLED = 0, miBin = 1, miPrevious = 2, miNext = 3 };
// Indexes in WarningImageList.
enum TWarningImage : int { wiCurrentBelow = 0, wiCurrentAbove = 1, wiTempBelow = 2, wiTempAbove = 3, wiNotANumber = 4 };

// 16 × 16: the LED, the brightness bin, "previous" and "next" (chevrons that
// fit 12 × 16, for narrow buttons).
TImageList MainFormImageList();
// 48 × 48: current below and above its range, temperature below and above its
// range, not a number.
TImageList WarningImageList();
// 22 × 14, one image: the program's logo in small.
TImageList WatermarkImageList();
// The program's icon, from 16 to 256 pixels; also the windows' icon.
QIcon ProgramIcon();
// The program's web site name, written beside the watermark.
QString WebSiteName();

// The watermark in the bottom-left corner of `area`: the 22 × 14 image, and
// 10 pixels to its right the web site name in 8-point grey (RGB 808080) on a
// transparent background, vertically centred on the image. The painter's
// state is left as it was.
void DrawWatermark(QPainter &canvas, const QRect &area);
