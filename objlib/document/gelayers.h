// Layers of the current page (flag bits: hidden, locked, printable, made by the
// Template), the layer and lock tests on things, and hiding, revealing, locking and
// moving things between layers. Invalid layer numbers do nothing or answer 0.
#pragma once

#include <string>

#include "gedoc.h"

constexpr uint32_t kLayerHidden = 0x01, kLayerLocked = 0x02, kLayerPrintable = 0x04, kLayerTemplate = 0x08;

// The layer of that name, else a new visible, unlocked, printable one appended (its
// addition recorded for undo when asked). 0, or 1 when no memory was left.
int setLayerName(GE* ge, Page* page, int* index, const char* name, int recordUndo);
// The current page's layer, or null.
GeLayer* geLayerOf(GE* ge, int layer);
int layerIsHidden(GE* ge, int layer);
int layerIsLocked(GE* ge, int layer);
int layerIsTemplate(GE* ge, int layer);
int layerNotSelectable(GE* ge, int layer);
int countHiddenLayers(GE* ge, int* count);
struct GeLayerInfo {
  std::string name;
  bool locked = false, hidden = false;
  int things = 0;
  bool printable = true;
};
GeLayerInfo getLayerInfo(GE* ge, int layer);
// Template layers never change. Hiding unmarks and erases the layer's things;
// locking unmarks them.
void setHiddenLayer(GE* ge, int layer, int on);
void setLockedLayer(GE* ge, int layer, int on);
void setPrintableLayer(GE* ge, int layer, int on);
// The same, one switch each.
void hideLayer(GE* ge, int layer);
void showLayer(GE* ge, int layer);
void lockLayer(GE* ge, int layer);
void unlockLayer(GE* ge, int layer);
void printableLayer(GE* ge, int layer);
void nonprintableLayer(GE* ge, int layer);
void markLayer(GE* ge, int layer);
// Layer 0 stays. Things of later layers move down one; the layer's own things are
// erased and their flags cleared, and keep the number.
void deleteLayer(GE* ge, int layer);
// The marked things move to the layer; with nothing marked it becomes the current one.
void gChangeLayer(GE* ge, int layer);

int lockedLayer(GE* ge, const thing* t);
int hiddenLayer(GE* ge, const thing* t);
// The thing's lock; a placeholder's content answers with its placeholder's.
int lockedPart(GE* ge, thing* t);
int tNotMovable(GE* ge, thing* t);
// 0 for a hidden thing, else whether its layer exists and is printable (on a page
// without a layer table, whether it is on the default layer).
int tPrintable(GE* ge, thing* t);
// Recursively through the lines of a text box and the members of a group.
void tSetHidden(GE* ge, thing* t, int on);
void tSetLock(GE* ge, thing* t, int on);
// Also the content of a placeholder.
void tChangeLayer(GE* ge, thing* t, int layer);

void hideMarked(GE* ge);
void hideUnMarked(GE* ge);
void revealAll(GE* ge);
void markReveal(GE* ge);
void lockMarked(GE* ge);
void unlockMarked(GE* ge);
void unlockAll(GE* ge);
