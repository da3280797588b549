// Duplicating charts and making copied things no part of one. Apart from the
// release and hand-over of charts, so that programs that only free documents do
// not pull in thing copying.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "chart.h"
#include "gedoc.h"
#include "kvtaskmem.h"

namespace {

// Copies a chart in depth by copying each block flat and then replacing the pointers inside the
// copy, outer block first, so that the two charts do not share the blocks replaced.
// grDuplicateChart makes room at the end of the chart array and bgDuplicateChart fills it, going
// through axes, groups, data sheet and the built thing, and last picks an unused name.
// clearChartFlags works on things instead, taking the chart marks off a whole tree.
template <class T>
T* dup(GE* ge, T* block) {
  return static_cast<T*>(TaskCopy(ge->pid, block));
}

// Until the loop replaces them, the copied array still holds the source's string pointers. A null
// array skips the loop.
void dupTexts(GE* ge, char**& texts, int count) {
  texts = dup(ge, texts);
  for (int i = 0; texts && i < count; i++) texts[i] = dup(ge, texts[i]);
}

}  // namespace

// Overwrites the pointers in place, so f must already be a flat copy; run on an original, it would
// drop that one's own texts.
void geCopyFormatTexts(GE* ge, NumberFormat& f) {
  for (char** s : {&f.textA, &f.textB, &f.beforeNoonText, &f.afterNoonText, &f.trueText, &f.falseText}) *s = dup(ge, *s);
}

// On entry axes points to the source's array, on return to the copy.
void geCopyAxisArray(GE* ge, ChartAxis*& axes, int count) {
  axes = dup(ge, axes);
  for (int i = 0; axes && i < count; i++) {
    ChartAxis& a = axes[i];
    a.stackKeys = dup(ge, a.stackKeys);
    dupTexts(ge, a.labels, a.labelCount);
    a.labelFlags = dup(ge, a.labelFlags);
    geCopyFormatTexts(ge, a.numberFormat);
    a.title = dup(ge, a.title);
  }
}

namespace {

// e is already a copy here; the recursion descends only into children whose own copy succeeded.
void dupItem(GE* ge, PartElement& e) {
  e.text = dup(ge, e.text);
  e.items = dup(ge, e.items);
  for (int i = 0; e.items && i < e.count; i++)
    if ((e.items[i] = dup(ge, e.items[i]))) dupItem(ge, *e.items[i]);
}

}  // namespace

DataSheet* geCopyDataSheet(GE* ge, const DataSheet* from, int orientation) {
  DataSheet* s = dup(ge, const_cast<DataSheet*>(from));
  if (!s) return nullptr;
  const bool byRows = orientation == 1;
  // Orientation 1 swaps the heading counts but not the cell grid: with 3 rows and 5 columns there
  // are 5 row headings and 3 column headings, while the cells stay 3 by 5.
  dupTexts(ge, s->rowHeadings, byRows ? s->columnCount : s->rowCount);
  dupTexts(ge, s->columnHeadings, byRows ? s->rowCount : s->columnCount);
  s->cells = dup(ge, s->cells);
  for (int r = 0; s->cells && r < s->rowCount; r++) {
    s->cells[r] = dup(ge, s->cells[r]);
    for (int c = 0; s->cells[r] && c < s->columnCount; c++) {
      DataSheetCell*& cell = s->cells[r][c];
      cell = dup(ge, cell);
      // Only a cell of type 1 has its text duplicated; the others keep what the flat copy gave
      // them.
      if (cell && cell->type == 1) cell->text = dup(ge, cell->text);
    }
  }
  s->columnWidths = dup(ge, s->columnWidths);
  s->parts = dup(ge, s->parts);
  for (int p = 0; s->parts && p < s->partCount; p++)
    if (DataSheetPart*& part = s->parts[p]; (part = dup(ge, part))) {
      part->name = dup(ge, part->name);
      dupItem(ge, part->element);
    }
  return s;
}

bool geChartNamed(const GE* ge, const char* name, int count) {
  for (int i = 0; i < count && i < ge->chartCount; i++)
    if (std::strcmp(ge->charts[i].name, name) == 0) return true;
  return false;
}

void bgGetUniqueChartName(GE* ge, Chart* chart) {
  char name[kChartNameSize] = "Chart";
  // With Chart and Chart2 taken, the result is Chart3.
  for (int n = 2; geChartNamed(ge, name, ge->chartCount); n++) std::snprintf(name, sizeof name, "Chart%d", n);
  std::strcpy(chart->name, name);
}

void bgDuplicateChart(GE* ge, const Chart* source, Chart* target) {
  *target = *source;
  geCopyAxisArray(ge, target->xAxes, target->xAxisCount);
  geCopyAxisArray(ge, target->yAxes, target->yAxisCount);
  geCopyAxisArray(ge, target->zAxes, target->zAxisCount);
  for (char** s : {&target->title, &target->subtitle, &target->footer, &target->legend.title}) *s = dup(ge, *s);
  target->groups = dup(ge, target->groups);
  for (int g = 0; target->groups && g < target->groupCount; g++) {
    ChartGroup& grp = target->groups[g];
    geCopyFormatTexts(ge, grp.numberFormat);
    grp.pictureName = dup(ge, grp.pictureName);
    grp.legendLabel = dup(ge, grp.legendLabel);
    grp.data = dup(ge, grp.data);
    for (int d = 0; grp.data && d < grp.dataCount; d++) grp.data[d].label = dup(ge, grp.data[d].label);
  }
  target->oldGroups = dup(ge, target->oldGroups);
  // The sheet pointer in target is still the source's at this point and is replaced by a full
  // copy.
  target->sheet = geCopyDataSheet(ge, source->sheet, source->sheetOrientation);
  target->groupThing = source->groupThing ? tCopy(ge, source->groupThing, 1, 1, 0, 1) : nullptr;
  target->oldGroupThing = nullptr;
  bgGetUniqueChartName(ge, target);
}

int grDuplicateChart(GE* ge, int chart) {
  if (chart < 1 || chart > ge->chartCount) return 0;
  auto* grown = static_cast<Chart*>(regloc(ge, ge->charts, sizeof(Chart) * size_t(ge->chartCount + 1)));
  if (!grown) return 0;
  ge->charts = grown;
  Chart& target = grown[ge->chartCount];
  std::memset(&target, 0, sizeof target);
  // The source is addressed through grown because the array may have moved. The count goes up only
  // afterwards, so the name search does not meet the unfinished entry. Duplicating chart 2 of 3
  // copies grown[1] to grown[3] and returns 4.
  bgDuplicateChart(ge, &grown[chart - 1], &target);
  return ++ge->chartCount;
}

void clearChartFlags(GE* ge, thing* t) {
  if (!t) return;
  t->flags[2] &= uint8_t(~(F2_CHART_PART | F2_ISA_TITLE | F2_ISA_SUBTITLE | F2_ISA_FOOTER | F2_ISA_LEGEND | F2_ISA_AXIS));
  t->flags[3] &= uint8_t(~(F3_ISA_AXLAB | F3_ISA_DATGRP));
  t->chartRef = 0;
  // Chart parts nest, both as group members and as children of text boxes, so both are followed
  // down.
  if (const GroupData* g = geMembers(t))
    for (int i = 0; i < g->count; i++) clearChartFlags(ge, g->members[i]);
  if ((t->kind == TEXTBOX || t->kind == STXTBOX) && t->data) {
    const auto* b = static_cast<const TextboxData*>(t->data);
    for (int i = 0; b->children && i < b->childCount; i++) clearChartFlags(ge, b->children[i]);
  }
}
