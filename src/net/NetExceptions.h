#pragma once

// The text of a caught exception, for the debug trace of the network layer.

#include <QString>

#include <exception>

QString ExceptionText(const std::exception_ptr &error);
