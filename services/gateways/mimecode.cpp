// mimecode [-q] [-b] [-p] [file name]: encodes the file (or standard input) for a
// MIME message body on standard output, as base64 (the default, -b) or as
// quoted-printable (-q); -p hands the base64 encoder its portable-newline flag.
// Later options and names override earlier ones.
#include <cstdio>

#include "kvstart.h"
#include "metamail.h"
#include "kvusage.h"

constexpr char kUsage[] = "Usage: mimecode [-q] [-b] [-p] [file name]\n";

int main(int argc, char** argv) {
  KvProgramStart();
  KvHelpExit(argc, argv, kUsage);
  bool quoted = false;
  bool portable = false;
  const char* name = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] != '-') {
      name = arg;
    } else if (arg[1] == 'b' && arg[2] == '\0') {
      quoted = false;
    } else if (arg[1] == 'q' && arg[2] == '\0') {
      quoted = true;
    } else if (arg[1] == 'p' && arg[2] == '\0') {
      portable = true;
    } else {
      std::fputs(kUsage, stderr);
      return -1;
    }
  }
  FILE* in = stdin;
  if (name && !(in = std::fopen(name, "rb"))) {
    std::perror(name);
    return -1;
  }
  int r = quoted ? toqp(in, stdout) : to64(in, stdout, portable);
  if (r != 0) {
    std::perror("mimecode");
    return -1;
  }
  return 0;
}
