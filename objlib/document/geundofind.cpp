// The search of the undo list for a chart's thing, kept apart from the undo recording
// so that the chart list, which the converters link, needs none of the editor's code.
#include "chartdoc.h"
#include "gedoc.h"

thing* findChartinUndoList(GE* ge, int chartIndex) {
  for (int i = ge->undoCount - 1; i >= 0; i--) {
    const UndoNode& n = ge->undoNodes[i];
    if (thing* t = n.thing; t && (t->flags[1] & F1_TEMPLATED) && t->chartRef == chartIndex + 1) return t;
    if (n.pageCopy && !n.sorterRef)
      if (thing* t = findChartinPage(ge, n.pageCopy, chartIndex)) return t;
  }
  return nullptr;
}
