// Urect formatting: a column piece or a table cell filled line by line until it is
// full or its material ends, from scratch or again after an edit, with the
// vertical alignment of cell content.
#include "fmurect.h"

#include <algorithm>

#include "fmborder.h"
#include "fmline.h"
#include "fmrow.h"
#include "fmrowfit.h"
#include "fmutils.h"
#include "fmwork.h"
#include "wpassert.h"
#include "wpbead.h"
#include "wpborder.h"
#include "wpnav.h"
#include "wptable.h"
#include "xlt.h"

namespace {

bool inArray(WPX* wp, int b) { return b >= 1 && b < wp->numBeads; }
bool isClass(WPX* wp, int b, int cls) { return inArray(wp, b) && WpClassOf(wp, b) == cls; }

// FM_MORE and FM_CONT are not among these, so after them the line loops of both formatters go on
// to another line.
bool breaking(int st) {
  switch (st) {
    case FM_STOP: case FM_DOC_END: case FM_FRM_END: case FM_SECT: case FM_PG_BRK: case FM_COL_BRK:
    case FM_ROW_STRT: case FM_ROW_END: case FM_CELL_END: case FM_FTNOT_END: case FM_HDRFTR_END:
      return true;
    default:
      return false;
  }
}

// A line that took in no material. The formatters stop at one, since the next would start at the
// same place again, and trim it afterwards.
bool emptyLine(const FmLine& l) { return l.start.bead == l.end.bead && l.start.offset == l.end.offset; }

// The last bead before the urect's end that is not a marker.
int lastNonMarker(WPX* wp, const FmURect* u) {
  // The end is exclusive: an end of {8, 0} makes bead 7 the first candidate, while {8, 3} reaches
  // into bead 8 and starts there.
  int b = u->end.offset > 0 ? u->end.bead : u->end.bead - 1;
  while (b >= 1 && isClass(wp, b, ED_MARKER)) --b;
  return b;
}

// Index of the first text line: 1 when a border line holds the first slot, else 0.
int textLinesFrom(const FmURect* u) {
  return u->numLines && FmLineKindOf(&u->lines[0]) == FM_BORDER_LINE ? 1 : 0;
}

// Moves every text line of a cell and its gobs by dy.
void moveTextLines(WPX* wp, FmURect* u, int dy) {
  const int first = textLinesFrom(u);
  if (dy == 0 || first >= u->numLines) return;
  FmChangeXYLines(wp, &u->lines[first], 0, dy);
}

// Bead 0 asks for an item of kind 2 on whatever bead.
bool sectionQueued(WPX* wp, int bead) {
  for (int i = 0; i < wp->numWorkItems; ++i)
    if (wp->workItems[i].kind == 2 && (bead == 0 || wp->workItems[i].bead == bead)) return true;
  return false;
}

}  // namespace

void FmDirtyURect(WPX* wp, FmURect* u, int on) {
  if (!on) {
    u->flags &= uint8_t(~FM_URECT_DIRTY);
    return;
  }
  // Only setting the flag makes the page forgotten as settled; clearing it returns above and
  // leaves the page alone.
  if (u->rect) FmForgetSettledPageOf(wp, u->rect->page);
  u->flags |= FM_URECT_DIRTY;
}

void FmDirtyURectLines(WPX* wp, FmURect* u, int on) {
  FmDirtyURect(wp, u, on);
  for (int i = 0; i < u->numLines; ++i) FmDirtyLine(wp, &u->lines[i], on);
}

int FmURectIsDirty(WPX*, const FmURect* u) { return u->flags & FM_URECT_DIRTY ? 1 : 0; }

// Derives the start from the urect before it, or from the rect for the first one, so the urects of
// a rect must be settled in order. Returns 0 when no start can be found yet.
int FmSetURectStart(WPX* wp, FmURect* u) {
  FmRect* r = u->rect;
  if (!r) return 0;
  WpLoc start;
  const int i = FmURectIndex(u);
  if (i > 0) {
    const FmURect& p = r->urects[i - 1];
    start = p.end;
    // Heading urects can show rows taken from headingRowBead, ahead of the rect's own material.
    // The first body urect after them therefore goes back to the rect's start when the heading
    // ended at an ordinary row; following on from the heading's end would lay out the wrong rows.
    if ((p.flags & FM_URECT_HEADING) && !(u->flags & FM_URECT_HEADING)) {
      if (!p.end.bead) return 0;
      if (isClass(wp, p.end.bead, ED_ROW_START) && !WpBeadInHeadingRow(wp, p.end.bead)) start = r->start;
    }
  } else if (r->flags2 & FM_RECT2_NOHEADINGROWS) {
    start = r->start;
  } else {
    start = r->headingRowBead ? WpLoc{r->headingRowBead, 0} : r->start;
  }
  FmResumedCellStart(wp, u, &start);
  if (!start.bead) return 0;
  // A start that moved makes the old lines stale. Both formatters call this before they test the
  // dirty flag, so a change in the urect before reaches this one.
  if (start.bead != u->start.bead || start.offset != u->start.offset) {
    u->start = start;
    FmDirtyURect(wp, u, 1);
  }
  return 1;
}

// The end is that of the last line that has one, or the start when none has, which leaves the
// urect empty. Cells then get their end and status corrected.
int FmSetURectEnd(WPX* wp, FmURect* u, int status) {
  u->end = u->start;
  for (int i = u->numLines - 1; i >= 0; --i)
    if (u->lines[i].end.bead) {
      u->end = u->lines[i].end;
      break;
    }
  if (!FmURectIsCell(u)) return status;
  // A cell's end goes past its cell end bead even when its text did not all fit, so the next urect
  // starts in the next cell. With the text stopping in bead 14 and the cell end at bead 20, the
  // end becomes {21, 0}.
  if (status == FM_MORE || status == FM_CONT) {
    const int from = status == FM_MORE ? u->end.bead : u->start.bead;
    const int ce = inArray(wp, from) ? EdTrySearchForBeadType(wp, from, ED_CELL_END, wp->numBeads - 1) : 0;
    if (ce) u->end = {ce + 1, 0};
    status = FM_CELL_END;
  }
  if (status == FM_CELL_END) {
    int b = u->end.bead - 1;
    while (b >= 1 && isClass(wp, b, ED_MARKER)) --b;
    if (isClass(wp, b, ED_CELL_END) && (WpBead<EdCellEndBead>(wp, b)->cellFlags & ED_CELL_LASTINROW)) status = FM_ROW_END;
  }
  return status;
}

// Works out where the first text line belongs and moves by the difference, so a repeated call with
// the same heights moves nothing. With y 1000, topInset 50, height 600 and heightUsed 200,
// alignment 1 puts it at 1250 and alignment 2 at 1450.
void FmAlignCellMatterVertically(WPX* wp, FmURect* u) {
  if (!FmURectIsCell(u) || (u->start.bead == u->end.bead && u->start.offset == u->end.offset)) return;
  const int ce = lastNonMarker(wp, u);
  if (!isClass(wp, ce, ED_CELL_END)) return;
  const int align = WpBead<EdCellEndBead>(wp, ce)->attrs ? WpBead<EdCellEndBead>(wp, ce)->attrs->cellAlign & 3 : 0;
  const int first = textLinesFrom(u);
  if (first >= u->numLines || (align != 1 && align != 2)) return;
  const int place = align == 1 ? u->y + u->topInset + (u->height - u->heightUsed) / 2
                               : u->y + u->topInset + u->height - u->heightUsed;
  moveTextLines(wp, u, place - u->lines[first].y);
}

int FmFormatURect(WPX* wp, FmURect* u) {
  if (!FmSetURectStart(wp, u)) throw WpAssertion(XLT("FmFormatURect: could not verify urect start"));
  // A clean urect keeps its lines, and its status is only told from the bead at its end.
  if (!(u->flags & FM_URECT_DIRTY)) return isClass(wp, u->end.bead, ED_FLOW_END) ? FM_DOC_END : FM_CONT;
  if (u->numLines == 0) FmInsertLines(wp, u, 0, 1);
  const FmURectParaMemo memo(wp);
  int used = 0, y = 0, status = FM_MORE;
  if (FmBeadIsFormatStopBead(wp, u->start.bead)) {
    status = FM_STOP;
  } else {
    if (FmURectIsCell(u)) {
      const int ce = EdTrySearchForBeadType(wp, u->start.bead, ED_CELL_END, wp->numBeads - 1);
      WpBorderAttrs ba{};
      uint32_t flags = 0;
      // Only a result of 2 gives the first line to the borders. Otherwise used stays 0 and the
      // text is formatted into that slot.
      if (ce && WpResolveBorderAttrs(wp, &ba, &flags, ce) && (flags & 0x5F) &&
          FmFormatCellBorders(wp, &u->lines[0], ce, &ba, flags) == 2) {
        used = 1;
        if (u->numLines < 2) FmInsertLines(wp, u, 1, 1);
      }
    }
    y = u->topInset;
    // Measured from the urect's top, as y already includes the top inset.
    const int limit = std::max(u->height - u->bottomInset, 0);
    const int textFirst = used;
    for (;;) {
      FmLine* line = &u->lines[used];
      line->x = u->x + u->leftInset;
      line->y = u->y + y;
      line->flags |= FM_LINE_DIRTY;
      status = FmFormatLine(wp, line);
      // Fetched again through the urect, so nothing relies on the line array staying in place
      // during the call.
      line = &u->lines[used];
      y += line->height;
      ++used;
      const int textLines = used - textFirst;
      // A split urect gets a single text line per call. It is given back if it passes splitBottom
      // and a taller urect exists to take it.
      if (u->splitCount > 0) {
        if (y > u->splitBottom && FmTallerURectExists(wp, u, u->width, 0)) {
          --used;
          y -= line->height;
          status = FM_MORE;
        }
        break;
      }
      // An overflow within spaceBelow is kept and uses that allowance up: with limit 1000 and
      // spaceBelow 40, a bottom of 1030 stays and 1050 does not. Beyond it the line is given back,
      // unless it is the only text line and no taller urect exists; then it stays, or the material
      // would never be placed.
      if (y > limit) {
        if (y <= limit + u->spaceBelow) {
          u->spaceBelow = 0;
        } else if (textLines > 1 || FmTallerURectExists(wp, u, u->width, 0)) {
          if (status == FM_SECT && !(u->rect->flags2 & FM_RECT2_BALANCING) && !sectionQueued(wp, line->end.bead - 1))
            WPAsserter("pgms/wp/fmurect", 602);
          --used;
          y -= line->height;
          status = FM_MORE;
        }
        break;
      }
      if (breaking(status) || emptyLine(*line)) break;
      if (used >= u->numLines) FmInsertLines(wp, u, u->numLines, 1);
    }
  }
  if (used > u->numLines) throw WpAssertion(XLT("fmFormatURect: ERROR linesUsed > urectP->numLines"));
  if (used == 0) {
    FmCleanURect(wp, u);
  } else if (used < u->numLines) {
    FmDestroyLines(wp, u, used, u->numLines - used);
  }
  // An empty line counts as used when it ends the loop, so its height is taken off again before
  // heightUsed is set. Border lines are spared.
  while (u->numLines > 0 && emptyLine(u->lines[u->numLines - 1]) &&
         FmLineKindOf(&u->lines[u->numLines - 1]) == FM_TEXT_LINE) {
    y -= u->lines[u->numLines - 1].height;
    FmDestroyLines(wp, u, u->numLines - 1, 1);
  }
  u->heightUsed = y + u->bottomInset;
  // Reads the lines' ends, so it follows the trimming; the alignment below in turn needs the end
  // set here.
  status = FmSetURectEnd(wp, u, status);
  if (FmURectIsCell(u) && !(u->start.bead == u->end.bead && u->start.offset == u->end.offset)) {
    const int ce = lastNonMarker(wp, u);
    if (isClass(wp, ce, ED_CELL_END) && WpBead<EdCellEndBead>(wp, ce)->attrs) {
      const int align = WpBead<EdCellEndBead>(wp, ce)->attrs->cellAlign & 3;
      // A relative move is right here because the lines were just laid from the top inset.
      if (align == 1) moveTextLines(wp, u, (u->height - u->heightUsed) / 2);
      if (align == 2) moveTextLines(wp, u, u->height - u->heightUsed);
    }
  }
  u->endStatus = status;
  FmDirtyURect(wp, u, 0);
  return status;
}

// Cuts the lines from index on, but keeps at least two in a cell and one elsewhere, and always
// gives up at least one. A cell of five lines with index 1 keeps two and loses three. Returns 0
// when there is nothing to cut and 14, with the lines untouched, when the cell can grow instead.
int FmDestroyExcessLinesUrect(WPX* wp, FmURect* u, int maxHeight, int index) {
  (void)maxHeight;
  int keep = std::max(index, FmURectIsCell(u) ? 2 : 1);
  keep = std::min(keep, u->numLines - 1);
  if (u->numLines < 2 || keep < 1) return 0;
  if (FmURectIsCell(u) && FmUrectHeightExpandable(wp, u, maxHeight)) return 14;
  FmDestroyLines(wp, u, keep, u->numLines - keep);
  return FmURectIsCell(u) ? 17 : 16;
}

// Reformats in place, keeping the lines an edit did not reach. The early returns of 0 come before
// the dirty flag is cleared, so a dirty urect stays dirty for its caller.
int FmIncrementalFormatUrect(WPX* wp, FmURect* u, int maxHeight, int* reason) {
  *reason = 2;
  if (!FmSetURectStart(wp, u)) throw WpAssertion(XLT("FmIncrementalFormatUrect: could not set urect start"));
  // After an edit the start may lie in a table while the urect is no cell, or the reverse; its
  // lines cannot be reused then.
  if (FmURectIsCell(u) != WpBeadInRow(wp, u->start.bead)) return 0;
  if (bool(u->flags & FM_URECT_HEADING) != bool(WpBeadInHeadingRow(wp, u->start.bead)) && FmURectIsCell(u)) return 0;
  FmRect* r = u->rect;
  if (FmRectKindOf(r) == FM_FLOW_RECT && r->page && (r->page->status & FM_PAGE_FLOWCHANGED)) FmDirtyURect(wp, u, 1);
  if (!(u->flags & FM_URECT_DIRTY)) {
    *reason = 15;
    if (isClass(wp, u->end.bead, ED_FLOW_END)) return FM_DOC_END;
    if (gIncrementalBackgroundFormat && u->numLines) return u->lines[u->numLines - 1].status;
    return FM_CONT;
  }
  if (FmBeadIsFormatStopBead(wp, u->start.bead)) return 0;
  int first = 0;
  if (FmURectIsCell(u) && u->numLines && FmLineKindOf(&u->lines[0]) == FM_BORDER_LINE) {
    FmLine& bl = u->lines[0];
    if ((bl.flags & FM_LINE_DIRTY) || !bl.start.bead) {
      const int ce = EdTrySearchForBeadType(wp, u->start.bead, ED_CELL_END, wp->numBeads - 1);
      WpBorderAttrs ba{};
      uint32_t flags = 0;
      if (ce && WpResolveBorderAttrs(wp, &ba, &flags, ce) && (flags & 0x5F)) {
        if (!FmFormatCellBorders(wp, &bl, ce, &ba, flags)) return 0;
      } else {
        FmDirtyLine(wp, &bl, 0);
      }
    }
    first = 1;
  }
  if (first >= u->numLines) FmInsertLines(wp, u, u->numLines, 1);
  int y = u->topInset, status = FM_MORE, i = first;
  const int limit = maxHeight - u->bottomInset;
  bool over = false;
  for (;; ++i) {
    FmLine* line = &u->lines[i];
    line->x = u->x + u->leftInset;
    if (line->y != u->y + y) FmChangeXYLines(wp, line, 0, u->y + y - line->y);
    // Taken before FmFormatLine overwrites them, to tell whether the lines below are affected.
    const WpLoc oldEnd = line->end;
    const int oldStatus = line->status, oldBottom = line->y + line->height;
    status = FmFormatLine(wp, &u->lines[i]);
    line = &u->lines[i];
    // The lines below follow a changed bottom at once: from 1200 to 1240 they move by 40, and the
    // position test of the next round then finds them in place.
    if (line->y + line->height != oldBottom && i + 1 < u->numLines)
      FmChangeXYLines(wp, &u->lines[i + 1], 0, line->y + line->height - oldBottom);
    y += line->height;
    const bool changed = status != oldStatus || oldEnd.bead != line->end.bead || oldEnd.offset != line->end.offset;
    if (breaking(status)) break;
    if (y >= limit) {
      // A line ending exactly at the limit ends the loop but is not cut.
      over = y > limit;
      break;
    }
    if (i + 1 >= u->numLines) {
      if (emptyLine(*line)) break;
      FmInsertLines(wp, u, u->numLines, 1);
      u->lines[i + 1].flags |= FM_LINE_DIRTY;
    } else if (changed) {
      // The next line starts elsewhere only if this one's end or status changed, so the
      // reformatting dies out once a line comes out as before.
      u->lines[i + 1].flags |= FM_LINE_DIRTY;
    }
  }
  if (status == FM_STOP) {
    FmDestroyLines(wp, u, i, 1);
    return 0;
  }
  // Lines after a break hold material that no longer belongs to this urect.
  if (breaking(status) && i + 1 < u->numLines) FmDestroyLines(wp, u, i + 1, u->numLines - i - 1);
  if (over) {
    y -= u->lines[i].height;
    const int r2 = FmDestroyExcessLinesUrect(wp, u, maxHeight, i);
    *reason = r2 ? r2 : 2;
    if (r2 == 0) return 0;
    if (r2 == 17) y = maxHeight;
    // The line whose status was held may have been cut, so the last one left gives it.
    status = u->lines[u->numLines - 1].status;
  } else if (i < u->numLines && emptyLine(u->lines[i]) && u->numLines > 1) {
    FmDestroyLines(wp, u, i, 1);
  }
  if (u->splitCount > 0) return 0;
  while (u->numLines > 1 && emptyLine(u->lines[u->numLines - 1])) FmDestroyLines(wp, u, u->numLines - 1, 1);
  if (!u->numLines) return 0;
  FmUpdateLineBackPtrs(wp, u);
  FmDirtyURect(wp, u, 0);
  u->heightUsed = y + u->bottomInset;
  return FmSetURectEnd(wp, u, status);
}
