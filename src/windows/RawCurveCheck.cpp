/*
 * Lists every curve file named by an LED of the global library that has no file under the
 * program's RawData folder, tracing and returning each missing path.
 */
#include "windows/RawCurveCheck.h"

#include "app/AppUtils.h"
#include "app/DebugMessages.h"
#include "app/WideSysUtils.h"
#include "library/QuarvelLibrary.h"

QStringList CheckRawCurveFiles()
{
    QStringList missing;
    // Without a library, an application or its file helper, the result is an empty list.
    if (!GlobalLibrary || !MyApp || !MyApp->Files)
        return missing;
    // Curve names may carry subfolders written with "\".
    const QString folder = MyApp->Files->ExeFolderFile(QString(), QStringLiteral("RawData"));
    for (const TLedData &led : GlobalLibrary->LedLibrary.Leds) {
        for (const QString *name : { &led.CurveCurrentVoltage, &led.CurveLuxCurrent, &led.CurveLuxTemp,
                                     &led.CurveLuxAngle, &led.CurveVoltageTemp }) {
            // An empty name means the LED has no such curve.
            if (name->isEmpty())
                continue;
            const QString path = folder + QString(*name).replace(QLatin1Char('\\'), QLatin1Char('/'));
            if (FileExistsW(path))
                continue;
            DebugMessage(QStringLiteral("NOT FOUND: ") + path);
            // A file shared by several LEDs is listed once per LED.
            missing << path;
        }
    }
    return missing;
}
