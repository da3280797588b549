// docrevup IN OUT [options]: converts a revision-2.1 Dedir document (a "Mash"
// archive) into a Dedir document of the current revision. One straight pass:
// arguments, set-up, parse, dump into the document model, write, exit. Messages go
// to standard output, or to the log file of "-f"; the exit status is 0, 1 after a
// non-fatal and 2 after a fatal numbered error.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fontlayer.h"
#include "kvsafefile.h"
#include "kvstart.h"
#include "kvstubs.h"
#include "kvusage.h"
#include "ofutil.h"
#include "revdump.h"
#include "revparse.h"
#include "suitedirs.h"
#include "wpwrite.h"

namespace {

struct Message {
  const char* text;
  int status;
};
// The numbered messages, by DW_ErrorNumber.
const Message kMessages[] = {
    {"Not enough arguments supplied.", 2}, {"Invalid arguments supplied.", 2}, {"Could not open input file.", 2},
    {"File not a valid 2.1 Dedir document.", 2}, {"Document is corrupt.", 2}, {"Out of memory.", 2},
    {"Error reading inset.", 1}, {"Inset too large.", 1}, {"Error reading input file.", 2},
    {"Could not find named inset.", 1}, {"Line too long.", 1}, {"Error reading inset.", 2},
};

// Where messages go: standard output, or the log file, made at the first message
// and put in the old log's place whole: before the document is written and when the
// run ends. A log that cannot be written is named with the system's reason, and its
// messages go to standard error.
struct MessageTarget {
  std::string logPath;
  bool toLog = false;
  bool failed = false;
  std::string text;    // every message of the run, the log's content
  bool saved = true;   // the log holds all of text
  void failedWith(int err) {
    failed = true;
    std::fprintf(stderr, "docrevup: %s: %s\n", logPath.c_str(), std::strerror(err ? err : EIO));
    std::fputs(text.c_str(), stderr);
  }
  void save() {
    if (saved || failed) return;
    saved = true;
    const KvReplaceResult r = KvSafeReplaceFileBytes(logPath, KvTargetMode(logPath), text.data(), text.size());
    if (r.stage != KV_REPLACE_OK) failedWith(r.err);
  }
  ~MessageTarget() { save(); }
} target;

void DW_PrintMessage(const std::string& text) {
  if (!target.toLog) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    return;
  }
  if (target.failed) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  target.text += text + "\n";
  target.saved = false;
}

// The numbered message, on one line with what it alone does not say (the caller
// shows the first line of the log).
[[noreturn]] void fail(int number, const std::string& detail = "") {
  const Message& m = kMessages[number];
  DW_PrintMessage(detail.empty() ? m.text : std::string(m.text) + " " + detail);
  target.save();
  std::exit(m.status);
}

// The options after the two paths; false for an argument that is no option.
bool readOptions(int argc, char** argv, DW_Options* o, DW_ParseOptions* p) {
  static const char* const parts = "LPCFITSR";
  for (int i = 3; i < argc; i++) {
    const char* a = argv[i];
    if (a[0] != '-') return false;
    const char* value = a[1] ? a + 2 : a + 1;
    switch (a[1]) {
      case 'd': o->deleteUnusedStyles = true; break;
      case 'f': target.toLog = true, target.logPath = value; break;
      case 'o': target.toLog = false; break;
      case 'h': o->hangingIndents = true; break;
      case 'i': o->inheritTemplates = true; break;
      case 'l': o->styleGlossaries = true; break;
      case 'm': o->ignoreMargins = true; break;
      case 'u': p->underscores = true; break;
      case 't': o->tempDir = value; break;
      case 'n':
        for (const char* c = parts; *c; c++) o->visible[static_cast<unsigned char>(*c)] = true;
        break;
      case 's':
        switch (value[0]) {
          case 'l': o->visible['L'] = true; break;
          case 'p': o->visible['P'] = true; break;
          case 'c': o->visible['C'] = true; break;
          case 'f': o->visible['F'] = true; break;
          case 'h': o->visible['I'] = o->visible['T'] = true; break;
          case 's': o->visible['S'] = true; break;
          case 'r': o->visible['R'] = true; break;
          default: break;
        }
        break;
      default: KvUnknownOptionIgnored(a); break;
    }
  }
  return true;
}

bool holdsFontMetrics(const std::string& dir) {
  struct stat st;
  return !dir.empty() && stat((dir + "/fontmetrics").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The font layer over the suite directory that holds the font metrics: the
// program's directory, as an installed suite has it; else the suite of $KVHOME;
// else the suite the build makes beside the programs' folder. Without one the run
// says once where it looked and goes on: graphic insets are then converted
// without the suite's font metrics.
void DW_Init(const char* program) {
  std::string path = program ? program : "";
  size_t slash = path.rfind('/');
  static std::string dir;
  const std::string own = slash == std::string::npos ? "." : path.substr(0, slash);
  const char* home = std::getenv("KVHOME");
  dir = own;
  if (!holdsFontMetrics(dir) && home && holdsFontMetrics(home)) dir = home;
  if (!holdsFontMetrics(dir)) dir = KvBuildSuiteDir();
  int flag = 0;
  RuveCorvexDir = dir.data();
  if (!holdsFontMetrics(dir))
    DW_PrintMessage("docrevup: unable to initialize font cache: no font metrics in " + own +
                    "/fontmetrics (nor in $KVHOME); graphic insets are converted without them");
  else if (!kvtInitFonts(&flag))
    DW_PrintMessage("docrevup: unable to initialize font cache from " + dir + "/fontmetrics");
}

constexpr const char* kUsage =
    "Usage: docrevup <in> <out> [-d] [-f<log>] [-h] [-i] [-l] [-m] [-n] [-o] [-s<letter>] [-t<dir>] [-u]\n"
    "  converts a revision-2.1 Dedir document into one of the current revision\n"
    "  -d delete unused styles       -f<log> messages to the log file\n"
    "  -h try hanging indents        -i inherit templates\n"
    "  -l style glossaries           -m ignore margins\n"
    "  -n every readable-name part   -o messages to standard output\n"
    "  -s<l|p|c|f|h|s|r> one readable-name part\n"
    "  -t<dir> temporary directory   -u blanks to underscores\n";

}  // namespace

int main(int argc, char** argv) {
  KvProgramStart();
  KvHelpExit(argc, argv, kUsage);
  DW_Options options;
  DW_ParseOptions parseOptions;
  if (argc < 3) fail(DW_ERR_ARGS);
  if (!readOptions(argc, argv, &options, &parseOptions)) fail(DW_ERR_BAD_ARGS);
  // The log is checked before its first message begins it.
  if (target.toLog && (KvSameFile(argv[1], target.logPath.c_str()) || KvSameTarget(argv[2], target.logPath.c_str()))) {
    const bool input = KvSameFile(argv[1], target.logPath.c_str());
    target.toLog = false;
    std::fprintf(stderr, "docrevup: %s: %s\n", target.logPath.c_str(), input ? kKvOutputIsInput : kKvOutputTwice);
    return 2;
  }
  if (const int err = target.toLog ? KvOutputRefusal(target.logPath.c_str()) : 0) {
    target.toLog = false;
    std::fprintf(stderr, "docrevup: %s: %s\n", target.logPath.c_str(), std::strerror(err));
    return 2;
  }
  KvInstallStandaloneStubs();
  DW_Init(argv[0]);
  // The process's memory goes back with it at the end; the instance stays reachable
  // for leak checkers.
  static WPX* const wp = KvStandaloneInstance();
  // The parse tree and the archive's bytes live until the process ends: freeing a
  // large tree node by node would take a good part of the run.
  static DW_MainMashFile* const mash = new DW_MainMashFile;
  static std::string* const bytes = new std::string;
  // The revision-2.1 document would be lost under its upgrade.
  if (KvSameFile(argv[1], argv[2])) {
    DW_PrintMessage(std::string(argv[2]) + ": " + kKvOutputIsInput);
    return 2;
  }

  DW_Notices notices;
  WpDocFile file;
  file.filePath = argv[2];
  try {
    DW_ParseDocumentFile(argv[1], parseOptions, bytes, mash);
    DW_DumpDocument(wp, *mash, *bytes, options, &file, &notices);
  } catch (const DW_Error& e) {
    fail(e.number, e.detail);
  } catch (const std::bad_alloc&) {
    fail(DW_ERR_MEMORY);
  }
  // What the converter could not carry over is said after the document is written,
  // and the run is no clean one. A log takes those messages before the document is
  // written, so that one that cannot take them ends the run with every file as it
  // was; should the write fail, the log holds its failure in their place.
  std::vector<std::string> after;
  for (const std::string& what : notices.lost) after.push_back("Not converted: " + what + ".");
  int endStatus = notices.lost.empty() ? 0 : 1;
  if (notices.error != -1) {
    after.push_back(kMessages[notices.error].text);
    endStatus = kMessages[notices.error].status;
  }
  const std::string logBefore = target.text;
  if (target.toLog) {
    for (const std::string& line : after) DW_PrintMessage(line);
    target.save();
    if (target.failed) return 2;
  }
  std::string message;
  int status = WpWritePassedDoc(wp, wp->beads, wp->numBeads, &file, argv[2], &message);
  if (status) {
    // A failed write is fatal: the caller shows this first line of the log.
    // The system's text for a system error number, else the library's own account.
    const char* text = status > 0 ? strerrordesc_np(status) : nullptr;
    if (!text && !message.empty()) text = message.c_str();
    char line[256];
    if (text) std::snprintf(line, sizeof line, "System error %d: %s", status, text);
    else std::snprintf(line, sizeof line, "System error %d", status);
    target.text = logBefore;
    DW_PrintMessage(line);
    return 2;
  }
  if (!target.toLog)
    for (const std::string& line : after) DW_PrintMessage(line);
  target.save();
  return target.failed ? std::max(endStatus, 1) : endStatus;
}
