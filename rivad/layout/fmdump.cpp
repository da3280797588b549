// Developer dumps of the formatter's layout of the current dump instance: pages,
// rects, urects, lines and gobs, a coordinate table, the dirty records, the line
// cache, a summary and FmTestDoc, the check of the layout's own invariants. They
// write to the dump stream and flush it; without a current instance they print
// nothing.
#include "fmdump.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "fmtypes.h"
#include "fmwork.h"
#include "wpdump.h"
#include "wpnav.h"

namespace {

// Keeps the low 32 bits of the address, the type that %8x expects. With 64-bit pointers the result
// is a short tag for matching dump entries: two objects whose addresses differ only in the upper
// half print alike.
unsigned low32(const void* p) { return unsigned(reinterpret_cast<uintptr_t>(p)); }
// Gives the address in the type that %lx expects, so its width is that of unsigned long on the
// platform. The back-pointer and parent lines use this form, the one-line records the shorter tag
// of low32.
unsigned long addr(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }
const char* dirty(bool d) { return d ? " DRT" : " CLN"; }

// The table is indexed by the rect kind, so its order has to follow the kind values from 0 to 6. A
// kind outside it yields null, which kindName turns into a printed number. A new kind needs an
// entry here, one in rectShortName and a wider range test in both.
const char* rectName(int k) {
  static const char* const n[] = {"FLOW", "HEADER", "FOOTER", "FRAME", "FOOTNOTE", "END-FTNOTE", "FTNOTE-BAR"};
  return k >= 0 && k <= 6 ? n[k] : nullptr;
}

// Names for the coordinate table, each padded to four characters so that the tab stops after them
// stay in line. The index is the same as in rectName.
const char* rectShortName(int k) {
  static const char* const n[] = {"FLOW", "HEDR", "FTR ", "FRAM", "FTNT", "ENDF", "FBAR"};
  return k >= 0 && k <= 6 ? n[k] : nullptr;
}

void kindName(FILE* f, const char* name, int kind) {
  if (name) std::fputs(name, f);
  else std::fprintf(f, "type %d (unknown)", kind);
}

// The parameter unnamed is itself a printf format and must take exactly one int. Callers pass
// their own wording for a status outside 0 to 13, the range looked up in linestatusnames; status
// 14 of a urect, for example, prints as "status(14)".
void endState(FILE* f, int st, const char* unnamed) {
  if (st >= 0 && st <= 13) std::fprintf(f, "  %s = %d", linestatusnames[st], st);
  else std::fprintf(f, unnamed, st);
}

// The page's number when a small number was passed for a page.
bool tooSmall(FILE* f, const FmPage* page, const char* who) {
  // The signed type lets a small negative number passed as a pointer be caught as well: 3 and -1
  // both stop here, 1000 does not. Null would also fall in the range, so callers test for it first
  // and print their own message. The test must come before any read through the page.
  const intptr_t v = reinterpret_cast<intptr_t>(page);
  if (v < -999 || v > 999) return false;
  std::fputs("*** Page pointer is too small!)\n", f);
  std::fprintf(f, "  %s arbitrarily expects pointers to be greater than %d.\n", who, 999);
  std::fputs("  Did you mean to call FmDumpPagen?\n", f);
  return true;
}

void pageLines(FILE* f, WPX* wp, const FmPage* p) {
  std::fprintf(f, "Page %d (user num %d of %d) ypos; width, height = %d; %d, %d\n", p->pageNum, p->userPageNum,
               wp->numPages, p->y, p->pageWidth, p->pageHeight);
  std::fprintf(f, " left, right, top, bot margins = %d, %d, %d, %d\n", p->leftMargin, p->rightMargin, p->topMargin,
               p->bottomMargin);
  // The two numbers come from different words of the page: the first from flags, the second from
  // status.
  std::fprintf(f, " FormatNeeded:  Quick, Clean = %d %d\n", (p->flags & FM_PAGE_QUICKFORMATTED) ? 1 : 0,
               (p->status & FM_PAGE_NEEDSFORMAT) ? 1 : 0);
  // The last count lumps together the footnote, end-of-document and bar rects. Header and footer
  // print as 1 or 0 for presence, not as a number of rects.
  std::fprintf(f, " %d rects (%d hdr %d ftr %d frame %d fn stuff) SectBead %d\n", p->numRects,
               FmPageHasHeader(p) ? 1 : 0, FmPageHasFooter(p) ? 1 : 0, p->numFrameRects,
               p->numFootnoteRects + p->numEndDocRects + p->numBarRects, p->sectionBead);
  std::fprintf(f, " Flow (x, y) (wd, ht) = (%d, %d) (%d, %d)\n", p->flowX, p->flowY, p->flowWidth, p->flowHeight);
}

// Writes the record without a line end, as urectBasic and lineBasic do, so callers can put an
// index in front and must add the newline themselves.
void rectBasic(FILE* f, const FmRect* r) {
  std::fprintf(f, "%8x ", low32(r));
  kindName(f, rectName(FmRectKindOf(r)), FmRectKindOf(r));
  std::fprintf(f, "  %d, %d - %d, %d", r->start.bead, r->start.offset, r->end.bead, r->end.offset);
  std::fputs(dirty(FmRectDirty(r)), f);
  std::fprintf(f, "  %d urects", r->numURects);
  std::fprintf(f, "  %d cols", r->numColumns);
  std::fprintf(f, "  stop:%d", r->stopBead);
  std::fprintf(f, "  ref:%d", r->bead);
  std::fprintf(f, "  x, y: %d, %d", r->x, r->y);
  std::fprintf(f, "  wd, ht: %d, %d", r->width, r->height);
}

void urectBasic(FILE* f, WPX* wp, const FmURect* u) {
  // Both ends are checked against the number of beads first, and a bad one is reported on a line
  // of its own. The dump then goes on, so the urect's remaining values can still be read.
  if (u->start.bead >= wp->numBeads)
    std::fprintf(f, "Urect starts beyond beads: %d (#beads = %d)\n", u->start.bead, wp->numBeads);
  if (u->end.bead >= wp->numBeads)
    std::fprintf(f, "Urect ends beyond beads: %d (#beads = %d)\n", u->end.bead, wp->numBeads);
  // Only a start inside the bead table is looked up. Bead 0 is left out too, as FmTestDoc counts
  // it as a location that was not set; such a urect prints without a tag.
  if (u->start.bead > 0 && u->start.bead < wp->numBeads) {
    const EdBead* b = wp->beads[u->start.bead];
    const char* tag = "   ";
    if (b->beadClass == ED_MARKER) tag = "Mark";
    else if (b->beadClass == ED_ROW_START) tag = static_cast<const EdRowStartBead*>(b)->heading ? "Hdg" : "Row";
    std::fprintf(f, "%s ", tag);
  }
  std::fprintf(f, "%8x ", low32(u));
  static const char* const names[] = {"FLOW", "CELL"};
  const int k = FmURectKindOf(u);
  kindName(f, k <= 1 ? names[k] : nullptr, k);
  std::fprintf(f, "  %d, %d - %d, %d", u->start.bead, u->start.offset, u->end.bead, u->end.offset);
  std::fputs(dirty(u->flags & FM_URECT_DIRTY), f);
  endState(f, u->endStatus, "  status(%d)");
  std::fprintf(f, " %d lines %d of %d splits", u->numLines, u->splitIndex, u->splitCount);
  std::fprintf(f, "  x, y: %d, %d", u->x, u->y);
  std::fprintf(f, "  wd, ht; htused: %d, %d; %d", u->width, u->height, u->heightUsed);
}

void lineBasic(FILE* f, const FmLine* l) {
  std::fprintf(f, "%8x ", low32(l));
  static const char* const names[] = {"NORML", "CELL_BRDR"};
  const int k = FmLineKindOf(l);
  kindName(f, k <= 1 ? names[k] : nullptr, k);
  endState(f, l->status, "  status = %d");
  std::fprintf(f, "  %d, %d - %d, %d", l->start.bead, l->start.offset, l->end.bead, l->end.offset);
  std::fputs(dirty(l->flags & FM_LINE_DIRTY), f);
  std::fprintf(f, "  %d gobs", l->numGobs);
  std::fprintf(f, "  x, y: %d, %d", l->x, l->y);
  std::fprintf(f, "  ht: %d", l->height);
}

void oneGob(FILE* f, const FmGob* g) {
  // Kinds up to 27 have an entry in gobtypenames. A gob kind added past that prints as a bare
  // number until both the table and this limit grow.
  if (g->kind <= 27) std::fprintf(f, "%s = %d ", gobtypenames[g->kind], g->kind);
  else std::fprintf(f, " type = %d ", g->kind);
  std::fprintf(f, "rev %d ", g->revision);
  std::fprintf(f, "%d, %d - %d, %d  x,y: %d, %d  wd, ht: %d, %d\n", g->start.bead, g->start.offset, g->end.bead,
               g->end.offset, g->x, g->y, g->width, g->height);
  // Text is printed only for text gobs that carry any, and %s reads up to the terminating null, so
  // the gob's text has to be null-terminated.
  if (g->kind == FM_TEXT && g->text) std::fprintf(f, "         \"%s\"\n", g->text);
}

void gobs(FILE* f, const FmLine* l) {
  for (int i = 0; i < l->numGobs; ++i) {
    const FmGob* g = &l->gobs[i];
    std::fprintf(f, "        Gob %d ", i);
    // A gob must point back to the line whose array holds it. A line copied elsewhere with its
    // gobs still naming the old one shows up here, with all three addresses; the gob itself is
    // printed all the same.
    if (g->line != l)
      std::fprintf(f, "   Line at %lx points to gob at %lx, but gob points to line at %lx.\n", addr(l), addr(g),
                   addr(g->line));
    oneGob(f, g);
  }
}

void rectPlace(FILE* f, WPX* wp, const FmRect* r) {
  // A rect without a page is reported and left at that, since the index below is worked out from
  // the page's own rect array.
  if (!r->page) {
    std::fputs(" Rect's pageP is NULL.\n", f);
    return;
  }
  // The index is the distance from the start of the page's array, so the rect must really lie in
  // it: a pointer to rects + 2 prints as rect 2. For a copy of a rect the subtraction has no
  // meaning.
  std::fprintf(f, " is rect %d of page %d (user num %d of %d) at 0x%lx\n", int(r - r->page->rects), r->page->pageNum,
               r->page->userPageNum, wp->numPages, addr(r->page));
}

// Walks the page down to its gobs, indenting two more columns at each level. It does not flush;
// the public callers do that once after their last page.
void pageFull(FILE* f, WPX* wp, const FmPage* p) {
  pageLines(f, wp, p);
  for (int r = 0; r < p->numRects; ++r) {
    const FmRect& rect = p->rects[r];
    std::fprintf(f, "  Rect %d ", r);
    rectBasic(f, &rect);
    std::fputc('\n', f);
    for (int u = 0; u < rect.numURects; ++u) {
      std::fprintf(f, "    Urect %d ", u);
      urectBasic(f, wp, &rect.urects[u]);
      std::fputc('\n', f);
      for (int l = 0; l < rect.urects[u].numLines; ++l) {
        std::fprintf(f, "      Line %d ", l);
        lineBasic(f, &rect.urects[u].lines[l]);
        std::fputc('\n', f);
        gobs(f, &rect.urects[u].lines[l]);
      }
    }
  }
}

// Shared body of the two public urect dumps; full adds the gobs below each line. A null urect gets
// a message, while a urect without a rect is still listed with its lines.
void urectDump(const FmURect* u, bool full) {
  WPX* wp = wpDumpGetWPX();
  if (!wp) return;
  FILE* f = wpDumpFP();
  if (!u) {
    std::fputs("*** FmDumpUrect: argument (urectP) is NULL! ***\n", f);
    std::fflush(f);
    return;
  }
  std::fputs("Urect: ", f);
  urectBasic(f, wp, u);
  std::fputc('\n', f);
  if (!u->rect) {
    std::fputs(" Urect's rectP is NULL.\n", f);
  } else {
    // As in rectPlace, the index is a pointer distance and needs a urect that lies in its rect's
    // own array.
    std::fprintf(f, " is urect %d of rect at 0x%lx\n", int(u - u->rect->urects), addr(u->rect));
    rectPlace(f, wp, u->rect);
  }
  for (int l = 0; l < u->numLines; ++l) {
    std::fprintf(f, " line %d: ", l);
    lineBasic(f, &u->lines[l]);
    std::fputc('\n', f);
    if (full) gobs(f, &u->lines[l]);
  }
  std::fflush(f);
}

void allRects(bool withUrects) {
  WPX* wp = wpDumpGetWPX();
  if (!wp) return;
  FILE* f = wpDumpFP();
  // Prints the same 32 bits twice, in hexadecimal and as a signed decimal, so the decimal form can
  // be negative.
  std::fprintf(f, "wpP = %x  %d\n", low32(wp), int(low32(wp)));
  for (int p = 0; p < wp->numPages; ++p) {
    const FmPage& page = wp->pages[p];
    pageLines(f, wp, &page);
    for (int r = 0; r < page.numRects; ++r) {
      std::fprintf(f, "  Rect %d ", r);
      rectBasic(f, &page.rects[r]);
      std::fputc('\n', f);
      if (!withUrects) continue;
      for (int u = 0; u < page.rects[r].numURects; ++u) {
        std::fprintf(f, "    Urect %d ", u);
        urectBasic(f, wp, &page.rects[r].urects[u]);
        std::fputc('\n', f);
      }
    }
  }
  std::fflush(f);
}

const char* kCoordHeading = "\t\t   X\t\t   Y\t\t   Width\t  Height\tHeight Used  Bottom Edge\n";

}  // namespace

// Returns 1 only when the page was printed; no current instance, a null page and a small number
// passed as a page all give 0.
int FmDumpPageInfo(const FmPage* page) {
  WPX* wp = wpDumpGetWPX();
  if (!wp) return 0;
  FILE* f = wpDumpFP();
  if (!page) {
    std::fputs("FmDumpPageInfo: Argument (Page pointer) is NULL! ***\n", f);
    std::fflush(f);
    return 0;
  }
  if (tooSmall(f, page, "FmDumpPageInfo")) {
    std::fflush(f);
    return 0;
  }
  pageLines(f, wp, page);
  std::fflush(f);
  return 1;
}

// Lists the page's rects but not what is in them; FmDumpPageFull goes down to the gobs. All three
// outcomes run into the one flush at the end.
void FmDumpPage(const FmPage* p) {
  WPX* wp = wpDumpGetWPX();
  if (!wp) return;
  FILE* f = wpDumpFP();
  if (!p) {
    std::fputs("*** Page pointer is NULL! ***\n", f);
  } else if (!tooSmall(f, p, "FmDumpPage")) {
    std::fprintf(f, "Page %d (user num %d of %d)\n", p->pageNum, p->userPageNum, wp->numPages);
    std::fprintf(f, " %d rects (%d hdr %d ftr %d frame %d fn stuff)\n", p->numRects, FmPageHasHeader(p) ? 1 : 0,
                 FmPageHasFooter(p) ? 1 : 0, p->numFrameRects, p->numFootnoteRects + p->numEndDocRects + p->numBarRects);
    for (int r = 0; r < p->numRects; ++r) {
      std::fprintf(f, "   rect %d: 0x%lx ", r, addr(&p->rects[r]));
      rectBasic(f, &p->rects[r]);
      std::fputc('\n', f);
    }
  }
  std::fflush(f);
}

void FmDumpPageFull(const FmPage* p) {
  WPX* wp = wpDumpGetWPX();
  if (!wp) return;
  FILE* f = wpDumpFP();
  if (!p) std::fputs("FmDumpPageInfo: Argument (Page pointer) is NULL! ***\n", f);
  else if (!tooSmall(f, p, "FmDumpPageInfo")) pageFull(f, wp, p);
  std::fflush(f);
}

namespace {
// Finds a page by its position in the array, not by its pageNum or user number. Valid positions
// are 0 to numPages - 1; with 3 pages, 3 is refused with a message that names 2 as the maximum.
// The result points into the instance's page array and is good only while that array stays in
// place.
const FmPage* pageNumbered(int n) {
  WPX* wp = wpDumpGetWPX();
  if (!wp) return nullptr;
  if (n < 0 || n >= wp->numPages) {
    FILE* f = wpDumpFP();
    std::fprintf(f, "Page number %d not between 0 and max. page number %d.\n", n, wp->numPages - 1);
    std::fflush(f);
    return nullptr;
  }
  return &wp->pages[n];
}
}  // namespace

void FmDumpPagen(int n) {
  if (const FmPage* p = pageNumbered(n)) FmDumpPage(p);
}

void FmDumpPagenFull(int n) {
  if (const FmPage* p = pageNumbered(n)) FmDumpPageFull(p);
}

void FmDumpRect(const FmRect* r) {
  WPX* wp = wpDumpGetWPX();
  if (!wp) return;
  FILE* f = wpDumpFP();
  if (!r) {
    std::fputs("*** FmDumpRect: argument (rectP) is NULL! ***\n", f);
    std::fflush(f);
    return;
  }
  std::fputs("Rect: ", f);
  rectBasic(f, r);
  std::fputc('\n', f);
  rectPlace(f, wp, r);
  for (int u = 0; u < r->numURects; ++u) {
    std::fprintf(f, "   urect %d: ", u);
    urectBasic(f, wp, &r->urects[u]);
    std::fputc('\n', f);
  }
  std::fflush(f);
}

// Leaves the output line open, even after the null message, so a caller can add to it.
void FmDumpRectBasic(const FmRect* r) {
  if (!wpDumpGetWPX()) return;
  FILE* f = wpDumpFP();
  if (!r) std::fputs("*** FmDumpRect: argument (rectP) is NULL! ***", f);
  else rectBasic(f, r);
  std::fflush(f);
}

void FmDumpUrect(const FmURect* u) { urectDump(u, false); }
void FmDumpUrectFull(const FmURect* u) { urectDump(u, true); }

void FmDumpUrectBasic(const FmURect* u) {
  WPX* wp = wpDumpGetWPX();
  if (!wp) return;
  FILE* f = wpDumpFP();
  if (!u) std::fputs("*** FmDumpUrectBasic: argument (urectP) is NULL! ***", f);
  else urectBasic(f, wp, u);
  std::fflush(f);
}

void FmDumpLineBasic(const FmLine* l) {
  if (!wpDumpGetWPX()) return;
  FILE* f = wpDumpFP();
  if (!l) std::fputs("*** FmDumpLineBasic: input argument is NULL! ***", f);
  else lineBasic(f, l);
  std::fflush(f);
}

// Closes the line that FmDumpLineBasic leaves open, also after its null message. The instance is
// tested again because the first call returns nothing to tell that it printed nothing; without the
// test a lone newline would be asked of the stream.
void FmDumpLine(const FmLine* l) {
  FmDumpLineBasic(l);
  if (!wpDumpGetWPX()) return;
  FILE* f = wpDumpFP();
  std::fputc('\n', f);
  std::fflush(f);
}

// A null line is passed over in silence, unlike in the other line dumps.
void FmDumpGobs(const FmLine* l) {
  if (!wpDumpGetWPX() || !l) return;
  FILE* f = wpDumpFP();
  gobs(f, l);
  std::fflush(f);
}

// The result is 1 in all cases, also for a null gob or without an instance, so it does not tell
// whether something was printed.
int WpDumpOneGob(const FmGob* g) {
  if (!wpDumpGetWPX() || !g) return 1;
  FILE* f = wpDumpFP();
  oneGob(f, g);
  std::fflush(f);
  return 1;
}

// The pages come from the caller, but the page total, the selection and the bead table used for
// the tags come from the current instance, so the pages should belong to that instance.
void WpDumpPages(const FmPage* pages, int numPages) {
  WPX* wp = wpDumpGetWPX();
  if (!wp) return;
  FILE* f = wpDumpFP();
  std::fprintf(f, "wpP = %x\n", low32(wp));
  // Both sets of positions are read from the same selection fields, so they print the same values.
  std::fprintf(f, "wpP->cursor %d,%d  %d,%d   DsCursor = %d,%d  %d,%d\n", wp->selStart.bead, wp->selStart.offset,
               wp->selEnd.bead, wp->selEnd.offset, wp->selStart.bead, wp->selStart.offset, wp->selEnd.bead,
               wp->selEnd.offset);
  // The display keeps no page copies of its own yet.
  std::fprintf(f, "Number Ds Pages = %d\n", 0);
  for (int p = 0; p < numPages; ++p) pageFull(f, wp, &pages[p]);
  std::fflush(f);
}

void FmDumpDoc() {
  if (WPX* wp = wpDumpGetWPX()) WpDumpPages(wp->pages, wp->numPages);
}

void DsDumpDoc() {
  // The null array is not read, because a count of 0 keeps the page loop from running; only the
  // header lines appear.
  if (wpDumpGetWPX()) WpDumpPages(nullptr, 0);
}

void FmDumpAllRects() { allRects(false); }
void FmDumpAllUrects() { allRects(true); }

// Prints one table of positions from pages down to gobs. Rows are counted so that the heading can
// be repeated in a long listing, and places that start higher than an earlier one are marked for a
// closer look.
void FmDumpDocCoords() {
  WPX* wp = wpDumpGetWPX();
  if (!wp) return;
  FILE* f = wpDumpFP();
  std::fprintf(f, "wpP->DsXoffset, DsYoffset, DsWidth, DsHeight = %d, %d, %d, %d\n", 0, 0, 0, 0);
  auto heading = [&](bool feed) {
    if (feed) std::fputc('\n', f);
    std::fputs(kCoordHeading, f);
    std::fputs("\t\t ---------\t ----------\t  ----------\t-----------\t-----------  ----------\n", f);
  };
  heading(true);
  int rows = 0;
  // Called before a row is written, it repeats the heading once more than 30 rows have gone by and
  // starts counting anew. Urect rows add to the count without calling it, so the count can run
  // past 31 before the next call; the test must therefore be "greater than" and not an exact
  // match. Page and flow area rows are not counted.
  auto again = [&](bool feed) {
    if (rows > 30) {
      rows = 0;
      heading(feed);
    }
  };
  for (int p = 0; p < wp->numPages; ++p) {
    const FmPage& page = wp->pages[p];
    again(false);
    std::fprintf(f, "Page %d\t\t\t\t%-7d\t\t%-6d\t\t%-6d\n", page.pageNum, page.y, page.pageWidth, page.pageHeight);
    std::fprintf(f, "  FlowArea\t%-6d\t\t%-6d\t\t%-6d\t\t%-6d\t\t\t\t%6d\n", page.flowX, page.flowY, page.flowWidth,
                 page.flowHeight, page.flowY + page.flowHeight);
    // The smallest int as a start keeps the first rect and the first urect from being marked. Both
    // maxima live for the whole page, so a urect is compared with those of earlier rects too, not
    // just with its neighbours.
    int maxRectY = INT32_MIN, maxURectY = INT32_MIN;
    for (int r = 0; r < page.numRects; ++r) {
      const FmRect& rect = page.rects[r];
      again(true);
      ++rows;
      std::fprintf(f, "  Rect %d ", r);
      const char* n = rectShortName(FmRectKindOf(&rect));
      if (n) std::fputs(n, f);
      else std::fprintf(f, "%d unk", FmRectKindOf(&rect));
      std::fprintf(f, "\t%-6d\t\t%-7d", rect.x, rect.y);
      std::fprintf(f, "\t\t%-6d\t\t%-6d\t\t\t\t%-6d", rect.width, rect.height, rect.y + rect.height);
      // With rects at y 100, 400 and 300 the third is marked, and the maximum stays at 400 for
      // those that follow. An equal y is not marked, so rects side by side pass.
      if (rect.y < maxRectY) std::fputs(" Y coord?", f);
      maxRectY = std::max(maxRectY, rect.y);
      if (rect.numURects) {
        // Looks for the urect with the largest bottom edge. The comparison is strict, so the first
        // one wins a tie: bottoms of 300, 500 and 500 report 500 and U 1.
        int lowest = INT32_MIN, at = 0;
        for (int u = 0; u < rect.numURects; ++u)
          if (rect.urects[u].y + rect.urects[u].height > lowest) {
            lowest = rect.urects[u].y + rect.urects[u].height;
            at = u;
          }
        std::fprintf(f, "  Lowest U y = %d, U %d", lowest, at);
      }
      std::fputc('\n', f);
      for (int u = 0; u < rect.numURects; ++u) {
        const FmURect& urect = rect.urects[u];
        ++rows;
        std::fprintf(f, "    Urect %d ", u);
        std::fprintf(f, "\t  %-6d\t  %-7d", urect.x, urect.y);
        std::fprintf(f, "\t  %-6d\t  %-6d\t  %-6d\t  %-6d", urect.width, urect.height, urect.heightUsed,
                     urect.y + urect.height);
        if (urect.y < maxURectY) std::fputs(" Y coord", f);
        maxURectY = std::max(maxURectY, urect.y);
        std::fputc('\n', f);
        for (int l = 0; l < urect.numLines; ++l) {
          const FmLine& line = urect.lines[l];
          again(true);
          ++rows;
          std::fprintf(f, "      Line %d ", l);
          std::fprintf(f, "\t    %-6d\t    %-7d", line.x, line.y);
          std::fprintf(f, "\t\t\t    %-6d", line.height);
          std::fprintf(f, "\t\t\t    %-6d", line.y + line.height);
          std::fputc('\n', f);
          for (int g = 0; g < line.numGobs; ++g) {
            const FmGob& gob = line.gobs[g];
            again(false);
            ++rows;
            std::fprintf(f, "        Gob %d ", g);
            std::fprintf(f, "\t      %-6d\t      %-7d\t     %-6d\t      %-6d\n", gob.x, gob.y, gob.width, gob.height);
          }
        }
      }
    }
  }
  std::fflush(f);
}

// Lists the dirty marks and returns how many there are. Rects, urects and lines are counted on
// their own: a dirty line in a dirty urect of a clean rect gives 2. The page flags are printed but
// not counted. A result of 0 can also mean that there is no current instance.
int FmDumpDirties() {
  WPX* wp = wpDumpGetWPX();
  if (!wp) return 0;
  FILE* f = wpDumpFP();
  std::fprintf(f, "Incremental Modes: QF, QB, B = %d %d %d\n", gIncrementalQuickFormat ? 1 : 0,
               gIncrementalQuickBackgroundFormat ? 1 : 0, gIncrementalBackgroundFormat ? 1 : 0);
  std::fprintf(f, "wpP = %8x   wpP->startDirty, endDirty = %d, %d\n", low32(wp), wp->dirtyFirst, wp->dirtyLast);
  // The first value is a constant 0; only the second reflects the instance, through layoutChanged.
  std::fprintf(f, "FmQuickBackGroundWork = %d, FmBackGroundWork = %d\n", 0, wp->layoutChanged ? 1 : 0);
  int n = 0;
  for (int p = 0; p < wp->numPages; ++p) {
    const FmPage& page = wp->pages[p];
    std::fprintf(f, " Page %d flowAreadirty; FormatNeeded: Quick, Clean = %d;  %d %d\n", p,
                 (page.status & FM_PAGE_FLOWCHANGED) ? 1 : 0, (page.flags & FM_PAGE_QUICKFORMATTED) ? 1 : 0,
                 (page.status & FM_PAGE_NEEDSFORMAT) ? 1 : 0);
    for (int r = 0; r < page.numRects; ++r) {
      const FmRect& rect = page.rects[r];
      if (FmRectDirty(&rect)) {
        std::fprintf(f, "  Page %d, Rect %d.\n", p, r);
        ++n;
      }
      for (int u = 0; u < rect.numURects; ++u) {
        const FmURect& urect = rect.urects[u];
        if (urect.flags & FM_URECT_DIRTY) {
          std::fprintf(f, "  Page %d, Rect %d, Urect %d.\n", p, r, u);
          ++n;
        }
        for (int l = 0; l < urect.numLines; ++l)
          if (urect.lines[l].flags & FM_LINE_DIRTY) {
            std::fprintf(f, "  Page %d, Rect %d, Urect %d, Line %d\n", p, r, u, l);
            ++n;
          }
      }
    }
  }
  std::fprintf(f, "Total number of dirties = %d\n", n);
  std::fflush(f);
  return n;
}

// Runs five passes over the layout without changing it and returns the number of findings, or -1
// without an instance. One piece can be counted in several passes, so the total is not a number of
// broken pieces. The section titles are printed even when nothing is found.
int FmTestDoc() {
  WPX* wp = wpDumpGetWPX();
  if (!wp) return -1;
  FILE* f = wpDumpFP();
  int problems = 0;
  // Bead 0 at either end counts as not set, whatever the offset: 0,5 to 12,0 is a finding.
  auto zero = [](WpLoc a, WpLoc b) { return a.bead == 0 || b.bead == 0; };

  std::fputs(" Zero starts, ends:\n", f);
  for (int p = 0; p < wp->numPages; ++p) {
    const FmPage& page = wp->pages[p];
    // The heading flags are declared at the level that encloses what they head: rect headings come
    // at most once per page, urect headings once per rect and line headings once per urect.
    bool rectHeading = false;
    for (int r = 0; r < page.numRects; ++r) {
      const FmRect& rect = page.rects[r];
      if (zero(rect.start, rect.end)) {
        if (!rectHeading) std::fputs("\n page  rect              Start             End\n", f);
        rectHeading = true;
        std::fprintf(f, " %d\t%-6d %6d, %-6d - %6d, %-6d\n", p, r, rect.start.bead, rect.start.offset, rect.end.bead,
                     rect.end.offset);
        ++problems;
      }
      bool urectHeading = false;
      for (int u = 0; u < rect.numURects; ++u) {
        const FmURect& urect = rect.urects[u];
        if (zero(urect.start, urect.end)) {
          if (!urectHeading) std::fputs("\n page  rect  urect         Start         End\n", f);
          urectHeading = true;
          std::fprintf(f, " %d\t%-6d\t%-6d %6d, %-6d - %6d, %-6d\n", p, r, u, urect.start.bead, urect.start.offset,
                       urect.end.bead, urect.end.offset);
          ++problems;
        }
        bool lineHeading = false;
        for (int l = 0; l < urect.numLines; ++l) {
          const FmLine& line = urect.lines[l];
          if (!zero(line.start, line.end)) continue;
          if (!lineHeading) std::fputs("\n page  rect  urect    line        Start         End\n", f);
          lineHeading = true;
          std::fprintf(f, " %d\t%-6d\t%-6d\t%-6d %6d, %-6d - %6d, %-6d\n", p, r, u, l, line.start.bead,
                       line.start.offset, line.end.bead, line.end.offset);
          ++problems;
        }
      }
    }
  }

  std::fputs(" Gaps, overlaps:\n", f);
  bool gapHeading = false;
  for (int p = 0; p < wp->numPages; ++p)
    for (int r = 0; r < wp->pages[p].numRects; ++r)
      for (int u = 0; u < wp->pages[p].rects[r].numURects; ++u) {
        const FmURect& urect = wp->pages[p].rects[r].urects[u];
        // Lines of a urect must join exactly, the end of one being the start of the next in both
        // bead and offset. After an end at 12,40, a start at 12,42 is a gap and one at 12,38 an
        // overlap; both are reported alike. The loop starts at 1, as the first line has no
        // predecessor here, and joins between urects are not tested.
        for (int l = 1; l < urect.numLines; ++l) {
          const WpLoc prev = urect.lines[l - 1].end, here = urect.lines[l].start;
          if (prev.bead == here.bead && prev.offset == here.offset) continue;
          if (!gapHeading) std::fputs("\n page  rect  urect    line   Preceding end     This start\n", f);
          gapHeading = true;
          std::fprintf(f, " %d\t%-6d\t%-6d\t%-6d  %6d, %-6d\t%6d, %-6d\n", p, r, u, l, prev.bead, prev.offset,
                       here.bead, here.offset);
          ++problems;
        }
      }

  std::fputs(" Empty, backwards locations:\n", f);
  // Reports an end at or before the start, so an empty range counts as well. Locations with bead 0
  // are left out because the first pass has already counted them. The order is asked of
  // WpLocLessOrEqualToLoc, which gets the instance, instead of comparing the bead numbers here.
  auto backwards = [&](WpLoc a, WpLoc b) { return a.bead && b.bead && WpLocLessOrEqualToLoc(wp, b, a); };
  for (int p = 0; p < wp->numPages; ++p)
    for (int r = 0; r < wp->pages[p].numRects; ++r) {
      const FmRect& rect = wp->pages[p].rects[r];
      if (backwards(rect.start, rect.end)) {
        std::fprintf(f, "Page %d  Rect %d  start -- end = %6d,%-6d -- %6d,%-6d\n", p, r, rect.start.bead,
                     rect.start.offset, rect.end.bead, rect.end.offset);
        ++problems;
      }
      for (int u = 0; u < rect.numURects; ++u) {
        const FmURect& urect = rect.urects[u];
        if (backwards(urect.start, urect.end)) {
          std::fprintf(f, "Page %d  Rect %d  Urect %d  start -- end = %6d,%-6d -- %6d,%-6d\n", p, r, u,
                       urect.start.bead, urect.start.offset, urect.end.bead, urect.end.offset);
          ++problems;
        }
        for (int l = 0; l < urect.numLines; ++l) {
          const FmLine& line = urect.lines[l];
          // A cell's border line holds no text: its start names the cell's end bead
          // and its end the cell's first place, where the text lines begin.
          if (FmLineKindOf(&line) == FM_BORDER_LINE || !backwards(line.start, line.end)) continue;
          std::fprintf(f, "Page %d  Rect %d  Urect %d  Line %d  start -- end = %6d,%-6d -- %6d,%-6d\n", p, r, u, l,
                       line.start.bead, line.start.offset, line.end.bead, line.end.offset);
          ++problems;
        }
      }
    }

  std::fputs(" Urect height discrepancies:\n", f);
  bool heightHeading = false;
  for (int p = 0; p < wp->numPages; ++p)
    for (int r = 0; r < wp->pages[p].numRects; ++r)
      for (int u = 0; u < wp->pages[p].rects[r].numURects; ++u) {
        const FmURect& urect = wp->pages[p].rects[r].urects[u];
        // Urects with no line or a single one are not measured, so a wrong height there goes
        // unreported by this pass.
        if (urect.numLines < 2) continue;
        // A cell's border line spans the whole cell, behind its text lines.
        int sum = 0;
        for (int l = 0; l < urect.numLines; ++l)
          if (FmLineKindOf(&urect.lines[l]) != FM_BORDER_LINE) sum += urect.lines[l].height;
        // The insets and the text lines must add up to heightUsed exactly. Insets of 5 and 5 with
        // three lines of 12 give 46; a heightUsed of 47 is reported, with 36 in the sum column
        // because the insets are not part of it.
        if (urect.topInset + urect.bottomInset + sum == urect.heightUsed) continue;
        if (!heightHeading) std::fputs("\n page  rect   urect   # lines  height  heightUsed  SUM(lineheights)\n", f);
        heightHeading = true;
        std::fprintf(f, " %d  %6d  %6d  %6d  %6d    %6d      %6d %s\n", p, r, u, urect.numLines, urect.height,
                     urect.heightUsed, sum, (urect.flags & FM_URECT_DIRTY) ? "DRT" : "CLN");
        ++problems;
      }

  std::fputs(" Empty pages, rects, urects:\n", f);
  bool emptyHeading = false;
  // One heading serves all levels of this pass and is printed by whichever finding comes first;
  // the argument changes only its wording.
  auto heading = [&](bool urectFirst) {
    if (emptyHeading) return;
    emptyHeading = true;
    std::fputs(urectFirst ? "     Page rect urect line  # rects  # urects  # Lines  # gobs\n"
                          : "     Page rect urect line  # rects  # urects  # lines  # gobs\n",
               f);
  };
  for (int p = 0; p < wp->numPages; ++p) {
    const FmPage& page = wp->pages[p];
    // An empty page adds one finding and no more, since the loops below then have nothing to
    // visit. The same goes for an empty rect or urect.
    if (page.numRects < 1) {
      heading(false);
      std::fprintf(f, "%6d     .      .       .       %d\n", p, page.numRects);
      ++problems;
    }
    for (int r = 0; r < page.numRects; ++r) {
      const FmRect& rect = page.rects[r];
      if (rect.numURects < 1) {
        heading(false);
        std::fprintf(f, "%6d%6d     .      .      .    %d\n", p, r, rect.numURects);
        ++problems;
      }
      for (int u = 0; u < rect.numURects; ++u) {
        const FmURect& urect = rect.urects[u];
        if (urect.numLines < 1) {
          heading(true);
          std::fprintf(f, "%6d%6d%6d      .      .       .  %6d\n", p, r, u, urect.numLines);
          ++problems;
        }
        for (int l = 0; l < urect.numLines; ++l)
          if (urect.lines[l].numGobs < 1) {
            heading(false);
            std::fprintf(f, "%6d%6d%6d%6d       .        .         . %6d\n", p, r, u, l, urect.lines[l].numGobs);
            ++problems;
          }
      }
    }
  }
  std::fflush(f);
  return problems;
}

// Prints the totals of the whole document on one row, without a line end, and returns 1, or -1
// without an instance.
int FmSummarizeDoc() {
  WPX* wp = wpDumpGetWPX();
  if (!wp) return -1;
  FILE* f = wpDumpFP();
  int rects = 0, urects = 0, lines = 0, gobCount = 0, cells = 0, frames = 0, hdrs = 0, ftrs = 0, notes = 0, maxEnd = 0;
  for (int p = 0; p < wp->numPages; ++p)
    for (int r = 0; r < wp->pages[p].numRects; ++r) {
      const FmRect& rect = wp->pages[p].rects[r];
      ++rects;
      const int k = FmRectKindOf(&rect);
      // Each comparison adds 0 or 1. Rects of the other kinds enter only the overall rect count,
      // so the kind columns need not add up to it.
      frames += k == FM_FRAME_RECT;
      hdrs += k == FM_HEADER_RECT;
      ftrs += k == FM_FOOTER_RECT;
      notes += k == FM_FOOTNOTE_RECT;
      // Takes the largest bead number found as an end of a rect, urect or line. It compares
      // numbers, not places in the document, and stays 0 for an empty layout.
      maxEnd = std::max(maxEnd, rect.end.bead);
      for (int u = 0; u < rect.numURects; ++u) {
        const FmURect& urect = rect.urects[u];
        ++urects;
        cells += FmURectIsCell(&urect);
        maxEnd = std::max(maxEnd, urect.end.bead);
        for (int l = 0; l < urect.numLines; ++l) {
          ++lines;
          gobCount += urect.lines[l].numGobs;
          maxEnd = std::max(maxEnd, urect.lines[l].end.bead);
        }
      }
    }
  std::fputs("Pages R's  U's  L's   Gobs  Cells Frames Hdrs  Ftrs  Ftnotes MaxEndBead\n", f);
  std::fprintf(f, "%-6d%-5d%-5d%-6d%-6d%-6d%-7d%-6d%-6d%-7d%-7d", wp->numPages, rects, urects, lines, gobCount, cells,
               frames, hdrs, ftrs, notes, maxEnd);
  std::fflush(f);
  return 1;
}

// Returns the number of entries chained in the slot, and -1 only without an instance. A missing
// cache, a slot out of range and an empty slot all give 0 and print nothing, so a full listing
// shows only the slots in use.
int FmDumpLineCacheSlot(int slot) {
  WPX* wp = wpDumpGetWPX();
  if (!wp) return -1;
  FILE* f = wpDumpFP();
  const FmLineCache* c = wp->lineCache;
  int n = 0;
  if (c && slot >= 0 && slot < c->numBuckets && c->buckets[slot]) {
    std::fputs("Slot   CacheP    U, R Types   Line Info\n", f);
    // Follows the chain to its null end and counts on the way. The two numbers before the line are
    // the urect and rect kinds stored with the entry.
    for (const FmLineCacheEntry* e = c->buckets[slot]; e; e = e->next, ++n) {
      std::fprintf(f, "%4d %8x: %4d%4d:  ", slot, low32(e), e->urectKind, e->rectKind);
      lineBasic(f, &e->line);
      std::fputc('\n', f);
    }
  }
  std::fflush(f);
  return n;
}

void FmDumpLineCache() {
  WPX* wp = wpDumpGetWPX();
  if (!wp) return;
  FILE* f = wpDumpFP();
  const FmLineCache* c = wp->lineCache;
  // The condition covers both tests, so a cache that is absent or switched off prints 0 for both
  // its state and its stamp. The last number is the instance's nextBeadNum.
  std::fprintf(f, "FmLineCacheActive = %d     FmLineCacheRevNum = %d   wpP->beadRev = %d\n", c && c->on ? 1 : 0,
               c && c->on ? int(c->stamp) : 0, int(wp->nextBeadNum));
  std::fputs("Slot   CacheP  Line Info\n", f);
  std::fflush(f);
  // Without a cache the loop ends before its first slot, leaving just the heading. Each call
  // fetches the instance and its cache again and flushes for itself.
  for (int s = 0; c && s < c->numBuckets; ++s) FmDumpLineCacheSlot(s);
}

void FmDumpHeadingRowCache() {
  if (!wpDumpGetWPX()) return;
  FILE* f = wpDumpFP();
  // The heading-row cache is filled by the table-row layout; until then it is empty.
  std::fputs("rowBead numCells rowWidth  Height hdgRowBead numHRows repeatH   numUs\n", f);
  std::fflush(f);
}
