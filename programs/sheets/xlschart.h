// The Excel reader's charts: chart sheets and charts embedded in worksheets go to
// the graph file (none when it is null: their records are passed over).
#pragma once

#include <cstdio>

#include "xlsstate.h"

namespace imp {

// Puts the chart handlers into the state's record table, the filter's own BOF and
// object handlers kept for the records that are no charts.
void XlsChartsInto(FILE* graph, XlsFilterState* st);

}  // namespace imp
