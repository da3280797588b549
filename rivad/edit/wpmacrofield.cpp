// Macro fields.
#include "wpmacrofield.h"

#include "wpbead.h"
#include "wpcompile.h"
#include "wpexecute.h"
#include "wpnotice.h"
#include "wpput.h"

namespace {

constexpr int kMacroFieldType = 16;

bool clickable(WPX* wp, int f) {
  const auto* fs = WpBead<EdFieldStartBead>(wp, f);
  return fs->fieldType == kMacroFieldType ||
         (fs->fieldType >= 22 && fs->fieldType <= 24 && fs->block[WP_FLD_DOUBLE_CLICK]);
}

}  // namespace

bool WpIsMacroField(WPX* wp, int index) {
  return index >= 1 && index < wp->numBeads && WpClassOf(wp, index) == ED_FIELD_START &&
         WpBead<EdFieldStartBead>(wp, index)->fieldType == kMacroFieldType;
}

// No macro layer is linked with the model: a run is recorded for it to replay.
int WpMacroField(WPX* wp, int index) {
  if (index < 1 || index >= wp->numBeads || WpClassOf(wp, index) != ED_FIELD_START) return index;
  const auto* fs = WpBead<EdFieldStartBead>(wp, index);
  if (fs->fieldType >= 22 && fs->fieldType <= 24) return EdExecuteField(wp, index);
  if (fs->fieldType != kMacroFieldType || fs->numArgs < 2) return index;
  const char* macro = EdFieldArg(fs, 1);
  // Without the host's security test no macro named by content runs.
  if (!macro || !WpMacroSecurityForbiddenHook || WpMacroSecurityForbiddenHook(macro)) return index;
  WpEditEffects& fx = WpEditEffectsOf(wp);
  ++fx.macroFieldsRun;
  fx.lastMacroField = index;
  return index;
}

int WpBeadInMacroField(WPX* wp, int index) {
  if (index < 1 || index >= wp->numBeads) return 0;
  for (int f = WpClassOf(wp, index) == ED_FIELD_START ? index : EdEnclosingFieldStart(wp, index); f;
       f = EdEnclosingFieldStart(wp, f))
    if (clickable(wp, f)) return f;
  return 0;
}

int WpCursorInMacroField(WPX* wp) { return WpBeadInMacroField(wp, wp->selStart.bead); }
