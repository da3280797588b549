// A spreadsheet document made through the context start-up, freed with the test.
#pragma once

#include "ssx.h"
#include "ssxinit.h"

struct SheetDoc {
  SSX* ctx = initSS(0);
  ~SheetDoc() { ssFreeSSXObj(ctx); }
  SheetDoc() = default;
  SheetDoc(const SheetDoc&) = delete;
  SheetDoc& operator=(const SheetDoc&) = delete;
};
