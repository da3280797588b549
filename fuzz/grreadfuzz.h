// Arbitrary bytes read as a native graphics document into an editor graphic of the
// task given: the fuzz targets of the editor start from what the reader makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cvtstate.h"
#include "gedoc.h"
#include "geshell.h"
#include "mlread.h"

inline void grFuzzRead(GE* ge, const uint8_t* data, size_t size) {
  std::vector<char> text(data, data + size);
  text.push_back(0);
  auto* st = new CvtState;
  mlInit(ge, st);
  st->fileName = nullptr;
  st->inSize = int(size);
  grRead(ge, st, text.data(), 0);
  mlCleanupCvt(ge, st);
  delete st;
}
