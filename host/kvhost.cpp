// kvhost: the stand-in host program. Its command line goes to the host's main
// entry, which kvmainrun also calls; see kvhostmain.cpp for what it does.
#include "kvdisplaypart.h"
#include "kvhostmain.h"
#include "kvstart.h"

int main(int argc, char** argv) {
  KvProgramStart();
  KvSetModuleCallMain(KvDisplayPartModuleCallMain);
  return kvmain(argc, argv);
}
