// The paint list and the things of pages: inserting, removing and finding things.
// Kept apart from the document's memory so that programs using only that do not
// pull in the object library's extents and disposal.
#include <cstring>

#include "gedoc.h"
#include "gehooks.h"
#include "kvtaskmem.h"

namespace {

// Whether a top-level child is the thing or stands for it: a placeholder for its
// content, a shape for its text box, a group for its direct members.
bool standsFor(const thing* m, const thing* t) {
  if (m == t) return true;
  if (!m->data) return false;
  switch (m->kind) {
    case TEMPLATE: return gePlaceholder(m)->part == t;
    case RECTANGLE: return static_cast<const RectData*>(m->data)->textBox == t;
    case GROUP: {
      const GroupData* sub = geMembers(m);
      for (int k = 0; k < sub->count; k++)
        if (sub->members[k] == t) return true;
      return false;
    }
    default: return false;
  }
}

int indexIn(const thing* group, const thing* t) {
  const GroupData* g = geMembers(group);
  if (!g) return 0;
  for (int i = 0; t && i < g->count; i++)
    if (g->members[i] && standsFor(g->members[i], t)) return i;
  return g->count;
}

// Removes a direct child of a page's group; `keep` says whether a filled
// placeholder keeps its place (losing only its content).
void removeChild(GE* ge, Page* page, int index, bool keep) {
  GroupData* g = geMembers(&page->group);
  thing* m = g->members[index];
  if (auto* td = gePlaceholder(m); td && keep) {
    if (td->part) {
      disposeThing(ge, td->part, 1);
      td->part = nullptr;
    }
  } else {
    disposeThing(ge, m, 1);
    std::memmove(&g->members[index], &g->members[index + 1], sizeof(thing*) * size_t(g->count - index - 1));
    if (--g->count == 0) {
      gfree(ge, g->members);
      g->members = nullptr;
    } else if (auto* shrunk = static_cast<thing**>(regloc(ge, g->members, sizeof(thing*) * size_t(g->count)))) {
      g->members = shrunk;
    }
  }
  calcExtents(ge, &page->group);
}

int directIndex(const Page* page, const thing* t) {
  const GroupData* g = geMembers(&page->group);
  for (int i = 0; t && g && i < g->count; i++)
    if (g->members[i] == t) return i;
  return -1;
}

}  // namespace

int tAddToPaintList(GE* ge, thing* t, int index, int noExtents) {
  thing* list = ge->paintList;
  if (!geMembers(list)) return 0;
  const int added = tAddToGroup(ge, list, t, index);
  if (!noExtents) calcExtents(ge, list);
  geHooks().gr_set_doc_modify_flag(ge);
  return added;
}

int removeFromPaintList(GE* ge, int index) {
  thing* list = ge->paintList;
  if (!geMembers(list) || !removeFromGroup(ge, list, index)) return 0;
  calcExtents(ge, list);
  geHooks().gr_set_doc_modify_flag(ge);
  return 1;
}

int thingSearch(GE* ge, const thing* group, const thing* t) {
  if (!group || !t) return 0;
  if (group == t) return 1;
  const GroupData* g = geMembers(group);
  for (int i = 0; g && i < g->count; i++) {
    const thing* m = g->members[i];
    if (!m) continue;
    if (m == t) return 1;
    if (m->data && m->kind == TEMPLATE && gePlaceholder(m)->part == t) return 1;
    if (m->data && m->kind == RECTANGLE && static_cast<const RectData*>(m->data)->textBox == t) return 1;
    // Ellipses and regular polygons carry text boxes as rectangles do.
    if (m->data && (m->kind == ELLIPSE || m->kind == REGULAR_POLY) && static_cast<const EllData*>(m->data)->textBox == t)
      return 1;
    if (m->kind == GROUP && thingSearch(ge, m, t)) return 1;
  }
  return 0;
}

int inPaintList(GE* ge, const thing* t) { return thingSearch(ge, ge->paintList, t); }

int objIndex(GE* ge, const thing* t) { return indexIn(ge->paintList, t); }

void addToPage(GE* ge, Page* page, thing* t, int index) {
  const GroupData* g = geMembers(&page->group);
  if (!g || index > g->count) return;
  tAddToGroup(ge, &page->group, t, index);
  calcExtents(ge, &page->group);
}

int tIndexInPage(GE*, Page* page, const thing* t) { return indexIn(&page->group, t); }

void delThingFromPage(GE* ge, Page* page, thing* t) {
  const int i = directIndex(page, t);
  if (i < 0) return;
  const TemplateData* td = gePlaceholder(t);
  removeChild(ge, page, i, td && td->part && !(td->flags & 1));
}

void delChartObject(GE* ge, Page* page, thing* t) {
  const int i = directIndex(page, t);
  if (i >= 0) removeChild(ge, page, i, true);
}

void geCopyLayerInfo(GE* ge, const Page* from, Page* to) {
  for (int i = 0; to->layers && i < to->layerCount; i++) gfree(ge, to->layers[i].name);
  gfree(ge, to->layers);
  to->layers = nullptr;
  to->layerCount = 0;
  if (!from->layers || from->layerCount <= 0) return;
  to->layers = static_cast<GeLayer*>(gloc(ge, sizeof(GeLayer) * size_t(from->layerCount)));
  if (!to->layers) return;
  to->layerCount = from->layerCount;
  // The template bit stays with the source: a copied layer is an ordinary one.
  for (int i = 0; i < from->layerCount; i++)
    to->layers[i] = {static_cast<char*>(TaskCopy(ge->pid, from->layers[i].name)), from->layers[i].flags & 0x07u};
}
