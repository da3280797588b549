// Fuzz target of the older word-processor writers: the first byte picks the
// writer, the rest is its stream. Any bytes give a document or the kit's
// error code, never a fault, and no temporary file is left behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dca.h"
#include "kitrun.h"
#include "msw.h"
#include "wp42.h"
#include "ww6w.h"

namespace {

struct Writer {
  const char* name;
  int (*run)();
};

const Writer kWriters[] = {
    {"toww2", [] { return ww6::ReadInput(true); }},
    {"tomsw", [] { return msw::ReadInput(); }},
    {"towp", [] { return wp42::ReadInput(); }},
    {"todca", [] { return dca::ReadInput(); }},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Writer& w = kWriters[data[0] % (sizeof kWriters / sizeof kWriters[0])];
  KitRunOver(data + 1, size - 1, [&w] {
    const char* args[3] = {w.name, "in", "out"};
    for (int i = 0; i < 3; ++i) ArgV[i] = strdup(args[i]);
    ArgC = 3;
    TransType = 'O';
    w.run();
    for (char*& a : ArgV) {
      free(a);
      a = nullptr;
    }
    ArgC = 0;
  });
  return 0;
}
