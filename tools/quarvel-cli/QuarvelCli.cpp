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
#include "model/SplineFab.h"
#include "model/SplineFormats.h"
#include "model/SplineUnit.h"
#include "platform/BuildVersion.h"

#include <QFileInfo>

#include <cmath>
#include <memory>

namespace {

const QString ToolName = QStringLiteral("quarvel-cli");
// The program whose folders the data file is looked for in: its application
// name, which names the user's data folder.
const QString ProgramName = QStringLiteral(QUARVEL_PRODUCT_NAME);
// Output is read by scripts: one decimal separator whatever the locale.
constexpr QChar Dot = u'.';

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
                     "\n"
                     "Without --data, the data file is found as the program finds it: \"Data/Data.container\"\n"
                     "beside the program, else in $XDG_DATA_HOME/Quarvel/Data, in quarvel/Data under each\n"
                     "folder of $XDG_DATA_DIRS, then in ../share/quarvel/Data from the program's folder.\n"
                     "Numbers take \".\" or \",\" as the decimal separator.\n"
                     "Run \"quarvel-cli COMMAND --help\" for the options of a command.\n"
                     "\n");

const TToolOption DataOption { QStringLiteral("data"), QChar(), QStringLiteral("CONTAINER"),
    QStringLiteral("the data container to use") };
const TToolOption LedOption { QStringLiteral("led"), QChar(), QStringLiteral("NAME"),
    QStringLiteral("the LED, by library name or synonym (required)") };
const TToolOption LangOption { QStringLiteral("lang"), QChar(), QStringLiteral("LANG"),
    QStringLiteral("the report's language: ru or en (default: the program's setting, else ru)") };
const TToolOption CountOption { QStringLiteral("count"), QChar(), QStringLiteral("N"),
    QStringLiteral("number of LEDs in parallel (default 1)") };

// A number as a user types it, with "." or "," as the decimal separator.
double ParseNumber(const QString &text, const QString &what)
{
    bool ok = false;
    QString normal = text.trimmed();
    normal.replace(u',', u'.');
    const double value = normal.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw EToolUsageError(QStringLiteral("%1: not a number: \"%2\"").arg(what, text));
    return value;
}

double NumberOption(const TToolCommandLine &options, const QString &name, double defaultValue)
{
    return options.IsSet(name) ? ParseNumber(options.Value(name), QStringLiteral("--") + name) : defaultValue;
}

QString Number(double value, QStringView pattern)
{
    return FormatFloat(value, pattern, Dot);
}

// Opens the data container and the library, from --data or the usual places.
void OpenData(const TToolCommandLine &options)
{
    const QString path = options.Value(DataOption.Name);
    // Anything there but a file (a folder, say) is for the program to name.
    if (options.IsSet(DataOption.Name) && !QFileInfo::exists(path))
        throw Exception(QStringLiteral("data file \"%1\" not found").arg(path));
    try {
        OpenDataContainer(path);
    } catch (const Exception &e) {
        // The program's messages about a data file it found name the file.
        const QString &message = e.Message();
        if (message == QString::fromUtf16(NoDataContainerMessage))
            throw Exception((path.isEmpty() ? QStringLiteral("no data file") : QStringLiteral("\"%1\"").arg(path))
                + QStringLiteral(": ") + message);
        if (!path.isEmpty() && !message.contains(QFileInfo(path).absoluteFilePath()))
            throw Exception(QStringLiteral("\"%1\": %2").arg(path, message));
        throw;
    }
}

// The LED named by --led, bound to its record and to --bin or its highest
// known bin, with --count LEDs.
std::unique_ptr<TAppLED> BindLED(const TToolCommandLine &options)
{
    if (!options.IsSet(LedOption.Name))
        throw EToolUsageError(QStringLiteral("missing --led NAME"));
    const QString name = options.Value(LedOption.Name);
    auto led = std::make_unique<TAppLED>(options.Value(DataOption.Name));
    led->SetFamily(name);
    if (!led->Data())
        throw Exception(QStringLiteral("no LED \"%1\" in the library").arg(name));
    QString bin = led->HighestKnownBin();
    if (options.IsSet(QStringLiteral("bin"))) {
        const QString wanted = options.Value(QStringLiteral("bin"));
        QStringList bins;
        led->GetBins(bins);
        if (!bins.contains(wanted, Qt::CaseInsensitive))
            throw Exception(QStringLiteral("LED \"%1\" has no bin \"%2\" (bins: %3)")
                                .arg(name, wanted, bins.join(QStringLiteral(", "))));
        bin = wanted;
    }
    led->SetBin(bin);
    if (options.IsSet(CountOption.Name)) {
        const double count = ParseNumber(options.Value(CountOption.Name), QStringLiteral("--count"));
        if (count < 1 || count > 1000000 || count != std::floor(count))
            throw EToolUsageError(QStringLiteral("--count: not a whole number of LEDs from 1: \"%1\"")
                                      .arg(options.Value(CountOption.Name)));
        led->SetCount(int(count));
    }
    return led;
}

QString LedTitle(const TLED &led)
{
    QString title = led.LibraryName();
    if (!led.FullName().isEmpty() && led.FullName() != title)
        title += QStringLiteral(" (%1)").arg(led.FullName());
    return title;
}

int Calc(const QStringList &arguments)
{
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
    options.ExpectPositional({});
    const double current = NumberOption(options, QStringLiteral("current"), 0);
    const bool withTemp = options.IsSet(QStringLiteral("temp"));
    const double temp = NumberOption(options, QStringLiteral("temp"), 0);
    OpenData(options);
    const auto led = BindLED(options);
    if (!led->IsCalculable())
        throw Exception(
            QStringLiteral("LED \"%1\" cannot be calculated (bin \"%2\")").arg(led->Name(), led->BinName()));

    const double total = options.IsSet(QStringLiteral("current")) ? current : led->NominalCurrent() * led->Count();
    // Outside the flux–current curve the program shows no result either.
    if (total < led->MinCurrent() || total > led->MaxCurrent())
        throw Exception(
            QStringLiteral("current %1 mA outside the LED's range %2..%3 mA")
                .arg(Number(total, u"0.0"), Number(led->MinCurrent(), u"0.0"), Number(led->MaxCurrent(), u"0.0")));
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
    if (voltage > 0)
        out += QStringLiteral("Voltage: %1 V\n").arg(Number(voltage, u"0.00"));
    if (power > 0) {
        out += QStringLiteral("Power: %1\n").arg(Number(power, u"#0.0 W"));
        out += QStringLiteral("Efficacy: %1%2/W\n").arg(Number(flux / power, u"##0.0 "), units);
    }
    WriteStandardOutput(out.toUtf8());
    return ToolExitSuccess;
}

int IFromU(const QStringList &arguments)
{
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
    if (!options.IsSet(QStringLiteral("voltage")))
        throw EToolUsageError(QStringLiteral("missing --voltage V"));
    const double supply = NumberOption(options, QStringLiteral("voltage"), 0);
    const double resistance = NumberOption(options, QStringLiteral("resistance"), 0);
    if (resistance < 0)
        throw EToolUsageError(QStringLiteral("--resistance: negative: \"%1\"").arg(options.Value("resistance")));
    OpenData(options);
    const auto led = BindLED(options);
    if (!led->HasIUCurve())
        throw Exception(QStringLiteral("LED \"%1\" has no current–voltage curve").arg(led->Name()));
    const double current = led->CurrentFromVoltage(supply, resistance);
    WriteStandardOutput(QStringLiteral("Current: %1 mA\n").arg(Number(current, u"0.0")).toUtf8());
    return ToolExitSuccess;
}

int Curve(const QStringList &arguments)
{
    TToolCommandLine options({});
    options.Parse(arguments);
    if (options.HelpRequested()) {
        PrintToolHelp(QStringLiteral("Usage: quarvel-cli curve FILE X...\n"
                                 "Writes \"X Y\" for each X: the value of the curve in FILE (binary or XML).\n\n"),
            options);
        return ToolExitSuccess;
    }
    const QStringList &positional = options.Positional();
    if (positional.size() < 2)
        throw EToolUsageError(QStringLiteral("expected FILE X... (see --help)"));
    QList<double> xs;
    for (qsizetype i = 1; i < positional.size(); ++i)
        xs.append(ParseNumber(positional[i], QStringLiteral("X")));
    const QString fileName = positional[0];
    if (!QFileInfo(fileName).isFile())
        throw Exception(QStringLiteral("curve file \"%1\" not found").arg(fileName));
    std::unique_ptr<TSplineApprox> curve;
    try {
        curve = SplineFabric::LoadFromFile(fileName);
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("\"%1\": %2").arg(fileName, e.Message()));
    }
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
    OpenData(options);
    // The group index is left out: it counts the news group, which depends on today's date.
    QString out = QStringLiteral("Name,FullName,Ident,Bin,Units,Current_mA,Temp_C,Flux,Voltage_V,Power_W,Efficacy\n");
    for (const auto &data : GlobalLibrary->LedLibrary.Leds) {
        TLEDState state;
        TAppLED::StateByName(data->Name, state);
        const auto valueIf = [&](uint8_t flag, double value, QStringView pattern) {
            return (state.Flags & flag) ? Number(value, pattern) : QString();
        };
        const bool efficacy = (state.Flags & TLEDState::lsfFlux) && (state.Flags & TLEDState::lsfPower);
        const QStringList fields { data->Name, state.FullName, state.Ident, state.BinName, state.Units,
            valueIf(TLEDState::lsfCalculable, state.Current, u"0.0"), valueIf(TLEDState::lsfTemp, state.Temp, u"0.0"),
            valueIf(TLEDState::lsfFlux, state.Flux, u"0.0"), valueIf(TLEDState::lsfVoltage, state.Voltage, u"0.000"),
            valueIf(TLEDState::lsfPower, state.Power, u"0.000"),
            efficacy ? Number(state.Flux / state.Power, u"0.0") : QString() };
        QStringList line;
        for (const QString &field : fields)
            line.append(CsvField(field));
        out += line.join(u',') + u'\n';
    }
    WriteStandardOutput(out.toUtf8());
    return ToolExitSuccess;
}

int Main(const QStringList &arguments)
{
    // The folder rules of the program (where the data file lives) need its application object.
    const auto app = std::make_unique<TMyApp>();
    MyApp = app.get();
    struct TResetMyApp
    {
        ~TResetMyApp() { MyApp = nullptr; }
    } resetMyApp;
    app->SetAppName(ProgramName);
    RegisterCurveFormats();
    // The library's messages and the check report in the program's language.
    InstallInterfaceLanguage(ChosenLanguage({}, app->Settings.get()));

    return RunToolCommands(arguments, ToolName, MainHelp,
                           { { QStringLiteral("calc"), Calc },
                             { QStringLiteral("ifromu"), IFromU },
                             { QStringLiteral("curve"), Curve },
                             { QStringLiteral("check"), Check },
                             { QStringLiteral("table"), Table } });
}

} // namespace

int main(int argc, char **argv)
{
    return RunTool(argc, argv, ToolName, Main);
}
