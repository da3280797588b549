// Fuzz target of the Word 97 drawing group: the bytes walked as the group of a
// document's drawings, and every shape found converted through the shape
// converter as an anchored shape is (its blips looked up in the store found).
#include <cstddef>
#include <cstdint>

#include "ofruntime.h"
#include "w6global.h"
#include "w6picout.h"
#include "w8drawout.h"
#include "wpdoc.h"

namespace {
[[noreturn]] void stop(const char*) { throw W6Exit{-1}; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OfStopHandler = stop;
  FilterGlobal* g = nullptr;
  FilterGlobalConstructor(&g);
  if (!g) return 0;
  g->drawing.bytes.assign(data, data + size);
  ReadDggInfo(&g->drawing);
  for (const W8ShapeEntry& e : g->drawing.shapes) {
    if (e.offset > size || e.length > size - e.offset) __builtin_trap();
    W6ConvertedPicture out;
    WpBorderGroup border{};
    W8ConvertShape(g, e, 2000, 1000, &out, &border);
  }
  FilterGlobalDestructor(g);
  return 0;
}
