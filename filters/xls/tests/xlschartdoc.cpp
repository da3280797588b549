/*
 * Cuts the first graphics section out of a dump, writes it to a file and has the reader parse that
 * file, then copies a few facts about the first chart into plain values.
 */
#include "xlschartdoc.h"

#include <cstring>
#include <fstream>

#include "chartdoc.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "mlread.h"

XlsChartSummary ReadEmbeddedChart(const std::string& dump, const std::string& scratch) {
  XlsChartSummary out;
  const size_t begin = dump.find("*BEGIN GRAPHICS"), end = dump.find("*END GRAPHICS");
  // The path must fit nameBuf with its terminating zero, or the defaults go back with status -1.
  if (begin == std::string::npos || end == std::string::npos || scratch.size() >= sizeof(CvtState{}.nameBuf)) return out;
  // The temporary stream closes here, so the file is complete before grRead runs.
  std::ofstream(scratch) << dump.substr(begin, end - begin) << "*END GRAPHICS\n";
  GE ge{};
  CvtState st{};
  mlInit(&ge, &st);
  std::memcpy(st.nameBuf, scratch.c_str(), scratch.size() + 1);
  st.fileName = st.nameBuf;
  out.status = grRead(&ge, &st, nullptr, 0);
  out.chartCount = ge.chartCount;
  if (ge.chartCount > 0) {
    const Chart& c = ge.charts[0];
    out.kind = int(c.kind);
    out.name = c.name;
    out.title = c.title ? c.title : "";
    for (int i = 0; i < c.groupCount; ++i) {
      out.seriesTypes.push_back(int(c.groups[i].seriesType));
      out.fillColours.push_back(c.groups[i].dataAttr.w[TA_FILL_FG]);
    }
  }
  mlCleanupCvt(&ge, &st);
  mlFreeDocument(&ge);
  return out;
}
