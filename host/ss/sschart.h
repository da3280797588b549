// The graphics module's chart entry as the spreadsheet reaches it: a sheet chart's
// picture lives in a graphics instance, and every refreshed chart group is handed
// over here with the chart's name, the group's name and type and the group's values
// (an array with one element per series list, each the list's values in cell order;
// numbers or display texts, null where a cell gives none). The graphics module
// installs its entry when the host loads it; until then nothing is sent.
#pragma once

#include <cstdint>

// The module's answer: 0 taken, anything else a message number to show. The values
// stay the caller's.
using KvChartGroupEntry = int (*)(const char* chart, const char* group, int type, uintptr_t values);

// Installs (or, with null, removes) the graphics module's entry.
void KvSSSetChartGroupEntry(KvChartGroupEntry entry);
// Hands a group over: the module's answer, or 0 when no graphics module is loaded.
int KvSSChartUpdateGroup(const char* chart, const char* group, int type, uintptr_t values);
