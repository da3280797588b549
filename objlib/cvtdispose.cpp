// Releasing the document-table entries that things own (links, embeds, clip art and
// image colour maps), and closing the gap a removed entry leaves: every reference to
// a later entry anywhere in the document is lowered by one.
#include <cstring>

#include "chartdoc.h"
#include "cmaps.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gehooks.h"

namespace {

constexpr uint32_t kLinkDataHeld = 2;  // the inset data lives on with its owner

// Both flag words hold the table number in a small bit field, so tables can be compared without
// knowing the kind of owner. Flags of 0x80 on an inset give (0x80 >> 6) & 7 = 2, an embed.
int insetTable(const InsetData* d) { return (d->flags >> 6) & 7; }  // 1 link, 2 embed
int mediaTable(const MediaRef& m) { return (m.flags >> 1) & 3; }    // 1 link, 2 embed
// Clip art and colour maps give 0, which callers take as "no link or embed table", so the media
// tests fail for those types.
int tableOf(int type) { return type == kRefLink ? 1 : type == kRefEmbed ? 2 : 0; }

// The index is compared with removed + 1. With removed = 2, a media index of 4 becomes 3, while 3
// and below stay.
void lowerMedia(MediaRef* m, int type, int removed) {
  if (tableOf(type) && mediaTable(*m) == tableOf(type) && m->index > removed + 1) m->index--;
}

}  // namespace

// An index outside the table, or a table number other than 1 or 2, does nothing. The entry's
// memory is freed first, because the reduce call then moves later entries over it and its pointers
// would be lost.
void releaseTableEntry(GE* ge, int table, int index) {
  if (table == 1 && index >= 0 && index < ge->linkCount) {
    disposeLink(ge, &ge->links[index]);
    gReduceLinked(ge, index);
  } else if (table == 2 && index >= 0 && index < ge->embedCount) {
    disposeEmbed(ge, &ge->embeds[index]);
    gReduceEmbed(ge, index);
  }
}

void reduceRefCountInPage(GE* ge, Page* p, int type, int removed) {
  if (auto* g = static_cast<GroupData*>(p->group.data))
    for (int i = 0; i < g->count; i++) reduceRefCount(ge, g->members[i], type, removed);
  reduceRefCount(ge, p->background, type, removed);
  for (MediaRef& m : p->media) lowerMedia(&m, type, removed);
}

namespace {

// Takes entry `index` out of a table of `count` entries.
template <class T>
bool shrinkTable(T*& table, int32_t& count, int index) {
  // A bad index returns false, and callers then leave every reference alone.
  if (index < 0 || index >= count) return false;
  // The ranges overlap, hence memmove. Removing index 1 of 5 moves three entries down, and the
  // pointers they own travel with the bytes.
  std::memmove(table + index, table + index + 1, sizeof(T) * size_t(count - index - 1));
  count--;
  return true;
}

// Runs after count has been lowered. If regloc yields null, the old pointer stays in use, since
// its block has room for more than count entries.
template <class T>
void resizeTable(GE* ge, T*& table, int32_t count) {
  if (count == 0) {
    gfree(ge, table);
    table = nullptr;
  } else if (auto* t = static_cast<T*>(regloc(ge, table, sizeof(T) * size_t(count)))) {
    table = t;
  }
}

// The exception is matched by address and just at images, so a group holding `except` is still
// searched for other users of the map.
bool usesMap(const thing* t, const thing* except, int map) {
  if (!t) return false;
  switch (t->kind) {
    case IMAGE: return t != except && t->data && static_cast<const ImageData*>(t->data)->cmapNumber == map;
    case GROUP:
      if (const auto* g = static_cast<const GroupData*>(t->data))
        for (int i = 0; i < g->count; i++)
          if (usesMap(g->members[i], except, map)) return true;
      return false;
    case TEMPLATE: return t->data && usesMap(static_cast<const TemplateData*>(t->data)->part, except, map);
    default: return false;
  }
}

bool pageUsesMap(const Page& p, const thing* except, int map) {
  return usesMap(&p.group, except, map) || usesMap(p.background, except, map);
}

}  // namespace

// The array itself is freed too, so the caller must drop its own pointer afterwards.
void disposePaths(GE* ge, int count, path* paths) {
  if (!paths) return;
  for (int i = 0; i < count; i++) {
    gfree(ge, paths[i].pts);
    if (paths[i].nctl > 0) gfree(ge, paths[i].ctl);
  }
  gfree(ge, paths);
}

// The entry stays in its table with its pointers cleared; taking it out is the job of
// gReduceLinked. Inset data flagged as held is not destroyed, as its owner still uses it.
void disposeLink(GE* ge, Link* e) {
  gfree(ge, e->name);
  gfree(ge, e->texts[0]);
  gfree(ge, e->texts[1]);
  e->name = e->texts[0] = e->texts[1] = nullptr;
  if (e->insetData && !(e->flags & kLinkDataHeld)) geHooks().grDestroyInsetData(ge, e->insetData);
  e->insetData = nullptr;
}

void disposeEmbed(GE* ge, Embed* e) {
  disposeLink(ge, &e->link);
  gfree(ge, e->tempFile);
  e->tempFile = nullptr;
}
void disposeCart(GE* ge, Embed* e) { disposeEmbed(ge, e); }

void disposeInset(GE* ge, thing* t) {
  auto* d = static_cast<InsetData*>(t->data);
  if (!d) return;
  // The index is passed before it is reset below; resetting first would release entry 0 instead.
  releaseTableEntry(ge, insetTable(d), d->index);
  d->index = 0;
}

// Number 0 means the image has no map. The map is kept while another image on a page or among the
// udos has the same number.
void disposeCMap(GE* ge, thing* t) {
  if (!t || t->kind != IMAGE || !t->data) return;
  const int map = static_cast<const ImageData*>(t->data)->cmapNumber;
  if (map == 0) return;
  for (int i = 0; i < ge->pageCount; i++)
    if (pageUsesMap(ge->pages[i], t, map)) return;
  for (int i = 0; i < ge->udoCount; i++)
    if (usesMap(ge->udos[i].obj, t, map)) return;
  deleteCMap(ge, map);
}

void reduceRefCount(GE* ge, thing* t, int type, int removed) {
  if (!t || !t->data) return;
  switch (t->kind) {
    case TEMPLATE: {
      auto* td = static_cast<TemplateData*>(t->data);
      // A template takes one of three ways: its own media if that sits in the affected table, its
      // clip-art index, or else its part. The part is not walked in the first two cases.
      if (td->build && tableOf(type) && mediaTable(td->build->media) == tableOf(type)) {
        lowerMedia(&td->build->media, type, removed);
      } else if (type == kRefCart && td->placeholderKind == 3) {
        if (td->clipArtIndex >= removed) td->clipArtIndex--;
      } else {
        reduceRefCount(ge, td->part, type, removed);
      }
      break;
    }
    case GROUP: {
      auto* g = static_cast<GroupData*>(t->data);
      for (int i = 0; i < g->count; i++) reduceRefCount(ge, g->members[i], type, removed);
      break;
    }
    case INSET: {
      auto* d = static_cast<InsetData*>(t->data);
      // The test for a positive index keeps an inset at 0 from becoming -1.
      if (tableOf(type) && insetTable(d) == tableOf(type) && d->index >= removed && d->index > 0) d->index--;
      break;
    }
    case IMAGE: {
      auto* d = static_cast<ImageData*>(t->data);
      if (type == kRefCmap && d->cmapNumber > 0 && d->cmapNumber >= removed) d->cmapNumber--;
      break;
    }
    default: break;
  }
}

// Must run exactly once per removed entry; a second run would lower the later references twice.
// `removed` is the entry's old position.
void compressRefCount(GE* ge, int type, int removed) {
  for (int i = 0; i < ge->pageCount; i++) reduceRefCountInPage(ge, &ge->pages[i], type, removed);
  for (int i = 0; i < ge->udoCount; i++) reduceRefCount(ge, ge->udos[i].obj, type, removed);
  if (Template* tm = ge->tmpl) {
    for (int i = 0; i < tm->pageCount; i++) reduceRefCountInPage(ge, &tm->pages[i], type, removed);
    for (Page& m : tm->masters) reduceRefCount(ge, &m.group, type, removed);
    if (tm->extraPage) reduceRefCount(ge, &tm->extraPage->group, type, removed);
  }
  // Fills and chart groups are visited just for colour maps.
  if (type == kRefCmap) {
    for (int i = 0; i < ge->fillCount; i++)
      if (ge->fills[i].cmapNumber != 0 && ge->fills[i].cmapNumber >= removed) ge->fills[i].cmapNumber--;
    for (int i = 0; i < ge->chartCount; i++) reduceRefCount(ge, ge->charts[i].groupThing, type, removed);
  }
  // The undo list is renumbered as well, so things brought back by an undo match the shortened
  // table.
  reduceRefCountInUndoList(ge, type, removed);
}

// Does not free what the entry owns, so disposeLink has to come first, as in releaseTableEntry.
// The block is resized last, after the references agree with the new order.
void gReduceLinked(GE* ge, int index) {
  if (!shrinkTable(ge->links, ge->linkCount, index)) return;
  compressRefCount(ge, kRefLink, index);
  resizeTable(ge, ge->links, ge->linkCount);
}

void gReduceEmbed(GE* ge, int index) {
  if (!shrinkTable(ge->embeds, ge->embedCount, index)) return;
  compressRefCount(ge, kRefEmbed, index);
  resizeTable(ge, ge->embeds, ge->embedCount);
}

void gReduceCart(GE* ge, int index) {
  if (!shrinkTable(ge->carts, ge->cartCount, index)) return;
  compressRefCount(ge, kRefCart, index);
  resizeTable(ge, ge->carts, ge->cartCount);
}
