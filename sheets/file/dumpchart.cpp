// Chart blocks of the dump.
#include "dumpchart.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "chartranges.h"
#include "charts.h"
#include "dumpwrite.h"
#include "kvtaskmem.h"
#include "objlist.h"
#include "objtable.h"
#include "refstr.h"
#include "zarray.h"

namespace {

// The chart the lines of the block being read go to; 0 when none is current.
uint32_t gChart = 0;

bool startsWith(const std::string& s, const char* p) { return s.compare(0, std::strlen(p), p) == 0; }

// The text between the tildes at or after pos; false without both tildes.
bool field(const std::string& line, size_t* pos, std::string* out) {
  // On failure neither pos nor out is changed. On success pos ends just past the closing tilde, so
  // repeated calls read successive fields: from "~Line~ ~Sales~" the first call gives Line and the
  // second Sales.
  const size_t open = line.find('~', *pos);
  if (open == std::string::npos) return false;
  const size_t close = line.find('~', open + 1);
  if (close == std::string::npos) return false;
  *out = line.substr(open + 1, close - open - 1);
  *pos = close + 1;
  return true;
}

// Empty items are kept because callers match items by position: "a,,b" gives three items, "a,"
// gives two, and an empty string gives one empty item.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    const size_t next = s.find(sep, at);
    out.push_back(s.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) return out;
    at = next + 1;
  }
}

// "Chart Group %d: <ranges> ~type~ ~name~ ~~" and the status line of the same shape:
// false when the number, the colon or the two fields are missing.
bool groupLine(const std::string& line, const char* head, std::string* ranges, std::string* keyword, std::string* name) {
  // The caller must already have matched head at the start of the line; otherwise this could point
  // past its end.
  const char* p = line.c_str() + std::strlen(head);
  char* end = nullptr;
  // Only the presence of the number is checked. Its value is dropped, since groups are found again
  // by type and name.
  std::strtol(p, &end, 10);
  if (end == p || *end != ':') return false;
  size_t pos = size_t(end - line.c_str()) + 1;
  while (pos < line.size() && line[pos] == ' ') ++pos;
  // The ranges run to the first blank, so the list itself can hold none. This is why the writer
  // puts a pair of quotes where a list is empty instead of leaving a gap.
  const size_t space = line.find(' ', pos);
  if (space == std::string::npos) return false;
  *ranges = line.substr(pos, space - pos);
  pos = space;
  return field(line, &pos, keyword) && field(line, &pos, name);
}

// Turns the file's list into the array GrphDef takes: commas part the lists, bars part the ranges
// inside one. R1|R2,"" becomes two strings, "R1,R2" and an empty one. The caller frees the array.
KelData itemTexts(const std::string& ranges) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (std::string item : split(ranges, ',')) {
    if (item == "\"\"") item.clear();
    for (char& c : item)
      if (c == '|') c = ',';
    a = KvAddStrToArray(a, i++, item.c_str());
  }
  return a;
}

// The legend group of the name gets one more cell: the block lists its cells one a
// line.
void addLegendCell(SSX* ctx, uint32_t chartId, const std::string& text, bool error) {
  // Only the first comma parts cell from name, so a name may hold commas itself. In a status line
  // the part before it is ERR.
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return;
  const std::string cell = text.substr(0, comma), name = text.substr(comma + 1);
  SSChartGroup* g = getGroupFromName(ctx, chartId, CHART_LEGEND_STRINGS, name.c_str());
  if (error) {
    // The mark belongs to the cell added last, which holds because the writer puts a status line
    // directly after the line of its cell.
    if (g && g->listCount > 0 && g->lists[0].count > 0) g->lists[0].entries[g->lists[0].count - 1].flags |= CHART_ENTRY_LOST;
    return;
  }
  // GrphDef takes a group's complete definition, so the cells already there are written out again
  // with the new one at the end.
  std::string cells;
  for (int e = 0; g && g->listCount > 0 && e < g->lists[0].count; ++e) {
    char t[160];
    getfullrngstr(ctx, t, &g->lists[0].entries[e].range);
    cells += std::string(t) + ",";
  }
  // The texts handed to GrphDef carry no flags. They are saved here and put back by index
  // afterwards, which works because the old cells keep their places ahead of the new one.
  std::vector<uint8_t> flags;
  for (int e = 0; g && g->listCount > 0 && e < g->lists[0].count; ++e) flags.push_back(g->lists[0].entries[e].flags);
  KelData ranges = KvMakeArray(1);
  ranges = KvAddStrToArray(ranges, 0, (cells + cell).c_str());
  GrphDef(ctx, chartId, name.c_str(), CHART_LEGEND_STRINGS, ranges);
  KvFreeData(ranges);
  // The group is looked up again, as the pointer from before the redefinition may no longer hold.
  g = getGroupFromName(ctx, chartId, CHART_LEGEND_STRINGS, name.c_str());
  for (size_t e = 0; g && g->listCount > 0 && e < flags.size() && int(e) < g->lists[0].count; ++e)
    g->lists[0].entries[e].flags = flags[e];
}

std::string entryText(SSX* ctx, const ChartRangeEntry& e) {
  if (e.flags & CHART_ENTRY_EMPTY) return "\"\"";
  char t[160];
  getfullrngstr(ctx, t, &e.range);
  return t;
}

}  // namespace

void ssChartLoadStart(SSX*) { gChart = 0; }

bool ssChartLoadLine(SSX* ctx, const std::string& line) {
  if (startsWith(line, "Chart Name: ")) {
    std::string name;
    size_t pos = 0;
    // Cleared first, so that when the name is missing or no object bears it, the rest of the block
    // finds no chart and is passed over. Placed objects must therefore be loaded before the chart
    // lines.
    gChart = 0;
    if (field(line, &pos, &name) && GetNamedObj(ctx, name.c_str())) {
      gChart = SSInitBG(ctx, name.c_str(), "");
      ctx->doc->calcFlags[0] |= CALC1_CHARTS_STALE;
    }
    return true;
  }
  if (line == "Chart End") {
    gChart = 0;
    return true;
  }
  const bool legend = startsWith(line, "Legend Strings: "), legendStatus = startsWith(line, "Legend Status: ");
  if (!startsWith(line, "Chart ") && !legend && !legendStatus) return false;
  SSChart* chart = ChartPtr(ctx, gChart);
  if (!chart) return true;   // a line of a chart without its object, or outside a block
  size_t pos = 0;
  std::string text, keyword, name;
  if (startsWith(line, "Chart Type: ")) {
    if (field(line, &pos, &text)) std::snprintf(chart->chartType, sizeof chart->chartType, "%s", text.c_str());
  } else if (startsWith(line, "Chart Series: ")) {
    ssChartAddSeries(ctx, gChart, line.substr(std::strlen("Chart Series: ")).c_str());
  } else if (startsWith(line, "Chart Group Status ")) {
    // This case has to be tested before "Chart Group ", which these lines also begin with; there
    // groupLine would meet "Status" instead of a number and drop the line.
    if (!groupLine(line, "Chart Group Status ", &text, &keyword, &name)) return true;
    const int type = getGroupTypeFromStr(ctx, keyword.c_str());
    SSChartGroup* g = type < 0 ? nullptr : ssGetGroupPtrFromType(ctx, gChart, type, name.c_str());
    if (!g) return true;
    // Marks are matched to entries by position, so the group's own line must have been read
    // before. With "",ERR|"" the first entry of the second list is marked lost. Surplus marks or
    // entries are ignored.
    const std::vector<std::string> items = split(text, ',');
    for (int l = 0; l < g->listCount && l < int(items.size()); ++l) {
      const std::vector<std::string> marks = split(items[size_t(l)], '|');
      for (int e = 0; e < g->lists[l].count && e < int(marks.size()); ++e)
        if (marks[size_t(e)] == "ERR") g->lists[l].entries[e].flags |= CHART_ENTRY_LOST, g->invalid = 1;
    }
  } else if (startsWith(line, "Chart Group ")) {
    if (!groupLine(line, "Chart Group ", &text, &keyword, &name)) return true;
    const int type = getGroupTypeFromStr(ctx, keyword.c_str());
    if (type < 0) return true;
    KelData ranges = itemTexts(text);
    GrphDef(ctx, gChart, name.c_str(), type, ranges);
    KvFreeData(ranges);
  } else if (legend || legendStatus) {
    if (field(line, &pos, &text)) {
      if (legendStatus) {
        if (startsWith(text, "ERR,")) addLegendCell(ctx, gChart, text, true);
      } else {
        addLegendCell(ctx, gChart, text, false);
      }
    }
  }
  // Lines with an unknown keyword after "Chart " also end here and count as consumed, so the
  // caller does not try them as something else.
  return true;
}

void DumpAllCharts(SSX* ctx) {
  const uint32_t registry = ctx->doc->charts;
  for (int i = 0, n = zSizeArray(ctx, registry); i < n; ++i) {
    const uint32_t id = zReadArray(ctx, registry, nullptr, i, nullptr);
    const SSChart* chart = ChartPtr(ctx, id);
    if (!chart || !chart->name || !*chart->name) continue;
    fdump(ctx, "Chart Name: ~%s~\n", chart->name);
    fdump(ctx, "Chart Type: ~%s~\n", chart->chartType);
    for (int s = 0; s < chart->seriesCount; ++s) {
      char* text = ssSeriesRngStr(ctx, &chart->series[s]);
      fdump(ctx, "Chart Series: %s\n", text ? text : "");
      // The series text is owned by this loop and freed on the task heap once written.
      TaskFree(ctx->om.heap, text);
      // The record is fetched again by its id after the calls above, so that no pointer from
      // before them is used in the next round.
      chart = ChartPtr(ctx, id);
    }
    for (int gi = 0; gi < chart->groupCount; ++gi) {
      const SSChartGroup& g = chart->groups[gi];
      const char* name = g.name ? g.name : "";
      if (g.type == CHART_LEGEND_STRINGS) {
        for (int l = 0; l < g.listCount; ++l)
          for (int e = 0; e < g.lists[l].count; ++e) {
            // Only the first corner of the range is written, as a legend entry stands for a single
            // cell.
            const Rng& r = g.lists[l].entries[e].range;
            char cell[64];
            const Coord first{r.row1, r.col1, r.sheet1};
            getfullstrcord(ctx, cell, &first);
            fdump(ctx, "Legend Strings: ~%s,%s~\n", cell, name);
            if (g.lists[l].entries[e].flags & CHART_ENTRY_LOST) fdump(ctx, "Legend Status: ~ERR,%s~\n", name);
          }
        continue;
      }
      // Both strings are built in step with the same commas and bars, so that a mark stands at the
      // place of its range. A list of R1 and a lost R2 followed by an empty list gives R1|R2,""
      // and ""|ERR,"".
      std::string ranges, status;
      bool lost = false;
      for (int l = 0; l < g.listCount; ++l) {
        if (l) ranges += ',', status += ',';
        if (g.lists[l].count == 0) ranges += "\"\"", status += "\"\"";
        for (int e = 0; e < g.lists[l].count; ++e) {
          if (e) ranges += '|', status += '|';
          ranges += entryText(ctx, g.lists[l].entries[e]);
          const bool isLost = g.lists[l].entries[e].flags & CHART_ENTRY_LOST;
          status += isLost ? "ERR" : "\"\"";
          lost = lost || isLost;
        }
      }
      // A group without lists still needs a visible item, or groupLine would take the type field
      // for the ranges.
      if (ranges.empty()) ranges = status = "\"\"";
      const char* keyword = getSSGroupTypeStr(ctx, g.type);
      fdump(ctx, "Chart Group %d: %s ~%s~ ~%s~ ~~\n", gi, ranges.c_str(), keyword, name);
      // Written only when an entry is lost, and after the group line, because the reader marks
      // entries of a group that already exists.
      if (lost) fdump(ctx, "Chart Group Status %d: %s ~%s~ ~%s~\n", gi, status.c_str(), keyword, name);
    }
    fdump(ctx, "Chart End\n");
  }
}
