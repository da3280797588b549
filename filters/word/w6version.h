// The Word filter's build stamps and the two version lines it logs at each call.
#pragma once

// "@(#)Version: " with the version and the build date, "@(#)Machine: " with the
// system the library was built on.
extern const char kvmsw_program_version[];
extern const char kvmsw_build_machine[];

// Logs "<title> <version stamp>" and "<title> <machine stamp>" through the host's
// OleLogString, the title being the translated "MS Word filter".
void log_version_info();
