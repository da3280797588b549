// Releasing chart records and removing a chart from the document's list.
#include "chart.h"

#include <cstring>
#include <initializer_list>

#include "gedoc.h"

namespace {

void freeTexts(GE* ge, char** texts, int count) {
  if (!texts) return;
  for (int i = 0; i < count; i++) gfree(ge, texts[i]);
  gfree(ge, texts);
}

// The format is reset after its texts are released, so no stale pointers stay in the structure
// around it.
void freeFormat(GE* ge, NumberFormat& f) {
  for (char* s : {f.textA, f.textB, f.beforeNoonText, f.afterNoonText, f.trueText, f.falseText}) gfree(ge, s);
  f = NumberFormat{};
}

void freeAxes(GE* ge, Chart* chart, ChartAxis* axes, int count) {
  for (int i = 0; axes && i < count; i++) geFreeChartAxis(ge, chart, &axes[i]);
  gfree(ge, axes);
}

}  // namespace

// Releases what the axis points to, not the axis itself, which lies in an array that freeAxes
// releases afterwards. Its pointers are not cleared, so the axis must not be used again.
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

// An item lies in its parent's array (a part in its own block): a node's children
// go with that array.
void bgFreeItem(GE* ge, DataSheetItem* item) {
  if (!item) return;
  // Only a kind 0 item with a count of 1 holds a text; any other is treated as a node whose
  // children are released first.
  if (item->kind == 0 && item->count == 1) {
    gfree(ge, item->text);
  } else {
    for (int i = 0; item->items && i < item->count; i++) bgFreeItem(ge, &item->items[i]);
    gfree(ge, item->items);
  }
}

void bgFreePart(GE* ge, DataSheetItem* part) {
  bgFreeItem(ge, part);
  gfree(ge, part);
}

// The heading arrays are kept by the axis they head, so each has its own count
// whatever the orientation.
void bgFreeDataSheet(GE* ge, DataSheet* s, int) {
  if (!s) return;
  freeTexts(ge, s->rowHeadings, s->rowCount);
  freeTexts(ge, s->columnHeadings, s->columnCount);
  for (int r = 0; s->cells && r < s->rowCount; r++) {
    for (int c = 0; s->cells[r] && c < s->columnCount; c++) {
      DataSheetCell* cell = s->cells[r][c];
      // The text pointer is used only for cells of type 1, while the cell block is released for
      // all types.
      if (cell && cell->type == 1) gfree(ge, cell->text);
      gfree(ge, cell);
    }
    gfree(ge, s->cells[r]);
  }
  gfree(ge, s->cells);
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
  // The record itself stays, as it lies in the document's array. Clearing it leaves zero counts
  // and null pointers, so a second call finds nothing to release.
  std::memset(chart, 0, sizeof *chart);
}

void grDeleteChartFromList(GE* ge, int index) {
  if (index < 0 || index >= ge->chartCount) return;
  geFreeChart(ge, &ge->charts[index]);
  // The later records move down bytewise and take their pointers with them: removing index 1 of 5
  // moves 3. Their indexes drop by one, and pointers held into the array no longer fit.
  std::memmove(ge->charts + index, ge->charts + index + 1, sizeof(Chart) * size_t(ge->chartCount - index - 1));
  ge->chartCount--;
  // The last chart is a case of its own, so regloc is not asked for a block of size zero.
  if (ge->chartCount == 0) {
    gfree(ge, ge->charts);
    ge->charts = nullptr;
  } else if (auto* shrunk = static_cast<Chart*>(regloc(ge, ge->charts, sizeof(Chart) * size_t(ge->chartCount)))) {
    // If no smaller block is returned, the old pointer is kept; the count is already right.
    ge->charts = shrunk;
  }
}
