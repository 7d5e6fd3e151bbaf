#pragma once

// One LED type with the working point the user chooses (bin, temperature,
// number of LEDs), computing flux, voltage, power and the current a supply
// drives from the LED's five curves. Several LEDs are connected in parallel:
// they share the total current equally, see the same voltage and their fluxes
// add up. Currents are in mA, voltages in V, power in W, temperatures in °C.
//
// Computations never raise: a missing curve, or an argument outside the range
// a computation checks, gives 0.
//
// Binding an LED to its library record (SetFamily, SetBin) fills what the
// computations read: the curves, the bin, the flux multiplier, the units, the
// binning temperature and the voltage–temperature dependency. The setters
// below give them directly.

#include "library/QuarvelLibrary.h"
#include "model/SplineUnit.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

enum class TLEDCurve {
    IU, // current of one LED (mA) against forward voltage (V)
    FI, // flux in percent of the bin's flux against current of one LED (mA)
    FT, // flux factor against temperature (°C)
    Angle, // relative intensity against angle from the axis (degrees)
    VT, // voltage shift or factor against temperature (°C)
};

// Voltage–temperature dependency modes.
enum TVTMode : uint8_t {
    vtmNone = 0,
    vtmLinear = 1, // u + (Temp − T)·k
    vtmMultiply = 2, // u · vt(Temp) / vt(T)
    vtmAdd = 3, // u + vt(Temp)
};

// The flat result of one LED at one current.
struct TLEDState
{
    // Flags: which results are valid.
    enum : uint8_t {
        lsfCalculable = 1, // the LED is calculable and Current is set
        lsfPower = 2, // Power is above 0
        lsfTemp = 4, // Temp is set
        lsfFlux = 8, // Flux is set
        lsfVoltage = 16, // Voltage is above 0
    };

    QString Name; // library name
    QString FullName;
    QString Ident;
    QString BinName;
    QString Units;
    int32_t GroupIndex = -1; // first ordinary group, -1 if none
    uint8_t Flags = 0;
    double Current = 0; // total, mA
    double Power = 0; // W
    double Temp = 0; // °C
    double Flux = 0; // in Units
    double Voltage = 0; // V
};

class TLED
{
public:
    // How a new LED takes a data file that cannot be opened.
    enum class TDataFile {
        Required, // the error is raised
        Optional, // the LED exists unbound; the error is kept in OpenError
    };
    // Opens the shared data container and the library unless they are open:
    // from containerPath, or from the usual places when it is empty. Raises
    // when there is no data file (see OpenDataContainer) unless the data file
    // is optional.
    explicit TLED(const QString &containerPath = QString(), TDataFile dataFile = TDataFile::Required);
    virtual ~TLED();
    TLED(const TLED &) = delete;
    TLED &operator=(const TLED &) = delete;

    // The class name that binding errors start with.
    virtual QString ClassName() const { return QStringLiteral("TLED"); }

    // Binds the LED to the library record carrying that name (or synonym) and
    // loads its curves from the data container, then notifies. A name the
    // library lacks clears the LED (no curves, no bin, Temp 25, one LED)
    // without a notification. Temp and Count of a found LED stay; no bin is
    // chosen (follow with SetBin). Errors are raised as
    // "<ClassName>.SetFamily(<name>) stageN: <message>"; curves loaded before
    // the error are kept, the failing one is absent, later ones keep their
    // previous content.
    virtual void SetFamily(const QString &name);
    // Chooses the record's bin of that name, any case (an unknown name gives
    // the empty bin, flux 0), then notifies.
    void SetBin(const QString &name);
    // SetFamily with Name, then SetBin with BinName.
    void Reload();
    // Binds to the other LED's record and bin, and copies its caption and
    // count; the temperature stays.
    void Assign(const TLED &other);
    // The last (first) bin whose flux lies in the known range; the last bin
    // when none does; empty without bins.
    QString HighestKnownBin() const;
    QString LowestKnownBin() const;
    // Cleared, then the bin names in library order.
    void GetBins(QStringList &strings) const;
    // From the library record; empty without one.
    QString LibraryName() const;
    QString FullName() const;
    QString Ident() const;

    // The results at the total current.
    void GetState(TLEDState &state, double current) const;
    static void ResetState(TLEDState &state);
    // The state of the named LED at its maximum current, its highest known bin
    // and 25 °C; Flags 0 when the library lacks it.
    static void StateByName(const QString &name, TLEDState &state);

    // Temperature of the working point; NoTemp switches the temperature off.
    // Written directly; UseTemp only reads it or switches it off.
    static constexpr float NoTemp = -1000.0f;
    float Temp = NoTemp;

    bool UseTemp() const { return Temp != NoTemp; }
    // false switches the temperature off; true raises (set Temp instead).
    void SetUseTemp(bool value);
    // Temp := t limited to [MinTemp, MaxTemp]; nothing without a flux–temperature curve.
    void SetTempClamped(float t);

    bool IsCalculable() const;
    bool HasFluxCurve() const { return Usable(FFICurve); }
    bool HasTempCurve() const { return Usable(FFTCurve); }
    bool HasAngleCurve() const { return Usable(FAngleCurve); }
    bool HasIUCurve() const { return Usable(FIUCurve); }
    bool HasVTDependency() const;
    // The temperature correction of flux applies: a flux–temperature curve,
    // a temperature, and the temperature within [MinTemp, MaxTemp].
    bool TempInRange() const;

    // Percent of the bin's flux at the current of one LED.
    double RelativeFlux(double current) const;
    double TempFactor(double temperature) const;
    double AngleFactor(double angle) const;

    // At the total current of all LEDs.
    double Flux(double current) const;
    double Voltage(double current) const;
    double Power(double current) const;
    // Sets Temp, then Power.
    double PowerAtTemp(float temperature, double current);
    // The voltage u, read off the current–voltage curve at its reference
    // temperature, corrected to Temp (single precision).
    double VoltageAtTemp(double u) const;
    // Total current of the LEDs fed from a supply of the given volts through a
    // series resistance in ohms (the temperature is not applied).
    double CurrentFromVoltage(double supply, double resistance) const;

    double MinCurrent() const;
    double MaxCurrent() const;
    int MinTemp() const;
    int MaxTemp() const;
    // The temperature range narrowed to the voltage–temperature curve's in
    // the modes that read that curve.
    double MinTempVT() const;
    double MaxTempVT() const;
    double MinVoltage() const;
    double MaxVoltage() const;
    // Current of one LED at which it gives the bin's flux.
    double NominalCurrent() const;
    int NominalTemp() const;
    double VoltageRefTemp() const;

    // Subscribers: a method of the owner, called with this LED by Changed. The
    // same owner and method subscribed again stay one subscription.
    template<class T> void AddChangeHandler(T *owner, void (T::*handler)(TLED *));
    // Removes every subscription of the owner.
    void RemoveChangeHandlers(const void *owner);
    // Calls every subscriber in subscription order.
    void Changed();

    // What binding gives the LED.
    void SetCurve(TLEDCurve which, std::unique_ptr<TSplineApprox> curve);
    const TSplineApprox *Curve(TLEDCurve which) const;
    void SelectBin(const TBinInfo &bin);
    void SetFluxMultiplier(double multiplier) { FFluxMultiplier = multiplier; }
    void SetUnits(const QString &units) { FUnits = units; }
    void SetBinningTemp(const QString &binningTemp) { FBinningTemp = binningTemp; }
    // k in V/°C and T in °C come from the library record.
    void SetVTDependency(uint8_t mode, float k, float t);

    const QString &ContainerPath() const { return FContainerPath; }
    // Why the data file could not be opened when it was optional; empty otherwise.
    const QString &OpenError() const { return FOpenError; }
    const QString &Name() const { return FName; }
    const QString &BinName() const { return FBinName; }
    double BinFlux() const { return FBinFlux; }
    const TBinInfo &Bin() const { return FBin; }
    const QString &Units() const { return FUnits; }
    double FluxMultiplier() const { return FFluxMultiplier; }
    const QString &BinningTemp() const { return FBinningTemp; }
    uint8_t VTMode() const { return FVTMode; }
    float VTCoef() const { return FVTCoef; }
    float VTRefTemp() const { return FVTRefTemp; }
    const TLedData *Data() const { return FData; }

    // Number of LEDs in parallel, at least 1.
    int Count() const { return FCount; }
    void SetCount(int count);
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &caption) { FCaption = caption; }

protected:
    // StateByName on an LED of the caller's class.
    static void FillStateByName(TLED &led, const QString &name, TLEDState &state);

private:
    struct THandlerEntry
    {
        const void *Owner = nullptr;
        // Identifies the method for the duplicate check.
        std::type_index MethodType = typeid(void);
        std::vector<unsigned char> MethodBytes;
        std::function<void(TLED *)> Handler; // empty: the entry is free
    };
    void AddHandlerEntry(THandlerEntry entry);

    static bool Usable(const std::unique_ptr<TSplineApprox> &curve) { return curve && curve->Count() >= 2; }
    std::unique_ptr<TSplineApprox> &CurveField(TLEDCurve which);
    // FBinningTemp as a number, 25 when it is empty or not one.
    double BinningTempValue() const;
    // The stages of SetFamily.
    bool FindRecord(const QString &name);
    void LoadRecordCurves();
    void LoadVTDependency();
    void TakeRecordValues();
    // The first known bin from the top (highest) or the bottom; the last bin
    // when none is known.
    QString KnownBin(bool highest) const;

    std::unique_ptr<TSplineApprox> FIUCurve;
    std::unique_ptr<TSplineApprox> FFICurve;
    std::unique_ptr<TSplineApprox> FFTCurve;
    std::unique_ptr<TSplineApprox> FAngleCurve;
    std::unique_ptr<TSplineApprox> FVTCurve;
    QString FName;
    QString FBinName;
    double FBinFlux = 0;
    QString FUnits;
    double FFluxMultiplier = 1;
    int FCount = 1;
    QString FCaption;
    uint8_t FVTMode = vtmNone;
    // Coefficients of the voltage–temperature dependency, copied from the
    // library record by binding.
    float FVTCoef = 0; // k, V/°C
    float FVTRefTemp = 25; // T, °C
    const TLedData *FData = nullptr; // borrowed from the library
    TBinInfo FBin;
    std::vector<THandlerEntry> FHandlers;
    QString FBinningTemp;
    QString FContainerPath;
    QString FOpenError;
};

template<class T> void TLED::AddChangeHandler(T *owner, void (T::*handler)(TLED *))
{
    THandlerEntry entry;
    entry.Owner = owner;
    entry.MethodType = typeid(handler);
    const auto *bytes = reinterpret_cast<const unsigned char *>(&handler);
    entry.MethodBytes.assign(bytes, bytes + sizeof handler);
    entry.Handler = [owner, handler](TLED *led) { (owner->*handler)(led); };
    AddHandlerEntry(std::move(entry));
}
