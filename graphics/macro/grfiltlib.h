// The filter package's native macros and the pieces of them the tests and the fuzz
// target reach.
#pragma once

#include <string>
#include <vector>

#include "grpkgutil.h"

// The converter's command head as an argument vector: the converter, input and
// output, the directory and font-server options, the quantisation preferences and
// the display.
std::vector<std::string> grFilterCommandHead(const std::string& input, const std::string& output);
// The message of a failed export: the destination with ": Export Failed", then each
// line of the converter's error file after a line break.
std::string grExportMessage(const std::string& destination, const std::string& errorFile);
// The filter package's native macros (names stay valid for the process).
std::vector<grpkg::NativeRow> grFiltlibNatives();
