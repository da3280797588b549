// docresave input output: reads a Dedir document and saves it again, in the current
// revision of the format. The exit status is the read's when it fails, else the
// save's; a failed read or save leaves no output file. A text file becomes a Dedir
// document of its lines, but never in its own place, where its text would be lost as
// text; a file that is neither is refused.
#include <cerrno>
#include <cstdio>
#include <string>

#include "kvsafefile.h"
#include "kvstart.h"
#include "kvstubs.h"
#include "kvusage.h"
#include "wpread.h"
#include "wpwrite.h"

constexpr char kUsage[] = "Usage: docresave <input> <output>\n";

int main(int argc, char** argv) {
  KvProgramStart();
  KvHelpExit(argc, argv, kUsage);
  // An option written first is no file to read or replace; the program has none.
  if (argc < 3 || argv[1][0] == '-' || argv[2][0] == '-') {
    std::fputs(kUsage, stderr);
    return 1;
  }
  for (int k = 3; k < argc; ++k)
    if (argv[k][0] == '-') KvUnknownOptionIgnored(argv[k]);
  KvInstallStandaloneStubs();
  WPX* wp = KvStandaloneInstance();
  WpReadInfo info;
  KvReadInputDocument("docresave", argv[1], wp, &info);
  if (info.file.docFormat == 2 && KvSameFile(argv[1], argv[2])) {
    std::fprintf(stderr, "docresave: %s: %s\n", argv[1], "a text file, which rewritten in place would be lost as text");
    return 1;
  }
  std::string message;
  const int status = WpWriteWpDoc2(wp, &info.file, argv[2], 0, false, &message);
  if (status) std::fprintf(stderr, "docresave: %s\n", message.c_str());
  // The process ends here and its memory goes back with it: freeing a large
  // document bead by bead would take a twentieth of the run. The instance stays
  // reachable, so that leak checkers count it as memory still in use.
  static WPX* const document = wp;
  (void)document;
  return KvExitStatus(status);
}
