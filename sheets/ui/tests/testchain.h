// A chain of formula cells for the background calculation's test and bench: n cells
// down eight columns of n / 8 rows (rows end at 32,767), each reading the one
// before, the first holding 1, so that the last is n; then made obsolete for an
// automatic calculation in the natural order.
#pragma once

#include <cstdio>

#include "evalsheet.h"

inline void putChain(EvalSheet& s, int cells) {
  const int rows = cells / 8;
  char entry[32], a1[16];
  s.put("A1", "1");
  for (int i = 1; i < cells; ++i) {
    std::snprintf(a1, sizeof a1, "%c%d", char('A' + i / rows), i % rows + 1);
    std::snprintf(entry, sizeof entry, "=%c%d+1", char('A' + (i - 1) / rows), (i - 1) % rows + 1);
    s.put(a1, entry);
  }
}

// Makes every cell obsolete, as a change of the first would, for a calculation that
// is automatic, in the natural order, of every cell.
inline void obsoleteAll(EvalSheet& s) {
  s.ctx->doc->calcMode = 1;
  s.ctx->doc->calcStyle = 0;
  s.ctx->doc->calcFlags[2] &= uint8_t(~CALC3_VISIBLE_ONLY);
  ObsTagAll(s.ctx);
}
