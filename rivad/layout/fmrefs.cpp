// Bead references kept by the layout's side of the instance, and the pending
// re-layout range. The range only grows until the formatter takes it.
#include "fmrefs.h"

#include <algorithm>

#include "dsfonts.h"
#include "wpbead.h"
#include "fmutils.h"

#include "wpnames.h"
#include "wpnav.h"

namespace {

// Returns whether the location moved into the place of deleted beads.
bool shift(WpLoc& loc, int n, int index) {
  if (loc.bead <= 0) return false;
  if (loc.bead >= index) {
    loc.bead += n;
    return false;
  }
  if (n < 0 && loc.bead >= index + n) {
    loc = {index + n, 0};
    return true;
  }
  return false;
}

}  // namespace

void FmShiftBeadRefs(WPX* wp, EdBead* const*, int n, int index) {
  if (n == 0) return;
  shift(wp->selStart, n, index);
  bool endMoved = shift(wp->selEnd, n, index);
  // A selection end pushed to the start of the bead after the deleted ones stands at
  // the end of the bead before it instead, so the selection takes in nothing new.
  if (endMoved && wp->selEnd.offset == 0 && wp->selEnd.bead > 1 &&
      WpLocLessThanLoc(wp, wp->selStart, wp->selEnd)) {
    int prev = wp->selEnd.bead - 1;
    WpLoc back{prev, edBeadEnd(wp, prev)};
    if (WpLocLessOrEqualToLoc(wp, wp->selStart, back)) wp->selEnd = back;
  }
  for (WpNamedMark* m = wp->namedMarks; m; m = m->next) shift(m->loc, n, index);
}

// The cached font-table index of a bead whose class has text attributes. It lives
// here, not with the fonts, so that editing a document links no font code.
uint32_t* FmBeadAttrDexSlot(WPX* wp, int bead) {
  switch (WpClassOf(wp, bead)) {
    case ED_TEXT: return &WpBead<EdTextBead>(wp, bead)->word;
    case ED_PARAGRAPH: return &WpBead<EdParagraphBead>(wp, bead)->word;
    case ED_STYLE: return &WpBead<EdStyleBead>(wp, bead)->word;
    case ED_ERROR: return &WpBead<EdErrorBead>(wp, bead)->word;
    default: return nullptr;
  }
}

void FmForgetBeadAttrDex(WPX* wp, int first, int last) {
  first = std::max(first, 1);
  last = std::min(last, wp->numBeads - 1);
  for (int i = first; i <= last; ++i)
    if (wp->beads[i])
      if (uint32_t* slot = FmBeadAttrDexSlot(wp, i)) *slot = 0;
}

void FmBeadsChanged(WPX* wp, int first, int last) {
  // Changed beads look their fonts up again.
  FmForgetBeadAttrDex(wp, first, last);
  if (wp->relayoutFirst == 0 || first < wp->relayoutFirst) wp->relayoutFirst = first;
  if (last > wp->relayoutLast) wp->relayoutLast = last;
  wp->formatDue = true;
}

bool gIncrementalQuickBackgroundFormat = false;

// Nothing is laid out until the formatter runs, so invalidating is widening the
// pending re-layout range.
int FmInvalidateFormatContents(WPX* wp, WpLoc start, WpLoc end) {
  if (start.bead < 1 || end.bead < 1) return 0;
  FmBeadsChanged(wp, std::min(start.bead, end.bead), std::max(start.bead, end.bead));
  return 1;
}

void FmEditFormatContents(WPX* wp, WpLoc loc, int length) {
  if (loc.bead >= 1 && length > 0) FmBeadsChanged(wp, loc.bead, loc.bead);
}

void FmClearHeadingRowInfoCache(WPX* wp) { WpFreeNodeList(wp, wp->headingRowCache); }

void FmSetEmulate21Mode(WPX* wp, bool on) { wp->emulate21 = on; }

int FmURectFromLocation(WPX* wp, WpLoc loc, FmURect* out) {
  if (loc.bead < 1) return 0;
  for (int p = 0; p < wp->numPages; ++p) {
    const FmPage& page = wp->pages[p];
    for (int r = 0; r < page.numRects; ++r)
      for (int u = 0; u < page.rects[r].numURects; ++u) {
        const FmURect& urect = page.rects[r].urects[u];
        if (WpLocLessOrEqualToLoc(wp, urect.start, loc) && WpLocLessThanLoc(wp, loc, urect.end)) {
          out->x = urect.x;
          out->y = urect.y;
          out->width = urect.width;
          out->height = urect.height;
          return 1;
        }
      }
  }
  return 0;
}
