// Field insertion and evaluation.
#include "wpfield.h"

#include "wpapp.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpexecute.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpundo.h"
#include "wpwords.h"
#include "xlt.h"

int WpFieldTypingAttributes(WPX* wp, WpLoc loc, WpTextAttrs* out, uint32_t* mask) {
  WpCalculateTypingAttrs(wp, loc, out, mask);
  // Only the mask bit is cleared; out->face keeps its value, so callers must go by the mask to
  // know whether the face applies.
  if ((*mask & WP_TM_FACE) && out->face && !WpFontIsStandardEncoding(wp, out->face)) *mask &= ~uint32_t(WP_TM_FACE);
  return 1;
}

int EdEvaluateField(WPX* wp, int fieldStart) {
  // Compiling yields the field's start index, which execution takes and may change again; callers
  // must continue with the result, not with fieldStart.
  return EdExecuteField(wp, EdCompileField(wp, fieldStart));
}

int EdInsertField(WPX* wp, int index, const char* method) {
  WpTextAttrs attrs{};
  uint32_t mask = 0;
  // At the cursor's own bead the full location is used, keeping its offset within the bead.
  const bool atCursor = index == wp->selStart.bead;
  WpFieldTypingAttributes(wp, atCursor ? wp->selStart : WpLoc{index, 0}, &attrs, &mask);
  WpUndoStart(wp, "Field");
  auto* start = static_cast<EdFieldStartBead*>(EDBeadAlloc(wp, ED_FIELD_START));
  start->fieldFlags &= uint8_t(~ED_FLD_EDITABLE);
  EdTextBead* placeholder = EDBeadAllocMbText(wp, XLT("--field--"));
  // textMask has 16 bits, so only the low half counts. savedValue is filled before the placeholder
  // receives the typing attributes.
  if (mask & 0xFFFFu) {
    EdBead* plain[2] = {placeholder, nullptr};
    start->savedValue = WpCopyBeadArray(wp, plain);
    placeholder->attrs->text.v = attrs;
    placeholder->attrs->text.textMask = uint16_t(mask);
  }
  EdBead* beads[] = {start, EDBeadAllocMbText(wp, method), EDBeadAlloc(wp, ED_FIELD_SPLIT), placeholder,
                     EDBeadAlloc(wp, ED_FIELD_END), nullptr};
  edInsertSomeBeads(wp, index, beads);
  int f = EdEvaluateField(wp, index);
  const int type = WpBead<EdFieldStartBead>(wp, f)->fieldType;
  if (type == 11 || type == 26) {
    auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, wp->beads[f]));
    copy->fieldFlags |= ED_FLD_EDITABLE;
    edReplaceBead(wp, f, copy);
  }
  if (type == 26 || type == 28) {
    // With the split at 12 and the end at 15, two beads are deleted from 13 on; adjacent marks
    // leave nothing to delete.
    const int split = EdSearchForFieldSplit(wp, f), end = EdSearchForFieldEnd(wp, f);
    if (end > split + 1) edDeleteSomeBeads(wp, split + 1, end - split - 1);
  }
  WpUndoEnd(wp, "Field");
  return f;
}
