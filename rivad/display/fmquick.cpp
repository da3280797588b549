/*
 * Re-lays the few lines around the cursor after typing, in the formatter's page and in the
 * display's copy, and leaves the rest to later work. FmSetQuickFormatLocation first records where
 * the cursor's line stands; FmQuickFormat or FmIncrementalQuickFormat then works through these
 * places and clears them, and with none recorded does nothing. Pages still in doubt carry
 * FM_PAGE_QUICKFORMATTED until FmDoQuickBackGroundWork goes over them. The state between these
 * steps is kept per WPX. Page and copy are indexed alike, so their counts must agree before a line
 * is touched.
 */
#include "fmquick.h"

#include <algorithm>
#include <map>

#include "dspages.h"
#include "fmline.h"
#include "fmlookup.h"
#include "fmmain.h"
#include "fmpage.h"
#include "fmrect.h"
#include "fmrowfit.h"
#include "fmurect.h"
#include "fmutils.h"
#include "fmwork.h"
#include "wpbead.h"
#include "wpnav.h"
#include "wpborder.h"
#include "wptable.h"
#include "wptext.h"

namespace {

// The places last from recording to the next quick format. pending means background work is owed
// and is cleared by FmDoQuickBackGroundWork; done says a quick format ran and is cleared
// separately by FmClearQuickDone.
struct QuickState {
  std::vector<FmQuickLocation> locations;
  WpLoc drawnCursor{}, drawnEnd{};  // the selection as drawn when the places were recorded
  bool pending = false, done = false;
};
// Entries appear on first use. A map keeps references to its elements valid when others are added,
// so a QuickState reference may be held across calls.
std::map<const WPX*, QuickState>& states() {
  static std::map<const WPX*, QuickState> s;
  return s;
}
QuickState& state(WPX* wp) { return states()[wp]; }

// Document order, by bead and then by offset; equal places are not before one another.
bool before(WpLoc a, WpLoc b) { return a.bead < b.bead || (a.bead == b.bead && a.offset < b.offset); }

bool noHostMessage(WPX*) { return false; }

bool hasFormatChar(const FmLine& l) {
  for (int g = 0; g < l.numGobs; ++g)
    if (FmGobIsFormatChar(l.gobs[g].kind)) return true;
  return false;
}

// The line's extent on the screen, widened to cover its gobs.
bool lineVisible(WPX* wp, const FmLine& l) {
  int top = l.y, bottom = l.y + l.height;
  for (int g = 0; g < l.numGobs; ++g) {
    top = std::min(top, l.gobs[g].y);
    bottom = std::max(bottom, l.gobs[g].y + l.gobs[g].height);
  }
  return DsInWindow(wp, top, bottom);
}

// A line of the screen is shown by this location's record.
const FmLine* displayLineOf(WPX* wp, const FmQuickLocation& q) {
  FmPage* copy = DsDisplayPage(wp, q.page);
  // The indexes were recorded earlier, so they are tested against the copy as it is now.
  if (!copy || q.rect >= copy->numRects) return nullptr;
  const FmRect& r = copy->rects[q.rect];
  if (q.urect >= r.numURects || q.line >= r.urects[q.urect].numLines) return nullptr;
  return &r.urects[q.urect].lines[q.line];
}

// After one of these statuses no text follows in the urect, so quickFormatLocation empties the
// lines below.
bool endsMatter(int status) {
  return status == FM_ROW_END || status == FM_CELL_END || status == FM_FRM_END || status == FM_FTNOT_END ||
         status == FM_HDRFTR_END || status == FM_DOC_END;
}

void emptyLine(WPX* wp, FmLine* l) {
  FmCleanLine(wp, l);
  // A line with both beads 0 is a null record, which FmRemoveNullData later deletes.
  l->start = l->end = {0, 0};
}

// What the incremental form of quick formatting carries between its steps.
struct Incremental {
  int maxLines;
  int delta;           // characters added net
  int selEndBead;      // the drawn selection end's bead
  WpLoc dirtyFirst{}, dirtyLast{};  // the pending changed range at entry (beads only)
  // Once false this stays false for the run; likewise needBackground, once true, stays true. One
  // doubtful place thus decides for all of them.
  bool canStayQuick;
  bool needBackground = false;
};

// A line's state before it is re-laid.
struct Noted {
  WpLoc start, end;
  int y, height, status;
};

Noted noteOf(const FmLine& l) { return {l.start, l.end, l.y, l.height, int(l.status)}; }

// Whether the re-laid line differs from its state before, the characters typed
// counted in.
bool lineChanged(const FmLine& l, Noted n, const Incremental& inc) {
  // One character typed moves an old end of 10 to 11, and a new end of 11 then counts as
  // unchanged. The note is a copy, so the caller's stays as taken.
  if (l.end.bead == inc.selEndBead && !gIncrementalQuickBackgroundFormat) n.end.offset += inc.delta;
  return int(l.status) != n.status || l.end.bead != n.end.bead || l.end.offset != n.end.offset ||
         l.y + l.height != n.y + n.height;
}

// Marks the line, its urect and its rect in both page and copy, because a later pass skips a clean
// rect or urect without looking at its lines.
void dirtyLastLine(WPX* wp, FmLine* line, FmLine* dline) {
  FmDirtyLine(wp, line, 1);
  FmDirtyLine(wp, dline, 1);
  FmDirtyURect(wp, line->urect, 1);
  FmDirtyURect(wp, dline->urect, 1);
  FmDirtyRect(wp, line->urect->rect, 1);
  FmDirtyRect(wp, dline->urect->rect, 1);
}

// Re-lays the lines of one location; false when the location was skipped. inc:
// the incremental form's state, or none.
bool quickFormatLocation(WPX* wp, int mode, const FmQuickLocation& q, WpLoc cursor, Incremental* inc) {
  WpLoc start = q.start;
  // FmSetQuickFormatInfo stored the bead one lower; this takes it back.
  ++start.bead;
  if (start.bead >= wp->numBeads) return false;
  // An offset at the bead's end means the start of the next: bead 12 with end 5 and offset 5
  // becomes bead 13, offset 0.
  if (start.offset > 0 && start.offset >= edBeadEnd(wp, start.bead)) start = {start.bead + 1, 0};
  if (!DsDisplayPage(wp, q.page)) return false;
  if (inc) {
    // Frames on the page, or an earlier quick format still waiting, mean this change can't be
    // settled here alone.
    if (wp->pages[q.page].numFrameRects > 0) inc->canStayQuick = false;
    if (wp->pages[q.page].flags & FM_PAGE_QUICKFORMATTED) inc->needBackground = true;
  }
  if (inc && gIncrementalQuickBackgroundFormat) {
    // The changed range only drops work items and cached heading rows.
    FmEditListsAndCaches(wp, wp->dirtyFirst, wp->dirtyLast);
    // The changed range has been used up; the incremental form noted it at entry, so its tests
    // still work.
    wp->dirtyFirst = wp->dirtyLast = 0;
  } else {
    FmInvalidateRectsBasedOnDirty(wp);
  }
  // The page's lines and ranges change here without the driver.
  FmForgetSettledPageAndNext(wp, q.page);
  FmPage* page = &wp->pages[q.page];
  FmPage* copy = DsDisplayPage(wp, q.page);
  if (q.rect >= page->numRects || q.rect >= copy->numRects) return false;
  FmRect* rect = &page->rects[q.rect];
  FmRect* drect = &copy->rects[q.rect];
  if (rect->numURects != drect->numURects || q.urect >= rect->numURects) return false;
  // A frame whose bead is not known yet is left to the full formatter.
  if (FmRectKindOf(rect) == FM_FRAME_RECT && rect->bead == 0) return false;
  // The stop set for another rect is cleared first, so it can't cut this one short.
  FmResetFormatStopBead(wp);
  if (rect->stopBead) FmSetFormatStopBead(wp, rect->stopBead);

  // Both are looked up anew at each use, since inserting, destroying or formatting lines may move
  // the arrays and leave an older pointer stale.
  auto urect = [&] { return &wp->pages[q.page].rects[q.rect].urects[q.urect]; };
  auto durect = [&] { return &DsDisplayPage(wp, q.page)->rects[q.rect].urects[q.urect]; };
  if (q.line >= urect()->numLines || urect()->numLines != durect()->numLines) return false;
  if (inc && !gIncrementalQuickBackgroundFormat) {
    // Without a known changed range it can't be told which lines were touched, so the background
    // has to look.
    if (!inc->dirtyLast.bead) {
      inc->canStayQuick = false;
    } else {
      // The lines the change touched are about to be re-laid.
      FmURect* u = urect();
      for (int l = 0; l < u->numLines; ++l)
        if (FmTestAndDirty(wp, inc->dirtyFirst.bead, inc->dirtyLast.bead, u->lines[l].start, u->lines[l].end))
          FmDirtyLine(wp, &u->lines[l], 0);
    }
  }
  int first = q.line;
  int last = std::min(first + (inc ? inc->maxLines - 1 : 2), urect()->numLines - 1);
  // The place may begin on the line before the cursor's, as a shortened first word can move up to
  // it. That line is passed over when it holds a format character or the cursor is beyond the
  // first word.
  if (mode == 0 && q.fromPrevLine && first + 1 < urect()->numLines && !(inc && first == urect()->numLines - 1)) {
    const FmLine& prev = urect()->lines[first];
    const FmLine& own = urect()->lines[first + 1];
    if (prev.end.bead && hasFormatChar(prev)) {
      start = prev.end;
      ++first;
    } else if (!q.inFirstWord && own.start.bead) {
      start = own.start;
      ++first;
    }
  }
  const int notedHeight = urect()->height;
  int lastLine = -1;
  Noted lastNoted{};
  bool endedEmpty = false;
  for (int k = first;; ++k) {
    bool appended = false;
    if (k > last) {
      // Past the limit the loop goes on while the cursor isn't before the next start, so the
      // cursor's own line gets laid.
      if (before(cursor, start)) break;
      if (last >= urect()->numLines - 1) {
        // A line is added to page and copy together to keep their counts equal.
        FmInsertLines(wp, urect(), urect()->numLines, 1);
        FmInsertLines(wp, durect(), durect()->numLines, 1);
        appended = true;
      }
      ++last;
    }
    FmURect* u = urect();
    FmLine* line = &u->lines[k];
    // A null record that wasn't just added marks the end of the lines in use.
    if (inc && !appended && !line->start.bead && !line->end.bead) break;
    const Noted noted = noteOf(*line);
    line->x = u->leftInset + u->x;
    if (k > 0 && FmLineKindOf(&u->lines[k - 1]) == FM_TEXT_LINE) {
      FmLine& prev = u->lines[k - 1];
      line->y = prev.y + prev.height;
      // The line above ends exactly where this one starts, so no text falls between them.
      prev.end = start;
    } else {
      u->start = start;
      if (k == 0) line->y = u->y + u->topInset;
    }
    line->start = start;
    FmDirtyLine(wp, line, 1);
    // The flag is on while the line is formatted and copied to the display, and is taken off both
    // lines afterwards.
    line->flags |= FM_LINE_QUICK;
    const int status = FmFormatLine(wp, line);
    u = urect();
    line = &u->lines[k];
    // The height used follows the difference, as the other lines of the urect aren't measured
    // again.
    if (inc) u->heightUsed += line->height - noted.height;
    FmLine* dline = &durect()->lines[k];
    // Without room, a line added above is taken out again and the loop ends; a line that was there
    // before is still shown, but left dirty for the full formatter.
    if (!FmQuickMakeRoomForLine(wp, line, dline)) {
      line->flags &= uint8_t(~FM_LINE_QUICK);
      if (inc) {
        state(wp).pending = state(wp).done = true;
        wp->pages[q.page].flags |= FM_PAGE_QUICKFORMATTED;
      }
      if (appended) {
        FmDestroyLines(wp, urect(), k, 1);
        FmDestroyLines(wp, durect(), k, 1);
        if (k > 0) {
          FmDirtyLine(wp, &urect()->lines[k - 1], 1);
          FmDirtyLine(wp, &durect()->lines[k - 1], 1);
        }
        FmDirtyURect(wp, urect(), 1);
        FmDirtyURect(wp, durect(), 1);
        if (inc) inc->canStayQuick = false;
        break;
      }
      FmDirtyLine(wp, line, 1);
      FmDirtyLine(wp, dline, 1);
      FmDirtyURect(wp, urect(), 1);
      FmDirtyURect(wp, durect(), 1);
    }
    // The screen: the display's line becomes the new one and is redrawn over the old.
    line = &urect()->lines[k];
    dline = &durect()->lines[k];
    // Holds what the screen shows now. It must be taken before dline is overwritten, because
    // DsQuickUpdate needs the old line to draw the new one over it.
    FmLine saved{};
    saved.urect = dline->urect;
    FmCopyLine(wp, dline, &saved);
    FmCopyLine(wp, line, dline);
    DsQuickUpdate(wp, &saved, dline);
    line->flags &= uint8_t(~FM_LINE_QUICK);
    dline->flags &= uint8_t(~FM_LINE_QUICK);
    FmCleanLine(wp, &saved);
    // The text ends on this line, so what is left below is wiped from the screen and emptied; the
    // incremental form also removes the records.
    if (endsMatter(status)) {
      FmURect* du = durect();
      for (int j = k + 1; j < du->numLines; ++j) {
        DsEraseLine(wp, &du->lines[j]);
        emptyLine(wp, &du->lines[j]);
      }
      for (int j = k + 1; j < urect()->numLines; ++j) emptyLine(wp, &urect()->lines[j]);
      if (inc) {
        if (k + 1 < urect()->numLines) FmDestroyLines(wp, urect(), k + 1, urect()->numLines - k - 1);
        if (k + 1 < durect()->numLines) FmDestroyLines(wp, durect(), k + 1, durect()->numLines - k - 1);
      }
    }
    line = &urect()->lines[k];
    const bool empty = line->start.bead == line->end.bead && line->start.offset == line->end.offset;
    if (inc) {
      lastLine = k;
      lastNoted = noted;
      // The change may have moved a break, so text beyond the lines laid here could be affected.
      if (lineChanged(*line, noted, *inc)) {
        inc->needBackground = true;
        // The paragraph may now start elsewhere when it began before this urect.
        FmURect* lu = line->urect;
        if (!FmURectIsCell(lu) && lu->start.bead &&
            !EdTrySearchForBeadType(wp, lu->start.bead, ED_PARAGRAPH, line->start.bead - 1))
          FmDirtyPrecedingData(wp, line);
      }
      endedEmpty = empty;
    }
    // An empty line ends the loop as well: the next one would start at the same place and nothing
    // would move on.
    if (!(status == FM_CONT || status == FM_MORE || status == FM_DOC_END) || empty || line->end.bead <= 0) break;
    start = line->end;
    if (k + 1 >= urect()->numLines && k + 1 <= last) break;
  }
  if (!inc) {
    wp->pages[q.page].flags |= FM_PAGE_QUICKFORMATTED;
    return true;
  }
  FmURect* u = urect();
  // A cell of another height changes its row, which needs more than this line's layout.
  if (FmURectIsCell(u) && u->height != notedHeight) inc->canStayQuick = false;
  bool lastChanged = true;
  if (inc->canStayQuick) {
    // Staying quick needs a change within one bead and a last line that took in text.
    if (inc->dirtyFirst.bead != inc->dirtyLast.bead || endedEmpty || lastLine < 0) {
      inc->canStayQuick = false;
      inc->needBackground = true;
    } else {
      lastChanged = lineChanged(u->lines[lastLine], lastNoted, *inc);
      if (lastLine + 1 < u->numLines - 1 && FmLineIsDirty(wp, &u->lines[lastLine + 1])) inc->canStayQuick = false;
    }
  }
  // The last line ends where it did before, so the lines after it still hold and the page isn't
  // flagged.
  if (inc->canStayQuick && !lastChanged) return true;
  QuickState& s = state(wp);
  s.pending = s.done = true;
  inc->needBackground = true;
  wp->pages[q.page].flags |= FM_PAGE_QUICKFORMATTED;
  // When no line was laid, the urect's last line carries the mark instead.
  const int at = lastLine >= 0 ? lastLine : std::max(u->numLines - 1, 0);
  if (at < urect()->numLines && at < durect()->numLines) dirtyLastLine(wp, &urect()->lines[at], &durect()->lines[at]);
  return true;
}

// Beads out of range answer false, so the loops that skip markers stop at the end of the document.
bool isClassAt(WPX* wp, int b, int cls) { return b >= 1 && b < wp->numBeads && WpClassOf(wp, b) == cls; }

// A dirty urect whose lines are all clean and stand one below the other from its
// top, filling the height it uses, and whose last line ends where the urect did
// (a cell's at its cell's end), needs no formatting. A last line that now ends
// earlier left what followed it to no line, though it may fit the room below.
bool urectSettled(WPX* wp, FmURect* u) {
  if (u->numLines < 1) return false;
  const WpLoc tail = u->lines[u->numLines - 1].end;
  // The last line must end exactly where the urect's range ends.
  if (tail.bead != u->end.bead || tail.offset != u->end.offset) return false;
  if (FmURectIsCell(u)) {
    const FmLine& last = u->lines[u->numLines - 1];
    if (!last.end.bead || !last.start.bead) return false;
    const int ce = EdTrySearchForBeadType(wp, last.start.bead, ED_CELL_END, wp->numBeads - 1);
    if (!ce) return false;
    // Markers after the cell's end still belong to it: with the end at bead 40 and a marker at 41,
    // the last line has to end at bead 42, offset 0.
    int after = ce + 1;
    while (isClassAt(wp, after, ED_MARKER)) ++after;
    if (last.end.bead != after || last.end.offset != 0) return false;
  }
  // With y 100, a top inset of 5, two lines of 20 and a bottom inset of 5, the lines end at 145
  // and heightUsed must be 50. Lines that aren't text lines don't count in this sum.
  int y = u->y + u->topInset;
  for (int l = 0; l < u->numLines; ++l) {
    FmLine* line = &u->lines[l];
    if (!FmSetLineStart(wp, line) || FmLineIsDirty(wp, line)) return false;
    if (FmLineKindOf(line) != FM_TEXT_LINE) continue;
    if (line->y != y) return false;
    y = line->y + line->height;
  }
  // A line that grew leaves the height used (and a cell's row) to the formatter.
  return u->heightUsed == y - u->y + u->bottomInset;
}

// Whether the rect's last line ends where a rect of its kind ends.
bool endsAsItsKind(WPX* wp, const FmRect* r) {
  int kind = 0;
  switch (FmRectKindOf(r)) {
    case FM_FLOW_RECT:
      // A flow rect on an earlier page runs on to the next, so just the last page's must reach the
      // end of the flow.
      if (r->page != &wp->pages[wp->numPages - 1]) return true;
      kind = ED_FLOW_END;
      break;
    case FM_HEADER_RECT: case FM_FOOTER_RECT: kind = ED_HDRFTR_END; break;
    case FM_FOOTNOTE_RECT: case FM_ENDDOC_RECT: kind = ED_FOOTNOTE_END; break;
    case FM_BAR_RECT: kind = ED_GLOSSARY_END; break;
    default: return true;
  }
  const FmURect* u = r->numURects ? &r->urects[r->numURects - 1] : nullptr;
  if (!u || !u->numLines) return false;
  int b = u->lines[u->numLines - 1].end.bead;
  while (isClassAt(wp, b, ED_MARKER)) ++b;
  return isClassAt(wp, b, kind);
}

// The rects of one place's page whose dirty marks quick formatting may have made
// unnecessary: the place's own rect, or all flow rects of the page.
void adjustPage(WPX* wp, const FmQuickLocation& q) {
  FmForgetSettledPageAndNext(wp, q.page);
  FmPage* page = &wp->pages[q.page];
  if (q.rect >= page->numRects) return;
  int first = q.rect, last = q.rect;
  // Flow text runs from one rect into the next, so all flow rects of the page are gone through;
  // another kind stands alone.
  if (FmRectKindOf(&page->rects[q.rect]) == FM_FLOW_RECT) {
    first = FmFirstFlowRectIndex(wp, page);
    last = FmLastFlowRectIndex(wp, page);
    if (first < 0 || last < first) return;
  }
  for (int i = first; i <= last; ++i) {
    FmRect* r = &page->rects[i];
    if (!FmSetRectStart(wp, r)) return;
    if (!FmRectDirty(r) || r->numURects < 1) continue;
    bool settled = true;
    for (int k = 0; k < r->numURects; ++k) {
      FmURect* u = &r->urects[k];
      if (!FmSetURectStart(wp, u)) return;
      if (!FmURectIsDirty(wp, u)) continue;
      if (!urectSettled(wp, u)) {
        settled = false;
        continue;
      }
      // The end is set from the lines before the mark is taken off, so a clean urect has a true
      // range.
      FmSetURectEnd(wp, u, FM_CONT);
      FmDirtyURect(wp, u, 0);
    }
    // A clean rect is not looked into again, so it stays dirty while any urect is.
    if (!settled) continue;
    FmSetRectEnd(wp, r, FM_CONT);
    FmDirtyRect(wp, r, 0);
  }
  // Text is missing behind the last line, so the rect is marked again for the formatter, and the
  // copy isn't brought up to date.
  if (!endsAsItsKind(wp, &page->rects[last])) {
    FmDirtyRect(wp, &page->rects[last], 1);
    return;
  }
  // The display's copy takes the ranges and the marks.
  FmPage* copy = DsDisplayPage(wp, q.page);
  if (!copy || copy->numRects != page->numRects) return;
  for (int i = first; i <= last; ++i) {
    const FmRect& r = page->rects[i];
    FmRect& d = copy->rects[i];
    if (r.numURects != d.numURects) continue;
    d.start = r.start;
    d.end = r.end;
    // Just the dirty bit is taken over; the copy keeps its other flags.
    d.flags = uint8_t((d.flags & ~FM_RECT_DIRTY) | (r.flags & FM_RECT_DIRTY));
    for (int k = 0; k < r.numURects; ++k) {
      const FmURect& u = r.urects[k];
      FmURect& du = d.urects[k];
      du.start = u.start;
      du.end = u.end;
      du.flags = uint8_t((du.flags & ~FM_URECT_DIRTY) | (u.flags & FM_URECT_DIRTY));
      for (int l = 0; l < u.numLines && l < du.numLines; ++l) {
        du.lines[l].start = u.lines[l].start;
        du.lines[l].end = u.lines[l].end;
        FmDirtyLine(wp, &du.lines[l], FmLineIsDirty(wp, &u.lines[l]));
      }
    }
  }
}

}  // namespace

// Takes off the dirty marks that quick formatting has made needless. It reads the recorded places,
// so it must run before they are cleared. A page is handled once, by its first place.
void FmQuickAdjustDirty(WPX* wp) {
  std::vector<int> done;
  for (const FmQuickLocation& q : state(wp).locations) {
    if (q.page < 0 || q.page >= wp->numPages) continue;
    if (std::find(done.begin(), done.end(), q.page) != done.end()) continue;
    done.push_back(q.page);
    adjustPage(wp, q);
  }
}

// A host may put its own test here. When it answers true, background work breaks off; the default
// lets it run through.
bool (*FmHostMessageWaiting)(WPX* wp) = noHostMessage;

const std::vector<FmQuickLocation>& FmQuickLocations(WPX* wp) { return state(wp).locations; }
bool FmQuickPending(WPX* wp) { return state(wp).pending; }
bool FmQuickDone(WPX* wp) { return state(wp).done; }
void FmClearQuickDone(WPX* wp) { state(wp).done = false; }

void FmSetQuickFormatInfo(WPX* wp, const FmLine* line, WpLoc cursor, int pageNum, int rectIndex, int urectIndex,
                          int lineIndex) {
  // Records one place. The start is taken from the line above if that is a text line, because a
  // changed first word may move up there.
  FmQuickLocation q{pageNum, rectIndex, urectIndex, lineIndex, false, false, line->start};
  const FmURect* u = line->urect;
  if (lineIndex > 0) {
    const FmLine& prev = u->lines[lineIndex - 1];
    if (FmLineKindOf(&prev) == FM_TEXT_LINE && prev.start.bead) {
      q.fromPrevLine = true;
      q.line = lineIndex - 1;
      q.start = prev.start;
    }
  }
  if (q.start.bead > 0) --q.start.bead;
  // The word holding the start of the cursor's own line.
  WpRange word{line->start, line->start};
  WpGetWordBoundaries(wp, &word, 0);
  WpLoc end = word.end;
  // An end at the bead's limit is rewritten as the start of the next bead, so that comparing it
  // with the cursor is exact.
  if (end.bead > 0 && end.offset >= edBeadEnd(wp, end.bead)) end = {end.bead + 1, 0};
  // A cursor at the very end of the word still counts as inside it.
  q.inFirstWord = !before(end, cursor);
  state(wp).locations.push_back(q);
}

void FmSetQuickFormatLocation(WPX* wp) {
  QuickState& s = state(wp);
  s.locations.clear();
  // The selection is noted as drawn, since FmIncrementalQuickFormat later subtracts its length
  // from the count typed.
  s.drawnCursor = wp->selStart;
  s.drawnEnd = wp->selEnd;
  const WpLoc cursor = wp->selStart;
  // Without a cursor the list stays empty, and the quick formats return at once.
  if (!cursor.bead) return;
  bool several = false, visibleSeen = false;
  for (int n : DsPagesOnScreen(wp)) {
    FmPage* copy = DsDisplayPage(wp, n);
    for (int r = 0; r < copy->numRects; ++r) {
      const FmRect& rect = copy->rects[r];
      for (int u = 0; u < rect.numURects; ++u) {
        const FmURect& ur = rect.urects[u];
        if (ur.start.bead && before(cursor, ur.start)) continue;
        if (ur.end.bead && !before(cursor, ur.end)) continue;
        for (int l = 0; l < ur.numLines; ++l) {
          const FmLine& line = ur.lines[l];
          if (FmLineKindOf(&line) != FM_TEXT_LINE || !line.start.bead || !line.end.bead) continue;
          // A line holds its start but not its end, so a cursor on a break belongs to the line
          // below.
          if (before(cursor, line.start) || !before(cursor, line.end)) continue;
          for (int g = 0; g < line.numGobs; ++g) {
            const FmGob& gob = line.gobs[g];
            if (!gob.start.bead || !gob.end.bead || before(cursor, gob.start) || !before(cursor, gob.end)) continue;
            // A line shown on every page: a header's or footer's, or a repeated heading row's.
            if (s.locations.empty())
              several = FmRectKindOf(&rect) == FM_HEADER_RECT || FmRectKindOf(&rect) == FM_FOOTER_RECT ||
                        (ur.flags & FM_URECT_HEADING);
            FmSetQuickFormatInfo(wp, &line, cursor, copy->pageNum, r, u, l);
            // Ordinary text stands in one place, so the search ends at the first hit. The first
            // hit decides this for the whole search.
            if (!several) return;
            if (!visibleSeen) visibleSeen = lineVisible(wp, line);
            break;
          }
        }
      }
    }
  }
  // A single place is kept even if it is off the screen, and so are all of them when none is
  // visible. Otherwise the ones out of sight are dropped.
  if (s.locations.size() < 2 || !visibleSeen) return;
  std::vector<FmQuickLocation> kept;
  for (const FmQuickLocation& q : s.locations) {
    FmQuickLocation own = q;
    // Such a place points to the line above, so one is added to test the cursor's own line.
    if (own.fromPrevLine) ++own.line;
    if (const FmLine* l = displayLineOf(wp, own); l && lineVisible(wp, *l)) kept.push_back(q);
  }
  s.locations = kept;
}

void FmQuickFormat(WPX* wp, int mode) {
  QuickState& s = state(wp);
  if (s.locations.empty()) return;
  const WpLoc cursor = wp->selStart;
  const std::vector<FmQuickLocation> locations = s.locations;
  for (const FmQuickLocation& q : locations) {
    // The page count may have shrunk since the place was recorded.
    if (q.start.bead < 1 || q.page >= wp->numPages) continue;
    quickFormatLocation(wp, mode, q, cursor, nullptr);
  }
  // This needs s.locations, so it comes before the clearing below. With quick background
  // formatting on, the marks stay for idle time.
  if (!gIncrementalQuickBackgroundFormat) FmQuickAdjustDirty(wp);
  s.locations.clear();
  s.pending = true;
  s.done = true;
}

void FmIncrementalQuickFormat(WPX* wp, int mode, int typedCount, int maxLines) {
  QuickState& s = state(wp);
  if (s.locations.empty()) return;
  // Typing 1 character over a drawn selection from offset 4 to 7 gives a delta of -2. The changed
  // range is copied now because formatting the first place resets it in wp.
  Incremental inc{std::max(maxLines, 1), typedCount - (s.drawnEnd.offset - s.drawnCursor.offset), s.drawnEnd.bead,
                  {wp->dirtyFirst, 0}, {wp->dirtyLast, 0}, s.drawnCursor.bead == s.drawnEnd.bead};
  const WpLoc cursor = wp->selStart;
  const std::vector<FmQuickLocation> locations = s.locations;
  for (const FmQuickLocation& q : locations) {
    if (q.start.bead < 1 || q.page >= wp->numPages) continue;
    quickFormatLocation(wp, mode, q, cursor, &inc);
  }
  // With background work owed, the dirty marks are what that work goes by, so they are left in
  // place.
  if (!inc.needBackground) FmQuickAdjustDirty(wp);
  s.locations.clear();
  s.done = true;
  if (inc.needBackground) s.pending = true;
  // Null records go last: removing them shifts the indexes that the recorded places rely on.
  FmRemoveNullData(wp);
}

// Returns 1 when the line fits or its table row could be made taller, 0 when the full formatter
// has to find room. The checks come before the first move, so a 0 leaves the layout as it was.
int FmQuickMakeRoomForLine(WPX* wp, FmLine* line, FmLine*) {
  FmURect* u = line->urect;
  FmRect* r = u->rect;
  FmForgetSettledPageOf(wp, r->page);
  // A line at 180 with height 30 in a cell from 100 to 200 ends at 210 and needs 10 more.
  const int excess = line->y + line->height - u->y - u->height;
  if (excess < 1) return 1;
  // Only a table row can grow for it; anything else stays for the full formatter.
  const int rectBottom = r->y + r->height;
  if (line->y + line->height > rectBottom) return 0;
  if (!FmURectIsCell(u) || !u->start.bead || !WpBeadInRow(wp, u->start.bead)) return 0;
  FmPage* page = r->page;
  // A frame that overlaps the rect sideways and reaches below the cell could be run into by the
  // growing row, so the row isn't grown.
  for (int i = 0; i < page->numRects; ++i) {
    const FmRect& f = page->rects[i];
    if (&f == r || FmRectKindOf(&f) != FM_FRAME_RECT) continue;
    const bool across = f.x < r->x + r->width && r->x < f.x + f.width;
    if (across && f.y + f.height > u->y + u->height - 1 && f.y < rectBottom) return 0;
  }
  // A cell at index 7 in column 2 has its row starting at 5; with three cells the row is 5 to 7
  // and the matter to move starts at 8.
  const int row = FmURectIndex(u) - WpColNumOfBead(wp, u->start.bead);  // the row's first cell
  const int cells = WpNumCellsInRow(wp, u->start.bead);
  if (row < 0 || cells < 1 || row + cells > r->numURects) return 0;
  bool leftForIdle = false;
  // What follows the row moves down; what no longer fits the rect goes (or, with
  // quick background formatting, waits for idle time).
  for (int i = r->numURects - 1; i >= row + cells; --i) {
    FmURect* v = &r->urects[i];
    v->y += excess;
    if (v->y + v->height > rectBottom - 1) v->height -= excess;
    if (v->height <= 0) {
      if (gIncrementalQuickBackgroundFormat) {
        FmDirtyURect(wp, v, 1);
        leftForIdle = true;
      } else {
        FmDestroyURects(wp, r, i, 1);
      }
      continue;
    }
    for (int l = v->numLines - 1; l >= 0; --l) {
      FmLine* vl = &v->lines[l];
      vl->y += excess;
      bool below = false;
      for (int g = 0; g < vl->numGobs && !below; ++g) {
        vl->gobs[g].y += excess;
        below = vl->gobs[g].y + vl->gobs[g].height > rectBottom;
      }
      if (!below) continue;
      if (gIncrementalQuickBackgroundFormat) {
        FmDirtyLine(wp, vl, 1);
        FmDirtyURect(wp, v, 1);
        leftForIdle = true;
      } else {
        FmDestroyLines(wp, v, l, 1);
      }
    }
  }
  // The row's cells grow, their border gobs with them.
  for (int c = row; c < row + cells; ++c) {
    FmURect* cell = &r->urects[c];
    cell->height += excess;
    // A clean cell won't be laid again in idle time, so its height and vertical alignment are put
    // right here.
    if (gIncrementalQuickBackgroundFormat && !(cell->flags & FM_URECT_DIRTY)) {
      FmAdjustCellHeight(wp, cell, WpRowOfBead(wp, cell->start.bead));
      FmAlignCellMatterVertically(wp, cell);
    }
    if (!cell->numLines || FmLineKindOf(&cell->lines[0]) != FM_BORDER_LINE) continue;
    FmLine& borders = cell->lines[0];
    for (int g = 0; g < borders.numGobs; ++g) {
      FmGob& gob = borders.gobs[g];
      // Side borders get longer, the bottom one moves down, and shading grows with the cell unless
      // its border attributes give style 22.
      if (gob.kind == FM_LEFT_BRDR || gob.kind == FM_RIGHT_BRDR) {
        gob.height += excess;
      } else if (gob.kind == FM_BOTTOM_BRDR) {
        gob.y += excess;
      } else if (gob.kind == FM_SHADING) {
        WpBorderAttrs ba{};
        uint32_t flags = 0;
        const bool custom = gob.start.bead > 0 && WpResolveBorderAttrs(wp, &ba, &flags, gob.start.bead) &&
                            (flags & (1u << 6)) && ba.shadingStyle == 22;
        if (!custom) gob.height += excess;
      }
    }
  }
  // Dirty matter is still waiting, so the redraw is left out here.
  if (leftForIdle) return 1;
  // The page is redrawn at once from the formatter's.
  DsUpdatePage(wp, page);
  return 1;
}

// Marks what comes just before the line: the line above, else the last matter of the same kind
// before its urect, else that of the preceding rect in the document. Returns 0 when nothing comes
// before.
int FmDirtyPrecedingData(WPX* wp, FmLine* line) {
  FmURect* u = line->urect;
  FmRect* r = u->rect;
  if (const int i = FmLineIndex(line); i > 0) {
    FmDirtyLine(wp, &u->lines[i - 1], 1);
    FmDirtyURect(wp, u, 1);
    FmDirtyRect(wp, r, 1);
    return 1;
  }
  if (FmURect* before = FmFindPrecedingUrect(wp, u, FmURectKindOf(u))) {
    FmDirtyURect(wp, before, 1);
    FmDirtyRect(wp, r, 1);
    return 1;
  }
  FmRect* prev = FmFindPrecedingRectInDoc(wp, r, FmRectKindOf(r));
  if (!prev) return 0;
  if (prev->numURects > 0) {
    FmURect* last = &prev->urects[prev->numURects - 1];
    // The rect may end with a urect of another kind, so the nearest one of the line's own kind is
    // looked for.
    if (FmURectKindOf(last) != FmURectKindOf(u)) last = FmFindPrecedingUrect(wp, last, FmURectKindOf(u));
    if (last) FmDirtyURect(wp, last, 1);
  }
  FmDirtyRect(wp, prev, 1);
  return 1;
}

// Deletes urects and lines whose start and end beads are both 0, going backwards so that a removal
// doesn't shift those still to be seen. What held them is marked dirty.
void FmRemoveNullData(WPX* wp) {
  for (int p = 0; p < wp->numPages; ++p)
    for (int r = 0; r < wp->pages[p].numRects; ++r) {
      FmRect* rect = &wp->pages[p].rects[r];
      for (int u = rect->numURects - 1; u >= 0; --u) {
        FmURect* ur = &rect->urects[u];
        if (!ur->start.bead && !ur->end.bead) {
          FmDestroyURects(wp, rect, u, 1);
          FmDirtyRect(wp, rect, 1);
          continue;
        }
        for (int l = ur->numLines - 1; l >= 0; --l)
          if (!ur->lines[l].start.bead && !ur->lines[l].end.bead) {
            FmDestroyLines(wp, ur, l, 1);
            FmDirtyURect(wp, ur, 1);
            FmDirtyRect(wp, rect, 1);
          }
      }
    }
}

// Works off what quick formatting left, page by page. Returns 1 when a host message interrupts it
// or is waiting at the end, otherwise 0.
int FmDoQuickBackGroundWork(WPX* wp) {
  int q = -1;
  for (int p = 0; p < wp->numPages && q < 0; ++p)
    if (wp->pages[p].flags & FM_PAGE_QUICKFORMATTED) q = p;
  for (int p = 0; p < wp->numPages; ++p) {
    const bool quick = wp->pages[p].flags & FM_PAGE_QUICKFORMATTED;
    // With quick pages 2 and 4 of 0 to 5, pages 0 and 1 are laid out if they need it, 2 and 4 are
    // handled, and 3 and 5 are passed over. Without a quick page all are tested.
    if ((q < 0 || p < q) && !quick) {
      if (!FmPageNeedsReformat(wp, &wp->pages[p], 1)) continue;
    } else if (!quick) {
      continue;
    }
    // Asked before the page is touched. pending stays as it is and the page keeps its flag, so the
    // next call finds the remaining work.
    if (FmHostMessageWaiting(wp)) return 1;
    FmPage* page = &wp->pages[p];
    // A quick-formatted page whose records the quick format settled keeps its
    // layout; one with notes, frames or separators, or with anything still dirty,
    // is laid out again.
    if (quick && !(page->status & FM_PAGE_NEEDSFORMAT) && !page->numFootnoteRects && !page->numEndDocRects &&
        !page->numBarRects && !page->numFrameRects && !FmPageNeedsReformat(wp, page, 1)) {
      page->flags &= uint8_t(~FM_PAGE_QUICKFORMATTED);
      continue;
    }
    FmCleanAndFormatPage(wp, page);
  }
  // Reached after all pages have been gone through; an interrupted run doesn't get here.
  state(wp).pending = false;
  return FmHostMessageWaiting(wp) ? 1 : 0;
}
