// Saving a document in a foreign format: the document is written to a temporary dump
// and the export program converts it; its status and error file decide the outcome.
#pragma once

#include <string>
#include <vector>

#include "kvvalue.h"
#include "ssx.h"

// The export program's argument vector for the format code (2 to 12; any other code
// adds no format option): the program, the error file, the suite directory, the dump
// and the format's options, each option with its value one argument.
std::vector<std::string> ssExportArgs(const char* suiteDir, const char* errorFile, const char* dumpFile,
                                      const char* target, int format);
// Command 1113: [target path, format code, group code, others code] -> null. A failed
// conversion is macro error 4135 with the target path as subject.
KelData SSKelExport(SSX* ctx, KelData args);
// 0 only when the system says there is no such file.
int ssFileExists(const char* path);
