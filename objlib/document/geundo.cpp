// Recording the one undoable step of a document and freeing what it holds.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "chartdoc.h"
#include "cmaps.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gehooks.h"

namespace {

// The step is held as an array of nodes: setUndo empties the old array and sets the kind, then the
// recorders append nodes, each asking recording() first, so kind 0 or the undo-off flag makes them
// do nothing. A node owns the thing and copies hung on it, except the contents of a sorterRef
// page, and clearUndoList frees them. Growing the array can move it, so a node pointer is good
// only until the next node is made.
bool recording(const GE* ge) { return !(ge->prefFlags & kGeUndoOff) && ge->undoKind != 0; }


void freeUndoNode(GE* ge, UndoNode& n) {
  if (thing* t = n.thing) {
    // chartRef counts from 1 and the chart list from 0: a chartRef of 3 deletes chart 2, and 0
    // means no chart.
    if ((t->flags[1] & F1_TEMPLATED) && t->chartRef > 0) grDeleteChartFromList(ge, t->chartRef - 1);
    tClearListRefs(t);
    disposeThing(ge, t, 1);
    // Renumbering charts while later nodes go searches the nodes: this one holds nothing now.
    n.thing = nullptr;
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
    // A sorterRef page loses only its own block here; its contents are left alone, just as
    // reduceRefCountInUndoList passes such pages over.
    if (!n.sorterRef) gClearPage(ge, n.pageCopy, 0);
    gfree(ge, std::exchange(n.pageCopy, nullptr));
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

// The references of a held thing into its node's copies go before the thing does,
// so that its release renumbers nothing of the document's.
void tClearListRefs(thing* t) {
  if (!t || !t->data) return;
  switch (t->kind) {
    case IMAGE: static_cast<ImageData*>(t->data)->cmapNumber = 0; break;
    // Clears bits 6 to 8 (mask 0x1C0) and keeps the other flags.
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

void clearUndoList(GE* ge) {
  for (int i = 0; ge->undoNodes && i < ge->undoCount; i++) freeUndoNode(ge, ge->undoNodes[i]);
  gfree(ge, ge->undoNodes);
  ge->undoNodes = nullptr;
  ge->undoCount = 0;
}

// With undo off nothing happens, not even the modify flag. Otherwise the previous step is freed
// before the new kind is set, so nodes of two steps never mix; kind 0 drops the step and stops
// recording.
int setUndo(GE* ge, int kind, int modify) {
  if (ge->prefFlags & kGeUndoOff) return kind;
  if (modify) geHooks().gr_set_doc_modify_flag(ge);
  clearUndoList(ge);
  ge->undoKind = kind;
  return kind;
}

// Gives the new node's index, or -1 with the old array and count untouched when memory runs out.
// It does not ask recording(), so its callers must.
int createUndoNode(GE* ge) {
  auto* grown = static_cast<UndoNode*>(regloc(ge, ge->undoNodes, sizeof(UndoNode) * size_t(ge->undoCount + 1)));
  if (!grown) return -1;
  ge->undoNodes = grown;
  grown[ge->undoCount] = UndoNode{};
  return ge->undoCount++;
}

UndoNode* geNewUndoNode(GE* ge) {
  if (!recording(ge)) return nullptr;
  const int i = createUndoNode(ge);
  return i < 0 ? nullptr : &ge->undoNodes[i];
}

void incrementUndoCounter(GE* ge) {
  if (recording(ge)) createUndoNode(ge);
}

void addPositionToUndoList(GE* ge, int position) {
  if (UndoNode* n = geNewUndoNode(ge)) n->pos = position;
}

void copyCmapToUndoList(GE* ge, int mapNumber, const cmap* map) {
  if (!recording(ge)) return;
  const int i = createUndoNode(ge);
  if (i < 0) return;
  UndoNode& n = ge->undoNodes[i];
  n.pos = mapNumber;
  // The node stays, with its position, even without a map or memory for the copy, so a reader must
  // expect cmapCopies to be null.
  if (!map) return;
  n.cmapCopies = static_cast<cmap*>(gloc(ge, sizeof(cmap)));
  if (!n.cmapCopies) return;
  n.cmapCopies[0] = cmap{0, nullptr};
  n.cmapCopyCount = 1;
  copyCmap(ge, map, &n.cmapCopies[0]);
}

void addTemplateInfoToUndoList(GE* ge, int position, int inPlaceholder) {
  if (UndoNode* n = geNewUndoNode(ge)) {
    n->pos = position;
    n->inPlaceholder = inPlaceholder;
  }
}

void addCountToUndoList(GE* ge, int count) {
  if (UndoNode* n = geNewUndoNode(ge)) n->count = count;
}

void addShiftToUndoList(GE* ge, int position, int newPosition) {
  if (UndoNode* n = geNewUndoNode(ge)) {
    n->pos = position;
    n->pos2 = newPosition;
  }
}

// Swaps inwards from both ends: of three nodes, 0 and 2 change places and 1 stays. What a node
// owns moves with it.
void reverseUndoList(GE* ge) {
  for (int k = ge->undoCount - 1, j = 0; k > j; k--, j++) std::swap(ge->undoNodes[k], ge->undoNodes[j]);
}

void reduceRefCountInUndoList(GE* ge, int type, int removed) {
  for (int i = ge->undoCount - 1; i >= 0; i--) {
    const UndoNode& n = ge->undoNodes[i];
    if (n.pageCopy && !n.sorterRef) reduceRefCountInPage(ge, n.pageCopy, type, removed);
  }
}
