// Field execution.
#include "wpexecute.h"

#include "wpbead.h"
#include "wpput.h"

int EdExecuteField(WPX* wp, int f) {
  if (f < 1 || f >= wp->numBeads || WpClassOf(wp, f) != ED_FIELD_START) return f;
  if (WpBead<EdFieldStartBead>(wp, f)->fieldFlags & ED_FLD_OUTDATED) {
    auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, wp->beads[f]));
    copy->fieldFlags &= uint8_t(~ED_FLD_OUTDATED);
    edReplaceBead(wp, f, copy);
  }
  return f;
}

void WpReformatField(EdBead*, WPX* wp, int index, EdStyleBead*) { wpFieldNeedsEvaluation(wp, index); }
