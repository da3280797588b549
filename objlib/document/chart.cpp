// Releasing chart records, handing them to another task and removing a chart from the
// document's list (deleting a chart renumbers the chart things of the charts after it).
// Part of the document's record: freeing a page or an undo step frees its charts.
#include "chartdoc.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "gedoc.h"
#include "kvtaskmem.h"

namespace {

// Each text goes before the array, because the array holds the pointers to them.
void freeTexts(GE* ge, char** texts, int count) {
  if (!texts) return;
  for (int i = 0; i < count; i++) gfree(ge, texts[i]);
  gfree(ge, texts);
}

void freeFormat(GE* ge, NumberFormat& f) {
  for (char* s : {f.textA, f.textB, f.beforeNoonText, f.afterNoonText, f.trueText, f.falseText}) gfree(ge, s);
  // The reset drops the six freed pointers, so the record can be reused or released again without
  // reaching old blocks.
  f = NumberFormat{};
}

void freeAxes(GE* ge, Chart* chart, ChartAxis* axes, int count) {
  for (int i = 0; axes && i < count; i++) geFreeChartAxis(ge, chart, &axes[i]);
  gfree(ge, axes);
}

}  // namespace

// The record itself stays, and apart from the number format its pointers keep their old values.
// The caller has to discard or clear it next, as freeAxes does by freeing the whole array.
void geFreeChartAxis(GE* ge, Chart*, ChartAxis* a) {
  gfree(ge, a->stackKeys);
  freeTexts(ge, a->labels, a->labelCount);
  gfree(ge, a->labelFlags);
  freeFormat(ge, a->numberFormat);
  gfree(ge, a->title);
}

void geFreeChartGroup(GE* ge, Chart*, ChartGroup* grp) {
  freeFormat(ge, grp->numberFormat);
  gfree(ge, grp->pictureName);
  gfree(ge, grp->legendLabel);
  for (int d = 0; grp->data && d < grp->dataCount; d++) gfree(ge, grp->data[d].label);
  gfree(ge, grp->data);
}

void bgFreeItem(GE* ge, PartElement* e) {
  if (!e) return;
  gfree(ge, e->text);
  for (int i = 0; e->items && i < e->count; i++) {
    // The recursive call empties the child but leaves its record, since an element may also be
    // embedded in a DataSheetPart. The child records here are separate blocks and need their own
    // release.
    bgFreeItem(ge, e->items[i]);
    gfree(ge, e->items[i]);
  }
  gfree(ge, e->items);
  *e = PartElement{};
}

void bgFreePart(GE* ge, DataSheetPart* part) {
  if (!part) return;
  gfree(ge, part->name);
  bgFreeItem(ge, &part->element);
  gfree(ge, part);
}

// In a chart of orientation 1 the heading arrays trade places, and so their counts.
void bgFreeSheetGrid(GE* ge, DataSheet* s, int orientation) {
  if (!s) return;
  const bool byRows = orientation == 1;
  // With 3 columns and 5 rows, orientation 1 makes rowHeadings 3 texts long and columnHeadings 5;
  // any other orientation gives 5 and 3. A wrong orientation would run past the shorter array.
  freeTexts(ge, s->rowHeadings, byRows ? s->columnCount : s->rowCount);
  freeTexts(ge, s->columnHeadings, byRows ? s->rowCount : s->columnCount);
  for (int r = 0; s->cells && r < s->rowCount; r++) {
    for (int c = 0; s->cells[r] && c < s->columnCount; c++) {
      DataSheetCell* cell = s->cells[r][c];
      if (cell && cell->type == 1) gfree(ge, cell->text);
      gfree(ge, cell);
    }
    gfree(ge, s->cells[r]);
  }
  gfree(ge, s->cells);
  s->rowHeadings = s->columnHeadings = nullptr;
  s->cells = nullptr;
}

void bgFreeDataSheet(GE* ge, DataSheet* s, int orientation) {
  if (!s) return;
  // The grid needs the sheet's row and column counts, so it is released while the record still
  // exists.
  bgFreeSheetGrid(ge, s, orientation);
  gfree(ge, s->columnWidths);
  for (int p = 0; s->parts && p < s->partCount; p++) bgFreePart(ge, s->parts[p]);
  gfree(ge, s->parts);
  gfree(ge, s);
}

void geFreeChart(GE* ge, Chart* chart) {
  if (!chart) return;
  freeAxes(ge, chart, chart->xAxes, chart->xAxisCount);
  freeAxes(ge, chart, chart->yAxes, chart->yAxisCount);
  freeAxes(ge, chart, chart->zAxes, chart->zAxisCount);
  gfree(ge, chart->title);
  gfree(ge, chart->subtitle);
  gfree(ge, chart->footer);
  for (int g = 0; chart->groups && g < chart->groupCount; g++) geFreeChartGroup(ge, chart, &chart->groups[g]);
  gfree(ge, chart->groups);
  gfree(ge, chart->oldGroups);
  gfree(ge, chart->legend.title);
  bgFreeDataSheet(ge, chart->sheet, chart->sheetOrientation);
  if (chart->groupThing) disposeThing(ge, chart->groupThing, 1);
  // Zero counts and null pointers leave nothing for the loops to walk if the same record is
  // released again.
  std::memset(chart, 0, sizeof *chart);
}

namespace {

// The result is not looked at: a block changes its task while the pointers to it in the records
// stay as they are.
void give(void* block, int task) { KvReallocToAnotherTask(block, task); }

void giveTexts(char** texts, int count, int task) {
  for (int i = 0; texts && i < count; i++) give(texts[i], task);
  give(texts, task);
}

void giveFormat(const NumberFormat& f, int task) {
  for (char* s : {f.textA, f.textB, f.beforeNoonText, f.afterNoonText, f.trueText, f.falseText}) give(s, task);
}

// Walks the tree in the same order as bgFreeItem. A newly owned field has to be added to both, or
// it would be freed with the chart but left behind in a hand-over.
void giveItem(PartElement* e, int task) {
  if (!e) return;
  give(e->text, task);
  for (int i = 0; e->items && i < e->count; i++) {
    giveItem(e->items[i], task);
    give(e->items[i], task);
  }
  give(e->items, task);
}

void giveDataSheet(DataSheet* s, int orientation, int task) {
  if (!s) return;
  // The heading counts swap exactly as in bgFreeSheetGrid, and the two must agree.
  const bool byRows = orientation == 1;
  giveTexts(s->rowHeadings, byRows ? s->columnCount : s->rowCount, task);
  giveTexts(s->columnHeadings, byRows ? s->rowCount : s->columnCount, task);
  for (int r = 0; s->cells && r < s->rowCount; r++) {
    for (int c = 0; s->cells[r] && c < s->columnCount; c++) {
      DataSheetCell* cell = s->cells[r][c];
      if (cell && cell->type == 1) give(cell->text, task);
      give(cell, task);
    }
    give(s->cells[r], task);
  }
  give(s->cells, task);
  give(s->columnWidths, task);
  for (int p = 0; s->parts && p < s->partCount; p++)
    if (DataSheetPart* part = s->parts[p]) {
      give(part->name, task);
      giveItem(&part->element, task);
      give(part, task);
    }
  give(s->parts, task);
  give(s, task);
}

}  // namespace

void geAssignChartAxis(GE*, Chart*, ChartAxis* a, int task) {
  give(a->stackKeys, task);
  giveTexts(a->labels, a->labelCount, task);
  give(a->labelFlags, task);
  giveFormat(a->numberFormat, task);
  give(a->title, task);
}

void geAssignChart(GE* ge, int task) { geAssignCharts(ge, ge->charts, ge->chartCount, task); }

void geAssignCharts(GE* ge, Chart* charts, int count, int task) {
  for (int i = 0; charts && i < count; i++) {
    Chart* c = &charts[i];
    // Pairs each axis array with its own count, so one loop serves the three directions.
    for (auto [axes, n] : {std::pair{c->xAxes, c->xAxisCount}, std::pair{c->yAxes, c->yAxisCount},
                               std::pair{c->zAxes, c->zAxisCount}}) {
      for (int k = 0; axes && k < n; k++) geAssignChartAxis(ge, c, &axes[k], task);
      give(axes, task);
    }
    for (char* s : {c->title, c->subtitle, c->footer, c->legend.title}) give(s, task);
    for (int g = 0; c->groups && g < c->groupCount; g++) {
      ChartGroup& grp = c->groups[g];
      giveFormat(grp.numberFormat, task);
      give(grp.pictureName, task);
      give(grp.legendLabel, task);
      for (int d = 0; grp.data && d < grp.dataCount; d++) give(grp.data[d].label, task);
      give(grp.data, task);
    }
    give(c->groups, task);
    give(c->oldGroups, task);
    giveDataSheet(c->sheet, c->sheetOrientation, task);
    geAssignThing(ge, c->groupThing, task);
  }
  give(charts, task);
}

// Positions count from 0 and chartRef from 1: position 2 matches chartRef 3, and a thing with
// chartRef 0 matches no valid position.
thing* findChartinPage(GE*, Page* page, int index) {
  const GroupData* g = geMembers(&page->group);
  for (int i = 0; g && i < g->count; i++)
    if (thing* t = g->members[i]; t && t->chartRef == index + 1) return t;
  return nullptr;
}

namespace {

constexpr int kChartPlaceholder = 4;

// The chart thing or placeholder found for the chart at a position carries the chart
// one place lower: a placeholder's content moves with it.
void renumber(thing* t) {
  if (!t) return;
  // The placeholder and the part inside it both carry the chart number, so both drop by one to
  // stay in step.
  if (TemplateData* td = gePlaceholder(t); td && td->placeholderKind == kChartPlaceholder && td->part)
    td->part->chartRef--;
  t->chartRef--;
}

}  // namespace

thing* findChartObject(GE* ge, int position, int* pageNumber) {
  for (int p = 0; ge->pages && p < ge->pageCount; p++)
    if (thing* t = findChartinPage(ge, &ge->pages[p], position)) {
      if (pageNumber) *pageNumber = p;
      return t;
    }
  if (pageNumber) *pageNumber = -1;
  return nullptr;
}

// Expects the record at the position to be released already, as it is simply overwritten. With 4
// charts and position 1, record 2 moves to slot 1 and its thing goes from chartRef 3 to 2, then
// record 3 moves to slot 2 and its thing goes from 4 to 3. Removing the last chart only lowers the
// count.
void compressChartList(GE* ge, int position) {
  if (position < 0 || position >= ge->chartCount) return;
  // Ascending order matters: going down, 4 would become 3 first, and the search for the old 3
  // could then find the wrong thing.
  for (int later = position + 1; later < ge->chartCount; later++) {
    // A plain record copy: the blocks pass to the lower slot with their pointers, and the last
    // slot's leftover copy falls outside the count and must not be released.
    ge->charts[later - 1] = ge->charts[later];
    int page;
    thing* t = findChartObject(ge, later, &page);
    // The undo list is searched only when no page shows the chart.
    renumber(t ? t : findChartinUndoList(ge, later));
  }
  ge->chartCount--;
}

void grDeleteChartFromList(GE* ge, int index) {
  if (index < 0 || index >= ge->chartCount) return;
  // Must precede the compaction, which overwrites this record and with it the pointers to its
  // blocks.
  geFreeChart(ge, &ge->charts[index]);
  compressChartList(ge, index);
  if (ge->chartCount == 0) {
    gfree(ge, ge->charts);
    ge->charts = nullptr;
  } else if (auto* shrunk = static_cast<Chart*>(regloc(ge, ge->charts, sizeof(Chart) * size_t(ge->chartCount)))) {
    // If regloc gives null, the list keeps its old pointer and chartCount alone marks the end.
    ge->charts = shrunk;
  }
}

char* ch_copy_text(GE* ge, const char* text, size_t limit) {
  // The limit leaves out the terminating zero: "Revenue" with limit 5 gives "Reven" in 6 bytes. No
  // more than limit characters are read, so a fixed-size field without a terminator works too.
  const size_t n = text ? strnlen(text, limit) : 0;
  auto* out = static_cast<char*>(gloc(ge, n + 1));
  if (!out) return nullptr;
  if (n) std::memcpy(out, text, n);
  out[n] = 0;
  return out;
}
