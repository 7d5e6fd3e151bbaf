#pragma once

// A developer aid run at start-up under a debugger: tells which curve files of
// the library have no raw source in the program's "RawData" folder.

#include <QStringList>

// For every LED of the library and each curve file name it gives, checks for
// "RawData/<name>" beside the program (creating the folder when missing) and
// writes "NOT FOUND: <path>" to the debug trace for each one missing. Returns
// the missing paths. Does nothing without a library or an application object.
QStringList CheckRawCurveFiles();
