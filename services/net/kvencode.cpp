// kvencode: writes a file (or standard input) in the uuencode format, with a blank
// for the six-bit value 0. "kvencode [infile] remotefile"; the begin line carries
// the input's permission bits and the remote name.
#include <cstdio>
#include <sys/stat.h>

#include "kvstart.h"
#include "kvusage.h"

namespace {

// Each six-bit value travels as itself plus 32, so 0 is a blank.
char Encode(int v) { return char((v & 63) + 32); }

}  // namespace

constexpr char kUsage[] = "Usage: kvencode [infile] remotefile\n";

int main(int argc, char** argv) {
  KvProgramStart();
  KvHelpExit(argc, argv, kUsage);
  if (argc != 2 && argc != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  FILE* in = stdin;
  if (argc == 3) {
    in = std::fopen(argv[1], "rb");
    if (!in) {
      std::perror(argv[1]);
      return 1;
    }
  }
  struct stat st;
  unsigned mode = fstat(fileno(in), &st) == 0 ? unsigned(st.st_mode) & 0777 : 0644;
  std::printf("begin %o %s\n", mode, argc == 3 ? argv[2] : argv[1]);
  // 45 bytes per line: the count character and 60 characters of data.
  unsigned char block[45];
  for (;;) {
    size_t n = std::fread(block, 1, sizeof block, in);
    std::putchar(Encode(int(n)));
    for (size_t i = 0; i < n; i += 3) {
      unsigned char b0 = block[i];
      unsigned char b1 = i + 1 < n ? block[i + 1] : 0;
      unsigned char b2 = i + 2 < n ? block[i + 2] : 0;
      std::putchar(Encode(b0 >> 2));
      std::putchar(Encode((b0 << 4) | (b1 >> 4)));
      std::putchar(Encode((b1 << 2) | (b2 >> 6)));
      std::putchar(Encode(b2));
    }
    std::putchar('\n');
    if (n == 0) break;  // the zero-count line ends the data
  }
  bool readFailed = std::ferror(in) != 0;
  if (in != stdin) std::fclose(in);
  std::printf("end\n");
  if (std::fflush(stdout) != 0 || readFailed) {
    std::perror("kvencode");
    return 1;
  }
  return 0;
}
