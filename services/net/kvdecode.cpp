// kvdecode: decodes a uuencoded file. "kvdecode infile": the begin line names the
// file to write (a leading "~user/" is that user's home directory) and its mode;
// data lines follow until the zero-count line, then the "end" line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "kvsafefile.h"
#include "kvstart.h"
#include "kvusage.h"

namespace {

// Every character stands for six bits: (c - 32) & 63, so a blank and a backquote
// both mean 0.
int Decode(char c) { return (c - 32) & 63; }

// Reads one line of at most size - 1 characters (a longer one is read as several).
bool ReadLine(FILE* in, char* buffer, int size) { return std::fgets(buffer, size, in) != nullptr; }

}  // namespace

constexpr char kUsage[] = "Usage: kvdecode [infile]\n";

int main(int argc, char** argv) {
  KvProgramStart();
  KvHelpExit(argc, argv, kUsage);
  if (argc != 2) {
    std::fputs(kUsage, stdout);
    return 2;
  }
  FILE* in = std::fopen(argv[1], "rb");
  if (!in) {
    std::perror(argv[1]);
    return 1;
  }
  static char line[8193];
  unsigned mode = 0;
  std::string name;
  for (;;) {
    if (!ReadLine(in, line, sizeof line)) {
      std::fprintf(stderr, "No begin line\n");
      return 3;
    }
    if (std::strncmp(line, "begin ", 6) != 0) continue;
    char* end = nullptr;
    mode = unsigned(std::strtoul(line + 6, &end, 8));
    size_t start = size_t(end - line) + std::strspn(end, " \t");
    size_t length = std::strcspn(line + start, " \t\r\n");
    if (end == line + 6 || length == 0) {
      std::fprintf(stderr, "No begin line\n");
      return 3;
    }
    name.assign(line + start, length);
    break;
  }
  if (name[0] == '~') {
    size_t slash = name.find('/');
    if (slash == std::string::npos) {
      std::fprintf(stderr, "Illegal ~user\n");
      return 3;
    }
    std::string user = name.substr(1, slash - 1);
    struct passwd* pw = getpwnam(user.c_str());
    if (!pw) {
      std::fprintf(stderr, "No such user as %s\n", name.substr(0, slash).c_str());
      return 4;
    }
    name = std::string(pw->pw_dir) + "/" + name.substr(slash + 1);
  }
  // The name and mode come from the file being decoded: a link planted at the name
  // is not followed, and no set-id or sticky bit is taken from the begin line. The
  // decoded file replaces one there only once it is whole, so a short or cut input,
  // a full disk or the file-size limit leaves that file as it was; the input itself
  // is never written over.
  struct stat planted {};
  if (lstat(name.c_str(), &planted) == 0 && S_ISLNK(planted.st_mode)) {
    errno = ELOOP;
    std::perror(name.c_str());
    return 4;
  }
  if (KvSameFile(argv[1], name.c_str())) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), kKvOutputIsInput);
    return 4;
  }
  static KvSafeWriter decoded;
  if (const KvReplaceResult r = KvSafeBegin(name, mode & 0777, &decoded); r.stage != KV_REPLACE_OK) {
    errno = r.err;
    std::perror(name.c_str());
    return 4;
  }
  struct Dropped {
    ~Dropped() { KvSafeAbort(&decoded); }
  } dropped;
  FILE* out = decoded.stream;
  // Data lines hold at most 79 characters. Characters missing at the end of a line
  // (blanks stripped in transit) decode as 0.
  char data[81];
  for (;;) {
    if (!ReadLine(in, data, sizeof data - 1)) {
      std::printf("Short file\n");
      return 10;
    }
    int count = Decode(data[0]);
    if (count == 0) break;
    size_t have = std::strlen(data);
    auto at = [&](size_t i) { return i < have && data[i] != '\n' ? Decode(data[i]) : 0; };
    unsigned char bytes[63];
    int made = 0;
    for (size_t i = 1; made < count; i += 4) {
      int c0 = at(i), c1 = at(i + 1), c2 = at(i + 2), c3 = at(i + 3);
      bytes[made++] = (unsigned char)((c0 << 2) | (c1 >> 4));
      if (made < count) bytes[made++] = (unsigned char)((c1 << 4) | (c2 >> 2));
      if (made < count) bytes[made++] = (unsigned char)((c2 << 6) | c3);
    }
    std::fwrite(bytes, 1, size_t(count), out);
  }
  if (!ReadLine(in, line, sizeof line) || std::strcmp(line, "end\n") != 0) {
    std::fprintf(stderr, "No end line\n");
    return 5;
  }
  std::fclose(in);
  if (const KvReplaceResult r = KvSafeCommit(&decoded); r.stage != KV_REPLACE_OK) {
    errno = r.err ? r.err : EIO;
    std::perror(name.c_str());
    return 4;
  }
  return 0;
}
