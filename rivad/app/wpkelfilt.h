// The native functions of the filter package: imports and exports through the
// suite's conversion programs, each started from an argument vector with its error
// output captured in an owner-only temporary file.
#pragma once

#include <string>
#include <vector>

struct KelPackageMacro;

// The filter package's function names and their natives, in the same order.
const char* const* WpFilterNativeNames(int* count);
const KelPackageMacro* WpFilterNatives(int* count);

// The HTML document object's writes of an instance's document through the HTML
// export program: "HTMLX_WRITE_BUFFER@" [instance] answers the HTML text,
// "HTMLX_WRITE_FILE@" [instance, path] writes it to the file.
const KelPackageMacro* WpHtmlxWriteNatives(int* count);

// The path of a conversion program: in the host's filter directory (system variable
// "FILTER_DIR"), else beside the running program.
std::string WpFilterProgram(const char* name);

// Runs the program's argument vector (every file name and option one argument) and
// collects what it wrote on its error output (its standard output is dropped); the
// exit status.
int WpRunConversion(const std::vector<std::string>& argv, std::string* messages);
