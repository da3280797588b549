// The formatter driver. Edits only record which beads changed; the range is
// turned into dirty records when a page is next asked about, and pages are laid
// out when somebody needs them or one at a time when the host is idle.
#include "fmmain.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dsfonts.h"
#include "fmline.h"
#include "fmpage.h"
#include "fmrect.h"
#include "fmrefs.h"
#include "fmurect.h"
#include "fmutils.h"
#include "fmwork.h"
#include "wpbead.h"
#include "wpmarks.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpresolve.h"
#include "wptable.h"

namespace {

bool inArray(WPX* wp, int b) { return b >= 1 && b < wp->numBeads; }
bool isClass(WPX* wp, int b, int cls) { return inArray(wp, b) && WpClassOf(wp, b) == cls; }
bool inRange(int b, int first, int last) { return b >= first && b <= last; }

enum Variant { kA, kB, kC, kE };

// Dirties what of the rect the change touches; whether the walk must stop (a line
// or, with its contents dropped, the rect lies wholly after the change). A change
// of heading rows reaches a rect that repeats them even with its contents (their
// copies) dropped.
bool invalidateRect(WPX* wp, FmRect* r, int first, int last, bool headingChange, bool* stop) {
  if (inRange(r->start.bead, first, last) || inRange(r->plainStartBead, first, last)) r->plainStartBead = 0;
  if (r->bead && inRange(r->bead, first, last)) FmDirtyRect(wp, r, 1);
  if (headingChange && r->headingRowBead && r->headingRowBead <= last && first < r->start.bead) FmDirtyRect(wp, r, 1);
  if (!FmRectDirty(r) && FmTestAndDirty(wp, first, last, r->start, r->end)) FmDirtyRect(wp, r, 1);
  for (int i = 0; i < r->numURects; ++i) {
    FmURect* u = &r->urects[i];
    if (!FmURectIsDirty(wp, u) && FmTestAndDirty(wp, first, last, u->start, u->end)) FmDirtyURect(wp, u, 1);
    if (!FmURectIsDirty(wp, u)) continue;
    FmDirtyRect(wp, r, 1);
    for (int l = 0; l < u->numLines; ++l) {
      FmLine* line = &u->lines[l];
      if (line->start.bead > last && line->end.bead > last) {
        *stop = true;
        break;
      }
      if (!FmLineIsDirty(wp, line) && FmTestAndDirty(wp, first, last, line->start, line->end))
        FmDirtyLine(wp, line, 1);
    }
  }
  if (!r->numURects && r->start.bead > last && FmRectKindOf(r) == FM_FLOW_RECT) *stop = true;
  return FmRectDirty(r);
}

// A flow's stop at a note's reference, or at the row that holds one.
bool stopsBeforeNote(WPX* wp, int stop) {
  if (isClass(wp, stop, ED_ROW_START)) return true;
  return isClass(wp, stop, ED_FIELD_START) && WpBead<EdFieldStartBead>(wp, stop)->fieldType == 4;
}

int invalidate(WPX* wp, FmPage* page, int first, int last, int* cont, Variant v) {
  *cont = 1;
  bool any = false;
  for (int i = 0; i < page->numRects; ++i) {
    FmRect* r = &page->rects[i];
    const int kind = FmRectKindOf(r);
    if (v == kA || v == kB) {
      if (kind != FM_FLOW_RECT && !(kind == FM_FRAME_RECT && r->bead <= wp->flowEnd)) continue;
    } else if (v == kC) {
      if (kind == FM_FLOW_RECT) {
        // A flow stopped before a note's reference, the note not fitting below it,
        // may take the reference once the note has changed.
        if (stopsBeforeNote(wp, r->stopBead)) {
          FmDirtyRect(wp, r, 1);
          any = true;
        }
        continue;
      }
      if (kind == FM_FRAME_RECT && r->bead <= wp->flowEnd) continue;
    }
    bool stop = false;
    if (invalidateRect(wp, r, first, last, v == kB, &stop)) any = true;
    // Only the flow rects follow the beads in order: a frame drawn first may end
    // after the change while the flow rects after it still hold the changed lines.
    if (stop && v == kA && kind == FM_FLOW_RECT) {
      *cont = 0;
      break;
    }
  }
  return any;
}

bool isBreak(int cls) { return cls == ED_PAGE_BREAK || cls == ED_SECTION || cls == ED_COLUMN_BREAK; }

// A frame's lines run on over a break, which ends no line there.
bool breakInFrame(WPX* wp, int b) {
  int first = 0, last = 0;
  return EdGetFrameBounds(wp, b, &first, &last);
}

// A field's marks stand inside a word, as a note's reference does after its text.
bool fieldMark(int cls) { return cls == ED_FIELD_START || cls == ED_FIELD_SPLIT || cls == ED_FIELD_END; }

// Whether the change at bead first may lie inside a word: a text or a field's mark.
bool changeInWord(WPX* wp, int first) {
  return inArray(wp, first) && (WpClassOf(wp, first) == ED_TEXT || fieldMark(WpClassOf(wp, first)));
}

// Whether a word runs on over bead b from the offset on: a text with no space
// there, a field's mark, or a break a frame runs on over.
bool runsOn(WPX* wp, int b, int offset) {
  if (!inArray(wp, b)) return false;
  const int cls = WpClassOf(wp, b);
  if (fieldMark(cls)) return true;
  if (isBreak(cls)) return breakInFrame(wp, b);
  if (cls != ED_TEXT) return false;
  const char* t = EdBeadText(WpBead<EdTextBead>(wp, b));
  return !std::strchr(t + std::min(std::strlen(t), size_t(std::max(offset, 0))), ' ');
}

// Whether the word the line wrapped before, after its end, runs on into the
// changed bead: the change may have made it short enough to fit on the line.
bool wordRunsInto(WPX* wp, WpLoc end, int first) {
  if (!changeInWord(wp, first)) return false;
  for (int b = end.bead; b < first; ++b)
    if (!runsOn(wp, b, b == end.bead ? end.offset : 0)) return false;
  return true;
}

// The first bead a line that a change from `first` on touches may end in: one
// ending inside the word that runs on into the change is touched too.
int wordReachFrom(WPX* wp, int first) {
  if (!changeInWord(wp, first)) return first;
  int b = first;
  while (runsOn(wp, b - 1, 0)) --b;
  // The word starts inside the text before, where such a line may end.
  return isClass(wp, b - 1, ED_TEXT) ? b - 1 : b;
}

}  // namespace

int FmTestAndDirty(WPX* wp, int first, int last, WpLoc start, WpLoc end) {
  if (start.bead > last) return 0;
  if (end.bead < first) return wordRunsInto(wp, end, first);
  if (end.bead != first || end.offset != 0) return 1;
  if (inArray(wp, first) && isBreak(WpClassOf(wp, first))) return 1;
  // What ends where the changed bead starts, wrapped there inside its paragraph,
  // may take what the bead now begins with.
  if (!inArray(wp, first - 1)) return 0;
  const int before = WpClassOf(wp, first - 1);
  if (isBreak(before)) return breakInFrame(wp, first - 1);
  return !(before == ED_PARAGRAPH || WpIsParaStopper(before));
}

int FmInvalidatePageA(WPX* wp, FmPage* p, int f, int l, int* c) { return invalidate(wp, p, f, l, c, kA); }
int FmInvalidatePageB(WPX* wp, FmPage* p, int f, int l, int* c) { return invalidate(wp, p, f, l, c, kB); }
int FmInvalidatePageC(WPX* wp, FmPage* p, int f, int l, int* c) { return invalidate(wp, p, f, l, c, kC); }
int FmInvalidatePageE(WPX* wp, FmPage* p, int f, int l, int* c) { return invalidate(wp, p, f, l, c, kE); }

namespace {

// Which rects of a page a change of beads first..last can touch: the same for
// every page, so a walk over the pages works it out once. What lies before the
// flow (the note separators) is shown on every page that has it, as what follows
// the flow is.
Variant variantFor(WPX* wp, int first, int last) {
  const int flowStart = wp->flowStart, flowEnd = wp->flowEnd;
  if ((first <= flowEnd && flowEnd < last) || (first < flowStart && flowStart <= last)) return kE;
  if (first > flowEnd || last < flowStart) return kC;
  bool heading = false;
  for (int b = std::max(first, 1); b <= last && b < wp->numBeads && !heading; ++b)
    heading = WpBeadInRow(wp, b) && WpBeadInHeadingRow(wp, b);
  return heading ? kB : kA;
}

int invalidatePage(WPX* wp, FmPage* page, int first, int last, int* cont, Variant v) {
  const int dirt = invalidate(wp, page, first, last, cont, v);
  if (dirt) page->sectionBead = 0;
  return dirt;
}

}  // namespace

int FmInvalidatePage(WPX* wp, FmPage* page, int first, int last, int* cont) {
  return invalidatePage(wp, page, first, last, cont, variantFor(wp, first, last));
}

namespace {

// The paragraph mark that ends the run of paragraphs kept with the next that
// starts with the paragraph of mark `para`: the run went on to the page as a
// whole, so a change anywhere in it may let it flow back.
int keptRunEnd(WPX* wp, int para) {
  for (;;) {
    WpParaAttrs pa{};
    WpResolveParaAttrs(wp, &pa, para);
    if (!(pa.paraFlags & WP_PF_KEEPWITH)) return para;
    const int next = EdTrySearchForVisibleBead(wp, para + 1, ED_PARAGRAPH, 0, 0);
    if (!next || next > wp->flowEnd) return para;
    para = next;
  }
}

// The paragraph of the bead, or, when that is a frame's, the first paragraph after
// the frames there: the one that anchors them, with which they go to a page.
int flowParaFrom(WPX* wp, int bead) {
  int para = WpFindParaBeadOfPara(wp, bead);
  WpFrameAttrs fa{};
  for (int guard = 0; para && guard < wp->numBeads && WpResolveFrameAttrs(wp, &fa, para); ++guard) {
    int frameFirst = 0, frameLast = 0;
    if (!EdGetFrameBounds(wp, para, &frameFirst, &frameLast) || frameLast + 1 >= wp->flowEnd) break;
    para = EdTrySearchForVisibleBead(wp, frameLast + 1, ED_PARAGRAPH, 0, 0);
  }
  return para;
}

// changedFrom: the first changed bead, 0 when not known.
void invalidatePrevPage(WPX* wp, FmPage* page, int changedFrom) {
  FmPage* prev = FmPrevPage(wp, page);
  if (!prev) return;
  FmRect* prevLast = FmLastFlowRect(wp, prev);
  FmRect* first = FmFirstFlowRect(wp, page);
  if (!prevLast || FmRectDirty(prevLast) || !first) return;
  // Text that flows back to the page before may let a kept run that began on the
  // page before that flow back too: the change is looked for there in turn.
  const auto flowBack = [&] {
    FmDirtyRect(wp, prevLast, 1);
    if (changedFrom) invalidatePrevPage(wp, prev, changedFrom);
  };
  // A page stopped before a note's reference or a frame's anchor on this page may
  // take it once the paragraph there, or the run kept with the next that it
  // starts, has changed.
  const int stop = prevLast->stopBead;
  if (stop > 0 && changedFrom && changedFrom <= keptRunEnd(wp, flowParaFrom(wp, stop))) {
    flowBack();
    return;
  }
  const int para = first->start.bead ? flowParaFrom(wp, first->start.bead) : 0;
  // A change in the page's first paragraph, or in the run kept with the next that
  // it starts, may let text flow back: also from a later column, the first flow
  // rect untouched.
  if (para && changedFrom >= first->start.bead && changedFrom <= keptRunEnd(wp, para)) {
    flowBack();
    return;
  }
  if (!FmRectDirty(first)) return;
  // With its contents dropped the page goes by its first paragraph, and the run
  // kept with the next that it starts: text may flow back when the change begins
  // before they end.
  if (!first->numURects) {
    if (!changedFrom || !para || changedFrom <= keptRunEnd(wp, para)) flowBack();
    return;
  }
  if (FmURectIsCell(&first->urects[0])) {
    for (int i = 0; i < first->numURects && FmURectIsCell(&first->urects[i]); ++i) {
      if (FmURectIsDirty(wp, &first->urects[i])) {
        FmDirtyRect(wp, prevLast, 1);
        return;
      }
    }
    return;
  }
  for (int i = 0; i < first->numURects; ++i)
    for (int l = 0; l < first->urects[i].numLines; ++l) {
      const FmLine& line = first->urects[i].lines[l];
      if (line.flags & FM_LINE_DIRTY) {
        FmDirtyRect(wp, prevLast, 1);
        return;
      }
      for (int g = 0; g < line.numGobs; ++g)
        if (line.gobs[g].kind == FM_PILCRO) return;
    }
}

}  // namespace

void FmInvalidatePrevPageIfNecessary(WPX* wp, FmPage* page) { invalidatePrevPage(wp, page, 0); }

namespace {

// A page the driver checked and found needing nothing stays so until its own
// records or the page before change, all of which forget it (FmForgetSettledPage),
// unless its check also asks the document: rects other than flow, header and
// footer rects, a flow start looked up among table rows, repeated heading rows,
// notes going on from the page before. For the others: the last bead its flow
// rects and their urects refer to, which is all an edit's invalidation compares.
int settledRef(WPX* wp, FmPage* page) {
  if (const FmPage* prev = FmPrevPage(wp, page); prev && prev->numFootnoteRects) return 0;
  int ref = 1;
  for (int i = 0; i < page->numRects; ++i) {
    const FmRect& r = page->rects[i];
    const int kind = FmRectKindOf(&r);
    const bool flow = kind == FM_FLOW_RECT;
    if (!flow && kind != FM_HEADER_RECT && kind != FM_FOOTER_RECT) return 0;
    if (flow) {
      if (r.plainStartBead != r.start.bead && (r.plainStartBead || !(r.flags2 & FM_RECT2_NOHEADINGROWS))) return 0;
      ref = std::max({ref, r.start.bead, r.end.bead, r.plainStartBead, r.bead});
    }
    for (int k = 0; k < r.numURects; ++k) {
      const FmURect& u = r.urects[k];
      if (u.flags & FM_URECT_HEADING) return 0;
      if (flow) ref = std::max({ref, u.start.bead, u.end.bead});
    }
  }
  return ref;
}

int settledRefOf(const WPX* wp, int index) { return index < wp->settledCapacity ? wp->settledPages[index] : 0; }

// The first page from `from` on that is not settled with a last bead before
// `below`, or the number of pages: a run of them is passed by in one loop.
int firstUnsettled(const WPX* wp, int from, int below = INT32_MAX) {
  const int n = std::min(wp->numPages, wp->settledCapacity);
  const int32_t* refs = wp->settledPages;
  while (from < n && refs[from] && refs[from] < below) ++from;
  return std::min(from, int(wp->numPages));
}

void settle(WPX* wp, int index) {
  const int ref = settledRef(wp, &wp->pages[index]);
  if (!ref) return;
  if (index >= wp->settledCapacity) {
    const int had = wp->settledCapacity, n = std::max({index + 1, had * 2, 64});
    wp->settledPages = static_cast<int32_t*>(FmResize(wp, wp->settledPages, size_t(n) * sizeof(int32_t)));
    std::fill(wp->settledPages + had, wp->settledPages + n, 0);
    wp->settledCapacity = n;
  }
  wp->settledPages[index] = ref;
}

}  // namespace

void FmEditListsAndCaches(WPX* wp, int first, int last) {
  if (!first || !last) return;
  for (int i = wp->numWorkItems - 1; i >= 0; --i)
    if (inRange(wp->workItems[i].bead, first, last)) {
      std::copy(wp->workItems + i + 1, wp->workItems + wp->numWorkItems, wp->workItems + i);
      if (--wp->numWorkItems == 0) {
        FmFree(wp, wp->workItems);
        wp->workItems = nullptr;
      }
    }
  if (wp->headingRowCache) FmClearHeadingRowInfoCache(wp);
}

namespace {

// Beads a paragraph's first line passes by: its first bead is the first other one.
bool passedAtParaStart(int cls) {
  return cls == ED_PAGE_BREAK || cls == ED_COLUMN_BREAK || cls == ED_SECTION || cls == ED_FIELD_END;
}

// The changed range's last bead, or the bead after the breaks that follow it in
// its paragraph: a change before them can make the line they lead to the
// paragraph's first, which takes its space before, or a line no longer so. The
// breaks after a paragraph mark lead the next paragraph, which the change of the
// mark leaves as it was.
int throughBreaksAfter(WPX* wp, int last) {
  if (!inArray(wp, last) || WpClassOf(wp, last) == ED_PARAGRAPH) return last;
  bool passed = passedAtParaStart(WpClassOf(wp, last));
  int b = last + 1;
  for (; inArray(wp, b) && passedAtParaStart(WpClassOf(wp, b)); ++b) passed = true;
  return passed && inArray(wp, b) && !WpIsParaStopper(WpClassOf(wp, b)) ? b : last;
}

}  // namespace

void FmInvalidateRectsBasedOnDirty(WPX* wp) {
  if (wp->dirtyLast == 0) return;
  wp->idleCheckedPages = 0;
  const int first = wp->dirtyFirst, last = throughBreaksAfter(wp, wp->dirtyLast);
  wp->dirtyFirst = wp->dirtyLast = 0;
  const Variant v = variantFor(wp, first, last);
  // Of a settled page whose flow refers to no bead from first on, or from the start
  // of the word that runs on into the change, the change meets nothing: such a page
  // has only flow rects where a change of the main flow looks.
  const bool passSettled = v == kA || v == kB;
  const int reach = passSettled ? wordReachFrom(wp, first) : first;
  for (int i = 0; i < wp->numPages; ++i) {
    if (passSettled && (i = firstUnsettled(wp, i, reach)) == wp->numPages) break;
    FmForgetSettledPage(wp, i);
    int cont = 1;
    if (invalidatePage(wp, &wp->pages[i], first, last, &cont, v)) {
      wp->layoutChanged = true;
      invalidatePrevPage(wp, &wp->pages[i], first);
    }
    if (!cont) break;
  }
  FmEditListsAndCaches(wp, first, last);
}

int FmPageNeedsReformat(WPX* wp, FmPage* page, int checkLines) {
  if (!page) return 0;
  if ((page->status & FM_PAGE_NEEDSFORMAT) || wp->dirtyLast) FmInvalidateRectsBasedOnDirty(wp);
  if (page->status & FM_PAGE_NEEDSFORMAT) return 1;
  for (int i = 0; i < page->numRects; ++i) {
    FmRect* r = &page->rects[i];
    if (FmRectDirty(r) || !FmSetRectStart(wp, r) || FmRectDirty(r)) return 1;
    for (int k = 0; k < r->numURects; ++k) {
      FmURect* u = &r->urects[k];
      if (FmURectIsDirty(wp, u) || !FmSetURectStart(wp, u) || FmURectIsDirty(wp, u)) return 1;
      if (checkLines)
        for (int l = 0; l < u->numLines; ++l)
          if (FmLineIsDirty(wp, &u->lines[l])) {
            FmDirtyURect(wp, u, 1);
            FmDirtyRect(wp, r, 1);
            return 1;
          }
    }
  }
  // A footnote continued from the previous page must go on where it stopped.
  // Footnote rects come first on a page, and most pages have none.
  if (FmPage* prev = FmPrevPage(wp, page)) {
    for (int i = 0; i < prev->numFootnoteRects; ++i) {
      FmRect* pr = &prev->rects[i];
      if (FmRectKindOf(pr) != FM_FOOTNOTE_RECT) continue;
      if (FmRectDirty(pr)) return 1;
      FmRect* here = FmFootnoteRectFromBead(wp, page, pr->bead);
      if (FmFootnoteEnded(wp, pr)) {
        if (here) {
          FmDirtyRect(wp, here, 1);
          return 1;
        }
      } else if (!here) {
        return 1;
      } else if (here->start.bead != pr->end.bead || here->start.offset != pr->end.offset) {
        FmDirtyRect(wp, here, 1);
        return 1;
      }
    }
  }
  return 0;
}

void FmInit(WPX* wp) {
  FmInvalidateHook = FmInvalidateRectsBasedOnDirty;
  wp->idleCheckedPages = 0;
  FmClearAllWorkItems(wp);
  FmFreePages(wp, 0);
  FmAddPage(wp);
  if (wp->docHeight < 1) wp->docHeight = wp->pages[0].pageHeight >= 1 ? wp->pages[0].pageHeight : 11000;
}

namespace {

// Marks for laying out again the pages whose page-count fields showed another
// count than the document now has; whether there were any.
bool markStalePageCounts(WPX* wp) {
  bool any = false;
  for (int i = 0; i < wp->numPages; ++i) {
    FmPage& p = wp->pages[i];
    if (!p.pageCountShown || p.pageCountShown == wp->numPages) continue;
    p.status |= FM_PAGE_NEEDSFORMAT;
    FmForgetSettledPage(wp, i);
    any = true;
  }
  return any;
}

}  // namespace

void FmFormatDoc(WPX* wp) {
  std::vector<int> laid;
  // The pages laid out before the count of pages was known are laid out again with
  // it (a pass that changes the count again is followed by one more).
  for (int pass = 0; pass < 4; ++pass) {
    if (pass >= 1 && WpPendingActionItems(wp).empty() && !markStalePageCounts(wp)) break;
    WpProcessAllActionItems(wp);
    // The document stays as it is while the pages are laid out, so a paragraph
    // that goes on to the next page keeps what its lines looked up.
    const FmURectParaMemo memo(wp);
    for (int i = 0; i < wp->numPages; ++i) {
      // The pending change goes into the records first, as a page's check takes it.
      if (wp->dirtyLast) FmInvalidateRectsBasedOnDirty(wp);
      if ((i = firstUnsettled(wp, i)) == wp->numPages) break;
      if (!FmPageNeedsReformat(wp, &wp->pages[i], 0)) {
        settle(wp, i);
        continue;
      }
      FmCleanAndFormatPage(wp, &wp->pages[i]);
      laid.push_back(i);
    }
  }
  // The pages laid out are checked as the next walk would check them first, so
  // that it passes them by.
  if (!wp->dirtyLast)
    for (const int i : laid)
      if (i < wp->numPages && !settledRefOf(wp, i) && !FmPageNeedsReformat(wp, &wp->pages[i], 0)) settle(wp, i);
  wp->layoutChanged = false;
}

int FmFormatToPageN(WPX* wp, int n) {
  if (n < 0) return 1;
  for (int i = 0; i < wp->numPages; ++i) {
    if (FmPageNeedsReformat(wp, &wp->pages[i], 0)) FmCleanAndFormatPage(wp, &wp->pages[i]);
    if (i == wp->numPages - 1) return 0;
    if (i + 1 > n) return 1;
  }
  return 0;
}

void FmDoBackGroundWork(WPX* wp) {
  // A step goes on after the pages the step before found needing nothing: laying a
  // page out changes none before it, and checking them all again at every step
  // would cost as many checks as the pages laid out so far. Only a pass from the
  // first page finds that nothing is left.
  for (int from = std::clamp(wp->idleCheckedPages, 0, int(wp->numPages));; from = 0) {
    for (int i = from; i < wp->numPages; ++i)
      if (FmPageNeedsReformat(wp, &wp->pages[i], 1)) {
        wp->idleCheckedPages = i;
        // Pages are always formatted from scratch: the incremental page formatter
        // is not built.
        FmCleanAndFormatPage(wp, &wp->pages[i]);
        return;
      }
    wp->idleCheckedPages = 0;
    if (from == 0) break;
  }
  if (markStalePageCounts(wp)) return;
  wp->layoutChanged = false;
  wp->fullFormatNeeded = false;
}

