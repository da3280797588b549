// plaindoc [options] input [output]: a plain-text file into a Dedir document (the
// default), or with -o a Dedir document into plain text. Options, by their letter in
// either case: -c file (code page), -f<name> and -s<n> (font name and size), -i
// (import), -l[<n>] (lines mode; with a number the export line length), -o (export),
// -p (paragraphs mode), -t file (template document for import).
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kvsafefile.h"
#include "kvstart.h"
#include "kvstubs.h"
#include "kvusage.h"
#include "macheader.h"
#include "plaintext.h"
#include "wpcompile.h"
#include "wpcodepage.h"
#include "wpnumber.h"
#include "wpread.h"
#include "wpsavevars.h"
#include "wpwrite.h"
#include "xlt.h"

namespace {

std::string AscInputFile, AscOutputFile, AscTemplateFile, AscCodePageFile;
int AscExport = 0;
int AscParas = 0;
int AscExportLineLength = 72;
std::string AscFontname = "Courier";
int AscFontSize = 12;
FILE* AscFp = nullptr;

constexpr int kFailed = 255;

[[noreturn]] void fatal(const char* message, int line) {
  std::fprintf(stderr, XLT("error: %s [line %d: %s]\n"), XLT(message), line, __FILE_NAME__);
  std::exit(kFailed);
}

[[noreturn]] void cannot(const std::string& path, const char* message) {
  std::fprintf(stderr, "%s: %s\n", path.c_str(), XLT(message));
  std::exit(kFailed);
}

void readArgs(int argc, char** argv) {
  char modeOption = 0;  // the last of -l and -p
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (a[0] != '-') {
      if (files == 0) AscInputFile = a;
      else if (files == 1) AscOutputFile = a;
      ++files;
      continue;
    }
    switch (std::tolower(static_cast<unsigned char>(a[1]))) {
      case 'c':
        if (i + 1 < argc) AscCodePageFile = argv[++i];
        break;
      case 'f': AscFontname = a + 2; break;
      case 'i': AscExport = 0; break;
      case 'l':
        modeOption = 'l';
        if (a[2]) AscExportLineLength = std::atoi(a + 2);
        break;
      case 'o': AscExport = 1; break;
      case 'p': modeOption = 'p'; break;
      case 's': AscFontSize = std::atoi(a + 2); break;
      case 't':
        if (i + 1 < argc) AscTemplateFile = argv[++i];
        break;
      default: KvUnknownOptionIgnored(a); break;
    }
  }
  if (AscExport) AscParas = modeOption == 'p' ? 0 : 1;
  else AscParas = modeOption == 'p' ? 1 : 0;
  if (AscExportLineLength < 1) AscExportLineLength = 72;
  AscFontSize = AscNormalFontSize(AscFontSize);
}

// Reads a Dedir document: a missing file, one that does not open (with the system's
// reason) or one that does not read as a document gives the message and status 255;
// any other failure ends the program as the host stops would.
void readDocument(WPX* wp, const std::string& path, WpReadInfo* info, const char* message) {
  const int status = WpReadDocFile(path.c_str(), wp, info);
  if (status == ENOENT || status == WP_FILE_MISSING) cannot(path, message ? message : "No such file or directory");
  if (status == WP_READ_FAILED) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), message ? XLT(message) : info->errorText.c_str());
    std::exit(kFailed);
  }
  if (const char* reason = KvSystemReason(status)) cannot(path, reason);
  if (status) KvStubCalled("ErrnoErr");
  if (info->file.docFormat == 2 && !info->file.notTextFile.empty()) cannot(path, kWpNotDocumentNorText);
}

int import(WPX* wp) {
  // The start of the text is read for a Macintosh header and read again when there
  // is none: a pipe would lose it.
  int refusal = 0;
  AscFp = KvOpenInput(AscInputFile.c_str(), true, &refusal);
  if (!AscFp) cannot(AscInputFile, KvRefusalText(refusal));
  SkipMacHeader(AscFp);
  WpReadInfo info;
  if (!AscTemplateFile.empty()) readDocument(wp, AscTemplateFile, &info, "Problem reading template document");
  else WpMinimumDoc(wp, &info);
  WpSetCreationVars(wp, AscParas ? "Corvex ASCII Paragraphs import filter" : "Corvex ASCII Lines import filter",
                    WP_APP_NUMBER);
  info.file.filePath = AscOutputFile;
  std::string message;
  // The text goes through the save as it is read: memory does not grow with it.
  // The save's message names the file and the system's reason.
  if (AscImportTextToFile(wp, AscFp, AscParas != 0, &info.file, AscOutputFile.c_str(), &message)) {
    if (message.empty()) fatal("WP file creation failed", __LINE__);
    std::fprintf(stderr, "plaindoc: %s\n", message.c_str());
    std::exit(kFailed);
  }
  std::fclose(AscFp);
  return 0;
}

int exportText(WPX* wp) {
  WpReadInfo info;
  readDocument(wp, AscInputFile, &info, nullptr);
  WpCompileAllFields(wp);
  const int outdated = WpEvaluateListLabels(wp);
  // The text goes to a new file that takes the output's place only when it is whole.
  AscFp = KvBeginOutput(AscOutputFile);
  if (!AscFp) cannot(AscOutputFile, std::strerror(errno));
  const AscExportLosses lost = AscExportText(wp, AscFp, AscParas != 0, AscExportLineLength);
  if (int err = KvCommitOutput()) cannot(AscOutputFile, std::strerror(err));
  if (lost.euros)
    std::fprintf(stderr, XLT("plaindoc: the output's character set has no euro sign: %d written as \"?\"\n"),
                 lost.euros);
  if (lost.symbols)
    std::fprintf(stderr,
                 XLT("plaindoc: %d characters of the Symbol face have no form in the output's character set: "
                     "written as \"?\"\n"),
                 lost.symbols);
  KvNoteLosses("plaindoc", {{lost.equations, "equations"}, {lost.pictures, "pictures"}, {lost.notes, "note texts"},
                            {KvCountHeadersFooters(wp), kKvHeadersFooters}, {outdated, kKvOutdatedFields}});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  KvProgramStart();
  // Without an output name the output sits beside the input: the usage says which
  // file that is, since a file of that name is replaced.
  const char* usage = XLT("Usage: plaindoc <infile> [<outfile>] [-c <CodePage>]\n"
                   "  -o         export: a Dedir document <infile> into plain text\n"
                   "             (without -o: import, plain text <infile> into a Dedir document)\n"
                   "  -p         paragraphs: import joins lines up to an empty line into one\n"
                   "             paragraph; export writes each paragraph on one line\n"
                   "  -l[<n>]    lines: import makes each line a paragraph (the default);\n"
                   "             export wraps paragraphs into lines of <n> columns (72)\n"
                   "  -c <file>  code-page file      -t <file>  template document for import\n"
                   "Without <outfile>, import writes <infile> up to its last \".\" followed by \".kw\",\n"
                   "and export writes <infile> up to its last \".\"; a file of that name is replaced,\n"
                   "unless it is <infile> itself.\n");
  KvHelpExit(argc, argv, usage);
  if (argc < 2) {
    std::fputs(usage, stderr);
    return kFailed;
  }
  KvInstallStandaloneStubs();
  WPX* wp = KvStandaloneInstance();
  readArgs(argc, argv);
  if (AscInputFile.empty()) fatal("No input file specified", __LINE__);
  if (AscOutputFile.empty()) AscOutputFile = AscOutputName(AscInputFile, AscExport != 0);
  if (KvSameFile(AscInputFile.c_str(), AscOutputFile.c_str())) cannot(AscOutputFile, kKvOutputIsInput);
  WpReadCodePageFile(AscCodePageFile.empty() ? nullptr : AscCodePageFile.c_str());
  // The document goes with the process: taking it apart bead by bead first would
  // cost a large import a quarter of its time.
  static WPX* const document = wp;
  (void)document;
  return AscExport ? exportText(wp) : import(wp);
}
