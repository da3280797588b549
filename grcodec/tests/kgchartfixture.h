// A bar chart as a presentation filter builds it, with a data sheet of two rows and
// two columns, and the "CHART" section the writer must give for it.
#pragma once

#include <cstring>

#include "chartdoc.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "kgchart.h"

// A copy of a text in the document's memory.
inline char* chartText(GE* ge, const char* s) {
  auto* out = static_cast<char*>(gloc(ge, std::strlen(s) + 1));
  std::strcpy(out, s);
  return out;
}

// A sheet of two columns and two rows, its cells numbers but one text.
inline void addChartSheet(GE* ge, Chart& c) {
  auto* s = static_cast<DataSheet*>(gloc(ge, sizeof(DataSheet)));
  *s = DataSheet{};
  s->columnCount = 2;
  s->rowCount = 2;
  s->columnHeadings = static_cast<char**>(gloc(ge, 2 * sizeof(char*)));
  s->columnHeadings[0] = chartText(ge, "Q1");
  s->columnHeadings[1] = chartText(ge, "Q2");
  s->rowHeadings = static_cast<char**>(gloc(ge, 2 * sizeof(char*)));
  s->rowHeadings[0] = chartText(ge, "North");
  s->rowHeadings[1] = chartText(ge, "South");
  s->cells = static_cast<DataSheetCell***>(gloc(ge, 2 * sizeof(DataSheetCell**)));
  for (int r = 0; r < 2; r++) {
    s->cells[r] = static_cast<DataSheetCell**>(gloc(ge, 2 * sizeof(DataSheetCell*)));
    for (int col = 0; col < 2; col++) {
      auto* cell = static_cast<DataSheetCell*>(gloc(ge, sizeof(DataSheetCell)));
      *cell = DataSheetCell{2, nullptr, 10.0 * (r + 1) + col};
      s->cells[r][col] = cell;
    }
  }
  s->cells[1][0]->type = 1;
  s->cells[1][0]->text = chartText(ge, "n/a");
  c.sheet = s;
}

// A bar chart as a presentation filter makes it: a title, one series of two
// points, the sheet with the series' part and the axis's part, the old state.
inline Chart& buildSalesChart(GE* ge, CvtState* st) {
  std::strcpy(st->scratch, "Sales");
  const int number = bgAddChart(ge, st, nullptr);
  st->scratch[0] = 0;
  Chart& c = ge->charts[number - 1];
  addChartSheet(ge, c);
  const int g = bgAddChartGroup(ge, st, &c);
  ChartGroup& series = c.groups[g];
  series.seriesType = 2;
  ChartDatum* d = bgAddChartGroupData(ge, &c, &series);
  d->y[0] = 10.0;
  d = bgAddChartGroupData(ge, &c, &series);
  d->y[0] = 2.5e10;
  d->label = chartText(ge, "peak");
  pptAddLegendStringToGroup(ge, &c, &series, 0);
  pptAddAxisPartToChartSheet(ge, &c, "axis x0", 0);
  const int range[4] = {1, 2, 1, 3};
  char* legend = pptAddGroupPartToChartSheet(ge, &c, series.name, range, 1);
  gfree(ge, legend);
  pptModifyAxis(ge, st, &c, 0, 0);
  pptChartCreateOldState(ge, &c);
  return c;
}

// The section of buildSalesChart's chart, as the statement forms give it: defaults left
// out of the attribute blocks, each block writing only what differs from the block
// before it, reals in their formats, rows of the sheet with their headings.
inline constexpr char kBuiltChart[] = R"(CHART "Chart"
 TYPE <1 0 0>
 TITLE "Sales"
 TITLE_ALIGN <1 1 0 1 1 1>
 CLOSE <0 0 0 0 1 0>
 GRIDS <0 0 0 0 0 0>
 OFFSET <500 500 0 0 0 0 0 0>
 EXTENT <60250 58500 70250 62500>
 MARGIN <150 20 20 20>
 CHART_COUNTS <1 1 1 1 1>
 NULL_FMT GAP
 THREE_D <0 0 -45 -45 -10 -10 0 0 50 50 1 1>
 CHART_INFO <0 25.000000 0.000000 0 0 0 0>
 MISC_CHART_INFO <1 0>
 ROWDAT <""  "Q1" "Q2">
 ROWDAT <"North" 10.000000 11.000000>
 ROWDAT <"South" "n/a"  21.000000>
 SH_ARR <"axis x0">
  ELEM ""
  ELEM "Category Range"
 SH_ARR <"data 0">
  ARR <"B1..C1">
  ELEM "Legend1"
 X_AXIS ""
  TIK_TYPE <0 500 500 50>
  TIK_ALIGN <1 1 1 1>
  AXIS_FMT <0 1 1 1 1 1 2 2 2 0.000000 0.000000000 0.000000000 0.000000000 0.000000 0 0 0 0>
  AXIS_MAJOR <50 0 0.000000 0.000000>
  AXIS_MINOR <20 0 0.000000 0.000000>
  NUM_FMT <0 0 1 0 1 2 "" "" "AM" "PM" "True" "False" "," ".">
  BAR_INFO <25.000000 0.000000>
  LABEL_FILTER <0 0 0>
  LABEL <"Q1" 1>
  LABEL <"Q2" 1>
  AXATTR
   BACKFILL <0 0 0 0 0 0 0>
   LINEFILL <1 1 5 1000 0 0 0>
  AXTIKATTR
   BACKFILL <1 0 0 0 0 0 0>
  AXLABATTR
   V_SPACE <0 166 0>
   SIZE 120000 L_SPACE 166
  AXTIKLABATTR
   V_SPACE <0 138 0>
   FONT 1 SIZE 100000 L_SPACE 138
 END X_AXIS
 Y_AXIS ""
  TIK_TYPE <1 500 500 50>
  TIK_ALIGN <1 1 1 1>
  AXIS_FMT <0 1 1 1 1 1 2 2 0 0.000000 0.000000000 0.000000000 0.000000000 0.000000 0 0 0 0>
  AXIS_MAJOR <50 0 0.000000 0.000000>
  AXIS_MINOR <20 0 0.000000 0.000000>
  NUM_FMT <0 0 1 0 1 2 "" "" "AM" "PM" "True" "False" "," ".">
  BAR_INFO <25.000000 0.000000>
  LABEL_FILTER <0 0 0>
  AXATTR
   BACKFILL <0 0 0 0 0 0 0>
   V_SPACE <0 250 0>
   FONT 0 SIZE 180000 L_SPACE 250
  AXTIKATTR
   BACKFILL <1 0 0 0 0 0 0>
  AXLABATTR
   V_SPACE <0 166 0>
   SIZE 120000 L_SPACE 166 SHR_ANG <0 900000>
  AXTIKLABATTR
   V_SPACE <0 138 0>
   FONT 1 SIZE 100000 L_SPACE 138 SHR_ANG <0 0>
 END Y_AXIS
 Z_AXIS ""
  TIK_TYPE <0 500 500 50>
  TIK_ALIGN <1 1 1 1>
  AXIS_FMT <0 1 1 1 1 1 2 2 0 0.000000 0.000000000 0.000000000 0.000000000 0.000000 0 0 0 0>
  AXIS_MAJOR <50 0 0.000000 0.000000>
  AXIS_MINOR <20 0 0.000000 0.000000>
  NUM_FMT <0 0 1 0 1 2 "" "" "AM" "PM" "True" "False" "," ".">
  BAR_INFO <25.000000 0.000000>
  LABEL_FILTER <0 0 0>
  AXATTR
   BACKFILL <0 0 0 0 0 0 0>
   V_SPACE <0 250 0>
   FONT 0 SIZE 180000 L_SPACE 250
  AXTIKATTR
   BACKFILL <1 0 0 0 0 0 0>
  AXLABATTR
   V_SPACE <0 166 0>
   SIZE 120000 L_SPACE 166
  AXTIKLABATTR
   V_SPACE <0 138 0>
   FONT 1 SIZE 100000 L_SPACE 138
 END Z_AXIS
 OLD_GRP <2 2 0 0>
 DATGROUP <"data 0" 0>
  LABEL "North"
  DATATYPE <2 0 "" 0 0 0>
  AXES <0 0 0>
  NUM_FMT <0 0 1 0 1 2 "" "" "AM" "PM" "True" "False" "," ".">
  DATALABEL <0 0 0 1>
  DAT <0 "" "" "">
   X <1.000000 >
   Y <10.000000 >
   Z <1.000000 >
  DAT <0 "peak" "" "">
   X <1.000000 >
   Y <2.5000000e+10 >
   Z <1.000000 >
  GRPLABATTR
   BACKFILL <0 0 0 0 0 0 0>
   V_SPACE <0 250 0>
   FONT 0 SIZE 180000 L_SPACE 250
  GRPBUF <0 50>
  GRPATTR
   BACKFILL <1 0 5 1000 0 0 0>
   LINEFILL <1 2 5 1000 0 0 0>
 END DATGROUP
 LEGEND ""
  LEGALIGN <2 0 0 0 1>
  LEGFMT <0 1 0 0 0 1>
  LEGMARG <75 75 75 75 75 75  1>
  LEGBOXATTR
   BACKFILL <0 1 0 0 0 0 0>
   LINEFILL <1 1 5 1000 0 0 0>
  LEGLABATTR
   BACKFILL <1 0 0 0 0 0 0>
   V_SPACE <0 138 0>
   FONT 1 SIZE 100000 L_SPACE 138
  LEGTITATTR
   HOR_JUST CENTER
 END LEGEND
 DEFATR
  BACKFILL <0 0 0 0 0 0 0>
  V_SPACE <0 250 0>
  FONT 0 SIZE 180000 HOR_JUST LEFT L_SPACE 250
 MAJHRZ
  BACKFILL <1 0 0 0 0 0 0>
 MINHRZ
 MAJVRT
 MINVRT
 TITLEATR
  LINEFILL <1 2 5 1000 0 0 0>
  V_SPACE <0 25 0>
  BOLD ON HOR_JUST CENTER L_SPACE 25
 SUBTITLEATR
  LINEFILL <1 1 5 1000 0 0 0>
  V_SPACE <0 194 0>
  FONT 1 SIZE 140000 L_SPACE 194
 FOOTATR
  V_SPACE <0 138 0>
  SIZE 100000 BOLD OFF ITALICS ON L_SPACE 138
END CHART
)";
