// The assertion that ends an operation on a broken document, and the check that
// only reports. Both messages are translated and cut to 300 bytes.
#include "wpassert.h"

#include <cstdio>

#include "xlt.h"

namespace {

constexpr size_t kMessageSize = 300;

void format(char (&buf)[kMessageSize], const char* text, const char* file, int line) {
  std::snprintf(buf, sizeof buf, XLT(text), line, file);
}

}  // namespace

void WPAsserter(const char* file, int line) {
  char buf[kMessageSize];
  format(buf, "assertion failed at line %d of file %s\n", file, line);
  throw WpAssertion(buf);
}

void WPCheck(const char* file, int line) {
  char buf[kMessageSize];
  format(buf, "Check failed at line %d of file %s\n", file, line);
  std::fputs(buf, stdout);
}
