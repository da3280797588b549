// Fuzz target of dochtml: any bytes the Dedir reader accepts as a document go
// through the preprocessing passes and the writer into memory. A fatal message of
// the passes is a way out; a crash or a sanitizer report is not. Built as a
// libFuzzer target with KV_FUZZ, and otherwise linked with the replay program over
// the Dedir reader's fixtures.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "htmlout.h"
#include "kvstubs.h"
#include "wpcompile.h"
#include "wpread.h"

namespace {
struct Stop {};
[[noreturn]] void stop(const std::string&) { throw Stop{}; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  HtmloutFatalHook = stop;
  HtmloutInit();
  H.output = "/tmp/fuzz.html";
  H.wp = KvStandaloneInstance();
  WpReadInfo info;
  char* out = nullptr;
  size_t length = 0;
  if (WpReadDocBuffer(H.wp, &info, text.c_str()) == 0) {
    FILE* f = open_memstream(&out, &length);
    try {
      WpCompileAllFields(H.wp);
      HtmloutPreprocess();
      HtmloutWriteAll(f);
    } catch (const Stop&) {
    }
    std::fclose(f);
  }
  HtmloutReset();
  KvFreeStandaloneInstance(H.wp);
  H.wp = nullptr;
  std::free(out);
  return 0;
}
