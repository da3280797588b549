// What the tests check of a chart's graphics document as a workbook's dump embeds
// it, read back by the codec's reader (kept apart from the spreadsheet's headers).
#pragma once

#include <string>
#include <vector>

struct XlsChartSummary {
  int status = -1, chartCount = 0, kind = -1;
  std::string name, title;
  std::vector<int> seriesTypes, fillColours;
};

// The first graphics document of the dump, written to the scratch file and read.
XlsChartSummary ReadEmbeddedChart(const std::string& dump, const std::string& scratch);
