/*
 * Joins each build stamp, fixed at compile time from macros the build may define beforehand, to a
 * translated title and hands the two lines to the host's logger; without a logger it does nothing.
 */
#include "w6version.h"

#include <string>

#include "xlt.h"

#ifndef KVMSW_VERSION
#define KVMSW_VERSION "1.0"
#endif
#ifndef KVMSW_BUILD_MACHINE
#define KVMSW_BUILD_MACHINE "unknown"
#endif

const char kvmsw_program_version[] = "@(#)Version: " KVMSW_VERSION " " __DATE__;
const char kvmsw_build_machine[] = "@(#)Machine: " KVMSW_BUILD_MACHINE;

namespace {
typedef void (*OleLogStringFunc)(const char* line);
}

void log_version_info() {
  if (!OFEXPORT_OleLogString) return;
  auto log = reinterpret_cast<OleLogStringFunc>(OFEXPORT_OleLogString);
  const std::string title = XLT("MS Word filter");
  log((title + " " + kvmsw_program_version).c_str());
  log((title + " " + kvmsw_build_machine).c_str());
}
