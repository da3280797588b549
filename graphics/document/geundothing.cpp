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
#include "gedoc.h"

namespace {

template <class T>
T* growTable(GE* ge, T*& table, int32_t& count) {
  auto* grown = static_cast<T*>(regloc(ge, table, sizeof(T) * size_t(count + 1)));
  if (!grown) return nullptr;
  table = grown;
  return &grown[count++];
}

// Walks a thing and its copy together: the node takes over or copies the colour maps
// of images, takes over the links and embeds of owned insets, and keeps the chart
// rectangle. The document maps taken over are collected for deletion.
void tUpdateUndoList(GE* ge, thing* t, thing* copy, UndoNode& n, bool own, bool copied, std::vector<int>& taken) {
  if (!t || !copy || !t->data || !copy->data) return;
  switch (t->kind) {
    case IMAGE: {
      auto* from = static_cast<ImageData*>(t->data);
      auto* to = static_cast<ImageData*>(copy->data);
      const int map = from->cmapNumber;
      if (map <= 0 || map >= ge->cmapCount) break;
      cmap* slot = growTable(ge, n.cmapCopies, n.cmapCopyCount);
      if (!slot) break;
      *slot = cmap{0, nullptr};
      if (own) {
        *slot = ge->cmaps[map];  // the document's slot is left empty and deleted later
        ge->cmaps[map] = cmap{0, nullptr};
        taken.push_back(map);
      } else {
        copyCmap(ge, &ge->cmaps[map], slot);
      }
      to->cmapNumber = n.cmapCopyCount;
      break;
    }
    case TEMPLATE: {
      auto* td = static_cast<TemplateData*>(copy->data);
      if (!own && !copied && td->part) {
        td->part = nullptr;
        calcExtents(ge, copy);
      }
      tUpdateUndoList(ge, static_cast<TemplateData*>(t->data)->part, td->part, n, own, copied, taken);
      break;
    }
    case INSET: {
      auto* d = static_cast<InsetData*>(copy->data);
      const int source = (d->flags >> 6) & 7;
      if (!own || d->index < 0) break;
      if (source == 1 && d->index < ge->linkCount) {
        Link* slot = growTable(ge, n.linkCopies, n.linkCopyCount);
        if (!slot) break;
        *slot = ge->links[d->index];
        ge->links[d->index] = Link{};
        d->flags &= ~(7 << 6);  // the document renumbers its links without this one
        gReduceLinked(ge, d->index);
        d->flags |= 1 << 6;
        d->index = n.linkCopyCount - 1;
      } else if (source == 2 && d->index < ge->embedCount) {
        Embed* slot = growTable(ge, n.embedCopies, n.embedCopyCount);
        if (!slot) break;
        *slot = ge->embeds[d->index];
        ge->embeds[d->index] = Embed{};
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
      for (int i = 0; a && b && i < a->count && i < b->count; i++)
        tUpdateUndoList(ge, a->members[i], b->members[i], n, own, copied, taken);
      break;
    }
    default: break;
  }
  if (t->chartRef > 0 && t->chartRef <= ge->chartCount) std::memcpy(n.chartRect, ge->charts[t->chartRef - 1].frame, sizeof n.chartRect);
}

// The shared body of the thing recorders: positions, then the thing itself (owned)
// or a copy, with the colour maps, links and embeds the node takes.
void tCopyForUndo(GE* ge, thing* t, UndoNode& n, int position, int newPosition, bool own) {
  n.pos2 = newPosition;
  n.pos = position;
  if (!t) return;
  bool copied = true;
  if (own) {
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
  std::vector<int> taken;
  tUpdateUndoList(ge, t, n.thing, n, own, copied, taken);
  // From the highest number down, so that each deletion leaves the others' numbers.
  std::sort(taken.rbegin(), taken.rend());
  for (int map : taken) deleteCMap(ge, map);
}

}  // namespace

int copyThingToUndoList(GE* ge, int position, thing* t) {
  if (UndoNode* n = geNewUndoNode(ge)) tCopyForUndo(ge, t, *n, position, position, false);
  return position;
}

int copyShiftedThingToUndoList(GE* ge, int position, int newPosition, thing* t) {
  if (UndoNode* n = geNewUndoNode(ge)) tCopyForUndo(ge, t, *n, position, newPosition, false);
  return position;
}

int addThingToUndoList(GE* ge, int position, thing* t) {
  if (UndoNode* n = geNewUndoNode(ge)) tCopyForUndo(ge, t, *n, position, position, true);
  return position;
}

thing* findChartinUndoList(GE* ge, int chartIndex) {
  for (int i = ge->undoCount - 1; i >= 0; i--) {
    const UndoNode& n = ge->undoNodes[i];
    if (thing* t = n.thing; t && (t->flags[1] & F1_TEMPLATED) && t->chartRef == chartIndex + 1) return t;
    if (n.pageCopy && !n.sorterRef)
      if (thing* t = findChartinPage(ge, n.pageCopy, chartIndex)) return t;
  }
  return nullptr;
}

