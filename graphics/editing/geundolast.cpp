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
#include "gewindowhooks.h"
#include "geoutline.h"
#include "gedevice.h"
#include "gedraw.h"
#include "gefills.h"
#include "gehooks.h"
#include "gelayers.h"
#include "gemarks.h"
#include "cvtpage.h"
#include "gecreate.h"
#include "geselcount.h"
#include "getemplate.h"
#include "gepage.h"

namespace {

// Undoing a step turns its kind into the opposite one: an append or insert becomes a delete, a
// delete becomes an insert, and group, hide, part, layer, fill, page, path and combine steps flip
// within their pairs. Data changes, moves, part, layer, map and print changes, layouts and
// templates normally keep their kind, because their handlers swap saved and current state and a
// second run swaps back. undoLast picks the handler; the handlers share ge->undoNodes, where a
// thing belongs either to a node or to the document, and the paint list positions recorded there.
constexpr int kAppend = 1, kInsert = 2, kDelete = 3, kDataChange = 4, kDataChanged = 5, kGroup = 6, kUngroup = 7,
              kHide = 8, kReveal = 9, kMove = 10, kPartInsert = 11, kPartDelete = 12, kPartModify = 13,
              kLayerInsert = 15, kLayerDelete = 16, kLayerModify = 17, kCmapModify = 21, kPrintInfoModify = 23,
              kTextInPath = 24, kTextOffPath = 25, kCombine = 26, kUncombine = 27, kFillAppend = 28, kFillDelete = 29,
              kPageInsert = 32, kPageDelete = 33, kPageLayout = 34, kTemplate = 35;
// Message number that undoNothing hands to statMsg.
constexpr int kNothingToUndo = 23568;
// Codes that poke passes on, telling the dialogs which part of the document has changed.
constexpr int kDialogLayers = 10201, kDialogThings = 10204, kDialogParts = 10206, kDialogColours = 10211,
              kDialogFills = 10213, kDialogPrint = 10215, kDialogPages = 10219;
constexpr uint8_t kDeferDraw = 0x08;  // stateFlags: drawing waits for the repaint
constexpr uint8_t F0_POINT_EDIT = 0x08;

// The hook is optional; without it the notification is simply dropped.
void poke(GE* ge, int code) {
  if (geHooks().gePokeDialogs) geHooks().gePokeDialogs(ge, code, nullptr);
}

// A paint list without member data counts as empty, so callers need no null test of their own.
int paintCount(GE* ge) {
  const GroupData* g = geMembers(ge->paintList);
  return g ? g->count : 0;
}

// Gives null for a position outside the list, so handlers can skip a stale node with one test.
thing* paintAt(GE* ge, int index) {
  const GroupData* g = geMembers(ge->paintList);
  return g && index >= 0 && index < g->count ? g->members[index] : nullptr;
}

// Takes a top-level thing out of the paint list without freeing it.
thing* takeFromPaintList(GE* ge, int index) {
  // Ownership passes to the caller, who must hold the thing in a node or put it back. Later things
  // move down one place: taking index 1 out of five moves three pointers, and index 4 becomes
  // index 3.
  GroupData* g = geMembers(ge->paintList);
  if (!g || index < 0 || index >= g->count) return nullptr;
  thing* t = g->members[index];
  std::memmove(&g->members[index], &g->members[index + 1], sizeof(thing*) * size_t(g->count - index - 1));
  g->count--;
  calcExtents(ge, ge->paintList);
  geHooks().gr_set_doc_modify_flag(ge);
  return t;
}

// The same markPart call is used below on selected things to unmark them, so an already selected
// thing must be left alone here.
void mark(GE* ge, thing* t) {
  if (t && !(t->flags[0] & F0_SELECTED)) markPart(ge, t, 1, 0);
}

// Common ending of the steps that change which things are on the page. Extents come first, so that
// the repaint already works with the new bounds.
void finishThings(GE* ge) {
  calcExtents(ge, ge->paintList);
  doPicture(ge, 0);
  countMarks(ge);
  geWindowHooks().setPalette(ge, 0);
  poke(ge, kDialogThings);
}

// The colour maps, links and embeds a held thing names in its node go back into the
// document, and the thing names them there.
void tRestoreFromUndoList(GE* ge, UndoNode& n, thing* t) {
  // Undoes the renumbering a thing got when it was held. It must run before the thing rejoins the
  // document, since until then its numbers index the node's tables and not the document's.
  if (!t || !t->data) return;
  switch (t->kind) {
    case IMAGE: {
      auto* d = static_cast<ImageData*>(t->data);
      // In a held image, map numbers count from 1 within the node: number 1 means cmapCopies[0].
      // Number 0 has no copy and stays as it is.
      if (d->cmapNumber > 0 && d->cmapNumber <= n.cmapCopyCount) {
        cmap& held = n.cmapCopies[d->cmapNumber - 1];
        d->cmapNumber = addCmap(ge, &held);
        // The node's slot is emptied after the hand-over, so that the node no longer names a map
        // the document now has.
        held = cmap{0, nullptr};
      }
      break;
    }
    case INSET: {
      auto* d = static_cast<InsetData*>(t->data);
      // Bits 6 to 8 of the flags tell where the inset comes from: 0x40 gives 1, a link, and 0x80
      // gives 2, an embed. Their indexes count from 0, unlike the map numbers above.
      const int source = (d->flags >> 6) & 7;
      if (source == 1 && d->index >= 0 && d->index < n.linkCopyCount) {
        if (Link* slot = geGrowTable(ge, ge->links, ge->linkCount)) {
          *slot = std::exchange(n.linkCopies[d->index], Link{});
          // Growing the table made the new slot its last entry, so the index is the count less
          // one. If the table can't grow, the inset keeps its old index and the node keeps the
          // link.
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
      // Members may have references of their own into the same node, so the restoring goes down
      // through nested groups.
      for (int i = 0; g && i < g->count; i++) tRestoreFromUndoList(ge, n, g->members[i]);
      break;
    }
    case TEMPLATE: tRestoreFromUndoList(ge, n, gePlaceholder(t)->part); break;
    default: break;
  }
}

// The thing at a position goes into the node (owned); with the placeholder flag only
// a placeholder's content goes, the placeholder keeping its place.
void tRemoveForUndo(GE* ge, UndoNode& n, int position, int inPlaceholder) {
  // The counterpart of tRestoreForUndo. A position without a thing leaves the node untouched.
  thing* t = paintAt(ge, position);
  if (!t) return;
  if (inPlaceholder) {
    TemplateData* td = gePlaceholder(t);
    if (!td) return;
    // The placeholder is erased while it still has its content, so that the area erased is the one
    // that was drawn.
    hidePart(ge, t);
    t->flags[2] &= uint8_t(~F2_ERASED);
    thing* content = std::exchange(td->part, nullptr);
    // A placeholder repeats the chart reference of its content, so the reference goes when the
    // content does; tRestoreForUndo copies it back.
    t->chartRef = 0;
    calcExtents(ge, t);
    tHoldInUndoNode(ge, n, position, content);
    n.inPlaceholder = 1;
    return;
  }
  // Erasing comes before the removal, while the thing is still part of the paint list.
  hidePart(ge, t);
  takeFromPaintList(ge, position);
  tHoldInUndoNode(ge, n, position, t);
  n.inPlaceholder = 0;
}

// Position and flag are reported even when the node holds nothing, because undoDelete builds the
// next step from them. Whether the thing belongs in a placeholder is read from its own
// F1_TEMPLATED flag and not from the node's field.
void tRestoreForUndo(GE* ge, UndoNode& n, int* position, int* inPlaceholder) {
  thing* t = std::exchange(n.thing, nullptr);
  *position = n.pos;
  *inPlaceholder = t && (t->flags[1] & F1_TEMPLATED) ? 1 : 0;
  if (!t) return;
  tRestoreFromUndoList(ge, n, t);
  if (!*inPlaceholder) {
    tAddToPaintList(ge, t, n.pos, 1);
    // Hiding the thing for the removal left the erased flag on it; it is cleared before the thing
    // is drawn again.
    t->flags[2] &= uint8_t(~F2_ERASED);
    setSHOWN(ge, t);
    mark(ge, t);
    return;
  }
  // The placeholder itself never left the list, so the node's position still names it.
  thing* holder = paintAt(ge, n.pos);
  TemplateData* td = gePlaceholder(holder);
  if (!td) {
    // Nowhere to put the content back: it goes rather than being left to nothing.
    disposeThing(ge, t, 1);
    return;
  }
  // The empty placeholder is erased before the content goes in, and its extents are worked out
  // again afterwards, since the content may change them.
  hidePart(ge, holder);
  holder->flags[2] &= uint8_t(~F2_ERASED);
  td->part = t;
  holder->chartRef = t->chartRef;
  calcExtents(ge, holder);
  mark(ge, holder);
}

// Appended things are taken from the end, one per node, whatever position the node has. Inserted
// ones are taken at their recorded positions in node order, each position counting in the list as
// the removals before it left it.
void undoRemoving(GE* ge, bool append) {
  for (int i = 0; i < ge->undoCount; i++) {
    UndoNode& n = ge->undoNodes[i];
    if (paintCount(ge) == 0) break;
    tRemoveForUndo(ge, n, append ? paintCount(ge) - 1 : n.pos, n.inPlaceholder);
  }
  // The nodes now own the things, which is just what a delete step looks like, so the next undo
  // runs undoDelete.
  ge->undoKind = kDelete;
  finishThings(ge);
}

// Nodes are replayed from last to first, the reverse of the removal. With A B C D and two nodes
// both at position 1, the removal took B and then C; putting C back at 1 and then B at 1 gives A B
// C D again.
void undoDelete(GE* ge) {
  std::vector<std::pair<int, int>> restored(size_t(ge->undoCount));
  for (int i = ge->undoCount - 1; i >= 0; i--)
    tRestoreForUndo(ge, ge->undoNodes[i], &restored[size_t(i)].first, &restored[size_t(i)].second);
  finishThings(ge);
  // A new step is begun here, so the positions had to be gathered in a local list first. They are
  // added in node order, the order in which undoRemoving will take the things out.
  setUndo(ge, kInsert, 0);
  for (const auto& [position, flag] : restored) addTemplateInfoToUndoList(ge, position, flag);
}

// A held thing and the document's exchange their colour maps and chart rectangles,
// through groups member by member; document maps left without a thing are collected.
void tUpdateDataChange(GE* ge, UndoNode& n, thing* held, thing* doc, std::vector<int>& freed) {
  // Things of different kinds, or without data, have nothing to exchange.
  if (!held || !doc || !held->data || !doc->data || held->kind != doc->kind) return;
  if (held->kind == IMAGE) {
    auto* h = static_cast<ImageData*>(held->data);
    auto* d = static_cast<ImageData*>(doc->data);
    // The two tests differ because the numbering does: held numbers run from 1 to the node's
    // count, while document numbers index ge->cmaps directly and 0 is the shared map, which isn't
    // moved.
    const bool heldMap = h->cmapNumber > 0 && h->cmapNumber <= n.cmapCopyCount;
    const bool docMap = d->cmapNumber > 0 && d->cmapNumber < ge->cmapCount;
    if (heldMap && docMap) {
      // Both the maps and the numbers trade places. If held names copy 1 and doc names map 5, the
      // contents of cmapCopies[0] and cmaps[5] are swapped, after which held names 5 and doc names
      // 1.
      std::swap(n.cmapCopies[h->cmapNumber - 1], ge->cmaps[d->cmapNumber]);
      std::swap(h->cmapNumber, d->cmapNumber);
    } else if (heldMap) {
      // Only the held image has a map: it moves into the document, and the thing about to be held
      // falls back to map 0.
      cmap& m = n.cmapCopies[h->cmapNumber - 1];
      h->cmapNumber = addCmap(ge, &m);
      m = cmap{0, nullptr};
      d->cmapNumber = 0;
    } else if (docMap) {
      if (cmap* slot = geGrowTable(ge, n.cmapCopies, n.cmapCopyCount)) {
        *slot = std::exchange(ge->cmaps[d->cmapNumber], cmap{0, nullptr});
        // The emptied document map is noted and deleted later by the caller; deleting it here
        // could shift numbers that other members still use.
        freed.push_back(d->cmapNumber);
        // The new copy is the last in the node and numbers count from 1, so its number equals the
        // count.
        d->cmapNumber = n.cmapCopyCount;
      }
    }
  } else if (held->kind == GROUP) {
    const GroupData* a = geMembers(held);
    const GroupData* b = geMembers(doc);
    // Members are paired by index and the walk ends with the shorter group.
    for (int i = 0; a && b && i < a->count && i < b->count; i++) tUpdateDataChange(ge, n, a->members[i], b->members[i], freed);
  }
  // Chart references count from 1, so reference 1 is charts[0]. The four frame values trade places
  // with the node's rectangle, which makes the exchange reversible.
  if (held->chartRef > 0 && held->chartRef <= ge->chartCount) {
    int32_t* frame = ge->charts[held->chartRef - 1].frame;
    for (int k = 0; k < 4; k++) std::swap(frame[k], n.chartRect[k]);
  }
}

// Saved and current thing trade places, so the kind stays and a second undo redoes the change.
void undoDataChange(GE* ge) {
  ge->modeFlags &= uint8_t(~kGeModePath);
  for (int i = 0; i < ge->undoCount; i++) {
    UndoNode& n = ge->undoNodes[i];
    thing* doc = paintAt(ge, n.pos);
    if (!n.thing) continue;
    // The ids show whether the thing at this position is still the one that was saved.
    if (!doc || doc->id != n.thing->id) {
      // The thing was replaced meanwhile: the saved one comes back as an insertion.
      thing* t = std::exchange(n.thing, nullptr);
      // The position is copied because setUndo replaces the list that n belongs to; the loop ends
      // below for the same reason.
      const int position = n.pos;
      tRestoreFromUndoList(ge, n, t);
      tAddToPaintList(ge, t, position, 1);
      setSHOWN(ge, t);
      setUndo(ge, kInsert, 0);
      addTemplateInfoToUndoList(ge, position, 0);
      break;
    }
    thing* held = n.thing;
    // Both versions are erased, and their outline and erased flags cleared first, so that neither
    // leaves a trace of its old state on the screen.
    for (thing* t : {held, doc}) {
      t->flags[0] &= uint8_t(~F0_OUTLINE);
      t->flags[2] &= uint8_t(~F2_ERASED);
      hidePart(ge, t);
    }
    std::vector<int> freed;
    tUpdateDataChange(ge, n, held, doc, freed);
    // The slot is overwritten in place, so other things keep their positions. From here the node
    // owns what was the document's thing.
    geMembers(ge->paintList)->members[n.pos] = held;
    n.thing = doc;
    // The primary thing is remembered by pointer and must follow the exchange, or it would point
    // at a thing that is now in the node.
    if (ge->primaryThing == doc) ge->primaryThing = held;
    // Highest number first, so that deleting one map doesn't renumber those still waiting to be
    // deleted.
    std::sort(freed.rbegin(), freed.rend());
    for (int map : freed) deleteCMap(ge, map);
    // Two different positions mean that the change also moved the thing in the order. With pos 3
    // and pos2 7 it goes from 3 to 7, and the swapped positions lead the next undo from 7 back to
    // 3.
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

// The argument names the recorded step, not the action: with hide set the things were hidden and
// are now shown again.
void undoHideReveal(GE* ge, bool hide) {
  for (int i = 0; i < ge->undoCount; i++) {
    thing* t = paintAt(ge, ge->undoNodes[i].pos);
    if (!t) continue;
    if (hide) {
      // The hidden state is lifted first, so that the thing is visible by the time it is marked
      // and drawn.
      tSetHidden(ge, t, 0);
      mark(ge, t);
      setSHOWN(ge, t);
    } else {
      // The reverse order of the other branch: the thing is erased and unmarked while it still
      // counts as visible, and only then set hidden.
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

// Builds the new order in a scratch list. Things named by a node go to their pos2, and the others
// fill the remaining places in their old order. With A B C D and one node going from 3 to 0, the
// result is D A B C.
void undoMove(GE* ge) {
  GroupData* g = geMembers(ge->paintList);
  if (!g) return;
  std::vector<thing*> placed(size_t(g->count), nullptr);
  std::vector<bool> taken(size_t(g->count), false);
  for (int i = 0; i < ge->undoCount; i++) {
    UndoNode& n = ge->undoNodes[i];
    // A node with a position out of range, or whose target is already filled, is passed over and
    // keeps its positions unswapped.
    if (n.pos < 0 || n.pos >= g->count || n.pos2 < 0 || n.pos2 >= g->count || placed[size_t(n.pos2)]) continue;
    placed[size_t(n.pos2)] = g->members[n.pos];
    taken[size_t(n.pos)] = true;
    // Swapped positions make the step its own reverse: the node that went from 3 to 0 now goes
    // from 0 to 3.
    std::swap(n.pos, n.pos2);
  }
  int free = 0;
  for (int i = 0; i < g->count; i++) {
    if (taken[size_t(i)]) continue;
    while (placed[size_t(free)]) free++;
    placed[size_t(free)] = g->members[i];
  }
  std::copy(placed.begin(), placed.end(), g->members);
  // After the swap, pos names the thing's new place, so this finds the things that were moved.
  for (int i = 0; i < ge->undoCount; i++)
    if (thing* t = paintAt(ge, ge->undoNodes[i].pos)) {
      setSHOWN(ge, t);
      mark(ge, t);
    }
  doPicture(ge, 0);
}

// The fill's record moves into the node, with its own colour map if it has one, and the table
// closes over it.
void undoFillAppend(GE* ge) {
  if (ge->undoCount < 1) return;
  UndoNode& n = ge->undoNodes[0];
  if (n.pos < 0 || n.pos >= ge->fillCount) return;
  auto* copy = static_cast<GeNamedFill*>(gloc(ge, sizeof(GeNamedFill)));
  if (!copy) return;
  *copy = ge->fills[n.pos];
  n.fillCopy = copy;
  // Only a fill with a depth and a map number above 0 brought a map of its own; a fill naming map
  // 0 uses the shared one, which must stay.
  if (copy->depth > 0 && copy->cmapNumber > 0 && copy->cmapNumber < ge->cmapCount)
    if (cmap* slot = geGrowTable(ge, n.cmapCopies, n.cmapCopyCount)) {
      *slot = std::exchange(ge->cmaps[copy->cmapNumber], cmap{0, nullptr});
      // The slot was emptied just above, so this removes the entry and not the colours, which the
      // node now has.
      deleteCMap(ge, copy->cmapNumber);
    }
  std::memmove(ge->fills + n.pos, ge->fills + n.pos + 1, sizeof(GeNamedFill) * size_t(ge->fillCount - n.pos - 1));
  ge->fillCount--;
  // Things naming later fills have to follow the closed gap; raiseFillInfo does the reverse in
  // undoFillDelete.
  checkFillInfo(ge, n.pos, 1);
  poke(ge, kDialogFills);
  ge->undoKind = kFillDelete;
}

void undoFillDelete(GE* ge) {
  if (ge->undoCount < 1) return;
  UndoNode& n = ge->undoNodes[0];
  GeNamedFill* saved = n.fillCopy;
  // A position equal to the count is valid: it puts the last fill back at the end.
  if (!saved || n.pos < 0 || n.pos > ge->fillCount) return;
  // The table is grown before anything else changes, so a failed allocation leaves both document
  // and step as they were.
  auto* grown = static_cast<GeNamedFill*>(regloc(ge, ge->fills, sizeof(GeNamedFill) * size_t(ge->fillCount + 1)));
  if (!grown) return;
  ge->fills = grown;
  std::memmove(grown + n.pos + 1, grown + n.pos, sizeof(GeNamedFill) * size_t(ge->fillCount - n.pos));
  ge->fillCount++;
  grown[n.pos] = *saved;
  // The deletion moved later references down; they name their fills again.
  raiseFillInfo(ge, n.pos, 1);
  // Only a map the deletion took goes back; a fill naming map 0 shared it.
  if (saved->depth > 0 && saved->cmapNumber > 0 && n.cmapCopyCount > 0) {
    // The saved record still has the map number from before the removal; the map may get another
    // one now, so the entry takes the number addCmap returns.
    grown[n.pos].cmapNumber = addCmap(ge, &n.cmapCopies[0]);
    n.cmapCopies[0] = cmap{0, nullptr};
  }
  gfree(ge, std::exchange(n.fillCopy, nullptr));
  poke(ge, kDialogFills);
  ge->undoKind = kFillAppend;
}


// A held copy that goes for good: its references name the node's copies, not the
// document's, and leave with it.
void disposeHeld(GE* ge, thing* t) {
  // The references must be cleared first, or the disposal would take the node's numbers for the
  // document's and release maps, links or embeds that others use.
  tClearListRefs(t);
  disposeThing(ge, t, 1);
}

// Keeps an insertion inside the list: with four things, 0 to 4 are valid and 9 becomes 4, the end.
int clampedInsert(GE* ge, int position) { return std::clamp(position, 0, paintCount(ge)); }

// The group at a node's position leaves the paint list into the node and its members
// go back to the positions of the nodes after it; the member slots are left empty for
// the regrouping to fill.
void undoGroup(GE* ge) {
  // A group's node is followed by one node for each member. Nodes whose position doesn't name a
  // group are passed over.
  ge->undoKind = kUngroup;
  for (int i = 0; i < ge->undoCount; i++) {
    UndoNode& n = ge->undoNodes[i];
    thing* g = paintAt(ge, n.pos);
    GroupData* members = g && g->kind == GROUP ? geMembers(g) : nullptr;
    if (!members) continue;
    hidePart(ge, g);
    takeFromPaintList(ge, n.pos);
    if (n.thing) disposeHeld(ge, n.thing);
    n.thing = g;
    int j = 0;
    for (; j < members->count && i + 1 + j < ge->undoCount; j++) {
      // The slot is emptied but the group's count stays, so undoUngroup knows how many members to
      // collect.
      thing* m = std::exchange(members->members[j], nullptr);
      if (!m) continue;
      tAddToPaintList(ge, m, clampedInsert(ge, ge->undoNodes[i + 1 + j].pos), 1);
      setSHOWN(ge, m);
      mark(ge, m);
    }
    // Skips the nodes of the members just placed. For a group of three at node 0, j is 3, and the
    // loop's own step brings i to 4, the next group's node.
    i += j;
  }
  resizeGroup(ge, ge->paintList);
  finishThings(ge);
}

// The reverse: each held group takes its members from the positions of the nodes
// after it and goes back to its own position; groups later in the list first, so that
// earlier positions still hold.
void undoUngroup(GE* ge) {
  ge->undoKind = kGroup;
  GroupData* list = geMembers(ge->paintList);
  if (!list) return;
  for (int i = ge->undoCount - 1; i >= 0; i--) {
    UndoNode& n = ge->undoNodes[i];
    GroupData* members = n.thing && n.thing->kind == GROUP ? geMembers(n.thing) : nullptr;
    if (!members) continue;
    thing* g = std::exchange(n.thing, nullptr);
    int filled = 0;
    for (int j = 0; j < members->count; j++) {
      // A member node beyond the end of the list, or a position without a thing, gives null, and
      // the regrouped group is then shorter.
      thing* m = i + 1 + j < ge->undoCount ? paintAt(ge, ge->undoNodes[i + 1 + j].pos) : nullptr;
      // A member the node held as a copy gives way to the one on the page.
      if (members->members[j]) disposeHeld(ge, members->members[j]);
      members->members[j] = nullptr;
      if (!m) continue;
      m->flags[2] &= uint8_t(~F2_ERASED);
      // The place is emptied and not closed yet, so the positions of the members still to be
      // collected keep their meaning.
      list->members[ge->undoNodes[i + 1 + j].pos] = nullptr;
      // filled can't pass j, so writing from the front never overwrites a slot that hasn't been
      // looked at.
      members->members[filled++] = m;
    }
    members->count = filled;
    // Closes the gaps in one pass. With A B C D E and members at 1 and 3, the list is A _ C _ E
    // before it and A C E after it; then the group goes in at its own position.
    int kept = 0;
    for (int k = 0; k < list->count; k++)
      if (list->members[k]) list->members[kept++] = list->members[k];
    list->count = kept;
    calcExtents(ge, g);
    tAddToPaintList(ge, g, clampedInsert(ge, n.pos), 1);
    // Taking the group apart queued it for erasing, which the flag still says:
    // cleared, its next move erases its old place again.
    g->flags[2] &= uint8_t(~F2_ERASED);
    setSHOWN(ge, g);
    mark(ge, g);
  }
  finishThings(ge);
}

// Library parts: tools 14 and up name them.
void partsDone(GE* ge, int tool) {
  // Rebuilds the palette and selects a tool: the part last touched, or tool 0 when there is none.
  geWindowHooks().setPalette(ge, 1);
  markPrim(ge, tool, 0);
  poke(ge, kDialogParts);
}

// The library entry leaves the table and its parts are spread over the node: the thing, the name
// in auxBlock, the name's length in aux.
void undoPartInsert(GE* ge) {
  for (int i = 0; i < ge->undoCount; i++) {
    UndoNode& n = ge->undoNodes[i];
    if (n.pos < 0 || n.pos >= ge->udoCount) continue;
    // Copied out before the table closes over it, since the memmove overwrites the slot.
    UserObject entry = ge->udos[n.pos];
    std::memmove(ge->udos + n.pos, ge->udos + n.pos + 1, sizeof(UserObject) * size_t(ge->udoCount - n.pos - 1));
    ge->udoCount--;
    const int position = n.pos;
    if (n.thing) disposeHeld(ge, std::exchange(n.thing, nullptr));
    if (entry.obj) tHoldInUndoNode(ge, n, position, entry.obj);
    // Both positions are set again after the holding, so the node names the part's index in the
    // library and not a place in the paint list.
    n.pos = n.pos2 = position;
    gfree(ge, n.auxBlock);
    n.auxBlock = entry.name;
    n.aux = entry.nameLength;
    // Bit 0 of the first flag byte is kept apart, and undoPartDelete writes it back into the
    // thing.
    n.auxWord = entry.obj ? entry.obj->flags[0] & 0x01 : 0;
  }
  ge->undoKind = kPartDelete;
  partsDone(ge, 0);
}

// Rebuilds the entries from the nodes in their order, handing thing and name over to the table. A
// failed allocation ends the loop, and the nodes after it keep what they hold.
void undoPartDelete(GE* ge) {
  int last = -1;
  for (int i = 0; i < ge->undoCount; i++) {
    UndoNode& n = ge->undoNodes[i];
    if (n.pos < 0 || n.pos > ge->udoCount) continue;
    auto* grown = static_cast<UserObject*>(regloc(ge, ge->udos, sizeof(UserObject) * size_t(ge->udoCount + 1)));
    if (!grown) break;
    ge->udos = grown;
    std::memmove(grown + n.pos + 1, grown + n.pos, sizeof(UserObject) * size_t(ge->udoCount - n.pos));
    ge->udoCount++;
    thing* t = std::exchange(n.thing, nullptr);
    if (t) {
      tRestoreFromUndoList(ge, n, t);
      t->flags[0] = uint8_t((t->flags[0] & ~0x01) | (n.auxWord & 0x01));
    }
    // The exchange empties the node's name pointer, so the name has a single owner again.
    grown[n.pos] = UserObject{t, n.aux, static_cast<uint16_t*>(std::exchange(n.auxBlock, nullptr))};
    n.aux = n.auxWord = 0;
    last = n.pos;
  }
  ge->undoKind = kPartInsert;
  // Parts follow the fixed tools, so part 2 is tool 16.
  partsDone(ge, last >= 0 ? last + 14 : 0);
}

// Name, name length and the thing's four flag bytes trade places with the node's, so the kind
// stays and the next undo swaps them back.
void undoPartModify(GE* ge) {
  int last = -1;
  for (int i = 0; i < ge->undoCount; i++) {
    UndoNode& n = ge->undoNodes[i];
    if (n.pos < 0 || n.pos >= ge->udoCount) continue;
    UserObject& u = ge->udos[n.pos];
    std::swap(u.nameLength, n.aux);
    void* name = u.name;
    u.name = static_cast<uint16_t*>(n.auxBlock);
    n.auxBlock = name;
    if (thing* t = u.obj) {
      uint32_t word = 0;
      // The four flag bytes are copied as one 32-bit word in both directions; auxWord has to be
      // filled by the same kind of copy for the bytes to come back in order.
      std::memcpy(&word, t->flags, 4);
      const auto saved = uint32_t(n.auxWord);
      std::memcpy(t->flags, &saved, 4);
      n.auxWord = int32_t(word);
    }
    last = n.pos;
  }
  partsDone(ge, last >= 0 ? last + 14 : 0);
}

// Layers of the current page: the first node holds the layer, the others the things
// whose layer numbers the step moved.
void setCurrentLayer(GE* ge, Page* page, int layer) {
  // The document and the page both record the current layer, and the two must stay equal.
  ge->curLayer = page->curLayer = layer;
}

void undoLayerInsert(GE* ge) {
  Page* page = geCurrentPage(ge);
  if (!page || ge->undoCount < 1) return;
  UndoNode& n = ge->undoNodes[0];
  if (n.pos < 0 || n.pos >= page->layerCount) return;
  // A record left from an earlier undo is used again; its name is freed first, because the
  // assignment below overwrites the pointer.
  if (!n.layerCopy) n.layerCopy = static_cast<GeLayer*>(gloc(ge, sizeof(GeLayer)));
  else gfree(ge, n.layerCopy->name);
  if (!n.layerCopy) return;
  *n.layerCopy = page->layers[n.pos];
  std::memmove(page->layers + n.pos, page->layers + n.pos + 1, sizeof(GeLayer) * size_t(page->layerCount - n.pos - 1));
  page->layerCount--;
  // When the current layer goes, the one before it takes over: 3 becomes 2, while 0 stays 0.
  if (ge->curLayer == n.pos) setCurrentLayer(ge, page, std::max(0, n.pos - 1));
  for (int i = 1; i < ge->undoCount; i++)
    if (thing* t = paintAt(ge, ge->undoNodes[i].pos)) tChangeLayer(ge, t, t->layer - 1);
  poke(ge, kDialogLayers);
  ge->undoKind = kLayerDelete;
}

void undoLayerDelete(GE* ge) {
  Page* page = geCurrentPage(ge);
  if (!page || ge->undoCount < 1) return;
  UndoNode& n = ge->undoNodes[0];
  // A position equal to the count is allowed, for a layer that was the last.
  if (!n.layerCopy || n.pos < 0 || n.pos > page->layerCount) return;
  auto* grown = static_cast<GeLayer*>(regloc(ge, page->layers, sizeof(GeLayer) * size_t(page->layerCount + 1)));
  if (!grown) return;
  page->layers = grown;
  std::memmove(grown + n.pos + 1, grown + n.pos, sizeof(GeLayer) * size_t(page->layerCount - n.pos));
  page->layerCount++;
  grown[n.pos] = *n.layerCopy;
  // Just the record's own block is freed; the name it points to now belongs to the page's entry.
  gfree(ge, std::exchange(n.layerCopy, nullptr));
  setCurrentLayer(ge, page, n.pos);
  // The layers from this position on moved up, so the things noted in the step follow by one;
  // undoLayerInsert lowers them again.
  for (int i = 1; i < ge->undoCount; i++)
    if (thing* t = paintAt(ge, ge->undoNodes[i].pos)) tChangeLayer(ge, t, t->layer + 1);
  poke(ge, kDialogLayers);
  ge->undoKind = kLayerInsert;
}

// The layer's record and the saved one trade places; its things are drawn or erased
// as the layer now shows them, and unmarked on a layer that cannot be selected.
void undoLayerModify(GE* ge) {
  Page* page = geCurrentPage(ge);
  if (!page || ge->undoCount < 1) return;
  UndoNode& n = ge->undoNodes[0];
  if (!n.layerCopy || n.pos < 0 || n.pos >= page->layerCount) return;
  std::swap(page->layers[n.pos], *n.layerCopy);
  // Asked after the swap, so the answer is about the restored layer.
  const bool unselectable = layerNotSelectable(ge, n.pos) != 0;
  for (int i = 1; i < ge->undoCount; i++) {
    thing* t = paintAt(ge, ge->undoNodes[i].pos);
    if (!t) continue;
    if (unselectable) {
      if (t->flags[0] & F0_SELECTED) markPart(ge, t, 1, 0);
      // A layer can be unselectable and still visible; its things are then unmarked but stay
      // drawn.
      if (layerIsHidden(ge, n.pos)) hidePart(ge, t);
      t->flags[2] &= uint8_t(~F2_ERASED);
    } else {
      setSHOWN(ge, t);
      mark(ge, t);
    }
  }
  doPicture(ge, 0);
  countMarks(ge);
  poke(ge, kDialogThings);
  poke(ge, kDialogLayers);
}

}  // namespace

// Colour references at or above a map's size fall back to colour 0.
namespace {

// The attribute words that hold colour numbers; verifyAttr leaves the others alone.
constexpr int kColourWords[] = {TA_FILL_FG, TA_FILL_BG, TA_LINE_FG, TA_LINE_BG, TA_SHADOW_COLOR};

// Valid numbers run from 0 to count - 1. With a count of 16, colour 15 stays and 16 becomes 0.
// Attributes that aren't set are left alone.
void verifyAttr(ThingAttr& a, int count) {
  for (int w : kColourWords)
    if (taIsSet(a, w) && a.w[w] >= count) a.w[w] = 0;
}

}  // namespace

// Goes down through group members, placeholder content and text box children, so that nested
// things are checked too.
void tVerifyColors(GE* ge, thing* t, int count) {
  if (!t) return;
  verifyAttr(t->attr, count);
  if (GroupData* g = geMembers(t))
    for (int i = 0; i < g->count; i++) tVerifyColors(ge, g->members[i], count);
  if (TemplateData* td = gePlaceholder(t)) tVerifyColors(ge, td->part, count);
  if ((t->kind == TEXTBOX || t->kind == STXTBOX) && t->data) {
    const auto* box = static_cast<const TextboxData*>(t->data);
    for (int i = 0; box->children && i < box->childCount; i++) tVerifyColors(ge, box->children[i], count);
  }
}

// A slot naming the map's size names no colour either: every slot from the size up goes.
void verifyColorScheme(GE*, ColorScheme* s, int count) {
  for (int w = 0; w < 24; w++)
    if (s->colors[w] >= count) s->colors[w] = 0;
  if (s->extraFg >= count) s->extraFg = 0;
  if (s->extraBg >= count) s->extraBg = 0;
}

void geVerifyColorInPage(GE* ge, Page* page, int count) {
  GroupData* g = page ? geMembers(&page->group) : nullptr;
  for (int i = 0; g && i < g->count; i++) {
    tVerifyColors(ge, g->members[i], count);
    // Only the current page is on display, so things on other pages are corrected without being
    // drawn.
    if (page == geCurrentPage(ge)) setSHOWN(ge, g->members[i]);
  }
  if (page) tVerifyColors(ge, page->background, count);
}

void geVerifyColorInPages(GE* ge, int count) {
  for (int p = 0; p < ge->pageCount; p++) {
    Page& page = ge->pages[p];
    geVerifyColorInPage(ge, &page, count);
    // Flag 0x08 decides whether the page's scheme is checked; a page without it has just its
    // things and background corrected.
    if (page.pageFlags & 0x08) verifyColorScheme(ge, &page.scheme, count);
  }
}

void geVerifyHdrFtrPage(GE*, HdrFtrPage* page, int count) {
  for (HdrFtrEntry* list : {page->headers, page->footers}) {
    // Headers and footers share the loop, so the length is chosen by comparing the pointers. A
    // null list is stopped by the test in the loop.
    const int n = list == page->headers ? page->headerCount : page->footerCount;
    for (int i = 0; list && i < n; i++)
      for (HdrFtrSlot& slot : list[i].slots)
        if (slot.attr[2] >= count) slot.attr[2] = 0;
  }
}

void geVerifyHdrFtrs(GE* ge, HdrFtr* hf, int count) {
  for (HdrFtrPage& page : hf->pages) geVerifyHdrFtrPage(ge, &page, count);
}

// Covers the places outside the pages as well: masters, library parts, headers and footers, and
// the current attributes that new things start from.
void geVerifyAllColors(GE* ge, int count) {
  geVerifyColorInPages(ge, count);
  if (Template* tm = ge->tmpl) {
    for (Page& master : tm->masters) {
      verifyColorScheme(ge, &master.scheme, count);
      geVerifyColorInPage(ge, &master, count);
    }
    if (tm->extraPage) {
      verifyColorScheme(ge, &tm->extraPage->scheme, count);
      geVerifyColorInPage(ge, tm->extraPage, count);
    }
  }
  for (int i = 0; i < ge->udoCount; i++) tVerifyColors(ge, ge->udos[i].obj, count);
  geVerifyHdrFtrs(ge, &ge->printInfo.hdrFtr, count);
  // The presentation set-ups are visited only when a notes set-up exists, and each is still tested
  // for null by itself.
  if (ge->notesPrint && *ge->notesPrint)
    for (GePrintInfo** set : {ge->handoutPrint, ge->notesPrint, ge->outlinePrint})
      if (set && *set) geVerifyHdrFtrs(ge, &(*set)->hdrFtr, count);
  verifyAttr(ge->curAttr, count);
}

namespace {

// Colour references all name map 0: only its change can leave them beyond its end.
void undoCmapModify(GE* ge) {
  for (int i = 0; i < ge->undoCount; i++) {
    UndoNode& n = ge->undoNodes[i];
    if (n.pos < 0 || n.pos >= ge->cmapCount || n.cmapCopyCount < 1) continue;
    // The swap keeps the kind valid for the next undo: the node now has the map that was in use.
    std::swap(ge->cmaps[n.pos], n.cmapCopies[0]);
    // Uses the size of the map just put in. If it has 16 colours and a thing names colour 20, that
    // thing falls back to 0.
    if (n.pos == 0) geVerifyAllColors(ge, ge->cmaps[0].count);
  }
  doPicture(ge, 0);
  if (geHooks().loadColormapIntoRibbon) geHooks().loadColormapIntoRibbon(ge);
  poke(ge, kDialogColours);
}

void undoPrintInfoModify(GE* ge) {
  if (ge->undoCount < 1) return;
  UndoNode& n = ge->undoNodes[0];
  GePrintInfo* set = getPrintInfoFromMode(ge, n.mode);
  if (!set || !n.printCopy) return;
  std::swap(*set, *n.printCopy);
  // A positive value says that the change also rescaled the contents, and the second node then has
  // the two areas. The contents go from rectB back to rectA, and swapping the two turns the
  // direction round for the next undo.
  if (n.value > 0 && ge->undoCount > 1) {
    UndoNode& scale = ge->undoNodes[1];
    const Extent from{scale.rectB[0], scale.rectB[1], scale.rectB[2], scale.rectB[3]};
    const Extent to{scale.rectA[0], scale.rectA[1], scale.rectA[2], scale.rectA[3]};
    grRescalePrintMode(ge, from, to, n.mode);
    std::swap(scale.rectA, scale.rectB);
  }
  // A window fitted to its page is fitted again to the page's restored size.
  if (ge->zoomToFit && ge->shell) {
    geWindowHooks().grZoomToFit(ge, 0, 0);
    geWindowHooks().geModifyWin(ge);
    geWindowHooks().newScrollBars(ge, 0, 0);
  }
  doPicture(ge, 0);
  poke(ge, kDialogPrint);
}

// Puts a held thing at a position of the paint list, its references back in the
// document, hidden, then drawn.
void putBack(GE* ge, UndoNode& n, int position) {
  // The node is empty afterwards, so callers that want to mark the thing must read its pointer
  // first. Marking is left to them.
  thing* t = std::exchange(n.thing, nullptr);
  if (!t) return;
  tRestoreFromUndoList(ge, n, t);
  tAddToPaintList(ge, t, clampedInsert(ge, position), 1);
  t->flags[2] &= uint8_t(~F2_ERASED);
  setSHOWN(ge, t);
}

// Takes the thing at a position into the node, its place in the paint list closed.
void takeBack(GE* ge, UndoNode& n, int position) {
  thing* t = paintAt(ge, position);
  if (!t) return;
  hidePart(ge, t);
  takeFromPaintList(ge, position);
  if (n.thing) disposeHeld(ge, n.thing);
  n.thing = nullptr;
  // Holding the thing may set the node's positions, but they describe the recorded step, so they
  // are saved and written back.
  const int pos = n.pos, pos2 = n.pos2;
  tHoldInUndoNode(ge, n, position, t);
  n.pos = pos;
  n.pos2 = pos2;
}

// Text fitted to a path: the first two nodes hold the text and the path before, the
// third the fitted text.
void undoTextInPath(GE* ge, bool undo) {
  if (ge->undoCount < 3) return;
  UndoNode* n = ge->undoNodes;
  if (undo) {
    // The fitted text goes first, so that the list is as it was before the step when the two
    // originals return to their positions.
    takeBack(ge, n[2], n[2].pos);
    // Read now because putBack empties the nodes; mark accepts null if one of them held nothing.
    thing* first = n[0].thing;
    thing* second = n[1].thing;
    putBack(ge, n[0], n[0].pos);
    putBack(ge, n[1], n[1].pos);
    mark(ge, first);
    mark(ge, second);
    ge->undoKind = kTextOffPath;
  } else {
    // The later position first, so that the earlier one still names its thing.
    const bool laterFirst = n[1].pos > n[0].pos;
    takeBack(ge, n[laterFirst ? 1 : 0], n[laterFirst ? 1 : 0].pos);
    takeBack(ge, n[laterFirst ? 0 : 1], n[laterFirst ? 0 : 1].pos);
    thing* fitted = n[2].thing;
    putBack(ge, n[2], n[2].pos);
    mark(ge, fitted);
    ge->undoKind = kTextInPath;
  }
  resizeGroup(ge, ge->paintList);
  finishThings(ge);
}

// A combine step is a series of groups: a node counting m, then m nodes, the first
// at the combined path's position and the others at the parts'.
struct CombineGroup {
  int first, count;  // the node after the header, and m
};

// A header with count 3 at node 0 gives {1, 3}, and the next header is node 4. A count below 1, or
// one reaching past the last node, ends the series, so the callers can index the nodes of a group
// freely.
std::vector<CombineGroup> combineGroups(GE* ge) {
  std::vector<CombineGroup> groups;
  for (int i = 0; i < ge->undoCount;) {
    const int m = ge->undoNodes[i].count;
    if (m < 1 || i + m >= ge->undoCount) break;
    groups.push_back({i + 1, m});
    i += m + 1;
  }
  return groups;
}

void swapInPlace(GE* ge, UndoNode& n, int position) {
  thing* doc = paintAt(ge, position);
  thing* held = std::exchange(n.thing, nullptr);
  // An exchange needs both sides. If one is missing, the node gets its thing back and nothing
  // changes.
  if (!doc || !held) {
    n.thing = held;
    return;
  }
  hidePart(ge, doc);
  tRestoreFromUndoList(ge, n, held);
  // Replacing the pointer in its slot leaves the other positions untouched, which the callers'
  // position arithmetic depends on.
  geMembers(ge->paintList)->members[position] = held;
  const int pos = n.pos, pos2 = n.pos2;
  tHoldInUndoNode(ge, n, position, doc);
  n.pos = pos;
  n.pos2 = pos2;
  held->flags[2] &= uint8_t(~F2_ERASED);
  setSHOWN(ge, held);
  mark(ge, held);
}

void undoCombine(GE* ge) {
  // Without a header and at least one node after it there is no group to replay, so the step is
  // dropped.
  if (ge->undoCount < 2) {
    setUndo(ge, 0, 0);
    return;
  }
  const std::vector<CombineGroup> groups = combineGroups(ge);
  // Groups and parts go from last to first: the recorded positions count in the combined list, and
  // inserting the later ones first leaves the earlier positions true.
  for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
    for (int k = g->first + g->count - 1; k > g->first; k--) {
      UndoNode& part = ge->undoNodes[k];
      putBack(ge, part, part.pos);
    }
    swapInPlace(ge, ge->undoNodes[g->first], ge->undoNodes[g->first].pos);
  }
  // Turns positions in the combined list into positions in the list with the parts back. Two
  // groups at 2, 5, 5 and 8, 9, 9 become 2, 5, 6 and 10, 11, 12, each returned part pushing the
  // later ones up by one.
  int offset = 0;
  for (const CombineGroup& g : groups) {
    ge->undoNodes[g.first].pos += offset;
    for (int k = g.first + 1; k < g.first + g.count; k++) ge->undoNodes[k].pos += offset++;
  }
  ge->undoKind = kUncombine;
  calcExtents(ge, ge->paintList);
  finishThings(ge);
}

void undoUncombine(GE* ge) {
  // Counts the parts already taken out and lowers each later position by that number, the reverse
  // of the offsets in undoCombine: 10, 11, 12 become 8, 9, 9 again after two removals.
  int removed = 0;
  for (const CombineGroup& g : combineGroups(ge)) {
    UndoNode& whole = ge->undoNodes[g.first];
    whole.pos -= removed;
    swapInPlace(ge, whole, whole.pos);
    for (int k = g.first + 1; k < g.first + g.count; k++) {
      UndoNode& part = ge->undoNodes[k];
      part.pos -= removed;
      takeBack(ge, part, part.pos);
      removed++;
    }
  }
  ge->undoKind = kCombine;
  finishThings(ge);
}

// The page at a position goes whole into the node: the page keeps nothing of it.
void pageRemoveForUndo(GE* ge, UndoNode& n, int position) {
  if (position < 0 || position >= ge->pageCount) return;
  // A page the node only refers to, as sorterRef says, isn't the node's to clear or free.
  if (n.pageCopy && !n.sorterRef) gClearPage(ge, n.pageCopy, 0);
  if (!n.sorterRef) gfree(ge, n.pageCopy);
  n.pageCopy = nullptr;
  n.sorterRef = 0;
  auto* copy = static_cast<Page*>(gloc(ge, sizeof(Page)));
  if (!copy) return;
  Page& page = ge->pages[position];
  *copy = page;
  // The struct copy shares the page's group data, so the copy gets its own and takes over the
  // member array. The page's count and pointer are then reset, which leaves the things with one
  // owner.
  makeData(ge, &copy->group, GROUP);
  if (GroupData* g = geMembers(&copy->group)) {
    GroupData* from = geMembers(&page.group);
    g->count = from ? from->count : 0;
    g->members = from ? from->members : nullptr;
    if (from) from->count = 0, from->members = nullptr;
  }
  // The page is blanked except for its now empty group, so that gDeletePage finds a valid page and
  // nothing that the copy has taken over.
  thing group = page.group;
  page = Page{};
  page.group = group;
  n.pageCopy = copy;
  gDeletePage(ge, position, 1, 0, 0);
}

// The held page goes back at the node's position, moved rather than copied so that
// it comes back as it went.
int pageRestoreForUndo(GE* ge, UndoNode& n) {
  // Returns the page's position, or -1 when the node owns no page, the position is out of range or
  // memory runs out; the table is then unchanged.
  Page* saved = n.sorterRef ? nullptr : n.pageCopy;
  if (!saved || n.pos < 0 || n.pos > ge->pageCount) return -1;
  auto* pages = static_cast<Page*>(regloc(ge, ge->pages, sizeof(Page) * size_t(ge->pageCount + 1)));
  if (!pages) return -1;
  ge->pages = pages;
  // Source and target overlap with the target higher, so the pages are moved from the last one
  // down.
  std::move_backward(pages + n.pos, pages + ge->pageCount, pages + ge->pageCount + 1);
  ge->pageCount++;
  pages[n.pos] = *saved;
  gfree(ge, saved);
  n.pageCopy = nullptr;
  // The current page keeps its identity: with page 2 current and a page returning at 1, it becomes
  // 3. A page put into an empty document shifts nothing.
  if (ge->curPage >= n.pos && ge->pageCount > 1) ge->curPage++;
  return n.pos;
}

// Brings the page number back into range after pages were added or removed, then loads that page's
// things. The next page after the last one is the first, 0.
void loadCurrentPage(GE* ge) {
  ge->curPage = std::clamp(ge->curPage, 0, std::max(0, ge->pageCount - 1));
  ge->nextPage = ge->curPage + 1 < ge->pageCount ? ge->curPage + 1 : 0;
  grLoadThinglist(ge);
  ge->loadedPageMirror = ge->curPage;
  ge->loadedCountMirror = ge->pageCount;
  if (ge->docKind == 2 && ge->presView == 3) grUpdatePagelist(ge);
  doPicture(ge, 0);
}

void undoPageInsert(GE* ge) {
  // Last node first, so that removing a page doesn't shift the positions of the nodes still to
  // come.
  for (int i = ge->undoCount - 1; i >= 0; i--) pageRemoveForUndo(ge, ge->undoNodes[i], ge->undoNodes[i].pos);
  loadCurrentPage(ge);
  poke(ge, kDialogPages);
  ge->undoKind = kPageDelete;
}

void undoPageDelete(GE* ge) {
  std::vector<int> restored;
  for (int i = 0; i < ge->undoCount; i++) {
    const int at = pageRestoreForUndo(ge, ge->undoNodes[i]);
    if (at >= 0) restored.push_back(at);
  }
  // The last page restored becomes the current one, except in view 3 of a presentation, where the
  // current page is kept.
  if (!restored.empty() && !(ge->docKind == 2 && ge->presView == 3)) ge->curPage = restored.back();
  loadCurrentPage(ge);
  // The new step needs just the positions, since the pages themselves are back in the document.
  setUndo(ge, kPageInsert, 0);
  for (int at : restored) addPositionToUndoList(ge, at);
  poke(ge, kDialogPages);
}

void undoPageLayout(GE* ge) {
  Page* page = geCurrentPage(ge);
  if (!page || ge->undoCount < 1) return;
  // The previous layout stays in the node, so the step keeps its kind and can be replayed the
  // other way.
  std::swap(page->layoutId, ge->undoNodes[0].layout);
  grCreateTemplateMasters(ge, ge->curPage, 1, 0);
  rePicture(ge, 1, ge->workRect);
}

void undoTemplate(GE* ge) {
  if (ge->undoCount < 1) return;
  // Either side may be null. With no template to go back to, the pages are left as they are and
  // just the display is refreshed.
  std::swap(ge->tmpl, ge->undoNodes[0].templateCopy);
  if (ge->tmpl) {
    grSetTemplatePages(ge, ge->tmpl);
    for (int p = 0; p < ge->pageCount; p++) grCreateTemplateMasters(ge, p, 1, 1);
  }
  if (geHooks().loadColormapIntoRibbon) geHooks().loadColormapIntoRibbon(ge);
  doPicture(ge, 0);
  geWindowHooks().setPalette(ge, 0);
}

}  // namespace

// Also reached from undoLast for a step kind that has no handler.
void undoNothing(GE* ge) {
  statMsg(ge, kNothingToUndo, 1);
  textMsg(ge, nullptr);
}

// Dispatches on the recorded kind. A handler changes undoKind or starts a new step itself, so
// calling this twice undoes and then redoes.
void undoLast(GE* ge) {
  // The outliner replays its own steps only.
  if (ge->docKind == 2 && ge->presView == 5) {
    if (!geUndoOutline(ge)) undoNothing(ge);
    return;
  }
  // The old selection is dropped first, so that the things marked afterwards are those the handler
  // brought back.
  noMarks(ge, 1, 0);
  // Set around the whole dispatch and cleared below. Handlers return early when a node doesn't
  // fit, but they come back here, so the flag doesn't stay set.
  ge->stateFlags |= kDeferDraw;
  switch (ge->undoKind) {
    case kAppend: undoRemoving(ge, true); break;
    case kInsert: undoRemoving(ge, false); break;
    case kDelete: undoDelete(ge); break;
    case kDataChange:
    case kDataChanged: undoDataChange(ge); break;
    case kHide: undoHideReveal(ge, true); break;
    case kReveal: undoHideReveal(ge, false); break;
    case kGroup: undoGroup(ge); break;
    case kUngroup: undoUngroup(ge); break;
    case kMove: undoMove(ge); break;
    case kPartInsert: undoPartInsert(ge); break;
    case kPartDelete: undoPartDelete(ge); break;
    case kPartModify: undoPartModify(ge); break;
    case kLayerInsert: undoLayerInsert(ge); break;
    case kLayerDelete: undoLayerDelete(ge); break;
    case kLayerModify: undoLayerModify(ge); break;
    case kCmapModify: undoCmapModify(ge); break;
    case kPrintInfoModify: undoPrintInfoModify(ge); break;
    case kTextInPath: undoTextInPath(ge, true); break;
    case kTextOffPath: undoTextInPath(ge, false); break;
    case kCombine: undoCombine(ge); break;
    case kUncombine: undoUncombine(ge); break;
    case kFillAppend: undoFillAppend(ge); break;
    case kFillDelete: undoFillDelete(ge); break;
    case kPageInsert: undoPageInsert(ge); break;
    case kPageDelete: undoPageDelete(ge); break;
    case kPageLayout: undoPageLayout(ge); break;
    case kTemplate: undoTemplate(ge); break;
    default: undoNothing(ge); break;
  }
  ge->stateFlags &= uint8_t(~kDeferDraw);
}
