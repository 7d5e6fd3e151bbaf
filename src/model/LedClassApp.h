#pragma once

// The LED as the windows use it: the LED model with its picture from the data
// container and a plausibility report over its library data.

#include "model/LEDClass.h"

#include <QString>

#include <cstdint>
#include <functional>

class QImage;
class QPainter;

// Severity of a line of the check report.
enum TCheckSeverity : uint8_t {
    csOk = 3, // no remark
    csWarning = 5, // unusual, worth a look
    csError = 6, // wrong or missing
    csFatal = 7, // the check cannot go on
};

using TCheckAddItem = std::function<void(const QString &text, TCheckSeverity severity)>;
using TCheckAddSection = std::function<void(const QString &title)>;

// A file size for the report: whole bytes with "B" up to 5120 bytes, else
// "0.00" with "Kb", "Mb", "Gb" or "Tb" (divided by 1024 until it is at most
// 5120, at most four times).
QString CheckSizeText(qint64 size);

class TAppLED : public TLED
{
public:
    explicit TAppLED(const QString &containerPath = QString(), TDataFile dataFile = TDataFile::Required);

    QString ClassName() const override { return QStringLiteral("TAppLED"); }

    // The LED's picture from the picture cache, by its identifier, with its
    // top-left corner at (x, y); nothing without one. A picture that cannot
    // be decoded raises on its first use.
    void DrawPicture(QPainter &canvas, int x, int y) const;
    int PictureWidth() const;
    int PictureHeight() const;

    // Writes the check report, section by section. Ends after the first
    // section when there is no data container or no library record. Finally,
    // when no bin is chosen, chooses the highest known one (which notifies).
    void CheckData(const TCheckAddItem &addItem, const TCheckAddSection &addSection);

    // StateByName on a TAppLED.
    static void StateByName(const QString &name, TLEDState &state);

private:
    const QImage *Picture() const;
};
