// The entry of sheetexp: start-up, the command line, the target check, the choice
// of writer, the error file and the exit statuses. Every end of a run leaves through
// SheetsExit up to SheetExpMain, so open files are closed on every path.
#include "sheetexp.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "afileinfo.h"
#include "codepage.h"
#include "expnum.h"
#include "funcs.h"
#include "imputil.h"
#include "kvsafefile.h"
#include "kvusage.h"
#include "ssxinit.h"
#include "strfl.h"
#include "lotwrite.h"
#include "rev2.h"
#include "sylkwrite.h"
#include "xl5model.h"
#include "xlsrec.h"
#include "xlswrite.h"
#include "xlstabs.h"

namespace expo {

int32_t destSS = DEST_NONE;
std::string DumpName, EXname, SYname, ErrorFile;
bool Shell = false, foreign = false, XLSRev4 = false;
int AsciiDelimiter = 9;
char AsciiLayout = 'G';
bool AsciiQuote = false, AsciiTrim = false, AsciiPlain = false;
int linecount = 0;
NumberSymbolsRec Symbols;
const int SSFontSizes[9] = {14, 6, 8, 10, 12, 14, 18, 24, 36};
const char* const DefaultTypefaces[3] = {"Times", "Helvetica", "Courier"};

namespace {

// Set once the run has got as far as writing its error file.
bool exiting = false;

// The per-line reports of the run: how many, and the first one.
struct LineReports {
  int count = 0;
  int line = 0, row = 0, column = 0;
  std::string text;
} reports;

// The error file's text of a run that skipped lines: the count and the first line,
// with a "%d" of its message filled with that line's number.
std::string reportSummary() {
  std::string first = reports.text;
  if (const size_t at = first.find("%d"); at != std::string::npos) first.replace(at, 2, std::to_string(reports.line));
  char head[400];
  getStr(27885, head, sizeof head);
  char text[1000];
  std::snprintf(text, sizeof text, "%s: %d, the first on line %d (row %d, column %d): %s", head, reports.count,
                reports.line, reports.row, reports.column, first.c_str());
  return text;
}

void onSignal(int) {
  static const char text[] = "sheetexp: Unrecoverable Error\n";
  ssize_t ignored = write(2, text, sizeof text - 1);
  (void)ignored;
  _exit(1);
}

void fatalFromHelpers(int code, const char* text) { EXIT_Errno(code, text); }

// The option's argument: the rest of the word, else the next word.
const char* argumentOf(int argc, char** argv, int* i, const char* rest) {
  if (*rest) return rest;
  if (*i + 1 < argc) return argv[++*i];
  return "";
}

void readOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* word = argv[i];
    if (word[0] != '-' || !word[1]) EXIT_Errno(28684, nullptr);
    const char option = word[1];
    const char* rest = word + 2;
    switch (option) {
      case 'a': DumpName = argumentOf(argc, argv, &i, rest); break;
      case 's':
        SYname = argumentOf(argc, argv, &i, rest);
        destSS = DEST_SYLK;
        break;
      case 'd':
        EXname = argumentOf(argc, argv, &i, rest);
        destSS = DEST_DIF;
        break;
      case 'l':
      case '1':
        EXname = argumentOf(argc, argv, &i, rest);
        destSS = DEST_WK1;
        break;
      case '3':
        EXname = argumentOf(argc, argv, &i, rest);
        destSS = DEST_WK3;
        break;
      case 'x': {
        const char* a = argumentOf(argc, argv, &i, rest);
        if (!*a) break;
        destSS = a[0] == '5' ? DEST_XL5 : DEST_XLS;
        XLSRev4 = a[0] == '4';
        EXname = a[1] ? a + 1 : argumentOf(argc, argv, &i, "");
        break;
      }
      case 'r': {
        const char* a = argumentOf(argc, argv, &i, rest);
        if (a[0] != '2') break;
        destSS = DEST_REV2;
        EXname = a[1] ? a + 1 : argumentOf(argc, argv, &i, "");
        break;
      }
      case 'A':
        EXname = argumentOf(argc, argv, &i, rest);
        destSS = DEST_ASCII;
        break;
      case 'V':
        EXname = argumentOf(argc, argv, &i, rest);
        destSS = DEST_ASCII;
        AsciiDelimiter = ',';
        break;
      case 'D': {
        const int code = std::atoi(argumentOf(argc, argv, &i, rest));
        AsciiDelimiter = (code == 0 || code == 1 || code == 8 || code == 127) ? 9 : code & 0xFF;
        destSS = DEST_ASCII;
        break;
      }
      case 'C': AsciiLayout = 'C'; break;
      case 'R': AsciiLayout = 'R'; break;
      case 'Q': AsciiQuote = true; break;
      case 'T': AsciiTrim = true; break;
      case 'U': AsciiPlain = true; break;
      case 'g': foreign = true; break;
      case 'L': Shell = true; break;
      case 'E': ErrorFile = argumentOf(argc, argv, &i, rest); break;
      case 'X': KvStrflName = argumentOf(argc, argv, &i, rest); break;
      case 'f': {
        const char* a = argumentOf(argc, argv, &i, rest);
        if (a[0] == 'd') RuveCorvexDir = a[1] ? a + 1 : argumentOf(argc, argv, &i, "");
        break;
      }
      default: EXIT_Errno(28684, nullptr);
    }
  }
}

// Why the dump is none to convert (a folder, an empty file, a file of another kind),
// or nothing. A dump that does not open is left to the open that says so.
std::string dumpRefusal(const std::string& name) {
  // Its first line is read here and again by the reader: a pipe would lose it.
  if (KvInputRefusal(name.c_str(), true) == KV_NOT_REGULAR) return kKvNotRegularFile;
  FILE* f = std::fopen(name.c_str(), "r");
  if (!f) return "";
  struct stat st {};
  char line[A_HEADER_LINE_SIZE + 2] = "";
  errno = 0;
  const bool folder = fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode);
  const bool read = !folder && std::fgets(line, sizeof line, f);
  const int err = errno;
  std::fclose(f);
  if (folder) return std::strerror(EISDIR);
  if (!read && err) return std::strerror(err);
  if (!read) return "an empty file, not a spreadsheet dump";
  AFileInfo info{};
  // A header of another kind (a Dedir document, a drawing), or none, is no dump; one
  // of a kind the header does not tell (a revision-2 archive's) is left to the reader.
  const int header = AFileInfoFromHeader(line, &info);
  const bool headed = header == 0 || header == A_HDR_NEWER;
  if (std::strncmp(line, "Spreadsheet Dump", 16) != 0 &&
      (!headed || (info.docType != A_DOC_SPREADSHEETS && info.docType != A_DOC_UNKNOWN)))
    return "not a spreadsheet dump";
  return "";
}

void reserveFormulaWords() {
  static SSX* ctx = nullptr;
  if (!ctx) ctx = initSS(0);
  SSgetRsvdNames(ctx, 0);
}

}  // namespace

void InitSymbols() { Symbols = NumberSymbolsRec{}; }

void EXIT_Errno(int code, const char* text) {
  // A run that ends well but left lines out says so.
  std::string summary;
  if (code == 0 && !text && reports.count > 0) {
    summary = reportSummary();
    code = 27885;
    text = summary.c_str();
  }
  char message[1200] = "";
  if (text) std::snprintf(message, sizeof message, "%s", text);
  else if (code != 0) getStr(code, message, sizeof message);
  if (!ErrorFile.empty()) {
    // The error file replaces an old one whole, or stays as it was; one that cannot
    // be written is named with the system's reason, and its message said here.
    // A finished target takes its place with it: should either fail, both stay as
    // they were.
    std::string report = std::to_string(code) + "\n";
    if (code != 0 || text) report += message;
    KvSafeWriter* finished = PendingTarget();
    KvSafeWriter errors;
    KvReplaceResult r = KvSafeBegin(ErrorFile, KvTargetMode(ErrorFile), &errors);
    size_t failedAt = 0;
    if (r.stage == KV_REPLACE_OK) {
      std::fwrite(report.data(), 1, report.size(), errors.stream);
      KvSafeWriter* const both[] = {&errors, finished};
      r = KvSafeCommitAll(both, finished ? 2 : 1, &failedAt);
    }
    if (r.stage != KV_REPLACE_OK && failedAt == 1) {
      DropTarget();
      TargetFailed(r.err);
    }
    if (r.stage != KV_REPLACE_OK) {
      DropTarget();
      std::fprintf(stderr, "sheetexp: %s: %s\n", ErrorFile.c_str(), std::strerror(r.err ? r.err : EIO));
      if (code != 0 || text) std::fprintf(stderr, "sheetexp: %s\n", message);
      exiting = true;
      throw SheetsExit{code ? code & 0xFF : 1};
    }
  }
  if (Shell && (code != 0 || text)) std::printf("%s\n", message);
  std::fflush(stdout);
  exiting = true;
  if (ErrorFile.empty() && code != 0) {
    std::fprintf(stderr, "sheetexp: %s\n", message);
    throw SheetsExit{1};
  }
  throw SheetsExit{0};
}

void Ermsg(const char* text, int line, int row, int column) {
  if (reports.count++ == 0) reports = LineReports{1, line, row, column, text ? text : ""};
  if (!Shell || destSS == DEST_SYLK) return;
  std::printf("Error: %s,line=%d,row=%d,col=%d\n", text, line, row, column);
}

void ResetExport() {
  destSS = DEST_NONE;
  DumpName.clear();
  EXname.clear();
  SYname.clear();
  ErrorFile.clear();
  Shell = foreign = XLSRev4 = false;
  AsciiDelimiter = 9;
  AsciiLayout = 'G';
  AsciiQuote = AsciiTrim = AsciiPlain = false;
  linecount = 0;
  HeadShFormList.clear();
  NamedRanges.clear();
  LaterSheetNames.clear();
  ForgetErrorStates();
  reports = LineReports{};
  exiting = false;
  xlsExcel5 = false;
  xlsFP = nullptr;
  xlsStream = nullptr;
  XlsDefNumStyle = 0;
}

// Its options, as readOptions takes them: a value glued to its letter or the next word.
constexpr char kUsage[] =
    "Usage: sheetexp -a<dump file> <target option> [-E<error file>] [-X<message file>] [-fd<suite dir>] [-L]\n"
    "Targets (the last one given counts):\n"
    "  -s<file>      SYLK with formulas\n"
    "  -d<file>      DIF\n"
    "  -l<file>      Lotus WK1 with formulas (also -1)\n"
    "  -3<file>      Lotus WK3 with formulas\n"
    "  -x<r><file>   Excel: r 5 an Excel 5 workbook, 4 a BIFF4 worksheet, else BIFF3\n"
    "  -r2<file>     the dump in revision 2\n"
    "  -A<file>      delimited text, tab-separated unless -D says otherwise\n"
    "  -V<file>      delimited text, comma-separated\n"
    "Delimited text:\n"
    "  -D<code>      the delimiter's character code (decimal)\n"
    "  -C            one cell a line           -R  all rows on one line\n"
    "  -Q            texts in double quotes    -T  texts trimmed\n"
    "  -U            plain numbers             -g  foreign numbers (\",\" for \".\")\n"
    "  -L            messages also on standard output\n";

int SheetExpMain(int argc, char** argv) {
  KvHelpExit(argc, argv, kUsage);
  try {
    ResetExport();
    std::signal(SIGFPE, onSignal);
    InitSymbols();
    SheetsFatal = fatalFromHelpers;
    // The spreadsheet gives no message file: texts then read "...code N...".
    KvStrflOptional = true;
    readOptions(argc, argv);
    const std::string& target = destSS == DEST_SYLK ? SYname : EXname;
    if (target.empty()) {
      std::fputs(kUsage, stderr);
      return 1;
    }
    // The target and the error file are written while the dump is read: as the
    // unwritable target, a refusal writes no error file.
    const std::string* outputs[] = {&target, &ErrorFile};
    for (const std::string* out : outputs)
      if (KvSameFile(DumpName.c_str(), out->c_str())) {
        std::fprintf(stderr, "%s: %s\n", out->c_str(), kKvOutputIsInput);
        return 255;
      }
    // The error file written over the target would leave a code where the
    // conversion was, and the old target gone.
    if (KvSameTarget(target.c_str(), ErrorFile.c_str())) {
      std::fprintf(stderr, "%s: %s\n", ErrorFile.c_str(), kKvOutputTwice);
      return 255;
    }
    if (const int err = KvOutputRefusal(target.c_str())) {
      std::fprintf(stderr, "%s: %s\n", target.c_str(), std::strerror(err));
      return 255;
    }
    if (const std::string refused = dumpRefusal(DumpName); !refused.empty())
      EXIT_Errno(27878, (DumpName + ": " + refused).c_str());
    reserveFormulaWords();
    if (destSS == DEST_REV2) Rev3ToRev2(DumpName.c_str(), EXname.c_str());
    FILE* dump = std::fopen(DumpName.c_str(), "r");
    if (!dump) {
      char format[400], text[1400];
      getStr(27878, format, sizeof format);
      std::string f = format;
      const size_t at = f.find("%s");
      std::snprintf(text, sizeof text, "%s", at == std::string::npos ? (f + " " + DumpName).c_str()
                                                                    : f.replace(at, 2, DumpName).c_str());
      EXIT_Errno(27878, text);
    }
    struct Closer {
      FILE* f;
      ~Closer() { std::fclose(f); }
    } closer{dump};
    switch (destSS) {
      case DEST_SYLK: SYoutID(); break;
      case DEST_WK1: break;  // opened by the settings block
      case DEST_WK3: break;  // opened by the settings block
      case DEST_XLS:
        XlsBOF(EXname.c_str());
        KvToXLSInit();
        break;
      case DEST_XL5: KvToXL5(dump, EXname.c_str());
      case DEST_DIF: DIFtitle(EXname.c_str()); break;
      case DEST_ASCII:
        asciiFP = OpenTarget(EXname.c_str());
        break;
      default: break;
    }
    RunConversionLoop(dump);
  } catch (const SheetsExit& e) {
    // A run that did not finish leaves the target as it was.
    DropTarget(asciiFP);
    SYclose();
    LOTclose();
    XlsClose();
    DIFclose();
    DropTarget();
    endCell();
    return e.code;
  }
}

}  // namespace expo
