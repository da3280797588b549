// xmldoc input output [-t template] [-s]: reads a Dedir XML file into a Dedir
// document, built on a template or on the minimal document, and writes it. Content
// errors are reported and skipped; an input that does not open, or that fails
// before its first element, ends the run with nothing written; one that is cut or
// breaks later is reported, what was built is still written, and the status is 1. The options may stand before the files.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "kvsafefile.h"
#include "kvstart.h"
#include "kvstubs.h"
#include "kvusage.h"
#include "wpattrs.h"
#include "wpread.h"
#include "wpwrite.h"
#include "xmlread.h"

namespace {

struct Run {
  std::string input, output, templ;
  bool strict = false;
} X;

void report(const char* format, const char* arg) {
  std::fprintf(stderr, "%s: ", "xmlread");
  std::fprintf(stderr, format, arg);
  std::fputc('\n', stderr);
}

constexpr char kUsage[] = "Usage: xmldoc <xml_file_in> <wp_file_out> [-t tmpl_doc]\n";

void processArgs(int argc, char** argv) {
  KvHelpExit(argc, argv, kUsage);
  // The options may come before the files too: a word that starts with "-" is never
  // taken as the input or the output, which a mistyped option would then replace.
  int files = 0;
  for (int k = 1; k < argc; ++k) {
    if (!std::strcmp(argv[k], "-t") || !std::strcmp(argv[k], "-T")) {
      if (k + 1 >= argc || !*argv[k + 1]) {
        std::fprintf(stderr, "%s: %s\n", "xmlread", "Missing template doc after -t");
        continue;
      }
      X.templ = argv[++k];
    } else if (!std::strcmp(argv[k], "-s") || !std::strcmp(argv[k], "-S")) {
      X.strict = true;
    } else if (argv[k][0] == '-' && argv[k][1]) {
      KvUnknownOptionIgnored(argv[k]);
    } else if (files++ == 0) {
      X.input = argv[k];
    } else if (files == 2) {
      X.output = argv[k];
    }
  }
  if (files < 2) {
    std::fputs(kUsage, stderr);
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  KvProgramStart();
  processArgs(argc, argv);
  KvInstallStandaloneStubs();
  WPX* wp = KvStandaloneInstance();
  // The document goes with the process, whichever way the run ends.
  static WPX* const document = wp;
  (void)document;
  // An input that cannot be read (missing, a folder) ends the run before anything
  // is written. It is only tested here: a FIFO is opened once, by the read.
  if (const int refusal = KvInputRefusal(X.input.c_str())) {
    report("Can't open input file :%s", (X.input + ": " + KvRefusalText(refusal)).c_str());
    return 1;
  }
  WpReadInfo info;
  if (X.templ.empty() || WpReadDocFile(X.templ.c_str(), wp, &info) != 0) {
    if (!X.templ.empty()) report("Error encountered reading template document: %s", X.templ.c_str());
    WpReadInfo fresh;
    WpMinimumDoc(wp, &fresh);
    info = fresh;
  }
  if (KvSameFile(X.input.c_str(), X.output.c_str())) {
    report("%s", (X.output + ": " + kKvOutputIsInput).c_str());
    return 1;
  }
  info.file.filePath = X.output;
  bool began = false;
  const int status = XmlinReadFile(wp, X.input.c_str(), X.strict, &began) ? 0 : 1;
  // What was built of a file cut short is written; a file that held no element at
  // all (a Dedir document, a picture) is no XML of a document, and the output, which
  // may be the very file its user meant as the input, stays as it was.
  if (!began) return 1;
  // A file cut short leaves the skeleton's closing paragraph and section to end
  // what it began.
  if (status == 0) XmlinPostprocess(wp);
  // The document goes to a new file that takes the output's place when it is whole:
  // a run that fails on the way leaves the old output as it was.
  std::string message;
  errno = 0;
  if (WpWriteWpDoc2(wp, &info.file, X.output.c_str(), 0, false, &message)) {
    report("Error encountered creating output document: %s", message.c_str());
    return 1;
  }
  return status;
}
