// Macro fields.
#include "wpmacrofield.h"

#include "wpbead.h"
#include "wpput.h"

namespace {

constexpr int kMacroFieldType = 16;

}  // namespace

bool WpIsMacroField(WPX* wp, int index) {
  return index >= 1 && index < wp->numBeads && WpClassOf(wp, index) == ED_FIELD_START &&
         WpBead<EdFieldStartBead>(wp, index)->fieldType == kMacroFieldType;
}

// No macro layer is linked with the model: a run is recorded for it to replay.
void WpMacroField(WPX* wp, int index) {
  if (!WpIsMacroField(wp, index)) return;
  WpEditEffects& fx = WpEditEffectsOf(wp);
  ++fx.macroFieldsRun;
  fx.lastMacroField = index;
}

int WpBeadInMacroField(WPX* wp, int index) {
  if (index < 1 || index >= wp->numBeads) return 0;
  for (int f = WpClassOf(wp, index) == ED_FIELD_START ? index : EdEnclosingFieldStart(wp, index); f;
       f = EdEnclosingFieldStart(wp, f))
    if (WpIsMacroField(wp, f)) return f;
  return 0;
}

int WpCursorInMacroField(WPX* wp) { return WpBeadInMacroField(wp, wp->selStart.bead); }
