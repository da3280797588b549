// The usage texts of the kit's programs: the skeleton's command line, which every
// kit program shares, and the driver's.
#pragma once

#include <cstdio>

// Writes the usage of a kit program built on the skeleton (to standard output
// unless told otherwise).
void VdPrintUsage(const char* program, FILE* out = stdout);

// Writes the driver's usage to standard output.
void VdPrintDriverUsage(const char* program);
