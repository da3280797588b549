// tokv4: the conversion kit's output module that writes a Dedir text document
// from an intermediate stream. The output manager reads the stream and calls the
// writer's callbacks; the module argument is a version number (default 420),
// with a leading "g" for graphics written only as separate side files.
#include "tokv4.h"
#include "kvstart.h"
#include "vdkit.h"

void InitTran() { TransType = 'O'; }

int main(int argc, char** argv) {
  KvProgramStart();
  return OmMain(argc, argv, InitTran, Tokv4Module());
}
