// The skeleton of every kit program: arguments (command line or response file),
// the error code and its texts, the message file for the driver, the error-lock
// report file and the run from InitTran to the exit status.
#include "vdkit.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kvsafefile.h"
#include "kvusage.h"
#include "vdio.h"
#include "vdusage.h"
#include "vifrec.h"

char* ArgV[kVdMaxArgs];
int ArgC = 0;
const char* InFileName = nullptr;
const char* OutFileName = nullptr;
int Display = 1;
int ErrLock = 0;
int ErrType = 0;
char TransType = 'O';
int Progname = 0;
int OutProg = 0;
char VdTempDir[kVdPathMax];
char vdPath[kVdPathMax];
char vdErrMsg[kVdMsgTextMax + 1];

namespace {

char gMsgFileName[kVdPathMax];     // last message file written or read
char gMsgText[kVdMsgTextMax + 1];  // text read back from a message file
char gMsgKept[kVdMsgTextMax + 1];  // the text of the last report written, as given
bool gMsgKeptOnly = false;         // no message file took it
unsigned long gMsgKeptCode = 0;    // its code
int gMsgWritten = 0;               // a code-0 report is pending
bool gMsgMade = false;             // this run made the message file of gMsgFileName
struct stat gMsgMadeStat {};       // the file it made
std::string gLossNotes;            // the notes of ReportLoss in this run, each once
int gErrReason = 0;                // the system's errno when a file's error was reported
bool gSourceCallFailed = false;    // the read error is a failed call on the source
std::string gErrFile;              // the file the recorded error is about, when not the target
std::string gNoteFile;             // the file the next error is about, and its errno
int gNoteErr = 0;

struct ErrRow {
  int code;
  const char* text;
};
constexpr ErrRow kErrTexts[] = {
    {1, "program called with wrong number of arguments"},
    {2, "source file could not be opened to read"},
    {3, "target file could not be opened for writing"},
    {4, "problem while reading source file"},
    {5, "problem while writing target file"},
    {6, "source file could not be closed"},
    {7, "target file could not be closed"},
    {8, "source file type is not as specified; try a different type"},
    {9, "internal overflow; mail copy of source file to Bramble"},
    {11, "you must delete the Verdane Error file before proceeding"},
    {13, "temporary file improperly deleted during operation; try again"},
    {14, "exec of child failed, insufficient memory or program not on path"},
    {15, "fork() failed to create child, insufficient memory"},
    {16, "core dumped when child terminated by signal"},
    {17, "child stopped by signal"},
    {18, "child terminated by signal without dumping core"},
    {19, "wait() failed to return child PID"},
    {20, "could not rename temporary file"},
    {21, "error in Font Conversion Table, fonts unchanged"},
    {22, "memory allocation failed"},
    {23, "file overwrite; change target filename and try again"},
    {24, "Error Message Unknown"},
};

void copyBounded(char* dst, size_t size, const char* src) {
  snprintf(dst, size, "%s", src ? src : "");
}

// Message-file name for the directory of path.
void msgFileFor(char* name, const char* path) {
  char dir[kVdPathMax];
  GetPathFileName(dir, path);
  std::string full = std::string(dir) + kVdMsgFileName;
  copyBounded(name, kVdPathMax, full.c_str());
}

void clearArgs() {
  for (char*& a : ArgV) {
    free(a);
    a = nullptr;
  }
  ArgC = 0;
}

// Stores one argument (cut to kVdArgMax characters); false when memory is short.
bool addArg(const char* text, size_t len) {
  if (ArgC >= kVdMaxArgs) return true;  // later arguments are ignored
  len = std::min(len, kVdArgMax);
  char* copy = static_cast<char*>(malloc(len + 1));
  if (!copy) return false;
  memcpy(copy, text, len);
  copy[len] = 0;
  ArgV[ArgC++] = copy;
  return true;
}

// Response file: one argument per line (a line ends at LF or CR); white space and
// double quotes at the start of a line are skipped, blanks and double quotes at its
// end removed; empty lines give no argument. Returns 0, or the exit status.
int readResponseFile(const char* name) {
  FILE* f = fopen(name, "r");
  if (!f) return VD_ERR_ARGS;
  std::string line;
  int status = 0;
  auto flush = [&]() {
    size_t b = 0;
    while (b < line.size() && (isspace(static_cast<unsigned char>(line[b])) || line[b] == '"')) b++;
    size_t e = line.size();
    while (e > b && (line[e - 1] == ' ' || line[e - 1] == '"')) e--;
    if (e > b && !addArg(line.data() + b, e - b)) status = VD_ERR_MEMORY;
    line.clear();
  };
  int c;
  while (status == 0 && (c = fgetc(f)) != EOF) {
    if (c == '\n' || c == '\r')
      flush();
    else if (line.size() <= kVdArgMax + 256)  // far beyond the cut; keeps memory bounded
      line.push_back(static_cast<char>(c));
  }
  if (status == 0) flush();
  fclose(f);
  return status;
}

int storeArgs(int argc, char** argv) {
  clearArgs();
  const char* prog = argc > 0 && argv[0] ? argv[0] : "";
  if (!addArg(prog, strlen(prog))) return VD_ERR_MEMORY;
  if (argc > 1 && argv[1] && argv[1][0] == '@' && argv[1][1]) return readResponseFile(argv[1] + 1);
  for (int i = 1; i < argc && ArgC < kVdMaxArgs; i++)
    if (!addArg(argv[i], strlen(argv[i]))) return VD_ERR_MEMORY;
  return 0;
}

// Decimal digits at the start of text; 0 when there are none.
int leadingNumber(const char* text) {
  long v = 0;
  for (const char* p = text; *p >= '0' && *p <= '9' && v < 100000; p++) v = v * 10 + (*p - '0');
  return static_cast<int>(v);
}

void interpretArgs() {
  if (ArgC > 1) InFileName = ArgV[1];
  if (ArgC > 2) OutFileName = ArgV[2];
  if (ArgC > 3) {
    const char* d = ArgV[3];
    if (d[0] == 'L' || d[0] == 'l') {
      ErrLock = 1;
      Display = 0;
    } else {
      Display = leadingNumber(d);
    }
    if (Display == 0) {
      const char* env = getenv("VDDEBUG");
      if (env) Display = leadingNumber(env);
    }
  }
  if (ArgC > 6 && ArgV[6][0]) copyBounded(VdTempDir, sizeof VdTempDir, ArgV[6]);
}

void writeSignalLine(const char* text) {
  ssize_t r = write(1, text, strlen(text));
  (void)r;
}

// A run ended by a signal leaves no unfinished file behind.
void onTerminate(int) {
  VdRemoveUnfinishedFiles();
  _exit(VD_ERR_SIGNAL);
}

void onFatal(int sig) {
  if (Display != 0) {
    writeSignalLine("Terminating by OS.\n");
    const char* name = sig == SIGSEGV ? "SIGSEGV" : sig == SIGFPE ? "SIGFPE" : "SIGBUS";
    char line[64];
    snprintf(line, sizeof line, "Signal: %d \"%s\"\n", sig, name);
    writeSignalLine(line);
  }
  VdRemoveUnfinishedFiles();
  _exit(VD_ERR_OVERFLOW);
}

const char* progName() { return ArgC > 0 && ArgV[0] ? ArgV[0] : ""; }
const char* nameOr(const char* name, const char* none) { return name && *name ? name : none; }

// Text of a code-24 report: the message file's text (the file is read and deleted).
// Whether the run ends with a report that no message file took, under its own code.
bool keptReportIsStatus() {
  return gMsgKeptOnly && gMsgKeptCode != 0 && (gMsgKeptCode & 0xFF) == unsigned(ErrType);
}

// Whether the run failed without an account of its own: an error other than the
// module's report (notes beside a finished conversion, or the files it could and
// could not make, which the report names) or a font table that could not be used.
bool runFailed() {
  return ErrType != 0 && ErrType != VD_ERR_FONTTABLE && ErrType != VD_ERR_MSGFILE && !keptReportIsStatus();
}

bool sourceFailed() {
  return ErrType == VD_ERR_OPEN_SRC || ErrType == VD_ERR_READ || ErrType == VD_ERR_CLOSE_SRC || ErrType == VD_ERR_TYPE;
}

const char* pendingMessage() {
  if (gMsgKeptOnly) return gMsgKept;
  GetErrMsgFileData(gMsgText, gMsgFileName);
  return gMsgText;
}

// The file an error of opening, reading, writing or closing is about, when the
// system gave a reason for it; "" otherwise.
std::string fileOfError() {
  if (!gErrReason) return "";
  if (!gErrFile.empty()) return gErrFile;
  switch (ErrType) {
    // A read error is more often a stream that breaks off than a failed call.
    case VD_ERR_OPEN_SRC: case VD_ERR_CLOSE_SRC: return nameOr(InFileName, "stdin");
    case VD_ERR_READ: return gSourceCallFailed ? nameOr(InFileName, "stdin") : "";
    case VD_ERR_OPEN_DST: case VD_ERR_WRITE: case VD_ERR_CLOSE_DST: case VD_ERR_RENAME:
      return nameOr(OutFileName, "stdout");
    default: return "";
  }
}

// Writes the error lock's report: made new (`create`), never over a file or through
// a link of that name, or appended to the regular file there. The file takes the
// whole report or stays as it was: a new one that cannot take it is removed, an
// appended one cut back to its old end. 0, or the errno of the failure.
int writeLockFile(const std::string& report, bool create) {
  const int fd = create ? open(kVdErrLockFile, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)
                        : open(kVdErrLockFile, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  int err = fstat(fd, &st) != 0 ? errno : !S_ISREG(st.st_mode) ? EINVAL : 0;
  if (err != 0) {
    close(fd);
    return err;
  }
  for (size_t done = 0; done < report.size();) {
    const ssize_t n = write(fd, report.data() + done, report.size() - done);
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    done += size_t(n);
  }
  if (err == 0 && fsync(fd) != 0 && errno != EINVAL) err = errno;
  if (err != 0 && !create) (void)ftruncate(fd, st.st_size);
  close(fd);
  if (err != 0 && create) unlink(kVdErrLockFile);
  return err;
}

void reportRun() {
  const char* prog = progName();
  if (Display != 0) {
    if (ErrType == 0) {
      printf("%s finished.\n", prog);
      return;
    }
    const char* text = VdErrText(ErrType);
    if (ErrType == VD_ERR_MSGFILE || keptReportIsStatus())
      fprintf(stderr, "%s\n", pendingMessage());
    else if (const std::string file = fileOfError(); text && !file.empty())
      fprintf(stderr, "Verdane error %d: %s: %s: %s.\n", ErrType, text, file.c_str(), strerror(gErrReason));
    else if (text && ErrType == VD_ERR_OVERWRITE)
      fprintf(stderr, "Verdane error %d: %s: %s.\n", ErrType, text, nameOr(OutFileName, "stdout"));
    else if (text)
      fprintf(stderr, "Verdane error %d: %s.\n", ErrType, text);
    else
      fprintf(stderr, "Verdane error %d: unknown type.\n", ErrType);
    fprintf(stderr, "%s finished.\n", prog);
    return;
  }
  if (!ErrLock || ErrType == 0) return;
  const char* src = nameOr(InFileName, "stdin");
  std::string report;
  if (ErrType != VD_ERR_LOCKED) {
    const char* kind = TransType == 'I' ? "input" : TransType == 'O' ? "output" : "conversion";
    report = std::string("Verdane Error: ") + kind + " module " + prog + ",\n  translating " + src + " to " +
             nameOr(OutFileName, "stdout") + ",\n";
    if (ErrType == VD_ERR_MSGFILE || keptReportIsStatus()) {
      report += std::string(pendingMessage()) + "\n";
    } else {
      const char* text = VdErrText(ErrType);
      report += "  (" + std::to_string(ErrType) + ") " + (text ? text : "unknown type") + ".\n";
    }
    report += "Delete this file before running Verdane again!\n\n";
  } else if (TransType == 'I') {
    report = std::string(prog) + " did not translate file " + src +
             ".\nYou really MUST delete this file, because\nVerdane will not translate anything else\n"
             "until you acknowledge this error report\nby cutting the file that contains it!\n\n";
  } else {
    return;
  }
  // The lock's report is the only word of the run: one that cannot be written is
  // said on standard error, with the file and the system's reason.
  if (const int err = writeLockFile(report, ErrType != VD_ERR_LOCKED))
    fprintf(stderr, "%s: %s: %s\n", prog, kVdErrLockFile, strerror(err));
}

}  // namespace

const char* VdErrText(int code) {
  for (const ErrRow& r : kErrTexts)
    if (r.code == code) return r.text;
  return nullptr;
}

int ReportSourceReadFailure() {
  if (ErrType == 0) gSourceCallFailed = true;
  return ReportError(VD_ERR_READ);
}

void VdNoteFileOfError(const char* file, int err) {
  gNoteFile = file ? file : "";
  gNoteErr = err;
}

std::string VdFileOfErrorText(const char* what) {
  return std::string(what) + "\tName:" + gNoteFile + ".\n\tReason:" + strerror(gNoteErr ? gNoteErr : EIO) + ".\n";
}

int ReportError(int code) {
  code &= 0xFF;
  if (ErrType == 0) {
    ErrType = code;
    // A file that did not open, read, write or close was reported right after the
    // call that failed: its reason is kept for the run's report.
    gErrReason = errno;
    if (!gNoteFile.empty()) gErrFile = gNoteFile, gErrReason = gNoteErr;
  }
  gNoteFile.clear();
  return ErrType;
}

// The message file lies in a directory of the user's (beside a target): it is
// read, and removed after reading, only as a regular file of its own name, never
// through a link and never as a device or FIFO found there.
static FILE* openMsgFile(const char* name) {
  int fd = open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  FILE* f = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fdopen(fd, "r") : nullptr;
  if (!f) close(fd);
  return f;
}

// A message file the run made whose report a later one replaced, where the later
// one could not be written (a full disk): the older report is no longer the run's,
// and the file goes, while the name still reaches the file made.
static void removeOutdatedMsgFile() {
  if (!gMsgMade) return;
  gMsgMade = false;
  struct stat st;
  if (lstat(gMsgFileName, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == gMsgMadeStat.st_dev &&
      st.st_ino == gMsgMadeStat.st_ino)
    unlink(gMsgFileName);
}

// Writes the report into the message file of that name, which the run makes or has
// made: a file of the name that was there before (the user's own, a link, a
// device) is left as it was. The file takes the whole report or keeps what it had.
static bool writeMsgFile(const char* name, const std::string& report) {
  struct stat st;
  // A target or source of that name is no message file: the report would take the
  // target's place, or be read back as the report and removed with it.
  if (KvSameTarget(name, OutFileName) || KvSameTarget(name, InFileName)) return false;
  const bool ours = gMsgMade && strcmp(name, gMsgFileName) == 0;
  if (!ours && lstat(name, &st) == 0) return false;
  if (ours && (lstat(name, &st) != 0 || !S_ISREG(st.st_mode))) return false;
  if (KvSafeReplaceFileBytes(name, KvNewFileMode(), report.data(), report.size()).stage != KV_REPLACE_OK) return false;
  if (!ours) removeOutdatedMsgFile();  // one made elsewhere before
  copyBounded(gMsgFileName, sizeof gMsgFileName, name);
  gMsgMade = lstat(name, &gMsgMadeStat) == 0;
  return true;
}

// The notes of a message file the run made and no one will read (the run ended
// with another error, which its report says): said on standard error and the file
// removed, so that no message file of this run is left behind.
static void dropUnreadMsgFile() {
  if (!gMsgMade || gMsgKeptOnly || ErrType == VD_ERR_MSGFILE) return;
  gMsgMade = false;
  char text[kVdMsgTextMax + 64];
  GetErrMsgFileData(text, gMsgFileName);
  if (Display != 0 && gMsgKeptCode == 0 && text[0]) fprintf(stderr, "%s\n", text);
}

// Under the driver (display level 0) an error about a file other than the target (a
// side file, a working file) goes to the driver as a report of its code, which names
// the file and the reason, where the driver would say only the code's text of the
// target.
static void reportFileOfErrorToDriver() {
  if (Display != 0 || ErrType == 0 || ErrType == VD_ERR_MSGFILE || gErrFile.empty() || !gErrReason) return;
  const int code = ErrType;
  const char* what = VdErrText(code);
  const std::string text = std::string(what ? what : "error") + ": " + gErrFile + ": " + strerror(gErrReason) + ".\n";
  ErrType = 0;
  CreateErrMsgFile(unsigned(code), text.c_str(), OutFileName);
  if (ErrType == 0) ErrType = code;
}

void CreateErrMsgFile(unsigned long code, const char* text, const char* path) {
  if (!text) {
    if (gMsgWritten && ErrType == 0) ErrType = VD_ERR_MSGFILE;
    return;
  }
  if ((gMsgFileName[0] && !gMsgWritten) || ErrType != 0) return;
  std::string report = std::to_string(code) + "\n";
  const size_t len = strlen(text);
  report += len == 0 ? std::string("Error Message Unknown") : std::string(text, std::min(len, kVdMsgTextMax));
  char name[kVdPathMax];
  msgFileFor(name, path);
  bool written = writeMsgFile(name, report);
  if (!written) removeOutdatedMsgFile();
  if (!written && ArgC > 6 && ArgV[6][0]) {
    // A folder that takes no new file (a target written in place, a folder that
    // is not there), or a message file of the user's there: the report goes to the
    // temporary directory the driver gave the run, where it looks first.
    std::string inTemp = std::string(ArgV[6]) + "/";
    msgFileFor(name, inTemp.c_str());
    written = writeMsgFile(name, report);
  }
  copyBounded(gMsgFileName, sizeof gMsgFileName, name);
  // The text is kept for the run's own report, should no file take it.
  copyBounded(gMsgKept, sizeof gMsgKept, text[0] ? text : "Error Message Unknown");
  gMsgKeptOnly = !written;
  gMsgKeptCode = code;
  if (code != 0) {
    // Without a message file the code is the run's own status, which the
    // driver names without one.
    ErrType = written ? VD_ERR_MSGFILE : int(code & 0xFF);
    gMsgWritten = 0;
  } else {
    gMsgWritten = 1;
  }
}

void ReportCutSource(const char* where, bool kept) {
  char text[256];
  snprintf(text, sizeof text, "The document is cut short: it ends %s.\n%s\n", where,
           kept ? "The part before the cut was written." : "No text before the cut could be kept.");
  // A note among the run's others: a loss met before the cut keeps its own.
  ReportLoss(text);
}

void ReportStrayGroupEnd(const char* what) {
  // The record just read: its zero, its code, its length byte and argument.
  const long at = Itell() - 3 - long(Control[1]);
  const std::string text = std::string("The stream ends a ") + what + " it never opened at offset " +
                           std::to_string(at) + " (a damaged record before it): the end was read over.\n";
  ReportLoss(text.c_str());
}

void ReportLoss(const char* text, const char* path) {
  if (gLossNotes.find(text) != std::string::npos) return;
  gLossNotes += text;
  // Where the driver looks for it: an input module's beside its source, the
  // others' beside their target.
  if (!path) path = TransType == 'I' ? InFileName : OutFileName;
  CreateErrMsgFile(0, gLossNotes.c_str(), path);
}

void ReportFirstPageHofOfEveryPage(int kind) {
  ReportLoss(kind == 8 ? "A first-page footer was written as a footer of every page: the format has none for the first page alone.\n"
                       : "A first-page header was written as a header of every page: the format has none for the first page alone.\n");
}

void ReportFirstPageHofLeftOut(int kind) {
  ReportLoss(kind == 8 ? "A first-page footer was left out: the format has no place for it beside the document's other footers.\n"
                       : "A first-page header was left out: the format has no place for it beside the document's other headers.\n");
}

void ReportMissingPicture(const char* path) {
  std::string text = std::string("The picture file ") + (path ? path : "") +
                     " is missing: the picture's place was written without it.\n";
  ReportLoss(text.c_str());
}

unsigned long GetErrMsgFileData(char* text, const char* path) {
  strcpy(text, " Unknown: Error File incomplete or not found");
  msgFileFor(gMsgFileName, path);
  FILE* f = openMsgFile(gMsgFileName);
  if (!f) return 0;
  unsigned long code = 0;
  int digits = 0;
  int c = fgetc(f);
  while (c != EOF && c != 0 && c != '\n' && c != '\r' && digits < 8) {
    if (c >= '0' && c <= '9') {
      code = code * 10 + unsigned(c - '0');
      digits++;
    }
    c = fgetc(f);
  }
  while (c != EOF && c != '\n' && c != '\r') c = fgetc(f);  // rest of line 1
  while (c == '\n' || c == '\r') c = fgetc(f);
  size_t n = 0;
  if (c >= 32 && c <= 126) {
    text[n++] = static_cast<char>(c);
    c = fgetc(f);
  } else if (c != EOF && c != 0) {
    c = fgetc(f);
  }
  for (; c != EOF && c != 0 && n < kVdMsgReadMax; c = fgetc(f)) {
    if ((c >= 32 && c <= 126) || c == '\n') {
      text[n++] = static_cast<char>(c);
    } else if (c == '\t') {
      for (int i = 0; i < 3 && n < kVdMsgReadMax; i++) text[n++] = ' ';
    }
  }
  while (n > 0 && static_cast<unsigned char>(text[n - 1]) < 32) n--;
  text[n] = 0;
  fclose(f);
  remove(gMsgFileName);
  return code;
}

void CleanCmdLine() { clearArgs(); }

void SetUpError() {
  signal(SIGTERM, onTerminate);
  signal(SIGINT, onTerminate);
  if (Display <= 1) {
    signal(SIGSEGV, onFatal);
    signal(SIGFPE, onFatal);
    signal(SIGBUS, onFatal);
  }
}

void ExitNow(int status) {
  CleanCmdLine();
  exit(status);
}

// The conversion body of the current run (VdMain's hook).
static int (*gReadInput)() = nullptr;

namespace {

// A document written to standard output must not take the run's messages in:
// while the run writes it there, the messages (printed to standard output
// everywhere) go to standard error, and the document to the file standard output
// was. A target named by a path to that same file (/dev/stdout) is written the
// same way.
class StdoutTarget {
 public:
  StdoutTarget() {
    struct stat named, out;
    const bool unnamed = !OutFileName || !*OutFileName;
    if (!unnamed && !(stat(OutFileName, &named) == 0 && fstat(1, &out) == 0 && named.st_dev == out.st_dev &&
                      named.st_ino == out.st_ino))
      return;
    fflush(stdout);
    const int doc = dup(1);
    if (doc < 0) return;
    saved_ = dup(1);
    FILE* stream = saved_ >= 0 ? fdopen(doc, "w") : nullptr;
    if (!stream || dup2(2, 1) < 0) {
      if (stream) fclose(stream); else close(doc);
      if (saved_ >= 0) close(saved_);
      saved_ = -1;
      return;
    }
    stream_ = stream;
    VdSetStdoutTarget(stream, !unnamed);
  }
  ~StdoutTarget() {
    if (saved_ < 0) return;
    VdSetStdoutTarget(nullptr, false);
    fclose(stream_);
    fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }
  StdoutTarget(const StdoutTarget&) = delete;
  StdoutTarget& operator=(const StdoutTarget&) = delete;

 private:
  int saved_ = -1;
  FILE* stream_ = nullptr;
};

}  // namespace

int tmain() {
  if (Display != 0)
    printf("\nTranslating from %s to %s.\n", nameOr(InFileName, "stdin"), nameOr(OutFileName, "stdout"));
  if (InitIn() != 0 || ErrType) return ErrType;
  if (InitOut() != 0 || ErrType) return ErrType;
  if (gReadInput) gReadInput();
  EndOut();
  return ErrType;
}

void VdResetState() {
  clearArgs();
  VdForgetSideNumbers();
  InFileName = OutFileName = nullptr;
  Display = 1;
  ErrLock = 0;
  ErrType = 0;
  TransType = 'O';
  Progname = OutProg = 0;
  VdTempDir[0] = vdPath[0] = vdErrMsg[0] = 0;
  gMsgFileName[0] = gMsgText[0] = gMsgKept[0] = 0;
  gMsgKeptOnly = false;
  gMsgKeptCode = 0;
  gMsgWritten = 0;
  gMsgMade = false;
  gLossNotes.clear();
  VdForgetNewFile(nullptr);
  gErrReason = 0;
  gSourceCallFailed = false;
  gErrFile.clear();
  gNoteFile.clear();
  gNoteErr = 0;
}

int VdMain(int argc, char** argv, void (*initTran)(), int (*readInput)()) {
  if (KvHelpAsked(argc, argv)) {
    VdPrintUsage(argv[0]);
    return 0;
  }
  if (argc > 1 && argv[1] && strcmp(argv[1], "-v") == 0) {
    printf("Current version is %s\n", kVdVersion);
    return 0;
  }
  int status = storeArgs(argc, argv);
  if (status != 0) {
    CleanCmdLine();
    return status;
  }
  // The command line is positional: a source or target that reads as an option is a
  // mistake, which would otherwise be taken for a file name and fail in silence.
  for (int i = 1; i < ArgC && i <= 2; ++i)
    if (ArgV[i][0] == '-' && ArgV[i][1]) {
      fprintf(stderr, "%s: unknown option %s\n", progName(), ArgV[i]);
      VdPrintUsage(progName(), stderr);
      CleanCmdLine();
      return VD_ERR_ARGS;
    }
  GetPathFileName(vdPath, ArgV[0]);
  if (const char* t = getenv("TMPDIR")) copyBounded(VdTempDir, sizeof VdTempDir, t);
  setenv("TMPDIR", "", 1);
  if (initTran) initTran();
  interpretArgs();
  SetUpError();
  // A target that is the source file would be written over while it is read.
  if (KvSameFile(InFileName, OutFileName)) ReportError(VD_ERR_OVERWRITE);
  // Under the error lock, a source or target that is the lock's report file would
  // take the report in, or be taken for a lock that is on.
  if (ErrLock && (KvSameFile(InFileName, kVdErrLockFile) || KvSameTarget(OutFileName, kVdErrLockFile)))
    ReportError(VD_ERR_OVERWRITE);
  // Any file of the lock's name is the lock, a link that leads nowhere too.
  struct stat lock;
  if (ErrLock && lstat(kVdErrLockFile, &lock) == 0) ReportError(VD_ERR_LOCKED);
  gReadInput = readInput;
  {
    StdoutTarget toStdout;
    if (ErrType == 0) tmain();
    CreateErrMsgFile(0, nullptr, nullptr);
    // A run that failed to write leaves the folders as they were: the side files it
    // made go with the target it did not write, and those of the chain it took in
    // stay. A source that breaks off keeps the pictures made before the break, as a
    // writer keeps its target then.
    if (runFailed() && !sourceFailed() && !VdTargetWritten()) VdRemoveNewFiles();
    else VdRemoveConsumedSideFiles();
    reportFileOfErrorToDriver();
    dropUnreadMsgFile();
    fflush(stdout);
    reportRun();
  }
  status = ErrType;
  CleanCmdLine();
  return status;
}
