#include "kvgrcodec.h"

#include "kvshlib.h"

namespace {
const KvGraphicsCodec* gCodec = nullptr;
}  // namespace

void KvSetGraphicsCodec(const KvGraphicsCodec* codec) { gCodec = codec; }

const KvGraphicsCodec* KvGetGraphicsCodec() {
  if (!gCodec) {
    // Binding the module gives the host its codec.
    if (const KvShlibEntry* table = KvLoadShlib(KV_SHLIB_GRAPHICS, "GCthimble")) (void)table;
  }
  return gCodec;
}
