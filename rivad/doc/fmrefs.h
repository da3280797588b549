// What the document model asks of the layout when beads change: moving every
// stored bead reference after an insert or delete, widening the pending re-layout
// range, emptying the layout's caches, and its emulation of the older layout.
#pragma once

#include <malloc.h>

#include <cstring>

#include "fmtypes.h"
#include "kvtaskmem.h"
#include "wpdoc.h"

// After n > 0 beads were inserted at index, or before -n beads ending at index-1
// are deleted, moves the selection ends and the named marks.
void FmShiftBeadRefs(WPX* wp, EdBead* const* inserted, int n, int index);
// The same shift of the bead references in copies of pages (those a remote client
// holds), which are not laid out again for it; and the display's hook that shifts
// its copies with the layout's.
void FmShiftPageRefs(WPX* wp, FmPage* pages, int count, int n, int index, int markers);
extern void (*FmShiftDisplayRefsHook)(WPX* wp, int n, int index, int markers);
// The hook that shifts the layout's copies of the pages on the screen, which quick
// formatting finds the cursor's line in and re-lays by the layout's indexes:
// installed with the first copy.
extern void (*FmShiftScreenCopiesHook)(WPX* wp, int n, int index, int markers);
void FmBeadsChanged(WPX* wp, int first, int last);
void FmClearHeadingRowInfoCache(WPX* wp);
// Quick incremental background formatting: edits tell the layout what they changed
// as they make it, instead of leaving it to the next full pass.
extern bool gIncrementalQuickBackgroundFormat;
// Invalidates the formatted contents of the range; non-zero when something changed.
int FmInvalidateFormatContents(WPX* wp, WpLoc start, WpLoc end);
// Typing of length characters at loc (the location before the edit).
void FmEditFormatContents(WPX* wp, WpLoc loc, int length);
// The display's copies follow the characters replaced inside one bead (removed
// characters at loc replaced by inserted ones).
extern void (*FmEditDisplayContentsHook)(WPX* wp, WpLoc loc, int removed, int inserted);
// Switches the layout's emulation of the older line breaking on or off.
void FmSetEmulate21Mode(WPX* wp, bool on);

// The slot where a bead whose class has text attributes caches its font-table
// index; null for other beads.
uint32_t* FmBeadAttrDexSlot(WPX* wp, int bead);

// The layout's invalidation of its pages by the pending changed range, once a
// layout exists (FmInit installs it).
extern void (*FmInvalidateHook)(WPX* wp);
// Frees the instance's font table; installed when the first table is built.
extern void (*FmFreeFontTableHook)(WPX* wp);
// The display's copy of a page the layout has just laid out, and the dropping of
// every copy when the layout goes: installed by the display, which alone makes
// copies. Without it there is no copy to update (the page's rects are cleaned) and
// none to drop.
extern int (*FmUpdateDisplayCopyHook)(WPX* wp, FmPage* page);
extern void (*FmForgetDisplayPagesHook)(WPX* wp);
// Releases the instance's layout (pages, work items, line cache, font table);
// installed by whatever first builds one of them, so that emptying a document in
// a converter that never laid one out links no formatter.
extern void (*FmReleaseLayoutHook)(WPX* wp);
// Frees an equation bead's tree (and its gobs) when it has one. Only the equation
// code builds trees, and it installs the freeing with the first, so the document
// model and the converters that edit documents link no equation layout.
void EqnFreeBeadTree(WPX* wp, EdEquationBead* bead);
extern void (*EqnFreeBeadTreeHook)(WPX* wp, EdEquationBead* bead);

// Task-heap blocks of the instance's task.
void* FmAlloc(WPX* wp, size_t size);
void* FmResize(WPX* wp, void* block, size_t size);
// The bytes a block from FmAlloc or FmResize can hold.
// Under the heap check the room past the size asked for holds the block's guard
// bytes: then no block has room to grow in place.
inline size_t FmBlockSize(const void* block) {
  return block && !KvTaskMemGuards() ? malloc_usable_size(const_cast<void*>(block)) : 0;
}
// Sets a urect's lines to a block from FmAlloc or FmResize (or none) with the
// room it has.
inline void FmSetURectLines(FmURect* urect, FmLine* lines) {
  urect->lines = lines;
  urect->linesRoom = int32_t(FmBlockSize(lines) / sizeof(FmLine));
}
void FmFreeBlock(WPX* wp, void* block);
// Inline: most of the blocks a gob may own are none, and lines taken from the cache
// ask for each of their gobs.
inline void FmFree(WPX* wp, void* block) {
  if (block) FmFreeBlock(wp, block);
}
char* FmStrdup(WPX* wp, const char* text);
// Inline: the converters' layout reaches it through the references, which must
// not pull the editor's page release (and its display) in with this file.
inline void FmForgetSettledPages(WPX* wp) {
  if (wp->settledPages) std::memset(wp->settledPages, 0, size_t(wp->settledCapacity) * sizeof(int32_t));
}
