// Fuzz target of the DOS word-processor readers: the first byte picks the reader,
// the rest is its document; each ends in a stream or an error code.
#include <cstddef>
#include <cstdint>

#include "fromdca.h"
#include "fromdot.h"
#include "fromex.h"
#include "fromle.h"
#include "fromow.h"
#include "frompfs.h"
#include "fromqa.h"
#include "fromsam.h"
#include "fromws.h"
#include "fromws2.h"
#include "fromxy.h"
#include "kitrun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!size) return 0;
  static int (*const readers[])() = {WsReadInput, PcwReadInput, VwReadInput, SbReadInput, XyReadInput, Ws2ReadInput, LeReadInput, ExReadInput, PfsReadInput, PfspReadInput, QaReadInput, OwReadInput,
                                              DcaReadInput, DwReadInput, SamReadInput};
  int (*reader)() = readers[data[0] % (sizeof readers / sizeof readers[0])];
  KitRunOver(data + 1, size - 1, [reader] { reader(); });
  return 0;
}
