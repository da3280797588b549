/*
 * Holds the one table of operations through which chart code reaches the graphics, starting from
 * fallbacks that need no module. Callers read the table through a shared reference, so whoever
 * keeps that reference sees a later install too. Installing sets the table entry by entry, a null
 * entry going back to its fallback.
 */
#include "charthooks.h"

#include <cmath>

namespace {

void mergeSet(GE*, const ThingAttr* from, ThingAttr* to) {
  if (from && to) taMergeSet(*from, *to);
}
void applyAlone(GE* ge, thing* t, const ThingAttr* attr) {
  if (t) mergeSet(ge, attr, &t->attr);
}
int sameSet(GE*, const ThingAttr* attr, const thing* t) { return attr && t && taCarries(*attr, t->attr); }
GE* noGraphic(int) { return nullptr; }
// Rounds halves away from zero, so 2.5 gives 3, and clamps before the cast, which is undefined
// outside int32_t. NaN fails each comparison and gives INT32_MIN.
int32_t sameUnits(GE*, double units) {
  const double r = std::round(units);
  return r > INT32_MIN && r < INT32_MAX ? int32_t(r) : r > 0 ? INT32_MAX : INT32_MIN;
}
double sameDots(GE*, int32_t dots) { return dots; }
void noWindow(GE*, int32_t*) {}
void keepLayout(GE*, int, int, int, int32_t, thing*) {}
void noRedraw(GE*, thing*) {}

// Entries are positional and must follow the member order of ChartHooks.
constexpr ChartHooks kWithoutModule{mergeSet, applyAlone, sameSet, noGraphic, sameUnits, sameDots, noWindow,
                                      keepLayout, noRedraw};
ChartHooks gHooks = kWithoutModule;

}  // namespace

const ChartHooks& chartHooks() { return gHooks; }

void chartInstallHooks(const ChartHooks& h) {
  gHooks.copyAttribute = h.copyAttribute ? h.copyAttribute : kWithoutModule.copyAttribute;
  gHooks.setCurrentAttribute = h.setCurrentAttribute ? h.setCurrentAttribute : kWithoutModule.setCurrentAttribute;
  gHooks.compareAttributes = h.compareAttributes ? h.compareAttributes : kWithoutModule.compareAttributes;
  gHooks.KvGetGFXfromUID = h.KvGetGFXfromUID ? h.KvGetGFXfromUID : kWithoutModule.KvGetGFXfromUID;
  gHooks.grUnitsToDots = h.grUnitsToDots ? h.grUnitsToDots : kWithoutModule.grUnitsToDots;
  gHooks.grDotsToUnits = h.grDotsToUnits ? h.grDotsToUnits : kWithoutModule.grDotsToUnits;
  gHooks.vectToWin = h.vectToWin ? h.vectToWin : kWithoutModule.vectToWin;
  gHooks.tRemeasureTextbox = h.tRemeasureTextbox ? h.tRemeasureTextbox : kWithoutModule.tRemeasureTextbox;
  gHooks.redrawChart = h.redrawChart ? h.redrawChart : kWithoutModule.redrawChart;
}
