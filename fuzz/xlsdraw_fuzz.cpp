// Fuzz target of a workbook's drawing record layer: the bytes are a sheet's drawing
// data, walked both as a first drawing and as whole records, into a sink that
// touches every picture byte it is given, and into the converter that draws the
// shapes and pictures and writes the page. A body stated longer than the data ends
// the walk through its exception; nothing else may escape or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "xlsdraw.h"
#include "xlsdrawcvt.h"

namespace {

struct Touch : XlsDrawSink {
  unsigned sum = 0;
  void Blip(uint32_t, const uint8_t* body, size_t n) override {
    for (size_t i = 0; i < n; i++) sum += body[i];
  }
  void BlipName(const std::string& name) override { sum += unsigned(name.size()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Touch t;
  try {
    XlsWalkFirstDrawing(data, size, t);
  } catch (const XlsDrawError&) {
  }
  try {
    XlsWalkDrawing(data, size, t);
  } catch (const XlsDrawError&) {
  }
  for (const bool first : {true, false}) {
    XlsDrawConverter drawing;
    try {
      if (first) XlsWalkFirstDrawing(data, size, drawing);
      else XlsWalkDrawing(data, size, drawing);
    } catch (const XlsDrawError&) {
      continue;
    }
    std::string page;
    drawing.WritePage(&page);
    t.sum += unsigned(page.size() + drawing.documents.size());
  }
  return t.sum == 0xFFFFFFFFu;
}
