// The launcher's command line and environment. The first pass sorts the arguments
// into host options, launcher settings and the mode list; the second turns the mode
// list into what the host opens.
#include "launcher.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "pathutil.h"

namespace {

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

void AddHostOption(LauncherOptions* o, const char* word) {
  o->hostOptions = KvAddStrToArray(o->hostOptions, KvArraySize(o->hostOptions), word);
}

void PutEnv(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

bool Empty(const char* value) { return !value || !*value; }

}  // namespace

const char* const kCorvexVersion = "@(#)Version: 5.0.0 (1416005) 2026-12-01";

const char* const kLauncherUsage[] = {
    "Usage: corvex [ common ] [ [ mode ] [ files ] ] | [ other_options ] ",
    "",
    " Where `common' options are:",
    "    -display DISPLAYNAME start on named X server",
    "    -fp FONTPATH         override the default font access path",
    "",
    " Where `mode' may be any one of the following:",
    "    -wp        start with an Corvex Dedir window",
    "    -gr        start with an Corvex Graphics window",
    "    -ss        start with an Corvex Spreadsheet window",
    "    -db        start with an Corvex Data window",
    "    -me        start with an Corvex Macro window",
    "    -dd        start with a Directory displayer",
    "    -inbox     start with an Corvex Mail inbox window",
    "    -mail      start with an Corvex Mail mail-send window",
    "    -zadovede  start with an Corvex Riduzari start-up window",
    "",
    "    FILES  start with a W/G/S/D/M window for each named file",
    " If no mode is given, Corvexware is started with a Main Menu.",
    "",
    " Where `other_options' are:",
    "    -call MACRO [ ARGS ]",
    "        run macro MACRO with optional ARGS.  On completion of the",
    "        macro, Corvexware will exit with the exitcode returned by",
    "        the macro.  This must be the last option on the command",
    "        line.  All tokens after MACRO are taken to be ARGS",
    "    -macro NAME",
    "        start named macro",
    "    -pass  ARGS",
    "        pass arguments ARGS to macro specified with the -macro",
    "        option",
    "    -add",
    "        create additional kvmain process.  Normally, every user",
    "        has only one kvmain process",
    "    -keldir DIRNAME",
    "        make DIRNAME the commands directory for this session",
    "    -nobackground",
    "        do not background the corvex process",
    "    -quiet",
    "        start Corvexware in windowless mode",
    "    -stay",
    "        keep product running even when you exit the last window",
    "    -version",
    "        print Corvexware version",
    "    -help",
    "        print this \"option summary\" message",
    "",
    " If you are already running Corvexware on this display, corvex creates",
    "additional windows according to the mode.",
    "",
    " For more information, see online help for 'Command line options'.",
};
const int kLauncherUsageLines = int(sizeof kLauncherUsage / sizeof kLauncherUsage[0]);

void PrintUsage() {
  for (const char* line : kLauncherUsage) std::printf("%s\n", line);
}

void ParseLauncherOptions(int argc, char** argv, LauncherOptions* o) {
  o->hostOptions = KvMakeArray(0);
  o->callArray = KvMakeArray(0);
  o->modes.reserve(10);
  o->modes.push_back(argc > 0 && argv[0] ? argv[0] : "");
  // "next" takes the following argument even when there is none.
  auto next = [&](int& i) -> const char* { return ++i < argc ? argv[i] : nullptr; };
  static const char* const kValued[] = {"-fp", "-homepath", "-keldir", "-channel"};
  static const char* const kFlags[] = {"-noMessaging", "-stay",  "-no_exp_link",   "-enterprise", "-rpc",
                                       "-quiet",       "-noprofiles", "-amake_verbose", "-sync", "-ignore_gtkrc",
                                       "-core"};
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    bool done = false;
    for (const char* v : kValued)
      if (Is(a, v)) {
        AddHostOption(o, a);
        const char* value = next(i);
        AddHostOption(o, value ? value : "");
        done = true;
      }
    for (const char* f : kFlags)
      if (Is(a, f)) AddHostOption(o, a), done = true;
    if (done) continue;
    if (Is(a, "-host")) {
      const char* value = next(i);
      o->host = value ? value : "", o->hostGiven = true;
    } else if (Is(a, "-uid")) {
      const char* value = next(i);
      o->user = value ? value : "", o->userGiven = true;
    } else if (Is(a, "-add") || Is(a, "-kelrt")) {
    } else if (Is(a, "-nobackground")) {
      o->noBackground = true;
    } else if (Is(a, "-call")) {
      o->call = o->noBackground = true;
      for (++i; i < argc; ++i) o->callArray = KvAddStrToArray(o->callArray, KvArraySize(o->callArray), argv[i]);
    } else if (Is(a, "-help") || Is(a, "-?")) {
      o->help = true;
      return;
    } else if (Is(a, "-version")) {
      o->version = true;
      return;
    } else if (Is(a, "-display")) {
      const char* value = next(i);
      AddHostOption(o, "-display");
      AddHostOption(o, value ? value : "");
      o->display = value ? value : "", o->displayGiven = true;
      PutEnv("DISPLAY", o->display);
    } else if (Is(a, "-print")) {
      AddHostOption(o, "-print");
      o->print = true;
      o->modes.push_back(a);
      for (int k = 0; k < 19 && i + 1 < argc; ++k) o->modes.push_back(argv[++i]);
    } else if (Is(a, "-test")) {
      o->test = o->noBackground = true;
      for (; i < argc; ++i) AddHostOption(o, argv[i]);
    } else if (Is(a, "-sysvar")) {
      if (i + 2 < argc) {
        AddHostOption(o, "-sysvar");
        AddHostOption(o, argv[i + 1]);
        AddHostOption(o, argv[i + 2]);
      }
      i = i + 2 < argc ? i + 2 : argc - 1;
    } else if (Is(a, "-init_macro")) {
      AddHostOption(o, "-init_macro");
      if (const char* value = next(i)) AddHostOption(o, value);
    } else {
      o->modes.push_back(a);
    }
  }
}

void FreeLauncherOptions(LauncherOptions* o) {
  KvFreeData(o->hostOptions);
  KvFreeData(o->callArray);
  o->hostOptions = o->callArray = KV_NULL;
}

KelData GetRealCommandLineOptions(const std::vector<std::string>& modes, bool call, bool* nothingToOpen) {
  KelData list = KvMakeArray(0);
  auto add = [&](const std::string& word) { list = KvAddStrToArray(list, KvArraySize(list), word.c_str()); };
  char cwd[1026];
  if (!call && getcwd(cwd, sizeof cwd)) add("-pwd"), add(cwd);
  add("-mail_listener");
  bool opened = false;
  static const char* const kModes[] = {"-wp", "-ss", "-gr", "-zadovede", "-me", "-db", "-mail", "-inbox", "-dd", "-html"};
  for (size_t i = 1; i < modes.size(); ++i) {
    const std::string& m = modes[i];
    bool isMode = false;
    for (const char* k : kModes) isMode = isMode || m == k;
    if (m == "-builder") {
      add("run_builder"), opened = true;
    } else if (isMode) {
      add(m), opened = true;
    } else if (m == "-macro") {
      if (i + 1 < modes.size()) add(m), add(modes[++i]), opened = true;
    } else if (m == "-print") {
      if (modes.size() - i - 1 < 19) break;
      add(m);
      for (int k = 0; k < 19; ++k) add(modes[++i]);
      opened = true;
    } else if (m == "-pass") {
      for (; i < modes.size(); ++i) add(modes[i]);
    } else if (m.empty() || m[0] != '-') {
      add("-edit"), add(m), opened = true;
    }
  }
  *nothingToOpen = !opened;
  return list;
}

KelData CompleteCommandLine(KelData list, const std::string& suiteDir, bool call, bool nothingToOpen) {
  if (!nothingToOpen || call) return list;
  const std::string picture = suiteDir + "/rivad.im";
  int n = KvArraySize(list);
  list = KvAddStrToArray(list, n++, "-splash");
  list = KvAddStrToArray(list, n++, picture.c_str());
  for (int v : {5, 469, 257}) list = KvAddIntToArray(list, n++, v);
  list = KvAddStrToArray(list, n++, "-wp");
  return KvAddStrToArray(list, n, "-add");
}

void SetLocaleDefaults() {
  if (Empty(std::getenv("LANG"))) PutEnv("LANG", "C");
  if (Empty(std::getenv("LC_ALL"))) PutEnv("LC_ALL", "C");
  for (const char* name : {"LC_MONETARY", "LC_NUMERIC", "LC_TIME"}) PutEnv(name, "C");
}

void KvSetSharedLibDirs(const char* suiteDir, int count, const char* const* dirs) {
  std::string value;
  for (int i = 0; i < count; ++i) value += std::string(dirs[i]) + ":";
  value += std::string(suiteDir) + "/kvdata/kvshlib";
  if (const char* old = std::getenv("LD_LIBRARY_PATH")) value += std::string(":") + old;
  PutEnv("LD_LIBRARY_PATH", value);
}

void set_shared_lib(const char* suiteDir) { KvSetSharedLibDirs(suiteDir, 0, nullptr); }

void KvSetExecDirs(int count, const char* const* dirs) {
  std::string value;
  for (int i = 0; i < count; ++i) {
    if (i) value += ':';
    value += dirs[i];
  }
  if (const char* old = std::getenv("PATH")) {
    if (count) value += ':';
    value += old;
  }
  PutEnv("PATH", value);
}

int KvEnvHasLibDir() { return 1; }

void KvGetDataPath(const char* suiteDir, const char* name, char* buffer) {
  std::snprintf(buffer, KV_PATH_BUF, "%s/%s/%s", suiteDir, "kvdata", name);
}
