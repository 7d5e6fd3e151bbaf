#pragma once

// The system's font configuration is loaded by the first text a program
// measures or draws: every configuration file is parsed and every font cache
// read, which takes about as long as building the application object. A
// TFontConfigLoad does that on a thread of its own meanwhile, so the first text
// finds the configuration ready.

#include <thread>

namespace Platform {

class TFontConfigLoad
{
public:
    // Starts the load.
    TFontConfigLoad();
    // Waits for the load.
    ~TFontConfigLoad();
    TFontConfigLoad(const TFontConfigLoad &) = delete;
    TFontConfigLoad &operator=(const TFontConfigLoad &) = delete;

    // Waits for the load. Called before the first text: text started during the
    // load would not wait for it but make a second one of its own.
    void Wait();

private:
    std::thread FThread;
};

} // namespace Platform
