// Fuzz target of the spreadsheet dump reader: any bytes, loaded into a fresh
// document from memory, must end the load cleanly, whatever they hold. Built as a
// libFuzzer target with KV_FUZZ, and otherwise linked with a replay program that
// runs the corpus through the same entry.
#include "dumpload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SSX* ctx = loadDumpBytes(data, size);
  if (!ctx) return 0;
  ssFreeSSXObj(ctx);
  return 0;
}
