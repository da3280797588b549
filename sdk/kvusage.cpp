// The "-help" and "--help" check shared by every program, and the word for an
// unknown option.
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

void KvUnknownOptionIgnored(const char* option) { std::fprintf(stderr, "unknown option %s, ignored\n", option); }
