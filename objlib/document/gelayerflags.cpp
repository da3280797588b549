// The layer tests the editing, drawing and printing code asks before it touches a
// thing; apart from the layer operations, so that asking draws nothing in.
#include "gelayers.h"

GeLayer* geLayerOf(GE* ge, int layer) {
  Page* page = geCurrentPage(ge);
  return page && page->layers && layer >= 0 && layer < page->layerCount ? &page->layers[layer] : nullptr;
}

namespace {
int layerBit(GE* ge, int layer, uint32_t bit) {
  const GeLayer* l = geLayerOf(ge, layer);
  return l && (l->flags & bit) ? 1 : 0;
}
}  // namespace

int layerIsHidden(GE* ge, int layer) { return layerBit(ge, layer, kLayerHidden); }
int layerIsLocked(GE* ge, int layer) { return layerBit(ge, layer, kLayerLocked); }
int layerIsTemplate(GE* ge, int layer) { return layerBit(ge, layer, kLayerTemplate); }
int layerNotSelectable(GE* ge, int layer) { return layerIsHidden(ge, layer) || layerIsLocked(ge, layer); }
int lockedLayer(GE* ge, const thing* t) { return t ? layerIsLocked(ge, t->layer) : 0; }
int hiddenLayer(GE* ge, const thing* t) { return t ? layerIsHidden(ge, t->layer) : 0; }

int tPrintable(GE* ge, thing* t) {
  if (!t) return 1;
  if (tHidden(ge, t)) return 0;
  // A page made in the editor has no layer table until a layer is named: its things
  // are on the default layer, which prints.
  const Page* page = geCurrentPage(ge);
  if (page && !page->layers) return t->layer == 0 ? 1 : 0;
  return layerBit(ge, t->layer, kLayerPrintable);
}
