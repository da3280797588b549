// towp6: the conversion kit's output module that writes a WordPerfect 6 document
// from an intermediate stream. The output manager reads the stream and calls the
// writer's callbacks; the module argument is a version number (default 61), with
// a leading "W" for graphics written only as WPG 2 side files.
#include "towp6.h"
#include "kvstart.h"
#include "vdkit.h"

void InitTran() { TransType = 'O'; }

int main(int argc, char** argv) {
  KvProgramStart();
  return OmMain(argc, argv, InitTran, Towp6Module());
}
