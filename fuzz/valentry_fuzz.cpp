// Fuzz target of typed-value entry: any text typed into a cell, read under the usual
// symbols and under a "." grouping with a "," decimal character, ends as a number
// cell or as no value, and never as a stored value of absurd magnitude.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "funcs.h"
#include "objtable.h"
#include "ssxinit.h"
#include "valentry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SSX* ctx = [] {
    SSX* c = initSS(0);
    if (c) ssLoadVocabulary(c);
    return c;
  }();
  if (!ctx || !ctx->curWin) return 0;
  // Entries are texts: a NUL ends one.
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (int symbols = 0; symbols < 2; ++symbols) {
    if (ctx->symbols) {
      ctx->symbols->bytes[NUMSYM_GROUP] = symbols ? '.' : ',';
      ctx->symbols->bytes[NUMSYM_DECIMAL] = symbols ? ',' : '.';
    }
    ctx->curWin->openCell = Coord{int32_t(size % 50), int16_t(size % 7), 0};
    uint32_t id = 0;
    if (PutValue(ctx, text.c_str(), &id)) {
      const CellObj* c = CellPtr(ctx, id);
      if (!c || !(std::fabs(c->value) < 1.000000001e306)) std::abort();
    }
    double lead = 0;
    CouldBeDateOrTime(ctx, text.c_str(), &lead);
    zatoi(ctx, text.c_str());
  }
  return 0;
}
