// Fuzz target of the chart record reader: the bytes are a chart stream, walked by
// the type pre-pass and the main pass with actions that keep what they are given.
// Whatever the records claim, nothing is read outside the stream or a body.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chartrec.h"

namespace {

struct Keep : pptChartActions {
  std::string texts;
  double sum = 0;
  int charts = 0;
  Chart* doChartBOF(const pptChWindow* w) override {
    if (w) sum += w->width + w->height;
    return reinterpret_cast<Chart*>(intptr_t(++charts));
  }
  std::string getChartName(Chart*) override { return "Chart"; }
  int doChartFont(const std::string& n) override { texts += n; return 0; }
  int doChartLabel(Chart*, const ChartTypeInfo&, int, int, const std::string& t) override { texts += t; return 0; }
  int doChartNumber(Chart*, const ChartTypeInfo&, int r, int c, double v) override { sum += r + c + v; return 0; }
  int doChartPalette(const std::vector<uint32_t>& c) override { sum += double(c.size()); return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const std::vector<char> block(data, data + size);
  Keep keep;
  pptChartState state;
  state.actions = &keep;
  pptReadChartStream(block.data(), int32_t(block.size()), &state);
  pptCleanupChartReference(&state);
  return 0;
}
