// The current page's paint list: inserting and finding things. Kept apart
// from the document's memory so that programs using only that do not pull in the
// object library's extents and disposal.
#include "gedoc.h"

int tAddToPaintList(GE* ge, thing* t, int index, int noExtents) {
  thing* list = ge->paintList;
  if (!list || list->kind != GROUP || !list->data) return 0;
  const int added = tAddToGroup(ge, list, t, index);
  if (!noExtents) calcExtents(ge, list);
  ge->modified = 1;
  return added;
}

namespace {

bool holds(const thing* within, const thing* t) {
  if (!within) return false;
  if (within == t) return true;
  if (!within->data) return false;
  switch (within->kind) {
    case GROUP: {
      const auto* g = static_cast<const GroupData*>(within->data);
      for (int i = 0; i < g->count; i++)
        if (holds(g->members[i], t)) return true;
      return false;
    }
    case TEMPLATE: return holds(static_cast<const TemplateData*>(within->data)->part, t);
    case RECTANGLE: return holds(static_cast<const RectData*>(within->data)->textBox, t);
    case ELLIPSE:
    case REGULAR_POLY: return holds(static_cast<const EllData*>(within->data)->textBox, t);
    default: return false;
  }
}

}  // namespace

int inPaintList(GE* ge, const thing* t) {
  const thing* list = ge->paintList;
  if (!t || !list || list->kind != GROUP || !list->data) return 0;
  const auto* g = static_cast<const GroupData*>(list->data);
  for (int i = 0; i < g->count; i++)
    if (holds(g->members[i], t)) return 1;
  return 0;
}
