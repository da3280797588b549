// Fuzz target of the presentation filter's chart builder: the bytes are a chart
// stream, walked into a chart of a document with the real chart actions. Whatever
// the records name, the data sheet's cells and headings are the only ones written
// or read, and a stopped walk leaves no chart behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cvtstate.h"
#include "gedoc.h"
#include "pptchart.h"
#include "pptstate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const std::vector<char> block(data, data + size);
  pptInfo info;
  info.geState = new GE{};
  info.cvtState = new CvtState{};
  ResetGEstate(info.geState);
  mlInit(info.geState, info.cvtState);
  ppt = &info;
  // The same stream twice: the second chart starts from the kind the first left.
  for (int i = 0; i < 2; ++i) {
    const int before = info.geState->chartCount;
    const int result = pptReadChartBlock(info.geState, block.data(), int32_t(block.size()));
    if (result != 0 && info.geState->chartCount != before) std::abort();
  }
  mlCleanupCvt(info.geState, info.cvtState);
  mlFreeDocument(info.geState);
  delete info.cvtState;
  delete info.geState;
  ppt = nullptr;
  return 0;
}
