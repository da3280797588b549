// Footnotes on the page. A note's rect is stacked below its reference line, then the
// stack is pushed down to the flow area's bottom and the flow rects end above it. A
// note that does not fit goes on on the next page; one that finds no room at all
// takes its reference line with it; a later note waits for an unfinished one.
#include "fmfnote.h"

#include <algorithm>

#include "fmframe.h"
#include "fmpage.h"
#include "fmpagenum.h"
#include "fmrect.h"
#include "fmsect.h"
#include "fmutils.h"
#include "fmwork.h"
#include "wpbead.h"
#include "wpnav.h"
#include "wptable.h"

namespace {

bool inArray(WPX* wp, int b) { return b >= 1 && b < wp->numBeads; }
bool isClass(WPX* wp, int b, int cls) { return inArray(wp, b) && WpClassOf(wp, b) == cls; }


// These statuses mean the rect's material came to its end. With any other status the caller treats
// the material as cut short and decides whether it goes on elsewhere.
bool completes(int status) {
  return status == FM_FTNOT_END || status == FM_DOC_END || status == FM_FRM_END || status == FM_HDRFTR_END;
}

FmRect* separator(WPX* wp, FmPage* page) {
  FmRect* s = FmFootnoteBarRect(wp, page, 1);
  return s ? s : FmFootnoteBarRect(wp, page, 2);
}

// The height is clamped at 0 because callers pass differences such as flowBottom - refBottom,
// which turn negative when the reference line reaches below the flow area. Nothing is marked dirty
// here; callers do that before they format.
void placeRect(FmRect* r, int x, int width, int y, int height) {
  r->numColumns = 1;
  r->column = 0;
  r->x = x;
  r->width = width;
  r->y = y;
  r->height = std::max(height, 0);
}

void placeRect(FmRect* r, FmPage* page, int y, int height) { placeRect(r, page->flowX, page->flowWidth, y, height); }

// The flow rect that holds the line.
FmRect* flowRectOf(FmLine* line) {
  if (!line || !line->urect) return nullptr;
  FmRect* r = line->urect->rect;
  return FmRectKindOf(r) == FM_FLOW_RECT ? r : nullptr;
}

// The stop bead is set even when there is no flow rect to lay out again. It has to be in place
// before the rect is next formatted, since it is what holds the reference back.
void sendLineOn(WPX* wp, FmRect* flow, int field) {
  FmSetFormatStopBead(wp, field);
  if (!flow) return;
  FmCleanRect(wp, flow);
  FmDirtyRect(wp, flow, 1);
}

// A reference line in a row cut at the flow's foot goes on with its note: the row
// is cut above the line, or, where the line is the first of its cell, goes on whole.
void sendCutRowLineOn(WPX* wp, FmPage* page, int field) {
  FmLine* ref = FmGetLineOfBead(wp, page, field);
  FmRect* flow = flowRectOf(ref);
  if (!flow) return;
  const FmURect* cell = ref->urect;
  bool first = true;
  // Only text lines count, so a reference line below nothing but other kinds of line is still the
  // first of its cell. A resumed cell is never treated that way, and its row is cut above the line
  // instead.
  for (const FmLine* l = cell->lines; l < ref; ++l) first = first && FmLineKindOf(l) != FM_TEXT_LINE;
  if (first && !(cell->flags & FM_URECT_RESUMED)) {
    sendLineOn(wp, flow, flow->rowCut.row);
    return;
  }
  page->cutRowBead = flow->rowCut.row;
  page->cutRowAbove = ref->y;
  FmCleanRect(wp, flow);
  FmDirtyRect(wp, flow, 1);
}

}  // namespace

// Relies on the footnote rects being the first entries of page->rects. With y 500, a separator of
// 10 and notes of 30 and 20, the separator goes to 500 and the notes to 510 and 540.
void FmAlignFootnotesFromTop(WPX* wp, FmPage* page, int y) {
  if (FmRect* s = separator(wp, page)) {
    FmMoveRect(wp, s, s->x, y);
    y += s->height;
  }
  for (int i = 0; i < page->numFootnoteRects; ++i) {
    FmRect& r = page->rects[i];
    FmMoveRect(wp, &r, r.x, y);
    y += r.height;
  }
}

// Works backwards so that each note rests on the one after it. With bottom 700 and notes of 30 and
// 20, the last goes to 680, the first to 650, and a separator of 10 to 640.
void FmAlignFootnotesFromBottom(WPX* wp, FmPage* page, int bottom) {
  for (int i = page->numFootnoteRects - 1; i >= 0; --i) {
    FmRect& r = page->rects[i];
    FmMoveRect(wp, &r, r.x, bottom - r.height);
    bottom = r.y;
  }
  if (FmRect* s = separator(wp, page)) FmMoveRect(wp, s, s->x, bottom - s->height);
}

// Run this after the notes have their final place, as it cuts at the separator's current top. With
// that top at 640, a flow rect at 100 of height 600 shrinks to 540. Heights are only ever reduced
// here.
void FmAdjustFlowGeometries(WPX* wp, FmPage* page) {
  FmRect* top = separator(wp, page);
  if (!top) top = FmFirstFootnoteRect(wp, page);
  if (!top) return;
  const int y = top->y;
  for (int i = page->numRects - 1; i >= 0; --i) {
    FmRect& r = page->rects[i];
    if (FmRectKindOf(&r) != FM_FLOW_RECT) continue;
    if (r.y >= y && r.height > 0) {
      // A column row below the notes keeps its place but takes nothing.
      r.height = 0;
      FmDirtyRect(wp, &r, 1);
    } else if (r.y + r.height > y) {
      r.height = y - r.y;
      FmDirtyRect(wp, &r, 1);
    }
  }
}

void FmAddNewFootnoteRect(WPX* wp, FmPage* page, int field) {
  if (!isClass(wp, field, ED_FIELD_START) || WpBead<EdFieldStartBead>(wp, field)->fieldType != 4) return;
  if (FmFootnoteRectFromBead(wp, page, field)) return;
  const int flowTop = page->flowY, flowBottom = page->flowY + page->flowHeight;
  FmRect* cont = FmContFootnoteRect(wp, page, field);
  // A continued note has no reference line to look for on this page, so refBottom stays at the
  // flow's top and the note may use the whole flow area.
  const bool continued = cont && FmRectTookMaterial(*cont) && !FmFootnoteEnded(wp, cont);
  FmLine* ref = continued ? nullptr : FmGetLineOfBead(wp, page, field);
  FmRect* refFlow = flowRectOf(ref);
  int refBottom = flowTop;
  // A row cut at the flow's foot reaches it: the note goes below the reference's
  // line, and the row is cut above the note.
  const bool cutRow = refFlow && refFlow->rowCut.row && FmURectIsCell(ref->urect) &&
                      WpRowOfBead(wp, field) == refFlow->rowCut.row;
  if (refFlow)
    refBottom = FmURectIsCell(ref->urect) && !cutRow ? ref->urect->y + ref->urect->height
                                                     : ref->y + ref->height + (cutRow ? ref->urect->bottomInset : 0);
  // The separator above the page's notes.
  if (FmRect* s = FmAddFootnoteBarRect(wp, page, continued ? 2 : 1)) {
    placeRect(s, page, refBottom, flowBottom - refBottom);
    FmDirtyRect(wp, s, 1);
    // Formatting may move the rect array, so the index is kept and the pointer taken again
    // afterwards. The same is done for the note's rect below.
    const int index = FmRectIndex(s);
    const int st = FmFormatRect(wp, s);
    s = &page->rects[index];

    if (!completes(st) && refFlow) {
      FmDestroyRects(wp, page, index, 1);
      if (cutRow) sendCutRowLineOn(wp, page, field);
      else sendLineOn(wp, flowRectOf(FmGetLineOfBead(wp, page, field)), field);
      return;
    }
    FmCompressRect(wp, s);
  }
  FmRect* r = FmAddFootnoteRect(wp, page, field);
  int at = FmRectIndex(r);
  placeRect(r, page, flowBottom, 0);
  FmDirtyRect(wp, r, 1);
  // Notes follow each other: this one waits while an earlier one is unfinished.
  for (int i = 0; i < page->numFootnoteRects; ++i) {
    FmRect& o = page->rects[i];
    if (i == at || !FmRectTookMaterial(o) || FmFootnoteEnded(wp, &o)) continue;
    FmSetRectStart(wp, r);
    // Start and end are made equal so that the waiting rect spans no material. It keeps its place
    // at the flow's bottom with no height, and the flow is not cut for it.
    r->end = r->start;
    FmDirtyRect(wp, r, 0);
    return;
  }
  // Stacking from the top leaves the new note all the room down to the flow's bottom. With
  // refBottom 500, a separator of 10 and one earlier note of 30, it starts at 540 and, with
  // flowBottom 700, is formatted at height 160.
  FmAlignFootnotesFromTop(wp, page, refBottom);
  r = &page->rects[at];
  placeRect(r, page, r->y, flowBottom - r->y);
  FmDirtyRect(wp, r, 1);
  int st = FmFormatRect(wp, r);
  r = &page->rects[at];
  if (completes(st)) {
    FmCompressRect(wp, r);
  } else if (FmRectTookMaterial(*r)) {
    FmCompressRect(wp, r);
    if (page->pageNum + 1 < wp->numPages && wp->pages[page->pageNum + 1].numRects)
      FmDirtyRect(wp, &wp->pages[page->pageNum + 1].rects[0], 1);
  } else if (!continued && refFlow && (!FmURectIsCell(ref->urect) || cutRow) &&
             EdTrySearchForFootnoteRefField(wp, ref->start.bead) == field) {
    // Nothing of the note fits: its reference line goes on with it.
    FmDestroyRects(wp, page, at, 1);
    FmVfyFootnoteBars(wp, page);
    if (cutRow) sendCutRowLineOn(wp, page, field);
    else sendLineOn(wp, flowRectOf(FmGetLineOfBead(wp, page, field)), field);
    return;
  } else {
    r->height = 0;
  }
  FmAlignFootnotesFromBottom(wp, page, flowBottom);
  FmAdjustFlowGeometries(wp, page);
}

int FmLastFootnoteOnPage(WPX* wp, FmPage* page) {
  FmRect* last = FmLastFootnoteRect(wp, page);
  if (!last) return 1;
  if (FmRect* c = FmContFootnoteRect(wp, page, last->bead); c && FmRectTookMaterial(*c) && !FmFootnoteEnded(wp, c)) return 1;
  FmLine* l = FmGetLineOfBead(wp, page, last->bead);
  // Footnote rects are searched for the bead too, so a line found inside one does not count as the
  // reference still being on the page.
  return l && FmRectKindOf(l->urect->rect) != FM_FOOTNOTE_RECT ? 1 : 0;
}

void FmDestroyLastFootnoteRect(WPX* wp, FmPage* page) {
  if (FmRect* last = FmLastFootnoteRect(wp, page)) FmDestroyRects(wp, page, FmRectIndex(last), 1);
  FmVfyFootnoteBars(wp, page);
  FmAlignFootnotesFromBottom(wp, page, page->flowY + page->flowHeight);
  FmAddNewFlowRect(wp, page);
}

int FmFootnoteBarNeeded(WPX*, FmPage* page) {
  for (int i = 0; i < page->numFootnoteRects; ++i)
    if (FmRectTookMaterial(page->rects[i])) return 1;
  return 0;
}

void FmVfyFootnoteBars(WPX* wp, FmPage* page) {
  const int first = page->numFootnoteRects + page->numEndDocRects;
  // Separators follow the footnote and end-of-document rects in the array. Going backwards keeps
  // the indexes still to be visited valid when one is destroyed.
  for (int i = first + page->numBarRects - 1; i >= first; --i) {
    const int kind = FmFootnoteBarTypeFromGlossary(wp, page->rects[i].bead);
    if ((kind == 1 || kind == 2) && !FmFootnoteBarNeeded(wp, page)) FmDestroyRects(wp, page, i, 1);
    else if (kind == 3 && !page->numEndDocRects) FmDestroyRects(wp, page, i, 1);
  }
}

void FmAddContinuedFootnotes(WPX* wp, FmPage* page) {
  FmPage* prev = FmPrevPage(wp, page);
  if (!prev) return;
  for (int i = 0; i < prev->numFootnoteRects; ++i) {
    const FmRect& c = prev->rects[i];
    if (FmRectTookMaterial(c) && !FmFootnoteEnded(wp, &c)) FmAddNewFootnoteRect(wp, page, c.bead);
    prev = FmPrevPage(wp, page);
  }
}

// Queued notes that already have a rect here, or whose reference is not on the page, are passed
// over. A result of 1 means a note was tried, not that its rect stayed: its reference line may
// have been sent on.
int FmPlaceQueuedFootnote(WPX* wp, FmPage* page) {
  FmWorkItem w{};
  while (FmGetWorkItem(wp, &w, 4)) {
    if (FmFootnoteRectFromBead(wp, page, w.bead) || !FmGetLineOfBead(wp, page, w.bead)) continue;
    FmAddNewFootnoteRect(wp, page, w.bead);
    return 1;
  }
  return 0;
}

namespace {

bool flowEndsOn(WPX* wp, FmPage* page) {
  FmRect* last = FmLastFlowRect(wp, page);
  return last && isClass(wp, last->end.bead, ED_FLOW_END);
}

}  // namespace

int FmGetNextEndDocFootnote(WPX* wp, FmPage* page) {
  if (!flowEndsOn(wp, page)) return 0;
  FmRect* last = FmLastEndDocFootnoteRect(wp, page);
  if (!last)
    if (FmPage* prev = FmPrevPage(wp, page)) last = FmLastEndDocFootnoteRect(wp, prev);
  // An unfinished note comes before the queue. Otherwise the next item after the last placed note
  // is taken, or the first one when neither this page nor the one before has any.
  if (last && FmRectTookMaterial(*last) && !FmFootnoteEnded(wp, last)) return last->bead;
  FmWorkItem w{};
  return FmNextWorkItem(wp, &w, 5, last ? last->bead : 0) ? w.bead : 0;
}

int FmPageNeedsEndDocFootnoteBar(WPX* wp, FmPage* page) {
  if (!flowEndsOn(wp, page) || page->numEndDocRects) return 0;
  FmPage* prev = FmPrevPage(wp, page);
  return prev && prev->numEndDocRects ? 0 : 1;
}

// The end-of-document rects start right after the footnote rects, so destroying at that same index
// removes them one by one until the count reaches 0.
void FmRemoveEndDocFootnotes(WPX* wp, FmPage* page) {
  while (page->numEndDocRects) FmDestroyRects(wp, page, page->numFootnoteRects, 1);
  if (FmRect* bar = FmFootnoteBarRect(wp, page, 3)) FmDestroyRects(wp, page, FmRectIndex(bar), 1);
}

// Returns how many rects were added: 0 for none, 1 for the note alone, 2 for separator and note.
// The caller moves its flow rect index on by that number.
int FmAddNewEndDocFootnoteRect(WPX* wp, FmPage* page, FmRect* after, int note) {
  // The column's area, above the page's footnotes.
  const int x = after->x, width = after->width;
  int top = page->flowY, bottom = page->flowY + page->flowHeight;
  if (page->numFootnoteRects) {
    FmRect* notes = separator(wp, page);
    FmRect* first = FmFirstFootnoteRect(wp, page);
    if (!notes || (first && first->y < notes->y)) notes = first;
    if (notes) bottom = std::min(bottom, notes->y);
  }
  const int afterIndex = FmRectIndex(after);
  FmRect* occupied = FmLastEndDocFootnoteRect(wp, page);
  if (!occupied) {
    FmCompressRect(wp, after);
    occupied = &page->rects[afterIndex];
  }
  const FmRectangle column{x, top, width, bottom - top};
  FmRectangle busy = FmRectToRectangle(wp, occupied), clip;
  // The top moves down only if the occupied rect overlaps this column. When the last note stands
  // in another column, this one is used from the flow's top.
  if (FmClipRectangle(wp, &column, &busy, &clip)) top = busy.y + busy.height;
  int added = 0;
  FmRect* bar = nullptr;
  if (FmPageNeedsEndDocFootnoteBar(wp, page) && (bar = FmAddFootnoteBarRect(wp, page, 3))) {
    placeRect(bar, x, width, top, bottom - top);
    FmDirtyRect(wp, bar, 1);
    const int index = FmRectIndex(bar);
    const int st = FmFormatRect(wp, bar);
    bar = &page->rects[index];
    FmCompressRect(wp, bar);
    bar = &page->rects[index];
    if (!completes(st) || bottom - (bar->y + bar->height) < 1) {
      FmDestroyRects(wp, page, index, 1);
      return 0;
    }
    top = bar->y + bar->height;
    added = 1;
  }
  FmRect* r = FmAddEndDocFootnoteRect(wp, page, note);
  const int at = FmRectIndex(r);
  placeRect(r, x, width, top, bottom - top);
  FmDirtyRect(wp, r, 1);
  FmFormatRect(wp, r);
  r = &page->rects[at];
  if (FmRectTookMaterial(*r) || !added) {
    FmCompressRect(wp, r);
    return added + 1;
  }
  // A separator must not stand without a note below it, so both go and the caller tries the next
  // column.
  FmDestroyRects(wp, page, at, 1);
  if (FmRect* b = FmFootnoteBarRect(wp, page, 3)) FmDestroyRects(wp, page, FmRectIndex(b), 1);
  return 0;
}

void FmManageEndDocFootnotes(WPX* wp, FmPage* page, int cur) {
  for (int guard = 0; cur >= 0 && cur < page->numRects && guard < wp->numBeads; ++guard) {
    const int note = FmGetNextEndDocFootnote(wp, page);
    if (!note) return;
    // A note unfinished in this column goes on in the next one.
    FmRect* last = FmLastEndDocFootnoteRect(wp, page);
    // The same note with its last rect at this column's x has already used up the column, so no
    // second rect is added here.
    const bool goesOn = last && last->bead == note && last->x == page->rects[cur].x;
    if (!goesOn) {
      const int added = FmAddNewEndDocFootnoteRect(wp, page, &page->rects[cur], note);
      cur += added;
      last = FmLastEndDocFootnoteRect(wp, page);
      // A finished note may leave room below it, so the next note is tried in the same column
      // before moving on.
      if (added && last && FmFootnoteEnded(wp, last)) continue;
    }
    do ++cur;
    while (cur < page->numRects && FmRectKindOf(&page->rects[cur]) != FM_FLOW_RECT);
  }
}
