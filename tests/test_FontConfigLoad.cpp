#include "platform/FontConfigLoad.h"

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

// The load leaves the configuration in place for everyone; waiting twice, or
// not at all before the end, is harmless.
TEST(FontConfigLoad, LeavesTheConfigurationLoaded)
{
    {
        Platform::TFontConfigLoad unwaited;
    }
    Platform::TFontConfigLoad load;
    load.Wait();
    load.Wait();
    EXPECT_NE(FcConfigGetCurrent(), nullptr);
}
