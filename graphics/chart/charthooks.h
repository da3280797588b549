// What the chart engine asks of the graphics commands, the tools and the macro
// surface, which build on it: attribute records merged, applied and compared, a
// graphic found by its handle, lengths between user and document units, a text box
// laid out again and a changed chart drawn again. The module installs the real
// operations when it starts; until then a record merges its set items, is applied to
// the thing alone and compared item by item, no handle names a graphic, user units
// are document units, without a window a rectangle is already in document units, a
// text box keeps its layout and nothing is drawn.
#pragma once

#include <cstdint>

#include "cvtutl2.h"

struct GE;

struct ChartHooks {
  void (*copyAttribute)(GE* ge, const ThingAttr* from, ThingAttr* to);
  void (*setCurrentAttribute)(GE* ge, thing* t, const ThingAttr* attr);
  int (*compareAttributes)(GE* ge, const ThingAttr* attr, const thing* t);
  GE* (*KvGetGFXfromUID)(int uid);
  int32_t (*grUnitsToDots)(GE* ge, double units);
  double (*grDotsToUnits)(GE* ge, int32_t dots);
  // A rectangle (x0, y0, x1, y1) of the window made document units in place.
  void (*vectToWin)(GE* ge, int32_t* rect);
  // A text box laid out again to a line-width limit (the middle three arguments are
  // not used by the layout).
  void (*tRemeasureTextbox)(GE* ge, int a, int b, int c, int32_t widthLimit, thing* box);
  // A chart's drawing thing drawn again in the window and the picture flushed.
  void (*redrawChart)(GE* ge, thing* drawing);
};

const ChartHooks& chartHooks();
// A null entry keeps the behaviour without the module for that operation.
void chartInstallHooks(const ChartHooks& hooks);
