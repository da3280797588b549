// Another graphic's colour map or pages brought into a document.
#include <cstdint>

#include "cmaps.h"
#include "colorvalid.h"
#include "gecmds.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geedit.h"
#include "gehooks.h"
#include "gepage.h"
#include "getemplate.h"

namespace {

constexpr int kUndoPageInsert = 32;
constexpr int kPokeColormap = 10211, kPokePages = 10219;

}  // namespace

int grLoadCmap(GE* source, GE* target) {
  // A missing or empty map on either side returns 0, the same value as a completed copy, so
  // callers cannot tell the two apart.
  if (!source || !target || source->cmapCount < 1 || !source->cmaps || target->cmapCount < 1 || !target->cmaps)
    return 0;
  setUndo(target, kUndoColormap, 1);
  // The undo copy must be taken before copyCmap overwrites the target's first map; afterwards the
  // old colours are gone.
  copyCmapToUndoList(target, 0, &target->cmaps[0]);
  copyCmap(target, &source->cmaps[0], &target->cmaps[0]);
  // Things that named colours past the new map's end take ones it has.
  geValidateColors(target);
  if (target->shell) {
    geHooks().loadColormapIntoRibbon(target);
    gePokeDialogs(target, kPokeColormap, nullptr);
  }
  return 0;
}

int grMergeFiles(GE* source, GE* target) {
  if (!source || !target || !source->tmpl || !target->tmpl) return 0;
  setUndo(target, kUndoPageInsert, 1);
  for (int i = 0; i < source->pageCount; i++) {
    // The count before the insert is the new page's index: with 3 pages, inserting after page 2
    // puts the new one at 3. The page pointer is fetched after the insert because the array may
    // have moved. A failed insert ends the loop but keeps the pages already merged.
    const int at = target->pageCount;
    if (gInsertPage(target, at - 1, 0, 0) != 0) break;
    Page* into = &target->pages[at];
    grCopyLayoutInfo(source, &source->pages[i], target, into);
    grMergePage(source, &source->pages[i], target, into, 1);
    addPositionToUndoList(target, at);
  }
  gLoadPage(target, target->curPage);
  if (target->shell) {
    doPicture(target, 1);
    gePokeDialogs(target, kPokePages, nullptr);
  }
  gr_set_doc_modify_flag(target);
  statMsg(target, 0, 0);
  return 0;
}
