#pragma once

// The LED check window's module. The quick-entry parser it offers lives in
// LedRecordParser, a target without widgets, so that it is used and tested
// without a GUI.

#include "windows/LedRecordParser.h"
