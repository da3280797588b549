// The Excel filter state the fuzz targets of its formula and name readers share: the
// tables loaded, the first sheet current and the dump thrown away.
#pragma once

#include <cstdio>

#include "xlsstate.h"

inline XlsFilterState* XlsFuzzState() {
  auto* s = new XlsFilterState;
  s->out = std::fopen("/dev/null", "w");
  Init_PTG_LEN(s);
  Init_FNDEFXLS(s);
  s->sheet = 0;
  return s;
}
