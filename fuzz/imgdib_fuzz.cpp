// Fuzz target of the DIB reader: the input is a device-independent bitmap held in
// memory, read into a fresh document. Any input gives 0 or 1.
#include <cstddef>
#include <cstdint>

#include "cvtpage.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "imgbmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  GE ge{};
  CvtState st;
  mlInit(&ge, &st);
  ResetGEstate(&ge);
  cvtAppendPage(&ge, &st, &ge.defAttr);
  bmpReadForEscher(&ge, &st, data, int(size), 1);
  mlFreeDocument(&ge);
  mlCleanupCvt(&ge, &st);
  return 0;
}
