// Starts the font server: hands the command line to the server's entry in the
// font-service library and exits with its result.
#include <dlfcn.h>

#include <cstdio>

#include "kvstart.h"
#include "kvusage.h"

constexpr char kUsage[] =
    "Usage: fsvlaunch [font server arguments]...\n"
    "Starts the font server of the font-service library with the arguments.\n";

int main(int argc, char** argv) {
  KvProgramStart();
  KvHelpExit(argc, argv, kUsage);
  using Entry = int (*)(int, char**);
  auto entry = reinterpret_cast<Entry>(dlsym(RTLD_DEFAULT, "fsv_main"));
  if (!entry) {
    std::fprintf(stderr, "%s: this font-service library holds no font server (fsv_main)\n", argv[0]);
    return 1;
  }
  return entry(argc, argv);
}
