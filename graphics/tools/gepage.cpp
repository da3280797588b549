// The page table of a document: pages made, copied, inserted, deleted and visited,
// empty pages at the end dropped when the user leaves them, and the slide sorter's
// grid of miniatures with the reordering of slides dragged in it. Page changes clear
// the undo step except those that make a page, whose insert step stays undoable.
#include "gepage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "chart.h"
#include "cvtpage.h"
#include "cvtutl2.h"
#include "gedocflags.h"
#include "gedoc.h"
#include "gewindowhooks.h"
#include "gedraw.h"
#include "geshapeedit.h"
#include "gelayers.h"
#include "gemarks.h"
#include "geoutline.h"
#include "gecreate.h"
#include "geprint.h"
#include "geselcount.h"
#include "getemplate.h"
#include "getextedit.h"
#include "getools.h"
#include "kvmsgcat.h"
#include "kvtaskmem.h"

namespace {

constexpr int kUndoPageInsert = 32, kUndoPageDelete = 33, kUndoDataChange = 4;
constexpr int kPokePageChanged = 10219;
constexpr int kDefaultLayerMessage = 23614;
constexpr int kSorterView = 3, kOutlineView = 5, kNotesView = 7;
constexpr int32_t kSorterGap = 500;

bool presentation(const GE* ge) { return ge->docKind == 2; }
bool inSorter(const GE* ge) { return presentation(ge) && ge->presView == kSorterView; }

std::string defaultLayerName() {
  char text[256];
  getStr(kDefaultLayerMessage, text, sizeof text);
  return text;
}

// A layer without a name matches nothing, not even an empty name.
bool layerNamed(const GeLayer& l, const std::string& name) { return l.name && name == l.name; }

// A member that leaves a page empty: nothing, a thing on a template layer, or a
// placeholder that was never filled.
bool untouched(const Page& page, const thing* t) {
  // An empty slot in a member list holds nothing, so it does not keep a page from being dropped.
  if (!t) return true;
  // The layer index is checked against the table first, because a page may have no table, and then
  // layerCount is 0 and the thing is judged by its kind instead.
  if (t->layer >= 0 && t->layer < page.layerCount && (page.layers[t->layer].flags & kLayerTemplate)) return true;
  if (t->kind != TEMPLATE) return false;
  const auto* d = static_cast<const TemplateData*>(t->data);
  // A placeholder without its data record is not counted as untouched, so its page is kept.
  return d && !(d->flags & 0x01) && !d->part;
}

// A null group, or one without member data, counts as untouched. This lets is_empty_page pass in
// page->notes without asking whether the page has notes.
bool membersUntouched(const Page& page, const thing* group) {
  const GroupData* g = group ? geMembers(group) : nullptr;
  for (int i = 0; g && i < g->count; i++)
    if (!untouched(page, g->members[i])) return false;
  return true;
}

void tellDialogs(GE* ge) { gePokeDialogs(ge, kPokePageChanged, nullptr); }

// Makes a page current without unmarking or redrawing. curPage must be set before grLoadThinglist,
// which loads the list of the page that curPage names. The index is not clamped here, so callers
// pass one in range. nextPage wraps round: with 3 pages, index 2 gives 0.
void setLoaded(GE* ge, int index) {
  ge->curPage = index;
  ge->loadedPageMirror = index;
  ge->loadedCountMirror = ge->pageCount;
  grLoadThinglist(ge);
  ge->nextPage = index + 1 < ge->pageCount ? index + 1 : 0;
  if (index >= 0 && index < ge->pageCount) ge->curLayer = ge->pages[index].curLayer;
}

// A page change ends editing first and reloads the colour ribbon when the schemes of
// the two pages differ.
void changePage(GE* ge, int index, void (*between)(GE*, int), int arg) {
  // The marks belong to the page that curPage still names, so they come down before setLoaded
  // changes it.
  gUnmarkPage(ge);
  const ColorScheme* before = getColorScheme(ge);
  // The old scheme is kept by value, since the callback may drop pages and setLoaded changes the
  // current page before the comparison below is made.
  ColorScheme old{};
  if (before) old = *before;
  // The callback runs while the old page is still current and may shrink the page table, which is
  // why the index is clamped after it.
  if (between) between(ge, arg);
  // An index past the end lands on the last page: 7 in a document of 5 pages gives 4. The inner
  // max keeps the upper bound from going below the lower one when there are no pages.
  setLoaded(ge, std::clamp(index, 0, std::max(0, ge->pageCount - 1)));
  const ColorScheme* after = getColorScheme(ge);
  // The ribbon is reloaded when exactly one of the two schemes exists, or when both exist and
  // ge_compare_scheme returns 0. With neither, nothing is reloaded.
  if (ge->shell && (!before) != (!after || (before && after && !ge_compare_scheme(ge, &old, after))))
    geWindowHooks().loadColormapIntoRibbon(ge);
  // A command's message on the page left behind makes way for the new page's status.
  if (ge->viewFlags & kGeViewCallerText) textMsg(ge, nullptr);
  gRedrawPage(ge);
  tellDialogs(ge);
}

}  // namespace

// Decides whether a page may be dropped without asking, so each doubtful case answers 0. The cheap
// tests on the page record come before the walk through its things. Things on template layers do
// not count as content, so masters placed by geInitTemplatePageInfo on such a layer leave a page
// empty.
int is_empty_page(GE* ge, const Page* page) {
  if (!page) return 0;
  if (!membersUntouched(*page, page->notes)) return 0;
  if (page->extraData) return 0;
  // A page with no layer table skips both layer tests, because gInitPage leaves new pages on the
  // default layer without one.
  if (page->layerCount >= 1) {
    const GeLayer& l = page->layers[0];
    // The first layer must still have its plain state: printable, and not hidden, locked or a
    // template layer. A changed flag counts as the user's work.
    if ((l.flags & (kLayerHidden | kLayerLocked | kLayerTemplate)) || !(l.flags & kLayerPrintable)) return 0;
    if (!layerNamed(l, defaultLayerName())) return 0;
  }
  if (page->layerCount >= 2) {
    const GeLayer& l = page->layers[1];
    const uint32_t want = kLayerLocked | kLayerPrintable | kLayerTemplate;
    // Masking with the wanted flags plus hidden and comparing with the wanted flags tests both at
    // once: the three must be set and hidden must be clear.
    if ((l.flags & (want | kLayerHidden)) != want || !layerNamed(l, "TEMPLATE")) return 0;
  }
  if (page->layerCount > 2) return 0;
  // These are the first two layout ids that geInitTemplatePageInfo gives a new slide. The two
  // places must agree, or fresh slides would no longer count as empty.
  if (presentation(ge) && (page->layoutId[0] != 1 || page->layoutId[1] != 2)) return 0;
  return membersUntouched(*page, &page->group) ? 1 : 0;
}

int get_page_info_from_ge(GE* ge) {
  if (ge->curPage < 0 || ge->curPage >= ge->pageCount) return 0;
  return is_empty_page(ge, &ge->pages[ge->curPage]);
}

void gInitPage(GE* ge, Page* page, int withNotes) {
  // A page without a layer table shows and writes the default layer; the table is made
  // when a layer is first named.
  cvtInitPage(ge, nullptr, page, &ge->curAttr, withNotes);
  page->curLayer = 0;
  // Three transition values and eleven extras are copied from the document's defaults, the extras
  // starting at the page's audio field, so these counts depend on the layout of Page.
  std::copy(ge->defTransition, ge->defTransition + 3, page->slideStyle);
  std::copy(ge->defPageExtras, ge->defPageExtras + 11, page->audio);
  page->audioLevel = 50;
}

void gLoadPage(GE* ge, int index) { setLoaded(ge, index); }

void geInitTemplatePageInfo(GE* ge, int index) {
  // The first page is left alone, and so is the whole call when the document has no template.
  if (index <= 0 || index >= ge->pageCount || !ge->tmpl) return;
  Page& page = ge->pages[index];
  grSetTemplatePage(ge, ge->tmpl, &page);
  page.layoutId[0] = 1;  // "basic page": two bulleted lists, two clip-art slots
  page.layoutId[1] = page.layoutId[2] = 2;
  page.layoutId[3] = page.layoutId[4] = 3;
  const int saved = ge->curPage;
  // The page is made current for a moment so that the thing list and the new masters belong to it.
  // Both curPage and the list are put back afterwards, so the caller's current page does not
  // change.
  ge->curPage = index;
  grLoadThinglist(ge);
  grCreateTemplateMasters(ge, index, 1, 1);
  ge->curPage = saved;
  grLoadThinglist(ge);
}

int gInsertPage(GE* ge, int after, int undo, int withTemplate) {
  // Clamping lets callers pass -1 to insert in front, and a number past the end to append.
  const int at = std::clamp(after + 1, 0, ge->pageCount);
  auto* pages = static_cast<Page*>(regloc(ge, ge->pages, sizeof(Page) * size_t(ge->pageCount + 1)));
  if (!pages) return -1;
  // The table may have moved, so Page pointers taken before this call must not be used after it.
  // When the allocation fails, the function leaves ge->pages and the count as they were.
  ge->pages = pages;
  if (undo) {
    setUndo(ge, kUndoPageInsert, 1);
    addPositionToUndoList(ge, at);
  }
  // The ranges overlap, so the records are moved from the end backwards. With 4 pages and at = 2,
  // page 3 goes to slot 4 and then page 2 to slot 3, which frees slot 2.
  std::move_backward(pages + at, pages + ge->pageCount, pages + ge->pageCount + 1);
  ge->pageCount++;
  // The current page keeps its identity when it moves up: inserting at 2 while page 2 is current
  // makes it page 3. The first page of an empty document is excepted, otherwise curPage would
  // become 1 with one page in the table.
  if (ge->curPage >= at && ge->pageCount > 1) ge->curPage++;
  gInitPage(ge, &pages[at], 1);
  grLoadThinglist(ge);
  if (withTemplate) geInitTemplatePageInfo(ge, at);
  return 0;
}

int gAppendPage(GE* ge) {
  const int index = ge->pageCount;
  if (gInsertPage(ge, index - 1, 1, 1) != 0) return -1;
  // This switches pages without taking down the old page's marks. A caller that needs that, such
  // as gNextPage, must restore the old page first and go through changePage.
  setLoaded(ge, index);
  return index;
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
    // A chart is duplicated when the source has a positive chart reference and its part is flagged
    // as a chart part. In other cases the copy's reference becomes 0, so two placeholders never
    // share one chart through it.
    const bool chart = t->chartRef > 0 && part && (part->flags[2] & F2_CHART_PART);
    copy->chartRef = chart ? grDuplicateChart(ge, t->chartRef) : 0;
    // The part inside the placeholder must name the same new chart as the placeholder itself.
    if (chart && td->part) td->part->chartRef = copy->chartRef;
  } else if (copy->flags[2] & F2_CHART_PART) {
    clearChartFlags(ge, copy);
  }
  return copy;
}

}  // namespace

void geCopyPage(GE* ge, const Page* source, Page* destination) {
  *destination = *source;
  // The whole record was just copied, so its pointers still name the source's blocks. Each is
  // replaced or cleared from here on, starting with the layer table, before geCopyLayerInfo fills
  // in a new one.
  destination->layers = nullptr;
  destination->layerCount = 0;
  geCopyLayerInfo(ge, source, destination);
  // The extra block is not duplicated. Clearing the pointer keeps two pages from owning the same
  // block.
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
  // The pointer is cleared before makeData so that the new group gets data of its own and the
  // source's member list is left alone.
  destination->group.data = nullptr;
  makeData(ge, &destination->group, GROUP);
  const GroupData* from = geMembers(&source->group);
  GroupData* to = geMembers(&destination->group);
  if (!from || !to || from->count <= 0) return;
  to->members = static_cast<thing**>(gloc(ge, sizeof(thing*) * size_t(from->count)));
  if (!to->members) return;
  // The count is set once the array exists, so a failed allocation does not leave a count without
  // members behind it.
  to->count = from->count;
  for (int i = 0; i < from->count; i++) to->members[i] = copyMember(ge, from->members[i]);
}

int geCopyInsertPage(GE* ge, int page, int undo) {
  if (page < 0 || page >= ge->pageCount) return -1;
  auto* pages = static_cast<Page*>(regloc(ge, ge->pages, sizeof(Page) * size_t(ge->pageCount + 1)));
  if (!pages) return -1;
  ge->pages = pages;
  // The source page stays in its slot and the pages behind it move up, so the copy can be made
  // from the table after it has grown.
  std::move_backward(pages + page + 1, pages + ge->pageCount, pages + ge->pageCount + 1);
  ge->pageCount++;
  geCopyPage(ge, &pages[page], &pages[page + 1]);
  // This adds a position to a step that must already be open. Unlike gInsertPage, the function
  // does not call setUndo itself, so the caller does, as gDuplicatePage shows.
  if (undo) addPositionToUndoList(ge, page + 1);
  if (ge->curPage > page) ge->curPage++;
  grLoadThinglist(ge);
  return 0;
}

int gDeletePage(GE* ge, int index, int force, int redraw, int undo) {
  if (index < 0 || index >= ge->pageCount || ge->pageCount <= 1) return 0;
  Page* pages = ge->pages;
  // Refusal is reported as 1, while an index out of range or a last remaining page gives 0 above.
  // A return of 0 therefore does not prove that a page went.
  if (!force && !is_empty_page(ge, &pages[index])) return 1;
  if (redraw) gUnmarkPage(ge);
  // Noted now, because curPage is adjusted before the redraw test at the end.
  const bool wasCurrent = index == ge->curPage;
  if (undo) {
    // The undo step keeps what the page held; the emptied record is released below.
    setUndo(ge, kUndoPageDelete, 1);
    // The page must reach the undo step before gClearPage empties its record.
    addPageToUndoList(ge, index, &pages[index]);
  }
  gClearPage(ge, &pages[index], 1);
  std::move(pages + index + 1, pages + ge->pageCount, pages + index);
  ge->pageCount--;
  // If shrinking fails, the larger block stays in use and pageCount alone marks the end.
  if (auto* shrunk = static_cast<Page*>(regloc(ge, pages, sizeof(Page) * size_t(ge->pageCount)))) ge->pages = shrunk;
  // With page 3 current, deleting page 1 makes it page 2. When the current page is deleted, its
  // successor takes over the slot, or the new last page if there was none: deleting page 4 of 5
  // leads to page 3.
  if (ge->curPage > index) ge->curPage--;
  setLoaded(ge, std::min(ge->curPage, ge->pageCount - 1));
  if (wasCurrent && redraw) gRedrawPage(ge);
  return 0;
}

void gDeleteTrailingPages(GE* ge, int keep) {
  bool gone = false;
  // Stops at the first page from the end that has content, and page 0 is never dropped. With 6
  // pages, keep = 2, page 3 filled and pages 4 and 5 empty, two pages go and 4 remain.
  while (ge->pageCount >= 2 && ge->pageCount - 1 > keep && is_empty_page(ge, &ge->pages[ge->pageCount - 1])) {
    gClearPage(ge, &ge->pages[ge->pageCount - 1], 1);
    ge->pageCount--;
    gone = true;
  }
  if (!gone) return;
  // The table is shrunk once after the loop, and the current page is reloaded because it may have
  // been among those dropped.
  if (auto* shrunk = static_cast<Page*>(regloc(ge, ge->pages, sizeof(Page) * size_t(ge->pageCount)))) ge->pages = shrunk;
  setLoaded(ge, std::min(ge->curPage, ge->pageCount - 1));
}

void gSetPage(GE* ge, int index) {
  // Flag 0x10 forces a full change even to the page already shown. It is cleared on the next line,
  // so it works for one call.
  if (index == ge->curPage && !(ge->viewFlags & 0x10)) return;
  ge->viewFlags &= uint8_t(~0x10);
  // The target serves as the page to keep, so the callback cannot drop the page being visited,
  // though it may drop the one being left.
  changePage(ge, index, gDeleteTrailingPages, index);
  setUndo(ge, 0, 0);
}

void gNextPage(GE* ge) {
  // The old undo step is cleared before the append. Clearing it afterwards would throw away the
  // insert step that gAppendPage makes.
  setUndo(ge, 0, 0);
  if (ge->curPage >= ge->pageCount - 1) {
    const int saved = ge->curPage;
    if (gAppendPage(ge) < 0) return;
    ge->curPage = saved;  // the page change below leaves the old page properly
    grLoadThinglist(ge);
  }
  changePage(ge, ge->curPage + 1, nullptr, 0);
}

void gPrevPage(GE* ge) {
  if (ge->curPage <= 0) return;
  const int to = ge->curPage - 1;
  // The change comes first and the empty pages go after it, when the target is already current and
  // the page left behind can be dropped.
  changePage(ge, to, nullptr, 0);
  gDeleteTrailingPages(ge, to);
  setUndo(ge, 0, 0);
}

void gInsertNextPage(GE* ge) {
  if (inSorter(ge)) {
    // After the marked slides, else after the last one.
    int after = ge->pageCount - 1;
    if (const GroupData* g = ge->viewList ? geMembers(&ge->viewList->group) : nullptr) {
      // The scan runs backwards, so the last marked slide decides. With slides 1 and 3 marked, the
      // new one becomes slide 4.
      for (int i = g->count - 1; i >= 0; i--) {
        const thing* t = g->members[i];
        if (t && (t->flags[0] & F0_SELECTED)) {
          after = static_cast<const InsetData*>(t->data)->index;
          break;
        }
      }
    }
    // Marks are passed to a rebuilt grid by slot number. Left in place, they could end up on
    // different slides once the new page has shifted the rest.
    unMarkAll(ge);
    if (gInsertPage(ge, after, 1, 1) != 0) return;
    setLoaded(ge, after + 1);
    grUpdatePagelist(ge);
    grSavePageInfo(ge);
    if (ge->shell) geWindowHooks().newScrollBars(ge, 1, 1);
    // The list is fetched again, because grUpdatePagelist has replaced it and released the old
    // one.
    if (const GroupData* g = ge->viewList ? geMembers(&ge->viewList->group) : nullptr)
      if (after + 1 < g->count && g->members[after + 1]) markPart(ge, g->members[after + 1], 1, 0);
    drawScreen(ge);
    return;
  }
  const int after = ge->curPage;
  if (gInsertPage(ge, after, 1, 1) != 0) return;
  // The insertion lies behind the current page, so curPage still names the old page and changePage
  // can unmark it before moving on.
  changePage(ge, after + 1, nullptr, 0);
}

void gDuplicatePage(GE* ge, int index) {
  if (index < 0 || index >= ge->pageCount) return;
  // The step is opened before the copy, since geCopyInsertPage merely adds its position to it.
  setUndo(ge, kUndoPageInsert, 1);
  if (geCopyInsertPage(ge, index, 1) != 0) return;
  changePage(ge, index + 1, nullptr, 0);
}

void gResetPage(GE* ge) {
  gUnmarkPage(ge);
  gDeleteTrailingPages(ge, ge->curPage);
  setLoaded(ge, std::clamp(ge->curPage, 0, std::max(0, ge->pageCount - 1)));
  setUndo(ge, 0, 0);
}

void gUnmarkPage(GE* ge) {
  // Text and polygon editing end before the member list is fetched, so the loop below works on the
  // list as those calls leave it.
  terminateTextEdit(ge);
  doPoly(ge, 4);
  if (ge->curPage < 0 || ge->curPage >= ge->pageCount) return;
  const GroupData* g = geMembers(&ge->pages[ge->curPage].group);
  for (int i = 0; g && i < g->count; i++)
    if (g->members[i] && (g->members[i]->flags[0] & F0_SELECTED)) markPart(ge, g->members[i], 1, 0);
}

void gRedrawPage(GE* ge) {
  clearMarkCounter(ge);
  if (ge->tool == 1 || ge->tool == 13) ge->tool = 0;  // text tools go back to the pointer
  // Without a shell there is no window to update, but the mark counts and the tool have been reset
  // by then.
  if (!ge->shell) return;
  geWindowHooks().newScrollBars(ge, 0, 1);
  drawScreen(ge);
  // The page bar shows the page now shown, and a remote client is told of it.
  geWindowHooks().update_page_info(ge);
  geWindowHooks().gePackagePageInfoForJava(ge);
}

Pagelist* gCreatePagelist(GE* ge, thing* previous) {
  auto* list = static_cast<Pagelist*>(gloc(ge, sizeof(Pagelist)));
  if (!list) return nullptr;
  *list = Pagelist{};
  // While the template holds parked slides, the grid counts those instead of ge->pages.
  const int n = ge->tmpl && ge->tmpl->pageCount > 0 ? ge->tmpl->pageCount : ge->pageCount;
  const GePrintInfo& p = ge->printInfo;
  const int32_t cellWidth = (p.pageWidth - p.margins[0] - p.margins[2]) / 3;
  const int32_t cellHeight = (p.pageHeight - p.margins[1] - p.margins[3]) / 3;
  // Turns the window's pixel width into document units: 800 pixels at zoomX 100 give 8000. With
  // miniatures 2000 wide, (8000 - 250) / 2500 then gives 3 columns.
  const int32_t window = int32_t(1000.0 / std::max(1, ge->zoomX) * (ge->winRect[2] - ge->winRect[0]));
  // A window narrower than one miniature and its margins still shows one column.
  const int columns = std::max(1, (window - 250) / std::max(1, cellWidth + kSorterGap));
  // One row is added to the full ones: 7 slides in 3 columns give 3 rows, and 6 slides also give
  // 3.
  list->rows = n / columns + 1;
  list->columns = columns;
  list->hGap = list->vGap = kSorterGap;
  list->cellWidth = cellWidth;
  list->cellHeight = cellHeight;
  list->group.kind = GROUP;
  list->group.attr = ge->curAttr;
  makeData(ge, &list->group, GROUP);
  GroupData* g = geMembers(&list->group);
  const GroupData* old = previous ? geMembers(previous) : nullptr;
  // Without slides or memory for the members, the list is returned with an empty group, so callers
  // must not assume one miniature per slide.
  if (!g || n <= 0) return list;
  g->members = static_cast<thing**>(gloc(ge, sizeof(thing*) * size_t(n)));
  if (!g->members) return list;
  for (int i = 0; i < n; i++) {
    thing* t = makeThing(ge, INSET, &ge->curAttr);
    if (!t) break;
    auto* d = static_cast<InsetData*>(t->data);
    // Slots fill row by row. In 3 columns slot 4 stands in column 1 of row 1, counted from 0.
    // placeMiniature uses the same formula, and the two must stay in step.
    const int32_t x = ge->pageOriginX + kSorterGap + (i % columns) * (cellWidth + kSorterGap);
    const int32_t y = ge->pageOriginY + kSorterGap + (i / columns) * (cellHeight + kSorterGap);
    d->area = {x, y, x + cellWidth - 1, y + cellHeight - 1};
    d->flags = 3 << 6;
    d->index = i;
    // The flag bytes carry the marks over by slot. The mark counts are not touched here;
    // grLoadPagelist settles them.
    if (old && i < old->count && old->members[i]) std::memcpy(t->flags, old->members[i]->flags, 4);
    calcExtents(ge, t);
    g->members[g->count++] = t;
  }
  calcExtents(ge, &list->group);
  return list;
}

namespace {

// The group is embedded in the list, so its data is freed but not the group itself. Members go
// first, then their array, then the group data and finally the list that holds the pointers.
void freeList(GE* ge, Pagelist* list) {
  if (!list) return;
  if (GroupData* g = geMembers(&list->group)) {
    for (int i = 0; i < g->count; i++) disposeThing(ge, g->members[i], 1);
    gfree(ge, g->members);
  }
  gfree(ge, list->group.data);
  gfree(ge, list);
}

void placeMiniature(GE* ge, const Pagelist& l, thing* t, int k) {
  auto* d = static_cast<InsetData*>(t->data);
  // The index is how a miniature names its page, so it must change together with the position.
  d->index = k;
  const int32_t x = (k % l.columns) * (l.hGap + l.cellWidth) + l.hGap + ge->pageOriginX;
  const int32_t y = (k / l.columns) * (l.vGap + l.cellHeight) + l.vGap + ge->pageOriginY;
  d->area = {x, y, x + l.cellWidth - 1, y + l.cellHeight - 1};
  calcExtents(ge, t);
}

}  // namespace

void grPageSort(GE* ge) {
  Pagelist* list = ge->viewList;
  // The drop index names a gap between slides, so pageCount itself is valid and means behind the
  // last one.
  if (!inSorter(ge) || !list || list->dropIndex < 0 || list->dropIndex > ge->pageCount) return;
  GroupData* g = geMembers(&list->group);
  if (!g) return;
  setUndo(ge, kUndoDataChange, 1);
  const int d = list->dropIndex;
  const int m = g->count;
  // Each move lengthens the working row by one slot and a miniature moves at most once, so twice
  // the count is enough room. Working on a copy also lets g->members be rewritten while the order
  // is read.
  std::vector<thing*> work(size_t(2 * std::max(m, ge->pageCount) + 1), nullptr);
  std::copy(g->members, g->members + m, work.begin());
  int last = m - 1;  // the last slot in use
  int low = -1, high = -1;
  const auto widen = [&](int i) {
    low = low < 0 ? i : std::min(low, i);
    high = std::max(high, i);
  };
  // A miniature taken from slot j and put at d: the slots from d on move up one.
  const auto moveTo = [&](int j, thing* t) {
    work[size_t(j)] = nullptr;
    for (int i = last; i >= d; i--) work[size_t(i) + 1] = work[size_t(i)];
    last++;
    work[size_t(d)] = t;
  };
  const bool selection = ge->downFlags & kDownMarkedSet;
  if (!selection) {
    thing* t = ge->downThing;
    if (t && !tNotMovable(ge, t)) {
      for (int j = last; j >= 0; j--) {
        if (work[size_t(j)] != t) continue;
        moveTo(j, t);
        // low and high bound the final slots whose miniature changes. For a move from 1 to 4 these
        // are 1 to 3, because the hole in front of the drop point closes.
        if (j < d) low = j, high = d - 1;
        else low = d, high = j;
        break;
      }
    }
  } else {
    std::vector<thing*> moved;
    // Scanning from the end keeps the marked slides in order, since each earlier one is put in
    // front of those already moved. With B and D marked and d = 4, A B C D E becomes A C B D E.
    for (int j = last; j >= 0; j--) {
      thing* t = work[size_t(j)];
      if (!t || !(t->flags[0] & F0_SELECTED) || tNotMovable(ge, t) || j == d) continue;
      // Slides moved towards the front are met again as the scan goes down, and this keeps them
      // from being moved twice.
      if (std::find(moved.begin(), moved.end(), t) != moved.end()) continue;
      widen(j);
      widen(d);
      moveTo(j, t);
      moved.push_back(t);
      if (d < j) j++;  // the scan's place moved up with the slots
    }
  }
  // The pages follow their miniatures.
  auto* pages = static_cast<Page*>(gloc(ge, sizeof(Page) * size_t(ge->pageCount)));
  if (!pages) return;
  ge->stateFlags |= 0x08;
  bool drawn = false;
  int k = 0;
  for (int i = 0; i <= last && k < ge->pageCount; i++) {
    thing* t = work[size_t(i)];
    if (!t) continue;
    // The old page number must be read before placeMiniature overwrites it with the new one.
    const int from = static_cast<InsetData*>(t->data)->index;
    if (from < 0 || from >= ge->pageCount) continue;
    // The records are copied as they are, so what a page owns moves with it and is not duplicated.
    pages[k] = ge->pages[from];
    placeMiniature(ge, *list, t, k);
    g->members[k] = t;
    // When nothing moved, low is still -1 and all the miniatures placed are drawn.
    if (low < 0 || (k >= low && k <= high)) {
      drawPart(ge, t, 0);
      drawn = true;
    }
    k++;
  }
  // The undo step has to get the old table while ge->pages still names it, before the new order
  // takes its place.
  slideSortercopyPageToUndoList(ge, 0, ge->pages);
  // The template may share the page table. Its pointer must then follow, or it would go on naming
  // the old order.
  if (ge->tmpl && ge->tmpl->pageCount > 0 && ge->tmpl->pages == ge->pages) ge->tmpl->pages = pages;
  ge->pages = pages;
  if (drawn)
    doPicture(ge, 0);
  else
    ge->stateFlags &= uint8_t(~0x08);
  if (selection) markLast(ge);
}

void grUpdatePageBackground(GE* ge) {
  const Pagelist* l = ge->viewList;
  if (!inSorter(ge) || !l) return;
  const int32_t stepX = int32_t(ge->zoomX / 1000.0 * (l->cellWidth + l->hGap));
  const int32_t stepY = int32_t(ge->zoomY / 1000.0 * (l->cellHeight + l->vGap));
  GeTransform& x = ge->cvt.xform;
  // Integer division cuts the drag towards zero to whole cells: with a step of 250 pixels, 300
  // becomes 250, 240 becomes 0 and -300 becomes -250. The test on the step avoids a division by
  // zero at very small zooms.
  if (stepX > 0) x.toX = x.fromX + ((x.toX - x.fromX) / stepX) * stepX;
  if (stepY > 0) x.toY = x.fromY + ((x.toY - x.fromY) / stepY) * stepY;
}

void grLoadPagelist(GE* ge) {
  Pagelist* old = ge->viewList;
  if (inSorter(ge)) {
    Pagelist* list = gCreatePagelist(ge, old ? &old->group : nullptr);
    // The old list stays in use when a new one cannot be made.
    if (!list) return;
    if (old) {
      // Marks pass to the new miniatures; the counts follow.
      if (const GroupData* g = geMembers(&old->group))
        for (int i = 0; i < g->count; i++)
          if (g->members[i] && (g->members[i]->flags[0] & F0_SELECTED)) updateMarkCounts(ge, g->members[i], 0);
    }
    if (const GroupData* g = geMembers(&list->group))
      for (int i = 0; i < g->count; i++)
        if (g->members[i]->flags[0] & F0_SELECTED) updateMarkCounts(ge, g->members[i], 1);
    // A pending drop position survives the rebuild of the grid.
    if (old) list->dropIndex = old->dropIndex;
    ge->viewList = list;
    // The paint list changes over when it showed the old grid or there was no grid yet. Another
    // list being painted is left alone. This must be settled before the old list is freed.
    if (!old || ge->paintList == &old->group) ge->paintList = &list->group;
    freeList(ge, old);
    return;
  }
  if (presentation(ge) && ge->presView == kOutlineView) {
    // The outline's list: its text and markers, built again from the slides.
    const bool shown = !old || ge->paintList == &old->group;
    Pagelist* list = gCreateOutlinePagelist(ge, old ? &old->group : nullptr);
    if (!list) return;
    ge->viewList = list;
    if (shown) ge->paintList = &list->group;
    freeList(ge, old);
    return;
  }
  // In the other views the list goes away, and its marked miniatures are first taken out of the
  // mark counts.
  if (!old) return;
  if (const GroupData* g = geMembers(&old->group))
    for (int i = 0; i < g->count; i++)
      if (g->members[i] && (g->members[i]->flags[0] & F0_SELECTED)) updateMarkCounts(ge, g->members[i], 0);
  const bool shown = ge->paintList == &old->group;
  ge->viewList = nullptr;
  freeList(ge, old);
  // Cleared so that it does not point into the freed list. grUpdatePagelist then loads the page's
  // own things.
  if (shown) ge->paintList = nullptr;
}

void grUpdatePagelist(GE* ge) {
  grLoadPagelist(ge);
  if ((inSorter(ge) || (presentation(ge) && ge->presView == kOutlineView)) && ge->viewList)
    ge->paintList = &ge->viewList->group;
  else
    grLoadThinglist(ge);
}

int grGetPageCount(GE* ge) {
  if (presentation(ge) && ge->tmpl && ge->tmpl->pageCount > 0) return ge->tmpl->pageCount;
  return ge->pageCount;
}

int grIsMultiPage(GE* ge) {
  if ((ge->modeFlags & 0x40) || ge->docKind == 1) return 0;
  if (!presentation(ge)) return 1;
  switch (ge->presView) {
    case 2: case 3: case 4: case 5: case 6: case 8: return 0;
    default: return 1;
  }
}

int scaleSelfInset(GE* ge, thing* inset, const int32_t box[4]) {
  const auto* in = static_cast<const InsetData*>(inset->data);
  if (!in || in->index < 0 || in->index >= ge->pageCount) return 0;
  const int savedView = ge->presView;
  // printMiniature runs with the view set to 1, and the real view is restored whether or not it
  // drew something.
  ge->presView = 1;
  const int drawn = printMiniature(ge, inset, box);
  ge->presView = savedView;
  // Handouts and notes pages show the slide without its number.
  if (!drawn || savedView == kNotesView || savedView == 4) return drawn;
  // The slide number stands left of the miniature's bottom-left corner.
  const std::string number = std::to_string(in->index + 1);
  // Numbers are written in the line colour, solid, whatever the current fill.
  ThingAttr attr = ge->curAttr;
  taSet(attr, TA_FILL_FG, 1);
  taSet(attr, TA_FILL_TYPE, 5);
  taSet(attr, TA_FILL_PAT, 1000);
  if (thing* t = tCreateTextbox(ge, 0, 0, 1000, 0, number.c_str(), &attr)) {
    const int32_t w = t->extent.right - t->extent.left, h = t->extent.bottom - t->extent.top;
    // Converts the device corner to document units and puts the number's right edge 60 units left
    // of it. With the corner 100 pixels into the window, zoomX 100, viewX 0 and a number 200 wide,
    // x is 1000 - 200 - 60 = 740.
    const int32_t x = int32_t((box[0] - ge->winRect[0]) * 1000.0 / std::max(1, ge->zoomX)) + ge->viewX - w - 60;
    const int32_t y = int32_t((box[3] - ge->winRect[1]) * 1000.0 / std::max(1, ge->zoomY)) + ge->viewY - h;
    shiftThing(ge, t, x - t->extent.left, y - t->extent.top);
    drawPart(ge, t, 0);
    // The text box exists just for this drawing and joins no page, so it is released here.
    disposeThing(ge, t, 1);
  }
  return 1;
}
