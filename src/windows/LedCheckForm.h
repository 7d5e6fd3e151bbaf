#pragma once

// The LED check window's module. The quick-entry parser and the raw curve file
// check it offers live in targets without widgets, so that they are used and
// tested without a GUI.

#include "windows/LedRecordParser.h"
#include "windows/RawCurveCheck.h"
