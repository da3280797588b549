// kvmainrun: hands its command line to the host's main entry and exits with
// what that returns.
#include "kvhostmain.h"

int main(int argc, char** argv) { return kvmain(argc, argv); }
