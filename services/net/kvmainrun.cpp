// kvmainrun: hands its command line to the host's main entry and exits with
// what that returns.
#include "kvhostmain.h"
#include "kvmodcall.h"

int main(int argc, char** argv) {
  KvSetModuleCallMain(KvModuleCallMain);
  return kvmain(argc, argv);
}
