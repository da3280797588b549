/*
 * Answers directories from the environment, turns integers into digits, scans options and splits
 * or joins path texts. KvMakePath and KvParsePath make slashes forward, and the text helpers write
 * into buffers whose size the caller must ensure. ACinit advances the scanner in kvopt and then
 * copies its variables outward, so the scan position lives in kvopt alone. Several results are
 * kept in static storage between calls, and the scratch buffer may move when it grows.
 */
#include "ofutil.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ofruntime.h"

// The environment is asked on each call and wins even after the fallback has been stored; only the
// fallback built from the home directory is kept.
const char* AGetKvHomeDir() {
  static std::string kvhome;
  if (const char* v = std::getenv("KVHOME")) return v;
  if (const char* v = std::getenv("kvhome")) return v;
  if (kvhome.empty()) {
    const char* home = AGetHomeDir();
    if (!home) return nullptr;
    kvhome = std::string(home) + "/kvhome";
  }
  return kvhome.c_str();
}

std::string KvBuildSuiteDir() {
  char self[4096];
  // readlink writes no terminator, so the text is built from the length n. From "/opt/kv/bin/prog"
  // the result is "/opt/kv/bin/../textfonts-suite", when that is a directory.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  std::string dir(self, size_t(n));
  dir = dir.substr(0, dir.rfind('/') + 1) + "../textfonts-suite";
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dir : "";
}

int getLangSuffixFromPath(const char* path, char* out) {
  const char* last = path ? std::strrchr(path, '/') : nullptr;
  const char* code = "eng";
  // Starting at 1 skips the empty code, which would otherwise match a path ending in "/".
  if (last)
    for (int i = 1; i <= KV_LANG_COUNT; ++i)
      if (std::strcmp(last + 1, kvlangs[i]) == 0) code = kvlangs[i];
  std::strcpy(out, code);
  return static_cast<int>(std::strlen(code));
}

namespace {

char* digitsOf(char* buffer, int base, long value) {
  static const char digits[] = "0123456789abcdef";
  if (base < 2 || base > 16) base = 10;
  unsigned long u;
  char* p = buffer;
  if (base == 10 && value < 0) {
    *p++ = '-';
    // Subtracting in unsigned arithmetic gives the right size even for the smallest long, whose
    // negation would overflow.
    u = 0UL - static_cast<unsigned long>(value);
  } else {
    u = static_cast<unsigned long>(value);
  }
  char tmp[72];
  int n = 0;
  // Digits come out lowest first and are then copied in reverse; the loop runs once even for 0,
  // giving "0".
  do {
    tmp[n++] = digits[u % static_cast<unsigned>(base)];
    u /= static_cast<unsigned>(base);
  } while (u);
  while (n) *p++ = tmp[--n];
  *p = '\0';
  return buffer;
}

}  // namespace

// The unsigned form of an int in a base other than 10 is its 32-bit pattern.
char* kv_itoa(char* buffer, int base, int value) {
  // The cast through unsigned stops sign extension: -1 in base 16 gives "ffffffff".
  return digitsOf(buffer, base, base == 10 ? value : static_cast<long>(static_cast<unsigned>(value)));
}
char* kv_ltoa(char* buffer, int base, long value) { return digitsOf(buffer, base, value); }

namespace kvopt {
char* optarg = nullptr;
int optind = 1;
int opterr = 1;
int optopt = 0;
namespace {
// It is 0 whenever getopt returns -1, so after a finished scan setting optind to 1 starts a new
// one.
int place = 0;  // position inside argv[optind]; 0 when at a new argument
}

int getopt(int argc, char* const argv[], const char* options) {
  optarg = nullptr;
  if (place == 0) {
    if (optind >= argc || !argv[optind] || argv[optind][0] != '-' || argv[optind][1] == '\0') return -1;
    if (std::strcmp(argv[optind], "--") == 0) {
      ++optind;
      return -1;
    }
    place = 1;
  }
  const char* arg = argv[optind];
  int c = static_cast<unsigned char>(arg[place++]);
  const char* declared = c == ':' ? nullptr : std::strchr(options, c);
  optopt = c;
  if (!declared) {
    if (!arg[place]) {
      ++optind;
      place = 0;
    }
    return '?';
  }
  // With options "ab:", the argument "-abx" gives 'a', then 'b' with optarg "x". For "-b" followed
  // by "x" the value is the next argument and optind moves by 2.
  if (declared[1] == ':') {
    if (arg[place]) {
      optarg = const_cast<char*>(arg + place);
      ++optind;
    } else if (optind + 1 < argc) {
      optarg = argv[optind + 1];
      optind += 2;
    } else {
      ++optind;
      place = 0;
      return '?';
    }
    place = 0;
  } else if (!arg[place]) {
    ++optind;
    place = 0;
  }
  return c;
}
}  // namespace kvopt

char* ACoptarg = nullptr;
int ACoptind = 1;
int ACopterr = 1;

int ACinit(void*, int argc, char* const argv[], const char* options) {
  int c = kvopt::getopt(argc, argv, options);
  ACoptarg = kvopt::optarg;
  ACoptind = kvopt::optind;
  ACopterr = kvopt::opterr;
  return c;
}

int OpenPF() { return 9; }

void ACerrlog(const char* text) { std::fprintf(stderr, "%s\n", text); }

void KvSysDosUnixPath(char* path) {
  for (; path && *path; ++path)
    if (*path == '\\') *path = '/';
}

char* KvMakePath(char* out, const char* dir, const char* name) {
  std::sprintf(out, "%s/%s", dir ? dir : ".", name);
  KvSysDosUnixPath(out);
  return out;
}

void KvParsePath(char* path, char* dir, char* name) {
  KvSysDosUnixPath(path);
  char* slash = std::strrchr(path, '/');
  if (!slash) {
    if (name != path) std::memmove(name, path, std::strlen(path) + 1);
    std::strcpy(dir, ".");
    return;
  }
  // The name is copied out before dir is ended, since dir may be path: "a/b/c.kg" gives "a/b" and
  // "c.kg".
  std::memmove(name, slash + 1, std::strlen(slash + 1) + 1);
  size_t n = static_cast<size_t>(slash - path);
  if (dir != path) std::memmove(dir, path, n);
  dir[n] = '\0';
}

char* KvReplaceFileExtension(char* path, const char* extension) {
  char* dot = std::strrchr(path, '.');
  if (dot)
    std::strcpy(dot + 1, extension);
  else
    std::strcat(std::strcat(path, "."), extension);
  return path;
}

const char* AtempDir() {
  static std::string dir;
  static bool chosen = false;
  if (!chosen) {
    chosen = true;
    dir = "/tmp";
    for (const char* name : {"KV_TEMP_DIR", "tmp", "TMP", "temp", "TEMP"})
      if (const char* v = std::getenv(name)) {
        dir = v;
        break;
      }
  }
  return dir.c_str();
}

namespace {
time_t gClock = 0;
}  // namespace

time_t KvGetTimeVal() { return gClock ? gClock : time(nullptr); }
void KvSetTimeVal(time_t now) { gClock = now; }

const char* KvGetTimeStr() {
  time_t now = time(nullptr);
  char* text = ctime(&now);
  if (!text) return "";
  if (char* nl = std::strchr(text, '\n')) *nl = '\0';
  return text;
}

char* nolib_get_static_buffer(size_t size) {
  static char* buffer = nullptr;
  static size_t capacity = 0;
  size_t want = buffer ? size : (size > 1000 ? size : 1000);
  if (!buffer || size > capacity) {
    // When realloc fails, the old buffer and its capacity stay valid. Growth may move the buffer,
    // so earlier pointers must not be used after a larger request.
    char* grown = static_cast<char*>(std::realloc(buffer, want));
    if (!grown) return nullptr;
    buffer = grown;
    capacity = want;
  }
  return buffer;
}
