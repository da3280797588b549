// Range deletion on top of the edit primitives.
#include "wpdelete.h"

#include "wpbead.h"
#include "wpnav.h"
#include "wpput.h"

#include <utility>

// Splits the text beads at the range's ends, then removes the whole beads between them in one
// call. WpDelete puts the selection's ends in order first, because a reversed range is refused
// here.
void EdDelete(WPX* wp, WpRange range) {
  if (!WpLocLessThanLoc(wp, range.start, range.end)) return;
  edSplitStartAndEndBeads(wp, &range);
  if (range.end.bead < range.start.bead) return;
  edDeleteSomeBeads(wp, range.start.bead, range.end.bead - range.start.bead + 1);
}

void WpProtectCopyPara(WPX* wp, WpRange range, int para) {
  if (para < 1 || para >= wp->numBeads || WpClassOf(wp, para) != ED_PARAGRAPH) return;
  // Copied before the split, which may move the bead.
  EdBead* copy = edCopyBead(wp, wp->beads[para]);
  WpLoc at = range.end;
  edSplitBead(wp, &at);
  // An offset of 0 puts the copy in front of that bead, any other behind it.
  edInsertBead(wp, at.offset == 0 ? at.bead : at.bead + 1, copy);
}

void WpDelete(WPX* wp) {
  WpRange r{wp->selStart, wp->selEnd};
  if (WpLocLessThanLoc(wp, r.end, r.start)) std::swap(r.start, r.end);
  EdDelete(wp, r);
  wp->selStart = wp->selEnd = r.start;
}
