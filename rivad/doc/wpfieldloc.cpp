// Locations kept out of the parts of fields the window does not show.
#include "wpfieldloc.h"

#include "wpbead.h"
#include "wpnav.h"

namespace {

// A field's beads, its start and end included, carry the field's nesting level;
// the FIELD_START of the field holding a bead is the nearest one before it at
// the level of what it holds.
int fieldHolding(WPX* wp, int bead) {
  int level = EdFieldLevel(wp->beads[bead]);
  if (WpClassOf(wp, bead) == ED_FIELD_START) --level;
  for (int i = bead - (WpClassOf(wp, bead) == ED_FIELD_START ? 1 : 0); i >= 1; --i)
    if (WpClassOf(wp, i) == ED_FIELD_START && EdFieldLevel(wp->beads[i]) == level) return i;
  return 0;
}

}  // namespace

bool WpLegalFieldLocation(WPX* wp, WpLoc* loc) {
  bool legal = true;
  for (int b = loc->bead; b >= 1 && b < wp->numBeads;) {
    int level = EdFieldLevel(wp->beads[b]);
    if (level == 0 || (level == 1 && WpClassOf(wp, b) == ED_FIELD_START)) break;
    int start = fieldHolding(wp, b);
    if (!start) break;
    int split = WpGetFieldSplit(wp, start);
    // Shown methods hide the value and the end; otherwise the method and the
    // split are hidden.
    bool hidden = split && (wp->showFieldMethods ? b > split : b <= split);
    if (hidden) {
      *loc = {start, 0};
      legal = false;
    }
    b = start;
  }
  return legal;
}
