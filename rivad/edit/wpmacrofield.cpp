// Macro fields.
#include "wpmacrofield.h"

#include <string>

#include "kvtaskmem.h"
#include "kvvalue.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpevaluators.h"
#include "wpexecute.h"
#include "wpfldstruct.h"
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

namespace {

// Runs a macro named by a field with the parameters (none, or a value the call
// frees) and the field's index, when the host's macro security allows it; a
// failure shows the host's error box with its status and texts.
void runFieldMacro(WPX* wp, int index, const char* macro, KelData parms) {
  if (!macro || !*macro || !WpMacroSecurityForbiddenHook || WpMacroSecurityForbiddenHook(macro)) {
    if (parms) KvFreeData(parms);
    return;
  }
  WpEditEffects& fx = WpEditEffectsOf(wp);
  ++fx.macroFieldsRun;
  fx.lastMacroField = index;
  KelData args[2];
  int count = 0;
  if (parms) args[count++] = parms;
  args[count++] = KvMakeIntData(index);
  KelData result;
  const int status = WpCallFieldMacro(wp, macro, args, count, &result);
  for (int i = 0; i < count; ++i) KvFreeData(args[i]);
  if (result) KvFreeData(result);
  if (status) {
    std::string message = WpFieldMessage(status);
    for (const char* t : {wp->errorText, wp->errorContext})
      if (*t) message += std::string("\n") + t;
    WpErrorBox(wp, message.c_str());
    WpClearError(wp);
  }
}

}  // namespace

int WpMacroField(WPX* wp, int index) {
  if (index < 1 || index >= wp->numBeads || WpClassOf(wp, index) != ED_FIELD_START) return index;
  const auto* fs = WpBead<EdFieldStartBead>(wp, index);
  if (fs->fieldType >= 22 && fs->fieldType <= 24) return EdExecuteField(wp, index);
  // In HTML browse mode a link or inset with an anchor follows it.
  if (wp->htmlMode == 2 && (fs->fieldType == 6 || fs->fieldType == 7)) {
    if (char* anchor = WpFindFieldTagValue(wp, index, "-htmlAnchor")) {
      KelData a = KvAddStrToArray(KvMakeArray(2), 1, anchor);
      TaskFree(wp->task, anchor);
      runFieldMacro(wp, index, "WP_HYPERLINK@", a);
    }
    return index;
  }
  if (fs->fieldType != kMacroFieldType) return index;
  if (fs->numArgs < 2) {
    WpErrorBox(wp, WpFieldMessage(WP_FLD_ERR_MISSING));
    return index;
  }
  runFieldMacro(wp, index, EdFieldArg(fs, 1), wpMacroFieldParms(wp, index));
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
