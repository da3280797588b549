// kvhost: the stand-in host program. Its command line goes to the host's main
// entry, which kvmainrun also calls; see kvhostmain.cpp for what it does.
#include "kvhostmain.h"
#include "kvmodcall.h"

int main(int argc, char** argv) {
  KvSetModuleCallMain(KvModuleCallMain);
  return kvmain(argc, argv);
}
