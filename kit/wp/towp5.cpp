// towp5: the conversion kit's output module that writes a WordPerfect 5.0 or 5.1
// document from an intermediate stream. The module argument "51" selects 5.1,
// anything else 5.0; a leading "W" writes the graphics only.
#include "kvstart.h"
#include "vdkit.h"
#include "wp5.h"

void InitTran() { TransType = 'O'; }

int main(int argc, char** argv) {
  KvProgramStart();
  return VdMain(argc, argv, InitTran, Owp5ReadInput);
}
