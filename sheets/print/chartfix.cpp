// Chart ranges through moves, chart copies and the edit cache.
#include "chartfix.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cellput.h"
#include "funcs.h"
#include "kvtaskmem.h"
#include "chartranges.h"
#include "entrysvc.h"
#include "formula.h"
#include "movefix.h"
#include "objlist.h"
#include "objtable.h"
#include "recalc.h"
#include "refstr.h"
#include "rngtest.h"
#include "sheetstore.h"
#include "ssutil.h"
#include "chartsend.h"
#include "sshost.h"
#include "ssobj.h"
#include "undo.h"
#include "xlt.h"
#include "zarray.h"

namespace {

char* dupText(SSX* ctx, const char* text) { return text ? ssTaskCopyText(ctx, text) : nullptr; }

// The ids are copied out first, so callers work through a fixed list while they change or redefine
// charts.
std::vector<uint32_t> registryIds(SSX* ctx) {
  std::vector<uint32_t> ids;
  const uint32_t registry = ctx->doc->charts;
  for (int i = 0, n = zSizeArray(ctx, registry); i < n; ++i) ids.push_back(zReadArray(ctx, registry, nullptr, i, nullptr));
  return ids;
}

// The comma is fixed here, whereas groupRanges uses the separator it is given: these texts go into
// undo entries, not into a formula.
std::string listText(SSX* ctx, const ChartRangeList& list) {
  std::string out;
  for (int e = 0; e < list.count; ++e) {
    char text[128];
    getfullrngstr(ctx, text, &list.entries[e].range);
    if (e) out += ',';
    out += text;
  }
  return out;
}

// The caller has to store the result in place of its own variable, because a null word is replaced
// by a new array. Adding at the index equal to the size appends.
KelData append(KelData array, KelData value) {
  if (KvIsNullWord(array)) array = KvMakeArray(0);
  return KvAddArrayToArray(array, KvArraySize(array), value);
}

void copyLists(SSX* ctx, const ChartRangeList* from, int count, ChartRangeList** to, int32_t* toCount) {
  *to = nullptr;
  *toCount = 0;
  // The outputs are already null and 0 at this point, so an empty source or a failed allocation
  // leaves the target without lists.
  if (count <= 0 || !from) return;
  auto* lists = static_cast<ChartRangeList*>(TaskAlloc(ctx->om.heap, sizeof(ChartRangeList) * size_t(count)));
  if (!lists) return;
  for (int l = 0; l < count; ++l) {
    lists[l] = ChartRangeList{};
    if (from[l].count <= 0) continue;
    const size_t bytes = sizeof(ChartRangeEntry) * size_t(from[l].count);
    lists[l].entries = static_cast<ChartRangeEntry*>(TaskAlloc(ctx->om.heap, bytes));
    // A list whose entries cannot be allocated stays in place with count 0, so that the lists
    // after it keep their index.
    if (!lists[l].entries) continue;
    std::memcpy(lists[l].entries, from[l].entries, bytes);
    lists[l].count = from[l].count;
  }
  *to = lists;
  *toCount = count;
}

// Each list owns its entries, so they go before the array that points to them. Pointer and count
// are taken by reference and reset, which leaves the caller with an empty set instead of dangling
// pointers.
void freeLists(SSX* ctx, ChartRangeList*& lists, int32_t& count) {
  for (int l = 0; l < count; ++l) TaskFree(ctx->om.heap, lists[l].entries);
  TaskFree(ctx->om.heap, lists);
  lists = nullptr;
  count = 0;
}

// The definition text of a group: the full text of every entry, separated by the
// document's argument separator.
std::string groupRanges(SSX* ctx, const SSChartGroup* g, char sep) {
  std::string out;
  for (int l = 0; l < g->listCount; ++l)
    for (int e = 0; e < g->lists[l].count; ++e) {
      char text[128];
      getfullrngstr(ctx, text, &g->lists[l].entries[e].range);
      out += text;
      out += sep;
    }
  // Every entry is followed by a separator, so one is left over at the end. The test is needed
  // because pop_back on an empty string is undefined.
  if (!out.empty()) out.pop_back();
  return out;
}

int windowIndex(SSX* ctx) { return ctx->curWin ? int(ctx->curWin - ctx->wins) : 0; }

}  // namespace

int mvChartOneRange(SSX* ctx, const Rng* from, const Rng* to, const Rng* deleted, Rng* range) {
  // This test comes first: a range lost with the deleted block must not be treated as one that
  // merely moves.
  if (deleted && RngInCube(ctx, range, deleted)) return 2;
  if (!RngXRng(ctx, range, from)) return 0;
  Rng moved = *range;
  // The shift is the distance between the two blocks' first corners: from starting at row 10 and
  // to at row 12 gives 2 rows. Adjusting a copy lets the comparison below report 0 for a range
  // that meets the block but does not change, so no undo entry is made for it.
  MvAdjRange(ctx, &moved, from, to->col1 - from->col1, to->row1 - from->row1, to->sheet1 - from->sheet1);
  if (std::memcmp(&moved, range, sizeof moved) == 0) return 0;
  *range = moved;
  return 1;
}

// Has to be called before the group's entries change, since it writes down their present texts and
// flags.
void NoteChartGroup(SSX* ctx, const char* chartName, const SSChartGroup* g, KelData* undoGroups) {
  KelData texts = KvMakeArray(0);
  // The entries' flags go with the texts, so that an undo gives back which ranges
  // were lost or placeholders before the change.
  KelData flags = KvMakeArray(0);
  for (int l = 0; l < g->listCount; ++l) {
    texts = KvAddStrToArray(texts, l, listText(ctx, g->lists[l]).c_str());
    KelData f = KvMakeArray(0);
    for (int e = 0; e < g->lists[l].count; ++e) f = KvAddIntToArray(f, e, g->lists[l].entries[e].flags);
    flags = KvAddArrayToArray(flags, l, f);
  }
  // ssRedefineChartGroups reads these elements by position: chart name, group name, type, list
  // texts, flags. A missing group name is stored as an empty string, and the reader compares it
  // the same way.
  KelData entry = KvMakeArray(5);
  entry = KvAddStrToArray(entry, 0, chartName ? chartName : "");
  entry = KvAddStrToArray(entry, 1, g->name ? g->name : "");
  entry = KvAddIntToArray(entry, 2, g->type);
  entry = KvAddArrayToArray(entry, 3, texts);
  entry = KvAddArrayToArray(entry, 4, flags);
  *undoGroups = append(*undoGroups, entry);
}

int moveChartRanges(SSX* ctx, uint32_t chartId, const Rng* from, const Rng* to, const Rng* deleted,
                    KelData* undoGroups) {
  SSChart* chart = ChartPtr(ctx, chartId);
  if (!chart) return 0;
  // Cleared so that the result speaks of this pass alone. Entries lost earlier are skipped below
  // and do not raise it again, which keeps MvFixChartRanges from repeating its message for them.
  chart->invalid = 0;
  bool lost = false;
  for (int gi = 0; gi < chart->groupCount; ++gi) {
    SSChartGroup& g = chart->groups[gi];
    bool noted = false;
    for (int l = 0; l < g.listCount; ++l)
      for (int e = 0; e < g.lists[l].count; ++e) {
        ChartRangeEntry& entry = g.lists[l].entries[e];
        if (entry.flags & (CHART_ENTRY_LOST | CHART_ENTRY_EMPTY)) continue;
        // Working on a copy keeps entry.range at its old value until the group has been noted.
        Rng r = entry.range;
        const int result = mvChartOneRange(ctx, from, to, deleted, &r);
        if (result == 0) continue;
        // One note covers the whole group. A second one, made after the first changed entry, would
        // record a half-moved state as the one to go back to.
        if (!noted) {
          NoteChartGroup(ctx, chart->name, &g, undoGroups);
          noted = true;
        }
        if (result == 2) {
          g.invalid = 1;
          // A lost entry keeps its old coordinates and is only flagged; later passes then leave it
          // alone.
          entry.flags |= CHART_ENTRY_LOST;
          lost = true;
        } else {
          entry.range = r;
        }
      }
  }
  if (lost) chart->invalid = 1;
  return chart->invalid;
}

KelData moveChartSeries(SSX* ctx, uint32_t chartId, const Rng* from, const Rng* to, const Rng* deleted) {
  SSChart* chart = ChartPtr(ctx, chartId);
  if (!chart) return KV_NULL;
  KelData saved = KV_NULL;
  bool changed = false;
  for (int l = 0; l < chart->seriesCount; ++l)
    for (int e = 0; e < chart->series[l].count; ++e) {
      ChartRangeEntry& entry = chart->series[l].entries[e];
      if (entry.flags & (CHART_ENTRY_LOST | CHART_ENTRY_EMPTY)) continue;
      Rng r = entry.range;
      const int result = mvChartOneRange(ctx, from, to, deleted, &r);
      if (result == 0) continue;
      if (!changed) {
        // This fetches the texts of all the chart's series, so a single call before the first
        // change is enough for the undo entry.
        saved = ssChartGetSeries(ctx, chart->name ? chart->name : "");
        changed = true;
        // The chart is looked up again after the call, and the entry is reached anew through it
        // below, so nothing is written through a pointer taken before the call.
        chart = ChartPtr(ctx, chartId);
      }
      ChartRangeEntry& now = chart->series[l].entries[e];
      if (result == 2) now.flags |= CHART_ENTRY_LOST;
      else now.range = r;
    }
  if (!changed) return KV_NULL;
  KelData entry = KvMakeArray(2);
  entry = KvAddStrToArray(entry, 0, chart->name ? chart->name : "");
  entry = KvAddArrayToArray(entry, 1, saved);
  return entry;
}

void MvFixChartRanges(SSX* ctx, const Rng* from, const Rng* to, const Rng* deleted) {
  // An undo puts the chart definitions back from its own record.
  if (ctx->undoReplay || !ctx->doc) return;
  int invalid = 0;
  KelData series = KV_NULL, groups = KV_NULL;
  for (uint32_t id : registryIds(ctx)) {
    invalid += moveChartRanges(ctx, id, from, to, deleted, &groups);
    if (KelData s = moveChartSeries(ctx, id, from, to, deleted); !KvIsNullWord(s)) series = append(series, s);
  }
  if (!KvIsNullWord(series) || !KvIsNullWord(groups)) {
    KelData entry = KvMakeArray(2);
    // Slot 0 is for series and slot 1 for groups. Either may stay unfilled, and the reader tests
    // each for being an array.
    if (!KvIsNullWord(series)) entry = KvAddArrayToArray(entry, 0, series);
    if (!KvIsNullWord(groups)) entry = KvAddArrayToArray(entry, 1, groups);
    NoteDoneWithChartGroups(ctx, entry);
    KvFreeData(entry);
  }
  if (invalid) SSBellMsg(ctx, 4135, nullptr, XLT("Some charts have become invalid"));
}

void ssRedefineChartGroups(SSX* ctx, KelData entry) {
  if (!KvIsArray(entry)) return;
  const KelData series = KvArraySize(entry) > 0 ? KvArrayElement(entry, 0) : KV_NULL;
  const KelData groups = KvArraySize(entry) > 1 ? KvArrayElement(entry, 1) : KV_NULL;
  for (int i = 0; KvIsArray(series) && i < KvArraySize(series); ++i) {
    KelData s = KvArrayElement(series, i);
    // A malformed element is passed over, and the rest of the entry is still applied.
    if (!KvIsArray(s) || KvArraySize(s) < 1 || !KvIsString(KvArrayElement(s, 0))) continue;
    KelData texts = KvArraySize(s) > 1 ? KvArrayElement(s, 1) : KV_NULL;
    const std::string name = KvStrPtrFromArray(s, 0);
    if (KvIsArray(texts)) {
      ssChartSetSeries(ctx, name.c_str(), texts);
    } else if (SSChart* chart = ChartPtr(ctx, SSGetChartId(ctx, name.c_str()))) {
      // An element without an array of texts leaves nothing to define, so the chart's present
      // series are dropped instead.
      ssFreeChartSeries(ctx, chart);
    }
  }
  for (int i = 0; KvIsArray(groups) && i < KvArraySize(groups); ++i) {
    KelData g = KvArrayElement(groups, i);
    // Four elements are enough to redefine a group; the flags in the fifth are read only when
    // present.
    if (!KvIsArray(g) || KvArraySize(g) < 4 || !KvIsString(KvArrayElement(g, 0))) continue;
    const uint32_t id = ssGetGidFromName(ctx, KvStrPtrFromArray(g, 0));
    if (!id) continue;
    const KelData nameValue = KvArrayElement(g, 1);
    const std::string name = KvIsString(nameValue) ? KvStrPtrFromDataPtr(nameValue) : "";
    const int type = KvIntFromArray(g, 2);
    // The group goes back to its place in the chart's order, with its entries' flags.
    int index = -1;
    // The place has to be found before GrphDef runs, because the redefined group may end up
    // elsewhere in the array. Type and name together identify it; index stays -1 when the chart no
    // longer has the group.
    if (const SSChart* chart = ChartPtr(ctx, id))
      for (int k = 0; k < chart->groupCount && index < 0; ++k)
        if (chart->groups[k].type == type && name == (chart->groups[k].name ? chart->groups[k].name : "")) index = k;
    GrphDef(ctx, id, name.c_str(), type, KvArrayElement(g, 3));
    SSChart* chart = ChartPtr(ctx, id);
    if (!chart) continue;
    chart->obsolete = 1;
    int now = -1;
    // The search runs from the end, so of two groups with the same type and name the later one is
    // taken.
    for (int k = chart->groupCount - 1; k >= 0 && now < 0; --k)
      if (chart->groups[k].type == type && name == (chart->groups[k].name ? chart->groups[k].name : "")) now = k;
    if (now < 0) continue;
    // With index 1 and now 3, groups 1 and 2 shift up to 2 and 3 and the restored group takes
    // place 1. The structures are moved as they are, so their names and lists change place without
    // being copied or freed.
    if (index >= 0 && index < now) {
      const SSChartGroup moved = chart->groups[now];
      std::memmove(chart->groups + index + 1, chart->groups + index, sizeof(SSChartGroup) * size_t(now - index));
      chart->groups[index] = moved;
      now = index;
    }
    SSChartGroup& restored = chart->groups[now];
    const KelData flags = KvArraySize(g) > 4 ? KvArrayElement(g, 4) : KV_NULL;
    // The group's invalid state is worked out afresh: it is raised only if one of the flags put
    // back says a range was lost. Both loops stop at the shorter side, as the redefined lists may
    // differ in length from the noted flags.
    restored.invalid = 0;
    for (int l = 0; KvIsArray(flags) && l < restored.listCount && l < KvArraySize(flags); ++l) {
      const KelData f = KvArrayElement(flags, l);
      for (int e = 0; KvIsArray(f) && e < restored.lists[l].count && e < KvArraySize(f); ++e) {
        restored.lists[l].entries[e].flags = uint8_t(KvIntFromArray(f, e));
        if (restored.lists[l].entries[e].flags & CHART_ENTRY_LOST) restored.invalid = 1;
      }
    }
  }
}

int putGroup(SSX* ctx, uint32_t chartId, const SSChartGroup* g) {
  const SSChart* chart = ChartPtr(ctx, chartId);
  if (!chart || !g) return 1;
  const char sep = ctx->argSep ? ctx->argSep : ',';
  const std::string ranges = groupRanges(ctx, g, sep);
  const int column = g->column;
  // The sign of the column matters only in the formula. A group with column -3 has its definition
  // in column 3 of the chart's row, while the formula text still says -3.
  const Coord at{chart->row, int16_t(column < 0 ? -column : column), int16_t(SS_CHART_SHEET)};
  // Without ranges there is no formula to build; a plain 0 takes the cell's place, and that counts
  // as success.
  if (ranges.empty()) {
    PutCell(ctx, 2, &at, SS_KIND_NUMBER, 0, 0, 0, 0);
    return 0;
  }
  char head[96];
  // For chart 12, column -3 and a comma this gives "+CVX_GRAPH(12,-3," when BltGraphStr is null.
  // The text ends in a separator, which is right only because ranges is known not to be empty
  // here.
  std::snprintf(head, sizeof head, "+%s(%u%c%d%c", BltGraphStr ? BltGraphStr : "CVX_GRAPH", chartId, sep, column, sep);
  std::string formula = head + ranges + ")";
  int msg = 0, pos = 0;
  const uint32_t form = GetExp(ctx, formula.data(), at.col, at.row, at.sheet, &msg, &pos);
  if (!form) return 1;
  const uint32_t cell = PutCell(ctx, 2, &at, SS_KIND_FORM_NUM, 0, form, 0, 0);
  if (!cell) return 1;
  // Marked so that the next recalculation or redraw sends the group.
  if (CellObj* c = CellPtr(ctx, cell)) c->setFlag(CELL_F_OBS);
  // Ties the cell to the chart; SSCacheUpdateFromCache takes the tie away with rem_bkptr before it
  // clears such a cell.
  add_bkptr(ctx, cell, chartId);
  return 0;
}

void copyGraphData(SSX* ctx, uint32_t sourceId, uint32_t targetId) {
  const SSChart* source = ChartPtr(ctx, sourceId);
  SSChart* target = ChartPtr(ctx, targetId);
  // Copying a chart onto itself has to stop here, since freeing the target's groups would destroy
  // the very data to be copied.
  if (!source || !target || source == target) return;
  ssFreeGraphGroups(ctx, targetId);
  target = ChartPtr(ctx, targetId);
  if (source->groupCount > 0) {
    auto* groups = static_cast<SSChartGroup*>(TaskAlloc(ctx->om.heap, sizeof(SSChartGroup) * size_t(source->groupCount)));
    // Both records are looked up again after the allocation, so the loop does not rely on
    // addresses taken before it.
    source = ChartPtr(ctx, sourceId);
    target = ChartPtr(ctx, targetId);
    if (groups) {
      for (int i = 0; i < source->groupCount; ++i) {
        const SSChartGroup& s = source->groups[i];
        SSChartGroup& t = groups[i];
        // Starting from a fresh value means that the source's invalid mark is not taken over. Name
        // and lists are duplicated, so either chart can later be freed without touching the other.
        t = SSChartGroup{};
        t.type = s.type;
        t.column = s.column;
        t.name = dupText(ctx, s.name);
        copyLists(ctx, s.lists, s.listCount, &t.lists, &t.listCount);
      }
      target->groups = groups;
      target->groupCount = source->groupCount;
    }
  }
  if (source->seriesCount > 0) {
    freeLists(ctx, target->series, target->seriesCount);
    copyLists(ctx, source->series, source->seriesCount, &target->series, &target->seriesCount);
  }
}

uint32_t ssCopyChart(SSX* ctx, const SSObj* source, const SSObj* copy) {
  if (!source || !copy) return 0;
  const uint32_t from = ssGetGidFromName(ctx, source->name);
  const SSChart* chart = ChartPtr(ctx, from);
  if (!chart) return 0;
  // The type is kept as a string of its own, so that creating the new chart does not depend on the
  // source record staying where it is.
  const std::string type = chart->chartType;
  const uint32_t id = SSInitBG(ctx, copy->name, type.c_str());
  if (!id) return 0;
  // The groups must be in the new record before putGroup runs, as it builds each formula from them
  // and writes the new chart's id into it.
  copyGraphData(ctx, from, id);
  const SSChart* made = ChartPtr(ctx, id);
  for (int i = 0; made && i < made->groupCount; ++i) {
    putGroup(ctx, id, &made->groups[i]);
    made = ChartPtr(ctx, id);
  }
  return id;
}

void ssHandleChartCopy(SSX* ctx, const SSObj* source, const SSObj* copy) {
  // An object without a chart behind it yields 0, and then there is nothing to rename in the
  // graphic either.
  if (!ssCopyChart(ctx, source, copy)) return;
  ssRenameChartInGraphic(ctx, copy->instanceId, source->name, copy->name);
}

void ssRenameChartInGraphic(SSX* ctx, int instanceId, const char* from, const char* to) {
  KelData args = KvMakeArray(3);
  args = KvAddIntToArray(args, 0, instanceId);
  args = KvAddStrToArray(args, 1, from);
  args = KvAddStrToArray(args, 2, to);
  uintptr_t result = 0;
  const int code = KelCallByNameKelArgArray("ss_rename_chart$", &result, args);
  KvFreeData(args);
  // Without the chart package loaded there is no macro to run, and nothing to show.
  if (code && code != KEL_NO_SUCH_FUNCTION) {
    // Element 1 of the macro's result is passed as the first text and element 0 as the second; a
    // result that is no array, or too short, gives null for the text it lacks.
    const char* first = KvIsArray(result) && KvArraySize(result) > 1 ? KvStrPtrFromArray(result, 1) : nullptr;
    const char* second = KvIsArray(result) && KvArraySize(result) > 0 ? KvStrPtrFromArray(result, 0) : nullptr;
    KvErrorMessage(windowIndex(ctx), code, first, second);
  }
  KvFreeData(result);
}

uint32_t SSCacheCopyGraphs(SSX* ctx, const char* chartName) {
  const uint32_t from = ssGetGidFromName(ctx, chartName);
  if (!from) return 0;
  // The record is allocated directly and not entered in the document's registry, so walks over
  // registryIds pass it by. Its definition cells are not written either; that waits for the merge.
  const uint32_t id = objAlloc(ctx, sizeof(SSChart), SS_TYPE_GRAPH);
  if (!id) return 0;
  SSChart* cache = ChartPtr(ctx, id);
  cache->name = dupText(ctx, chartName ? chartName : "");
  copyGraphData(ctx, from, id);
  return id;
}

int SSCacheGrphDef(SSX* ctx, uint32_t cacheId, const char* groupName, int type, KelData ranges) {
  SSChart* cache = ChartPtr(ctx, cacheId);
  if (!cache) return 0;
  cache->invalid = 0;
  // The group goes to the column that belongs to its type and name. Only the cache record changes
  // here, and the result is 0 whether or not the cache exists.
  const int column = ssChartGroupColumn(ctx, cacheId, type, groupName, false);
  SSAddGroup(ctx, cacheId, ranges, column, type, groupName);
  return 0;
}

int SSCacheUpdateFromCache(SSX* ctx, uint32_t chartId, uint32_t cacheId) {
  SSChart* chart = ChartPtr(ctx, chartId);
  const SSChart* cache = ChartPtr(ctx, cacheId);
  // With equal ids, freeing the chart below would also destroy the cache it is to be filled from.
  if (!chart || !cache || chartId == cacheId) return 0;
  // The cells of groups the cache no longer holds would go on naming them.
  std::vector<int> stale;
  for (int i = 0; i < chart->groupCount; ++i) {
    bool kept = false;
    // Groups are matched by column, which also fixes their definition cell: if the chart has
    // columns 1, 2 and 3 and the cache 1 and 3, only the cell of column 2 is cleared.
    for (int k = 0; k < cache->groupCount; ++k) kept = kept || cache->groups[k].column == chart->groups[i].column;
    if (!kept) stale.push_back(chart->groups[i].column);
  }
  for (int column : stale) {
    chart = ChartPtr(ctx, chartId);
    const Coord at{chart->row, int16_t(column < 0 ? -column : column), int16_t(SS_CHART_SHEET)};
    // The tie to the chart is removed while the formula cell is still there, before the 0 is
    // written over it.
    if (uint32_t cell = GetCell(ctx, at.col, at.row, at.sheet)) rem_bkptr(ctx, cell, chartId);
    PutCell(ctx, 2, &at, SS_KIND_NUMBER, 0, 0, 0, 0);
  }
  chart = ChartPtr(ctx, chartId);
  const std::string name = ChartPtr(ctx, cacheId)->name ? ChartPtr(ctx, cacheId)->name : "";
  // This empties the chart's record but keeps its id, so formulas that carry the id go on naming
  // the same chart. The stale columns had to be collected before this point.
  freeGraph(ctx, chartId);
  chart = ChartPtr(ctx, chartId);
  chart->name = dupText(ctx, name.c_str());
  chart->obsolete = 1;
  copyGraphData(ctx, cacheId, chartId);
  const SSChart* merged = ChartPtr(ctx, chartId);
  for (int i = 0; merged && i < merged->groupCount; ++i) {
    putGroup(ctx, chartId, &merged->groups[i]);
    merged = ChartPtr(ctx, chartId);
  }
  // Nothing refers to the cache copy once merged.
  SSCacheDestroyGid(ctx, cacheId);
  return 0;
}

int SSCacheDestroyGid(SSX* ctx, uint32_t cacheId) {
  SSChart* cache = ChartPtr(ctx, cacheId);
  if (!cache) return 0;
  // Contents go first and the record last: once objFree has run, the series could no longer be
  // reached through it.
  freeGraph(ctx, cacheId);
  cache = ChartPtr(ctx, cacheId);
  freeLists(ctx, cache->series, cache->seriesCount);
  objFree(ctx, cacheId);
  return 0;
}

void ssAddRemoveDataGroups(SSX* ctx) {
  KelData groups = KV_NULL;
  const SSChartGraphics& ge = ssChartGraphics;
  // Both graphics hooks are needed: one to recognise a pie, the other to delete from it. If either
  // is not installed, no chart is touched.
  if (!ge.isPie || !ge.deletePie) return;
  for (uint32_t id : registryIds(ctx)) {
    const SSChart* chart = ChartPtr(ctx, id);
    if (!chart) continue;
    const std::string name = chart->name ? chart->name : "";
    const SSObj* obj = GetNamedObj(ctx, name.c_str());
    if (!obj) continue;
    void* graphic = reinterpret_cast<void*>(intptr_t(obj->instanceId));
    if (ge.isPie(graphic, name.c_str()) != 1) continue;
    // Going backwards, a deletion shifts only groups already dealt with. The count is still tested
    // again on each round, because the chart has just been changed.
    for (int i = chart->groupCount - 1; i >= 0; --i) {
      chart = ChartPtr(ctx, id);
      if (i >= chart->groupCount || !chart->groups[i].invalid) continue;
      const std::string group = chart->groups[i].name ? chart->groups[i].name : "";
      // The graphic is asked first. If it refuses, the group also stays in the chart record, so
      // that the two keep the same groups.
      if (ge.deletePie(graphic, name.c_str(), group.c_str()) != 0) continue;
      // Noted while the group still exists, because its texts and flags are read from the record
      // that is about to be deleted.
      NoteChartGroup(ctx, name.c_str(), &chart->groups[i], &groups);
      const int recording = ctx->undoRecording;
      // Recording is off during the deletion, so that the only undo record is the one written for
      // all groups together at the end. The previous value is put back, not simply 1, in case
      // recording was already off.
      ctx->undoRecording = 0;
      SSChartDeleteGroup(ctx, id, chart->groups[i].type, group.c_str());
      ctx->undoRecording = recording;
    }
  }
  if (!KvIsNullWord(groups)) {
    KelData entry = KvMakeArray(2);
    // Only the groups' slot is filled; on replay the series slot is found not to be an array and
    // is skipped.
    entry = KvAddArrayToArray(entry, 1, groups);
    NoteDoneWithChartGroups(ctx, entry);
    KvFreeData(entry);
  }
}

// The journal gives the chart definitions a fix-up changed back through this call.
[[maybe_unused]] const bool kChartGroupsReplayInstalled = (SSUndoReplay.chartGroups = ssRedefineChartGroups, true);
