// Field execution.
#include "wpexecute.h"

#include "wpbead.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wpstyle.h"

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

void WpReapplyStyle(WPX* wp, int bead, bool inheritAll) {
  int para = bead;
  while (para > 0 && para < wp->numBeads && WpClassOf(wp, para) != ED_PARAGRAPH) para = WpNextVisibleBead(wp, para);
  if (para <= 0 || para >= wp->numBeads) return;
  const int style = EdParaStyle(wp, para);
  if (!style) return;
  WpApplyStyleToPara(wp, para, style, WpBead<EdStyleBead>(wp, style), inheritAll, 0);
}
