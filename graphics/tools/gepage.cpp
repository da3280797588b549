#include "gepage.h"

#include <algorithm>

#include "cvtpage.h"
#include "cvtutl2.h"
#include "gedoc.h"

constexpr int kUndoPageInsert = 32;

int gAppendPage(GE* ge) {
  const int index = ge->pageCount;
  setUndo(ge, kUndoPageInsert, 0);
  addPositionToUndoList(ge, index);
  if (!cvtAppendPage(ge, nullptr, &ge->defAttr)) return -1;
  Page& page = ge->pages[index];
  std::copy(ge->defTransition, ge->defTransition + 3, page.slideStyle);
  std::copy(ge->defPageExtras, ge->defPageExtras + 11, page.audio);
  return index;
}

namespace {

bool emptyPage(const Page& page) {
  const GroupData* g = geMembers(&page.group);
  return (!g || g->count == 0) && !page.extraData;
}

}  // namespace

void gResetPage(GE* ge) {
  while (ge->pageCount > ge->curPage + 1 && emptyPage(ge->pages[ge->pageCount - 1])) {
    gClearPage(ge, &ge->pages[ge->pageCount - 1], 0);
    ge->pageCount--;
  }
  grLoadThinglist(ge);
  ge->loadedPageMirror = ge->curPage;
  ge->loadedCountMirror = ge->pageCount;
  ge->nextPage = ge->curPage + 1 < ge->pageCount ? ge->curPage + 1 : 0;
  setUndo(ge, 0, 0);
}
