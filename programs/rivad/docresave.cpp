// docresave input output: reads a Dedir document and saves it again, in the current
// revision of the format. The exit status is the read's when it fails, else the
// save's; a failed read or save leaves no output file.
#include <cerrno>
#include <cstdio>
#include <string>

#include "kvstubs.h"
#include "kvusage.h"
#include "wpread.h"
#include "wpwrite.h"

constexpr char kUsage[] = "Usage: docresave <input> <output>\n";

int main(int argc, char** argv) {
  KvHelpExit(argc, argv, kUsage);
  if (argc < 3) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  KvInstallStandaloneStubs();
  WPX* wp = KvStandaloneInstance();
  WpReadInfo info;
  KvReadInputDocument("docresave", argv[1], wp, &info);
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
