// Rect formatting: the urects of a rect are built from its rectangle (cut around
// the page's frames), filled by the urect formatter one after another, and the
// foot of a flow column is checked for widows, orphans, keep-with-next paragraphs
// and inserted hyphens.
#include "fmrect.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "fmframe.h"
#include "fmline.h"
#include "fmrowfit.h"
#include "fmurect.h"
#include "fmutils.h"
#include "fmwork.h"
#include "wpassert.h"
#include "wpbead.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpresolve.h"
#include "wptable.h"
#include "xlt.h"

namespace {

bool inArray(WPX* wp, int b) { return b >= 1 && b < wp->numBeads; }
bool isClass(WPX* wp, int b, int cls) { return inArray(wp, b) && WpClassOf(wp, b) == cls; }
bool sameLoc(WpLoc a, WpLoc b) { return a.bead == b.bead && a.offset == b.offset; }
bool emptyRange(const FmURect& u) { return sameLoc(u.start, u.end); }

// The flow rect before this one: the previous column, else the last flow rect of
// the previous page.
FmRect* precedingFlowRect(WPX* wp, FmRect* r) {
  const int i = FmRectIndex(r);
  if (i > 0 && FmRectKindOf(&r->page->rects[i - 1]) == FM_FLOW_RECT) return &r->page->rects[i - 1];
  FmPage* prev = FmPrevPage(wp, r->page);
  return prev ? FmLastFlowRect(wp, prev) : nullptr;
}

WpLoc flowRectStart(WPX* wp, FmRect* r) {
  if (FmRect* p = precedingFlowRect(wp, r)) return p->end;
  return {wp->flowStart + 1, 0};
}

// The first bead of the paragraph that holds bead (its first visible bead after
// the previous paragraph end).
int paraFirstBead(WPX* wp, int bead) {
  int b = bead;
  while (b > 1 && !WpBeadIsFirstOfPara(wp, b)) --b;
  return b;
}

// Whether the line ends before the end of its paragraph.
bool paraGoesOn(WPX* wp, const FmLine* line) {
  const int p = WpFindParaBeadOfPara(wp, line->start.bead);
  return p && line->end.bead <= p;
}

int lastLineUrect(FmRect* r) {
  for (int i = r->numURects - 1; i >= 0; --i)
    if (r->urects[i].numLines) return i;
  return -1;
}

}  // namespace

bool FmBreakingStatus(int st) {
  switch (st) {
    case FM_FRM_END: case FM_STOP: case FM_FTNOT_END: case FM_HDRFTR_END: case FM_SECT: case FM_COL_BRK:
    case FM_PG_BRK: case FM_DOC_END:
      return true;
    default:
      return false;
  }
}

void FmDirtyRect(WPX* wp, FmRect* r, int on) {
  if (on) {
    FmForgetSettledPageOf(wp, r->page);
    r->flags |= FM_RECT_DIRTY;
    r->flags2 &= uint8_t(~FM_RECT2_NOHEADINGROWS);
  } else {
    r->flags &= uint8_t(~FM_RECT_DIRTY);
  }
}

int FmRectIsDirty(WPX*, const FmRect* r) { return FmRectDirty(r) ? 1 : 0; }

int FmSetRectStart(WPX* wp, FmRect* r) {
  WpLoc start{};
  int heading = 0, resumed = 0;
  switch (FmRectKindOf(r)) {
    case FM_FLOW_RECT:
      start = flowRectStart(wp, r);
      resumed = FmResumeRowCut(wp, r, precedingFlowRect(wp, r));
      // A table that goes on from the rect before repeats its heading rows.
      if ((r->flags2 & FM_RECT2_NOHEADINGROWS) || (start.bead == r->plainStartBead && start.bead == r->start.bead))
        break;
      if (!WpBeadInRow(wp, start.bead)) r->plainStartBead = start.bead;
      else if (!WpBeadInHeadingRow(wp, start.bead)) heading = WpGetFirstHeadingRow(wp, start.bead);
      break;
    case FM_HEADER_RECT: case FM_FOOTER_RECT: case FM_BAR_RECT:
      if (inArray(wp, r->bead)) start = {r->bead + 1, 0};
      break;
    case FM_FRAME_RECT: {
      int first = 0, last = 0;
      if (inArray(wp, r->bead) && EdGetFrameBounds(wp, r->bead, &first, &last)) start = {first, 0};
      break;
    }
    case FM_FOOTNOTE_RECT: case FM_ENDDOC_RECT: {
      // A note goes on where its rect before stopped (the page before's, or for an
      // end-of-document note the column before's); else it starts with its body.
      FmPage* prev = FmPrevPage(wp, r->page);
      FmRect* c = FmRectKindOf(r) == FM_FOOTNOTE_RECT ? (prev ? FmFootnoteRectFromBead(wp, prev, r->bead) : nullptr)
                                                      : FmContEndDocFootnoteRect(wp, r->page, r);
      if (c && c->bead == r->bead && !sameLoc(c->start, c->end) && !FmFootnoteEnded(wp, c)) {
        start = c->end;
      } else if (isClass(wp, r->bead, ED_FIELD_START)) {
        const int body = EdFindFootnoteByName(wp, WpBead<EdFieldStartBead>(wp, r->bead)->footnoteName);
        if (body) start = {body + 1, 0};
      }
      break;
    }
    default:
      break;
  }
  if (!start.bead) return 0;
  if (!resumed && (r->flags2 & FM_RECT2_NOHEADINGROWS) && sameLoc(start, r->start)) return 1;
  if (!resumed && sameLoc(start, r->start) && heading == r->headingRowBead) return 1;
  r->start = start;
  r->headingRowBead = heading;
  FmDirtyRect(wp, r, 1);
  return 1;
}

int FmSetRectEnd(WPX* wp, FmRect* r, int status) {
  for (int i = r->numURects - 1; i >= 0; --i)
    if (r->urects[i].end.bead) {
      // A row cut at the foot goes on in the next rect from its first cut cell.
      r->end = r->rowCut.row ? r->rowCut.next : r->urects[i].end;
      return status;
    }
  r->end = r->start;
  // A rect that took nothing steps over a frame standing at its start.
  const int next = inArray(wp, r->start.bead) ? EdTrySearchForVisibleBead(wp, r->start.bead, ED_PARAGRAPH, 0, 0) : 0;
  WpFrameAttrs fa{};
  if (next && next != r->stopBead && WpResolveFrameAttrs(wp, &fa, next) && !(r->bead && EdSameFrameAttrs(wp, next, r->bead))) {
    int first = 0, last = 0;
    if (EdGetFrameBounds(wp, next, &first, &last) && last + 1 < wp->numBeads) r->end = {last + 1, 0};
  }
  return status;
}

int FmReorderURects(WPX* wp, FmRect* r) {
  bool moved = false;
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < r->numURects; ++i) {
      FmURect& a = r->urects[i];
      FmURect& b = r->urects[i + 1];
      if (a.height <= 0 || b.height <= 0) continue;
      if (b.y < a.y || (b.y == a.y && b.x < a.x)) {
        std::swap(a, b);
        swapped = moved = true;
      }
    }
  }
  if (moved)
    for (int i = 0; i < r->numURects; ++i) FmUpdateLineBackPtrs(wp, &r->urects[i]);
  return moved;
}

void FmSetURectExtraHeights(WPX* wp, FmRect* r) {
  FmPage* page = r->page;
  for (int i = 0; i < r->numURects; ++i) {
    FmURect& u = r->urects[i];
    if (FmURectIsCell(&u)) continue;
    u.spaceBelow = r->y + r->height - (u.y + u.height);
    u.spaceAbove = u.y - r->y;
    for (int f = 0; page && f < page->numRects; ++f) {
      const FmRect& fr = page->rects[f];
      if (FmRectKindOf(&fr) != FM_FRAME_RECT || ((fr.flags & FM_RECT_WRAP) >> FM_RECT_WRAP_SHIFT) == 2) continue;
      if (fr.x >= u.x + u.width || fr.x + fr.width <= u.x) continue;
      if (fr.y + fr.height <= u.y) u.spaceAbove = std::min(u.spaceAbove, u.y - (fr.y + fr.height));
      else if (fr.y >= u.y + u.height) u.spaceBelow = std::min(u.spaceBelow, fr.y - (u.y + u.height));
    }
  }
  (void)wp;
}

void FmCreateURects(WPX* wp, FmRect* r) {
  if (r->height < 0) return;
  FmCleanRect(wp, r);
  FmURect* u = FmInsertURects(wp, r, 0, 1);
  u->x = r->x;
  u->y = r->y;
  u->width = r->width;
  u->height = r->height;
  u->flags |= FM_URECT_DIRTY;
  FmSplitRectForFrames(wp, r);
  FmSetURectExtraHeights(wp, r);
}

FmLine* FmFirstLineInRect(WPX*, FmRect* r) {
  for (int i = 0; i < r->numURects; ++i)
    if (r->urects[i].numLines) return &r->urects[i].lines[0];
  return nullptr;
}

FmLine* FmLastLineInRect(WPX*, FmRect* r) {
  const int i = lastLineUrect(r);
  return i < 0 ? nullptr : &r->urects[i].lines[r->urects[i].numLines - 1];
}

void FmDestroyLastLine(WPX* wp, FmRect* r) {
  const int i = lastLineUrect(r);
  if (i < 0) return;
  FmURect* u = &r->urects[i];
  FmDestroyLines(wp, u, u->numLines - 1, 1);
  if (u->numLines == 0) {
    FmDestroyURects(wp, r, i, 1);
  } else {
    const FmLine& l = u->lines[u->numLines - 1];
    u->end = l.end;
    u->heightUsed = l.y + l.height - u->y;
  }
  FmSetRectEnd(wp, r, FM_MORE);
}

namespace {

// Whether widow and orphan control takes the rect's last line away.
bool widowOrOrphanAtEnd(WPX* wp, FmRect* r) {
  if (const EdDocumentStartBead* d = FmDocStartBead(wp); d && d->allowWidowOrphan) return false;
  FmLine* first = FmFirstLineInRect(wp, r);
  FmLine* last = FmLastLineInRect(wp, r);
  if (!first || !last || FmURectIsCell(last->urect) || !last->start.bead) return false;
  const int para = WpFindParaBeadOfPara(wp, last->start.bead);
  if (!para || para == WpFindParaBeadOfPara(wp, first->start.bead)) return false;
  if (!paraGoesOn(wp, last)) return false;
  // Orphan: the paragraph's first line alone at the foot of the column.
  if (last->start.offset == 0 && last->start.bead == paraFirstBead(wp, last->start.bead)) return true;
  // Widow: the paragraph's last line would stand alone at the top of the next one.
  // A scratch urect below the rect holds the next line; its work items are not kept.
  std::vector<FmWorkItem> items(wp->workItems, wp->workItems + wp->numWorkItems);
  const int stop = wp->formatStopBead;
  FmURect* s = FmInsertURects(wp, r, r->numURects, 1);
  s->x = r->x;
  s->y = r->y + r->height;
  s->width = r->width;
  s->height = 1 << 24;
  s->spaceBelow = 0;
  s->flags |= FM_URECT_DIRTY;
  s->start = r->end;
  const uint8_t saved = r->flags2;
  r->flags2 |= FM_RECT2_BALANCING;
  FmSetFormatStopBead(wp, 0);
  bool widow = false;
  if (s->start.bead) {
    FmLine* l = FmInsertLines(wp, s, 0, 1);
    l->x = s->x;
    l->y = s->y;
    l->start = s->start;
    l->flags |= FM_LINE_DIRTY;
    FmFormatLine(wp, l);
    widow = s->lines[0].end.bead > para;
  }
  r->flags2 = saved;
  FmDestroyURects(wp, r, r->numURects - 1, 1);
  FmClearAllWorkItems(wp);
  for (const FmWorkItem& w : items) FmAddWorkItem(wp, &w);
  FmResetFormatStopBead(wp);
  FmSetFormatStopBead(wp, stop);
  return widow;
}

// The paragraph bead of the rect's last line (0 when it has none).
int lastLinePara(WPX* wp, FmRect* r) {
  const FmLine* last = FmLastLineInRect(wp, r);
  return last && last->start.bead ? WpFindParaBeadOfPara(wp, last->start.bead) : 0;
}

// Takes the rect's last line, and the lines of its paragraph before it in the rect.
template <typename Take>
void takeLastParagraph(WPX* wp, FmRect* r, Take take) {
  const int para = lastLinePara(wp, r);
  do take();
  while (para && lastLinePara(wp, r) == para);
}

// Whether the last line's paragraph keeps with the next one, taking the line away.
bool keptWithNextAtEnd(WPX* wp, FmRect* r) {
  FmLine* last = FmLastLineInRect(wp, r);
  if (!last || FmURectIsCell(last->urect)) return false;
  int para = 0;
  for (int g = last->numGobs - 1; g >= 0 && !para; --g)
    if (last->gobs[g].kind == FM_PILCRO) para = last->gobs[g].start.bead;
  if (!isClass(wp, para, ED_PARAGRAPH)) return false;
  WpParaAttrs pa{};
  WpResolveParaAttrs(wp, &pa, para);
  if (!(pa.paraFlags & WP_PF_KEEPWITH)) return false;
  const int next = EdTrySearchForVisibleBead(wp, para + 1, ED_PARAGRAPH, 0, 0);
  return next && !(wp->flowEnd && next > wp->flowEnd) && EdSameFrameAttrs(wp, para, next);
}

}  // namespace

int FmCheckWidowOrphan(WPX* wp, FmRect* r) {
  if (!widowOrOrphanAtEnd(wp, r)) return 0;
  FmDestroyLastLine(wp, r);
  return 1;
}

int FmCheckKeepWithNext(WPX* wp, FmRect* r) {
  if (!keptWithNextAtEnd(wp, r)) return 0;
  takeLastParagraph(wp, r, [&] { FmDestroyLastLine(wp, r); });
  return 1;
}

int FmCheckHyphenation(WPX* wp, FmRect* r) {
  if (FmRectKindOf(r) != FM_FLOW_RECT) return 0;
  FmLine* last = FmLastLineInRect(wp, r);
  if (!last || FmURectIsCell(last->urect) || !FmLineHasHyphenation(wp, last)) return 0;
  const WpLoc old = r->end;
  last->flags |= FM_LINE_NOHYPH;
  FmDirtyLine(wp, last, 1);
  FmURect* u = last->urect;
  const int index = FmLineIndex(last);
  FmFormatLine(wp, last);
  last = &u->lines[index];
  u->end = last->end;
  r->end = last->end;
  return sameLoc(old, r->end) ? 0 : 1;
}

int FmCheckFlowRect(WPX* wp, FmRect* r, int status) {
  // What the rect held before its first line was taken away, for putting it back:
  // its urects as they were, without their lines but with their counts, and a copy
  // of each line taken, the last first. Only a rect that loses every line is put
  // back, so the lines that stay need no copy.
  std::vector<FmURect> shells;
  std::vector<FmLine> taken;
  bool copied = false;
  const WpLoc end = r->end;
  auto takeLastLine = [&] {
    if (!copied) {
      shells.assign(r->urects, r->urects + r->numURects);
      for (FmURect& u : shells) FmSetURectLines(&u, nullptr);
    }
    copied = true;
    if (const FmLine* last = FmLastLineInRect(wp, r)) {
      taken.emplace_back();
      FmCopyLine(wp, last, &taken.back());
    }
    FmDestroyLastLine(wp, r);
    status = FM_MORE;
  };
  for (;;) {
    // Moving a widow's line on can leave the paragraph's first line alone at the
    // foot: the test runs again until it takes nothing.
    while (widowOrOrphanAtEnd(wp, r)) takeLastLine();
    if (!keptWithNextAtEnd(wp, r)) break;
    // A paragraph kept with the next goes on with it whole, so that a chain of them
    // is taken back to its first paragraph: stopping inside one (the widow test
    // leaves a paragraph alone once it is all the rect holds) kept the chain
    // neither together nor in place, and left the column nearly empty.
    takeLastParagraph(wp, r, takeLastLine);
  }
  if (copied && !FmFirstLineInRect(wp, r)) {
    // A keep-with-next chain longer than the column fills it and goes on: the rect
    // as it was, rebuilt from the copies, is copied back in, and only a widow or
    // an orphan at its foot goes on to the next.
    FmRect copy{};
    copy.page = r->page;
    copy.numURects = int32_t(shells.size());
    copy.urects = shells.empty() ? nullptr : static_cast<FmURect*>(FmAlloc(wp, shells.size() * sizeof(FmURect)));
    size_t next = taken.size();
    for (size_t i = 0; i < shells.size(); ++i) {
      FmURect& u = copy.urects[i];
      u = shells[i];
      u.rect = &copy;
      const int want = u.numLines;
      u.numLines = 0;
      FmSetURectLines(&u, want > 0 ? static_cast<FmLine*>(FmAlloc(wp, size_t(want) * sizeof(FmLine))) : nullptr);
      for (int k = 0; k < want && next > 0; ++k) {
        u.lines[u.numLines] = taken[--next];
        taken[next] = FmLine{};
        u.lines[u.numLines++].urect = &u;
      }
    }
    FmCleanRect(wp, r);
    FmCopyURects(wp, &copy, r);
    r->end = end;
    FmCleanRect(wp, &copy);
    while (widowOrOrphanAtEnd(wp, r)) FmDestroyLastLine(wp, r);
  }
  for (FmLine& l : taken) FmCleanLine(wp, &l);
  if (FmCheckHyphenation(wp, r)) status = FM_MORE;
  return status;
}

namespace {

// Whether a member of a side-by-side group ends it: its line holds the end of a
// paragraph of the flow (a frame's paragraphs are stepped over) or a break. The
// pieces of the band after it stay empty; what follows starts below the band.
bool endsSplitGroup(WPX* wp, const FmURect& u) {
  for (int b = u.start.bead; b < u.end.bead && inArray(wp, b); ++b) {
    switch (WpClassOf(wp, b)) {
      case ED_PARAGRAPH: {
        WpFrameAttrs fa;
        if (!WpResolveFrameAttrs(wp, &fa, b)) return true;
        break;
      }
      case ED_COLUMN_BREAK:
      case ED_PAGE_BREAK:
      case ED_SECTION: return true;
      default: break;
    }
  }
  return false;
}

// Fills the rect's urects in order; a urect that reaches a table row gives way to
// the row's cells when the row fits.
int formatURects(WPX* wp, FmRect* r) {
  int status = FM_MORE;
  FmCreateURects(wp, r);
  FmSetSplitLineAttrs(wp, r);
  for (int i = 0; i < r->numURects; ++i) {
    FmURect* u = &r->urects[i];
    if (FmFitRowPartInURect(wp, u)) {
      // The row cut at the foot of the rect before goes on here: its first cell
      // comes next.
      if (FmURectIsCell(&r->urects[i])) --i;
      continue;
    }
    status = FmFormatURect(wp, u);
    u = &r->urects[i];
    if (u->splitCount > 1 && !(u->flags & FM_URECT_SPLITALIGNED)) {
      // Side-by-side urects take one line band each pass: the group is aligned
      // when its last member has its line, or when a member's line ends its
      // paragraph, and the band below forms the next.
      const bool last = u->splitIndex == u->splitCount - 1;
      if (!last && !FmBreakingStatus(status) && !endsSplitGroup(wp, *u)) continue;
      const int first = i - u->splitIndex, used = u->splitIndex + 1, count = u->splitCount;
      FmAlignSplitLines(wp, r, first, FmBreakingStatus(status) ? used : count);
      // The pieces after the member that ended the group take nothing in its band
      // (their parts below it are urects of their own now).
      if (!FmBreakingStatus(status) && used < count) FmDestroyURects(wp, r, first + used, count - used);
      FmSetSplitLineAttrs(wp, r);
      if (FmBreakingStatus(status)) break;
      i = first - 1;
      continue;
    }
    if (!FmURectIsCell(u) && u->heightUsed > u->height) {
      const int oldBottom = u->y + u->height;
      u->height = u->heightUsed;
      FmPushURectsBelow(r, i + 1, u->x, u->width, oldBottom, u->y + u->height);
    }
    if (status == FM_ROW_STRT && FmFitRowInURect(wp, u, u->end.bead)) {
      // The urect was cut (or taken out when it held nothing): the row's first cell
      // comes next.
      if (FmURectIsCell(&r->urects[i])) --i;
      continue;
    }
    if (status == FM_ROW_END && FmURectIsCell(u)) FmSetRowHeight(wp, u);
    if (FmBreakingStatus(status)) break;
  }
  for (int i = r->numURects - 1; i >= 0; --i)
    if (r->urects[i].numLines == 0 && emptyRange(r->urects[i])) FmDestroyURects(wp, r, i, 1);
  return status;
}

}  // namespace

void FmPushURectsBelow(FmRect* r, int from, int x, int width, int oldBottom, int bottom) {
  // A band of urects side by side moves whole, so that its members stay a group.
  std::vector<int> bands;
  for (int j = from; j < r->numURects; ++j) {
    const FmURect& b = r->urects[j];
    if (FmURectIsCell(&b) || b.numLines || b.y < oldBottom || b.y >= bottom) continue;
    if (b.x < x + width && x < b.x + b.width) bands.push_back(b.y);
  }
  for (int j = from; j < r->numURects; ++j) {
    FmURect& b = r->urects[j];
    if (FmURectIsCell(&b) || b.numLines || std::find(bands.begin(), bands.end(), b.y) == bands.end()) continue;
    const int d = bottom - b.y;
    b.y = bottom;
    b.height = std::max(b.height - d, 0);
  }
}

int FmFormatRect(WPX* wp, FmRect* r) {
  if (!FmSetRectStart(wp, r)) throw WpAssertion(XLT("FmFormatRect: could not verify rect start"));
  if (!FmRectDirty(r)) return isClass(wp, r->end.bead, ED_FLOW_END) ? FM_DOC_END : FM_CONT;
  // The page after starts where this one's flow ends.
  if (r->page) {
    FmForgetSettledPageOf(wp, r->page);
    FmForgetSettledPageOf(wp, r->page + 1);
  }
  const int heading = r->headingRowBead;
  int status = FM_MORE;
  // Laid out again, the rect finds again whether it cuts a row at its foot.
  FmFreeRowCut(wp, &r->rowCut);
  if (r->height <= 0) {
    // A blank page's flow takes nothing.
    FmCleanRect(wp, r);
    FmSetRectEnd(wp, r, status);
  } else {
    for (;;) {
      status = formatURects(wp, r);
      FmSetRectEnd(wp, r, status);
      const int orphaned = FmDeleteOrphanedHeadingRows(wp, r);
      if (orphaned == 2) FmSetRectEnd(wp, r, status);
      if (orphaned != 1) break;
      // Repeated heading rows with nothing of their table below them: the rect is
      // laid out without them.
      FmCleanRect(wp, r);
      r->headingRowBead = 0;
      r->flags2 |= FM_RECT2_NOHEADINGROWS;
    }
  }
  FmSetRowCut(wp, r);
  // A rect that stopped at or inside a table goes on in the next one.
  if (status == FM_ROW_STRT || status == FM_ROW_END || status == FM_CELL_END)
    status = isClass(wp, r->end.bead, ED_FLOW_END) ? FM_DOC_END : FM_MORE;
  r->headingRowBead = heading;
  FmDirtyRect(wp, r, 0);
  if (FmRectKindOf(r) == FM_FLOW_RECT && (status == FM_CONT || status == FM_MORE || status == FM_DOC_END))
    status = FmCheckFlowRect(wp, r, status);
  FmResolveCellBorderGobs(wp, r);
  if (FmRectKindOf(r) == FM_FRAME_RECT) FmAdjustLastLineInFrame(wp, r);
  return status;
}

void FmAdjustLastLineInFrame(WPX* wp, FmRect* r) {
  FmLine* line = FmLastLineInRect(wp, r);
  if (!line) return;
  // The frame's borders and shading reach its foot, however short its text: only
  // downwards, a frame too short for its text leaves them where they are.
  const int bottom = r->y + r->height;
  for (int i = 0; i < line->numGobs; ++i) {
    FmGob& g = line->gobs[i];
    if (g.y + g.height >= bottom) continue;
    switch (g.kind) {
      case FM_BOTTOM_BRDR:
      case FM_HORIZ_BRDR: g.y = bottom - g.height; break;
      case FM_LEFT_BRDR:
      case FM_RIGHT_BRDR:
      case FM_SHADING: g.height = bottom - g.y; break;
      default: break;
    }
  }
}
