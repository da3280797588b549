// Chart records, their groups and definition cells, and the refresh of a group.
#include "charts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ssxinit.h"
#include "attrpool.h"
#include "cellput.h"
#include "chartfix.h"
#include "chartranges.h"
#include "chartsend.h"
#include "entrysvc.h"
#include "formula.h"
#include "funcs.h"
#include "numfmt.h"
#include "objtable.h"
#include "recalc.h"
#include "ofruntime.h"
#include "refparse.h"
#include "refstr.h"
#include "sheetstore.h"
#include "shared.h"
#include "objdraw.h"
#include "objgeom.h"
#include "objlist.h"
#include "ssobj.h"
#include "sshost.h"
#include "ssutil.h"
#include "ssmacro.h"
#include "uisvc.h"
#include "xlt.h"
#include "zarray.h"

namespace {

// Nine keywords, searched in order; the last is an old misspelling read as type 0.
const struct {
  // Keywords are compared exactly, including case and spaces.
  const char* keyword;
  int type;
} kGroupTypes[] = {
    {"Main Title", 0},   {"Sub Title", 1},      {"Footer", 2},
    {"Legend Title", 3}, {"Legend Strings", 4}, {"Axis Title", 5},
    {"Axis Labels", 6},  {"Data Group", 7},     {"Main Titlte", 0},
};

// A null stays null; the copy belongs to the record that stores it and is released with TaskFree.
char* dupText(SSX* ctx, const char* text) { return text ? ssTaskCopyText(ctx, text) : nullptr; }

// A null name and an empty one count as the same.
bool sameName(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

// A cache copy is a chart record outside the registry; it owns no definition cells.
bool chartIsCache(SSX* ctx, uint32_t chartId) {
  // The id is searched for in the document's chart registry; not being there is what marks a cache
  // copy.
  const uint32_t registry = ctx->doc->charts;
  for (int i = 0, n = zSizeArray(ctx, registry); i < n; ++i)
    if (zReadArray(ctx, registry, nullptr, i, nullptr) == chartId) return false;
  return true;
}

bool isTitle(int type) { return type >= CHART_MAIN_TITLE && type <= CHART_LEGEND_TITLE; }

// Each group has one cell on the chart sheet, at the chart's row and the group's column. A
// negative column uses the cell of its absolute value, so -2 leads to column 2.
Coord defCell(const SSChart* chart, int column) {
  return Coord{chart->row, int16_t(column < 0 ? -column : column), int16_t(SS_CHART_SHEET)};
}

void putNumber(SSX* ctx, const Coord& at, double value) {
  PutCell(ctx, 2, &at, SS_KIND_NUMBER, value, 0, 0, 0);
}

// Reads the ranges of a text one at a time; the reading stops at the first item that
// does not read as a cell, range, whole columns or whole rows.
template <class Fn>
void eachRange(SSX* ctx, const char* text, Fn fn) {
  const char* p = text;
  Rng r{};
  while (p && *p && ReadPrompt(ctx, 0, p, &r, &p) == PROMPT_OK) fn(r);
}

// An element that is not a string reads as an empty text and so yields no ranges.
const char* arrayText(KelData ranges, int i) {
  KelData e = KvArrayElement(ranges, i);
  return KvIsString(e) ? KvStrPtrFromDataPtr(e) : "";
}

// The list is left empty but usable, so freeing it again does nothing.
void freeList(SSX* ctx, ChartRangeList& list) {
  TaskFree(ctx->om.heap, list.entries);
  list.entries = nullptr;
  list.count = 0;
}


// The cells of a range, or -1 when more than an array can hold. A range with a corner
// out of order (a lost range may be anything) holds none.
int64_t cellCount(const Rng& r) {
  // The sides are widened to 64 bits before they are subtracted and multiplied, so a large range
  // is recognised as too large instead of wrapping to a small count.
  const int64_t sheets = int64_t(r.sheet2) - r.sheet1 + 1, rows = int64_t(r.row2) - r.row1 + 1,
                cols = int64_t(r.col2) - r.col1 + 1;
  if (sheets <= 0 || rows <= 0 || cols <= 0) return 0;
  const int64_t n = sheets * rows * cols;
  return n > INT32_MAX ? -1 : n;
}

// Every existing cell of a range with its place in sheet, row, column order; the row
// lists are read directly.
template <class Fn>
void eachCell(SSX* ctx, const Rng& range, Fn fn) {
  // The index moves on by a full width for each row, including rows that do not exist, so
  // positions stay aligned. In B2:D3 the cell C3 gets 3 + 1 = 4.
  const int width = range.col2 - range.col1 + 1;
  int i = 0;
  for (int s = range.sheet1; s <= range.sheet2; ++s)
    for (int row = range.row1; row <= range.row2; ++row, i += width) {
      zArrayHdr* h = ssGetRowP(ctx, s, row);
      if (!h) continue;
      const uint32_t* ids = ArrayIds(h);
      // A row list may end before the range does, so the columns are cut at its last slot.
      const int last = std::min<int>(range.col2, int(h->count) - 1);
      for (int col = range.col1; col <= last; ++col)
        if (const uint32_t id = ids[col])
          if (const CellObj* c = CellPtr(ctx, id)) fn(i + col - range.col1, id, c);
    }
}

// One value per cell of the range, in sheet, row, column order.
template <class Fn>
KelData rangeValues(SSX* ctx, const Rng* range, Fn value) {
  int64_t n = cellCount(*range);
  // A range too large for an array gives an empty one, not an error.
  if (n < 0) return KvTaskMakeArray(ctx->task, 0);
  KelData out = KvTaskMakeArray(ctx->task, int(n));
  // Adding to an array returns the array to go on with, so the result is carried through each
  // call. Cells that do not exist leave their element unset.
  eachCell(ctx, *range, [&](int index, uint32_t id, const CellObj* c) { out = value(out, index, id, c); });
  return out;
}

// A number of a cell: stored, or computed (a formula not computed since it was stored
// holds the engine's marker, no number).
bool numberOf(const CellObj* c, double* v) {
  // A false answer leaves *v untouched, so callers must test it first.
  if ((c->kind == SS_KIND_FORM_NUM && c->value != SS_NOT_COMPUTED) || c->kind == SS_KIND_NUMBER) {
    *v = c->value;
    return true;
  }
  return false;
}

// The numbers of a range appended to a series, missing where a cell gives none.
void appendNumbers(SSX* ctx, const Rng& range, ChartSeriesValues* out) {
  const int64_t n = cellCount(range);
  if (n <= 0) return;
  // The new values are first all marked missing, and each number found clears its own mark. With 3
  // values already held and a range of 2 cells, base is 3 and slots 3 and 4 are filled.
  const size_t base = out->value.size();
  out->value.resize(base + size_t(n), 0.0);
  out->missing.resize(base + size_t(n), 1);
  eachCell(ctx, range, [&](int index, uint32_t, const CellObj* c) {
    double v;
    if (numberOf(c, &v)) out->value[base + size_t(index)] = v, out->missing[base + size_t(index)] = 0;
  });
}

}  // namespace

// The record joins the document's registry, which is what separates it from a cache copy. A failed
// allocation gives 0 and changes nothing in the document.
uint32_t SSCreateBG(SSX* ctx, int row, const char* name) {
  uint32_t id = objAlloc(ctx, sizeof(SSChart), SS_TYPE_GRAPH);
  if (!id) return 0;
  SSChart* chart = ChartPtr(ctx, id);
  chart->row = row;
  chart->name = dupText(ctx, name ? name : "");
  zAppendId(ctx, ctx->doc->charts, id);
  ctx->doc->modified = 1;
  return id;
}

uint32_t SSInitBG(SSX* ctx, const char* name, const char* chartType) {
  // The chart set-up word of the document counts the chart rows handed out.
  uint32_t id = SSCreateBG(ctx, ctx->doc->chartSetup, name);
  if (!id) return 0;
  // The counter goes up only after the chart exists, so a failed creation uses up no row and the
  // next chart gets it.
  ++ctx->doc->chartSetup;
  SSChart* chart = ChartPtr(ctx, id);
  // The chart starts obsolete so that the next DrawGraphs picks it up, and with a nonzero task id
  // because charts with 0 are not drawn.
  chart->obsolete = 1;
  chart->taskId = 1;
  // A longer type name is cut to fit the field.
  std::snprintf(chart->chartType, sizeof chart->chartType, "%s", chartType ? chartType : "");
  return id;
}

const char* getSSGroupTypeStr(SSX*, int type) {
  // The first match wins, so type 0 is written as Main Title and never in its second spelling. An
  // unknown type gives an empty text.
  for (const auto& t : kGroupTypes)
    if (t.type == type) return t.keyword;
  return "";
}

// A null or unknown keyword gives -1, which is no group type.
int getGroupTypeFromStr(SSX*, const char* keyword) {
  for (const auto& t : kGroupTypes)
    if (keyword && std::strcmp(t.keyword, keyword) == 0) return t.type;
  return -1;
}

SSChartGroup* getGroupFromName(SSX* ctx, uint32_t chartId, int type, const char* name) {
  SSChart* chart = ChartPtr(ctx, chartId);
  for (int i = 0; chart && i < chart->groupCount; ++i) {
    SSChartGroup& g = chart->groups[i];
    // Title types match on the type alone, since a chart has one of each, so a new name replaces
    // the old title. The pointer leads into the groups array and is void once a group is added or
    // deleted.
    if (g.type == type && (isTitle(type) || sameName(g.name, name))) return &g;
  }
  return nullptr;
}

// Unlike getGroupFromName, the name must match for titles too.
SSChartGroup* ssGetGroupPtrFromType(SSX* ctx, uint32_t chartId, int type, const char* name) {
  SSChart* chart = ChartPtr(ctx, chartId);
  for (int i = 0; chart && i < chart->groupCount; ++i)
    if (chart->groups[i].type == type && sameName(chart->groups[i].name, name)) return &chart->groups[i];
  return nullptr;
}

SSChartGroup* ssGetGroupPtr(SSX* ctx, uint32_t chartId, int column) {
  SSChart* chart = ChartPtr(ctx, chartId);
  for (int i = 0; chart && i < chart->groupCount; ++i)
    if (chart->groups[i].column == column) return &chart->groups[i];
  return nullptr;
}

// The column must be one that no group of this chart holds, which ssChartGroupColumn sees to. Each
// element of ranges becomes one list, and a group without lists is still added and gives 1.
int SSAddGroup(SSX* ctx, uint32_t chartId, KelData ranges, int column, int type, const char* name) {
  SSChart* chart = ChartPtr(ctx, chartId);
  if (!chart) return 0;
  const int heap = ctx->om.heap;
  auto* grown = static_cast<SSChartGroup*>(
      TaskRealloc(heap, chart->groups, sizeof(SSChartGroup) * size_t(chart->groupCount + 1)));
  if (!grown) return 0;
  // Stored at once, because the old array may already be gone.
  chart->groups = grown;
  SSChartGroup& g = grown[chart->groupCount++];
  g = SSChartGroup{};
  const int n = KvIsArray(ranges) ? KvArraySize(ranges) : 0;
  if (n) g.lists = static_cast<ChartRangeList*>(TaskAlloc(heap, sizeof(ChartRangeList) * size_t(n)));
  if (g.lists) {
    g.listCount = n;
    for (int i = 0; i < n; ++i) {
      ChartRangeList& list = g.lists[i];
      list = ChartRangeList{};
      eachRange(ctx, arrayText(ranges, i), [&](const Rng& r) {
        auto* entries = static_cast<ChartRangeEntry*>(
            TaskRealloc(heap, list.entries, sizeof(ChartRangeEntry) * size_t(list.count + 1)));
        // An entry that cannot be allocated is left out; those already read stay.
        if (!entries) return;
        list.entries = entries;
        entries[list.count++] = ChartRangeEntry{r, 0};
      });
    }
    // Trailing lists without entries are dropped, unless every list is empty.
    int last = g.listCount;
    while (last > 0 && g.lists[last - 1].count == 0) --last;
    // Empty lists between filled ones keep their place, so positions still correspond: filled,
    // empty, filled, empty shrinks to 3, while two empty lists remain 2.
    if (last > 0) g.listCount = last;
  }
  g.column = column;
  g.type = type;
  if (name) g.name = dupText(ctx, name);
  return 1;
}

// This does more than look up a column: a group of the same type and name is deleted on the way,
// so the caller has to add its replacement. The answer -1 means no chart or no room.
int ssChartGroupColumn(SSX* ctx, uint32_t chartId, int type, const char* name, bool limited) {
  const SSChart* chart = ChartPtr(ctx, chartId);
  if (!chart) return -1;
  if (const SSChartGroup* old = getGroupFromName(ctx, chartId, type, name)) {
    // The column is read before the deletion, which frees the group that old points to.
    const int column = old->column;
    // The old group's own name is passed, because a title may have been found under a different
    // one and the deletion compares names strictly.
    SSChartDeleteGroup(ctx, chartId, old->type, old->name);
    return column;
  }
  // The limit applies to additional groups only; a replacement has returned by now and passes even
  // when the chart is full.
  if (limited && chart->groupCount >= CHART_MAX_GROUPS) return -1;
  // The lowest column no group holds: after a deletion the count of groups may be
  // the column of a remaining group, and each group needs its own definition cell.
  int column = 0;
  while (ssGetGroupPtr(ctx, chartId, column)) ++column;
  // With columns 0 and 2 in use the answer is 1, although there are two groups.
  return column;
}

// Gives 0 on success and 1 on failure. The group goes into the chart record and its ranges also
// into a formula in the definition cell, whose calculation later refreshes the group.
int GrphDef(SSX* ctx, uint32_t chartId, const char* groupName, int type, KelData ranges) {
  SSChart* chart = ChartPtr(ctx, chartId);
  if (!chart) return 1;
  // A chart edited in its own graphics task takes its definitions in its cache copy.
  if (const SSObj* obj = GetNamedObj(ctx, chart->name ? chart->name : "");
      obj && (obj->flags[1] & OBJ_F2_GRAPH_CACHED))
    return SSCacheGrphDef(ctx, obj->graphCacheId, groupName, type, ranges);
  chart->invalid = 0;
  const int column = ssChartGroupColumn(ctx, chartId, type, groupName, true);
  if (column < 0) return 1;

  std::string rangesText;
  const char sep = ctx->argSep ? ctx->argSep : ',';
  const int n = KvIsArray(ranges) ? KvArraySize(ranges) : 0;
  for (int i = 0; i < n; ++i)
    eachRange(ctx, arrayText(ranges, i), [&](const Rng& r) {
      char text[128];
      getfullrngstr(ctx, text, &r);
      rangesText += text;
      rangesText += sep;
    });
  // Drops the separator after the last range.
  if (!rangesText.empty()) rangesText.pop_back();

  if (!SSAddGroup(ctx, chartId, ranges, column, type, groupName)) return 1;
  chart = ChartPtr(ctx, chartId);
  const Coord at = defCell(chart, column);
  // Without ranges there is nothing to depend on, so the cell holds a plain 0 and the definition
  // counts as done.
  if (rangesText.empty()) {
    putNumber(ctx, at, 0);
    return 0;
  }
  char head[96];
  // The formula carries the chart id and the column before the ranges. For chart 7 and column 2
  // with a comma it begins +CVX_GRAPH(7,2, unless BltGraphStr supplies another name.
  std::snprintf(head, sizeof head, "+%s(%u%c%d%c", BltGraphStr ? BltGraphStr : "CVX_GRAPH", chartId, sep,
                column, sep);
  std::string formula = head + rangesText + ")";
  int msg = 0, pos = 0;
  uint32_t form = GetExp(ctx, formula.data(), at.col, at.row, at.sheet, &msg, &pos);
  if (!form) return 1;
  uint32_t cell = PutCell(ctx, 2, &at, SS_KIND_FORM_NUM, 0, form, 0, 0);
  if (!cell) return 1;
  // Ties the cell to the chart; deleting the group or releasing the chart removes this link again.
  add_bkptr(ctx, cell, chartId);
  return 0;
}

// Frees what the group owns but not the group itself, so it works for elements of a chart's array
// and for a group on the stack. The cleared fields make a second call harmless.
void deleteGroupElements(SSX* ctx, SSChartGroup* group) {
  if (!group) return;
  TaskFree(ctx->om.heap, group->name);
  group->name = nullptr;
  for (int i = 0; i < group->listCount; ++i) freeList(ctx, group->lists[i]);
  TaskFree(ctx->om.heap, group->lists);
  group->lists = nullptr;
  group->listCount = 0;
}

int SSChartDeleteGroup(SSX* ctx, uint32_t chartId, int type, const char* name) {
  SSChart* chart = ChartPtr(ctx, chartId);
  if (!chart) return 0;
  int i = 0;
  while (i < chart->groupCount && !(chart->groups[i].type == type && sameName(chart->groups[i].name, name))) ++i;
  if (i == chart->groupCount) return 0;
  const SSObj* obj = GetNamedObj(ctx, chart->name ? chart->name : "");
  // Only a registered chart that is not being edited through its cache has a definition cell to
  // clear. For a cache copy the same row and column belong to the real chart, whose formula must
  // stay.
  if (!(obj && (obj->flags[1] & OBJ_F2_GRAPH_CACHED)) && !chartIsCache(ctx, chartId)) {
    const Coord at = defCell(chart, chart->groups[i].column);
    if (uint32_t cell = GetCell(ctx, at.col, at.row, at.sheet)) rem_bkptr(ctx, cell, chartId);
    putNumber(ctx, at, 0);
    // Writing the cell may move the chart record, so the pointer is renewed; the index i still
    // holds.
    chart = ChartPtr(ctx, chartId);
  }
  deleteGroupElements(ctx, &chart->groups[i]);
  if (chart->groupCount == 1) {
    TaskFree(ctx->om.heap, chart->groups);
    chart->groups = nullptr;
  } else {
    // The later groups close the gap in order: with 4 groups and i at 1, two are moved down. Their
    // columns do not change, so the definition cells still fit.
    std::memmove(chart->groups + i, chart->groups + i + 1,
                 sizeof(SSChartGroup) * size_t(chart->groupCount - i - 1));
  }
  --chart->groupCount;
  return 1;
}

void ssFreeGraphFormulas(SSX* ctx, uint32_t chartId) {
  const SSChart* chart = ChartPtr(ctx, chartId);
  if (!chart) return;
  // The groups' own columns: after a deletion they need not be 0..count-1, and a
  // formula left behind would name a released chart.
  std::vector<Coord> cells;
  // The cells are gathered before the first write, because writing may move the chart record and
  // its pointer is not used after that.
  for (int i = 0; i < chart->groupCount; ++i) cells.push_back(defCell(chart, chart->groups[i].column));
  for (const Coord& at : cells) {
    // A plain number replaces the formula, so recalculation no longer reaches the chart through
    // this cell.
    putNumber(ctx, at, at.col);
    if (uint32_t cell = GetCell(ctx, at.col, at.row, at.sheet)) rem_bkptr(ctx, cell, chartId);
  }
}

// Leaves the definition cells alone. For a chart that owns such cells ssFreeGraphFormulas has to
// run first, as it takes the columns from the groups freed here.
void ssFreeGraphGroups(SSX* ctx, uint32_t chartId) {
  SSChart* chart = ChartPtr(ctx, chartId);
  if (!chart) return;
  for (int i = 0; i < chart->groupCount; ++i) deleteGroupElements(ctx, &chart->groups[i]);
  TaskFree(ctx->om.heap, chart->groups);
  chart->groups = nullptr;
  chart->groupCount = 0;
}

// Releases the name and the groups; the series list, the registry entry and the record itself are
// left to the caller.
void freeGraph(SSX* ctx, uint32_t chartId) {
  SSChart* chart = ChartPtr(ctx, chartId);
  if (!chart) return;
  TaskFree(ctx->om.heap, chart->name);
  chart->name = nullptr;
  ssFreeGraphGroups(ctx, chartId);
}

void GraphObjRelease(SSX* ctx, uint32_t chartId) {
  SSChart* chart = ChartPtr(ctx, chartId);
  if (!chart) return;
  // Must come first, since the cells are found through the groups that freeGraph releases.
  ssFreeGraphFormulas(ctx, chartId);
  freeGraph(ctx, chartId);
  ssFreeChartSeries(ctx, ChartPtr(ctx, chartId));
  uint32_t registry = ctx->doc->charts;
  // Walks backwards, so that removing an element does not shift one that is still to be checked.
  for (int i = zSizeArray(ctx, registry) - 1; i >= 0; --i)
    if (zReadArray(ctx, registry, nullptr, i, nullptr) == chartId) RmvElement(ctx, registry, i);
  // The record goes last because each step above finds it by its id.
  objFree(ctx, chartId);
}

void ssFreeAllCharts(SSX* ctx) {
  // Without a document the registry id is 0. The definition cells are not cleared, as this runs
  // when the whole document is freed.
  uint32_t registry = ctx->doc ? ctx->doc->charts : 0;
  for (int i = 0, n = zSizeArray(ctx, registry); i < n; ++i) {
    uint32_t id = zReadArray(ctx, registry, nullptr, i, nullptr);
    freeGraph(ctx, id);
    ssFreeChartSeries(ctx, ChartPtr(ctx, id));
  }
}

KelData ssGetSeries(SSX* ctx, const Rng* range) {
  return rangeValues(ctx, range, [&](KelData out, int i, uint32_t, const CellObj* c) {
    double v;
    // Cells without a number leave their element unset, so the remaining values keep their
    // positions.
    return numberOf(c, &v) ? KvTaskAddFloatToArray(ctx->task, out, i, v) : out;
  });
}

KelData ssGetVectorValues(SSX* ctx, const Rng* range) {
  return rangeValues(ctx, range, [&](KelData out, int i, uint32_t id, const CellObj* c) {
    char text[FORM_TEXT_MAX + 1];
    switch (c->kind) {
      // Numbers, stored or computed, read as the evaluator writes a number as text
      // (General): a value gives the same text whichever kind of cell holds it.
      case SS_KIND_FORM_NUM:
        // A formula without a result yet gives no text, so the marker value does not show up as a
        // label.
        if (c->value == SS_NOT_COMPUTED) return out;
        [[fallthrough]];
      case SS_KIND_NUMBER:
        FmtNumber(ssNumFmtSymbols(ctx->symbols), c->value, 2, 15, text, sizeof text, 0);
        return KvTaskAddStrToArray(ctx->task, out, i, text);
      case SS_KIND_FORM_TEXT: {
        // For a text formula the cell's value field holds the id of the string, not a number.
        const char* t = StrText(ctx, uint32_t(c->value));
        return KvTaskAddStrToArray(ctx->task, out, i, t ? t : "");
      }
      case SS_KIND_TEXT:
      case SS_KIND_FILE_TEXT:
      case SS_KIND_FILE_TEXT2:
        // Wrapped text is built by its own routine into a string of any length; other text goes
        // through the fixed buffer.
        if (SS_GET_CELL_WRAP_TEXT_CP(ctx, c) == 1) {
          std::string wrapped;
          ssGetWrapTextForBg(ctx, id, c->row, c->colWord & 0x3FF, &wrapped);
          return KvTaskAddStrToArray(ctx->task, out, i, wrapped.c_str());
        }
        ssNewDspStr(ctx, id, text, sizeof text, 0);
        return KvTaskAddStrToArray(ctx->task, out, i, text);
      default: return out;
    }
  });
}

int ssUpdateChartGroup(SSX* ctx, uint32_t chartId, int column) {
  const SSChart* chart = ChartPtr(ctx, chartId);
  if (!chart) return 0;
  const SSObj* obj = GetNamedObj(ctx, chart->name ? chart->name : "");
  // A chart locked by a dialog counts as handled, and nothing is read or sent.
  if (obj && (obj->flags[1] & OBJ_F2_DIALOG_LOCK)) return 1;
  // Data is sent only for a positive instance id. A chart without an object still has its cells
  // read.
  const int instance = obj ? obj->instanceId : -1;
  if (instance > 0 && ssGetGroupPtr(ctx, chartId, column)) {
    // The set-up call may change or release the chart, so both the record and the group are looked
    // up again after it.
    ssChartSetUpGraphic(ctx, chartId);
    chart = ChartPtr(ctx, chartId);
    if (!chart) return 0;
  }
  const SSChartGroup* g = ssGetGroupPtr(ctx, chartId, column);
  if (!g || g->listCount == 0) return 0;
  // The names are copied for the same reason as the ranges: the record may move while cells are
  // read.
  const std::string chartName = chart->name ? chart->name : "";
  const std::string groupName = g->name ? g->name : "";
  const int type = g->type;

  // Copied first: reading cells may allocate and move the chart record.
  std::vector<std::vector<ChartRangeEntry>> lists;
  for (int l = 0; l < g->listCount; ++l)
    lists.emplace_back(g->lists[l].entries, g->lists[l].entries + g->lists[l].count);

  SetCurSSTask(ctx->task);
  const int window = ctx->curWin ? int(ctx->curWin - ctx->wins) : 0;
  if (type == CHART_DATA_GROUP) {
    // Numbers go straight into the series: a lost entry gives missing values of its
    // size, a placeholder nothing.
    std::vector<ChartSeriesValues> series(lists.size());
    for (size_t l = 0; l < lists.size(); ++l)
      for (const ChartRangeEntry& e : lists[l]) {
        if (e.flags & CHART_ENTRY_EMPTY) continue;
        if (e.flags & CHART_ENTRY_LOST) {
          const int64_t n = cellCount(e.range);
          // The marks are resized to the length of the values, and only the added ones become 1.
          // After 3 values a lost range of 2 cells marks slots 3 and 4 as missing, so later
          // entries stay in step.
          series[l].value.resize(series[l].value.size() + size_t(n < 0 ? 0 : n), 0.0);
          series[l].missing.resize(series[l].value.size(), 1);
        } else {
          appendNumbers(ctx, e.range, &series[l]);
        }
      }
    if (instance > 0)
      if (int answer = ssbgChartSendDataGroup(instance, chartName.c_str(), groupName.c_str(), std::move(series)))
        KvErrorMessage(window, answer, nullptr, nullptr);
    return 1;
  }
  const int task = ctx->task;
  KelData values = KvTaskMakeArray(task, int(lists.size()));
  for (size_t l = 0; l < lists.size(); ++l) {
    KelData acc = KvTaskMakeArray(task, 0);
    for (const ChartRangeEntry& e : lists[l]) {
      if (e.flags & CHART_ENTRY_EMPTY) continue;
      KelData piece;
      if (e.flags & CHART_ENTRY_LOST) {
        int64_t n = cellCount(e.range);
        // A lost range gives unset elements in its old size, so the labels after it keep their
        // places.
        piece = KvTaskMakeArray(task, n < 0 ? 0 : int(n));
      } else {
        piece = type == CHART_DATA_GROUP ? ssGetSeries(ctx, &e.range) : ssGetVectorValues(ctx, &e.range);
      }
      KelData joined = KvTaskAppendArray(task, acc, piece);
      // The joined array now holds the elements of both parts, so only the two shells are freed;
      // freeing the contents would take them from the joined array.
      KvTaskFreeArrayButNotContents(task, acc);
      KvTaskFreeArrayButNotContents(task, piece);
      acc = joined;
    }
    values = KvTaskAddArrayToArray(task, values, int(l), acc);
  }
  if (instance > 0)
    if (int answer = ssbgChartSendGroup(instance, chartName.c_str(), groupName.c_str(), type, values))
      KvErrorMessage(window, answer, nullptr, nullptr);
  // Frees the lists nested in it as well, so they are not freed one by one.
  KvTaskFreeData(task, values);
  return 1;
}

int DrawGroup(SSX* ctx, uint32_t chartId, int column, int force) {
  // Cleared before the calculation, so that the answer speaks for this group and not for an
  // earlier one.
  ctx->chartUpdated = 0;
  const SSChart* chart = ChartPtr(ctx, chartId);
  if (!chart) return 0;
  const Coord at = defCell(chart, column);
  const uint32_t cell = GetCell(ctx, at.col, at.row, at.sheet);
  const CellObj* c = CellPtr(ctx, cell);
  // Without force, only a definition cell flagged CELL_F_OBS is calculated; one that is up to date
  // gives 0.
  if (!c || (!force && !c->hasFlag(CELL_F_OBS))) return 0;
  CalcCell(ctx, cell, at.col, at.row, at.sheet);
  return ctx->chartUpdated;
}

// The definition formulas name the chart by id, so they need no change here.
int ChartRename(SSX* ctx, const char* oldName, const char* newName) {
  SSChart* chart = ChartPtr(ctx, ssGetGidFromName(ctx, oldName));
  if (!chart) return 0;
  TaskFree(ctx->om.heap, chart->name);
  chart->name = dupText(ctx, newName ? newName : "");
  return 1;
}

int ssChartVisibleOnScreen(SSX* ctx, const SSObj* obj) {
  if (!ctx->curWin || !obj || ssObjHidden(obj) || ssObjSheet(obj) != ctx->curWin->curSheet) return 0;
  const SSRect* r = ssGetObjRectFromWinList(ctx, obj);
  if (!r) return 0;
  const int32_t* a = ctx->curWin->workRect;
  // The work rectangle is read as left, top, width and height. Touching edges do not count: with a
  // left of 0 and a width of 100, an object at x 100 is not visible.
  return r->x < a[0] + a[2] && r->x + r->width > a[0] && r->y < a[1] + a[3] && r->y + r->height > a[1];
}

int draw_one(SSX* ctx, uint32_t chartId) {
  const SSChart* chart = ChartPtr(ctx, chartId);
  if (!chart || chart->taskId == 0) return 0;
  // When the document's charts are stale, each group is refreshed even if its cell is not flagged.
  const int force = (ctx->doc->calcFlags[0] & CALC1_CHARTS_STALE) ? 1 : 0;
  std::vector<int> columns;
  // The columns are copied because refreshing a group may move the chart record.
  for (int i = 0; i < chart->groupCount; ++i) columns.push_back(chart->groups[i].column);
  int sent = 0;
  for (int column : columns)
    if (DrawGroup(ctx, chartId, column, force)) sent = 1;
  // If no group was refreshed the display macro is not run, and the caller need not redisplay.
  if (!sent) return 0;
  chart = ChartPtr(ctx, chartId);
  const std::string name = chart && chart->name ? chart->name : "";
  SSObj* obj = SSSetObjUpdate(ctx, name.c_str());
  // Data has been sent by now, so the answer is 1 even without an object to update.
  if (!obj) return 1;
  SetCurSSTask(ctx->task);
  uintptr_t result = 0;
  KelData args = KvMakeArray(3);
  args = KvAddIntToArray(args, 0, obj->instanceId);
  args = KvAddStrToArray(args, 1, name.c_str());
  args = KvAddIntToArray(args, 2, obj->openTask);
  const int code = KelCallByNameKelArgArray("ss_update_chart$", &result, args);
  KvFreeData(args);
  // Without the chart package loaded there is no macro to run, and nothing to show.
  if (code && code != KEL_NO_SUCH_FUNCTION) {
    // A failing macro may return up to two texts for the message: the second element is used
    // first, then the first.
    const char* first = KvIsArray(result) && KvArraySize(result) > 1 ? KvStrPtrFromArray(result, 1) : nullptr;
    const char* second = KvIsArray(result) && KvArraySize(result) > 0 ? KvStrPtrFromArray(result, 0) : nullptr;
    KvErrorMessage(ctx->curWin ? int(ctx->curWin - ctx->wins) : 0, code, first, second);
  }
  KvFreeData(result);
  // The macro may have changed or deleted the object, so it is looked up by name again.
  obj = GetNamedObj(ctx, name.c_str());
  if (obj) {
    obj->flags[3] &= uint8_t(~OBJ_F4_UPDATE);
    obj->flags[3] |= OBJ_F4_REDRAW;
  }
  return 1;
}

void DrawGraphs(SSX* ctx) {
  const bool all = ctx->doc->calcFlags[0] & CALC1_CHARTS_STALE;
  int drew = 0;
  const uint32_t registry = ctx->doc->charts;
  // The size is read on each turn, because the calls inside the loop may change the registry.
  for (int i = 0; i < zSizeArray(ctx, registry); ++i) {
    const uint32_t id = zReadArray(ctx, registry, nullptr, i, nullptr);
    SSChart* chart = ChartPtr(ctx, id);
    if (!chart) continue;
    SSObj* obj = GetNamedObj(ctx, chart->name ? chart->name : "");
    // Passes over charts without an object, locked by a dialog or not set up, and those still up
    // to date unless all are stale.
    if (!obj || (obj->flags[1] & OBJ_F2_DIALOG_LOCK) || chart->taskId == 0 || (!all && !chart->obsolete)) continue;
    if (chart->obsolete && SSChangeNotes.chartObsolete) {
      SSChangeNotes.chartObsolete(ctx, obj->name);
      // The notification may run other code, so the chart and its object are both fetched again,
      // and the chart is dropped if either is gone.
      chart = ChartPtr(ctx, id);
      obj = GetNamedObj(ctx, chart && chart->name ? chart->name : "");
      if (!chart || !obj) continue;
    }
    if (all || ssChartVisibleOnScreen(ctx, obj)) {
      chart->obsolete = 0;
      if (draw_one(ctx, id)) drew = 1;
    } else {
      // An obsolete chart out of sight is only marked and stays obsolete; ssVfyChartUpdate draws
      // it when it is needed.
      obj->flags[3] |= OBJ_F4_CHART_STALE;
    }
  }
  if (drew) RedisplayAllObjs(ctx);
  // Cleared only after the loop, because draw_one reads this flag to decide whether to force each
  // group.
  ctx->doc->calcFlags[0] &= uint8_t(~CALC1_CHARTS_STALE);
}

int ssVfyChartUpdate(SSX* ctx, SSObj* obj) {
  // Returns early unless one of the two document flags is set, so the usual case costs no search
  // for the chart.
  if (!obj || !(ctx->doc->calcFlags[0] & (CALC1_CHARTS_STALE | CALC1_CHART_PREF))) return 0;
  // The name is copied because drawing may replace the object, which is then found again by it.
  const std::string name = obj->name;
  const uint32_t id = ssGetGidFromName(ctx, name.c_str());
  SSChart* chart = ChartPtr(ctx, id);
  if (!chart || !(chart->obsolete || (obj->flags[3] & OBJ_F4_CHART_STALE))) return 0;
  chart->obsolete = 0;
  if (!ctx->quiet) SSStatusMessage(ctx, XLT("Updating charts..."));
  draw_one(ctx, id);
  if (SSObj* o = GetNamedObj(ctx, name.c_str())) {
    o->flags[3] &= uint8_t(~OBJ_F4_CHART_STALE);
    o->flags[3] |= OBJ_F4_REDRAW;
  }
  if (!ctx->quiet) SSStatusMessage(ctx, "");
  return 1;
}

uint32_t ssChartGetGraphID(SSX* ctx, const char* objectName) {
  const SSObj* obj = GetNamedObj(ctx, objectName ? objectName : "");
  // While a chart is edited in its own task, its id is that of the cache copy, so changes do not
  // reach the registered chart.
  if (obj && (obj->flags[1] & OBJ_F2_GRAPH_CACHED)) return obj->graphCacheId;
  return ssGetGidFromName(ctx, objectName);
}

void ssChartDestroyAllGroups(SSX* ctx, const char* chartName) {
  const SSObj* obj = GetNamedObj(ctx, chartName ? chartName : "");
  const bool cached = obj && (obj->flags[1] & OBJ_F2_GRAPH_CACHED);
  const uint32_t id = cached ? obj->graphCacheId : ssGetGidFromName(ctx, chartName);
  if (!ChartPtr(ctx, id)) return;
  // A cache copy owns no definition cells, so only the registered chart has formulas to clear, and
  // this must happen while its groups still exist.
  if (!cached) ssFreeGraphFormulas(ctx, id);
  ssFreeGraphGroups(ctx, id);
}

// CVX_GRAPH refreshes a chart's group, and a freed document frees its charts, through
// these calls.
[[maybe_unused]] const bool kChartCallsInstalled =
    (SSChartGroupRefresh = ssUpdateChartGroup, SSReleaseParts.charts = ssFreeAllCharts, true);
