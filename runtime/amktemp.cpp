// Unique temporary file names. The run of "%" gets the process number in its first
// (up to five) places, "a" in the following ones and a rotating letter in the last,
// so that names made by one process in a row differ before any file is looked at;
// the tail is then counted up like a number in the letters "a" to "z" until the
// name is free.
#include "amktemp.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr size_t kMaxTemplate = 1025;
int letterCounter = 0;

}  // namespace

char* Amktemp(char* tmpl) {
  if (!tmpl) return nullptr;
  const size_t length = std::strlen(tmpl);
  if (length > kMaxTemplate) return nullptr;
  char* last = std::strrchr(tmpl, '%');
  if (!last) return nullptr;
  char* first = last;
  while (first > tmpl && first[-1] == '%') --first;
  const size_t run = size_t(last - first) + 1;

  char digits[16];
  std::snprintf(digits, sizeof digits, "%0*ld", 5, long(getpid() & 0x7fff));
  const size_t numbered = run < 5 ? run : 5;
  std::memcpy(first, digits, numbered);
  for (size_t i = numbered; i < run; ++i) first[i] = 'a';
  if (run > 5) *last = char('a' + letterCounter);
  letterCounter = letterCounter >= 25 ? 0 : letterCounter + 1;

  for (;;) {
    errno = 0;
    if (access(tmpl, F_OK) != 0) {
      if (errno != ENOENT) return nullptr;
      errno = 0;
      return tmpl;
    }
    char* p = last;
    for (;;) {
      const char c = *p < 'a' ? 'a' : *p;
      if (c < 'z') {
        *p = char(c + 1);
        break;
      }
      *p = 'a';
      if (p == first) {
        std::memset(first, '%', run);
        return nullptr;
      }
      --p;
    }
  }
}
