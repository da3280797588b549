// convdriver: runs a conversion with the kit. For each source file on its command
// line it picks an input and an output module, starts them (and the code-page and
// font filters they need) as child processes linked by intermediate-stream files
// in the target's directory, reports the modules' errors and cleans up.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "kvsafefile.h"
#include "kvstart.h"
#include "kvusage.h"
#include "vdkit.h"
#include "vdusage.h"

namespace {

// One kit program as the driver knows it.
struct ModRec {
  const char* name;
  const char* versions;  // accepted output versions, blank-separated, the first the default
  bool input;            // an input module (else an output module)
  bool codePage;         // a code-page filter goes next to it
  bool hasFamily;
  int family;            // format family: the input option and the chain depend on it
  int fontKind;          // 0 fonts by number, 1 input fonts by name, 2 output fonts by name, 4 as they come
};

constexpr bool IN = true, OUT = false, CP = true, NO = false;
constexpr int NF = -1;  // no family

// The module table, in the kit's order; a name not in it runs with the end record's
// properties (output kind, family 0, fonts as they come).
constexpr ModRec ModList[] = {
    {"fromava", "", IN, NO, true, 4, 0},      {"fromkv", "", IN, NO, true, 9, 0},
    {"fromdca", "", IN, NO, false, NF, 0},    {"fromdw", "", IN, NO, false, NF, 0},
    {"fromex", "", IN, CP, false, NF, 0},     {"fromfr", "", IN, NO, true, 1, 1},
    {"fromil", "", IN, NO, true, 2, 1},       {"fromiw", "", IN, NO, true, 7, 1},
    {"fromle", "", IN, CP, false, NF, 0},     {"frommm", "", IN, CP, false, NF, 0},
    {"frommsw", "", IN, CP, false, NF, 0},    {"fromow", "", IN, CP, false, NF, 0},
    {"frompcw", "", IN, CP, false, NF, 0},    {"frompfs", "", IN, CP, false, NF, 0},
    {"frompfsp", "", IN, CP, false, NF, 0},   {"fromqa", "", IN, CP, false, NF, 0},
    {"fromrap", "", IN, NO, true, 5, 0},      {"fromsam", "", IN, CP, false, NF, 0},
    {"fromsb", "", IN, CP, false, NF, 0},     {"fromtrf", "", IN, NO, false, NF, 1},
    {"fromvw", "", IN, CP, false, NF, 0},     {"fromwp", "", IN, CP, false, NF, 0},
    {"fromwp5", "", IN, NO, true, 3, 1},      {"fromws", "", IN, CP, false, NF, 0},
    {"fromws2", "", IN, CP, false, NF, 0},    {"fromxy", "", IN, CP, false, NF, 0},
    {"toasc", "", OUT, NO, false, NF, 2},     {"toava", "", OUT, NO, true, 4, 2},
    {"tokv", "", OUT, NO, true, 9, 2},        {"todca", "", OUT, NO, false, NF, 0},
    {"tocode", "", OUT, NO, true, 6, 4},      {"tofr", "5 4 3 1 2.0 1.0 2", OUT, NO, true, 1, 2},
    {"tovd", "", OUT, NO, false, NF, 2},
    {"toil", "50 60 4.0ps 4.0cx 3.1cx 3.1ps 3.5ps 3.5bs 3.6ps 3.6bs", OUT, NO, true, 2, 2},
    {"toiw", "108 14 13 18 103 104", OUT, NO, true, 7, 2},
    {"toiff", "", OUT, NO, true, 8, 2},       {"tomsw", "", OUT, CP, false, NF, 0},
    {"torap", "", OUT, NO, true, 5, 2},       {"towp", "", OUT, CP, false, NF, 0},
    {"towp5", "70 60 W70 51 50 W51 W50", OUT, NO, true, 3, 2},
    {"toxy", "", OUT, CP, false, NF, 0},      {"fromvif", "", IN, NO, true, 6, 4},
    {"tovif", "", OUT, NO, true, 6, 4},       {"toslate", "", OUT, NO, true, 12, 2},
    {"fromdp", "", IN, NO, true, 10, 0},      {"todp", "", OUT, NO, true, 10, 2},
    {"fromww", "", IN, NO, true, 11, 1},      {"toww", "", OUT, NO, true, 11, 2},
    {"toww2", "", OUT, NO, true, 11, 2},      {"fromwp6", "", IN, NO, true, 13, 1},
    {"fromcode", "", IN, NO, true, 6, 0},     {"bafsif", "", IN, NO, true, 0, 0},
    {"towmf", "", OUT, NO, true, 14, 2},      {"towwmf", "", OUT, NO, true, 14, 2},
    {"fromil5", "", IN, NO, true, 15, 1},     {"fromil4", "", IN, NO, true, 16, 1},
    {"toiw4", "", OUT, NO, true, 17, 2},      {"towp6", "70 60 W70 51 50 W51 W50", OUT, NO, true, 13, 2},
    {"fromww6", "", IN, NO, true, 18, 1},     {"toww6", "", OUT, NO, true, 18, 2},
    {"tokv4", "d420", OUT, NO, true, 19, 2},  {"fromfr5", "", IN, NO, true, 20, 1},
    {"fromkv4", "", IN, NO, true, 19, 0},     {"toil5", "", OUT, NO, true, 15, 2},
    {"tofr5", "", OUT, NO, true, 20, 2},      {"tohtml", "", OUT, NO, true, 21, 2},
    {"togif", "", OUT, NO, true, 22, 2},      {"fromww8", "", IN, NO, true, 23, 1},
    {"toww8", "", OUT, NO, true, 23, 2},      {"fromhtml", "", IN, NO, true, 21, 1},
    {"tobmp", "", OUT, NO, true, 24, 2},      {"fromascii", "", IN, NO, false, NF, 1},
};
constexpr ModRec kEndRecord = {"", "", OUT, NO, true, 0, 4};

constexpr int CPList[] = {437, 850, 860, 863, 865};
constexpr int kMaxArgs = kVdMaxArgs;  // arguments considered, the program name included

const ModRec* findModule(const std::string& name) {
  for (const ModRec& m : ModList)
    if (name == m.name) return &m;
  return nullptr;
}

std::vector<std::string> versionsOf(const ModRec* rec) {
  std::vector<std::string> out;
  const char* p = rec->versions;
  while (*p) {
    size_t n = strcspn(p, " ");
    out.emplace_back(p, n);
    p += n;
    p += strspn(p, " ");
  }
  return out;
}

// Run settings: set by the switches, kept from one source file to the next.
struct Settings {
  std::string inMod = "fromascii";
  bool inModGiven = false;  // by -im
  const ModRec* inRec = findModule("fromascii");
  std::string inVersion;
  int inOption = 0;
  int inCodePage = 437;
  int inDisplay = 0;
  std::string outMod;
  const ModRec* outRec = &kEndRecord;
  std::string outVersion = "0";
  int outCodePage = 437;
  int outDisplay = 0;
  std::string outDir, outSuffix;
  std::optional<std::string> outName;  // the next source file only
  std::string fontFile;
  bool fontTranslate = false, fontDisplay = false;
  int display = 0;
  bool errLock = false;
  std::string modDir;  // absolute, with its "/"; empty when none is known
};

Settings S;
std::vector<std::string> gArgs;
std::string gProg;       // the driver's name
std::string gCwd;        // working directory at the start
std::optional<std::string> gLdPath;  // LD_LIBRARY_PATH at the start
bool gResponseMode = false;          // started with @file: modules get command files
bool gHeaderShown = false;           // the command-line message header
int gFontStatus = 0;                 // 21 once the font filter could not use its table (the exit status)
volatile sig_atomic_t gTerminating = 0;
volatile pid_t gChild = 0;

std::string now() {
  time_t t = time(nullptr);
  return ctime(&t);  // ends with its line feed, as the reports expect
}

// While the command line is read ahead for its source files, the switches say
// nothing and end nothing: they are read again as the conversions run.
bool gReadingAhead = false;
// Every source file of the command line, as ProcessFile names it.
std::vector<std::string> gSources;

void cmdMessage(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void cmdMessage(const char* fmt, ...) {
  if (gReadingAhead) return;
  if (!gHeaderShown) {
    fprintf(stderr, "%s: error in command line on %s", gProg.c_str(), now().c_str());
    gHeaderShown = true;
  }
  va_list ap;
  va_start(ap, fmt);
  vfprintf(stderr, fmt, ap);
  va_end(ap);
}

// The working directory goes in front of a relative name; "." parts are dropped
// and ".." parts remove the directory before them, never above the root.
std::string ExpandPath(const std::string& path) {
  std::string full = !path.empty() && path[0] == '/' ? path : gCwd + "/" + path;
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= full.size()) {
    size_t j = full.find('/', i);
    if (j == std::string::npos) j = full.size();
    std::string part = full.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

std::string dirOf(const std::string& path) {
  size_t k = path.rfind('/');
  return k == std::string::npos ? "" : path.substr(0, k + 1);
}

std::string baseOf(const std::string& path) {
  size_t k = path.rfind('/');
  return k == std::string::npos ? path : path.substr(k + 1);
}

// Module names come from the command line and the environment: one that could
// name a program outside the module directory is refused.
bool safeModuleName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

void setModuleDir(const std::string& dir) {
  S.modDir = dir.empty() ? "" : ExpandPath(dir);
  if (!S.modDir.empty() && S.modDir.back() != '/') S.modDir += '/';
}

// ---- arguments ----------------------------------------------------------------

// Arguments from a response file: one a line, white space at its start skipped,
// blanks at its end removed, empty lines ignored.
bool readResponseFile(const std::string& name) {
  FILE* f = fopen(name.c_str(), "r");
  if (!f) return false;
  std::string line;
  auto take = [&] {
    size_t b = 0, e = line.size();
    while (b < e && isspace(static_cast<unsigned char>(line[b]))) b++;
    while (e > b && isspace(static_cast<unsigned char>(line[e - 1]))) e--;
    if (e > b && int(gArgs.size()) < kMaxArgs) gArgs.push_back(line.substr(b, e - b));
    line.clear();
  };
  for (int c; (c = fgetc(f)) != EOF;) {
    if (c == '\n')
      take();
    else if (line.size() < kVdArgMax)
      line.push_back(char(c));
  }
  take();
  fclose(f);
  return true;
}

bool isSwitch(size_t i) { return i < gArgs.size() && !gArgs[i].empty() && gArgs[i][0] == '-'; }

// The switch's text for a message: with the following argument when that one is
// not a switch and the one after it is (the argument then belongs to the switch).
std::string switchText(size_t& i) {
  std::string text = gArgs[i];
  if (i + 2 < gArgs.size() && !isSwitch(i + 1) && isSwitch(i + 2)) text += " " + gArgs[++i];
  return text;
}

// The value of a switch: glued to it from `glued` on, or the next argument.
std::optional<std::string> switchValue(size_t& i, size_t glued) {
  const std::string& a = gArgs[i];
  if (a.size() > glued) return a.substr(glued);
  if (i + 1 < gArgs.size() && !isSwitch(i + 1)) return gArgs[++i];
  std::string text = switchText(i);
  cmdMessage("  switch \"%s\" is missing its argument\n", text.c_str());
  return std::nullopt;
}

// A numeric switch: glued, the next argument when it begins with a digit, else 1.
std::string switchNumber(size_t& i, size_t glued) {
  const std::string& a = gArgs[i];
  if (a.size() > glued) return a.substr(glued);
  if (i + 1 < gArgs.size() && isdigit(static_cast<unsigned char>(gArgs[i + 1][0]))) return gArgs[++i];
  return "1";
}

int codePage(const std::string& text) {
  int cp = atoi(text.c_str());
  if (std::find(std::begin(CPList), std::end(CPList), cp) != std::end(CPList)) return cp;
  cmdMessage("  code page \"%s\" is invalid, 437 used.\n", text.c_str());
  return 437;
}

void chooseModule(const std::string& name, bool input) {
  if (!safeModuleName(name)) {
    cmdMessage("  module name \"%s\" refused.\n", name.c_str());
    return;
  }
  const ModRec* rec = findModule(name);
  if (!rec) {
    cmdMessage(input ? "  unknown in-module \"%s\" used anyway.\n" : "  unknown out-module \"%s\" used anyway.\n",
               name.c_str());
    rec = &kEndRecord;
  } else if (rec->input != input) {
    cmdMessage(input ? "  \"%s\" is not an in-module, ignored.\n" : "  \"%s\" is not an out-module, ignored.\n",
               name.c_str());
    return;
  }
  if (input) {
    S.inMod = name;
    S.inRec = rec;
    S.inModGiven = true;
  } else {
    S.outMod = name;
    S.outRec = rec;
    std::vector<std::string> v = versionsOf(rec);
    S.outVersion = v.empty() ? "0" : v[0];
  }
}

void setOutVersion(const std::string& version) {
  std::vector<std::string> v = versionsOf(S.outRec);
  if (!v.empty() && std::find(v.begin(), v.end(), version) == v.end())
    cmdMessage("  unknown version \"%s\" used anyway.\n", version.c_str());
  S.outVersion = version;
}

void unknownSwitch(size_t& i) {
  std::string text = switchText(i);
  cmdMessage("  switch \"%s\" is unknown\n", text.c_str());
}

// Applies the switch at gArgs[i]; i moves past any value it takes.
void applySwitch(size_t& i) {
  const std::string& a = gArgs[i];
  char c1 = a.size() > 1 ? char(tolower(static_cast<unsigned char>(a[1]))) : 0;
  char c2 = a.size() > 2 ? char(tolower(static_cast<unsigned char>(a[2]))) : 0;
  std::optional<std::string> v;
  switch (c1) {
    case 'i':
      switch (c2) {
        case 'm': if ((v = switchValue(i, 3))) chooseModule(*v, true); return;
        case 'v': if ((v = switchValue(i, 3))) S.inVersion = *v; return;
        case 'c': S.inCodePage = codePage(switchNumber(i, 3)); return;
        case 'o': S.inOption = atoi(switchNumber(i, 3).c_str()); return;
        case 'x': S.inDisplay = atoi(switchNumber(i, 3).c_str()); return;
      }
      break;
    case 'o':
      switch (c2) {
        case 'm': if ((v = switchValue(i, 3))) chooseModule(*v, false); return;
        case 'v': if ((v = switchValue(i, 3))) setOutVersion(*v); return;
        case 'c': S.outCodePage = codePage(switchNumber(i, 3)); return;
        case 'p': if ((v = switchValue(i, 3))) S.outDir = *v; return;
        case 's': if ((v = switchValue(i, 3))) S.outSuffix = *v; return;
        case 'x': S.outDisplay = atoi(switchNumber(i, 3).c_str()); return;
        case 0: if ((v = switchValue(i, 2))) S.outName = *v; return;
        case '.':
        case '/': S.outName = a.substr(2); return;
      }
      break;
    case 'f':
      switch (c2) {
        case 'f':
          if ((v = switchValue(i, 3))) {
            S.fontFile = *v;
            if (!v->empty()) S.fontTranslate = true;
          }
          S.fontDisplay = false;
          return;
        case 'y': S.fontTranslate = S.fontTranslate || !S.fontFile.empty(); S.fontDisplay = false; return;
        case 'n': S.fontTranslate = false; S.fontDisplay = false; return;
        case 'd': S.fontDisplay = true; return;
      }
      break;
    case 'l':
      if (c2 == 0) {
        S.errLock = true;
        return;
      }
      break;
    case 'p': if ((v = switchValue(i, 2))) setModuleDir(*v); return;
    case 'x': S.display = atoi(switchNumber(i, 2).c_str()); return;
    case 'v':
      if (c2 == 0 && gReadingAhead) return;
      if (c2 == 0) {
        printf("Verdane version is %s.\n", kVdVersion);
        exit(0);
      }
      break;
  }
  unknownSwitch(i);
}

// ---- one conversion -----------------------------------------------------------

// The files of the conversion under way; the driver removes only what it made.
struct Conversion {
  std::string source, target;
  std::string tempDir;       // the conversion's own directory, with its "/"
  std::string temp1, temp2;  // the intermediate streams in it
  bool made1 = false, made2 = false;
  bool useWw6 = false;
  bool fontFailed = false;  // the font filter could not use its table
};
Conversion* gConv = nullptr;  // the conversion under way, for the termination

bool isSideFile(const char* name) { return strncmp(name, "vdimage.", 8) == 0 || strncmp(name, "vdepsi.", 7) == 0; }

// A file of the driver's own that it could not make (its folder, an intermediate
// file, a command file) and the system's reason: the report names it, where the
// code's text would name the target.
std::string gOwnFile;
int gOwnFileErr = 0;

bool ownFileFailed(const std::string& name) {
  gOwnFile = name;
  gOwnFileErr = errno ? errno : EIO;
  return false;
}

// Creates a file that must not exist yet; false when it does or cannot be made.
bool createExclusive(const std::string& name) {
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return ownFileFailed(name);
  close(fd);
  return true;
}

// The chain's files live in a directory of their own that the driver makes in the
// temporary directory (TMPDIR, else /tmp): nothing of the chain goes beside the
// target, and no other run can name or take its files. The intermediate files are
// "vdf<pid>.1" and ".2" in it; it is also the modules' temporary directory.
bool makeTemp1(Conversion& cv) {
  const char* tmp = getenv("TMPDIR");
  std::string root = tmp && *tmp ? ExpandPath(tmp) : "/tmp";
  std::string tmpl = root + (root.back() == '/' ? "" : "/") + "vdfXXXXXX";
  if (!mkdtemp(tmpl.data())) return ownFileFailed(root);
  cv.tempDir = tmpl + "/";
  char stem[64];
  snprintf(stem, sizeof stem, "vdf%lx", static_cast<unsigned long>(getpid()));
  std::string base = cv.tempDir + stem;
  cv.temp1 = base + ".1";
  cv.temp2 = base + ".2";
  cv.made1 = createExclusive(cv.temp1);
  return cv.made1;
}

// Removes the conversion's directory with everything the modules left in it. The
// picture side files stay when the result still names them (an input module
// without a family, an output module of family 6), and the directory with them.
void RemoveTempFiles(Conversion& cv) {
  cv.made1 = cv.made2 = false;
  if (cv.tempDir.empty()) return;
  bool keepSide = !S.inRec->hasFamily || (S.outRec->hasFamily && S.outRec->family == 6);
  if (DIR* d = opendir(cv.tempDir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..") || (keepSide && isSideFile(e->d_name))) continue;
      std::error_code ec;
      std::filesystem::remove_all(cv.tempDir + e->d_name, ec);
    }
    closedir(d);
  }
  rmdir(cv.tempDir.c_str());
  cv.tempDir.clear();
}

void onTerminate(int) {
  gTerminating = 1;
  if (gChild > 0) kill(gChild, SIGTERM);
}

// Ends the run when a termination signal came: the module is gone, the temporary
// files go too.
void checkTerminate() {
  if (!gTerminating) return;
  if (gConv) RemoveTempFiles(*gConv);
  fflush(stdout);
  exit(0);
}

// One module of the chain.
struct Step {
  std::string module;
  char role;  // 'I' input module, 'C' filter, 'O' output module
  std::string source, target, option;
};

std::string displayOption(const Step& st) {
  if (S.errLock) return "l";
  int own = st.role == 'I' ? S.inDisplay : st.role == 'O' ? S.outDisplay : 0;
  if (own > 0) return std::string(1, char('0' + std::min(own, 9)));
  return std::to_string(std::max(S.display, 0));
}

// The program to start: in the module directory, or (for modules of the table
// only) in a directory of the program path; never one relative to the working
// directory. Empty when there is none.
std::string modulePath(const std::string& module) {
  if (!S.modDir.empty()) return S.modDir + module;
  if (!findModule(module)) return "";
  const char* path = getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t i = 0;
  while (i <= p.size()) {
    size_t j = p.find(':', i);
    if (j == std::string::npos) j = p.size();
    std::string dir = p.substr(i, j - i);
    if (!dir.empty() && dir[0] == '/') {
      std::string full = dir + "/" + module;
      if (access(full.c_str(), X_OK) == 0) return full;
    }
    i = j + 1;
  }
  return "";
}

// Writes a module's positions 1 to 6 into a new command file; its name, or empty.
// Lines that are empty give no argument to the reader of command files, so the
// reserved position 5 is written as "0", and an empty option ends the file.
std::string writeCommandFile(const Conversion& cv, const std::vector<std::string>& pos, int& error) {
  for (const std::string& p : pos)
    if (p.size() > kVdArgMax || p.find('\n') != std::string::npos) {
      error = VD_ERR_OVERFLOW;  // the module would read another name than meant
      return "";
    }
  std::string tmpl = cv.tempDir + "vdtmpXXXXXX.cmd";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  int fd = mkstemps(buf.data(), 4);
  if (fd < 0) {
    ownFileFailed(tmpl);
    error = VD_ERR_OPEN_DST;
    return "";
  }
  FILE* f = fdopen(fd, "w");
  if (!f) {
    ownFileFailed(buf.data());
    close(fd);
    unlink(buf.data());
    error = VD_ERR_OPEN_DST;
    return "";
  }
  size_t last = pos[3].empty() ? 3 : pos.size();
  for (size_t k = 0; k < last; k++) fprintf(f, "%s\n", k == 4 ? "0" : pos[k].c_str());
  if (ferror(f) || fclose(f) != 0) {
    ownFileFailed(buf.data());
    unlink(buf.data());
    error = VD_ERR_OPEN_DST;
    return "";
  }
  return buf.data();
}

// Starts the module and waits for it; returns its exit status, or the error of
// the way it failed to end normally (14 to 19).
int execModule(const Conversion& cv, const Step& st, const std::string& path, long& signal) {
  std::string tempArg = cv.tempDir.size() > 1 ? cv.tempDir.substr(0, cv.tempDir.size() - 1) : cv.tempDir;
  std::vector<std::string> pos = {st.source, st.target, displayOption(st), st.option, "", tempArg};
  std::string cmdFile;
  std::vector<std::string> argv = {path};
  if (gResponseMode) {
    int error = 0;
    cmdFile = writeCommandFile(cv, pos, error);
    if (cmdFile.empty()) return error;
    argv.push_back("@" + cmdFile);
  } else {
    argv.insert(argv.end(), pos.begin(), pos.end());
  }
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  std::string ld;
  if (!S.modDir.empty()) {
    ld = S.modDir.substr(0, S.modDir.size() - 1);
    if (gLdPath && !gLdPath->empty()) ld += ":" + *gLdPath;
  }
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid < 0) {
    if (!cmdFile.empty()) unlink(cmdFile.c_str());
    return VD_ERR_FORK;
  }
  if (pid == 0) {
    if (!ld.empty()) setenv("LD_LIBRARY_PATH", ld.c_str(), 1);
    execv(cargv[0], cargv.data());
    _exit(VD_ERR_EXEC);
  }
  gChild = pid;
  int status = 0;
  pid_t got;
  while ((got = waitpid(pid, &status, WUNTRACED)) < 0 && errno == EINTR) {
  }
  gChild = 0;
  if (!cmdFile.empty()) unlink(cmdFile.c_str());
  if (got != pid) return VD_ERR_WAIT;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSTOPPED(status)) return VD_ERR_STOPPED;
  if (gTerminating) return 0;
  signal = WTERMSIG(status);
  return WCOREDUMP(status) ? VD_ERR_CORE : VD_ERR_SIGNAL;
}

const char* driverErrText(int code) {
  if (code == VD_ERR_EXEC) return "exec of child failed, insufficient memory or program not found";
  return VdErrText(code);
}

void printErrorHeader(const Conversion& cv) {
  fprintf(stderr, "%s: error while translating on %s  from %s\n  to %s\n", gProg.c_str(), now().c_str(),
          cv.source.c_str(), cv.target.c_str());
}

// Reports the error of a step. Returns true when the chain goes on (a report with
// code 0), false when the run is to end with `status`.
bool reportError(const Conversion& cv, const Step& st, const std::string& path, int error, long signal,
                 bool userMsgFile, int& status) {
  unsigned long code = 0;
  char text[kVdMsgReadMax + 64] = "";
  bool report = false;
  if (error == VD_ERR_MSGFILE) {
    // Input modules write the report beside their source, the others beside their
    // target. A missing file is no report: the module failed and said nothing more.
    // A module whose folder takes no new file, or holds a message file of the
    // user's, leaves it in the conversion's own folder; the user's is not read.
    std::string beside = st.role == 'I' ? st.source : st.target;
    bool present = false;
    if (!cv.tempDir.empty() && access((cv.tempDir + kVdMsgFileName).c_str(), F_OK) == 0) {
      beside = cv.tempDir;
      present = true;
    } else {
      present = !userMsgFile && access((dirOf(beside) + kVdMsgFileName).c_str(), F_OK) == 0;
    }
    if (present) code = GetErrMsgFileData(text, beside.c_str());
    else std::strcpy(text, " Unknown: Error File incomplete or not found");
    report = present && code == 0;
  }
  if (!report) printErrorHeader(cv);
  if (error == VD_ERR_MSGFILE && code != 0) {
    fprintf(stderr, " program \"%s\" terminated with error %lu.\n", st.module.c_str(), code);
  } else if (report) {
    fprintf(stderr, "REPORT from program \"%s\":\n\n", st.module.c_str());
  } else {
    fprintf(stderr, "  program \"%s\" terminated with error %d,", st.module.c_str(), error);
    if (signal) fprintf(stderr, " signal %ld.", signal);
    fprintf(stderr, "\n");
  }
  if (error == VD_ERR_MSGFILE)
    fprintf(stderr, "%s\n", text);
  else if (const char* t = error >= 1 && error <= 23 ? driverErrText(error) : nullptr)
    fprintf(stderr, "  %s.\n", t);
  if (!gOwnFile.empty()) {
    fprintf(stderr, "  %s: %s.\n", gOwnFile.c_str(), strerror(gOwnFileErr));
    gOwnFile.clear();
  }
  // A module that is not there is named, and the default input module's switch.
  if (error == VD_ERR_EXEC && (path.empty() || access(path.c_str(), X_OK) != 0)) {
    fprintf(stderr, "  The module \"%s\" is not there", st.module.c_str());
    if (st.role == 'I' && st.module == S.inMod && !S.inModGiven)
      fprintf(stderr, ": it is the input module when none is given; give the source's with -im");
    fprintf(stderr, ".\n");
  }
  if (!S.modDir.empty() && !path.empty()) fprintf(stderr, "  Child pathname was %s.\n", path.c_str());
  // The code of a report is the module's own error: it becomes the driver's status.
  status = error == VD_ERR_MSGFILE && code != 0 ? (code <= 255 ? int(code) : VD_ERR_MSGFILE) : error;
  return report;
}

// Runs one step (RunProg). Returns false when the run ends (the status is set).
bool RunProg(Conversion& cv, const Step& st, int& status) {
  checkTerminate();
  std::string path = modulePath(st.module);
  long signal = 0;
  // A message file already beside the step's file is the user's, not the module's.
  const std::string beside = dirOf(st.role == 'I' ? st.source : st.target) + kVdMsgFileName;
  struct stat there;
  const bool userMsgFile = lstat(beside.c_str(), &there) == 0;
  int error = path.empty() ? VD_ERR_EXEC : execModule(cv, st, path, signal);
  checkTerminate();
  if (error == VD_ERR_FONTTABLE) {
    cv.fontFailed = true;
    gFontStatus = VD_ERR_FONTTABLE;
    error = 0;
  } else if (error == VD_ERR_USE_WW6) {
    cv.useWw6 = true;
    error = 0;
  }
  if (error == 0) return true;
  if (S.errLock) {
    status = 0;
    return false;
  }
  return reportError(cv, st, path, error, signal, userMsgFile, status);
}

// A filter step: the first intermediate file to the second, which then takes the
// first one's name.
bool runFilter(Conversion& cv, const char* module, const std::string& option, int& status) {
  if (!createExclusive(cv.temp2)) {
    Step drv{gProg, 'C', cv.temp1, cv.temp2, ""};
    status = VD_ERR_OPEN_DST;
    if (S.errLock) return status = 0, false;
    return reportError(cv, drv, "", VD_ERR_OPEN_DST, 0, false, status);
  }
  cv.made2 = true;
  if (!RunProg(cv, Step{module, 'C', cv.temp1, cv.temp2, option}, status)) return false;
  if (rename(cv.temp2.c_str(), cv.temp1.c_str()) != 0) {
    ownFileFailed(cv.temp2);
    Step drv{module, 'C', cv.temp1, cv.temp2, ""};
    if (S.errLock) return status = 0, false;
    return reportError(cv, drv, "", VD_ERR_RENAME, 0, false, status);
  }
  cv.made2 = false;
  return true;
}

// The input module's option: "2" when forced, "0" when the two modules are of
// one family (or either has none), "1" otherwise; then the input version.
std::string inputOption() {
  const ModRec& in = *S.inRec;
  const ModRec& out = *S.outRec;
  char opt = S.inOption == 2 ? '2' : (!in.hasFamily || !out.hasFamily || in.family == out.family) ? '0' : '1';
  return std::string(1, opt) + S.inVersion;
}

bool runChain(Conversion& cv, int& status) {
  const ModRec& in = *S.inRec;
  const ModRec& out = *S.outRec;
  std::string inOption = inputOption();
  if (!RunProg(cv, Step{S.inMod, 'I', cv.source, cv.temp1, inOption}, status)) return false;
  if (cv.useWw6 && !RunProg(cv, Step{"fromww6", 'I', cv.source, cv.temp1, inOption}, status)) return false;
  if (in.codePage && !runFilter(cv, "cpagein", std::to_string(S.inCodePage), status)) return false;
  if (S.fontDisplay) {
    if (!runFilter(cv, "fontswap", "", status)) return false;
  } else if (S.fontTranslate) {
    std::string param = std::to_string(in.fontKind + out.fontKind) + S.fontFile;
    if (!runFilter(cv, "fontswap", param, status)) return false;
  }
  if (out.codePage && !runFilter(cv, "cpageout", std::to_string(S.outCodePage), status)) return false;
  // The metafile writer's side files are the chain's own: they are made in its
  // directory, named after the target, where the Word writer takes them, and
  // no file beside the target is touched.
  if (out.hasFamily && (out.family == 11 || out.family == 18) &&
      !RunProg(cv, Step{"towwmf", 'O', cv.temp1, cv.tempDir + baseOf(cv.target), S.outVersion}, status))
    return false;
  if (!RunProg(cv, Step{S.outMod, 'O', cv.temp1, cv.target, S.outVersion}, status)) return false;
  if (cv.fontFailed && !S.errLock) {
    printErrorHeader(cv);
    fprintf(stderr, "  program \"%s\" terminated with error %d,\n", "fontswap", VD_ERR_FONTTABLE);
    fprintf(stderr, "  %s.\n", driverErrText(VD_ERR_FONTTABLE));
  }
  return true;
}

// Converts one source file (ProcessFile); returns the status to end the run
// with, or nothing to go on.
// A source file's name as the conversion takes it.
std::string sourceName(const std::string& n) {
  bool asGiven = n[0] == '/' || n[0] == '~' || n.compare(0, 2, "./") == 0 || n.compare(0, 3, "../") == 0;
  return asGiven ? n : "./" + n;
}

// Whether the path reaches a source file of the run: a target there would replace
// a file the run reads, before or after its own conversion.
bool isSourceOfRun(const std::string& path) {
  for (const std::string& s : gSources)
    if (s == path || KvSameFile(s.c_str(), path.c_str())) return true;
  return false;
}

std::optional<int> ProcessFile(const std::string& name) {
  Conversion cv;
  std::string source = sourceName(name);
  std::string suffix = S.outSuffix;
  if (!suffix.empty() && suffix[0] != '.') suffix = "." + suffix;
  std::string target;
  if (S.outName)
    target = *S.outName;
  else if (!S.outDir.empty())
    target = S.outDir + (S.outDir.back() == '/' ? "" : "/") + baseOf(source) + suffix;
  else
    target = source + (suffix.empty() ? ".doc" : suffix);
  cv.source = ExpandPath(source);
  cv.target = ExpandPath(target);
  // Never overwrite the source, nor another source file of the run, under its own
  // name or through a link.
  if (cv.source == cv.target || KvSameFile(cv.source.c_str(), cv.target.c_str()) || isSourceOfRun(cv.target))
    cv.target += suffix.empty() ? ".doc" : suffix;
  S.outName.reset();

  if (S.display > 0) {
    printf("%s: translating from %s to %s\n", gProg.c_str(), cv.source.c_str(), cv.target.c_str());
    printf("  Switches: %sDisplay = %d.\n", S.errLock ? "Interleaf menu, " : "", S.display);
  }
  gConv = &cv;
  int status = 0;
  bool ok;
  if (!makeTemp1(cv)) {
    Step drv{gProg, 'I', cv.source, cv.target, ""};
    ok = S.errLock ? (status = 0, false) : reportError(cv, drv, "", VD_ERR_OPEN_DST, 0, false, status);
  } else {
    if (S.display > 0) {
      printf("  From %s, code page %d, option %s,\n", S.inMod.c_str(), S.inCodePage, inputOption().c_str());
      printf("  to %s, code page %d, version %s.\n", S.outMod.c_str(), S.outCodePage, S.outVersion.c_str());
    }
    ok = runChain(cv, status);
  }
  if (!ok && S.display >= 2) {
    gConv = nullptr;  // kept for inspection
  } else {
    RemoveTempFiles(cv);
    gConv = nullptr;
  }
  if (!ok) return status;
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  KvProgramStart();
  if (KvHelpAsked(argc, argv)) {
    VdPrintDriverUsage(argv[0]);
    return 0;
  }
  gArgs.push_back(argc > 0 && argv[0] ? argv[0] : "convdriver");
  if (argc > 1 && argv[1][0] == '@' && argv[1][1]) {
    gResponseMode = true;
    if (!readResponseFile(argv[1] + 1)) {
      fprintf(stderr, "%s: response file %s could not be read.\n", argv[0], argv[1] + 1);
      return VD_ERR_ARGS;
    }
  } else {
    for (int i = 1; i < argc && int(gArgs.size()) < kMaxArgs; i++) gArgs.push_back(argv[i]);
  }

  struct sigaction sa {};
  sa.sa_handler = onTerminate;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);

  char cwd[4096];
  gCwd = getcwd(cwd, sizeof cwd) ? cwd : "/";
  gProg = baseOf(gArgs[0]);
  std::string ownDir = dirOf(gArgs[0]);
  if (!ownDir.empty())
    setModuleDir(ownDir);
  else if (const char* home = getenv("VDHOME"))
    setModuleDir(home);
  // Without -om the output module is VDOUTMOD's or tokv4, and the chain is built
  // from that module's own record.
  const char* envOut = getenv("VDOUTMOD");
  std::string defOut = envOut && safeModuleName(envOut) ? envOut : "tokv4";
  const ModRec* defRec = findModule(defOut);
  S.outMod = defOut;
  S.outRec = defRec ? defRec : &kEndRecord;
  std::vector<std::string> v = versionsOf(S.outRec);
  S.outVersion = v.empty() ? "0" : v[0];
  if (const char* ld = getenv("LD_LIBRARY_PATH")) gLdPath = ld;

  // The source files first, each as its conversion will name it.
  {
    const Settings settings = S;
    gReadingAhead = true;
    for (size_t i = 1; i < gArgs.size(); i++)
      if (isSwitch(i)) applySwitch(i);
      else if (!gArgs[i].empty()) gSources.push_back(ExpandPath(sourceName(gArgs[i])));
    gReadingAhead = false;
    S = settings;
  }
  bool converted = false;
  for (size_t i = 1; i < gArgs.size(); i++) {
    checkTerminate();
    if (isSwitch(i)) {
      applySwitch(i);
      continue;
    }
    if (gArgs[i].empty()) continue;
    converted = true;
    if (std::optional<int> status = ProcessFile(gArgs[i])) {
      fflush(stdout);
      return *status;
    }
  }
  if (!converted) cmdMessage("  no files processed.\n");
  fflush(stdout);
  return gFontStatus;
}
