// The mechanical operations on the layout records: deep copies, cleaning and
// destroying, inserting and removing children with their back pointers kept
// right, moving, rectangles and their clipping, and the rect queries of one page.
#pragma once

#include <malloc.h>
#include <cstring>

#include "fmtypes.h"
#include "fmrefs.h"
#include "kvtaskmem.h"

// Room for a gob's text of at least size bytes, not cleared: cut from the
// instance's text store, or a task block. FmCleanGob gives a gob's own text back;
// any other that frees, grows or measures one goes through these calls.
char* FmAllocGobText(WPX* wp, size_t size);
char* FmGobTextDup(WPX* wp, const char* text);
void FmFreeGobText(WPX* wp, char* text);
// The bytes a gob's text can hold.
size_t FmGobTextRoom(const char* text);
// The text with room for size bytes, moved with all it held when it had less.
char* FmGrowGobText(WPX* wp, char* text, size_t size);

// Copying (deep; the destination's contents are released first).
void FmCopyPage(WPX* wp, const FmPage* src, FmPage* dst);
void FmCopyRects(WPX* wp, const FmPage* src, FmPage* dst);
void FmCopyURects(WPX* wp, const FmRect* src, FmRect* dst);
void FmCopyLines(WPX* wp, const FmURect* src, FmURect* dst);
void FmCopyLine(WPX* wp, const FmLine* src, FmLine* dst);
void FmCopySpellInfo(WPX* wp, const FmLine* src, FmLine* dst);

// Releasing.
void FmCleanPage(WPX* wp, FmPage* page);
void FmCleanAllRects(WPX* wp, FmPage* page);
void FmDestroyAllPages(WPX* wp, FmPage** pages, int32_t* numPages);
void FmCleanRect(WPX* wp, FmRect* rect);
// Frees the rect's row cuts, which outlive its urects.
void FmFreeRowCuts(WPX* wp, FmRect* rect);
void FmFreeRowCut(WPX* wp, FmRowCut* cut);
void FmCopyRowCut(WPX* wp, const FmRowCut* src, FmRowCut* dst);
void FmCleanURect(WPX* wp, FmURect* urect);
// Cleans a line that holds gobs or is laid out; FmCleanLine asks first, inline:
// a line just made (dirty, with no gobs) has nothing to give back.
void FmCleanHeldLine(WPX* wp, FmLine* line);
inline void FmCleanLine(WPX* wp, FmLine* line) {
  if (line && (line->gobs || line->numGobs || !(line->flags & FM_LINE_DIRTY))) FmCleanHeldLine(wp, line);
}
void FmCleanGob(WPX* wp, FmGob* gob);
// The gobs of the line from `at` on stop being passed over as pieces of the text
// of a gob before them (FmGob::piecesAfter).
void FmEndPiecesAt(FmLine* line, int at);
// Before a gob of a line takes a block of its own after it was laid (the
// display's, misspelling marks): cleaning the line then gives the block back.
void FmGobTakesBlocks(FmGob* gob);
void FmCleanMisspellInfo(WPX* wp, FmGob* gob);
// A line's gob array given back, its gobs left as they are.
void FmReleaseGobArray(WPX* wp, FmLine* line);
// The font table lets go of the chunks new gob arrays and texts are cut from,
// each of which goes with the last array or text cut from it.
void FmLetGoGobChunk(WPX* wp);
// The instance's whole layout and its caches, when the document goes.
void FmReleaseLayout(WPX* wp);

// Inserting and removing children; each returns the first new child.
FmRect* FmInsertRects(WPX* wp, FmPage* page, int at, int n);
FmURect* FmInsertURects(WPX* wp, FmRect* rect, int at, int n);
FmLine* FmInsertLines(WPX* wp, FmURect* urect, int at, int n);
FmGob* FmInsertGobs(WPX* wp, FmLine* line, int at, int n);
// n gobs after the line's last, left as the memory was: for a caller that writes
// every field of each before anything reads them.
FmGob* FmAppendGobsUncleared(WPX* wp, FmLine* line, int n);
FmRect* FmAddFootnoteRect(WPX* wp, FmPage* page, int bead);
FmRect* FmAddEndDocFootnoteRect(WPX* wp, FmPage* page, int bead);
FmRect* FmAddFootnoteBarRect(WPX* wp, FmPage* page, int barKind);
FmRect* FmAddFrameRect(WPX* wp, FmPage* page, int bead);
FmRect* FmAddHeaderRect(WPX* wp, FmPage* page, int bead);
FmRect* FmAddFooterRect(WPX* wp, FmPage* page, int bead);
FmRect* FmAddFlowRects(WPX* wp, FmPage* page, int n);
void FmDestroyRects(WPX* wp, FmPage* page, int at, int n);
void FmDestroyURects(WPX* wp, FmRect* rect, int at, int n);
void FmDestroyLines(WPX* wp, FmURect* urect, int at, int n);
void FmDestroyGobs(WPX* wp, FmLine* line, int at, int n);
void FmUpdateRectBackPtrs(WPX* wp, FmPage* page);
void FmUpdateURectBackPtrs(WPX* wp, FmRect* rect);
void FmUpdateLineBackPtrs(WPX* wp, FmURect* urect);

// Moving.
void FmMoveRect(WPX* wp, FmRect* rect, int x, int y);
void FmChangeXYLines(WPX* wp, FmLine* line, int dx, int dy);
void FmChangeYUrects(WPX* wp, FmURect* first, int y0, int count, int dy);

// Rectangles.
FmRectangle FmPageToRectangle(WPX* wp, const FmPage* page);
FmRectangle FmRectToRectangle(WPX* wp, const FmRect* rect);
FmRectangle FmURectToRectangle(WPX* wp, const FmURect* urect);
FmRectangle FmGobToRectangle(WPX* wp, const FmGob* gob);
void FmRectangleToRect(WPX* wp, const FmRectangle* r, FmRect* rect);
void FmRectangleToR32(WPX* wp, const FmRectangle* r, FmRectangle* out);
struct FmTmRect {
  int16_t x, y, width, height;
};
void FmRectangleToTmRect(WPX* wp, const FmRectangle* r, FmTmRect* out);
int FmClipRectangle(WPX* wp, const FmRectangle* a, const FmRectangle* b, FmRectangle* out);
FmRectangle* FmRawClipRectangle(WPX* wp, const FmRectangle* a, const FmRectangle* b);
int FmSubdivideRectangle(WPX* wp, const FmRectangle* r, const FmRectangle* c, FmRectangle* out);
void FmFrameToRectangle(WPX* wp, const FmRect* frameRect, FmRectangle* out);

// The page before this one in the instance's page array, or none.
inline FmPage* FmPrevPage(WPX* wp, const FmPage* page) {
  if (!page || page->pageNum <= 0 || !wp->pages || page->pageNum > wp->numPages) return nullptr;
  return &wp->pages[page->pageNum - 1];
}

// Pages the driver found needing nothing are passed by its walks unread (fmmain):
// whatever may change what the check of a page answers forgets that page.
inline void FmForgetSettledPage(WPX* wp, int index) {
  if (index >= 0 && index < wp->settledCapacity) wp->settledPages[index] = 0;
}
// A page of the instance's array; a copy of one, which the driver never checks,
// is passed over.
inline void FmForgetSettledPageOf(WPX* wp, const FmPage* page) {
  const uintptr_t at = uintptr_t(page) - uintptr_t(wp->pages);
  if (at < uintptr_t(wp->numPages) * sizeof(FmPage)) FmForgetSettledPage(wp, int(at / sizeof(FmPage)));
}
// The page and the one after it, whose start follows from it.
inline void FmForgetSettledPageAndNext(WPX* wp, int index) {
  FmForgetSettledPage(wp, index);
  FmForgetSettledPage(wp, index + 1);
}

// The document's start bead (its settings), or none; it is the first bead but in
// a damaged document.
EdDocumentStartBead* FmDocStartBeadAfterFirst(WPX* wp);
inline EdDocumentStartBead* FmDocStartBead(WPX* wp) {
  if (wp->numBeads > 1 && wp->beads[1]->beadClass == ED_DOCUMENT_START)
    return static_cast<EdDocumentStartBead*>(wp->beads[1]);
  return FmDocStartBeadAfterFirst(wp);
}

// Rect queries on one page.
int FmFirstFlowRectIndex(WPX* wp, const FmPage* page);
inline int FmLastFlowRectIndex(WPX*, const FmPage* p) { return p ? p->numRects - 1 : -1; }
FmRect* FmFirstFlowRect(WPX* wp, FmPage* page);
// Inline: the driver asks it of every page it walks.
inline FmRect* FmLastFlowRect(WPX*, FmPage* p) {
  if (!p || p->numRects <= 0) return nullptr;
  FmRect* r = &p->rects[p->numRects - 1];
  return FmRectKindOf(r) == FM_FLOW_RECT ? r : nullptr;
}
FmRect* FmHeaderRect(WPX* wp, FmPage* page);
FmRect* FmFooterRect(WPX* wp, FmPage* page);
FmRect* FmFirstFootnoteRect(WPX* wp, FmPage* page);
FmRect* FmLastFootnoteRect(WPX* wp, FmPage* page);
FmRect* FmFootnoteRectFromBead(WPX* wp, FmPage* page, int bead);
FmRect* FmEndDocFootnoteRectFromBead(WPX* wp, FmPage* page, int bead);
FmRect* FmLastEndDocFootnoteRect(WPX* wp, FmPage* page);
FmRect* FmContFootnoteRect(WPX* wp, FmPage* page, int bead);
FmRect* FmContEndDocFootnoteRect(WPX* wp, FmPage* page, FmRect* rect);
FmRect* FmFootnoteBarRect(WPX* wp, FmPage* page, int barKind);
FmRect* FmFrameRectFromBead(WPX* wp, FmPage* page, int bead);
// The size the frame holding bead got when laid out, formatting pages in order as
// far as needed: 1 with the frame rect's width and height, 0 (and 0 x 0) when the
// bead is in no frame or no page holds its rect.
int FmActualFrameSize(WPX* wp, int bead, int32_t* width, int32_t* height);
FmRect* FmLastMainFlowFrameRect(WPX* wp, FmPage* page);
int FmFootnoteInFlowRect(WPX* wp, FmPage* page, int bead);
int FmFootnoteEnded(WPX* wp, const FmRect* rect);
// Whether a rect took any material: a note's rect may start and end in one bead.
inline bool FmRectTookMaterial(const FmRect& r) { return r.start.bead != r.end.bead || r.start.offset != r.end.offset; }
// The index of a child in its parent's array.
inline int FmRectIndex(const FmRect* r) { return r && r->page ? int(r - r->page->rects) : -1; }
inline int FmURectIndex(const FmURect* u) { return u && u->rect ? int(u - u->rect->urects) : -1; }
inline int FmLineIndex(const FmLine* l) { return l && l->urect ? int(l - l->urect->lines) : -1; }
