#pragma once

// The main window's quick-entry line: an LED name with an optional "N*" count
// in front, then a bin, a current of one LED (mA) and a temperature (°C), all
// separated by spaces, e.g. "3*XP-G2 R5 350 85". Parsing binds a work LED to
// read the nominal current and the limits; the caller applies the record.

#include <QString>

#include <cstdint>

class TLED;

struct TLedRecord
{
    int32_t LedCount = 1; // the "N*" prefix
    QString Name; // library name of the LED found
    QString Ident; // what SetFamily is called with
    QString BinName;
    int32_t Current = -1; // of one LED, mA
    int32_t Temp = -1000; // °C; -1000: none
    int32_t CurrentMin = 0; // smallest whole current the LED allows
    int32_t CurrentMax = 0; // largest whole current the LED allows
    bool BinGiven = false; // the line has a bin token
    bool CurrentGiven = false; // the line has a valid current
    bool TempGiven = false; // the line has a valid temperature
    bool CurrentClamped = false; // the current was moved into the allowed range
    bool TempClamped = false; // the temperature was moved into the allowed range
    bool CurrentNominal = false; // Current is the nominal current
    bool BinDefault = false; // BinName is the default bin, none was typed
    bool Error = false; // something in the line could not be used
};

void ResetLedRecord(TLedRecord &record);
// Fills the record from the line. The work LED is bound (SetFamily, SetBin
// with the default bin) to the LED found; binding errors propagate.
void ParseLedLine(const QString &text, TLED &work, TLedRecord &record);
// Ident is not empty.
bool RecordFound(const TLedRecord &record);
// Found, with a bin.
bool RecordHasBin(const TLedRecord &record);
