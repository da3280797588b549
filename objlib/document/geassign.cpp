// Handing a whole document to another task: every block it owns is re-owned in
// place, addresses stay valid and nothing is copied. The walk follows the same
// ownership lines as the release of the document (clearGE and grFreeGraphic).
#include <initializer_list>
#include <utility>

#include "chartdoc.h"
#include "cmaps.h"
#include "gedoc.h"
#include "kvtaskmem.h"

namespace {

// Callers pass fields without testing them, so a null pointer can arrive here and is passed on as
// it is. The cast drops const because the host call takes a plain pointer; nothing is written
// through it here.
void give(const void* block, int task) { KvReallocToAnotherTask(const_cast<void*>(block), task); }

// Hands over the point and control arrays but not the path record, which lies inside a larger
// block that the caller gives.
void givePath(const path& p, int task) {
  give(p.pts, task);
  give(p.ctl, task);
}

// A null-terminated list of texts, and the list.
void giveTextList(char** texts, int task) {
  // The texts are found through the list, so the list itself goes last. Its closing null ends the
  // loop, and a null list skips it.
  for (int i = 0; texts && texts[i]; i++) give(texts[i], task);
  give(texts, task);
}

// A print set-up behind a handle is two blocks, the record and the cell that points to it. A
// handle whose cell is null still has the cell handed over.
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

// Takes the link by reference and gives just its texts: a Link lies inside a table or an Embed, so
// its own address is not the start of a block and must not be given.
void giveLink(const Link& l, int task) {
  give(l.name, task);
  give(l.texts[0], task);
  give(l.texts[1], task);
}

// The four masters are stored inside the Template and move with its block, so only their contents
// are walked. The title master is a block of its own and needs a further give after its contents,
// as does the table of parked slides.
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

// The node is an element of the undo table, which geAssignUndoList gives afterwards. Copies held
// in arrays are walked by their counts, single copies by a null test, and in both cases the
// contents go before the block that leads to them.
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
    // With sorterRef 1, pageCopy refers to a page table instead of holding a copied page, so its
    // contents are not walked and just the block at that address is given.
    if (!n.sorterRef) assignPage(ge, n.pageCopy, task);
    give(n.pageCopy, task);
  }
  if (n.templateCopy) giveTemplate(ge, n.templateCopy, task);
  give(n.auxBlock, task);
  geAssignCharts(ge, n.chartCopies, n.chartCopyCount, task);
}

}  // namespace

// For a path stored by value in a thing's data, such as a text box's bounder or an image's
// corners. Use geAssignPaths when the path records are a block of their own.
void geAssignTransform(GE*, path* head, int task) {
  if (head) givePath(*head, task);
}

void geAssignPaths(GE*, int count, path* paths, int task) {
  for (int i = 0; paths && i < count; i++) givePath(paths[i], task);
  give(paths, task);
}

// Recursive walk: contents, kind data, paths, clip, then the thing itself. For a GROUP of two TEXT
// things, each member's characters, data and record go first, then the member table, the GroupData
// and the group. The thing must be a block of its own, since its address is given at the end; null
// is accepted.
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
        // The host made the cached images for the old task; it makes them anew.
        releaseImageCaches(im);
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
      // A kind without a case has just its data block handed over, so a new kind whose data points
      // to further blocks needs a case here.
      default: break;
    }
    // Comes after the switch because the cases reach the nested blocks through this data.
    give(d, task);
  }
  geAssignPaths(ge, t->npaths, t->paths, task);
  if (t->clip) {
    geAssignPaths(ge, t->clip->npaths, t->clip->paths, task);
    give(t->clip, task);
  }
  give(t, task);
}

// Headers and footers are treated alike, three text slots an entry: 2 header and 1 footer entries
// make 9 slot texts and 2 tables. The page record is left to the caller, since it may be embedded
// in a HdrFtr.
void geAssignHdrFtrPage(GE*, HdrFtrPage* page, int task) {
  for (auto [entries, count] : {std::pair{page->headers, page->headerCount}, std::pair{page->footers, page->footerCount}}) {
    for (int i = 0; entries && i < count; i++)
      for (const HdrFtrSlot& s : entries[i].slots) give(s.text, task);
    give(entries, task);
  }
}

// All five pages are walked whatever the flags say, because a header or footer that is switched
// off can still hold texts.
void geAssignHdrFtr(GE* ge, HdrFtr* h, int task) {
  for (HdrFtrPage& p : h->pages) geAssignHdrFtrPage(ge, &p, task);
}

void geAssignCmap(GE*, cmap* map, int task) {
  if (map->count <= 0 || !map->entries) return;
  for (int i = 0; i < map->count; i++) give(map->entries[i].name, task);
  give(map->entries, task);
}

void geAssignUndoList(GE* ge, int task) {
  for (int i = 0; ge->undoNodes && i < ge->undoCount; i++) giveUndoNode(ge, ge->undoNodes[i], task);
  give(ge->undoNodes, task);
}

// Gives what the page holds but not the page, which may be an element of a table or a master
// inside the Template. A caller with a separately allocated page gives it afterwards.
void assignPage(GE* ge, Page* page, int task) {
  for (int i = 0; page->layers && i < page->layerCount; i++) give(page->layers[i].name, task);
  give(page->layers, task);
  // The group thing is stored by value in the page, so geAssignThing cannot be used on it: it
  // would end by giving an address inside the page's block. Its member things and data are handed
  // over directly instead.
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

void assignGE(GE* ge, int task) {
  if (ge->tmpl) giveTemplate(ge, ge->tmpl, task);
  for (int i = 0; ge->links && i < ge->linkCount; i++) giveLink(ge->links[i], task);
  give(ge->links, task);
  // The comma keeps both calls in the loop body, so the temporary file name is handed over for
  // each entry along with the link's texts.
  for (int i = 0; ge->embeds && i < ge->embedCount; i++) giveLink(ge->embeds[i].link, task), give(ge->embeds[i].tempFile, task);
  give(ge->embeds, task);
  for (int i = 0; ge->carts && i < ge->cartCount; i++) giveLink(ge->carts[i].link, task), give(ge->carts[i].tempFile, task);
  give(ge->carts, task);
  if (ge->chartCount > 0) geAssignChart(ge, task);
  for (int i = 0; ge->fonts && i < ge->fontCount; i++) give(ge->fonts[i], task);
  give(ge->fonts, task);
  for (int i = 0; ge->fills && i < ge->fillCount; i++) {
    const GeNamedFill& f = ge->fills[i];
    give(f.name, task);
    // Rows are separate blocks counted by height, whatever the width or depth: a fill of height 8
    // has 8 rows, plus the row table and the name.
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
  // These three set-ups are reached through handles, unlike printInfo, which is part of the
  // document record and needs only its header and footer texts given.
  for (GePrintInfo** p : {ge->handoutPrint, ge->notesPrint, ge->outlinePrint}) givePrintRecord(ge, p, task);
  geAssignUndoList(ge, task);
  if (Pagelist* v = ge->viewList) {
    // As with a page, the group is embedded in the view list, so its members and data are given
    // here and the list's own block follows.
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
  // Every sub-path of the point buffer, which drawing may have grown past the first.
  for (int i = 0; ge->pointBuffer && i < ge->pointBufferSlots; i++) {
    // The loop runs to pointBufferSlots, not pointBufferUsed, because gResetCounter zeroes the
    // used count and keeps the arrays. With 4 slots and 1 in use, all 4 pairs are handed over.
    give(ge->pointBuffer[i].points, task);
    give(ge->pointBuffer[i].controls, task);
  }
  give(ge->pointBuffer, task);
  if (ge->clipPaths) {
    geAssignPaths(ge, ge->clipPaths->npaths, ge->clipPaths->paths, task);
    give(ge->clipPaths, task);
  }
  // Blocks made from now on come from the new owner's heap too.
  ge->pid = task;
  // The walk reads every table through this record, so its own block goes last. It does not move,
  // and the caller's pointer stays valid.
  give(ge, task);
}

