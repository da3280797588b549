// xmldoc input output [-t template] [-s]: reads a Dedir XML file into a Dedir
// document, built on a template or on the minimal document, and writes it. Content
// errors are reported and skipped; a file that cannot be read or parsed is
// reported, what was built is still written, and the status is 1.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kvsafefile.h"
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
  if (argc < 3) {
    std::fputs(kUsage, stderr);
    std::exit(1);
  }
  X.input = argv[1];
  X.output = argv[2];
  for (int k = 3; k < argc; ++k) {
    if (!std::strcmp(argv[k], "-t") || !std::strcmp(argv[k], "-T")) {
      if (k + 1 >= argc || !*argv[k + 1]) {
        std::fprintf(stderr, "%s: %s\n", "xmlread", "Missing template doc after -t");
        continue;
      }
      X.templ = argv[++k];
    } else if (!std::strcmp(argv[k], "-s") || !std::strcmp(argv[k], "-S")) {
      X.strict = true;
    } else if (argv[k][0] == '-') {
      KvUnknownOptionIgnored(argv[k]);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  processArgs(argc, argv);
  KvInstallStandaloneStubs();
  WPX* wp = KvStandaloneInstance();
  int status = 0;
  int fd = open(X.input.c_str(), O_RDONLY);
  if (fd < 0) {
    report("Can't open input file :%s", X.input.c_str());
    status = 1;
  } else {
    close(fd);
  }
  WpReadInfo info;
  if (X.templ.empty() || WpReadDocFile(X.templ.c_str(), wp, &info) != 0) {
    if (!X.templ.empty()) report("Error encountered reading template document: %s", X.templ.c_str());
    WpReadInfo fresh;
    WpMinimumDoc(wp, &fresh);
    info = fresh;
  }
  // Opening the output empties it: the input must not be that file.
  if (KvSameFile(X.input.c_str(), X.output.c_str())) {
    report("%s", (X.output + ": " + kKvOutputIsInput).c_str());
    return 1;
  }
  FILE* out = std::fopen(X.output.c_str(), "w");
  if (!out) {
    report("Can't open output file: %s", X.output.c_str());
    status = 1;
  } else {
    std::fclose(out);
  }
  info.file.filePath = X.output;
  if (status == 0 && !XmlinReadFile(wp, X.input.c_str(), X.strict)) status = 1;
  // A file cut short leaves the skeleton's closing paragraph and section to end
  // what it began.
  if (status == 0) XmlinPostprocess(wp);
  std::string message;
  if (WpWriteWpDoc2(wp, &info.file, X.output.c_str(), 0, false, &message)) {
    report("Error encountered creating output document: %s", message.c_str());
    status = 1;
  }
  // The document goes with the process.
  static WPX* const document = wp;
  (void)document;
  return status;
}
