/*
 * Builds a two-LED library whose curve elements name three source files, one with a plain name and
 * two under a backslash subfolder. It then points the application at a temporary program folder
 * where only one of those files exists. The test checks that CheckRawCurveFiles returns each
 * absent path under RawData, with the backslash turned into a slash, and traces each one. The
 * global app pointer and the debugger override are restored before the assertions run.
 */
#include "app/AppUtils.h"
#include "platform/Debugger.h"
#include "support/TempDir.h"
#include "support/TestData.h"
#include "windows/RawCurveCheck.h"

#include <gtest/gtest.h>

#include <QDir>

TEST(RawCurveCheck, ReportsEveryMissingCurveSource)
{
    TempDir data;
    OpenTestData(data,
        { { QStringLiteral("bins.xml"),
            R"(<library><leds>
                 <led Name="One"><bins><bin name="A" value="1"/></bins><curve-lux-current filename="curves\one_fi.spl"/>
                   <curve-current-voltage filename="one_iu.spl"/></led>
                 <led Name="Two"><bins><bin name="A" value="1"/></bins><curve-lux-temp filename="curves\two_ft.spl"/></led>
               </leds></library>)" } });
    TempDir program;
    TMyApp app(QStringList { program.file(QStringLiteral("quarvel")) });
    app.Files->SetExeFolderForTesting(program.path());
    TMyApp *const saved = MyApp;
    MyApp = &app;

    // One source is there; the folder is made for the others.
    QDir(program.path()).mkpath(QStringLiteral("RawData/curves"));
    program.write(QStringLiteral("RawData/curves/one_fi.spl"), "x");

    // With a debugger reported present, the check writes its NOT FOUND lines to stderr, which is
    // captured around the call.
    Platform::SetDebuggerPresentForTesting(true);
    testing::internal::CaptureStderr();
    const QStringList missing = CheckRawCurveFiles();
    const std::string trace = testing::internal::GetCapturedStderr();
    Platform::SetDebuggerPresentForTesting(std::nullopt);
    MyApp = saved;
    ResetGlobalDataForTesting();

    const QString raw = program.path() + QStringLiteral("/RawData/");
    // The order follows the library: led One's current-voltage file comes first, then led Two's
    // file, whose backslash path has become curves/two_ft.spl.
    EXPECT_EQ(missing, QStringList({ raw + QStringLiteral("one_iu.spl"), raw + QStringLiteral("curves/two_ft.spl") }));
    EXPECT_NE(trace.find("NOT FOUND: " + (raw + QStringLiteral("one_iu.spl")).toStdString()), std::string::npos);
    EXPECT_NE(trace.find("NOT FOUND: " + (raw + QStringLiteral("curves/two_ft.spl")).toStdString()), std::string::npos);
    // The file that exists must not appear in the trace at all.
    EXPECT_EQ(trace.find("one_fi"), std::string::npos);
}
