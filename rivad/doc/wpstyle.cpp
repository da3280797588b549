// The top style of a document: the first STYLE bead after STYLE_START, found by a
// walk that stops at STYLE_END.
#include "wpstyle.h"

#include "wpbead.h"
#include "wpnav.h"

int WpGetTopStyleBead(WPX* wp) {
  if (wp->numBeads < 3) return 0;
  return EdGenericSearchForBeadType(wp, 2, ED_STYLE, wp->beads, 0, ED_STYLE_END);
}

const char* WpGetTopStyleName(WPX* wp) {
  int s = WpGetTopStyleBead(wp);
  return s ? WpBead<EdStyleBead>(wp, s)->attrs->styleName : nullptr;
}
