// Page formatting: the page takes its size and margins from its section, its flow
// rect is split into the section's columns, and its rects are filled in turn until
// a break or the end of the document; the page array grows and shrinks at its end.
#include "fmpage.h"
#include "fmrefs.h"

#include <algorithm>
#include <vector>

#include "fmfnote.h"
#include "fmframe.h"
#include "fmmain.h"
#include "fmpagenum.h"
#include "fmrect.h"
#include "fmsect.h"
#include "fmutils.h"
#include "fmwork.h"
#include "wpassert.h"
#include "wpbead.h"
#include "wpmarks.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpread.h"
#include "wptable.h"
#include "xlt.h"

namespace {

bool inArray(WPX* wp, int b) { return b >= 1 && b < wp->numBeads; }
bool isClass(WPX* wp, int b, int cls) { return inArray(wp, b) && WpClassOf(wp, b) == cls; }

const EdSectionBead* sectionBead(WPX* wp, int s) { return isClass(wp, s, ED_SECTION) ? WpBead<EdSectionBead>(wp, s) : nullptr; }

// The settings a new section takes. A flow read without any section (a damaged
// file) is laid out on such pages rather than on pages of no size, which take
// nothing and would stop the layout.
const EdSectionBead* defaultSection() {
  static const EdSectionBead s = [] {
    EdSectionBead b{};
    b.beadClass = ED_SECTION;
    EdSetSectionDefaults(&b, nullptr);
    return b;
  }();
  return &s;
}

int pageIndex(WPX* wp, const FmPage* page) { return int(page - wp->pages); }

// The later columns of the rect's section on the page take nothing.
void skipEmptyColumns(WPX* wp, FmRect* r) {
  FmPage* page = r->page;
  for (int i = FmRectIndex(r) + 1; i < page->numRects; ++i) {
    FmRect& c = page->rects[i];
    if (FmRectKindOf(&c) != FM_FLOW_RECT) break;
    FmCleanRect(wp, &c);
    c.start = c.end = r->end;
    FmDirtyRect(wp, &c, 0);
  }
}

void takeBreakBead(WPX* wp, FmPage* page, int kind) {
  FmWorkItem w{};
  if (FmGetWorkItem(wp, &w, kind)) page->breakBead = w.bead;
}

bool tookNothing(const FmPage* page) {
  for (int i = 0; i < page->numRects; ++i) {
    const FmRect& r = page->rects[i];
    if (FmRectKindOf(&r) == FM_FLOW_RECT && FmRectTookMaterial(r)) return false;
  }
  return true;
}

}  // namespace

namespace {

// Places the pages from `first` on below the pages before it. Those keep their
// places: every change of a page's size places the pages from it on, so the pages
// before `first` stand where a pass over all of them would put them, as long as
// they were placed with the gap of now; otherwise all pages are placed again.
void placePagesFrom(WPX* wp, int first) {
  int y = 0, widest = 0;
  if (first > 0 && first <= wp->numPages) {
    const FmPage& prev = wp->pages[first - 1];
    if (prev.placed && prev.placedGap == wp->pageGap) {
      y = prev.y + prev.pageHeight;
      widest = prev.placedWidest;
    } else {
      first = 0;
    }
  } else {
    first = 0;
  }
  for (int i = first; i < wp->numPages; ++i) {
    FmPage& p = wp->pages[i];
    if (i > 0) y += wp->pageGap;
    if (p.y != y) {
      p.flags |= FM_PAGE_MOVED;
      wp->pagesMovedFrom = std::min(wp->pagesMovedFrom, i);
      for (int r = 0; r < p.numRects; ++r) FmMoveRect(wp, &p.rects[r], p.rects[r].x, p.rects[r].y + y - p.y);
      p.flowY += y - p.y;
      p.y = y;
    }
    y += p.pageHeight;
    widest = std::max(widest, p.pageWidth);
    p.placed = true;
    p.placedGap = wp->pageGap;
    p.placedWidest = widest;
  }
  wp->docHeight = y;
  wp->docWidth = widest;
}

}  // namespace

void FmLayOutPagesVertically(WPX* wp) { placePagesFrom(wp, 0); }

void FmSetPageSectionBead(WPX* wp, FmPage* page) {
  if (isClass(wp, page->sectionBead, ED_SECTION)) return;
  page->sectionBead = 0;
  if (FmRect* r = FmFirstFlowRect(wp, page)) FmSetRectStart(wp, r);
  FmSectionForPage(wp, page);
}

void FmSetPageType(WPX*, FmPage* page) {
  page->flags = uint8_t((page->flags & ~FM_PAGE_PARITY) | (page->userPageNum % 2 ? 0 : 1));
}

void FmSetUserPageNum(WPX* wp, FmPage* page) {
  FmPage* prev = FmPrevPage(wp, page);
  const EdSectionBead* s = sectionBead(wp, page->sectionBead);
  // A section restarts its numbering when its page-number control says so.
  if (s && s->pageNumCtl && FmPageIsFirstOfSectionForPageNum(wp, page)) page->userPageNum = s->pageNumVal;
  else page->userPageNum = prev ? prev->userPageNum + 1 : 1;
  FmSetPageType(wp, page);
}

void FmSetPageFlowArea(WPX* wp, FmPage* page) {
  const EdDocumentStartBead* d = FmDocStartBead(wp);
  const bool mirrored = d && d->facingPages && FmPageParity(page) == 1;
  page->flowX = page->leftMargin + (mirrored ? 0 : page->bindingMargin);
  int top = page->topMargin;
  page->breakBead = FmSkipPageForBreak(wp, page);
  page->flowWidth = page->pageWidth - page->leftMargin - page->rightMargin - page->bindingMargin;
  int height = page->pageHeight - top - page->bottomMargin;
  if (FmRect* h = FmHeaderRect(wp, page); h && h->y + h->height - page->y > top) {
    height -= h->y + h->height - page->y - top;
    top = h->y + h->height - page->y;
  }
  if (FmRect* f = FmFooterRect(wp, page); f && f->y - page->y < top + height) height = f->y - page->y - top;
  page->flowY = page->y + top;
  page->flowWidth = std::max(page->flowWidth, 0);
  page->flowHeight = std::max(height, 0);
}

void FmSetPageAttributes(WPX* wp, FmPage* page) {
  FmSetPageSectionBead(wp, page);
  FmSetUserPageNum(wp, page);
  const EdSectionBead* s = sectionBead(wp, page->sectionBead);
  if (!s) s = defaultSection();
  const int oldW = page->pageWidth, oldH = page->pageHeight;
  FmPage* prev = FmPrevPage(wp, page);
  const int y = prev ? prev->y + prev->pageHeight + wp->pageGap : 0;
  const bool landscape = s->orientation & 1;
  page->flags = uint8_t(landscape ? page->flags | FM_PAGE_LANDSCAPE : page->flags & ~FM_PAGE_LANDSCAPE);
  page->pageWidth = landscape ? s->pageHeight : s->pageWidth;
  page->pageHeight = landscape ? s->pageWidth : s->pageHeight;
  page->printSourceTray = s->printSourceTray;
  page->printDestTray = s->printDestTray;
  page->duplex = s->duplex;
  FmSetPageType(wp, page);
  const EdDocumentStartBead* d = FmDocStartBead(wp);
  const bool swap = d && d->facingPages && FmPageParity(page) == 1;
  page->leftMargin = swap ? s->rightMargin : s->leftMargin;
  page->rightMargin = swap ? s->leftMargin : s->rightMargin;
  page->topMargin = s->topMargin;
  page->bottomMargin = s->bottomMargin;
  page->bindingMargin = s->bindingMargin;
  if (page->y != y || page->pageWidth != oldW || page->pageHeight != oldH) {
    const bool inArray = wp->pages && page->pageNum >= 0 && page->pageNum < wp->numPages && &wp->pages[page->pageNum] == page;
    placePagesFrom(wp, inArray ? page->pageNum : 0);
  }
  FmSetPageFlowArea(wp, page);
}

void FmSplitRectForColumns(WPX* wp, FmRect* r, int section) {
  const EdSectionBead* s = sectionBead(wp, section);
  const int n = std::max(s ? s->columns : 1, 1);
  r->numColumns = n;
  r->column = 0;
  if (n < 2 || r->height <= 0) return;
  const int g = std::max(s->gutterWidth, 0);
  const int w = (r->width - g * (n - 1)) / n;
  FmPage* page = r->page;
  const int at = FmRectIndex(r);
  r->width = w;
  FmInsertRects(wp, page, at + 1, n - 1);
  r = &page->rects[at];
  for (int i = 1; i < n; ++i) {
    FmRect& c = page->rects[at + i];
    const FmRect& p = page->rects[at + i - 1];
    c.flags = r->flags & uint8_t(~FM_RECT_ENDSBREAK);
    c.flags2 = r->flags2;
    c.numColumns = n;
    c.column = i;
    c.x = p.x + w + g;
    c.y = r->y;
    c.width = w;
    c.height = r->height;
    c.start = {};
    FmDirtyRect(wp, &c, 1);
  }
}

void FmAddNewFlowRect(WPX* wp, FmPage* page) {
  for (int i = page->numRects - 1; i >= 0; --i)
    if (FmRectKindOf(&page->rects[i]) == FM_FLOW_RECT) FmDestroyRects(wp, page, i, 1);
  page->breakBead = 0;
  FmRect* r = FmAddFlowRects(wp, page, 1);
  FmDirtyRect(wp, r, 1);
  FmSetPageAttributes(wp, page);
  r = FmFirstFlowRect(wp, page);
  r->x = page->flowX;
  r->y = page->flowY;
  r->width = page->flowWidth;
  int bottom = page->flowY + page->flowHeight;
  FmRect* below = FmFootnoteBarRect(wp, page, 1);
  if (!below) below = FmFootnoteBarRect(wp, page, 2);
  if (!below) below = FmFirstFootnoteRect(wp, page);
  if (below) bottom = std::min(bottom, below->y);
  r->height = std::max(bottom - r->y, 0);
  if (FmSkipPageForBreak(wp, page) > 0) r->height = 0;
  FmSplitRectForColumns(wp, r, page->sectionBead);
}

FmPage* FmAddPage(WPX* wp) {
  FmReleaseLayoutHook = FmReleaseLayout;
  const int n = wp->numPages;
  // The array grows by half again when full; only a move points the rects at their
  // pages again (nothing below a rect refers to the page).
  const FmPage* before = wp->pages;
  if (FmBlockSize(wp->pages) < size_t(n + 1) * sizeof(FmPage))
    wp->pages = static_cast<FmPage*>(FmResize(wp, wp->pages, size_t(n + 1 + n / 2) * sizeof(FmPage)));
  wp->pages[n] = FmPage{};
  wp->pages[n].pageNum = n;
  wp->numPages = n + 1;
  FmForgetSettledPage(wp, n);
  if (wp->pages != before)
    for (int i = 0; i < n; ++i)
      for (int r = 0; r < wp->pages[i].numRects; ++r) wp->pages[i].rects[r].page = &wp->pages[i];
  WpActionItem item{};
  item.kind = 8;
  WpAddActionListItem(wp, item);
  FmAddNewFlowRect(wp, &wp->pages[n]);
  wp->layoutChanged = true;
  return &wp->pages[n];
}

void FmFreePages(WPX* wp, int first) {
  first = std::max(first, 0);
  if (first >= wp->numPages) return;
  for (int i = first; i < wp->numPages; ++i) {
    FmCleanPage(wp, &wp->pages[i]);
    FmForgetSettledPage(wp, i);
  }
  wp->numPages = first;
  if (first == 0) {
    FmFree(wp, wp->pages);
    wp->pages = nullptr;
  } else {
    wp->pages = static_cast<FmPage*>(FmResize(wp, wp->pages, size_t(first) * sizeof(FmPage)));
    for (int i = 0; i < wp->numPages; ++i) FmUpdateRectBackPtrs(wp, &wp->pages[i]);
  }
  WpActionItem item{};
  item.kind = 8;
  WpAddActionListItem(wp, item);
  FmLayOutPagesVertically(wp);
  wp->layoutChanged = true;
}

namespace {

int formatRects(WPX* wp, FmPage* page, int* lastRect) {
  int status = FM_CONT;
  for (int i = 0; i < page->numRects; ++i) {
    *lastRect = i;
    FmRect* r = &page->rects[i];
    status = FmFormatRect(wp, r);
    r = &page->rects[i];
    if (status == 0 || status == FM_DOC_END) {
      if (status == FM_DOC_END && FmRectKindOf(r) == FM_FLOW_RECT) skipEmptyColumns(wp, r);
      break;
    }
    if (status == FM_SECT && FmRectKindOf(r) == FM_FLOW_RECT) {
      FmNewSection(wp, r);
      r = &page->rects[i];
      if (r->flags & FM_RECT_ENDSBREAK) {
        // A new-page section ends the page; a new-column one the column.
        if (page->breakBead) break;
        continue;
      }
      // The section's columns were balanced (or its one column compressed): the
      // next section goes on below them when it fits on the page.
      while (i + 1 < page->numRects && FmRectKindOf(&page->rects[i + 1]) == FM_FLOW_RECT && page->rects[i + 1].column > 0)
        ++i;
      if (!FmAddRectsForNewSection(wp, page)) {
        page->rects[i].flags |= FM_RECT_ENDSBREAK;
        break;
      }
      continue;
    }
    if (status == FM_PG_BRK || status == FM_SECT) {
      // A section break ends the page as a page break does; the next page takes
      // the next section's attributes.
      r->flags |= FM_RECT_ENDSBREAK;
      skipEmptyColumns(wp, r);
      takeBreakBead(wp, page, status == FM_PG_BRK ? 3 : 2);
      break;
    }
    if (status == FM_COL_BRK) r->flags |= FM_RECT_ENDSBREAK;
  }
  return status;
}

}  // namespace

int FmFormatPage(WPX* wp, FmPage* page) {
  FmRemoveEndDocFootnotes(wp, page);
  FmAddContinuedFootnotes(wp, page);
  for (;;) {
    int lastRect = 0;
    const int status = formatRects(wp, page, &lastRect);
    if (status == 0) return 0;
    // A note whose reference went on to the next page goes with it, and the page
    // stops before the reference.
    if (!FmLastFootnoteOnPage(wp, page)) {
      const int field = FmLastFootnoteRect(wp, page)->bead;
      const int row = WpRowOfBead(wp, field);
      FmSetFormatStopBead(wp, row ? row : field);
      FmDestroyLastFootnoteRect(wp, page);
      FmClearFootnoteWorkItems(wp);
      continue;
    }
    if (FmPlaceQueuedFootnote(wp, page)) continue;
    if (status == FM_DOC_END) FmManageEndDocFootnotes(wp, page, lastRect);
    FmVfyFootnoteBars(wp, page);
    return status;
  }
}

// The header's or footer's rect, formatted and compressed to its material.
FmRect* formatHdrFtrRect(WPX* wp, FmRect* r) {
  FmFormatRect(wp, r);
  int bottom = r->y;
  for (int i = 0; i < r->numURects; ++i) bottom = std::max(bottom, r->urects[i].y + r->urects[i].heightUsed);
  r->height = bottom - r->y;
  for (int i = 0; i < r->numURects; ++i) r->urects[i].height = std::min(r->urects[i].height, r->y + r->height - r->urects[i].y);
  return r;
}

// A dirty one-column header or footer rect across the flow area, and the margin
// the document sets for it.
FmRect* newHdrFtrRect(WPX* wp, FmPage* page, int bead, bool footer, int* margin) {
  const EdDocumentStartBead* d = FmDocStartBead(wp);
  *margin = d ? (footer ? d->footerMargin : d->headerMargin) : 0;
  FmRect* r = footer ? FmAddFooterRect(wp, page, bead) : FmAddHeaderRect(wp, page, bead);
  r->numColumns = 1;
  FmDirtyRect(wp, r, 1);
  r->x = page->flowX;
  r->width = page->flowWidth;
  return r;
}

void FmAddNewHeaderRect(WPX* wp, FmPage* page, int bead) {
  if (!isClass(wp, bead, ED_HDRFTR_START)) return;
  int margin = 0;
  FmRect* r = newHdrFtrRect(wp, page, bead, false, &margin);
  r->y = page->y + margin;
  r->height = std::max(page->topMargin, page->pageHeight / 2 - margin - 100);
  r = formatHdrFtrRect(wp, r);
  if (r->y + r->height > page->flowY) FmAddNewFlowRect(wp, page);
}

void FmAddNewFooterRect(WPX* wp, FmPage* page, int bead) {
  if (!isClass(wp, bead, ED_HDRFTR_START)) return;
  int margin = 0;
  FmRect* r = newHdrFtrRect(wp, page, bead, true, &margin);
  const int flowTop = page->flowY - page->y, flowBottom = flowTop + page->flowHeight;
  int t = std::min({flowBottom, page->pageHeight / 2 + 100, page->pageHeight - page->bottomMargin});
  t = std::max(std::max(t, 0), flowTop + 100);
  r->y = page->y + t;
  r->height = std::max(page->pageHeight - margin - t, 0);
  r = formatHdrFtrRect(wp, r);
  FmMoveRect(wp, r, r->x, page->y + page->pageHeight - margin - r->height);
  if (r->y < page->flowY + page->flowHeight) FmAddNewFlowRect(wp, page);
}

namespace {

// A frame is placed once: each of its paragraph marks queues it, and so does the
// line before it again on each pass.
bool frameOnPage(WPX* wp, const FmPage* page, int para) {
  int first = 0, last = 0, placedFirst = 0, placedLast = 0;
  if (!EdGetFrameBounds(wp, para, &first, &last)) return false;
  for (int i = 0; i < page->numRects; ++i) {
    const FmRect& r = page->rects[i];
    if (FmRectKindOf(&r) == FM_FRAME_RECT && EdGetFrameBounds(wp, r.bead, &placedFirst, &placedLast) &&
        placedFirst == first)
      return true;
  }
  return false;
}

}  // namespace

int FmCleanAndFormatPage(WPX* wp, FmPage* page) {
  const int index = pageIndex(wp, page);
  FmForgetSettledPageAndNext(wp, index);
  FmActivateLineCache(wp);
  page->sectionBead = 0;
  page->pageCountShown = 0;
  FmCleanPage(wp, page);
  FmAddNewFlowRect(wp, page);
  FmResetFormatStopBead(wp);
  int status = 0;
  std::vector<int> gone;
  for (;;) {
    status = FmFormatPage(wp, page);
    if (status == 0) break;
    // A frame whose anchor went on to the next page leaves this one, and the page
    // stops before the anchor; a frame met in the flow is placed.
    if (!FmLastFrameAnchorOnPage(wp, page)) {
      int first = 0, last = 0;
      const int bead = FmLastMainFlowFrameRect(wp, page)->bead;
      EdGetFrameBounds(wp, bead, &first, &last);
      FmSetFormatStopBead(wp, first);
      FmDestroyLastMainFlowFrameRect(wp, page);
      FmClearMainFlowFrameWorkItems(wp);
      gone.push_back(bead);
      continue;
    }
    // A frame that left the page, or whose anchor is not on it, is not placed again:
    // the line before it queues it on every pass.
    bool placed = false;
    for (FmWorkItem w{}; !placed && FmGetWorkItem(wp, &w, 1);) {
      if (std::find(gone.begin(), gone.end(), w.bead) != gone.end() || frameOnPage(wp, page, w.bead)) continue;
      placed = FmAddNewFrameRect(wp, page, w.bead);
      if (!placed) gone.push_back(w.bead);
    }
    if (placed) continue;
    // The header and footer the page takes; the page is formatted again with
    // the flow area they leave.
    if (!FmHeaderRect(wp, page) && isClass(wp, FmPageHeaderBead(wp, page), ED_HDRFTR_START)) {
      FmClearPageWorkItems(wp);
      const int flowTop = page->flowY;
      FmAddNewHeaderRect(wp, page, FmPageHeaderBead(wp, page));
      // A header that pushes the flow down moves the lines the frames were placed
      // from: they are placed again from the lines laid out below the header.
      if (page->flowY != flowTop)
        while (FmLastMainFlowFrameRect(wp, page)) FmDestroyLastMainFlowFrameRect(wp, page);
      continue;
    }
    if (!FmFooterRect(wp, page) && isClass(wp, FmPageFooterBead(wp, page), ED_HDRFTR_START)) {
      FmClearPageWorkItems(wp);
      FmAddNewFooterRect(wp, page, FmPageFooterBead(wp, page));
      continue;
    }
    break;
  }
  FmDeactivateLineCache(wp);
  if (status == 0) throw WpAssertion(XLT("FmCleanAndFormatPage: FM_FMT_ERR"));
  // A flow that stopped before a frame anchor or a note reference keeps its stop,
  // so that laying the page out again stops there too: in whichever column it
  // stopped (the empty columns after it keep their own stop).
  if (wp->formatStopBead)
    for (int i = 0; i < page->numRects; ++i) {
      FmRect& r = page->rects[i];
      if (FmRectKindOf(&r) == FM_FLOW_RECT && FmRectTookMaterial(r) && r.end.bead <= wp->formatStopBead)
        r.stopBead = wp->formatStopBead;
    }
  // Frames, notes, headers and footers met on the page are not placed: their work
  // items are dropped with the page's.
  FmClearPageWorkItems(wp);
  page = &wp->pages[index];
  const bool blank = FmSkipPageForBreak(wp, page) > 0;
  // A page that took nothing without being owed to a break would be followed by
  // the same page for ever.
  if (status != FM_DOC_END && !blank && tookNothing(page)) throw WpAssertion(XLT("FmCleanAndFormatPage: FM_FMT_ERR"));
  if (!FmUpdateDisplayCopyHook || !FmUpdateDisplayCopyHook(wp, page)) FmCleanAllRects(wp, page);
  // The document ends on this page unless notes go on after it.
  bool notesGoOn = FmGetNextEndDocFootnote(wp, page) != 0;
  for (int i = 0; i < page->numFootnoteRects; ++i)
    if (!FmFootnoteEnded(wp, &page->rects[i]) && FmRectTookMaterial(page->rects[i])) notesGoOn = true;
  if (status == FM_DOC_END && !notesGoOn) FmFreePages(wp, index + 1);
  else if (index == wp->numPages - 1) FmAddPage(wp);
  page = &wp->pages[index];
  // Only the pages placed again since the last page laid out can carry the mark.
  for (int i = std::max(wp->pagesMovedFrom, 0); i < wp->numPages; ++i) wp->pages[i].flags &= uint8_t(~FM_PAGE_MOVED);
  wp->pagesMovedFrom = INT32_MAX;
  page->status &= uint8_t(~FM_PAGE_NEEDSFORMAT);
  page->flags &= uint8_t(~FM_PAGE_QUICKFORMATTED);
  wp->layoutChanged = true;
  return status;
}

int FmFormatPageRects(WPX* wp, FmPage* page) {
  if (FmPageNeedsReformat(wp, page, 0)) return 0;
  bool any = false;
  for (int i = 0; i < page->numRects; ++i) {
    FmRect& r = page->rects[i];
    // Columns that took nothing stay empty.
    if (r.numURects || !FmRectTookMaterial(r)) continue;
    FmDirtyRect(wp, &r, 1);
    any = true;
  }
  if (!any) return 1;
  const int stop = wp->formatStopBead;
  for (int i = 0; i < page->numRects; ++i) {
    FmResetFormatStopBead(wp);
    if (page->rects[i].stopBead) FmSetFormatStopBead(wp, page->rects[i].stopBead);
    FmFormatRect(wp, &page->rects[i]);
  }
  FmResetFormatStopBead(wp);
  FmSetFormatStopBead(wp, stop);
  FmClearPageWorkItems(wp);
  return 1;
}
