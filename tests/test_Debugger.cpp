/*
 * Checks that DebugMessage writes nothing to stderr when no debugger is reported, and prints the
 * text framed as " - text - " plus a newline when one is. Each test ends by passing std::nullopt,
 * which hands the choice back to real detection.
 */
#include "app/DebugMessages.h"
#include "platform/Debugger.h"

#include <gtest/gtest.h>

TEST(DebugMessage, SilentWithoutDebugger)
{
    Platform::SetDebuggerPresentForTesting(false);
    testing::internal::CaptureStderr();
    DebugMessage(QStringLiteral("hidden"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    Platform::SetDebuggerPresentForTesting(std::nullopt);
}

TEST(DebugMessage, FramedUnderDebuggerOrWhenForced)
{
    Platform::SetDebuggerPresentForTesting(true);
    testing::internal::CaptureStderr();
    DebugMessage(QStringLiteral("шаг 1"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), " - шаг 1 - \n");
    Platform::SetDebuggerPresentForTesting(false);
    testing::internal::CaptureStderr();
    // Passing false as the second argument prints even without a debugger, in the same frame.
    DebugMessage(QStringLiteral("always"), false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), " - always - \n");
    Platform::SetDebuggerPresentForTesting(std::nullopt);
}
