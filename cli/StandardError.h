#pragma once
#include <string>

#include "ExportProgress.h"

// Writes UTF-8 text to standard error: to a Windows console as UTF-16, so that names outside the
// console's code page read right; anywhere else as the bytes given.
void WriteStandardError(const std::string& Utf8);

// The progress style standard error allows.
TProgressStyle StandardErrorProgressStyle();

// Whether standard output is a terminal (a console on Windows), where control characters in the output
// would act instead of showing; not a file, a pipe or a device.
bool StandardOutputIsTerminal();
