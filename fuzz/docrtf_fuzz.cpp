// Fuzz target of docrtf: any bytes the Dedir reader accepts as a document are walked
// into the RTF model and written to memory. A structural message of the walk is a
// way out; a crash or a sanitizer report is not, and neither is RTF whose groups do
// not balance. Built as a libFuzzer target with KV_FUZZ, and otherwise linked with
// the replay program over the Dedir reader's fixtures.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kvstubs.h"
#include "rtfwrite.h"
#include "wpcompile.h"
#include "wpread.h"

namespace {
struct Stop {};
[[noreturn]] void stop(const std::string&) { throw Stop{}; }

// Braces outside escapes must balance and never close more than they opened.
bool balanced(const std::string& rtf) {
  int depth = 0;
  for (size_t i = 0; i < rtf.size(); ++i) {
    if (rtf[i] == '\\') ++i;
    else if (rtf[i] == '{') ++depth;
    else if (rtf[i] == '}' && --depth < 0) return false;
  }
  return depth == 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  FtrErrorHook = stop;
  FtrContext* c = FtrCreateContext();
  c->input = "in.kw";
  FtrSetDocDefaults(c);
  FtrInitInfo(c);
  WpReadInfo info;
  char* out = nullptr;
  size_t length = 0;
  bool written = false;
  if (WpReadDocBuffer(c->wp, &info, text.c_str()) == 0) {
    try {
      WpCompileAllFields(c->wp);
      FtrWalkDocument(c);
      FILE* f = open_memstream(&out, &length);
      FtrWriteStream(c, f);
      std::fclose(f);
      written = true;
    } catch (const Stop&) {
    }
  }
  FtrFreeContext(c);
  if (written && !balanced(std::string(out, length))) {
    std::fprintf(stderr, "unbalanced RTF:\n%.*s\n", int(length), out);
    std::abort();
  }
  std::free(out);
  return 0;
}
