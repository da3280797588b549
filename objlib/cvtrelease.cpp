// Releasing the records a graphics document owns besides its things: pages, the
// presentation template, header and footer definitions, and at last the whole
// document state, which is left as an empty document. Every release takes null
// records and empty tables.
#include <cstring>
#include <initializer_list>
#include <utility>

#include "chartdoc.h"
#include "cmaps.h"
#include "cvt_text.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gehooks.h"

namespace {

void freeEntries(GE* ge, HdrFtrEntry* entries, int count) {
  for (int i = 0; entries && i < count; i++)
    for (HdrFtrSlot& s : entries[i].slots) gfree(ge, s.text);
  gfree(ge, entries);
}

// A null-terminated list of owned texts, and the list.
void freeTextList(GE* ge, char** texts) {
  for (int i = 0; texts && texts[i]; i++) gfree(ge, texts[i]);
  gfree(ge, texts);
}

void freePairs(GE* ge, GeTextPair*& pairs, int32_t& count) {
  for (int i = 0; pairs && i < count; i++) {
    gfree(ge, pairs[i].key);
    gfree(ge, pairs[i].value);
  }
  gfree(ge, pairs);
  pairs = nullptr;
  count = 0;
}

// Entries go from the last: a release that renumbers the document's references
// (an image's colour map, a link) must not meet the entries already released.
template <class T, class Release>
void freeTable(GE* ge, T*& table, int32_t& count, Release release) {
  while (table && count > 0) release(&table[--count]);
  gfree(ge, table);
  table = nullptr;
  count = 0;
}

void freePrintRecord(GE* ge, GePrintInfo**& handle) {
  if (handle) {
    if (GePrintInfo* p = *handle) {
      geFreeHdrFtr(ge, &p->hdrFtr);
      gfree(ge, p);
    }
    gfree(ge, handle);
  }
  handle = nullptr;
}

bool isChartPlaceholder(const thing* t) {
  return t && t->kind == TEMPLATE && t->data && static_cast<const TemplateData*>(t->data)->placeholderKind == 4 &&
         t->chartRef > 0;
}

}  // namespace

void geFreeHdrFtrPage(GE* ge, HdrFtrPage* page) {
  freeEntries(ge, page->headers, page->headerCount);
  freeEntries(ge, page->footers, page->footerCount);
  page->headers = page->footers = nullptr;
  page->headerCount = page->footerCount = 0;
  page->headerHeight = page->footerHeight = 250;
}

void geFreeHdrFtr(GE* ge, HdrFtr* h) {
  if (!h) return;
  h->flags &= uint8_t(~7);
  for (int i : {0, 2, 1, 3, 4}) geFreeHdrFtrPage(ge, &h->pages[i]);
}

void gClearPage(GE* ge, Page* page, int withCharts) {
  if (!page) return;
  for (int i = 0; page->layers && i < page->layerCount; i++) gfree(ge, page->layers[i].name);
  gfree(ge, page->layers);
  page->layers = nullptr;
  page->layerCount = 0;
  gfree(ge, page->extraData);
  page->extraData = nullptr;
  page->extraCount = 0;
  // Each thing leaves the page before it goes, so that the renumbering that its
  // release may start finds only what is still there.
  disposeThing(ge, std::exchange(page->background, nullptr), 1);
  disposeThing(ge, std::exchange(page->notes, nullptr), 1);
  disposeThing(ge, std::exchange(page->layoutGroup, nullptr), 1);
  if (auto* g = static_cast<GroupData*>(page->group.data)) {
    while (g->count > 0) {
      thing* m = g->members[--g->count];
      if (withCharts && isChartPlaceholder(m)) grDeleteChartFromList(ge, m->chartRef - 1);
      disposeThing(ge, m, 1);
    }
    gfree(ge, g->members);
    gfree(ge, g);
  }
  std::memset(&page->group, 0, sizeof page->group);
  gfree(ge, page->scheme.custom);  // the scheme owns its custom colours
  page->scheme.custom = nullptr;
  gfree(ge, std::exchange(page->outline, nullptr));
  if (page->hdrFtrPage) geFreeHdrFtrPage(ge, page->hdrFtrPage);
  gfree(ge, std::exchange(page->hdrFtrPage, nullptr));
  for (void*& b : page->buffers) {
    gfree(ge, b);
    b = nullptr;
  }
}

void gClearTemplate(GE* ge, Template* t) {
  if (!t) return;
  for (Page& m : t->masters) gClearPage(ge, &m, 0);
  if (t->extraPage) {
    gClearPage(ge, t->extraPage, 0);
    gfree(ge, std::exchange(t->extraPage, nullptr));
  }
  disposeThing(ge, std::exchange(t->special.held, nullptr), 1);
  while (t->pages && t->pageCount > 0) gClearPage(ge, &t->pages[--t->pageCount], 0);
  gfree(ge, t->pages);
  gfree(ge, t->segments);
  std::memset(t, 0, sizeof *t);
}

void gFreeViewList(GE* ge) {
  Pagelist* v = std::exchange(ge->viewList, nullptr);
  if (!v) return;
  // The things of the list were made for the view and belong to it.
  if (auto* g = static_cast<GroupData*>(v->group.data)) {
    for (int i = 0; i < g->count; i++) disposeThing(ge, g->members[i], 1);
    gfree(ge, g->members);
  }
  gfree(ge, v->group.data);
  gfree(ge, v);
}

void gFreeOutlineRecord(GE* ge) {
  GeOutlineRecord* r = std::exchange(ge->outlineEdit, nullptr);
  if (!r) return;
  if (r->text) {
    dkvtext(r->text);
    gfree(ge, r->text);
  }
  gfree(ge, r);
}

void clearGE(GE* ge) {
  if (ge->docKind == 2 && ge->presView != 1) geHooks().grSwitchPresentationMode(ge, 1);
  gFreeOutlineRecord(ge);
  gClearTemplate(ge, ge->tmpl);
  gfree(ge, ge->tmpl);
  ge->tmpl = nullptr;
  freeTable(ge, ge->links, ge->linkCount, [ge](Link* e) { disposeLink(ge, e); });
  freeTable(ge, ge->embeds, ge->embedCount, [ge](Embed* e) { disposeEmbed(ge, e); });
  freeTable(ge, ge->carts, ge->cartCount, [ge](Embed* e) { disposeCart(ge, e); });
  freeTable(ge, ge->charts, ge->chartCount, [ge](Chart* c) { geFreeChart(ge, c); });
  freeTable(ge, ge->fonts, ge->fontCount, [ge](char** f) { gfree(ge, *f); });
  freeTable(ge, ge->fills, ge->fillCount, [ge](GeNamedFill* f) {
    gfree(ge, f->name);
    for (int r = 0; f->rows && r < f->height; r++) gfree(ge, f->rows[r]);
    gfree(ge, f->rows);
  });
  freeTable(ge, ge->grads, ge->gradCount, [ge](GeGradient* g) { gfree(ge, g->name); });
  freeTable(ge, ge->styles, ge->styleCount, [](ThingAttr*) {});
  freeTable(ge, ge->callbacks, ge->callbackCount, [ge](GeCallback* c) {
    gfree(ge, c->name);
    freeTextList(ge, c->texts);
  });
  freeTable(ge, ge->tags, ge->tagCount, [ge](GeTag* t) { freeTextList(ge, t->texts); });
  freeTable(ge, ge->udos, ge->udoCount, [ge](UserObject* u) {
    disposeThing(ge, u->obj, 1);
    gfree(ge, u->name);
  });
  freeTextList(ge, ge->udoTexts);
  ge->udoTexts = nullptr;
  freeTable(ge, ge->cmaps, ge->cmapCount, [ge](cmap* m) { freeCmap(ge, m); });
  ge->paintList = nullptr;
  gFreeViewList(ge);
  freeTable(ge, ge->pages, ge->pageCount, [ge](Page* p) { gClearPage(ge, p, 0); });
  ge->curPage = 0;
  disposeThing(ge, std::exchange(ge->extraThing.held, nullptr), 1);
  freePairs(ge, ge->comments, ge->commentCount);
  freePairs(ge, ge->hooks, ge->hookCount);
  freePrintRecord(ge, ge->handoutPrint);
  freePrintRecord(ge, ge->notesPrint);
  freePrintRecord(ge, ge->outlinePrint);
  geFreeHdrFtr(ge, &ge->hdrFtr);
  gfree(ge, std::exchange(ge->session.macro, nullptr));
  ge->session.macroLength = 0;
  for (void*& b : ge->buffers) {
    gfree(ge, b);
    b = nullptr;
  }
  // What else the state owns: its own print set-up's headers, the undo steps and the
  // text being edited.
  geFreeHdrFtr(ge, &ge->printInfo.hdrFtr);
  const uint8_t prefs = ge->prefFlags;
  ge->prefFlags &= uint8_t(~kGeUndoOff);
  setUndo(ge, 0, 0);
  ge->prefFlags = prefs;
  dkvtext(&ge->textEdit);
  ge->activeText = nullptr;
}
