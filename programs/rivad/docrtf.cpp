// docrtf IN [OUT] [-c codepage] [-d display] [-l langdir] [-s suitedir]: a Dedir
// document as an RTF file. Without OUT the output is IN up to its last "." followed
// by ".rtf". Status 0, or 255 after a message on standard error.
#include "kvstubs.h"
#include "rtfwrite.h"

int main(int argc, char** argv) {
  KvInstallStandaloneStubs();
  FtrContext* c = FtrCreateContext();
  FtrParseArgs(c, argc, argv);
  FtrInit(c);
  FtrWpInput(c);
  FtrWrite(c, c->output);
  FtrTerminate(0);
}
