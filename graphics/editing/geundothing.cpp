// Recording things in the undo step: a copy, or the thing itself with the colour
// maps, links and embeds it takes out of the document. Apart from the step's own
// bookkeeping so that programs that only free documents do not pull in copying.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "chart.h"
#include "cmaps.h"
#include "cvtutl2.h"
#include "gedocflags.h"
#include "gedoc.h"
#include "gepage.h"
#include "kvtaskmem.h"

namespace {

// Walks a thing and its copy together: the node takes over or copies the colour maps
// of images, takes over the links and embeds of owned insets, and keeps the chart
// rectangle. The document maps taken over are collected for deletion.
void tUpdateUndoList(GE* ge, thing* t, thing* copy, UndoNode& n, bool own, bool copied, std::vector<int>& taken) {
  // Ends the recursion as well as guarding it: a template's part may be null, and a copy that was
  // not made arrives here as null.
  if (!t || !copy || !t->data || !copy->data) return;
  switch (t->kind) {
    case IMAGE: {
      auto* from = static_cast<ImageData*>(t->data);
      auto* to = static_cast<ImageData*>(copy->data);
      const int map = from->cmapNumber;
      // Map 0 and numbers outside the document's table stay as they are. With a cmapCount of 4,
      // only maps 1 to 3 are taken or copied.
      if (map <= 0 || map >= ge->cmapCount) break;
      cmap* slot = geGrowTable(ge, n.cmapCopies, n.cmapCopyCount);
      if (!slot) break;
      *slot = cmap{0, nullptr};
      if (own) {
        *slot = ge->cmaps[map];  // the document's slot is left empty and deleted later
        ge->cmaps[map] = cmap{0, nullptr};
        taken.push_back(map);
      } else {
        copyCmap(ge, &ge->cmaps[map], slot);
      }
      // The count already includes the new slot, so image numbers into the node's table start at
      // 1, while the links and embeds below store count - 1 and start at 0. When the thing is
      // owned, from and to are the same data, which is why the old number was read into map first.
      to->cmapNumber = n.cmapCopyCount;
      break;
    }
    case TEMPLATE: {
      auto* td = static_cast<TemplateData*>(copy->data);
      // The copy was made without its empty text box, so its part is dropped and its extents
      // worked out again. The recursive call then gets a null part and returns at once.
      if (!own && !copied && td->part) {
        td->part = nullptr;
        calcExtents(ge, copy);
      }
      tUpdateUndoList(ge, static_cast<TemplateData*>(t->data)->part, td->part, n, own, copied, taken);
      break;
    }
    case INSET: {
      auto* d = static_cast<InsetData*>(copy->data);
      // Bits 6 to 8 of the flags tell which table index refers to: 1 for links, 2 for embeds.
      // Flags of 0x40 give 1, and 0x80 gives 2.
      const int source = (d->flags >> 6) & 7;
      // Only an owned inset moves its record into the node. A copy keeps the document's index,
      // because the original inset is still using that entry.
      if (!own || d->index < 0) break;
      if (source == 1 && d->index < ge->linkCount) {
        Link* slot = geGrowTable(ge, n.linkCopies, n.linkCopyCount);
        if (!slot) break;
        *slot = ge->links[d->index];
        ge->links[d->index] = Link{};
        d->flags &= ~(7 << 6);  // the document renumbers its links without this one
        // This needs the document's index, so it must run before index is replaced by the position
        // in the node's table. The source bits are put back only afterwards.
        gReduceLinked(ge, d->index);
        d->flags |= 1 << 6;
        d->index = n.linkCopyCount - 1;
      } else if (source == 2 && d->index < ge->embedCount) {
        Embed* slot = geGrowTable(ge, n.embedCopies, n.embedCopyCount);
        if (!slot) break;
        *slot = ge->embeds[d->index];
        ge->embeds[d->index] = Embed{};
        // Same order as for links: clear the source bits, reduce the document's embeds by the old
        // index, then restore the bits and store the node's index.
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
      // Members are paired by position, and the walk stops at the shorter list.
      for (int i = 0; a && b && i < a->count && i < b->count; i++)
        tUpdateUndoList(ge, a->members[i], b->members[i], n, own, copied, taken);
      break;
    }
    default: break;
  }
  // chartRef counts from 1, so 0 means no chart and 1 reads charts[0]. The node has a single
  // rectangle: in a group the members write it first, and a chart on the group itself overwrites
  // theirs.
  if (t->chartRef > 0 && t->chartRef <= ge->chartCount) std::memcpy(n.chartRect, ge->charts[t->chartRef - 1].frame, sizeof n.chartRect);
}

// The shared body of the thing recorders: positions, then the thing itself (owned)
// or a copy, with the colour maps, links and embeds the node takes.
void tCopyForUndo(GE* ge, thing* t, UndoNode& n, int position, int newPosition, bool own) {
  // The positions are stored before the null check, so a call without a thing still leaves a node
  // that records where the change was.
  n.pos2 = newPosition;
  n.pos = position;
  if (!t) return;
  bool copied = true;
  if (own) {
    // No copy is made: the node and the caller now hold the same pointer, and the walk below
    // changes the thing's own map, link and embed numbers to those of the node.
    n.thing = t;
  } else {
    // A placeholder holding an empty text box is copied without it.
    const TemplateData* td = gePlaceholder(t);
    const thing* part = td ? td->part : nullptr;
    if (part && (part->kind == TEXTBOX || part->kind == STXTBOX) && part->data &&
        static_cast<const TextboxData*>(part->data)->childCount == 0)
      copied = false;
    n.thing = tCopy(ge, t, copied ? 1 : 0, 0, 1, 0);
  }
  // Deletion waits until the walk is over, because images not yet visited still refer to the
  // document's map numbers. If maps 2 and 5 were taken, 5 is deleted first and 2 is still right.
  std::vector<int> taken;
  tUpdateUndoList(ge, t, n.thing, n, own, copied, taken);
  // From the highest number down, so that each deletion leaves the others' numbers.
  std::sort(taken.rbegin(), taken.rend());
  for (int map : taken) deleteCMap(ge, map);
}

}  // namespace

// The thing stays in the document and the node gets a copy. The position comes back unchanged even
// when no node could be made, so the result does not tell whether anything was recorded.
int copyThingToUndoList(GE* ge, int position, thing* t) {
  if (UndoNode* n = geNewUndoNode(ge)) tCopyForUndo(ge, t, *n, position, position, false);
  return position;
}

int copyShiftedThingToUndoList(GE* ge, int position, int newPosition, thing* t) {
  if (UndoNode* n = geNewUndoNode(ge)) tCopyForUndo(ge, t, *n, position, newPosition, false);
  return position;
}

// Hands the thing itself to the node, so the caller must take it out of the document and not free
// it. Its colour maps, links and embeds leave the document's tables in the same call.
int addThingToUndoList(GE* ge, int position, thing* t) {
  if (UndoNode* n = geNewUndoNode(ge)) tCopyForUndo(ge, t, *n, position, position, true);
  return position;
}



namespace {

// Null stays null, while an empty text gets a block of its own holding just the terminator.
char* copyText(GE* ge, const char* text) {
  if (!text) return nullptr;
  const size_t n = std::strlen(text) + 1;
  auto* out = static_cast<char*>(gloc(ge, n));
  if (out) std::memcpy(out, text, n);
  return out;
}

}  // namespace

int addPageToUndoList(GE* ge, int position, Page* page) {
  UndoNode* n = geNewUndoNode(ge);
  if (!n || !page) return position;
  n->pos = n->pos2 = position;
  auto* copy = static_cast<Page*>(gloc(ge, sizeof(Page)));
  if (!copy) return position;
  *copy = *page;
  // The plain assignment left both pages pointing at the same group data. The copy gets its own,
  // so the member list can move over by pointer while the page's group stays valid with a count of
  // 0.
  makeData(ge, &copy->group, GROUP);
  if (GroupData* g = geMembers(&copy->group)) {
    GroupData* from = geMembers(&page->group);
    g->count = from ? from->count : 0;
    g->members = from ? from->members : nullptr;
    if (from) from->count = 0, from->members = nullptr;
  }
  // The page keeps nothing the copy now owns, so that deleting it frees none of it.
  thing group = page->group;
  *page = Page{};
  page->group = group;
  n->pageCopy = copy;
  return position;
}

int slideSortercopyPageToUndoList(GE* ge, int position, Page* pages) {
  if (UndoNode* n = geNewUndoNode(ge)) {
    n->pos = n->pos2 = position;
    // The caller's pointer is kept without copying, unlike the other page recorders, and sorterRef
    // marks the node as such.
    n->pageCopy = pages;
    n->sorterRef = 1;
  }
  return position;
}

int addUDOtoUndoList(GE* ge, int position, thing* t, int flagWord, void* name, int value) {
  if (UndoNode* n = geNewUndoNode(ge)) {
    tCopyForUndo(ge, t, *n, position, position, true);
    n->auxWord = flagWord;
    // The name block is stored as passed, not duplicated.
    n->auxBlock = name;
    n->aux = value;
  }
  return position;
}

int addFillInfoToUndoList(GE* ge, int index, const GeNamedFill* fill) {
  UndoNode* n = geNewUndoNode(ge);
  if (!n) return index;
  n->pos = index;
  if (!fill) return index;
  n->fillCopy = static_cast<GeNamedFill*>(gloc(ge, sizeof(GeNamedFill)));
  if (!n->fillCopy) return index;
  GeNamedFill& copy = *n->fillCopy;
  copy = *fill;
  copy.name = copyText(ge, fill->name);
  copy.rows = fill->rows ? static_cast<uint8_t**>(gloc(ge, sizeof(uint8_t*) * size_t(fill->height))) : nullptr;
  // Each row is a separate block made by TaskCopy, so the copy shares no pixels with the
  // document's fill. The loop is skipped when the row table is missing.
  for (int r = 0; copy.rows && r < fill->height; r++) copy.rows[r] = static_cast<uint8_t*>(TaskCopy(ge->pid, fill->rows[r]));
  // Map 0 counts here, unlike for images. The copied fill keeps the document's map number, while
  // its colours go into the node's own table.
  if (fill->depth > 0 && fill->cmapNumber >= 0 && fill->cmapNumber < ge->cmapCount) {
    if (cmap* slot = geGrowTable(ge, n->cmapCopies, n->cmapCopyCount)) {
      *slot = cmap{0, nullptr};
      copyCmap(ge, &ge->cmaps[fill->cmapNumber], slot);
    }
  }
  return index;
}

void addLayerToUndoList(GE* ge, int index, const GeLayer* layer) {
  UndoNode* n = geNewUndoNode(ge);
  if (!n) return;
  n->pos = index;
  if (!layer) return;
  n->layerCopy = static_cast<GeLayer*>(gloc(ge, sizeof(GeLayer)));
  // The whole flag word: a deleted layer comes back printable when it was.
  if (n->layerCopy) *n->layerCopy = {copyText(ge, layer->name), layer->flags};
}

void addPageLayoutToUndoList(GE* ge, const Page* page) {
  if (UndoNode* n = geNewUndoNode(ge)) std::memcpy(n->layout, page->layoutId, sizeof n->layout);
}

void addTemplateToUndoList(GE* ge, Template* tm) {
  // The node keeps the template pointer itself, not a copy.
  if (UndoNode* n = geNewUndoNode(ge)) n->templateCopy = tm;
}

void copyUndoHdrFtrPage(GE* ge, const HdrFtrPage* source, HdrFtrPage* target) {
  auto copyEntries = [ge](const HdrFtrEntry* from, int count) -> HdrFtrEntry* {
    if (!from || count <= 0) return nullptr;
    auto* to = static_cast<HdrFtrEntry*>(gloc(ge, sizeof(HdrFtrEntry) * size_t(count)));
    for (int i = 0; to && i < count; i++) {
      to[i] = from[i];
      // After the assignment each slot still points at the source's text, which is read once more
      // here and replaced by a duplicate.
      for (HdrFtrSlot& s : to[i].slots) s.text = copyText(ge, s.text);
    }
    return to;
  };
  *target = *source;
  target->headers = copyEntries(source->headers, source->headerCount);
  target->footers = copyEntries(source->footers, source->footerCount);
}

void copyPrintInfoToUndoList(GE* ge, const GePrintInfo* print, int mode, int value) {
  UndoNode* n = geNewUndoNode(ge);
  if (!n) return;
  n->mode = mode;
  n->value = value;
  n->printCopy = static_cast<GePrintInfo*>(gloc(ge, sizeof(GePrintInfo)));
  if (!n->printCopy) return;
  *n->printCopy = *print;
  // The assignment above copied only the pointers to the header and footer tables, so each page is
  // done again in depth to stop the node sharing them with the live settings.
  for (int i = 0; i < 5; i++) copyUndoHdrFtrPage(ge, &print->hdrFtr.pages[i], &n->printCopy->hdrFtr.pages[i]);
}

void copyPrintScaleInfoToUndoList(GE* ge, int mode, int value, const int32_t* rectA, const int32_t* rectB) {
  if (UndoNode* n = geNewUndoNode(ge)) {
    n->mode = mode;
    n->value = value;
    std::memcpy(n->rectA, rectA, sizeof n->rectA);
    std::memcpy(n->rectB, rectB, sizeof n->rectB);
  }
}

int copyOutlineThingToUndoList(GE* ge, int entry, int charIndex, int count, thing* t) {
  if (UndoNode* n = geNewUndoNode(ge)) {
    tCopyForUndo(ge, t, *n, entry, charIndex, false);
    n->aux = count;
  }
  return entry;
}

void reset_erase_in_undo(GE* ge) {
  for (int i = 0; i < ge->undoCount; i++) reset_erase_flag(ge, ge->undoNodes[i].thing);
}

// Records what copyOutlineThingToUndoList does, and also the affected characters, as a
// NUL-terminated block in auxBlock.
int addOutlineThingToUndo(GE* ge, int entry, int charIndex, int count, thing* t) {
  UndoNode* n = geNewUndoNode(ge);
  if (!n) return entry;
  tCopyForUndo(ge, t, *n, entry, charIndex, false);
  n->aux = count;
  const GeOutlineRecord* record = ge->outlineEdit;
  int from = charIndex;
  if (record && record->linked) {
    // A linked record supplies both the text and the start, but pos2 keeps the charIndex passed
    // in.
    from = record->linked->index;
    record = record->linked;
  }
  const Kvtext* text = record ? record->text : nullptr;
  // Only characters the text has are taken; the block always ends in a NUL.
  const int length = text && text->chars ? text->length : 0;
  const int start = std::clamp(from, 0, length);
  // With 10 characters, a start of 8 and a count of 5, only 2 are taken and the block holds 3
  // units. A start of 12 is clamped to 10, which leaves just the NUL.
  const int taken = std::clamp(count, 0, length - start);
  auto* chars = static_cast<uint16_t*>(gloc(ge, sizeof(uint16_t) * size_t(taken + 1)));
  if (!chars) return entry;
  if (taken > 0) std::memcpy(chars, text->chars + start, sizeof(uint16_t) * size_t(taken));
  chars[taken] = 0;
  n->auxBlock = chars;
  return entry;
}

namespace {

int pageCopyToUndo(GE* ge, int position, int newPosition, const Page* page) {
  UndoNode* n = geNewUndoNode(ge);
  if (!n) return position;
  n->pos = position;
  n->pos2 = newPosition;
  if (!page) return position;
  auto* copy = static_cast<Page*>(gloc(ge, sizeof(Page)));
  if (!copy) return position;
  // The document's page is only read; the node gets its own block filled from it.
  geCopyPage(ge, page, copy);
  n->pageCopy = copy;
  return position;
}

}  // namespace

int copyPageToUndoList(GE* ge, int position, const Page* page) { return pageCopyToUndo(ge, position, position, page); }

int copyShiftedPageToUndoList(GE* ge, int position, int newPosition, const Page* page) {
  return pageCopyToUndo(ge, position, newPosition, page);
}

// For callers that already have a node: it takes the thing over as addThingToUndoList does,
// without asking for a new node.
void tHoldInUndoNode(GE* ge, UndoNode& n, int position, thing* t) { tCopyForUndo(ge, t, n, position, position, true); }
