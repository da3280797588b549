// The "-help" and "--help" check shared by every program.
#include "kvusage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool KvHelpAsked(int argc, char** argv) {
  return argc > 1 && argv[1] && (std::strcmp(argv[1], "-help") == 0 || std::strcmp(argv[1], "--help") == 0);
}

void KvHelpExit(int argc, char** argv, const char* usage) {
  if (!KvHelpAsked(argc, argv)) return;
  std::fputs(usage, stdout);
  std::exit(0);
}
