// The suite launcher corvex: its command line in two passes, its usage and version
// texts, and the environment it prepares for the host program (locale, library and
// program search paths, the suite's data directory).
#pragma once

#include <string>
#include <vector>

#include "kvvalue.h"

// What the first pass over the command line gives.
struct LauncherOptions {
  KelData hostOptions = KV_NULL;     // words appended to the host's start command
  std::vector<std::string> modes;    // argv[0], then every argument not consumed
  KelData callArray = KV_NULL;       // -call MACRO ARGS...
  std::string host, user, display;
  bool hostGiven = false, userGiven = false, displayGiven = false;
  bool noBackground = false, call = false, test = false, print = false;
  bool help = false, version = false;
};

// The first pass. -help and -version are noted, not acted on; the display's
// variable is put into the environment.
void ParseLauncherOptions(int argc, char** argv, LauncherOptions* o);
void FreeLauncherOptions(LauncherOptions* o);

// The second pass: the host's command list from the mode list; *nothingToOpen is set
// when no builder, mode, macro, print request or file was given.
KelData GetRealCommandLineOptions(const std::vector<std::string>& modes, bool call, bool* nothingToOpen);
// Completes the list as SendCommandLine does: with nothing to open and not in call
// mode, the start-up picture D/rivad.im and a Dedir window.
KelData CompleteCommandLine(KelData list, const std::string& suiteDir, bool call, bool nothingToOpen);

// The usage text, one line each on standard output.
void PrintUsage();
extern const char* const kLauncherUsage[];
extern const int kLauncherUsageLines;
// "@(#)Version: <release> (<build>) <date>".
extern const char* const kCorvexVersion;

// LANG and LC_ALL default to C; LC_MONETARY, LC_NUMERIC and LC_TIME are always C.
void SetLocaleDefaults();
// LD_LIBRARY_PATH: the directories, D/kvdata/kvshlib, then the old value.
void KvSetSharedLibDirs(const char* suiteDir, int count, const char* const* dirs);
void set_shared_lib(const char* suiteDir);
// PATH: the directories joined by ":", then the old value.
void KvSetExecDirs(int count, const char* const* dirs);
int KvEnvHasLibDir();
// D/kvdata/name into buffer (KV_PATH_BUF bytes).
void KvGetDataPath(const char* suiteDir, const char* name, char* buffer);
