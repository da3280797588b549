// The Edit and Arrange menus: duplicate, delete, combine outlines into one compound
// path and split it again, associate, the drawing order and grouping. Each command
// records one undo step so that Undo puts the page back as it was.
#include "gesel.h"

#include <algorithm>
#include <vector>

#include "chart.h"
#include "cvtprim.h"
#include "gecmds.h"
#include "cvt_text.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gelayers.h"
#include "gemarks.h"
#include "gepage.h"
#include "getextedit.h"
#include "getools.h"

namespace {

constexpr int kUndoPageInsert = 32, kUndoPageDelete = 33;
constexpr int kUndoDelete = 3, kUndoGroup = 6, kUndoUngroup = 7, kUndoOrder = 10, kUndoCombine = 26,
              kUndoUncombine = 27;

// Loops that add or remove things call this again on each pass instead of holding the pointer
// across the change.
GroupData* pageMembers(GE* ge) { return geMembers(ge->paintList); }
bool marked(const thing* t) { return t && (t->flags[0] & F0_SELECTED); }
bool selectable(GE* ge, thing* t) { return t && !tNotSelectable(ge, t); }

// Ends text editing; the thing whose text was edited is selected again.
thing* endTextEdit(GE* ge) {
  // The edited thing is read before the edit ends, and its place on the page is tested afterwards,
  // so a thing that left the page with the end of the edit is not marked.
  thing* edited = geGetActiveText(ge);
  terminateTextEdit(ge);
  if (edited && inPaintList(ge, edited) && !marked(edited)) markPart(ge, edited, 1, 1);
  return edited;
}

// Unmarks without drawing: the mark and point-edit bits cleared, the previous mark
// set, the counts kept.
void quietUnmark(GE* ge, thing* t) {
  // Without this test an unmarked thing would gain a saved mark and be taken off the mark counts a
  // second time.
  if (!marked(t)) return;
  t->flags[0] = uint8_t((t->flags[0] & ~(F0_SELECTED | kPointEdit)) | F0_SAVED_MARK);
  updateMarkCounts(ge, t, 0);
}

// Takes the thing at an index out of a group without disposing of it (the object
// library's removal frees the thing); the things in front move down.
thing* detach(thing* group, int index) {
  // The caller owns the returned thing and must put it in a group or an undo list, or dispose of
  // it. A bad index gives null and changes nothing. Taking index 1 from A B C D leaves A C D with
  // a count of 3.
  GroupData* g = geMembers(group);
  if (!g || index < 0 || index >= g->count) return nullptr;
  thing* t = g->members[index];
  std::copy(g->members + index + 1, g->members + g->count, g->members + index);
  g->count--;
  return t;
}

thing* contentOf(thing* t) {
  // A filled placeholder stands for what it holds, an empty one or an ordinary thing for itself.
  if (TemplateData* td = gePlaceholder(t); td && td->part) return td->part;
  return t;
}

// Records every thing whose place changed (where it is now, where it was).
void recordOrder(GE* ge, const std::vector<thing*>& before) {
  GroupData* g = pageMembers(ge);
  setUndo(ge, kUndoOrder, 1);
  for (int now = 0; now < g->count; now++) {
    // The moves only permute the list, so the search finds the old place. Going from A B C to A C
    // B records the pairs (1, 2) and (2, 1) and leaves out A.
    const auto was = std::find(before.begin(), before.end(), g->members[now]) - before.begin();
    if (was != now) addShiftToUndoList(ge, now, int(was));
  }
}

// The drawing-order commands share their frame: nothing-selected check, text editing
// ended, the marks taken down while things move, one undo step, the previous
// selection restored and the editing resumed.
template <typename Move>
int reorder(GE* ge, int message, Move move) {
  // The result is 1 when nothing was selected and 0 after a move.
  if (noObjs(ge, message)) return 1;
  thing* edited = endTextEdit(ge);
  GroupData* g = pageMembers(ge);
  std::vector<thing*> before(g->members, g->members + g->count);
  // Runs parallel to the member list. The marks are off the things by the time the move runs, so
  // this vector is how the move learns what was selected.
  std::vector<bool> wasMarked(before.size());
  // The selection becomes the previous one while the things move; markLast brings it
  // back.
  for (size_t i = 0; i < before.size(); i++) {
    thing* t = before[i];
    wasMarked[i] = marked(t);
    if (!t) continue;
    // An unmarked thing loses an older saved mark here; otherwise markLast would also bring back
    // things from an earlier selection.
    t->flags[0] = wasMarked[i] ? uint8_t(t->flags[0] | F0_SAVED_MARK) : uint8_t(t->flags[0] & ~F0_SAVED_MARK);
    quietUnmark(ge, t);
  }
  move(g, wasMarked);
  // Must follow the move, since it compares the list as it now stands with the copy taken before.
  recordOrder(ge, before);
  doPicture(ge, 1);
  markLast(ge);
  // Tool 13 is chosen for an edited thing with at least one path, tool 1 for one without.
  if (edited) ge->tool = (edited->paths && edited->npaths > 0) ? 13 : 1;
  return 0;
}

}  // namespace

// Appends a copy of each marked thing at the front of the drawing order, shifted by one grid
// spacing, and moves the selection from the originals to the copies. A copy that cannot be made is
// skipped and the others go on.
int copyMarked(GE* ge) {
  if (noObjs(ge, 23557)) return 1;
  endTextEdit(ge);
  setUndo(ge, kUndoAppend, 1);
  noMarks(ge, 0, 1);
  GroupData* g = pageMembers(ge);
  // The count is fixed before copying, so the loop stops short of the copies it appends.
  const int before = g->count;
  GeTransform& x = ge->cvt.xform;
  // No rotation and a scale of 1:1, which leaves the shift as the one change of position.
  x.rotA = 1, x.rotB = 0, x.rotD = 1;
  x.flags &= ~0x02u;
  x.scaleNumX = x.scaleNumY = x.scaleDenX = x.scaleDenY = 1;
  x.fromX = x.fromY = 0;
  // The product is formed in 64 bits so that a large spacing and zoom do not overflow. A spacing
  // of 100 at a zoom of 2000 gives a shift of 200.
  x.toX = int32_t(int64_t(ge->cvt.gridSpacing) * ge->zoomX / 1000);
  x.toY = int32_t(int64_t(ge->cvt.gridSpacing) * ge->zoomY / 1000);
  std::vector<thing*> copies;
  for (int i = 0; i < before; i++) {
    thing* t = pageMembers(ge)->members[i];
    if (!marked(t)) continue;
    quietUnmark(ge, t);
    thing* copy = tCopy(ge, contentOf(t), 1, 0, 0, 1);
    if (!copy) continue;
    copy->flags[1] &= uint8_t(~F1_TEMPLATED);
    if (copy->flags[2] & F2_CHART_PART) clearChartFlags(ge, copy);
    // The original has just been given a saved mark by quietUnmark; the copy must start with
    // neither mark bit, so that the marking after the redraw begins from a clean state.
    copy->flags[0] &= uint8_t(~(F0_SELECTED | F0_SAVED_MARK));
    tAddToPaintList(ge, copy, -1, 0);
    updatePart(ge, copy, 1);
    calcExtents(ge, copy);
    calcExtents(ge, ge->paintList);
    copies.push_back(copy);
  }
  for (thing* c : copies) drawPart(ge, c, 0);
  doPicture(ge, 0);
  for (thing* c : copies) {
    markPart(ge, c, 1, 1);
    // Places are looked up once the whole set has been appended.
    addPositionToUndoList(ge, objIndex(ge, c));
  }
  return 0;
}

// Returns 1 only when nothing was selected; a selection of locked things gives 0 with the page
// unchanged.
int delMarked(GE* ge) {
  if (noObjs(ge, 23558)) return 1;
  endTextEdit(ge);
  setUndo(ge, kUndoDelete, 1);
  bool removed = false;
  // Going from the front of the drawing order to the back keeps the places still to be visited
  // valid. It also makes each recorded index the original one: deleting 2 and 5 records 5 and then
  // 2.
  for (int i = pageMembers(ge)->count - 1; i >= 0; i--) {
    thing* t = pageMembers(ge)->members[i];
    if (!marked(t) || (t->flags[0] & F0_LOCKED) || lockedPart(ge, t)) continue;
    if (TemplateData* td = gePlaceholder(t); td && td->part) {
      // A filled placeholder stays; its content goes.
      thing* content = td->part;
      quietUnmark(ge, t);
      hidePart(ge, t);
      td->part = nullptr;
      // The content is recorded under its placeholder's index, with this flag set on it. The
      // placeholder keeps its slot, so nothing shifts in the page's list.
      content->flags[1] |= F1_TEMPLATED;
      addThingToUndoList(ge, i, content);
      removed = true;
      if (ge->docKind == 2 && ge->presView == 7 && (td->value == 5 || td->value == 6))
        gePokeDialogs(ge, td->value == 5 ? 10228 : 10229, nullptr);
      continue;
    }
    t->flags[0] &= uint8_t(~F0_OUTLINE);
    quietUnmark(ge, t);
    hidePart(ge, t);
    detach(ge->paintList, i);
    // The undo list is given the thing itself, which is why it was detached and not disposed of.
    addThingToUndoList(ge, i, t);
    removed = true;
  }
  if (!removed) return 0;
  resizeGroup(ge, ge->paintList);
  calcExtents(ge, ge->paintList);
  if (ge->modeFlags & kGeModePath) {
    ge->modeFlags &= uint8_t(~kGeModePath);
    textMsg(ge, nullptr);
  }
  return 0;
}

int is_composable(GE*, const thing* t) {
  switch (t ? t->kind : 0) {
    case POLYLINE: case STROKE: case LINE: case RECTANGLE: case ELLIPSE: case REGULAR_POLY: return 1;
    default: return 0;
  }
}

// Besides the count, gives the rearmost match and its index, or null and -1 when there is none.
// composeMarked builds on that first thing and starts its search right after it.
int composableCount(GE* ge, thing** first, int* firstIndex) {
  int n = 0;
  *first = nullptr;
  *firstIndex = -1;
  GroupData* g = pageMembers(ge);
  for (int i = 0; g && i < g->count; i++) {
    thing* t = g->members[i];
    if (!marked(t) || !selectable(ge, t) || !is_composable(ge, t)) continue;
    if (n++ == 0) *first = t, *firstIndex = i;
  }
  return n;
}

// A polyline with a single path has nothing to split off, so at least two are needed.
int decomposableCount(GE* ge) {
  int n = 0;
  GroupData* g = pageMembers(ge);
  for (int i = 0; g && i < g->count; i++) {
    thing* t = g->members[i];
    n += marked(t) && selectable(ge, t) && t->kind == POLYLINE && t->npaths > 1;
  }
  return n;
}

// Turns the rearmost marked outline into a polyline, then moves the paths of the others into it
// and takes those things off the page. With fewer than two outlines it returns before an undo step
// is opened.
void composeMarked(GE* ge) {
  thing* first;
  int firstIndex;
  const int count = composableCount(ge, &first, &firstIndex);
  if (count < 2) return;
  setUndo(ge, kUndoCombine, 1);
  addCountToUndoList(ge, count);
  // The copy has to be taken before thingToPoly changes the thing. The step holds the count first,
  // then one copy per outline.
  copyThingToUndoList(ge, firstIndex, first);
  markPart(ge, first, 1, 1);
  thingToPoly(ge, first);
  for (int i = firstIndex + 1; i < pageMembers(ge)->count;) {
    thing* t = pageMembers(ge)->members[i];
    if (!marked(t) || !selectable(ge, t) || !is_composable(ge, t)) {
      i++;
      continue;
    }
    // The index does not advance after a removal, so the recorded place is the one the thing had
    // at that moment. With outlines at 1, 3 and 4 the step holds 1, 3 and 3.
    copyThingToUndoList(ge, i, t);
    markPart(ge, t, 1, 1);
    thingToPoly(ge, t);
    if (t->npaths > 0) {
      auto* grown = static_cast<path*>(regloc(ge, first->paths, sizeof(path) * size_t(first->npaths + t->npaths)));
      if (grown) {
        first->paths = grown;
        for (int k = 0; k < t->npaths; k++) first->paths[first->npaths++] = t->paths[k];
        // The path records were copied as they are, so the first outline now owns what they point
        // to. The old array is released and the fields cleared before the thing is removed, or the
        // same paths would have two owners.
        gfree(ge, t->paths);
        t->paths = nullptr;
        t->npaths = 0;
      }
    }
    hidePart(ge, t);
    removeFromPaintList(ge, i);
  }
  calcExtents(ge, first);
  hidePart(ge, first);
  first->flags[2] |= F2_ERASED;
  doPicture(ge, 1);
  markPart(ge, first, 1, 1);
}

// Leaves the first path in each marked compound polyline and gives every further path a polyline
// of its own with the same attributes, appended to the page and marked.
void uncomposeMarked(GE* ge) {
  if (decomposableCount(ge) == 0) return;
  setUndo(ge, kUndoUncombine, 0);
  ge->stateFlags |= 0x08;
  // The new parts are appended and marked too, so the loop is bounded by the old count.
  const int before = pageMembers(ge)->count;
  for (int i = 0; i < before; i++) {
    thing* t = pageMembers(ge)->members[i];
    if (!marked(t) || !selectable(ge, t) || t->kind != POLYLINE || t->npaths < 2) continue;
    markPart(ge, t, 1, 1);
    // The undo step gets a run of entries per polyline: the number of paths, a copy taken before
    // the split, then the places of the new parts. Three paths give 3, the copy and two places.
    addCountToUndoList(ge, t->npaths);
    copyThingToUndoList(ge, i, t);
    for (int k = 1; k < t->npaths; k++) {
      thing* part = makePrim(ge, POLYLINE);
      if (!part) continue;
      part->attr = t->attr;
      part->paths = static_cast<path*>(gloc(ge, sizeof(path)));
      if (!part->paths) {
        disposeThing(ge, part, 1);
        continue;
      }
      part->paths[0] = t->paths[k];
      part->npaths = 1;
      // The part took the path over with a plain copy; emptying the old slot leaves it one owner.
      t->paths[k] = path{};
      calcExtents(ge, part);
      tAddToPaintList(ge, part, -1, 0);
      markPart(ge, part, 1, 1);
      hidePart(ge, part);
      part->flags[2] |= F2_ERASED;
      addPositionToUndoList(ge, pageMembers(ge)->count - 1);
    }
    // The array keeps its size; lowering the count is enough, since the slots behind it were
    // emptied.
    t->npaths = 1;
    calcExtents(ge, t);
    markPart(ge, t, 1, 1);
    hidePart(ge, t);
    t->flags[2] |= F2_ERASED;
  }
  doPicture(ge, 1);
}

// Keeps the association numbers free of gaps, from 1 to the count. With numbers 1 and 3 in use and
// a count of 3, number 2 is found unused, 3 becomes 2 and the count drops to 2. Working downwards
// means the numbers above the one tested are already without gaps.
int updateAssociations(GE* ge) {
  GroupData* g = pageMembers(ge);
  for (int a = ge->assocCount; a >= 1; a--) {
    bool used = false;
    for (int i = 0; g && i < g->count && !used; i++) used = g->members[i] && geAssociation(g->members[i]) == a;
    if (used) continue;
    for (int i = 0; g && i < g->count; i++)
      if (thing* t = g->members[i]; t && geAssociation(t) > a) geAssociation(t)--;
    ge->assocCount--;
  }
  return ge->assocCount;
}

void associateMarked(GE* ge) {
  updateAssociations(ge);
  // The gaps were closed just before, so the number after the count is free.
  const int number = ge->assocCount + 1;
  bool given = false;
  GroupData* g = pageMembers(ge);
  for (int i = 0; g && i < g->count; i++)
    if (thing* t = g->members[i]; marked(t) && selectable(ge, t)) {
      geAssociation(t) = number;
      given = true;
    }
  if (given) ge->assocCount++;
}

// Number 0 stands for no association. The update afterwards drops numbers that no thing carries
// any longer.
void unassociateMarked(GE* ge) {
  GroupData* g = pageMembers(ge);
  for (int i = 0; g && i < g->count; i++)
    if (thing* t = g->members[i]; marked(t) && selectable(ge, t)) geAssociation(t) = 0;
  updateAssociations(ge);
}

int markBackward(GE* ge) {
  return reorder(ge, 0, [](GroupData* g, std::vector<bool>& m) {
    // Marks are swapped along with the things, so two marked neighbours can pass the same unmarked
    // one: A B* C* becomes B* A C* and then B* C* A. Walking downwards would meet the moved mark
    // again and carry one thing all the way to the back.
    for (int i = 1; i < g->count; i++)
      if (m[size_t(i)]) {
        std::swap(g->members[i], g->members[i - 1]);
        const bool other = m[size_t(i - 1)];
        m[size_t(i - 1)] = true;
        m[size_t(i)] = other;
      }
  });
}

int markFrontward(GE* ge) {
  return reorder(ge, 0, [](GroupData* g, std::vector<bool>& m) {
    // The mirror of markBackward, walked from the top down for the same reason: A* B* C becomes A*
    // C B* and then C A* B*.
    for (int i = g->count - 2; i >= 0; i--)
      if (m[size_t(i)]) {
        std::swap(g->members[i], g->members[i + 1]);
        const bool other = m[size_t(i + 1)];
        m[size_t(i + 1)] = true;
        m[size_t(i)] = other;
      }
  });
}

namespace {

// The marked things, in their order, moved to one end; the others keep their order.
void gather(GroupData* g, const std::vector<bool>& m, bool toFront) {
  std::vector<thing*> chosen, rest;
  // The last index is the front. With A* B C* D, moving to the front gives B D A C and moving to
  // the back gives A C B D. The two lists together hold exactly the old members, so the copy back
  // fills the array without changing its count.
  for (int i = 0; i < g->count; i++) (m[size_t(i)] ? chosen : rest).push_back(g->members[i]);
  std::vector<thing*>& head = toFront ? rest : chosen;
  std::vector<thing*>& tail = toFront ? chosen : rest;
  head.insert(head.end(), tail.begin(), tail.end());
  std::copy(head.begin(), head.end(), g->members);
}

}  // namespace

int markToBack(GE* ge) {
  return reorder(ge, 23555, [](GroupData* g, std::vector<bool>& m) { gather(g, m, false); });
}

int markToFront(GE* ge) {
  return reorder(ge, 23556, [](GroupData* g, std::vector<bool>& m) { gather(g, m, true); });
}

// groupMarked and getMarkedContainer refuse the whole selection when one background thing is in
// it.
int anyBGObjsMarked(GE* ge) {
  GroupData* g = pageMembers(ge);
  for (int i = 0; g && i < g->count; i++)
    if (thing* t = g->members[i]; marked(t) && (t->flags[3] & kThingBackground)) return 1;
  return 0;
}

// Moves the marked things into a new group at the front and returns it marked, or null when
// nothing could be grouped.
thing* groupMarked(GE* ge) {
  if (noObjs(ge, 23560) || anyBGObjsMarked(ge)) return nullptr;
  endTextEdit(ge);
  GroupData* g = pageMembers(ge);
  // A single marked thing is returned as it is, without a new group or an undo step.
  if (ge->markCount == 1) {
    for (int i = 0; i < g->count; i++)
      if (thing* t = g->members[i]; marked(t)) {
        t->flags[0] |= F0_SAVED_MARK;
        return t;
      }
    return nullptr;
  }
  const int oldCount = g->count;
  std::vector<std::pair<thing*, int>> taken;
  bool anyLocked = false;
  for (int i = 0; i < pageMembers(ge)->count;) {
    thing* t = pageMembers(ge)->members[i];
    // Things flagged as templated stay on the page even when marked.
    if (!marked(t) || (t->flags[1] & F1_TEMPLATED)) {
      i++;
      continue;
    }
    markPart(ge, t, 1, 0);
    t->flags[0] &= uint8_t(~F0_SAVED_MARK);
    anyLocked |= lockedPart(ge, t) != 0 || (t->flags[0] & F0_LOCKED);
    detach(ge->paintList, i);
    // Adding the number already taken turns the shrunken index back into the original one. For
    // things at 1 and 3, the second is found at 2 and recorded as 2 + 1 = 3.
    taken.emplace_back(t, i + int(taken.size()));
  }
  if (taken.empty()) return nullptr;
  setUndo(ge, kUndoGroup, 1);
  // The place the group will have once it is appended: with six things and two taken, index 4. The
  // original places of the members follow it in the step.
  addPositionToUndoList(ge, oldCount - int(taken.size()));
  for (const auto& [t, index] : taken) addPositionToUndoList(ge, index);
  thing* group = makeThing(ge, GROUP, &ge->curAttr);
  if (!group) return nullptr;
  geMembers(group)->spare = ++ge->groupSerial;
  for (const auto& [t, index] : taken) tAddToGroup(ge, group, t, -1);
  calcExtents(ge, group);
  tAddToPaintList(ge, group, -1, 0);
  drawPart(ge, group, 0);
  doPicture(ge, 1);
  countMarks(ge);
  // One locked member is enough to lock the group.
  if (anyLocked) group->flags[0] |= F0_LOCKED;
  group->flags[0] |= F0_SAVED_MARK;
  markPart(ge, group, 1, 1);
  return group;
}

// Puts the members of each marked group on the page at the group's own place and marks them. Chart
// groups stay whole. A caller that passes suppressUndo gets no undo entries from here.
int ungroupMarked(GE* ge, int suppressUndo) {
  if (noObjs(ge, 23561)) return 1;
  if (!suppressUndo) setUndo(ge, kUndoUngroup, 1);
  for (int i = 0; i < pageMembers(ge)->count;) {
    thing* t = pageMembers(ge)->members[i];
    GroupData* members = geMembers(t);
    if (!marked(t) || !members || t->chartRef) {
      i++;
      continue;
    }
    markPart(ge, t, 1, 1);
    // The copy must be taken while the group still holds its members.
    if (!suppressUndo) copyThingToUndoList(ge, i, t);
    detach(ge->paintList, i);
    int at = i;
    for (int k = 0; k < members->count; k++) {
      thing* child = members->members[k];
      if (!child) continue;
      tAddToGroup(ge, ge->paintList, child, at);
      child->flags[0] |= F0_SAVED_MARK;
      markPart(ge, child, 1, 1);
      if (!suppressUndo) addPositionToUndoList(ge, at);
      at++;
    }
    // The members now belong to the page; with the count at 0, disposing of the group does not
    // reach them.
    members->count = 0;
    disposeThing(ge, t, 0);
    // Continues behind the released members. A group at 2 with three members fills 2 to 4 and the
    // loop goes on at 5, so a nested group, though now marked, is not split in the same command.
    i = at;
  }
  calcExtents(ge, ge->paintList);
  return 0;
}

// Gathers the marked things, or the contents of marked placeholders, into a group that is not put
// on the page. The page's own list is left alone, and the caller receives the group, or null when
// nothing was gathered.
thing* getMarkedContainer(GE* ge) {
  if (noObjs(ge, 23560) || anyBGObjsMarked(ge)) return nullptr;
  endTextEdit(ge);
  thing* group = makeThing(ge, GROUP, &ge->curAttr);
  if (!group) return nullptr;
  GroupData* g = pageMembers(ge);
  int collected = 0;
  for (int i = 0; i < g->count && collected < ge->markCount; i++)
    if (thing* t = g->members[i]; marked(t)) {
      tAddToGroup(ge, group, contentOf(t), -1);
      collected++;
    }
  if (collected == 0) {
    disposeThing(ge, group, 0);
    return nullptr;
  }
  calcExtents(ge, group);
  return group;
}

void clearTemplateFlag(GE* ge, thing* t) {
  if (!t) return;
  t->flags[1] &= uint8_t(~F1_TEMPLATED);
  if (GroupData* g = geMembers(t))
    for (int i = 0; i < g->count; i++) clearTemplateFlag(ge, g->members[i]);
}

int slidePage(const thing* t) {
  if (!t || t->kind != INSET || !t->data) return -1;
  const auto* d = static_cast<const InsetData*>(t->data);
  // Bits 6 to 8 of the flags hold a kind, and only kind 3 refers to a page: flags of 0xC0 give 3
  // and so the index, flags of 0x80 give 2 and so -1.
  return ((d->flags >> 6) & 7) == 3 ? d->index : -1;
}

void copyMarkedSlides(GE* ge) {
  if (ge->markCount <= 0) return;
  grRestorePageInfo(ge);
  setUndo(ge, kUndoPageInsert, 1);
  std::vector<int> copies;  // the pages the copies went to
  const GroupData* g = pageMembers(ge);
  // Runs from the last slide to the first, because an inserted page moves the later ones on and
  // would make their page numbers stale.
  for (int i = g ? g->count - 1 : -1; i >= 0; i--) {
    const int page = marked(g->members[i]) ? slidePage(g->members[i]) : -1;
    if (page < 0 || geCopyInsertPage(ge, page, 0) != 0) continue;
    addPositionToUndoList(ge, page + 1);
    // With pages 1 and 3 marked, the copy of 3 goes to 4; the copy of 1 then goes to 2 and pushes
    // the first copy to 5.
    for (int& c : copies) c++;  // the later pages moved one on
    copies.push_back(page + 1);
    g = pageMembers(ge);
  }
  grUpdatePagelist(ge);
  if (const GroupData* now = pageMembers(ge)) {
    for (int i = 0; i < now->count; i++) quietUnmark(ge, now->members[i]);
    // Uses the page number as an index into the member list, so the slides must stand in page
    // order there.
    for (int c : copies)
      if (c < now->count) markPart(ge, now->members[c], 1, 0);
  }
  drawScreen(ge);
}

void delMarkedSlides(GE* ge) {
  setUndo(ge, kUndoPageDelete, 1);
  int gone = 0;
  const GroupData* g = pageMembers(ge);
  // Deleting from the end keeps the page numbers of the slides still to be visited valid.
  for (int i = g ? g->count - 1 : -1; i >= 0; i--) {
    thing* t = g->members[i];
    const int page = marked(t) ? slidePage(t) : -1;
    if (page < 0 || page >= ge->pageCount) continue;
    addPageToUndoList(ge, page, &ge->pages[page]);
    gDeletePage(ge, page, 1, 0, 0);  // the step above holds the page
    quietUnmark(ge, t);
    gone++;
    g = pageMembers(ge);
  }
  // The pages were recorded from last to first; this puts them in ascending order, so 5 and 2
  // become 2 and 5.
  if (gone > 1) reverseUndoList(ge);
  if (gone) grUpdatePagelist(ge);
}
