// quarvel-cli: the program's LED calculations from the command line, over the
// same data container: a working point, the current from a supply voltage, a
// curve's values, the check report and a table of every LED.

#include "app/AppUtils.h"
#include "app/CsvText.h"
#include "app/FloatFormat.h"
#include "app/Translations.h"
#include "common/ToolCommandLine.h"
#include "library/QVContainer.h"
#include "model/LedClassApp.h"
#include "model/LedThermal.h"
#include "model/LuminaireDesign.h"
#include "model/SplineFab.h"
#include "model/SplineFormats.h"
#include "model/SplineUnit.h"
#include "platform/BuildVersion.h"

#include <QFileInfo>

#include <cmath>
#include <memory>

namespace {

// The name the tool runs under, handed both to RunTool in main and to RunToolCommands in Main.
const QString ToolName = QStringLiteral("quarvel-cli");
// The program whose folders the data file is looked for in: its application
// name, which names the user's data folder.
const QString ProgramName = QStringLiteral(QUARVEL_PRODUCT_NAME);
// Output is read by scripts: one decimal separator whatever the locale.
constexpr QChar Dot = u'.';

// The tool-wide help, handed to RunToolCommands; each command builds its own usage text when asked
// for --help. The search order it describes is the one OpenData relies on by passing an empty path
// to OpenDataContainer when --data is absent.
const QString MainHelp
    = QStringLiteral("Usage: quarvel-cli COMMAND [OPTION]... [ARGUMENT]...\n"
                     "The LED calculations of Quarvel from the command line.\n"
                     "\n"
                     "Commands:\n"
                     "  calc --led NAME      flux, voltage, power and efficacy at a working point\n"
                     "  ifromu --led NAME    the current a supply voltage drives\n"
                     "  curve FILE X...      the value of a curve file at each X\n"
                     "  check --led NAME     the check report of an LED's library data\n"
                     "  table                every LED at its maximum current, best bin, 25 °C, as CSV\n"
                     "  design --led NAME    a luminaire: junction temperature from the heat sink, flux, power,\n"
                     "                       LEDs for a target flux, strings for a driver; --csv for a sweep\n"
                     "\n"
                     "Without --data, the data file is found as the program finds it: \"Data/Data.container\"\n"
                     "beside the program, else in $XDG_DATA_HOME/Quarvel/Data, in quarvel/Data under each\n"
                     "folder of $XDG_DATA_DIRS, then in ../share/quarvel/Data from the program's folder.\n"
                     "Numbers take \".\" or \",\" as the decimal separator.\n"
                     "Run \"quarvel-cli COMMAND --help\" for the options of a command.\n"
                     "\n");

// Shared by the commands that read the library; OpenData and BindLED look it up through
// DataOption.Name, so the option's spelling lives only here.
const TToolOption DataOption { QStringLiteral("data"), QChar(), QStringLiteral("CONTAINER"),
    QStringLiteral("the data container to use") };
// Read by BindLED, which throws a usage error when it is missing.
const TToolOption LedOption { QStringLiteral("led"), QChar(), QStringLiteral("NAME"),
    QStringLiteral("the LED, by library name or synonym (required)") };
// Only Check offers it; without it, the language chosen in Main stays in force.
const TToolOption LangOption { QStringLiteral("lang"), QChar(), QStringLiteral("LANG"),
    QStringLiteral("the report's language: ru or en (default: the program's setting, else ru)") };
// Calc and IFromU use it as the number of LEDs sharing the current. Design declares its own
// "count" option under the same name, so BindLED still reads it there, but with another meaning.
const TToolOption CountOption { QStringLiteral("count"), QChar(), QStringLiteral("N"),
    QStringLiteral("number of LEDs in parallel (default 1)") };

// A number as a user types it, with "." or "," as the decimal separator.
double ParseNumber(const QString &text, const QString &what)
{
    // Every comma becomes a dot before parsing, so "1,5" and "1.5" both give 1.5, while "1,000.5"
    // turns into "1.000.5" and is refused rather than read as a thousands separator.
    bool ok = false;
    QString normal = text.trimmed();
    normal.replace(u',', u'.');
    const double value = normal.toDouble(&ok);
    // Non-finite results are refused as well, so the range checks and number patterns further on
    // only ever see finite values.
    if (!ok || !std::isfinite(value))
        throw EToolUsageError(QStringLiteral("%1: not a number: \"%2\"").arg(what, text));
    return value;
}

// An absent option returns the default as it stands, without parsing it; a present one is parsed
// and any error names it as "--name".
double NumberOption(const TToolCommandLine &options, const QString &name, double defaultValue)
{
    return options.IsSet(name) ? ParseNumber(options.Value(name), QStringLiteral("--") + name) : defaultValue;
}

// Every number printed goes through a pattern with a fixed '.', so scripts read the same output
// whatever the locale.
QString Number(double value, QStringView pattern)
{
    return FormatFloat(value, pattern, Dot);
}

// Opens the data container and the library, from --data or the usual places.
void OpenData(const TToolCommandLine &options)
{
    // When --data is not given this is empty, and OpenDataContainer then searches the usual
    // places.
    const QString path = options.Value(DataOption.Name);
    // Anything there but a file (a folder, say) is for the program to name.
    if (options.IsSet(DataOption.Name) && !QFileInfo::exists(path))
        throw Exception(QStringLiteral("data file \"%1\" not found").arg(path));
    // Rewords the container's errors so that each one names the file it concerns, then passes them
    // on as exceptions.
    try {
        OpenDataContainer(path);
    } catch (const Exception &e) {
        // The program's messages about a data file it found name the file.
        const QString &message = e.Message();
        // The bare "no container" message gets a prefix: the path given, or "no data file" when
        // none was, e.g. "\"x.container\": <message>".
        if (message == QString::fromUtf16(NoDataContainerMessage))
            throw Exception((path.isEmpty() ? QStringLiteral("no data file") : QStringLiteral("\"%1\"").arg(path))
                + QStringLiteral(": ") + message);
        // Other messages get the path in front, unless they already contain its absolute form, so
        // the file is not named twice.
        if (!path.isEmpty() && !message.contains(QFileInfo(path).absoluteFilePath()))
            throw Exception(QStringLiteral("\"%1\": %2").arg(path, message));
        // No path was given, or the message already names the file: the exception goes on
        // unchanged.
        throw;
    }
}

// The LED named by --led, bound to its record and to --bin or its highest
// known bin, with --count LEDs.
std::unique_ptr<TAppLED> BindLED(const TToolCommandLine &options)
{
    // Checked before anything is built, so a missing name is reported as a usage error, not as a
    // library lookup failure.
    if (!options.IsSet(LedOption.Name))
        throw EToolUsageError(QStringLiteral("missing --led NAME"));
    const QString name = options.Value(LedOption.Name);
    // The data path is handed to the LED as well; it is empty when --data was not given.
    auto led = std::make_unique<TAppLED>(options.Value(DataOption.Name));
    led->SetFamily(name);
    // A null record after SetFamily means neither the library name nor a synonym matched.
    if (!led->Data())
        throw Exception(QStringLiteral("no LED \"%1\" in the library").arg(name));
    // The default bin is taken first and replaced only by a --bin that is on the LED's list.
    QString bin = led->HighestKnownBin();
    if (options.IsSet(QStringLiteral("bin"))) {
        const QString wanted = options.Value(QStringLiteral("bin"));
        QStringList bins;
        led->GetBins(bins);
        // The bin is matched without regard to case. The error lists the bins there are, so the
        // user can pick a valid one.
        if (!bins.contains(wanted, Qt::CaseInsensitive))
            throw Exception(QStringLiteral("LED \"%1\" has no bin \"%2\" (bins: %3)")
                                .arg(name, wanted, bins.join(QStringLiteral(", "))));
        bin = wanted;
    }
    led->SetBin(bin);
    if (options.IsSet(CountOption.Name)) {
        const double count = ParseNumber(options.Value(CountOption.Name), QStringLiteral("--count"));
        // Accepts whole numbers from 1 to 1000000. "3,0" parses to 3 and passes; "2.5", "0" and
        // "-1" are refused. Because of the upper bound, the int conversion below cannot overflow.
        if (count < 1 || count > 1000000 || count != std::floor(count))
            throw EToolUsageError(QStringLiteral("--count: not a whole number of LEDs from 1: \"%1\"")
                                      .arg(options.Value(CountOption.Name)));
        led->SetCount(int(count));
    }
    return led;
}

// Gives the library name, with the full name added in parentheses only when that one is non-empty
// and different, e.g. "A (B)"; otherwise just "A".
QString LedTitle(const TLED &led)
{
    QString title = led.LibraryName();
    if (!led.FullName().isEmpty() && led.FullName() != title)
        title += QStringLiteral(" (%1)").arg(led.FullName());
    return title;
}

int Calc(const QStringList &arguments)
{
    // "bin" and "temp" are declared here rather than shared; BindLED reads "bin" by name from
    // whichever command declares it.
    TToolCommandLine options({ DataOption, LedOption,
        { QStringLiteral("bin"), QChar(), QStringLiteral("BIN"),
            QStringLiteral("the bin (default: the highest known)") },
        { QStringLiteral("current"), QChar(), QStringLiteral("MA"),
            QStringLiteral("total current in mA (default: the nominal current of each LED)") },
        CountOption,
        { QStringLiteral("temp"), QChar(), QStringLiteral("C"),
            QStringLiteral("temperature in °C (default: none, the binning conditions)") } });
    options.Parse(arguments);
    if (options.HelpRequested()) {
        PrintToolHelp(QStringLiteral("Usage: quarvel-cli calc [--data CONTAINER] --led NAME [--bin BIN] [--current MA] "
                                 "[--count N] [--temp C]\n"
                                 "Flux, voltage, power and efficacy of the LEDs at the working point.\n\n"),
            options);
        return ToolExitSuccess;
    }
    // The command takes options only; a stray positional argument fails here, before the data file
    // is opened.
    options.ExpectPositional({});
    // All numbers are parsed before OpenData, so a typing error is reported without loading the
    // library.
    const double current = NumberOption(options, QStringLiteral("current"), 0);
    // Presence is kept apart from the value, because the default 0 is itself a valid temperature
    // and cannot mark "not given".
    const bool withTemp = options.IsSet(QStringLiteral("temp"));
    const double temp = NumberOption(options, QStringLiteral("temp"), 0);
    OpenData(options);
    const auto led = BindLED(options);
    // Nothing below is reported for an LED whose bin cannot be calculated.
    if (!led->IsCalculable())
        throw Exception(
            QStringLiteral("LED \"%1\" cannot be calculated (bin \"%2\")").arg(led->Name(), led->BinName()));

    // --current is the total for all LEDs. Without it the total is the nominal current times the
    // count, e.g. 350 mA × 4 LEDs = 1400 mA. The range checked next is compared against this
    // total.
    const double total = options.IsSet(QStringLiteral("current")) ? current : led->NominalCurrent() * led->Count();
    // Outside the flux–current curve the program shows no result either.
    if (total < led->MinCurrent() || total > led->MaxCurrent())
        throw Exception(
            QStringLiteral("current %1 mA outside the LED's range %2..%3 mA")
                .arg(Number(total, u"0.0"), Number(led->MinCurrent(), u"0.0"), Number(led->MaxCurrent(), u"0.0")));
    // The temperature curve must exist before Temp is set. TempInRange reads led->Temp, so the
    // assignment has to come before that check.
    if (withTemp) {
        if (!led->HasTempCurve())
            throw Exception(QStringLiteral("LED \"%1\" has no flux–temperature curve").arg(led->Name()));
        led->Temp = float(temp);
        if (!led->TempInRange())
            throw Exception(QStringLiteral("temperature %1 °C outside the LED's range %2..%3 °C")
                                .arg(Number(temp, u"0.0"))
                                .arg(led->MinTemp())
                                .arg(led->MaxTemp()));
    }

    // Flux, power and voltage are all taken at the same total current, so they describe one
    // working point.
    const double flux = led->Flux(total);
    const double power = led->Power(total);
    const double voltage = led->Voltage(total);
    const QString units = led->Units();
    QString out;
    out += QStringLiteral("LED: %1\n").arg(LedTitle(*led));
    out += QStringLiteral("Bin: %1\n").arg(led->BinName());
    out += QStringLiteral("Count: %1\n").arg(led->Count());
    out += QStringLiteral("Current: %1 mA\n").arg(Number(total, u"0.0"));
    if (withTemp)
        out += QStringLiteral("Temperature: %1 °C\n").arg(Number(temp, u"0.0"));
    // The main window's result lines: flux "0.0", power "#0.0 W", efficacy "##0.0 ".
    out += QStringLiteral("Flux: %1 %2\n").arg(Number(flux, u"0.0"), units);
    // Voltage and power are printed only when positive. The power test also keeps efficacy from
    // dividing by zero.
    if (voltage > 0)
        out += QStringLiteral("Voltage: %1 V\n").arg(Number(voltage, u"0.00"));
    if (power > 0) {
        out += QStringLiteral("Power: %1\n").arg(Number(power, u"#0.0 W"));
        // The pattern "##0.0 " ends in a space, so the unit follows directly, e.g. "85.3 lm/W".
        out += QStringLiteral("Efficacy: %1%2/W\n").arg(Number(flux / power, u"##0.0 "), units);
    }
    WriteStandardOutput(out.toUtf8());
    return ToolExitSuccess;
}

int IFromU(const QStringList &arguments)
{
    // Besides the supply voltage, resistance and count, IFromU needs only the data file and the
    // LED; it takes no bin option.
    TToolCommandLine options({ DataOption, LedOption,
        { QStringLiteral("voltage"), QChar(), QStringLiteral("V"), QStringLiteral("supply voltage in V (required)") },
        { QStringLiteral("resistance"), QChar(), QStringLiteral("OHM"),
            QStringLiteral("series resistance in ohms (default 0)") },
        CountOption });
    options.Parse(arguments);
    if (options.HelpRequested()) {
        PrintToolHelp(QStringLiteral("Usage: quarvel-cli ifromu [--data CONTAINER] --led NAME --voltage V "
                                 "[--resistance OHM] [--count N]\n"
                                 "The total current the LEDs draw from a supply through a series resistance.\n\n"),
            options);
        return ToolExitSuccess;
    }
    options.ExpectPositional({});
    // Checked explicitly, because NumberOption would otherwise quietly fall back to a 0 V supply.
    if (!options.IsSet(QStringLiteral("voltage")))
        throw EToolUsageError(QStringLiteral("missing --voltage V"));
    const double supply = NumberOption(options, QStringLiteral("voltage"), 0);
    const double resistance = NumberOption(options, QStringLiteral("resistance"), 0);
    // Zero stands for driving the LEDs straight from the supply; only negative values are refused.
    if (resistance < 0)
        throw EToolUsageError(QStringLiteral("--resistance: negative: \"%1\"").arg(options.Value("resistance")));
    OpenData(options);
    const auto led = BindLED(options);
    // The current is solved from the current–voltage curve, so an LED without that curve has no
    // answer.
    if (!led->HasIUCurve())
        throw Exception(QStringLiteral("LED \"%1\" has no current–voltage curve").arg(led->Name()));
    // Per the help text this is the total current the LEDs draw, printed with one decimal.
    const double current = led->CurrentFromVoltage(supply, resistance);
    WriteStandardOutput(QStringLiteral("Current: %1 mA\n").arg(Number(current, u"0.0")).toUtf8());
    return ToolExitSuccess;
}

int Curve(const QStringList &arguments)
{
    // Declares no options of its own: FILE and each X come as positional arguments.
    TToolCommandLine options({});
    options.Parse(arguments);
    if (options.HelpRequested()) {
        PrintToolHelp(QStringLiteral("Usage: quarvel-cli curve FILE X...\n"
                                 "Writes \"X Y\" for each X: the value of the curve in FILE (binary or XML).\n\n"),
            options);
        return ToolExitSuccess;
    }
    const QStringList &positional = options.Positional();
    // Needs at least the file and one X.
    if (positional.size() < 2)
        throw EToolUsageError(QStringLiteral("expected FILE X... (see --help)"));
    // The Xs are parsed before the file is looked at, so a malformed X is reported as a usage
    // error even when the file is missing too.
    QList<double> xs;
    for (qsizetype i = 1; i < positional.size(); ++i)
        xs.append(ParseNumber(positional[i], QStringLiteral("X")));
    const QString fileName = positional[0];
    // A folder or a missing path is refused here, before loading is tried.
    if (!QFileInfo(fileName).isFile())
        throw Exception(QStringLiteral("curve file \"%1\" not found").arg(fileName));
    std::unique_ptr<TSplineApprox> curve;
    try {
        // Loading errors are re-thrown with the file name in front.
        curve = SplineFabric::LoadFromFile(fileName);
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("\"%1\": %2").arg(fileName, e.Message()));
    }
    // Both a null curve and an empty one count as having no points.
    if (!curve || curve->Count() < 1)
        throw Exception(QStringLiteral("\"%1\": the curve has no points").arg(fileName));
    QString out;
    for (const double x : xs)
        out += FloatToStr(x, Dot) + u' ' + FloatToStr(curve->Value(x), Dot) + u'\n';
    WriteStandardOutput(out.toUtf8());
    return ToolExitSuccess;
}

QString SeverityName(TCheckSeverity severity)
{
    switch (severity) {
    case csOk:
        return QStringLiteral("ok");
    case csWarning:
        return QStringLiteral("warning");
    case csError:
        return QStringLiteral("error");
    case csFatal:
        return QStringLiteral("fatal");
    }
    // A value outside the four named severities is printed as its number, not dropped.
    return QString::number(int(severity));
}

int Check(const QStringList &arguments)
{
    TToolCommandLine options({ DataOption, LedOption, LangOption });
    options.Parse(arguments);
    if (options.HelpRequested()) {
        PrintToolHelp(QStringLiteral("Usage: quarvel-cli check [--data CONTAINER] --led NAME [--lang LANG]\n"
                                 "The check report of the LED's library data: a line \"[section]\" per section and\n"
                                 "a line \"SEVERITY: text\" per item, SEVERITY being ok, warning, error or fatal.\n\n"),
            options);
        return ToolExitSuccess;
    }
    options.ExpectPositional({});
    // Overrides the language that Main installed. This has to happen before CheckData, because the
    // report's text depends on the installed language.
    if (options.IsSet(LangOption.Name)) {
        const auto language = LanguageFromCode(options.Value(LangOption.Name));
        if (!language)
            throw EToolUsageError(
                QStringLiteral("--lang: not a language: \"%1\" (ru or en)").arg(options.Value(LangOption.Name)));
        InstallInterfaceLanguage(*language);
    }
    OpenData(options);
    const auto led = BindLED(options);
    QString out;
    // The first callback is called for each item and the second for each section title. Lines
    // appear in the order CheckData calls them, so section headers fall in place.
    led->CheckData(
        [&](const QString &text, TCheckSeverity severity) {
            out += SeverityName(severity) + QStringLiteral(": ") + text + u'\n';
        },
        [&](const QString &title) { out += u'[' + title + QStringLiteral("]\n"); });
    WriteStandardOutput(out.toUtf8());
    return ToolExitSuccess;
}

int Table(const QStringList &arguments)
{
    TToolCommandLine options({ DataOption });
    options.Parse(arguments);
    if (options.HelpRequested()) {
        PrintToolHelp(QStringLiteral("Usage: quarvel-cli table [--data CONTAINER]\n"
                                 "Every LED of the library, in library order, at its maximum current, highest known\n"
                                 "bin and 25 °C, as CSV; a value the LED cannot give is left empty.\n\n"),
            options);
        return ToolExitSuccess;
    }
    options.ExpectPositional({});
    // No LED is bound from options here; each LED's state comes from the library by name.
    OpenData(options);
    // The group index is left out: it counts the news group, which depends on today's date.
    QString out = QStringLiteral("Name,FullName,Ident,Bin,Units,Current_mA,Temp_C,Flux,Voltage_V,Power_W,Efficacy\n");
    // Rows follow the library's own order, one row per record.
    for (const TLedData &data : GlobalLibrary->LedLibrary.Leds) {
        TLEDState state;
        // StateByName fills in the state. Its flags say which numbers are valid for this LED.
        TAppLED::StateByName(data.Name, state);
        // A value whose flag is not set becomes an empty field, not a zero, so the CSV can tell
        // "unknown" apart from 0.
        const auto valueIf = [&](uint8_t flag, double value, QStringView pattern) {
            return (state.Flags & flag) ? Number(value, pattern) : QString();
        };
        // Efficacy needs both flux and power; if either is missing, that field stays empty too.
        const bool efficacy = (state.Flags & TLEDState::lsfFlux) && (state.Flags & TLEDState::lsfPower);
        const QStringList fields { data.Name, state.FullName, state.Ident, state.BinName, state.Units,
            valueIf(TLEDState::lsfCalculable, state.Current, u"0.0"), valueIf(TLEDState::lsfTemp, state.Temp, u"0.0"),
            valueIf(TLEDState::lsfFlux, state.Flux, u"0.0"), valueIf(TLEDState::lsfVoltage, state.Voltage, u"0.000"),
            valueIf(TLEDState::lsfPower, state.Power, u"0.000"),
            efficacy ? Number(state.Flux / state.Power, u"0.0") : QString() };
        QStringList line;
        // Each field goes through CsvField, so a name containing a comma or a quote cannot shift
        // the columns.
        for (const QString &field : fields)
            line.append(CsvField(field));
        out += line.join(u',') + u'\n';
    }
    WriteStandardOutput(out.toUtf8());
    return ToolExitSuccess;
}

// Machine-readable codes for the sweep's Status column. A value not listed gives an empty string.
QString StatusCode(TDesignStatus status)
{
    switch (status) {
    case TDesignStatus::Ok:
        return QStringLiteral("ok");
    case TDesignStatus::BadInput:
        return QStringLiteral("bad-input");
    case TDesignStatus::NotCalculable:
        return QStringLiteral("not-calculable");
    case TDesignStatus::CurrentOutOfRange:
        return QStringLiteral("current-out-of-range");
    case TDesignStatus::NoVoltage:
        return QStringLiteral("no-voltage");
    case TDesignStatus::BelowCurveRange:
        return QStringLiteral("below-curve-range");
    case TDesignStatus::AboveCurveRange:
        return QStringLiteral("above-curve-range");
    case TDesignStatus::RunAway:
        return QStringLiteral("runaway");
    case TDesignStatus::NoConvergence:
        return QStringLiteral("no-convergence");
    case TDesignStatus::Unreachable:
        return QStringLiteral("unreachable");
    }
    return QString();
}

// Why a working point has no result, in a sentence.
QString StatusMessage(const TLuminaireResult &r, const TLED &led, double current)
{
    // Only Ok yields an empty sentence; Design calls this only for other statuses.
    switch (r.Status) {
    case TDesignStatus::Ok:
        return QString();
    case TDesignStatus::BadInput:
        return QStringLiteral("the inputs are not usable");
    case TDesignStatus::NotCalculable:
        return QStringLiteral("LED \"%1\" cannot be calculated (bin \"%2\")").arg(led.Name(), led.BinName());
    case TDesignStatus::CurrentOutOfRange:
        // The range is divided by the LED's count so that it is per LED, like the current given.
        // In Design the count has already been reset to 1 by then.
        return QStringLiteral("current %1 mA outside the LED's range %2..%3 mA")
            .arg(Number(current, u"0.0"), Number(led.MinCurrent() / led.Count(), u"0.0"),
                Number(led.MaxCurrent() / led.Count(), u"0.0"));
    case TDesignStatus::NoVoltage:
        return QStringLiteral("LED \"%1\" has no forward voltage at %2 mA").arg(led.Name(), Number(current, u"0.0"));
    case TDesignStatus::BelowCurveRange:
        // LastTemp is the temperature the solver last reached, which the messages report as the
        // curve's limit or the runaway point.
        return QStringLiteral("the temperature stays below the flux-temperature curve's %1 °C")
            .arg(Number(r.LastTemp, u"0.0"));
    case TDesignStatus::AboveCurveRange:
        return QStringLiteral("the temperature rises beyond the flux-temperature curve's %1 °C")
            .arg(Number(r.LastTemp, u"0.0"));
    case TDesignStatus::RunAway:
        return QStringLiteral("thermal runaway: the LEDs heat up faster than the heat sink sheds it (beyond %1 °C)")
            .arg(Number(r.LastTemp, u"0.0"));
    case TDesignStatus::NoConvergence:
        // The step and LED limits come from TLuminaireDesign, so these messages follow any change
        // to them.
        return QStringLiteral("the junction temperature did not settle in %1 steps")
            .arg(TLuminaireDesign::MaxIterations);
    case TDesignStatus::Unreachable:
        return QStringLiteral("more than %1 LEDs would be needed").arg(TLuminaireDesign::MaxCount);
    }
    return QString();
}

// A fraction in (0, 1].
double ShareOption(const TToolCommandLine &options, const QString &name, double defaultValue)
{
    // The share is checked after NumberOption, so a default passes through the same test; 0.9 is
    // accepted, while 0 and 1.1 are refused.
    const double value = NumberOption(options, name, defaultValue);
    if (!(value > 0 && value <= 1))
        throw EToolUsageError(
            QStringLiteral("--%1: not a share from 0 (excluded) to 1: \"%2\"").arg(name, options.Value(name)));
    return value;
}

double NonNegativeOption(const TToolCommandLine &options, const QString &name, double defaultValue)
{
    // Zero is allowed; only values below it are refused.
    const double value = NumberOption(options, name, defaultValue);
    if (value < 0)
        throw EToolUsageError(QStringLiteral("--%1: negative: \"%2\"").arg(name, options.Value(name)));
    return value;
}

QString SweepCsv(const std::vector<TSweepPoint> &sweep)
{
    // The header has 14 columns: current and status, then 12 result values.
    QString out = QStringLiteral("Current_mA,Status,Tj_C,Tsp_C,Tsink_C,FluxPerLED,Flux,Voltage_V,Power_W,"
                                 "RadiantEfficiency,SystemPower_W,SystemFlux,SystemEfficacy,Margin_C\n");
    for (const TSweepPoint &point : sweep) {
        const TLuminaireResult &r = point.Result;
        // The current and status are written for every point, so failing points still show where
        // and why they failed.
        QStringList fields { Number(point.Current, u"0.0"), StatusCode(r.Status) };
        // Only a point that solved carries values. The margin stays empty when the LED's record
        // gives no maximum junction temperature.
        if (r.IsOk()) {
            fields << Number(r.JunctionTemp, u"0.00") << Number(r.SolderTemp, u"0.00") << Number(r.SinkTemp, u"0.00")
                   << Number(r.FluxPerLed, u"0.00") << Number(r.Flux, u"0.0") << Number(r.Voltage, u"0.000")
                   << Number(r.ElectricPower, u"0.000") << Number(r.RadiantEfficiency, u"0.000")
                   << Number(r.SystemPower, u"0.000") << Number(r.SystemFlux, u"0.0")
                   << Number(r.SystemEfficacy, u"0.0")
                   << (r.HasMaxJunctionTemp ? Number(r.JunctionMargin, u"0.00") : QString());
        } else {
            // Twelve empty fields keep failing rows the same width as the header.
            for (int i = 0; i < 12; ++i)
                fields << QString();
        }
        out += fields.join(u',') + u'\n';
    }
    return out;
}

int Design(const QStringList &arguments)
{
    // Builds the options from plain C strings. The help text goes through fromUtf8 because it
    // contains "°C".
    const auto option = [](const char *name, const char *value, const char *help) {
        return TToolOption { QString::fromLatin1(name), QChar(), QString::fromLatin1(value), QString::fromUtf8(help) };
    };
    TToolCommandLine options({ DataOption, LedOption, option("bin", "BIN", "the bin (default: the highest known)"),
        option("current", "MA", "current through each LED in mA (required)"),
        option("ambient", "C", "temperature of the air around the luminaire in °C (required)"),
        option("rth-sink", "KW", "heat sink to air in K/W, shared by all LEDs (required)"),
        option("count", "N", "LEDs on the heat sink (default 1)"),
        option("rth-board", "KW", "board and interface, solder point to heat sink, K/W per LED (default 0)"),
        option("driver-eff", "F", "driver efficiency, a share up to 1 (default 0.9)"),
        option("optics", "F", "share of the light the optics let out, up to 1 (default 0.9)"),
        option("target-flux", "LM", "the number of LEDs for this system flux"),
        option("driver-voltage", "MIN:MAX", "series and parallel strings within this output voltage window"),
        option("driver-current", "MA", "the driver's output current, shared by the strings (default: as drawn)"),
        option("points", "N", "points of the sweep over current (default 41)"),
        { QStringLiteral("csv"), QChar(), QString(), QStringLiteral("the sweep over current as CSV instead") } });
    options.Parse(arguments);
    if (options.HelpRequested()) {
        PrintToolHelp(QStringLiteral("Usage: quarvel-cli design [--data CONTAINER] --led NAME [--bin BIN] --current MA "
                                     "--ambient C --rth-sink KW [--count N] [--rth-board KW] [--driver-eff F] "
                                     "[--optics F] [--target-flux LM] [--driver-voltage MIN:MAX] "
                                     "[--driver-current MA] [--csv [--points N]]\n"
                                     "A luminaire of LEDs on one heat sink: the junction temperature that the heat "
                                     "sink, the air and the\nLEDs' heat settle at, and the flux, voltage and power "
                                     "there; with --target-flux the LEDs needed,\nwith --driver-voltage the strings "
                                     "a driver takes. With --csv, every result against the current\nthrough each LED, "
                                     "from the LED's lowest to its highest.\n\n"),
            options);
        return ToolExitSuccess;
    }
    options.ExpectPositional({});
    // The three required options are checked by name before parsing, because NumberOption would
    // otherwise use the defaults given below.
    for (const char *required : { "current", "ambient", "rth-sink" })
        if (!options.IsSet(QString::fromLatin1(required)))
            throw EToolUsageError(QStringLiteral("missing --%1").arg(QString::fromLatin1(required)));
    TLuminaireInputs in;
    // This current is per LED, unlike calc's total. Zero passes here and is left for the design
    // solver to judge.
    in.Current = NonNegativeOption(options, QStringLiteral("current"), 0);
    // The defaults of 25 °C and 0 K/W are never used, since both options are required above.
    in.Ambient = NumberOption(options, QStringLiteral("ambient"), 25);
    in.SinkResistance = NonNegativeOption(options, QStringLiteral("rth-sink"), 0);
    in.BoardResistance = NonNegativeOption(options, QStringLiteral("rth-board"), 0);
    in.DriverEfficiency = ShareOption(options, QStringLiteral("driver-eff"), 0.9);
    in.OpticalEfficiency = ShareOption(options, QStringLiteral("optics"), 0.9);
    // Sizing is keyed on presence, just as temperature is in Calc.
    const bool sizing = options.IsSet(QStringLiteral("target-flux"));
    const double target = NumberOption(options, QStringLiteral("target-flux"), 0);
    // Written as !(target > 0), so 0 and negative targets are both refused.
    if (sizing && !(target > 0))
        throw EToolUsageError(
            QStringLiteral("--target-flux: not above 0: \"%1\"").arg(options.Value(QStringLiteral("target-flux"))));
    const bool strings = options.IsSet(QStringLiteral("driver-voltage"));
    TDriverWindow driver;
    if (strings) {
        const QString window = options.Value(QStringLiteral("driver-voltage"));
        // "24:48" gives 24 and 48, and "24,5:48" gives 24.5 and 48. "24" and "1:2:3" fail the
        // count of two ends.
        const QStringList ends = window.split(u':');
        if (ends.size() != 2)
            throw EToolUsageError(QStringLiteral("--driver-voltage: not MIN:MAX: \"%1\"").arg(window));
        driver.MinVoltage = ParseNumber(ends[0], QStringLiteral("--driver-voltage"));
        driver.MaxVoltage = ParseNumber(ends[1], QStringLiteral("--driver-voltage"));
        // The window must have a minimum of at least 0 and a maximum above 0, with the minimum no
        // greater than the maximum; a one-point window such as "36:36" is allowed.
        if (driver.MinVoltage < 0 || driver.MaxVoltage <= 0 || driver.MinVoltage > driver.MaxVoltage)
            throw EToolUsageError(QStringLiteral("--driver-voltage: no window from %1 to %2 V").arg(ends[0], ends[1]));
        // Zero means the strings draw whatever current they need. The option is read only when a
        // window is given.
        driver.Current = NonNegativeOption(options, QStringLiteral("driver-current"), 0);
    }
    // Only the CSV sweep uses this; it takes whole numbers from 2 to 10000.
    int points = 41;
    if (options.IsSet(QStringLiteral("points"))) {
        const double value = ParseNumber(options.Value(QStringLiteral("points")), QStringLiteral("--points"));
        if (value < 2 || value > 10000 || value != std::floor(value))
            throw EToolUsageError(QStringLiteral("--points: not a whole number from 2 to 10000: \"%1\"")
                                      .arg(options.Value(QStringLiteral("points"))));
        points = int(value);
    }
    // Opened only after every option has been validated.
    OpenData(options);
    // --count is the LEDs on the heat sink here, not LEDs sharing the current.
    const auto led = BindLED(options);
    // The count moves into the inputs, and the LED is reset to one. The design then works with a
    // single LED's curves and scales by in.Count itself.
    in.Count = led->Count();
    led->SetCount(1);
    // The thermal data comes from the bound LED's record, so it matches the LED and bin chosen
    // above.
    const TLedThermal thermal = TLedThermal::FromRecord(led->Data());
    const TLuminaireDesign design(*led, thermal);

    // With --csv only the sweep is written; sizing, string options and the single-point report are
    // skipped.
    if (options.IsSet(QStringLiteral("csv"))) {
        WriteStandardOutput(SweepCsv(design.Sweep(in, points)).toUtf8());
        return ToolExitSuccess;
    }
    // A working point that fails ends the command with a sentence from StatusMessage, and nothing
    // of the report is written.
    const TLuminaireResult r = design.Solve(in);
    if (!r.IsOk())
        throw Exception(StatusMessage(r, *led, in.Current));

    const QString units = led->Units();
    const auto resistance = [](double value) { return Number(value, u"0.00") + QStringLiteral(" K/W"); };
    const auto temp = [](double value) { return Number(value, u"0.0") + QStringLiteral(" °C"); };
    QString out;
    out += QStringLiteral("LED: %1\n").arg(LedTitle(*led));
    out += QStringLiteral("Bin: %1\n").arg(led->BinName());
    out += QStringLiteral("Count: %1\n").arg(in.Count);
    out += QStringLiteral("Current: %1 mA per LED\n").arg(Number(in.Current, u"0.0"));
    out += QStringLiteral("Ambient: %1\n").arg(temp(in.Ambient));
    // A missing junction-to-solder resistance is shown as 0.00 K/W and marked "(not given)".
    out += QStringLiteral("Heat sink: %1, board %2 per LED, junction to solder point %3%4\n")
               .arg(resistance(in.SinkResistance), resistance(in.BoardResistance),
                   resistance(thermal.ThermalResistance.value_or(0)),
                   thermal.ThermalResistance ? QString() : QStringLiteral(" (not given)"));
    out += QStringLiteral("Curves at: %1\n")
               .arg(thermal.CurvesAt == TLedThermal::TCurvesAt::Junction ? QStringLiteral("junction")
                                                                         : QStringLiteral("solder point"));
    out += QStringLiteral("Junction temperature: %1\n").arg(temp(r.JunctionTemp));
    out += QStringLiteral("Solder point temperature: %1\n").arg(temp(r.SolderTemp));
    out += QStringLiteral("Heat sink temperature: %1\n").arg(temp(r.SinkTemp));
    out += QStringLiteral("Flux per LED: %1 %2\n").arg(Number(r.FluxPerLed, u"0.0"), units);
    out += QStringLiteral("Flux: %1 %2\n").arg(Number(r.Flux, u"0.0"), units);
    out += QStringLiteral("Voltage: %1 V\n").arg(Number(r.Voltage, u"0.00"));
    out += QStringLiteral("Electric power: %1 W\n").arg(Number(r.ElectricPower, u"0.00"));
    // When radiant power is unknown, the report states that all electric power was counted as
    // heat.
    if (r.RadiantKnown)
        out += QStringLiteral("Radiant power: %1 W (%2 % of the electric power)\n")
                   .arg(Number(r.RadiantPower, u"0.00"), Number(r.RadiantEfficiency * 100, u"0.0"));
    else
        out += QStringLiteral("Radiant power: unknown for %1, all power counted as heat\n").arg(units);
    out += QStringLiteral("Heat per LED: %1 W\n").arg(Number(r.HeatPerLed, u"0.000"));
    out += QStringLiteral("System power: %1 W\n").arg(Number(r.SystemPower, u"0.00"));
    out += QStringLiteral("System flux: %1 %2\n").arg(Number(r.SystemFlux, u"0.0"), units);
    out += QStringLiteral("System efficacy: %1 %2/W\n").arg(Number(r.SystemEfficacy, u"0.0"), units);
    if (r.HasMaxJunctionTemp)
        out += QStringLiteral("Junction margin: %1 (limit %2)\n")
                   .arg(temp(r.JunctionMargin), temp(*thermal.MaxJunctionTemp));
    else
        out += QStringLiteral("Junction margin: unknown, no limit given\n");
    // The margin is negative over the limit, so it is printed negated, e.g. a margin of −7.5 reads
    // "7.5 °C above its limit".
    if (r.OverLimit())
        out += QStringLiteral("Warning: the junction is %1 °C above its limit\n")
                   .arg(Number(-r.JunctionMargin, u"0.0"));

    if (sizing) {
        // Sizing solves again at the same inputs, with the count chosen to reach the target.
        const TLuminaireSizing size = design.Size(in, target);
        // On success it prints the count and the flux it gives. Otherwise it wraps the sizing
        // status in a result for StatusMessage, and still reports the most LEDs tried and their
        // flux.
        if (size.Status == TDesignStatus::Ok)
            out += QStringLiteral("LEDs for %1 %2: %3 (system flux %4 %2, junction %5)\n")
                       .arg(Number(target, u"0.0"), units)
                       .arg(size.Count)
                       .arg(Number(size.Result.SystemFlux, u"0.0"), temp(size.Result.JunctionTemp));
        else
            out += QStringLiteral("LEDs for %1 %2: none reach it: %3; at most %4 LEDs "
                                  "give %5 %2\n")
                       .arg(Number(target, u"0.0"), units,
                           StatusMessage({ size.Status, 0, size.Result.LastTemp }, *led, in.Current))
                       .arg(size.Count)
                       .arg(Number(size.Result.SystemFlux, u"0.0"));
    }
    if (strings) {
        // The strings are worked out for the same inputs, within the driver's window.
        const TStringsResult result = design.Strings(in, driver);
        out += QStringLiteral("Strings for %1..%2 V%3:\n")
                   .arg(Number(driver.MinVoltage, u"0.0"), Number(driver.MaxVoltage, u"0.0"),
                       driver.Current > 0 ? QStringLiteral(", %1 mA").arg(Number(driver.Current, u"0.0")) : QString());
        // With no arrangement, the voltage shown is the one the single working point solved above.
        if (result.Arrangements.empty())
            out += QStringLiteral("  no arrangement fits: %1 LEDs at %2 V each never make a string within the window\n")
                       .arg(in.Count)
                       .arg(Number(r.Voltage, u"0.00"));
        // Each arrangement is printed as series by parallel, e.g. "3S2P" for 6 LEDs, with its own
        // current, string voltage and junction temperature.
        for (const TStringArrangement &a : result.Arrangements)
            out += QStringLiteral("  %1S%2P: %3 LEDs, %4 mA each, string %5 V, driver %6 mA, junction %7\n")
                       .arg(a.Series)
                       .arg(a.Parallel)
                       .arg(a.Total())
                       .arg(Number(a.CurrentPerLed, u"0.0"), Number(a.StringVoltage, u"0.00"),
                           Number(a.DriverCurrent, u"0.0"), temp(a.Result.JunctionTemp));
    }
    WriteStandardOutput(out.toUtf8());
    return ToolExitSuccess;
}

int Main(const QStringList &arguments)
{
    // The folder rules of the program (where the data file lives) need its application object.
    const auto app = std::make_unique<TMyApp>();
    // A global pointer for library code that needs the application object.
    MyApp = app.get();
    // Declared after app, so it is destroyed first: MyApp is cleared before the object it points
    // to goes away, on a normal return and on an exception alike.
    struct TResetMyApp
    {
        ~TResetMyApp() { MyApp = nullptr; }
    } resetMyApp;
    // The name has to be set before the language is chosen and the data file is searched, since
    // both rely on the program's folders and settings.
    app->SetAppName(ProgramName);
    // Registered once, before any command runs, so that Curve's LoadFromFile can read the known
    // formats.
    RegisterCurveFormats();
    // The library's messages and the check report in the program's language.
    InstallInterfaceLanguage(ChosenLanguage({}, app->Settings.get()));

    // Dispatches on the first argument to one of the six commands, passing the tool's help text
    // for everything else.
    return RunToolCommands(arguments, ToolName, MainHelp,
        { { QStringLiteral("calc"), Calc }, { QStringLiteral("ifromu"), IFromU }, { QStringLiteral("curve"), Curve },
            { QStringLiteral("check"), Check }, { QStringLiteral("table"), Table },
            { QStringLiteral("design"), Design } });
}

} // namespace

int main(int argc, char **argv)
{
    // RunTool passes the arguments on to Main under the tool's name.
    return RunTool(argc, argv, ToolName, Main);
}
