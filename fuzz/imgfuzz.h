// What the picture readers' fuzz targets share: one memory reader run on the input
// in a fresh document with its first page, released afterwards.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cvtpage.h"
#include "cvtstate.h"
#include "gedoc.h"

using ImgMemoryReader = int (*)(GE*, CvtState*, const uint8_t*, int, int);

inline int imgFuzzRead(ImgMemoryReader reader, const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  GE ge{};
  CvtState st;
  mlInit(&ge, &st);
  ResetGEstate(&ge);
  cvtAppendPage(&ge, &st, &ge.defAttr);
  reader(&ge, &st, data, int(size), 1);
  mlFreeDocument(&ge);
  mlCleanupCvt(&ge, &st);
  return 0;
}
