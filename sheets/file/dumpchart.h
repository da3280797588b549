// Charts in the spreadsheet dump: one block per chart ("Chart Name" … "Chart End")
// with its type, series and groups, read back into chart records whose groups get
// their definition cells. The lines are outside input: fields are read within their
// widths, unknown keywords and charts without a placed object of their name are
// passed over.
#pragma once

#include <string>

#include "ssx.h"

// Starts the chart state of a load (no chart current).
void ssChartLoadStart(SSX* ctx);
// One chart line; false when the line is none.
bool ssChartLoadLine(SSX* ctx, const std::string& line);
// Writes every named chart of the document.
void DumpAllCharts(SSX* ctx);
