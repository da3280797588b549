// RUN_PROGRAM@: runs a program from an argument vector (no shell) and waits for it.
#pragma once

#include <string>
#include <vector>

#include "kvvalue.h"

// Runs argv[0] with the arguments, its standard output and error going to the two
// capture files (created owner-only and truncated; an empty name keeps the
// stream), and waits. The program's exit status; 127 when a signal ended it; the
// system error number when it could not be started or a capture file not opened.
int KvRunProgramVector(const std::vector<std::string>& argv, const std::string& outCapture,
                       const std::string& errCapture);

// The built-in: [argument array, output capture file or null, error capture file or
// null] -> the status as above. Every element of the argument array arrives as one
// argument, whatever quotes, blanks or other signs it holds.
KelData KelbRunProgram(KelData args);
