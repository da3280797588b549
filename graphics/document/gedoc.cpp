// The document's memory and the look-ups of its current page. Every block of a
// graphic comes from the heap of its task; in this build a task's heap is the
// process's memory.
#include "gedoc.h"

#include "cmaps.h"
#include "ofruntime.h"

void* gloc(GE* ge, size_t size) { return TaskAlloc(ge->pid, size); }

void* regloc(GE* ge, void* block, size_t size) {
  if (!block) return gloc(ge, size);
  return TaskRealloc(ge->pid, block, size);
}

void gfree(GE* ge, void* block) {
  if (block) TaskFree(ge->pid, block);
}

// A graphic without a window has no message line; this build makes none.
void textMsg(GE* ge, const char* text) {
  (void)text;
  if (!ge->shell) return;
}

Page* geCurrentPage(GE* ge) {
  if (!ge->pages || ge->curPage < 0 || ge->curPage >= ge->pageCount) return nullptr;
  return &ge->pages[ge->curPage];
}

int objIndex(GE* ge, const thing* t) {
  const thing* list = ge->paintList;
  if (!list || list->kind != GROUP || !list->data) return 0;
  const auto* g = static_cast<const GroupData*>(list->data);
  for (int i = 0; i < g->count; i++) {
    const thing* m = g->members[i];
    if (!m) continue;
    if (m == t) return i;
    if (m->kind == TEMPLATE && m->data && static_cast<const TemplateData*>(m->data)->part == t) return i;
    if (m->kind == RECTANGLE && m->data && static_cast<const RectData*>(m->data)->textBox == t) return i;
    if (m->kind == GROUP && m->data) {
      const auto* sub = static_cast<const GroupData*>(m->data);
      for (int k = 0; k < sub->count; k++)
        if (sub->members[k] == t) return i;
    }
  }
  return g->count;
}

namespace {

bool recording(const GE* ge) { return !(ge->prefFlags & kGeUndoOff); }

void clearUndoList(GE* ge) {
  for (int i = 0; i < ge->undoCount; i++)
    if (cmap* m = ge->undoNodes[i].cmapCopy) {
      freeCmap(ge, m);
      gfree(ge, m);
    }
  gfree(ge, ge->undoNodes);
  ge->undoNodes = nullptr;
  ge->undoCount = 0;
}

GeUndoNode* addUndoNode(GE* ge) {
  auto* grown = static_cast<GeUndoNode*>(regloc(ge, ge->undoNodes, sizeof(GeUndoNode) * size_t(ge->undoCount + 1)));
  if (!grown) return nullptr;
  ge->undoNodes = grown;
  GeUndoNode* n = &grown[ge->undoCount++];
  *n = GeUndoNode{};
  n->kind = ge->undoKind;
  return n;
}

}  // namespace

void setUndo(GE* ge, int kind, int modify) {
  if (!recording(ge)) return;
  clearUndoList(ge);
  ge->undoKind = kind;
  if (modify) ge->modified = 1;
}

void copyCmapToUndoList(GE* ge, int mapNumber, const cmap* map) {
  if (!recording(ge) || ge->undoKind == 0) return;
  GeUndoNode* n = addUndoNode(ge);
  if (!n) return;
  n->cmapNumber = mapNumber;
  if (map) {
    n->cmapCopy = static_cast<cmap*>(gloc(ge, sizeof(cmap)));
    if (n->cmapCopy) {
      *n->cmapCopy = cmap{0, nullptr};
      copyCmap(ge, map, n->cmapCopy);
    }
  }
}

void incrementUndoCounter(GE* ge) {
  if (!recording(ge) || ge->undoKind == 0) return;
  addUndoNode(ge);
}

void reduceRefCountInUndoList(GE* ge, int type, int removed) {
  for (int i = ge->undoCount - 1; i >= 0; i--)
    if (Page* p = ge->undoNodes[i].savedPage) reduceRefCountInPage(ge, p, type, removed);
}

void gsetSysAttrs(GE* ge) { ge->drawAttr = ge->sysAttr; }

void gResetCounter(GE* ge) { ge->scratchPoints = ge->scratchControls = 0; }
