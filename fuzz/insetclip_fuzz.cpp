// Fuzz target of received inset descriptions: any bytes, as the data of an inset
// transfer, are decoded by the host and placed as an object at the current cell of a
// fresh sheet; both must end cleanly and leave no temporary file behind.
#include <cstddef>
#include <cstdint>

#include "clipobj.h"
#include "funcs.h"
#include "kvclipkel.h"
#include "ssxinit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a display the atoms are not interned: the inset target still needs a
  // number of its own.
  if (KvXA_INSET == 0) KvXA_INSET = 1;
  SSX* ctx = initSS(0);
  ssLoadVocabulary(ctx);
  KvXferRequest request{};
  request.target = KvXA_INSET;
  FSWriteFileObj(&request.file, data, size);
  SSxferInGraphicObj(ctx, &request);
  ssFreeSSXObj(ctx);
  return 0;
}
