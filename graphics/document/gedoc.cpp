// The document's memory, its hand-over to another task, the status line and the
// look-ups of its current page. Every block of a graphic comes from the heap of
// the task that owns it (`pid`); blocks the document adopted from other tasks keep
// their owner until they are grown or the document is handed over.
#include "gedoc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "chart.h"
#include "cmaps.h"
#include "gehooks.h"
#include "kvgrhost.h"
#include "kvtaskmem.h"
#include "ofruntime.h"
#include "xlt.h"

// Ties allocation, growth and release to the task in ge->pid; the hand-over therefore walks the
// document block by block and switches pid only near its end. A status message is chosen from the
// caller's text, the editing modes, the stored status text or the view, in that order. Undo steps
// are nodes in one array that may move whenever it grows. A node holds either the thing itself or
// a copy, with tables of its own for colour maps, links and embeds. setUndo empties the list and
// sets the kind before the recorders run, since they add nothing while the kind is 0 or undo is
// off.
void* gloc(GE* ge, size_t size) { return TaskAlloc(ge->pid, size); }

// The route depends on the owner, and in each case the resize runs under ge->pid. Callers must
// store the returned pointer, because the block may have moved, and must keep the old one when
// null comes back, as createUndoNode does.
void* regloc(GE* ge, void* block, size_t size) {
  if (!block) return gloc(ge, size);
  const int owner = KvOwnerOfThisMemory(block);
  if (owner == 0) {
    KvReallocToAnotherTask(block, ge->pid);
  } else if (owner != ge->pid) {
    // The other task's block stays as it is; the document goes on with a copy.
    block = TaskCopy(ge->pid, block);
    if (!block) return nullptr;
  }
  return TaskRealloc(ge->pid, block, size);
}

// Releases only blocks owned by ge->pid or by owner 0, each under the owner found. A block adopted
// from a third task is left alone, so dropping the document's reference does not take memory away
// from that task.
void gfree(GE* ge, void* block) {
  if (!block) return;
  const int owner = KvOwnerOfThisMemory(block);
  if (owner == ge->pid || owner == 0) TaskFree(owner, block);
}

int grGetGraphicPid(GE* ge) { return ge->pid; }

// ---- hand-over ---------------------------------------------------------------------

namespace {

// Changes the owner only: nothing is returned, so callers go on using the same pointer. The cast
// lets the walkers take const records.
void give(const void* block, int task) { KvReallocToAnotherTask(const_cast<void*>(block), task); }

void givePath(const path& p, int task) {
  give(p.pts, task);
  give(p.ctl, task);
}

// A null-terminated list of texts, and the list.
void giveTextList(char** texts, int task) {
  // The list carries no count, so the loop depends on the closing null entry; a null list is never
  // read.
  for (int i = 0; texts && texts[i]; i++) give(texts[i], task);
  give(texts, task);
}

// The handle is a block of its own pointing to the record, so it is given even when it holds null.
void givePrintRecord(GE* ge, GePrintInfo** handle, int task) {
  if (!handle) return;
  if (GePrintInfo* p = *handle) {
    geAssignHdrFtr(ge, &p->hdrFtr, task);
    give(p, task);
  }
  give(handle, task);
}

void givePairs(const GeTextPair* pairs, int count, int task) {
  for (int i = 0; pairs && i < count; i++) {
    give(pairs[i].key, task);
    give(pairs[i].value, task);
  }
  give(pairs, task);
}

void giveLink(const Link& l, int task) {
  give(l.name, task);
  give(l.texts[0], task);
  give(l.texts[1], task);
}

// The masters are part of the Template block, so only their contents are given. The page table and
// the extra page are separate blocks and must be given as well.
void giveTemplate(GE* ge, Template* t, int task) {
  for (Page& m : t->masters) assignPage(ge, &m, task);
  geAssignThing(ge, t->special.held, task);
  for (int i = 0; t->pages && i < t->pageCount; i++) assignPage(ge, &t->pages[i], task);
  give(t->pages, task);
  if (t->extraPage) {
    assignPage(ge, t->extraPage, task);
    give(t->extraPage, task);
  }
  give(t, task);
}

// Gives what the node points to, not the node: it is an element of the undo array, which
// geAssignUndoList gives as a whole.
void giveUndoNode(GE* ge, UndoNode& n, int task) {
  geAssignThing(ge, n.thing, task);
  for (int i = 0; n.cmapCopies && i < n.cmapCopyCount; i++) geAssignCmap(ge, &n.cmapCopies[i], task);
  give(n.cmapCopies, task);
  for (int i = 0; n.linkCopies && i < n.linkCopyCount; i++) giveLink(n.linkCopies[i], task);
  give(n.linkCopies, task);
  for (int i = 0; n.embedCopies && i < n.embedCopyCount; i++) giveLink(n.embedCopies[i].link, task);
  give(n.embedCopies, task);
  if (n.layerCopy) {
    give(n.layerCopy->name, task);
    give(n.layerCopy, task);
  }
  if (GeNamedFill* f = n.fillCopy) {
    give(f->name, task);
    for (int r = 0; f->rows && r < f->height; r++) give(f->rows[r], task);
    give(f->rows, task);
    give(f, task);
  }
  if (n.printCopy) {
    geAssignHdrFtr(ge, &n.printCopy->hdrFtr, task);
    give(n.printCopy, task);
  }
  if (n.pageCopy) {
    // With sorterRef set, only the Page block changes owner and its contents are not walked.
    // freeUndoNode makes the same distinction, and the two must agree.
    if (!n.sorterRef) assignPage(ge, n.pageCopy, task);
    give(n.pageCopy, task);
  }
  if (n.templateCopy) giveTemplate(ge, n.templateCopy, task);
  give(n.auxBlock, task);
  geAssignCharts(ge, n.chartCopies, n.chartCopyCount, task);
}

}  // namespace

// For a path record embedded in a larger one, such as a text box's bounder or an image's corners:
// its points and controls are given, but not the record.
void geAssignTransform(GE*, path* head, int task) {
  if (head) givePath(*head, task);
}

// Unlike geAssignTransform, this takes a separately allocated array, so the array is given after
// the points of its paths.
void geAssignPaths(GE*, int count, path* paths, int task) {
  for (int i = 0; paths && i < count; i++) givePath(paths[i], task);
  give(paths, task);
}

// Recurses through the thing: the kind decides which blocks below data are reached, then data,
// paths, clip and the thing itself follow. A kind without a case has just its data block given, so
// a new kind whose data points to further blocks needs a case here.
void geAssignThing(GE* ge, thing* t, int task) {
  if (!t) return;
  if (void* d = t->data) {
    switch (t->kind) {
      case TEXTBOX:
      case STXTBOX: {
        auto* b = static_cast<TextboxData*>(d);
        geAssignTransform(ge, &b->bounder, task);
        for (int i = 0; b->children && i < b->childCount; i++) geAssignThing(ge, b->children[i], task);
        give(b->children, task);
        give(b->tabs, task);
        break;
      }
      case IMAGE: {
        auto* im = static_cast<ImageData*>(d);
        geAssignTransform(ge, &im->corners, task);
        give(im->pixels, task);
        give(im->mask, task);
        give(im->epsText, task);
        break;
      }
      case TEXT: give(static_cast<TextData*>(d)->chars, task); break;
      case GROUP: {
        auto* g = static_cast<GroupData*>(d);
        for (int i = 0; g->members && i < g->count; i++) geAssignThing(ge, g->members[i], task);
        give(g->members, task);
        break;
      }
      // The text box inside a shape is a full thing and may be null; the check at the top of
      // geAssignThing ends the recursion then.
      case RECTANGLE: geAssignThing(ge, static_cast<RectData*>(d)->textBox, task); break;
      case ELLIPSE:
      case REGULAR_POLY: geAssignThing(ge, static_cast<EllData*>(d)->textBox, task); break;
      case TEMPLATE: {
        auto* td = static_cast<TemplateData*>(d);
        givePath(td->ownPath, task);
        geAssignThing(ge, td->part, task);
        geAssignThing(ge, td->rect, task);
        give(td->build, task);
        break;
      }
      default: break;
    }
    give(d, task);
  }
  geAssignPaths(ge, t->npaths, t->paths, task);
  if (t->clip) {
    geAssignPaths(ge, t->clip->npaths, t->clip->paths, task);
    give(t->clip, task);
  }
  give(t, task);
}

// Headers and footers run through one loop as pointer and count pairs. The page record is not
// given here, because it is either part of a HdrFtr or given by assignPage.
void geAssignHdrFtrPage(GE*, HdrFtrPage* page, int task) {
  for (auto [entries, count] : {std::pair{page->headers, page->headerCount}, std::pair{page->footers, page->footerCount}}) {
    for (int i = 0; entries && i < count; i++)
      for (const HdrFtrSlot& s : entries[i].slots) give(s.text, task);
    give(entries, task);
  }
}

void geAssignHdrFtr(GE* ge, HdrFtr* h, int task) {
  for (HdrFtrPage& p : h->pages) geAssignHdrFtrPage(ge, &p, task);
}

// The cmap record is an element of a table that the caller gives; here just the entry names and
// the entry array change owner.
void geAssignCmap(GE*, cmap* map, int task) {
  if (map->count <= 0 || !map->entries) return;
  for (int i = 0; i < map->count; i++) give(map->entries[i].name, task);
  give(map->entries, task);
}

void geAssignUndoList(GE* ge, int task) {
  for (int i = 0; ge->undoNodes && i < ge->undoCount; i++) giveUndoNode(ge, ge->undoNodes[i], task);
  give(ge->undoNodes, task);
}

// Gives what the page points to, while the caller gives the Page block or the table it lies in.
// This lets the same walk serve document pages, masters and undo copies.
void assignPage(GE* ge, Page* page, int task) {
  for (int i = 0; page->layers && i < page->layerCount; i++) give(page->layers[i].name, task);
  give(page->layers, task);
  // The page's group is a thing embedded in the page, so its data is walked by hand. geAssignThing
  // would also try to give the thing record, which is no block of its own.
  if (auto* g = static_cast<GroupData*>(page->group.data)) {
    for (int i = g->count - 1; g->members && i >= 0; i--) geAssignThing(ge, g->members[i], task);
    give(g->members, task);
    give(g, task);
  }
  give(page->extraData, task);
  geAssignThing(ge, page->background, task);
  geAssignThing(ge, page->notes, task);
  geAssignThing(ge, page->layoutGroup, task);
  give(page->scheme.custom, task);
  give(page->outline, task);
  if (page->hdrFtrPage) {
    geAssignHdrFtrPage(ge, page->hdrFtrPage, task);
    give(page->hdrFtrPage, task);
  }
  for (void* b : page->buffers) give(b, task);
}

// Each table's contents are given along with the table. A pointer added to GE needs a line here: a
// block left with the old task would no longer match ge->pid, and gfree would then pass it by.
void assignGE(GE* ge, int task) {
  if (ge->tmpl) giveTemplate(ge, ge->tmpl, task);
  for (int i = 0; ge->links && i < ge->linkCount; i++) giveLink(ge->links[i], task);
  give(ge->links, task);
  for (int i = 0; ge->embeds && i < ge->embedCount; i++) giveLink(ge->embeds[i].link, task);
  give(ge->embeds, task);
  for (int i = 0; ge->carts && i < ge->cartCount; i++) giveLink(ge->carts[i].link, task);
  give(ge->carts, task);
  if (ge->chartCount > 0) geAssignChart(ge, task);
  for (int i = 0; ge->fonts && i < ge->fontCount; i++) give(ge->fonts[i], task);
  give(ge->fonts, task);
  for (int i = 0; ge->fills && i < ge->fillCount; i++) {
    const GeNamedFill& f = ge->fills[i];
    give(f.name, task);
    for (int r = 0; f.rows && r < f.height; r++) give(f.rows[r], task);
    give(f.rows, task);
  }
  give(ge->fills, task);
  for (int i = 0; ge->grads && i < ge->gradCount; i++) give(ge->grads[i].name, task);
  give(ge->grads, task);
  give(ge->styles, task);
  for (int i = 0; ge->callbacks && i < ge->callbackCount; i++) {
    give(ge->callbacks[i].name, task);
    giveTextList(ge->callbacks[i].texts, task);
  }
  give(ge->callbacks, task);
  for (int i = 0; ge->tags && i < ge->tagCount; i++) giveTextList(ge->tags[i].texts, task);
  give(ge->tags, task);
  for (int i = 0; ge->udos && i < ge->udoCount; i++) {
    geAssignThing(ge, ge->udos[i].obj, task);
    give(ge->udos[i].name, task);
  }
  give(ge->udos, task);
  giveTextList(ge->udoTexts, task);
  for (int i = 0; ge->cmaps && i < ge->cmapCount; i++) geAssignCmap(ge, &ge->cmaps[i], task);
  give(ge->cmaps, task);
  for (int i = 0; ge->pages && i < ge->pageCount; i++) assignPage(ge, &ge->pages[i], task);
  give(ge->pages, task);
  geAssignThing(ge, ge->extraThing.held, task);
  givePairs(ge->comments, ge->commentCount, task);
  givePairs(ge->hooks, ge->hookCount, task);
  geAssignHdrFtr(ge, &ge->printInfo.hdrFtr, task);
  geAssignHdrFtr(ge, &ge->hdrFtr, task);
  for (GePrintInfo** p : {ge->handoutPrint, ge->notesPrint, ge->outlinePrint}) givePrintRecord(ge, p, task);
  geAssignUndoList(ge, task);
  // As with a page, the group is embedded in the list record, so its members and data are given
  // directly, and then the record.
  if (Pagelist* v = ge->viewList) {
    if (auto* g = static_cast<GroupData*>(v->group.data)) {
      for (int i = 0; g->members && i < g->count; i++) geAssignThing(ge, g->members[i], task);
      give(g->members, task);
      give(g, task);
    }
    give(v, task);
  }
  give(ge->statusText, task);
  give(ge->pendingTextAttrs, task);
  give(ge->session.macro, task);
  for (void* b : ge->buffers) give(b, task);
  give(ge->fileRec.displayName, task);
  give(ge->fileRec.path, task);
  give(ge->cvt.unitName, task);
  giveTextList(ge->partNames, task);
  if (ge->pointBuffer) {
    give(ge->pointBuffer[0].points, task);
    give(ge->pointBuffer[0].controls, task);
    give(ge->pointBuffer, task);
  }
  // Blocks made from now on come from the new owner's heap too.
  ge->pid = task;
  give(ge, task);
}

// ---- status line -------------------------------------------------------------------

namespace {

// The format is translated before it is filled in, so a translation must keep two %d fields in the
// same order. Text beyond 255 characters is cut off.
std::string formatted(const char* format, int a, int b) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, XLT(format), a, b);
  return buffer;
}

// Mode 1 gives the add text, 2 the delete text, and every other value the selection text.
const char* modeName(int editMode, const char* add, const char* del, const char* select) {
  return XLT(editMode == 1 ? add : editMode == 2 ? del : select);
}

// The zoom and snapping text of the current view.
std::string viewText(const GE* ge) {
  const bool grid = ge->stateFlags & 0x40, sticky = ge->stateFlags & 0x80;
  // The zoom is held in tenths of a percent: 1255 gives 1255 / 10 = 125 and 1255 % 10 = 5, shown
  // as 125.5%.
  const int z = ge->zoomX;
  const char* shortSuffix = grid && sticky ? ": GS and SP On." : grid ? ": GS On." : sticky ? ": SP On." : "";
  const char* longSuffix = grid && sticky ? ": GS and SP On" : grid ? ": GridSnap(GS) On" : sticky ? ": StickyPoints(SP) On" : "";
  const char* named = nullptr;
  // Only document kind 2 has named views. The outliner returns at once because its text shows no
  // zoom; a presView without a case falls through to the plain zoom text.
  if (ge->docKind == 2) {
    switch (ge->presView) {
      case 2: named = "?tSlide Master (%d.%d%%)"; break;
      case 3: named = "?tSlide Sorter (%d.%d%%)"; break;
      case 4: named = "?tHandouts (%d.%d%%)"; break;
      case 5: return std::string(XLT("?tOutliner")) + (*longSuffix ? XLT(longSuffix) : "") + ".";
      case 6: named = "?tOutline Master (%d.%d%%)"; break;
      case 7: named = "?tNotes Editor (%d.%d%%)"; break;
      case 8: named = "?tNotes Master (%d.%d%%)"; break;
      default: break;
    }
  }
  // The short suffixes bring their own full stop, so none is added here; the long ones used in the
  // plain form do not, and the full stop is appended there.
  if (named) return formatted(named, z / 10, z % 10) + (*shortSuffix ? XLT(shortSuffix) : "");
  return formatted("?t%d.%d%% zoom", z / 10, z % 10) + (*longSuffix ? XLT(longSuffix) : "") + ".";
}

// Whether a text box is bounded: it has frame paths.
bool bounded(const thing* t) {
  // The kind is checked before the cast, since data has a different type for each kind of thing.
  if (!t || !t->data || (t->kind != TEXTBOX && t->kind != STXTBOX)) return false;
  return static_cast<const TextboxData*>(t->data)->bounder.npts > 0;
}

}  // namespace

// The first case that applies wins: caller's text, pixel editing, slow drag, path editing, text
// editing, stored status text, view. The caller-text flag is set up front and cleared only once
// the first two are ruled out, so it also stays set for the pixel message. Without a window
// nothing changes.
int textMsg(GE* ge, const char* text) {
  if (!ge->shell) return 0;
  ge->viewFlags |= kGeViewCallerText;
  std::string shown;
  if (text) {
    shown = text;
  } else if (ge->modeFlags & kGeModePixels) {
    // The pixel editor has its own zoom, also in tenths: 8000 is shown as 800.0%.
    const int z = geHooks().pxGetRez(ge, ge->pxState);
    shown = formatted(geHooks().pxGetColinfo(ge, ge->pxState) ? "?tEditing Pixels (color): %d.%d%% zoom."
                                                   : "?tEditing Pixels (mono): %d.%d%% zoom.",
                      z / 10, z % 10);
  } else {
    ge->viewFlags &= uint8_t(~kGeViewCallerText);
    if (ge->aidFlags & 0x20) {
      shown = XLT("?tDrag to move slowly.");
    } else if (ge->modeFlags & kGeModePath) {
      // Any marked ellipse turns the message into the arc one, which names no add, delete or
      // selection mode.
      shown = ge->markedEllipses > 0 ? XLT("?tEditing Arc")
                                     : std::string(XLT("?tEditing Path: ")) +
                                           modeName(ge->editMode, "Add Mode.", "Delete Mode.", "Selection Mode.");
    } else if (ge->activeText) {
      shown = std::string(XLT("?tEditing Text")) +
              (bounded(ge->activeText) ? modeName(ge->editMode, ": Add Mode.", ": Delete Mode.", ": Selection Mode.")
                                       : ".");
    } else if (ge->statusText) {
      shown = ge->statusText;
    } else {
      shown = viewText(ge);
    }
  }
  KvDirectInfoMessage(WindowIdFromShellWidget(ge->shell), shown.c_str());
  return 0;
}

// Code 0 means back to normal: the stored status text is dropped and textMsg chooses again from
// the current modes. Any other code is shown directly and marked as caller's text, leaving the
// stored text in place.
int statMsg(GE* ge, int code, int beep) {
  if (!ge->shell) return 0;
  if (code == 0) {
    gfree(ge, ge->statusText);
    ge->statusText = nullptr;
    return textMsg(ge, nullptr);
  }
  // The low 16 bits are passed on: 0x12345 goes out as 0x2345. The test for 0 above looks at the
  // whole value.
  KvDirectInfoCode(WindowIdFromShellWidget(ge->shell), code & 0xFFFF);
  if (beep) doBeep(ge);
  ge->viewFlags |= kGeViewCallerText;
  return 0;
}

// The beep is a flash of the whole window rectangle through the hook table; without a window it
// does nothing.
int doBeep(GE* ge) {
  if (ge->shell) geHooks().grFlashArea(ge, ge->winRect);
  return 0;
}

// ---- current page and paint-list index ---------------------------------------------

Page* geCurrentPage(GE* ge) {
  // Covers a missing page table as well as a number outside 0 to pageCount - 1, so callers must be
  // ready for null.
  if (!ge->pages || ge->curPage < 0 || ge->curPage >= ge->pageCount) return nullptr;
  return &ge->pages[ge->curPage];
}

void gsetSysAttrs(GE* ge) { ge->devAttr = ge->sysAttr; }

void gResetCounter(GE* ge) { ge->scratchPoints = ge->scratchControls = 0; }

// Accepts a null document, for which no hourglass is shown.
void gSetHourglass(GE* ge) {
  if (ge && !(ge->prefFlags & kGeNoHourglass)) XmPutHourglass();
}

// ---- undo recording ----------------------------------------------------------------

namespace {

// Both conditions matter: the preference turns undo off altogether, while kind 0 means that no
// step has been set.
bool recording(const GE* ge) { return !(ge->prefFlags & kGeUndoOff) && ge->undoKind != 0; }

// A new cleared node of the step, or null while nothing is recorded.
UndoNode* newNode(GE* ge) {
  // The pointer leads into the undo array and holds only until the next node is created, because
  // growing may move the array. Fill the node in before recording another.
  if (!recording(ge)) return nullptr;
  const int i = createUndoNode(ge);
  return i < 0 ? nullptr : &ge->undoNodes[i];
}

// The references of a held thing into its node's copies go before the thing does,
// so that its release renumbers nothing of the document's.
void tClearListRefs(thing* t) {
  // Recurses through groups and placeholders, since an image or inset at any depth may carry a
  // number that counts in the node's tables.
  if (!t || !t->data) return;
  switch (t->kind) {
    case IMAGE: static_cast<ImageData*>(t->data)->cmapNumber = 0; break;
    // Bits 6 to 8 tell where an inset's index points: 1 for the links, 2 for the embeds. Clearing
    // them leaves the index without a list.
    case INSET: static_cast<InsetData*>(t->data)->flags &= ~(7 << 6); break;
    case GROUP: {
      auto* g = static_cast<GroupData*>(t->data);
      for (int i = 0; g->members && i < g->count; i++) tClearListRefs(g->members[i]);
      break;
    }
    case TEMPLATE: tClearListRefs(static_cast<TemplateData*>(t->data)->part); break;
    default: break;
  }
}

// Releases what the node owns and empties it, but not the node's own memory, which belongs to the
// array freed by clearUndoList.
void freeUndoNode(GE* ge, UndoNode& n) {
  if (thing* t = n.thing) {
    // chartRef counts from one and the chart list from zero: a chartRef of 3 deletes chart 2. This
    // must happen while the thing still exists to be read.
    if ((t->flags[1] & F1_TEMPLATED) && t->chartRef > 0) grDeleteChartFromList(ge, t->chartRef - 1);
    tClearListRefs(t);
    disposeThing(ge, t, 1);
  }
  for (int i = 0; n.linkCopies && i < n.linkCopyCount; i++) disposeLink(ge, &n.linkCopies[i]);
  gfree(ge, n.linkCopies);
  for (int i = 0; n.embedCopies && i < n.embedCopyCount; i++) disposeEmbed(ge, &n.embedCopies[i]);
  gfree(ge, n.embedCopies);
  for (int i = 0; n.cmapCopies && i < n.cmapCopyCount; i++) freeCmap(ge, &n.cmapCopies[i]);
  gfree(ge, n.cmapCopies);
  if (n.layerCopy) {
    gfree(ge, n.layerCopy->name);
    gfree(ge, n.layerCopy);
  }
  if (GeNamedFill* f = n.fillCopy) {
    gfree(ge, f->name);
    for (int r = 0; f->rows && r < f->height; r++) gfree(ge, f->rows[r]);
    gfree(ge, f->rows);
    gfree(ge, f);
  }
  if (n.printCopy) {
    geFreeHdrFtr(ge, &n.printCopy->hdrFtr);
    gfree(ge, n.printCopy);
  }
  if (n.pageCopy) {
    // The contents are cleared only when the copy has its own; a sorterRef copy loses just its
    // Page block.
    if (!n.sorterRef) gClearPage(ge, n.pageCopy, 0);
    gfree(ge, n.pageCopy);
  }
  for (int i = 0; n.chartCopies && i < n.chartCopyCount; i++) geFreeChart(ge, &n.chartCopies[i]);
  gfree(ge, n.chartCopies);
  gfree(ge, n.auxBlock);
  if (n.templateCopy) {
    gClearTemplate(ge, n.templateCopy);
    gfree(ge, n.templateCopy);
  }
  n = UndoNode{};
}

}  // namespace

// The pointer and count are reset together, so the next createUndoNode starts a new array instead
// of resizing a freed one.
void clearUndoList(GE* ge) {
  for (int i = 0; ge->undoNodes && i < ge->undoCount; i++) freeUndoNode(ge, ge->undoNodes[i]);
  gfree(ge, ge->undoNodes);
  ge->undoNodes = nullptr;
  ge->undoCount = 0;
}

// Starts a new step: the nodes of the previous one are released before the kind is set, so just
// one step is held at a time. With undo off, nothing is touched, the modify flag included.
int setUndo(GE* ge, int kind, int modify) {
  if (ge->prefFlags & kGeUndoOff) return kind;
  if (modify) geHooks().gr_set_doc_modify_flag(ge);
  clearUndoList(ge);
  ge->undoKind = kind;
  return kind;
}

// Returns the index of the new node, or -1 when memory runs out, with the old list still intact.
// It does not test whether recording is on; its callers here do.
int createUndoNode(GE* ge) {
  auto* grown = static_cast<UndoNode*>(regloc(ge, ge->undoNodes, sizeof(UndoNode) * size_t(ge->undoCount + 1)));
  if (!grown) return -1;
  ge->undoNodes = grown;
  // The new slot is emptied at once, because releasing or handing over the list reads each node's
  // pointers and counts.
  grown[ge->undoCount] = UndoNode{};
  return ge->undoCount++;
}

// Adds an empty node to the step without filling in a position or a thing.
void incrementUndoCounter(GE* ge) {
  if (recording(ge)) createUndoNode(ge);
}

void addPositionToUndoList(GE* ge, int position) {
  if (UndoNode* n = newNode(ge)) n->pos = position;
}

void copyCmapToUndoList(GE* ge, int mapNumber, const cmap* map) {
  if (!recording(ge)) return;
  const int i = createUndoNode(ge);
  if (i < 0) return;
  UndoNode& n = ge->undoNodes[i];
  n.pos = mapNumber;
  // A null map leaves a node that has the map number but no copy.
  if (!map) return;
  n.cmapCopies = static_cast<cmap*>(gloc(ge, sizeof(cmap)));
  if (!n.cmapCopies) return;
  // The slot is made a valid empty map and counted before copyCmap fills it, so the node's release
  // covers it from here on.
  n.cmapCopies[0] = cmap{0, nullptr};
  n.cmapCopyCount = 1;
  copyCmap(ge, map, &n.cmapCopies[0]);
}

namespace {

template <class T>
T* growTable(GE* ge, T*& table, int32_t& count) {
  // Adds one slot to a node's table. The slot comes back unset and already counted, so the caller
  // must fill it straight away; on failure the table and count stay as they were.
  auto* grown = static_cast<T*>(regloc(ge, table, sizeof(T) * size_t(count + 1)));
  if (!grown) return nullptr;
  table = grown;
  return &grown[count++];
}

// Walks a thing and its copy together: the node takes over or copies the colour maps
// of images, takes over the links and embeds of owned insets, and keeps the chart
// rectangle. The document maps taken over are collected for deletion.
void tUpdateUndoList(GE* ge, thing* t, thing* copy, UndoNode& n, bool own, bool copied, std::vector<int>& taken) {
  // When own is set, t and copy are the same thing, so changes made through copy alter the
  // recorded thing itself.
  if (!t || !copy || !t->data || !copy->data) return;
  switch (t->kind) {
    case IMAGE: {
      auto* from = static_cast<ImageData*>(t->data);
      auto* to = static_cast<ImageData*>(copy->data);
      const int map = from->cmapNumber;
      // Numbers from 1 to cmapCount - 1 are recorded; 0 or less and numbers past the table are
      // passed over.
      if (map <= 0 || map >= ge->cmapCount) break;
      cmap* slot = growTable(ge, n.cmapCopies, n.cmapCopyCount);
      if (!slot) break;
      *slot = cmap{0, nullptr};
      if (own) {
        *slot = ge->cmaps[map];  // the document's slot is left empty and deleted later
        ge->cmaps[map] = cmap{0, nullptr};
        taken.push_back(map);
      } else {
        copyCmap(ge, &ge->cmaps[map], slot);
      }
      // From here the number counts in the node's maps, starting at one: the first map recorded
      // becomes 1, which keeps 0 free to mean none.
      to->cmapNumber = n.cmapCopyCount;
      break;
    }
    case TEMPLATE: {
      auto* td = static_cast<TemplateData*>(copy->data);
      // The copy was made without the empty text box, so its part pointer is cleared too and its
      // extents are worked out again. The recursion below then ends on the null part.
      if (!own && !copied && td->part) {
        td->part = nullptr;
        calcExtents(ge, copy);
      }
      tUpdateUndoList(ge, static_cast<TemplateData*>(t->data)->part, td->part, n, own, copied, taken);
      break;
    }
    case INSET: {
      auto* d = static_cast<InsetData*>(copy->data);
      // For example, flags of 0x80 give (0x80 >> 6) & 7 = 2, an embed.
      const int source = (d->flags >> 6) & 7;
      // Only an owned inset takes its link or embed out of the document; the inset in a plain copy
      // keeps the document's index.
      if (!own || d->index < 0) break;
      if (source == 1 && d->index < ge->linkCount) {
        Link* slot = growTable(ge, n.linkCopies, n.linkCopyCount);
        if (!slot) break;
        *slot = ge->links[d->index];
        // The entry is moved, not copied: the document's slot is emptied before gReduceLinked is
        // called, so that the node alone holds the link's blocks.
        ge->links[d->index] = Link{};
        d->flags &= ~(7 << 6);  // the document renumbers its links without this one
        gReduceLinked(ge, d->index);
        // The source bits come back only after the renumbering, and the index then counts from
        // zero in the node's table, unlike the colour map number: the first link taken gets 0.
        d->flags |= 1 << 6;
        d->index = n.linkCopyCount - 1;
      } else if (source == 2 && d->index < ge->embedCount) {
        Embed* slot = growTable(ge, n.embedCopies, n.embedCopyCount);
        if (!slot) break;
        *slot = ge->embeds[d->index];
        // Embeds follow the same order as links: empty the slot, clear the source bits, reduce the
        // list, then set source 2 and the node's own index.
        ge->embeds[d->index] = Embed{};
        d->flags &= ~(7 << 6);
        gReduceEmbed(ge, d->index);
        d->flags |= 2 << 6;
        d->index = n.embedCopyCount - 1;
      }
      break;
    }
    case GROUP: {
      const GroupData* a = geMembers(t);
      const GroupData* b = geMembers(copy);
      // Members are paired by position, and the walk stops at the shorter of the two groups.
      for (int i = 0; a && b && i < a->count && i < b->count; i++)
        tUpdateUndoList(ge, a->members[i], b->members[i], n, own, copied, taken);
      break;
    }
    default: break;
  }
  // Keeps the frame of the chart the thing refers to, by its one-based number. Members are walked
  // first, so a chart on the outer thing replaces a frame kept for a member.
  if (t->chartRef > 0 && t->chartRef <= ge->chartCount) std::memcpy(n.chartRect, ge->charts[t->chartRef - 1].frame, sizeof n.chartRect);
}

// The shared body of the thing recorders: positions, then the thing itself (owned)
// or a copy, with the colour maps, links and embeds the node takes.
void tCopyForUndo(GE* ge, thing* t, UndoNode& n, int position, int newPosition, bool own) {
  // Positions are stored even for a null thing, which gives a node with positions alone.
  n.pos2 = newPosition;
  n.pos = position;
  if (!t) return;
  bool copied = true;
  if (own) {
    n.thing = t;
  } else {
    // A placeholder holding an empty text box is copied without it.
    const TemplateData* td = gePlaceholder(t);
    const thing* part = td ? td->part : nullptr;
    // An empty text box is one with no children; only then is the placeholder copied without its
    // part.
    if (part && (part->kind == TEXTBOX || part->kind == STXTBOX) && part->data &&
        static_cast<const TextboxData*>(part->data)->childCount == 0)
      copied = false;
    n.thing = tCopy(ge, t, copied ? 1 : 0, 0, 1, 0);
  }
  std::vector<int> taken;
  tUpdateUndoList(ge, t, n.thing, n, own, copied, taken);
  // From the highest number down, so that each deletion leaves the others' numbers.
  std::sort(taken.rbegin(), taken.rend());
  for (int map : taken) deleteCMap(ge, map);
}

}  // namespace

// The position is returned whether or not a node was made, so the result does not tell if anything
// was recorded.
int copyThingToUndoList(GE* ge, int position, thing* t) {
  if (UndoNode* n = newNode(ge)) tCopyForUndo(ge, t, *n, position, position, false);
  return position;
}

// A thing going from place 4 to place 7 is stored with pos 4 and pos2 7.
int copyShiftedThingToUndoList(GE* ge, int position, int newPosition, thing* t) {
  if (UndoNode* n = newNode(ge)) tCopyForUndo(ge, t, *n, position, newPosition, false);
  return position;
}

// Hands the thing itself to the node, and clearing the list will dispose of it, so the caller must
// not dispose of it as well. While nothing is recorded no node takes it and it stays with the
// caller.
int addThingToUndoList(GE* ge, int position, thing* t) {
  if (UndoNode* n = newNode(ge)) tCopyForUndo(ge, t, *n, position, position, true);
  return position;
}

void addTemplateInfoToUndoList(GE* ge, int position, int inPlaceholder) {
  if (UndoNode* n = newNode(ge)) {
    n->pos = position;
    n->inPlaceholder = inPlaceholder;
  }
}

void addCountToUndoList(GE* ge, int count) {
  if (UndoNode* n = newNode(ge)) n->count = count;
}

// Records a change of place alone; the node holds no thing.
void addShiftToUndoList(GE* ge, int position, int newPosition) {
  if (UndoNode* n = newNode(ge)) {
    n->pos = position;
    n->pos2 = newPosition;
  }
}

// Swaps whole nodes from both ends inwards: of five, 4 and 0 change places, then 3 and 1, and the
// middle one stays. The tables move along with their nodes.
void reverseUndoList(GE* ge) {
  for (int k = ge->undoCount - 1, j = 0; k > j; k--, j++) std::swap(ge->undoNodes[k], ge->undoNodes[j]);
}

// Searches from the newest node back, taking each node's held thing before its page copy. The
// index counts from zero and chartRef from one, so index 2 matches a chartRef of 3; null means the
// chart is not in the list.
thing* findChartinUndoList(GE* ge, int chartIndex) {
  for (int i = ge->undoCount - 1; i >= 0; i--) {
    const UndoNode& n = ge->undoNodes[i];
    if (thing* t = n.thing; t && (t->flags[1] & F1_TEMPLATED) && t->chartRef == chartIndex + 1) return t;
    if (n.pageCopy && !n.sorterRef)
      if (thing* t = findChartinPage(ge, n.pageCopy, chartIndex)) return t;
  }
  return nullptr;
}

// Passes the removal on to recorded pages that have contents of their own; sorterRef copies are
// skipped, as in the release.
void reduceRefCountInUndoList(GE* ge, int type, int removed) {
  for (int i = ge->undoCount - 1; i >= 0; i--) {
    const UndoNode& n = ge->undoNodes[i];
    if (n.pageCopy && !n.sorterRef) reduceRefCountInPage(ge, n.pageCopy, type, removed);
  }
}
