#pragma once

// An LED's thermal data from its library record: the thermal resistance from
// the junction to the solder point, the highest junction temperature, which
// temperature the LED's curves refer to, and the luminous efficacy of its
// radiation. The record keeps the values as written; a value that is missing
// takes its default and a malformed one is listed in Problems (the check report
// shows them), so a damaged entry never stops the library from loading.

#include <QString>

#include <optional>
#include <vector>

class TLedData;

struct TLedThermal
{
    // The temperature the flux–temperature and voltage–temperature curves are taken at.
    enum class TCurvesAt { Junction, SolderPoint };

    // One value that could not be read.
    struct TProblem
    {
        QString Element; // the library element
        QString Value; // as written
    };

    // Used when the record gives none: a broad white LED's radiation.
    static constexpr double DefaultRadiationEfficacy = 300; // lm per optical W
    // No light source converts better: the efficacy of 555 nm radiation.
    static constexpr double MaxRadiationEfficacy = 683;

    std::optional<double> ThermalResistance; // K/W, junction to solder point
    std::optional<double> MaxJunctionTemp; // °C
    TCurvesAt CurvesAt = TCurvesAt::Junction;
    double RadiationEfficacy = DefaultRadiationEfficacy;
    // Whether the record gives the efficacy (else the default stands).
    bool RadiationEfficacyGiven = false;
    std::vector<TProblem> Problems;

    // Reads the record's values; none without a record.
    static TLedThermal FromRecord(const TLedData *data);
};
