#include "gepage.h"

#include <algorithm>
#include <vector>

#include "cvtpage.h"
#include "cvtutl2.h"
#include "chart.h"
#include "gedoc.h"
#include "gemarks.h"
#include "kvtaskmem.h"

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

namespace {

// A member of a page copied whole; a chart's placeholder takes a chart of its own,
// any other placeholder's copy names none, and a chart part on its own stops being one.
thing* copyMember(GE* ge, const thing* t) {
  if (!t) return nullptr;
  thing* copy = tCopy(ge, t, 1, 1, 0, 1);
  if (!copy) return nullptr;
  if (TemplateData* td = gePlaceholder(copy)) {
    const thing* part = gePlaceholder(t)->part;
    const bool chart = t->chartRef > 0 && part && (part->flags[2] & F2_CHART_PART);
    copy->chartRef = chart ? grDuplicateChart(ge, t->chartRef) : 0;
    if (chart && td->part) td->part->chartRef = copy->chartRef;
  } else if (copy->flags[2] & F2_CHART_PART) {
    clearChartFlags(ge, copy);
  }
  return copy;
}

}  // namespace

void geCopyPage(GE* ge, const Page* source, Page* destination) {
  *destination = *source;
  destination->layers = nullptr;
  destination->layerCount = 0;
  geCopyLayerInfo(ge, source, destination);
  destination->extraData = nullptr;
  destination->extraCount = 0;
  destination->notes = source->notes ? tCopy(ge, source->notes, 1, 1, 0, 1) : nullptr;
  // The rest of what the page owns is copied too, so that releasing either page
  // leaves the other whole.
  destination->background = source->background ? tCopy(ge, source->background, 1, 1, 0, 1) : nullptr;
  destination->layoutGroup = source->layoutGroup ? tCopy(ge, source->layoutGroup, 1, 1, 0, 1) : nullptr;
  destination->scheme.custom = static_cast<int32_t*>(TaskCopy(ge->pid, source->scheme.custom));
  destination->outline = static_cast<uint16_t*>(TaskCopy(ge->pid, source->outline));
  for (int i = 0; i < 2; i++) destination->buffers[i] = TaskCopy(ge->pid, source->buffers[i]);
  if (source->hdrFtrPage) {
    destination->hdrFtrPage = static_cast<HdrFtrPage*>(gloc(ge, sizeof(HdrFtrPage)));
    if (destination->hdrFtrPage) copyUndoHdrFtrPage(ge, source->hdrFtrPage, destination->hdrFtrPage);
  }
  destination->group.data = nullptr;
  makeData(ge, &destination->group, GROUP);
  const GroupData* from = geMembers(&source->group);
  GroupData* to = geMembers(&destination->group);
  if (!from || !to || from->count <= 0) return;
  to->members = static_cast<thing**>(gloc(ge, sizeof(thing*) * size_t(from->count)));
  if (!to->members) return;
  to->count = from->count;
  for (int i = 0; i < from->count; i++) to->members[i] = copyMember(ge, from->members[i]);
}

int geCopyInsertPage(GE* ge, int page, int undo) {
  if (page < 0 || page >= ge->pageCount) return -1;
  auto* pages = static_cast<Page*>(regloc(ge, ge->pages, sizeof(Page) * size_t(ge->pageCount + 1)));
  if (!pages) return -1;
  ge->pages = pages;
  std::move_backward(pages + page + 1, pages + ge->pageCount, pages + ge->pageCount + 1);
  ge->pageCount++;
  geCopyPage(ge, &pages[page], &pages[page + 1]);
  if (undo) addPositionToUndoList(ge, page + 1);
  if (ge->curPage > page) ge->curPage++;
  grLoadThinglist(ge);
  return 0;
}

int gDeletePage(GE* ge, int index, int force, int, int) {
  if (index < 0 || index >= ge->pageCount) return 0;
  Page* pages = ge->pages;
  if (!force && !emptyPage(pages[index])) return 1;
  gClearPage(ge, &pages[index], 1);
  if (ge->pageCount == 1) {
    gInitPage(ge, &pages[0]);
  } else {
    std::move(pages + index + 1, pages + ge->pageCount, pages + index);
    ge->pageCount--;
    if (ge->curPage > index || ge->curPage >= ge->pageCount) ge->curPage = std::max(0, ge->curPage - 1);
  }
  ge->nextPage = ge->curPage + 1 < ge->pageCount ? ge->curPage + 1 : 0;
  grLoadThinglist(ge);
  return 0;
}

void grUpdatePagelist(GE* ge) {
  if (ge->docKind != 2 || ge->presView != 3) {
    // Out of the sorter its list goes: the view shows the pages' own lists again.
    if (!ge->viewList) return;
    if (const GroupData* g = geMembers(&ge->viewList->group))
      for (int i = 0; i < g->count; i++)
        if (g->members[i] && (g->members[i]->flags[0] & F0_SELECTED)) updateMarkCounts(ge, g->members[i], 0);
    gFreeViewList(ge);
    grLoadThinglist(ge);
    return;
  }
  Pagelist* list = ge->viewList;
  if (!list) {
    list = static_cast<Pagelist*>(gloc(ge, sizeof(Pagelist)));
    if (!list) return;
    *list = Pagelist{};
    list->columns = 4;
    list->hGap = list->vGap = 500;
    list->group.kind = GROUP;
    list->group.attr = ge->curAttr;
    ge->viewList = list;
  }
  std::vector<bool> marked;  // a slide's mark stays with its place in the list
  if (GroupData* old = geMembers(&list->group)) {
    for (int i = 0; i < old->count; i++) {
      thing* t = old->members[i];
      marked.push_back(t && (t->flags[0] & F0_SELECTED));
      if (marked.back()) updateMarkCounts(ge, t, 0);
      disposeThing(ge, t, 1);
    }
    gfree(ge, old->members);
    old->members = nullptr;
    old->count = 0;
  } else {
    makeData(ge, &list->group, GROUP);
  }
  GroupData* g = geMembers(&list->group);
  if (!g || ge->pageCount <= 0) return;
  // A cell holds the page at a quarter of its size.
  const GePrintInfo& p = ge->printInfo;
  if (list->cellWidth <= 0) list->cellWidth = std::max(1, p.pageWidth / 4);
  if (list->cellHeight <= 0) list->cellHeight = std::max(1, p.pageHeight / 4);
  list->columns = std::max(1, list->columns);
  list->rows = (ge->pageCount + list->columns - 1) / list->columns;
  g->members = static_cast<thing**>(gloc(ge, sizeof(thing*) * size_t(ge->pageCount)));
  if (!g->members) return;
  for (int i = 0; i < ge->pageCount; i++) {
    thing* t = makeThing(ge, INSET, &ge->curAttr);
    if (!t) break;
    auto* d = static_cast<InsetData*>(t->data);
    const int32_t x = ge->pageOriginX + list->hGap + (i % list->columns) * (list->cellWidth + list->hGap);
    const int32_t y = ge->pageOriginY + list->vGap + (i / list->columns) * (list->cellHeight + list->vGap);
    d->area = {x, y, x + list->cellWidth, y + list->cellHeight};
    d->flags = 3 << 6;
    d->index = i;
    calcExtents(ge, t);
    g->members[g->count++] = t;
    if (size_t(i) < marked.size() && marked[i]) {
      t->flags[0] |= F0_SELECTED;
      updateMarkCounts(ge, t, 1);
    }
  }
  ge->paintList = &list->group;
}
