// The layer table of the current page, the layer and lock tests asked before a thing
// is touched, and hiding, revealing, locking and moving things between layers.
#include "gelayers.h"

#include <cstring>

#include "gedraw.h"
#include "gemarks.h"

namespace {

// Keeps the layers of the current page and the hidden, locked and selected state of the things on
// them. Operations mostly open an undo step, walk the page's direct things with eachThing, change
// flags and queue drawing, and recount the marks at the end. Layer flags and a thing's own flags
// are separate: hideLayer changes the layer, hideMarked the things. Changes to a thing's own
// hidden or locked bit, and moves through tChangeLayer, run down into its parts by recursion over
// eachPart.
constexpr int kUndoDataChanged = 5, kUndoHide = 8, kUndoReveal = 9, kUndoLayerAdded = 15, kUndoLayerDeleted = 16,
              kUndoLayerChanged = 17;

// The current page's direct things.
template <class F>
void eachThing(GE* ge, F f) {
  // The index passed to f is the position in the members array, empty slots included, because
  // copyThingToUndoList takes it. A missing page or group means no calls.
  Page* page = geCurrentPage(ge);
  GroupData* g = page ? geMembers(&page->group) : nullptr;
  for (int i = 0; g && i < g->count; i++)
    if (g->members[i]) f(g->members[i], i);
}

// The lines of a text box and the members of a group (and, when asked, the content of
// a placeholder), each given to f.
template <class F>
void eachPart(thing* t, bool placeholderContent, F f) {
  // Gives one level only; callers recurse to reach deeper parts.
  if (GroupData* g = geMembers(t)) {
    for (int i = 0; i < g->count; i++)
      if (g->members[i]) f(g->members[i]);
  } else if (t->kind == TEXTBOX || t->kind == STXTBOX) {
    auto* box = static_cast<TextboxData*>(t->data);
    for (int i = 0; box && i < box->childCount; i++)
      if (box->children[i]) f(box->children[i]);
  } else if (TemplateData* p = gePlaceholder(t); p && placeholderContent && p->part) {
    f(p->part);
  }
}

void setBit(thing* t, uint8_t bit, int on) {
  t->flags[0] = uint8_t(on ? t->flags[0] | bit : t->flags[0] & ~bit);
  // Placeholder content is left out, which is why lockedPart asks the placeholder about the lock
  // of its content.
  eachPart(t, false, [bit, on](thing* part) { setBit(part, bit, on); });
}

void unmark(GE* ge, thing* t) {
  // The test matters: markLayer makes the same markPart call on things that are not selected, so
  // it must not be made here for an unselected one.
  if (t->flags[0] & F0_SELECTED) markPart(ge, t, 1, 0);
  t->flags[0] &= uint8_t(~F0_SELECTED);
}

// Erased and out of the erase queue, its marks gone.
void eraseQuietly(GE* ge, thing* t) {
  unmark(ge, t);
  hidePart(ge, t);
  // Cleared after hidePart, so that the thing doesn't stay queued for erasing.
  t->flags[2] &= uint8_t(~F2_ERASED);
}

void changeLayerFlag(GE* ge, int layer, uint32_t bit, int on) {
  GeLayer* l = geLayerOf(ge, layer);
  // An unknown layer or a template's layer is left as it is, before an undo step is opened.
  if (!l || (l->flags & kLayerTemplate)) return;
  setUndo(ge, kUndoLayerChanged, 1);
  // Recorded before the flag changes, so the undo list gets the old state.
  addLayerToUndoList(ge, layer, l);
  if (bit == kLayerHidden && on) {
    l->flags |= kLayerHidden;
    eachThing(ge, [ge](thing* t, int i) {
      if (!hiddenLayer(ge, t)) return;
      eraseQuietly(ge, t);
      copyThingToUndoList(ge, i, t);
    });
    countMarks(ge);
  } else if (bit == kLayerHidden) {
    // The flag goes first, so the layer already counts as visible when its things are queued for
    // drawing.
    l->flags &= ~kLayerHidden;
    eachThing(ge, [ge, layer](thing* t, int i) {
      if (t->layer != layer) return;
      setSHOWN(ge, t);
      copyThingToUndoList(ge, i, t);
    });
  } else if (bit == kLayerLocked && on) {
    // Locked things stay on the screen and only lose their marks, so nothing is erased. Unlocking
    // takes the last branch and doesn't bring the marks back.
    eachThing(ge, [ge, layer](thing* t, int i) {
      if (t->layer != layer) return;
      unmark(ge, t);
      copyThingToUndoList(ge, i, t);
    });
    countMarks(ge);
    l->flags |= kLayerLocked;
  } else {
    l->flags = on ? l->flags | bit : l->flags & ~bit;
  }
}

}  // namespace

// A layer of the same name is reused: its index is returned with 0 and no undo step is made. A
// null name is treated as an empty one. When the table can't grow, the result is 1 and index is
// untouched.
int setLayerName(GE* ge, Page* page, int* index, const char* name, int recordUndo) {
  const size_t length = name ? std::strlen(name) : 0;
  for (int i = 0; page->layers && i < page->layerCount; i++) {
    const char* n = page->layers[i].name;
    if (n && std::strlen(n) == length && std::memcmp(n, name, length) == 0) {
      *index = i;
      return 0;
    }
  }
  auto* grown = static_cast<GeLayer*>(regloc(ge, page->layers, sizeof(GeLayer) * size_t(page->layerCount + 1)));
  if (!grown) return 1;
  // Stored at once, because growing may have moved the table and the old pointer must not be used
  // again.
  page->layers = grown;
  auto* copy = static_cast<char*>(gloc(ge, length + 1));
  // The extra byte copies the terminator. If this allocation fails the layer is still added with a
  // null name, which getLayerInfo reports as "".
  if (copy) std::memcpy(copy, name ? name : "", length + 1);
  *index = page->layerCount;
  grown[page->layerCount++] = GeLayer{copy, kLayerPrintable};
  if (recordUndo) {
    setUndo(ge, kUndoLayerAdded, 1);
    addLayerToUndoList(ge, *index, &grown[*index]);
  }
  return 0;
}


int countHiddenLayers(GE* ge, int* count) {
  *count = 0;
  const Page* page = geCurrentPage(ge);
  for (int i = 0; page && page->layers && i < page->layerCount; i++)
    if (page->layers[i].flags & kLayerHidden) ++*count;
  return *count;
}

GeLayerInfo getLayerInfo(GE* ge, int layer) {
  GeLayerInfo info;
  const GeLayer* l = geLayerOf(ge, layer);
  // A layer that doesn't exist gives the default info rather than an error.
  if (!l) return info;
  info.name = l->name ? l->name : "";
  info.locked = (l->flags & kLayerLocked) != 0;
  info.hidden = (l->flags & kLayerHidden) != 0;
  info.printable = (l->flags & kLayerPrintable) != 0;
  // Counts direct things only, so a group adds one however many members it has.
  eachThing(ge, [&info, layer](thing* t, int) { info.things += t->layer == layer; });
  return info;
}

void setHiddenLayer(GE* ge, int layer, int on) { changeLayerFlag(ge, layer, kLayerHidden, on); }
void setLockedLayer(GE* ge, int layer, int on) { changeLayerFlag(ge, layer, kLayerLocked, on); }
void setPrintableLayer(GE* ge, int layer, int on) { changeLayerFlag(ge, layer, kLayerPrintable, on); }

void markLayer(GE* ge, int layer) {
  eachThing(ge, [ge, layer](thing* t, int) {
    if (t->layer == layer && !tNotSelectable(ge, t) && !(t->flags[0] & F0_SELECTED)) markPart(ge, t, 1, 0);
  });
  countMarks(ge);
}

void deleteLayer(GE* ge, int layer) {
  Page* page = geCurrentPage(ge);
  // Layer 0 can't be deleted, so layer - 1 below is always a valid index.
  if (!page || layer <= 0 || layer >= page->layerCount) return;
  setUndo(ge, kUndoLayerDeleted, 1);
  addLayerToUndoList(ge, layer, &page->layers[layer]);
  eachThing(ge, [ge, layer](thing* t, int i) {
    // Things above the gap move down one: when layer 2 goes, those on 3 become 2. Things on the
    // deleted layer stay in the members array with their flags cleared, so the indexes don't shift
    // during the walk.
    if (t->layer > layer) {
      copyThingToUndoList(ge, i, t);
      t->layer--;
    } else if (t->layer == layer) {
      eraseQuietly(ge, t);
      std::memset(t->flags, 0, sizeof t->flags);
    }
  });
  if (ge->curLayer == layer) ge->curLayer = layer - 1;
  if (page->curLayer == layer) page->curLayer = layer - 1;
  // The name is freed before the move overwrites its pointer. With five layers and layer 2
  // deleted, 5 - 2 - 1 = 2 entries move down.
  gfree(ge, page->layers[layer].name);
  std::memmove(page->layers + layer, page->layers + layer + 1, sizeof(GeLayer) * size_t(page->layerCount - layer - 1));
  page->layerCount--;
  countMarks(ge);
}

void gChangeLayer(GE* ge, int layer) {
  // With marked things these move to the layer; with none, the layer becomes the current one for
  // the graphic.
  if (ge->markCount > 0) {
    setUndo(ge, kUndoDataChanged, 1);
    eachThing(ge, [ge, layer](thing* t, int i) {
      if (!(t->flags[0] & F0_SELECTED)) return;
      copyThingToUndoList(ge, i, t);
      // Read before the move, since t->layer is overwritten by it. Only a change of visibility
      // needs the thing erased and queued again.
      const bool wasHidden = layerIsHidden(ge, t->layer);
      tChangeLayer(ge, t, layer);
      if (wasHidden != bool(layerIsHidden(ge, layer))) {
        hidePart(ge, t);
        setSHOWN(ge, t);
      }
    });
  } else {
    ge->curLayer = layer;
  }
  ge->fileRec.modFlags |= kGeModified;
}


int lockedPart(GE* ge, thing* t) {
  if (!t) return 0;
  if (t->flags[1] & F1_TEMPLATED) {
    // The placeholder of the current page holding this content answers for it.
    int locked = -1;
    eachThing(ge, [t, &locked](thing* p, int) {
      const TemplateData* d = gePlaceholder(p);
      // The first placeholder found decides. If none on this page holds the content, locked stays
      // -1 and the thing's own flag is used.
      if (locked < 0 && d && d->part == t) locked = (p->flags[0] & F0_LOCKED) ? 1 : 0;
    });
    if (locked >= 0) return locked;
  }
  return (t->flags[0] & F0_LOCKED) ? 1 : 0;
}

int tNotMovable(GE* ge, thing* t) { return tNotSelectable(ge, t) || lockedPart(ge, t); }

void tSetHidden(GE*, thing* t, int on) { setBit(t, F0_HIDDEN, on); }
void tSetLock(GE*, thing* t, int on) { setBit(t, F0_LOCKED, on); }

void tChangeLayer(GE* ge, thing* t, int layer) {
  t->layer = layer;
  // Unlike setBit this includes placeholder content, so that a placeholder and what it holds end
  // up on the same layer.
  eachPart(t, true, [ge, layer](thing* part) { tChangeLayer(ge, part, layer); });
}

namespace {

void hideWhere(GE* ge, bool marked) {
  setUndo(ge, kUndoHide, 1);
  eachThing(ge, [ge, marked](thing* t, int i) {
    if ((t->flags[0] & F0_HIDDEN) || layerNotSelectable(ge, t->layer)) return;
    if (bool(t->flags[0] & F0_SELECTED) != marked) return;
    // Copied before the marks and the hidden bit change, so the undo list receives the thing as it
    // was.
    copyThingToUndoList(ge, i, t);
    eraseQuietly(ge, t);
    tSetHidden(ge, t, 1);
  });
  countMarks(ge);
}

void revealWhere(GE* ge, bool markThem) {
  // Old marks go first, so that only the things revealed here end up marked.
  if (markThem) noMarks(ge, 0, 0);
  setUndo(ge, kUndoReveal, 1);
  eachThing(ge, [ge, markThem](thing* t, int i) {
    if (!(t->flags[0] & F0_HIDDEN)) return;
    copyThingToUndoList(ge, i, t);
    tSetHidden(ge, t, 0);
    // Marks and erase state from before the hiding are dropped, otherwise the thing could count as
    // selected without being marked again.
    t->flags[0] &= uint8_t(~(F0_SELECTED | F0_SAVED_MARK));
    t->flags[2] &= uint8_t(~F2_ERASED);
    // The thing's own hidden bit is cleared even on a hidden layer, but it is neither marked nor
    // drawn until the layer shows.
    if (layerIsHidden(ge, t->layer)) return;
    // Marked before it is queued for drawing: a queued thing takes no mark.
    if (markThem && !layerIsLocked(ge, t->layer)) {
      markPart(ge, t, 1, 0);
      if (!ge->primaryThing) ge->primaryThing = t;
    }
    setSHOWN(ge, t);
  });
  countMarks(ge);
}

void lockWhere(GE* ge, int want, bool onlyMarked) {
  ge->fileRec.modFlags |= kGeModified;
  setUndo(ge, 0, 1);
  eachThing(ge, [ge, want, onlyMarked](thing* t, int) {
    if (onlyMarked && !(t->flags[0] & F0_SELECTED)) return;
    // Things already in the wanted state are skipped, together with their parts.
    if (bool(t->flags[0] & F0_LOCKED) == bool(want)) return;
    tSetLock(ge, t, want);
  });
}

}  // namespace

void hideMarked(GE* ge) { hideWhere(ge, true); }
void hideUnMarked(GE* ge) { hideWhere(ge, false); }
void revealAll(GE* ge) { revealWhere(ge, false); }
void markReveal(GE* ge) { revealWhere(ge, true); }
void lockMarked(GE* ge) { lockWhere(ge, 1, true); }
void unlockMarked(GE* ge) { lockWhere(ge, 0, true); }
void unlockAll(GE* ge) { lockWhere(ge, 0, false); }

void hideLayer(GE* ge, int layer) { setHiddenLayer(ge, layer, 1); }
void showLayer(GE* ge, int layer) { setHiddenLayer(ge, layer, 0); }
void lockLayer(GE* ge, int layer) { setLockedLayer(ge, layer, 1); }
void unlockLayer(GE* ge, int layer) { setLockedLayer(ge, layer, 0); }
void printableLayer(GE* ge, int layer) { setPrintableLayer(ge, layer, 1); }
void nonprintableLayer(GE* ge, int layer) { setPrintableLayer(ge, layer, 0); }
