// The converter's run: the version answer, the fatal-signal handlers, the command
// line, the read, the write and the exit status.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "cvtdisplay.h"
#include "fsclient.h"
#include "gedoc.h"
#include "gfxconv.h"
#include "inset.h"
#include "kvsafefile.h"

namespace {

// A debugger attached to a waiting converter clears this to let it go on.
volatile int catchWait = 1;

void printBuildDate() {
  std::tm t{};
  char month[4] = {};
  static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  std::sscanf(__DATE__, "%3s %d %d", month, &t.tm_mday, &t.tm_year);
  std::sscanf(__TIME__, "%d:%d:%d", &t.tm_hour, &t.tm_min, &t.tm_sec);
  const char* m = std::strstr(months, month);
  t.tm_mon = m ? int(m - months) / 3 : 0;
  t.tm_year -= 1900;
  t.tm_isdst = -1;
  std::mktime(&t);
  char text[64];
  std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &t);
  std::printf("\t%s\n", text);
}

void installSignalHandlers() {
  std::signal(SIGSEGV, Segvhandler);
  std::signal(SIGTRAP, Traphandler);
  std::signal(SIGBUS, Bushandler);
}

CvtDisplay display;

int openDisplay(GfxRun* run) {
  display.displayName = run->in.displayName;
  display.haveDisplayName = run->in.haveDisplay;
  display.suiteDir = run->in.sysDir;
  // The font layer asks the font-server client once it has read its font map.
  kvFsvSetServer(run->in.ferriteDir, run->in.ferriteServer);
  kvfsvInstallClient();
  return cvtInitFonts(&display);
}

// Why a named input could not be read at all, or "" when it could: a reader that
// fails on a file it never got bytes from says only that it failed, and the user
// is left to guess between a typing slip, a folder and an empty download.
// A reader that reads its input twice (`again`) cannot take a pipe.
const char* unreadableInput(const char* name, bool again) {
  if (std::strcmp(name, "stdin") == 0) return "";
  // Asked without opening it again: a named pipe opened a second time would wait
  // for a writer that never comes.
  if (const int refusal = KvInputRefusal(name, again)) return KvRefusalText(refusal);
  struct stat info {};
  if (::stat(name, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) return "the file is empty";
  return "";
}

}  // namespace

int gfxExitStatus(int status) {
  // The parent sees the low eight bits only: a failure code that is a multiple of
  // 256 (25600, an unsupported PICT version) must not read as success, nor one
  // whose low bits are a fatal signal's number (25611, a fax code of no mode) as a
  // crash.
  const int low = status & 0xFF;
  if (status && (low == 0 || low == SIGSEGV || low == SIGTRAP || low == SIGBUS)) return 1;
  return status;
}

int gfxMain(int argc, char** argv) {
  if (std::getenv("CATCH_GFXCONV"))
    while (catchWait) {
    }
  if (argc == 2 && std::strcmp(argv[1], "--") == 0) {
    printBuildDate();
    return kGfxVersionAnswer;
  }
  installSignalHandlers();
  gfxInstallInsetDrawing();
  // The document and the states live for the whole run, released by the exit.
  static GE ge;
  static GfxRun* run = new GfxRun{&ge, {}, {}, {}};
  int status = parseCommandLine(argc, argv, run, openDisplay);
  if (status) {
    cvt_close_display(&display);
    return status;
  }
  status = readInput(run);
  run->in.currentPage = ge.curPage;
  if (status) {
    const char* why = status == kGfxNoFormat || run->in.formatCode == kFmtSnap ||
                                  run->in.formatCode == kFmtTestInput
                          ?  "" : unreadableInput(run->in.fileName, run->in.formatCode == kFmtNative);
    std::fprintf(stderr, "Error reading %s file %s%s%s\n", gfxFormatName(run->in.formatCode), run->in.fileName,
                 *why ? ": " : "", why);
  }
  else if (!run->in.infoMode) status = writeByFormat(run);
  if (!status && run->in.cutShort) status = kGfxShortRead;
  cvt_close_display(&display);
  kvfsvCleanup();
  return gfxExitStatus(status);
}
