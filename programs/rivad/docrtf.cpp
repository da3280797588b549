// docrtf IN [OUT] [-c codepage] [-d display] [-l langdir] [-s suitedir]: a Dedir
// document as an RTF file. Without OUT the output is IN up to its last "." followed
// by ".rtf". Status 0, or 255 after a message on standard error.
#include "kvstart.h"
#include "kvstubs.h"
#include "kvusage.h"
#include "rtfwrite.h"

namespace {
constexpr const char* kUsage =
    "Usage: docrtf <Dedir document> [<RTF file>] [-c <code page>] [-d <display>] [-l <language dir>]\n"
    "              [-s <suite dir>]\n"
    "Without <RTF file> the output is the input up to its last \".\" followed by \".rtf\".\n"
    "The suite directory (-s) and a display are needed for the font cache.\n";
}  // namespace

int main(int argc, char** argv) {
  KvProgramStart();
  KvHelpExit(argc, argv, kUsage);
  KvInstallStandaloneStubs();
  FtrContext* c = FtrCreateContext();
  FtrParseArgs(c, argc, argv, kUsage);
  FtrInit(c);
  FtrWpInput(c);
  FtrWrite(c, c->output);
  FtrTerminate(0);
}
