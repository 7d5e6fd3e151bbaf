/*
 * Runs FcInit on a thread the constructor starts. Wait joins that thread, and the destructor calls
 * it, so the thread never outlives the object.
 */
#include "platform/FontConfigLoad.h"

#include <fontconfig/fontconfig.h>

namespace Platform {

TFontConfigLoad::TFontConfigLoad()
    : FThread([] { FcInit(); })
{
}

TFontConfigLoad::~TFontConfigLoad()
{
    Wait();
}

void TFontConfigLoad::Wait()
{
    if (FThread.joinable())
        FThread.join();
}

} // namespace Platform
