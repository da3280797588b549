// kvmainrun: hands its command line to the host's main entry and exits with
// what that returns.
#include "kvdisplaypart.h"
#include "kvhostmain.h"
#include "kvstart.h"

int main(int argc, char** argv) {
  KvProgramStart();
  KvSetModuleCallMain(KvDisplayPartModuleCallMain);
  return kvmain(argc, argv);
}
