// dirrun: runs a program from its own directory. "dirrun [-o FILE]... PROGRAM
// [ARGUMENT...]" changes to PROGRAM's directory, creates (empties) the output
// file, runs ./PROGRAM with the arguments and exits with its exit code.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "kvstart.h"
#include "kvusage.h"
#include "shcmd.h"

constexpr char kUsage[] = "Usage: dirrun [-o file]... program [argument...]\n";

int main(int argc, char** argv) {
  KvProgramStart();
  KvHelpExit(argc, argv, kUsage);
  const char* output = nullptr;
  int i = 1;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "-o") != 0) break;
    if (i + 1 >= argc) {
      std::fprintf(stderr, "dirrun: No argument follows \"-o\"");
      return 255;
    }
    output = argv[++i];
  }
  if (i >= argc) {
    std::fputs(kUsage, stderr);
    return 255;
  }
  std::string program = argv[i++];
  size_t slash = program.rfind('/');
  if (slash != std::string::npos) {
    std::string directory = slash == 0 ? "/" : program.substr(0, slash);
    if (chdir(directory.c_str()) != 0) {
      std::fprintf(stderr, "%s: %s\n", directory.c_str(), std::strerror(errno));
      return 255;
    }
    program = program.substr(slash + 1);
  }
  // The arguments go to the program as they are, one word each, so blanks and
  // quotes inside them reach it unchanged.
  std::vector<std::string> args{"./" + program};
  for (; i < argc; ++i) {
    args.push_back(argv[i]);
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) output = argv[i + 1];
  }
  if (output) {
    FILE* f = std::fopen(output, "w");
    if (!f) {
      std::fprintf(stderr, "%s: %s\n", output, std::strerror(errno));
      return 255;
    }
    std::fclose(f);
  }
  return ShcmdExitCode(ShcmdRun(args));
}
