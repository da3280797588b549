// The graphics module's chart entry for the spreadsheet.
#include "sschart.h"

namespace {
KvChartGroupEntry gEntry = nullptr;
}  // namespace

void KvSSSetChartGroupEntry(KvChartGroupEntry entry) { gEntry = entry; }

int KvSSChartUpdateGroup(const char* chart, const char* group, int type, uintptr_t values) {
  return gEntry ? gEntry(chart ? chart : "", group ? group : "", type, values) : 0;
}
