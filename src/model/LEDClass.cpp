/*
 * Binds an LED record of the global library and computes flux, voltage, power and current from the
 * curves it names in the data container. SetFamily finds the record, loads its curves and
 * voltage–temperature mode, takes its values and then calls Changed, which runs every live change
 * handler. SetBin then picks the bin whose flux scales the relative-flux curve. Currents are split
 * evenly over FCount LEDs before a curve is read, and scaled back afterwards. Temp equal to NoTemp
 * means no temperature correction is applied.
 */
#include "model/LEDClass.h"

#include "app/FloatFormat.h"
#include "library/QVContainer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Halvings after which the working-point search gives up: far finer than any
// voltage a curve can resolve, and a bound on the loop for a curve that never
// lets the currents at the two ends come within 5 mA.
constexpr int MaxWorkingPointHalvings = 100;

// A whole number of degrees from a curve's x, safe for any double.
int ToWholeDegrees(double value)
{
    // NaN gives 0. Clamping comes before the cast because converting an out-of-range double to int
    // is undefined behaviour; for example, 1e12 becomes INT_MAX.
    if (std::isnan(value))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return int(std::clamp(value, lo, hi));
}

// A curve file name of the library as the container names it: without one
// leading separator.
QString CellNameOf(const QString &fileName)
{
    // Only one separator is removed: "//a" gives "/a".
    if (fileName.startsWith(u'/') || fileName.startsWith(u'\\'))
        return fileName.mid(1);
    return fileName;
}

// Loads a curve of the record; an empty name, or a file the container lacks,
// leaves the curve absent.
void LoadRecordCurve(std::unique_ptr<TSplineApprox> &curve, const QString &fileName)
{
    // Resetting on failure keeps a curve of a previously bound record from surviving into this
    // one.
    if (!LoadCurve(curve, CellNameOf(fileName)))
        curve.reset();
}

QString ErrorText(const std::exception &e)
{
    // Messages of the program's own exceptions keep their QString text; any other std::exception
    // is converted from its UTF-8 what().
    if (const auto *error = dynamic_cast<const Exception *>(&e))
        return error->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

TLED::TLED(const QString &containerPath, TDataFile dataFile)
    : FContainerPath(containerPath)
{
    // An open failure is rethrown only for a required data file; otherwise its message is kept in
    // FOpenError and the object is still built.
    try {
        OpenDataContainer(containerPath);
    } catch (const Exception &e) {
        if (dataFile == TDataFile::Required)
            throw;
        FOpenError = e.Message();
    }
}

TLED::~TLED() = default;

void TLED::SetUseTemp(bool value)
{
    // UseTemp can only be switched off, which sets Temp to NoTemp; switching it on is done by
    // assigning Temp.
    if (value)
        throw Exception(QStringLiteral("Нельзя установить UseTemp в true, вместо этого нужно задать Temp."));
    Temp = NoTemp;
}

void TLED::SetTempClamped(float t)
{
    // Without a usable flux–temperature curve, Temp is left unchanged. Otherwise t is clamped into
    // [MinTemp, MaxTemp]; a curve spanning 20..85.4 gives 20..86, so 100 becomes 86.
    if (!Usable(FFTCurve))
        return;
    Temp = std::min(std::max(t, float(MinTemp())), float(MaxTemp()));
}

bool TLED::IsCalculable() const
{
    return Usable(FFICurve) && FBinFlux > 0;
}

bool TLED::HasVTDependency() const
{
    if (FVTMode == vtmLinear)
        return true;
    return (FVTMode == vtmMultiply || FVTMode == vtmAdd) && Usable(FVTCurve);
}

int TLED::MinTemp() const
{
    return Usable(FFTCurve) ? ToWholeDegrees(std::trunc(FFTCurve->FirstPointX())) : 0;
}

int TLED::MaxTemp() const
{
    if (!Usable(FFTCurve))
        return 0;
    // The last x is truncated and then one is added, unless it is INT_MAX, where adding would
    // overflow; 85.7 gives 85 and then 86.
    const int last = ToWholeDegrees(std::trunc(FFTCurve->LastPointX()));
    return last == std::numeric_limits<int>::max() ? last : last + 1;
}

bool TLED::TempInRange() const
{
    // Temp must be set and lie inside the whole-degree range of the curve.
    return Usable(FFTCurve) && Temp != NoTemp && MinTemp() <= Temp && Temp <= MaxTemp();
}

double TLED::MinTempVT() const
{
    double t = MinTemp();
    // The VT curve narrows the range only in the multiply and add modes.
    if ((FVTMode == vtmMultiply || FVTMode == vtmAdd) && FVTCurve)
        t = std::max(t, FVTCurve->XMin());
    return t;
}

double TLED::MaxTempVT() const
{
    double t = MaxTemp();
    if ((FVTMode == vtmMultiply || FVTMode == vtmAdd) && FVTCurve)
        t = std::min(t, FVTCurve->XMax());
    return t;
}

double TLED::RelativeFlux(double current) const
{
    return FFICurve ? FFICurve->Value(current) : 0.0;
}

double TLED::TempFactor(double temperature) const
{
    return FFTCurve ? FFTCurve->Value(temperature) : 0.0;
}

double TLED::AngleFactor(double angle) const
{
    if (!Usable(FAngleCurve))
        return 0;
    const double a = std::abs(angle);
    if (a < FAngleCurve->XMin() || a > FAngleCurve->XMax())
        return 0;
    return FAngleCurve->Value(a);
}

double TLED::Flux(double current) const
{
    // The current is split over the LEDs and read on the curve as a percentage of the bin flux.
    // With current 700, count 2 and a curve value of 100 at 350, a bin flux of 120 and a
    // multiplier of 1, the result is 120 * 2 = 240. The temperature factor applies only when
    // TempInRange.
    double flux = RelativeFlux(current / FCount) * FBinFlux / 100 * FCount * FFluxMultiplier;
    if (TempInRange())
        flux *= TempFactor(Temp);
    return flux;
}

double TLED::Voltage(double current) const
{
    if (!Usable(FIUCurve))
        return 0;
    const double j = current / FCount;
    // The negated test also rejects NaN. A current outside the curve's y range gives 0 instead of
    // an extrapolated voltage.
    if (!(FIUCurve->YMin() <= j && j <= FIUCurve->YMax()))
        return 0;
    return VoltageAtTemp(FIUCurve->Inverse(TInverseMode::Value, j, 0.01));
}

double TLED::Power(double current) const
{
    // This is the given current times the voltage, divided by 1000; 350 and 3.2 give 1.12.
    return Usable(FIUCurve) ? current * Voltage(current) / 1000 : 0.0;
}

double TLED::PowerAtTemp(float temperature, double current)
{
    // Temp stays at the given temperature after the call.
    Temp = temperature;
    return Power(current);
}

double TLED::VoltageAtTemp(double voltage) const
{
    // Single precision throughout, as the library's coefficients are given.
    const float u = float(voltage);
    // With no temperature set, the voltage is returned unchanged.
    if (Temp == NoTemp)
        return u;
    float vt = 0;
    if (FVTCurve) {
        // The curve is read at Temp clamped into its x range.
        const float t = std::min(std::max(Temp, float(FVTCurve->XMin())), float(FVTCurve->XMax()));
        vt = float(FVTCurve->Value(t));
    } else if (FVTMode == vtmMultiply || FVTMode == vtmAdd) {
        // In multiply or add mode without a curve, no correction can be made.
        return u;
    }
    switch (FVTMode) {
    case vtmLinear:
        // For example, u = 3.0, Temp 45, reference 25 and coefficient -0.002 give 2.96.
        return u + (Temp - FVTRefTemp) * FVTCoef;
    case vtmMultiply: {
        const float ref = float(FVTCurve->Value(FVTRefTemp));
        // A reference value that is not positive leaves u unchanged, which avoids dividing by zero
        // or flipping its sign.
        return ref > 0 ? u * vt / ref : u;
    }
    case vtmAdd:
        return u + vt;
    default:
        return u;
    }
}

double TLED::CurrentFromVoltage(double supply, double resistance) const
{
    if (!Usable(FIUCurve))
        return 0;
    const TSplineApprox &iu = *FIUCurve;
    const double xMin = iu.XMin();
    const double xMax = iu.XMax();
    double lo = xMin - 0.01;
    double hi = xMax + 0.01;
    // With no resistor the supply is the LEDs' voltage itself. Inside the curve's x range, widened
    // by 0.01 at both ends, the current is the count times the curve's value; outside it, the
    // result is 0.
    if (resistance == 0)
        return lo <= supply && supply <= hi ? FCount * iu.Value(supply) : 0.0;

    // The working point lies on the curve when what the resistor leaves of
    // the supply is above the curve's first voltage there and below its last
    // one. The voltage left at the search's last step is no test of it: with
    // a large resistance the 5 mA the search stops at moves it by volts.
    const auto left = [&](double m) { return supply - resistance * FCount * iu.Value(m) / 1000; };
    // The negation also rejects NaN.
    if (!(left(xMin) >= xMin && left(xMax) <= xMax))
        return 0;
    // Bisection on the LEDs' voltage m: the resistor drops R·I, and the
    // working point is where the supply minus that drop equals m.
    double current = 0;
    for (int i = 0; i < MaxWorkingPointHalvings; ++i) {
        const double m = (lo + hi) / 2;
        current = FCount * iu.Value(m);
        const double u = supply - resistance * current / 1000;
        // If the supply left after the drop exceeds m, the working point lies above m.
        if (u > m)
            lo = m;
        else
            hi = m;
        // The search stops once the per-LED currents at the two ends differ by less than 5.
        if (iu.Value(hi) - iu.Value(lo) < 5)
            break;
    }
    return current;
}

double TLED::MinCurrent() const
{
    return FFICurve ? FFICurve->XMin() * FCount : 0.0;
}

double TLED::MaxCurrent() const
{
    return FFICurve ? FFICurve->XMax() * FCount : 0.0;
}

double TLED::MinVoltage() const
{
    return FIUCurve ? VoltageAtTemp(FIUCurve->XMin()) : 0.0;
}

double TLED::MaxVoltage() const
{
    return FIUCurve ? VoltageAtTemp(FIUCurve->XMax()) : 0.0;
}

double TLED::NominalCurrent() const
{
    // This is the current at which the relative flux reaches 100 divided by the multiplier; a
    // multiplier of 2 looks for 50.
    return FFICurve ? FFICurve->Inverse(TInverseMode::Width, 100 / FFluxMultiplier, 0.1) : 0.0;
}

int TLED::NominalTemp() const
{
    if (Usable(FFTCurve)) {
        // Ties to even, the rounding of the default floating-point mode.
        const double t = std::nearbyint(FFTCurve->Inverse(TInverseMode::Width, 1.0, 0.2));
        // The temperature where the flux factor is 1 is used when it is found; otherwise the
        // binning temperature is read as an integer, so "25.5" fails and 25 is returned.
        if (std::isfinite(t))
            return ToWholeDegrees(t);
    }
    bool ok = false;
    const int t = FBinningTemp.trimmed().toInt(&ok);
    return ok ? t : 25;
}

double TLED::BinningTempValue() const
{
    bool ok = false;
    const double t = FBinningTemp.trimmed().toDouble(&ok);
    return ok ? t : 25.0;
}

double TLED::VoltageRefTemp() const
{
    switch (FVTMode) {
    case vtmLinear:
    case vtmMultiply:
        return FVTRefTemp;
    case vtmAdd:
        // Where the additive shift vanishes.
        if (FVTCurve)
            return FVTCurve->Inverse(TInverseMode::Value, 0, 0.01);
        // With no curve in add mode, the reference falls back to the binning temperature.
        return BinningTempValue();
    default:
        return BinningTempValue();
    }
}

void TLED::AddHandlerEntry(THandlerEntry entry)
{
    // A handler with the same owner, method type and method bytes as a live entry is ignored.
    for (const THandlerEntry &e : FHandlers)
        if (e.Handler && e.Owner == entry.Owner && e.MethodType == entry.MethodType
            && e.MethodBytes == entry.MethodBytes)
            return;
    // Cleared slots are reused before the list grows.
    for (THandlerEntry &e : FHandlers)
        if (!e.Handler) {
            e = std::move(entry);
            return;
        }
    FHandlers.push_back(std::move(entry));
}

void TLED::RemoveChangeHandlers(const void *owner)
{
    // Entries are blanked, not erased, so the indices a running Changed walks stay valid.
    for (THandlerEntry &e : FHandlers)
        if (e.Handler && e.Owner == owner)
            e = THandlerEntry();
}

void TLED::Changed()
{
    // By index, and each handler copied before the call: a handler may
    // subscribe or unsubscribe (itself included) while it runs. Entries added
    // during this round are called from the next one.
    const size_t count = FHandlers.size();
    for (size_t i = 0; i < count; ++i) {
        if (!FHandlers[i].Handler)
            continue;
        const std::function<void(TLED *)> handler = FHandlers[i].Handler;
        handler(this);
    }
}

std::unique_ptr<TSplineApprox> &TLED::CurveField(TLEDCurve which)
{
    switch (which) {
    case TLEDCurve::IU:
        return FIUCurve;
    case TLEDCurve::FI:
        return FFICurve;
    case TLEDCurve::FT:
        return FFTCurve;
    case TLEDCurve::Angle:
        return FAngleCurve;
    case TLEDCurve::VT:
        // VT and any value not listed map to FVTCurve.
        break;
    }
    return FVTCurve;
}

void TLED::SetCurve(TLEDCurve which, std::unique_ptr<TSplineApprox> curve)
{
    CurveField(which) = std::move(curve);
}

const TSplineApprox *TLED::Curve(TLEDCurve which) const
{
    // The const_cast only shares the switch; ownership stays with the object.
    return const_cast<TLED *>(this)->CurveField(which).get();
}

void TLED::SelectBin(const TBinInfo &bin)
{
    FBin = bin;
    FBinName = bin.Name;
    FBinFlux = bin.Flux;
}

void TLED::SetVTDependency(uint8_t mode, float k, float t)
{
    FVTMode = mode;
    FVTCoef = k;
    FVTRefTemp = t;
}

void TLED::SetCount(int count)
{
    // Fewer than one LED is no working point, and the computations divide by it.
    FCount = std::max(count, 1);
}

// ---- Binding to the library -------------------------------------------------------

void TLED::SetFamily(const QString &name)
{
    // The copy is needed because FindRecord assigns FName. The stage number tells which step
    // failed in the rethrown message.
    const QString led = name; // name may be FName itself (Reload)
    int stage = 1;
    try {
        if (!FindRecord(led))
            return;
        stage = 2;
        LoadRecordCurves();
        stage = 3;
        LoadVTDependency();
        stage = 4;
        TakeRecordValues();
        Changed();
    } catch (const std::exception &e) {
        throw Exception(ClassName() + QStringLiteral(".SetFamily(") + led + QStringLiteral(") stage")
            + QString::number(stage) + QStringLiteral(": ") + ErrorText(e));
    }
}

bool TLED::FindRecord(const QString &name)
{
    // FName keeps the requested name even when the record is not found. A miss resets curves, bin,
    // units, count, temperature and mode to their defaults.
    FName = name;
    FBinFlux = 0;
    FData = GlobalLibrary ? GlobalLibrary->FindLED(name) : nullptr;
    if (FData)
        return true;
    FBinName.clear();
    FBin = TBinInfo();
    for (TLEDCurve curve : { TLEDCurve::IU, TLEDCurve::FI, TLEDCurve::FT, TLEDCurve::Angle, TLEDCurve::VT })
        CurveField(curve).reset();
    FUnits.clear();
    FCaption.clear();
    FFluxMultiplier = 0;
    FCount = 1;
    Temp = 25;
    FVTMode = vtmNone;
    return false;
}

void TLED::LoadRecordCurves()
{
    LoadRecordCurve(FIUCurve, FData->CurveCurrentVoltage);
    LoadRecordCurve(FFICurve, FData->CurveLuxCurrent);
    LoadRecordCurve(FFTCurve, FData->CurveLuxTemp);
    LoadRecordCurve(FAngleCurve, FData->CurveLuxAngle);
}

void TLED::LoadVTDependency()
{
    const uint8_t mode = FData->VoltageTempMode;
    switch (mode) {
    case vtmLinear:
        // The coefficient replaces any curve of the LED bound before.
        FVTCurve.reset();
        break;
    case vtmMultiply:
    case vtmAdd: {
        const QString fileName = CellNameOf(FData->CurveVoltageTemp);
        // A missing curve in these modes is an error; it surfaces as SetFamily stage 3.
        if (!LoadCurve(FVTCurve, fileName)) {
            FVTCurve.reset();
            throw Exception(QStringLiteral("FVTCurve=nil (") + fileName + QStringLiteral("), but mode is ")
                + (mode == vtmMultiply ? QStringLiteral("MULTIPLY") : QStringLiteral("ADD")));
        }
        break;
    }
    default:
        // Any unknown mode is stored as vtmNone.
        FVTCurve.reset();
        SetVTDependency(vtmNone, FData->VoltageTempK, FData->VoltageTempT);
        return;
    }
    SetVTDependency(mode, FData->VoltageTempK, FData->VoltageTempT);
}

void TLED::TakeRecordValues()
{
    SetFluxMultiplier(FData->FluxMultiplier);
    SetUnits(FData->Units);
    // Bins are given at a temperature the flux–temperature curve covers.
    double binningTemp = FData->BinningTemperature;
    // A binning temperature below the curve's first x is raised to that x.
    if (Usable(FFTCurve) && FFTCurve->XMin() > binningTemp)
        binningTemp = FFTCurve->XMin();
    SetBinningTemp(FormatFloat(binningTemp, u"#"));
}

void TLED::SetBin(const QString &name)
{
    // The bin's flux comes from GetBinInfo; its result is not checked.
    if (FData) {
        FBinName = name;
        FUnits = FData->Units;
        FData->GetBinInfo(name, FBin);
        FBinFlux = FBin.Flux;
    } else {
        FBinName.clear();
        FUnits.clear();
        FBin = TBinInfo();
        FBinFlux = 0;
    }
    // Changed is called whether or not a record is bound.
    Changed();
}

void TLED::Reload()
{
    // Copies are passed because SetFamily and SetBin assign the very fields they would otherwise
    // read through a reference.
    SetFamily(QString(FName));
    SetBin(QString(FBinName));
}

void TLED::Assign(const TLED &other)
{
    if (&other == this)
        return;
    // The other LED is rebound through the library by its identity; its curves are not copied.
    SetFamily(other.Ident());
    SetBin(other.BinName());
    FCaption = other.FCaption;
    FCount = other.FCount;
}

QString TLED::KnownBin(bool highest) const
{
    const int count = FData ? FData->BinCount() : 0;
    TBinInfo bin;
    // Returns the first bin, searching from the top or the bottom, whose info BinInfoAt yields. If
    // none yields it, the last bin's info is used, and its name may be empty.
    for (int k = 0; k < count; ++k)
        if (FData->BinInfoAt(highest ? count - 1 - k : k, bin))
            return bin.Name;
    if (count > 0)
        FData->BinInfoAt(count - 1, bin);
    return bin.Name;
}

QString TLED::HighestKnownBin() const
{
    return KnownBin(true);
}

QString TLED::LowestKnownBin() const
{
    return KnownBin(false);
}

void TLED::GetBins(QStringList &strings) const
{
    strings.clear();
    if (FData && FData->Bins)
        FData->Bins->GetBinNames(strings);
}

QString TLED::LibraryName() const
{
    return FData ? FData->Name : QString();
}

QString TLED::FullName() const
{
    return FData ? FData->FullName : QString();
}

QString TLED::Ident() const
{
    return FData ? FData->Id : QString();
}

void TLED::GetState(TLEDState &state, double current) const
{
    // Flags are cleared first; each field counts only when its flag is set.
    state.Flags = 0;
    if (!FData)
        return;
    state.Name = FData->Name;
    state.FullName = FData->FullName;
    state.Ident = FData->Id;
    state.GroupIndex = FData->GroupIndex;
    state.BinName = FBinName;
    state.Units = FUnits;
    if (!IsCalculable())
        return;
    state.Flags |= TLEDState::lsfCalculable;
    state.Current = current;
    if (HasTempCurve()) {
        // The temperature reported is Temp when one is set, otherwise the nominal temperature.
        state.Temp = UseTemp() ? double(Temp) : double(NominalTemp());
        state.Flags |= TLEDState::lsfTemp;
    }
    if (HasIUCurve()) {
        state.Voltage = Voltage(current);
        // The voltage and power flags are set only for positive values, since 0 is what Voltage
        // and Power return off the curve.
        if (state.Voltage > 0)
            state.Flags |= TLEDState::lsfVoltage;
        state.Power = Power(current);
        if (state.Power > 0)
            state.Flags |= TLEDState::lsfPower;
    }
    state.Flags |= TLEDState::lsfFlux;
    state.Flux = Flux(current);
}

void TLED::ResetState(TLEDState &state)
{
    state.Name.clear();
    state.FullName.clear();
    state.Ident.clear();
    state.BinName.clear();
    state.Units.clear();
    state.GroupIndex = -1;
    state.Flags = 0;
}

void TLED::StateByName(const QString &name, TLEDState &state)
{
    state.Flags = 0;
    // A temporary LED is used, so no bound object is disturbed.
    TLED led;
    FillStateByName(led, name, state);
}

void TLED::FillStateByName(TLED &led, const QString &name, TLEDState &state)
{
    state.Flags = 0;
    led.SetFamily(name);
    if (!led.Data())
        return;
    // The state is taken for the highest known bin at 25 degrees, clamped into the curve's range,
    // and at the largest current of the flux curve.
    led.SetBin(led.HighestKnownBin());
    led.SetTempClamped(25);
    led.GetState(state, led.MaxCurrent());
}
