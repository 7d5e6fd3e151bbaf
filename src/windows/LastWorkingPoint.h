#pragma once

// The main window's last working point (LED, bin, current, temperature and
// whether the temperature counts), kept in the user's settings under
// "LastPoint" so that the next start shows what the user left. No widgets: the
// window hands in what it shows and applies what this gives back through the
// same paths as the user's own choices.

#include <QString>

#include <optional>

class TLedData;
class TSettings;

struct TWorkingPoint
{
    QString LED; // library name; empty while none is chosen
    QString Bin;
    std::optional<double> Current; // mA; only a usable value
    std::optional<double> Temp; // °C; the user's value, kept while switched off
    bool UseTemp = false;

    bool operator==(const TWorkingPoint &) const = default;
};

// The settings are handed in on each call (none: nothing is read or stored),
// as the application object's store may go before the window does.
class TLastWorkingPoint
{
public:
    // The point the last run left; none when it named no LED.
    static std::optional<TWorkingPoint> Read(TSettings *settings);
    // What the window shows once the start is over: nothing is stored until the
    // point differs from it, so a start that restores nothing keeps the old point.
    void SetBaseline(const TWorkingPoint &point);
    // Stores the point (all keys at once) when it differs from the last one
    // stored or the baseline. A point without an LED is not stored.
    void Remember(TSettings *settings, const TWorkingPoint &point);

private:
    TWorkingPoint FLast;
};

// The stored bin when the library record of the stored LED still has it
// (compared without regard to case, in the record's own spelling); otherwise
// empty, which selects the LED's highest known bin as any choice of an LED does.
QString RestoredBin(const TWorkingPoint &point, const TLedData &led);
// A stored value that the input accepts now (within its range widened by the
// tolerance); none when the range moved away from it, so that the input keeps
// its nominal value.
std::optional<double> RestoredValue(std::optional<double> stored, double min, double max, double tolerance);
