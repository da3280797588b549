// Replaying the recorded step: each kind puts back what its step changed and leaves
// in the list what does the step again, so that the undo command toggles between
// undoing and redoing the last step.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "chart.h"
#include "cmaps.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gefills.h"
#include "gehooks.h"
#include "gelayers.h"
#include "gemarks.h"

namespace {

// Reverses the step held in ge->undoNodes and leaves those nodes describing the opposite step.
// undoLast picks a handler by ge->undoKind; removals and restorations, hiding and revealing, and
// fill additions and deletions each switch the kind to their counterpart, while moves and data
// changes normally keep it and swap the two sides inside the nodes. Things travel between the
// paint list and a node by pointer, so one side has to let go before the other takes hold. Colour
// map numbers are one-based while they refer to a node's copies and are rewritten to document
// numbers on the way back.
constexpr int kAppend = 1, kInsert = 2, kDelete = 3, kDataChange = 4, kDataChanged = 5, kHide = 8, kReveal = 9,
              kMove = 10, kFillAppend = 28, kFillDelete = 29;
constexpr int kNothingToUndo = 23568;
constexpr int kDialogLayers = 10201, kDialogThings = 10204, kDialogFills = 10213;
constexpr uint8_t kDeferDraw = 0x08;  // stateFlags: drawing waits for the repaint
constexpr uint8_t F0_POINT_EDIT = 0x08;

void poke(GE* ge, int code) {
  if (geHooks().gePokeDialogs) geHooks().gePokeDialogs(ge, code, nullptr);
}

int paintCount(GE* ge) {
  const GroupData* g = geMembers(ge->paintList);
  return g ? g->count : 0;
}

// Positions in the nodes may no longer fit the list, so an index out of range gives null, which
// callers test.
thing* paintAt(GE* ge, int index) {
  const GroupData* g = geMembers(ge->paintList);
  return g && index >= 0 && index < g->count ? g->members[index] : nullptr;
}

// Takes a top-level thing out of the paint list without freeing it.
thing* takeFromPaintList(GE* ge, int index) {
  GroupData* g = geMembers(ge->paintList);
  if (!g || index < 0 || index >= g->count) return nullptr;
  thing* t = g->members[index];
  // Closes the gap: with five members and index 1, 5 - 1 - 1 = 3 pointers move down. The caller is
  // then responsible for the thing.
  std::memmove(&g->members[index], &g->members[index + 1], sizeof(thing*) * size_t(g->count - index - 1));
  g->count--;
  calcExtents(ge, ge->paintList);
  geHooks().gr_set_doc_modify_flag(ge);
  return t;
}

void mark(GE* ge, thing* t) {
  // undoHideReveal makes the same markPart call for a thing that is selected, so the flag has to
  // be tested before it.
  if (t && !(t->flags[0] & F0_SELECTED)) markPart(ge, t, 1, 0);
}

void finishThings(GE* ge) {
  calcExtents(ge, ge->paintList);
  doPicture(ge, 0);
  countMarks(ge);
  poke(ge, kDialogThings);
}

// The colour maps, links and embeds a held thing names in its node go back into the
// document, and the thing names them there.
void tRestoreFromUndoList(GE* ge, UndoNode& n, thing* t) {
  if (!t || !t->data) return;
  switch (t->kind) {
    case IMAGE: {
      auto* d = static_cast<ImageData*>(t->data);
      // Number 3 names cmapCopies[2], and 0 means no held map. Once the document has given the map
      // a new number, the node's entry is blanked so that it no longer refers to it.
      if (d->cmapNumber > 0 && d->cmapNumber <= n.cmapCopyCount) {
        cmap& held = n.cmapCopies[d->cmapNumber - 1];
        d->cmapNumber = addCmap(ge, &held);
        held = cmap{0, nullptr};
      }
      break;
    }
    case INSET: {
      auto* d = static_cast<InsetData*>(t->data);
      // Bits 6 to 8 tell where the inset's data lives: 1 for the links, 2 for the embeds. Flags of
      // 0x80 give 0x80 >> 6 = 2, an embed.
      const int source = (d->flags >> 6) & 7;
      // Unlike colour map numbers, this index is zero-based. If the document's table can't grow,
      // both the node's entry and the index stay as they are.
      if (source == 1 && d->index >= 0 && d->index < n.linkCopyCount) {
        if (Link* slot = geGrowTable(ge, ge->links, ge->linkCount)) {
          *slot = std::exchange(n.linkCopies[d->index], Link{});
          d->index = ge->linkCount - 1;
        }
      } else if (source == 2 && d->index >= 0 && d->index < n.embedCopyCount) {
        if (Embed* slot = geGrowTable(ge, ge->embeds, ge->embedCount)) {
          *slot = std::exchange(n.embedCopies[d->index], Embed{});
          d->index = ge->embedCount - 1;
        }
      }
      break;
    }
    case GROUP: {
      const GroupData* g = geMembers(t);
      for (int i = 0; g && i < g->count; i++) tRestoreFromUndoList(ge, n, g->members[i]);
      break;
    }
    // An empty placeholder passes null, which the first test of the function turns away.
    case TEMPLATE: tRestoreFromUndoList(ge, n, gePlaceholder(t)->part); break;
    default: break;
  }
}

// The thing at a position goes into the node (owned); with the placeholder flag only
// a placeholder's content goes, the placeholder keeping its place.
void tRemoveForUndo(GE* ge, UndoNode& n, int position, int inPlaceholder) {
  thing* t = paintAt(ge, position);
  if (!t) return;
  if (inPlaceholder) {
    TemplateData* td = gePlaceholder(t);
    if (!td) return;
    // Hidden while the content is still attached, since the exchange below leaves the placeholder
    // empty.
    hidePart(ge, t);
    t->flags[2] &= uint8_t(~F2_ERASED);
    thing* content = std::exchange(td->part, nullptr);
    // The placeholder repeats its content's chart reference, so it is cleared with the content;
    // tRestoreForUndo copies it back.
    t->chartRef = 0;
    calcExtents(ge, t);
    tHoldInUndoNode(ge, n, position, content);
    n.inPlaceholder = 1;
    return;
  }
  hidePart(ge, t);
  takeFromPaintList(ge, position);
  tHoldInUndoNode(ge, n, position, t);
  n.inPlaceholder = 0;
}

// Both outputs are set even when the node holds nothing, because undoDelete records an entry for
// each node. The thing's own F1_TEMPLATED flag, not the node's field, decides whether it returns
// to a placeholder.
void tRestoreForUndo(GE* ge, UndoNode& n, int* position, int* inPlaceholder) {
  thing* t = std::exchange(n.thing, nullptr);
  *position = n.pos;
  *inPlaceholder = t && (t->flags[1] & F1_TEMPLATED) ? 1 : 0;
  if (!t) return;
  // Has to come before the thing joins the paint list, so that it already carries document numbers
  // when it is shown.
  tRestoreFromUndoList(ge, n, t);
  if (!*inPlaceholder) {
    tAddToPaintList(ge, t, n.pos, 1);
    t->flags[2] &= uint8_t(~F2_ERASED);
    setSHOWN(ge, t);
    mark(ge, t);
    return;
  }
  thing* holder = paintAt(ge, n.pos);
  TemplateData* td = gePlaceholder(holder);
  if (!td) {
    // Nowhere to put the content back: it goes rather than being left to nothing.
    disposeThing(ge, t, 1);
    return;
  }
  hidePart(ge, holder);
  holder->flags[2] &= uint8_t(~F2_ERASED);
  td->part = t;
  holder->chartRef = t->chartRef;
  calcExtents(ge, holder);
  mark(ge, holder);
}

// For an append the last thing goes each time: with three added to five, the nodes take positions
// 7, 6 and 5. For an insertion the recorded positions are used in node order.
void undoRemoving(GE* ge, bool append) {
  for (int i = 0; i < ge->undoCount; i++) {
    UndoNode& n = ge->undoNodes[i];
    if (paintCount(ge) == 0) break;
    tRemoveForUndo(ge, n, append ? paintCount(ge) - 1 : n.pos, n.inPlaceholder);
  }
  ge->undoKind = kDelete;
  finishThings(ge);
}

void undoDelete(GE* ge) {
  // Kept apart from the nodes because setUndo starts a new step before the positions are recorded
  // again.
  std::vector<std::pair<int, int>> restored(size_t(ge->undoCount));
  // Backwards, so that each position is valid again when it is used: things taken from 7, 6 and 5
  // return at 5, 6 and 7.
  for (int i = ge->undoCount - 1; i >= 0; i--)
    tRestoreForUndo(ge, ge->undoNodes[i], &restored[size_t(i)].first, &restored[size_t(i)].second);
  finishThings(ge);
  setUndo(ge, kInsert, 0);
  for (const auto& [position, flag] : restored) addTemplateInfoToUndoList(ge, position, flag);
}

// A held thing and the document's exchange their colour maps and chart rectangles,
// through groups member by member; document maps left without a thing are collected.
void tUpdateDataChange(GE* ge, UndoNode& n, thing* held, thing* doc, std::vector<int>& freed) {
  // The two versions must have the same kind at each level; otherwise nothing is exchanged for
  // that pair.
  if (!held || !doc || !held->data || !doc->data || held->kind != doc->kind) return;
  if (held->kind == IMAGE) {
    auto* h = static_cast<ImageData*>(held->data);
    auto* d = static_cast<ImageData*>(doc->data);
    const bool heldMap = h->cmapNumber > 0 && h->cmapNumber <= n.cmapCopyCount;
    // Document numbers index ge->cmaps directly, so the bound differs from the node's one-based
    // test above. Map 0 is left alone.
    const bool docMap = d->cmapNumber > 0 && d->cmapNumber < ge->cmapCount;
    // Contents and numbers both swap. If the held image names copy 1 and the document's image map
    // 4, slot 4 receives the held map and the held image takes number 4, while the other image,
    // now bound for the node, takes 1.
    if (heldMap && docMap) {
      std::swap(n.cmapCopies[h->cmapNumber - 1], ge->cmaps[d->cmapNumber]);
      std::swap(h->cmapNumber, d->cmapNumber);
    } else if (heldMap) {
      cmap& m = n.cmapCopies[h->cmapNumber - 1];
      h->cmapNumber = addCmap(ge, &m);
      m = cmap{0, nullptr};
      d->cmapNumber = 0;
    } else if (docMap) {
      // The map moves to a new node entry, whose one-based number is the grown count. The emptied
      // document slot is only listed here, so that numbers don't shift during the walk.
      if (cmap* slot = geGrowTable(ge, n.cmapCopies, n.cmapCopyCount)) {
        *slot = std::exchange(ge->cmaps[d->cmapNumber], cmap{0, nullptr});
        freed.push_back(d->cmapNumber);
        d->cmapNumber = n.cmapCopyCount;
      }
    }
  } else if (held->kind == GROUP) {
    const GroupData* a = geMembers(held);
    const GroupData* b = geMembers(doc);
    for (int i = 0; a && b && i < a->count && i < b->count; i++) tUpdateDataChange(ge, n, a->members[i], b->members[i], freed);
  }
  // chartRef is one-based, so 1 names charts[0] and 0 means no chart. Swapping the frame with the
  // saved rectangle lets the next replay swap it back.
  if (held->chartRef > 0 && held->chartRef <= ge->chartCount) {
    int32_t* frame = ge->charts[held->chartRef - 1].frame;
    for (int k = 0; k < 4; k++) std::swap(frame[k], n.chartRect[k]);
  }
}

void undoDataChange(GE* ge) {
  ge->modeFlags &= uint8_t(~kGeModePath);
  for (int i = 0; i < ge->undoCount; i++) {
    UndoNode& n = ge->undoNodes[i];
    thing* doc = paintAt(ge, n.pos);
    if (!n.thing) continue;
    if (!doc || doc->id != n.thing->id) {
      // The thing was replaced meanwhile: the saved one comes back as an insertion.
      thing* t = std::exchange(n.thing, nullptr);
      // Copied out because setUndo below replaces the step that n belongs to. For the same reason
      // the loop ends here and doesn't go on to the remaining nodes.
      const int position = n.pos;
      tRestoreFromUndoList(ge, n, t);
      tAddToPaintList(ge, t, position, 1);
      setSHOWN(ge, t);
      setUndo(ge, kInsert, 0);
      addTemplateInfoToUndoList(ge, position, 0);
      break;
    }
    thing* held = n.thing;
    for (thing* t : {held, doc}) {
      t->flags[0] &= uint8_t(~F0_OUTLINE);
      t->flags[2] &= uint8_t(~F2_ERASED);
      hidePart(ge, t);
    }
    std::vector<int> freed;
    tUpdateDataChange(ge, n, held, doc, freed);
    // The two versions trade places without being copied or freed, and a primaryThing that named
    // the old one has to follow.
    geMembers(ge->paintList)->members[n.pos] = held;
    n.thing = doc;
    if (ge->primaryThing == doc) ge->primaryThing = held;
    // Highest number first, because a deletion moves later numbers down: deleting 3 before 7 would
    // leave the second map at 6.
    std::sort(freed.rbegin(), freed.rend());
    for (int map : freed) deleteCMap(ge, map);
    // Differing positions mean the step also moved the thing. With pos 2 and pos2 5 it is taken
    // from 2 and put in at 5, and the swap prepares the way back.
    if (n.pos2 != n.pos) {
      takeFromPaintList(ge, n.pos);
      tAddToPaintList(ge, held, n.pos2, 1);
      std::swap(n.pos, n.pos2);
    }
    held->flags[0] &= uint8_t(~(F0_OUTLINE | F0_POINT_EDIT));
    mark(ge, held);
    setSHOWN(ge, held);
  }
  calcExtents(ge, ge->paintList);
  doPicture(ge, 0);
  countMarks(ge);
  poke(ge, kDialogThings);
  poke(ge, kDialogLayers);
}

// The hide argument names the recorded step, not the action: true makes the things visible again
// and false hides them.
void undoHideReveal(GE* ge, bool hide) {
  for (int i = 0; i < ge->undoCount; i++) {
    thing* t = paintAt(ge, ge->undoNodes[i].pos);
    if (!t) continue;
    if (hide) {
      tSetHidden(ge, t, 0);
      mark(ge, t);
      setSHOWN(ge, t);
    } else {
      hidePart(ge, t);
      if (t->flags[0] & F0_SELECTED) markPart(ge, t, 1, 0);
      t->flags[2] &= uint8_t(~F2_ERASED);
      tSetHidden(ge, t, 1);
    }
  }
  doPicture(ge, 0);
  countMarks(ge);
  poke(ge, kDialogThings);
  ge->undoKind = hide ? kReveal : kHide;
}

void undoMove(GE* ge) {
  GroupData* g = geMembers(ge->paintList);
  if (!g) return;
  // The new order is built aside, since writing into the list directly would overwrite members
  // still to be read. From A B C D with pos 3 and pos2 0, D goes to slot 0, the others follow in
  // their old order, and the result is D A B C.
  std::vector<thing*> placed(size_t(g->count), nullptr);
  std::vector<bool> taken(size_t(g->count), false);
  for (int i = 0; i < ge->undoCount; i++) {
    UndoNode& n = ge->undoNodes[i];
    // A node with a position out of range, or whose target is already filled, is passed over
    // without swapping its positions.
    if (n.pos < 0 || n.pos >= g->count || n.pos2 < 0 || n.pos2 >= g->count || placed[size_t(n.pos2)]) continue;
    placed[size_t(n.pos2)] = g->members[n.pos];
    taken[size_t(n.pos)] = true;
    std::swap(n.pos, n.pos2);
  }
  // The remaining things fill the empty slots in order. This needs the nodes to name distinct pos
  // values, so that there are as many empty slots as things left over.
  int free = 0;
  for (int i = 0; i < g->count; i++) {
    if (taken[size_t(i)]) continue;
    while (placed[size_t(free)]) free++;
    placed[size_t(free)] = g->members[i];
  }
  std::copy(placed.begin(), placed.end(), g->members);
  // After the swap pos is the thing's new place, so this finds the things that moved.
  for (int i = 0; i < ge->undoCount; i++)
    if (thing* t = paintAt(ge, ge->undoNodes[i].pos)) {
      setSHOWN(ge, t);
      mark(ge, t);
    }
  doPicture(ge, 0);
}

void undoFillAppend(GE* ge) {
  if (ge->undoCount < 1) return;
  UndoNode& n = ge->undoNodes[0];
  if (n.pos < 0 || n.pos >= ge->fillCount) return;
  // Allocated before anything changes, so a failure leaves the fill, the tables and the undo kind
  // as they were.
  auto* copy = static_cast<GeNamedFill*>(gloc(ge, sizeof(GeNamedFill)));
  if (!copy) return;
  *copy = ge->fills[n.pos];
  n.fillCopy = copy;
  // The saved fill keeps its old map number, which afterwards just tells undoFillDelete that there
  // was a map; the map itself waits in the node.
  if (copy->depth > 0 && copy->cmapNumber > 0 && copy->cmapNumber < ge->cmapCount)
    if (cmap* slot = geGrowTable(ge, n.cmapCopies, n.cmapCopyCount)) {
      *slot = std::exchange(ge->cmaps[copy->cmapNumber], cmap{0, nullptr});
      deleteCMap(ge, copy->cmapNumber);
    }
  std::memmove(ge->fills + n.pos, ge->fills + n.pos + 1, sizeof(GeNamedFill) * size_t(ge->fillCount - n.pos - 1));
  ge->fillCount--;
  checkFillInfo(ge, n.pos, 1);
  poke(ge, kDialogFills);
  ge->undoKind = kFillDelete;
}

void undoFillDelete(GE* ge) {
  if (ge->undoCount < 1) return;
  UndoNode& n = ge->undoNodes[0];
  GeNamedFill* saved = n.fillCopy;
  // A position equal to fillCount is accepted here, unlike in undoFillAppend, because a deleted
  // last fill returns at the end.
  if (!saved || n.pos < 0 || n.pos > ge->fillCount) return;
  auto* grown = static_cast<GeNamedFill*>(regloc(ge, ge->fills, sizeof(GeNamedFill) * size_t(ge->fillCount + 1)));
  if (!grown) return;
  // Stored at once, as the table may have moved when it grew.
  ge->fills = grown;
  // Uses the old count: with five fills and pos 2, the three from 2 to 4 move up one place.
  std::memmove(grown + n.pos + 1, grown + n.pos, sizeof(GeNamedFill) * size_t(ge->fillCount - n.pos));
  ge->fillCount++;
  grown[n.pos] = *saved;
  // The deletion moved later references down; they name their fills again.
  raiseFillInfo(ge, n.pos, 1);
  // Only a map the deletion took goes back; a fill naming map 0 shared it.
  if (saved->depth > 0 && saved->cmapNumber > 0 && n.cmapCopyCount > 0) {
    // Replaces the number copied from the saved fill, which belonged to the map table as it was
    // before the deletion.
    grown[n.pos].cmapNumber = addCmap(ge, &n.cmapCopies[0]);
    n.cmapCopies[0] = cmap{0, nullptr};
  }
  gfree(ge, std::exchange(n.fillCopy, nullptr));
  poke(ge, kDialogFills);
  ge->undoKind = kFillAppend;
}

}  // namespace

void undoNothing(GE* ge) {
  statMsg(ge, kNothingToUndo, 1);
  textMsg(ge, nullptr);
}

void undoLast(GE* ge) {
  // The outliner's own steps are not replayed here.
  if (ge->docKind == 2 && ge->presView == 5) {
    undoNothing(ge);
    return;
  }
  // Marks are cleared first, so that those set by the handlers show what this replay brought back.
  noMarks(ge, 1, 0);
  // Set around the whole replay. The handlers return here even when they give up early, so the
  // flag is cleared on each path through the switch.
  ge->stateFlags |= kDeferDraw;
  switch (ge->undoKind) {
    case kAppend: undoRemoving(ge, true); break;
    case kInsert: undoRemoving(ge, false); break;
    case kDelete: undoDelete(ge); break;
    case kDataChange:
    case kDataChanged: undoDataChange(ge); break;
    case kHide: undoHideReveal(ge, true); break;
    case kReveal: undoHideReveal(ge, false); break;
    case kMove: undoMove(ge); break;
    case kFillAppend: undoFillAppend(ge); break;
    case kFillDelete: undoFillDelete(ge); break;
    default: undoNothing(ge); break;
  }
  ge->stateFlags &= uint8_t(~kDeferDraw);
}
