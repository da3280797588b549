// Fuzz target of the spreadsheet dump reader: any bytes, loaded into a fresh
// document from memory, must end the load cleanly, whatever they hold. Built as a
// libFuzzer target with KV_FUZZ, and otherwise linked with a replay program that
// runs the corpus through the same entry.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dumpread.h"
#include "funcs.h"
#include "ssxinit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SSX* ctx = initSS(0);
  if (!ctx) return 0;
  ssLoadVocabulary(ctx);
  const std::string text(reinterpret_cast<const char*>(data), size);
  ssSetReadText(ctx, text.data(), text.size());
  LoadPellum(ctx, nullptr, 0, 0, 0);
  ssFreeSSXObj(ctx);
  return 0;
}
