// Field structure, protection and unfielding.
#include "wpfldstruct.h"

#include <cstring>
#include <utility>
#include <vector>

#include "kvtaskmem.h"
#include "wpbead.h"
#include "wpexecute.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpundo.h"
#include "wputils.h"

namespace {

bool inDoc(WPX* wp, int b) { return b >= 1 && b < wp->numBeads; }
int levelOf(WPX* wp, int b) { return EdFieldLevel(wp->beads[b]); }
int classOf(WPX* wp, int b) { return WpClassOf(wp, b); }

// The field start at level from the bead backwards.
int startAtLevel(WPX* wp, int from, int level) {
  // A field's beads, start and end included, carry the field's level; a field nested in it is one
  // level higher, and level 0 is outside. Going back, the first start of the wanted level is
  // therefore the field the bead is in.
  if (level < 1) return 0;
  for (int i = from; i >= 1; --i)
    if (classOf(wp, i) == ED_FIELD_START && levelOf(wp, i) == level) return i;
  return 0;
}

struct StartCache {
  uint32_t stamp = 0;
  int start = 0, end = 0;
};
StartCache& cacheOf(WPX*) {
  static StartCache cache;
  return cache;
}

}  // namespace

int WpGetFieldStart(WPX* wp, int b, bool enclosing) {
  if (!inDoc(wp, b) || levelOf(wp, b) == 0) return 0;
  const int c = classOf(wp, b);
  // enclosing matters at the two markers alone: there it asks for the field around theirs, one
  // level down. Other beads get their innermost field either way.
  if (c == ED_FIELD_START || c == ED_FIELD_END) {
    if (c == ED_FIELD_START && !enclosing) return b;
    if (c == ED_FIELD_END && !enclosing) return startAtLevel(wp, b, levelOf(wp, b));
    return startAtLevel(wp, b - 1, levelOf(wp, b) - 1);
  }
  StartCache& cache = cacheOf(wp);
  // Between a field's start and end, a bead of the same level belongs to that field, while one in
  // a nested field has a higher level and has to be searched for.
  if (cache.stamp == wp->nextBeadNum && cache.start && b > cache.start && b < cache.end &&
      inDoc(wp, cache.start) && levelOf(wp, cache.start) == levelOf(wp, b))
    return cache.start;
  const int s = startAtLevel(wp, b, levelOf(wp, b));
  if (s) cache = {wp->nextBeadNum, s, EdSearchForFieldEnd(wp, s)};
  return s;
}

int WpGetOutermostFieldStart(WPX* wp, int b) {
  int s = WpGetFieldStart(wp, b, false);
  while (s && levelOf(wp, s) > 1) s = WpGetFieldStart(wp, s, true);
  return s;
}

int WpBeadInFieldValue(WPX* wp, int b) {
  if (!inDoc(wp, b) || classOf(wp, b) == ED_FIELD_START) return 0;
  const int s = WpGetFieldStart(wp, b, false);
  const int split = s ? EdSearchForFieldSplit(wp, s) : 0;
  // A FIELD_END lies beyond the split and so counts as in the value; the split bead itself does
  // not.
  return split && b > split ? s : 0;
}

int WpBeadInFieldMethod(WPX* wp, int b) {
  if (!inDoc(wp, b)) return 0;
  const int s = WpGetFieldStart(wp, b, false);
  const int split = s ? EdSearchForFieldSplit(wp, s) : 0;
  // The start and the split count as method, and in a field without a split every bead does.
  return s && (!split || b <= split) ? s : 0;
}

int WpBeadInFieldMethodNested(WPX* wp, int b) {
  // Climbs outwards and asks at each field whether the bead, or the nested field holding it, is in
  // the method. Take bead 12 in a field at 8 with split 10, itself inside a field at 3 with split
  // 15: 12 > 10 fails, then 8 <= 15 holds, giving 3. A start bead is not in its own method here.
  for (int s = WpGetFieldStart(wp, b, false), inner = b; s; inner = s, s = WpGetFieldStart(wp, s, true)) {
    const int split = EdSearchForFieldSplit(wp, s);
    if (inner != s && (!split || inner <= split)) return s;
    if (inner == b && b == s) continue;
  }
  return 0;
}

int WpCursorInFieldValue(WPX* wp, int b) {
  if (inDoc(wp, b) && classOf(wp, b) == ED_FIELD_END) return WpGetFieldStart(wp, b, false);
  return WpBeadInFieldValue(wp, b);
}

int WpGetEntryFieldBounds(WPX* wp, int f, int* split, int* end) {
  const bool field = f > 0 && f < wp->numBeads && WpClassOf(wp, f) == ED_FIELD_START;
  *split = field ? EdSearchForFieldSplit(wp, f) : 0;
  *end = field ? EdSearchForFieldEnd(wp, f) : 0;
  return *end;
}

int WpBeadInFullField(WPX* wp, int b) {
  if (!inDoc(wp, b)) return 0;
  const int c = classOf(wp, b);
  // A marker is asked about the field around its own, hence one level less.
  const int level = levelOf(wp, b) - (c == ED_FIELD_START || c == ED_FIELD_END ? 1 : 0);
  if (level <= 0) return 0;
  bool started = false;
  // Both walks keep to the bead's flow, so the answer is 1 when start and end are both found
  // there; a lower level, or the opposite marker at this level, met first gives 0.
  for (int i = WpPrevBeadInFlow(wp, b); i > 0; i = WpPrevBeadInFlow(wp, i)) {
    if (levelOf(wp, i) < level) return 0;
    if (levelOf(wp, i) == level && classOf(wp, i) == ED_FIELD_START) {
      started = true;
      break;
    }
    if (levelOf(wp, i) == level && classOf(wp, i) == ED_FIELD_END) return 0;
  }
  if (!started) return 0;
  for (int i = WpNextBeadInFlow(wp, b); i > 0; i = WpNextBeadInFlow(wp, i)) {
    if (levelOf(wp, i) < level) return 0;
    if (levelOf(wp, i) == level && classOf(wp, i) == ED_FIELD_END) return 1;
    if (levelOf(wp, i) == level && classOf(wp, i) == ED_FIELD_START) return 0;
  }
  return 0;
}

int WpBeadInProtectedField(WPX* wp, int b) {
  // An editable field inside a protected one still gives the protected one; at a start or end bead
  // the marker's own field is not asked.
  for (int s = WpGetFieldStart(wp, b, true); s; s = WpGetFieldStart(wp, s, true))
    if (!(WpBead<EdFieldStartBead>(wp, s)->fieldFlags & ED_FLD_EDITABLE)) return s;
  return 0;
}

void WpProtectField(WPX* wp, int f, bool protect) {
  if (!inDoc(wp, f) || classOf(wp, f) != ED_FIELD_START) return;
  const char* label = protect ? "Protect Field" : "Unprotect Field";
  WpUndoStart(wp, label);
  // Runs before the bead is copied, so whatever it changes in the FIELD_START is carried into the
  // copy instead of being overwritten.
  if (!protect) WpPreserveFieldAttrEdits(wp, f);
  auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, wp->beads[f]));
  copy->fieldFlags = protect ? uint8_t(copy->fieldFlags & ~ED_FLD_EDITABLE) : uint8_t(copy->fieldFlags | ED_FLD_EDITABLE);
  edReplaceBead(wp, f, copy);
  WpUndoEnd(wp, label);
}

int WpFindFieldTag(WPX* wp, int f, const char* tag) {
  if (!inDoc(wp, f) || classOf(wp, f) != ED_FIELD_START || !tag) return 0;
  const auto* fs = WpBead<EdFieldStartBead>(wp, f);
  for (int k = 1; k < fs->numArgs; ++k)
    if (const char* a = EdFieldArg(fs, k); a && std::strcmp(a, tag) == 0) return k;
  return 0;
}

char* WpFindFieldTagValue(WPX* wp, int f, const char* tag) {
  const int k = WpFindFieldTag(wp, f, tag);
  const char* v = k ? EdFieldArg(WpBead<EdFieldStartBead>(wp, f), k + 1) : nullptr;
  if (!v) return nullptr;
  // A copy from the task heap, so the caller's string does not depend on the bead, which edits can
  // replace.
  auto* copy = static_cast<char*>(TaskAlloc(wp->task, std::strlen(v) + 1));
  std::memcpy(copy, v, std::strlen(v) + 1);
  return copy;
}

namespace {

bool immune(const EdFieldStartBead* f) {
  switch (f->fieldType) {
    case 5: case 12: case 15: case 17: case 18: case 19: return true;
    case 6: case 7: return f->fieldFlags2 & ED_FLD2_PICTURE;
    default: return false;
  }
}

}  // namespace

int WpUnFieldImmune(WPX* wp, int f) {
  return inDoc(wp, f) && classOf(wp, f) == ED_FIELD_START && immune(WpBead<EdFieldStartBead>(wp, f));
}

int WpUnField(WPX* wp, bool doIt) {
  WpLoc a = wp->selStart, z = wp->selEnd;
  if (a.bead == z.bead && a.offset == z.offset) return 0;
  if (z.bead < a.bead) std::swap(a, z);
  WpTagCurrentSelection(wp, "$$Unfield$$");
  bool found = false;
  WpRange sel;
  for (int b = a.bead; b > 0 && b < wp->numBeads; b = WpNextVisibleBead(wp, b)) {
    // Deletions and insertions move the end of the selection, so it is read again from the tags on
    // every round.
    if (!WpGetSelectionTags(wp, "$$Unfield$$", 0, false, &sel) || b > sel.end.bead) break;
    if (classOf(wp, b) != ED_FIELD_START) continue;
    const int end = EdSearchForFieldEnd(wp, b);
    if (end <= b) break;
    if (WpUnFieldImmune(wp, b)) {
      b = end;
      continue;
    }
    found = true;
    if (!doIt) break;
    EdBead** value = WpFieldValueToBeadArray(wp, b);
    const int n = WpValueListLength(value);
    edDeleteSomeBeads(wp, b, end - b + 1);
    if (value && n) edInsertSomeBeads(wp, b, value);
    WpFreeValueList(wp, value, false);
    // Leaves b on the last bead of the pasted value: 3 beads put in at 10 give 12. An empty value
    // gives 9, so the bead that moved up to 10 is not missed.
    b += n - 1;
  }
  WpRestoreTaggedSelection(wp, "$$Unfield$$");
  return found;
}

void WpUnFieldBeadArray(WPX* wp, EdBead** list) {
  if (!list) return;
  // Each round dissolves one field and the search starts anew, so fields nested in a kept value
  // are found by later rounds, and those in a method go with it. An immune field stays, but fields
  // nested in it are dissolved.
  for (;;) {
    int start = -1, split = -1, end = -1;
    for (int i = 0; list[i] && end < 0; ++i) {
      if (list[i]->beadClass != ED_FIELD_START || immune(static_cast<EdFieldStartBead*>(list[i]))) continue;
      const int level = EdFieldLevel(list[i]);
      int s = -1, e = -1;
      for (int j = i + 1; list[j]; ++j) {
        if (EdFieldLevel(list[j]) != level) continue;
        if (list[j]->beadClass == ED_FIELD_SPLIT && s < 0) s = j;
        if (list[j]->beadClass == ED_FIELD_END) {
          e = j;
          break;
        }
      }
      if (s > i && e > s) start = i, split = s, end = e;
    }
    if (end < 0) return;
    // The removed beads (start, method, split and end) belong to nothing any more.
    std::vector<EdBead*> kept;
    int n = 0;
    for (int i = 0; list[i]; ++i, ++n) {
      if ((i >= start && i <= split) || i == end) continue;
      kept.push_back(list[i]);
    }
    // Freed before the kept beads are moved down, while these slots still hold the removed ones.
    // For start, method, split, a, b, end the list becomes a, b and four nulls.
    for (int i = start; i <= split; ++i) EdFreeBead(wp, list[i]);
    EdFreeBead(wp, list[end]);
    for (size_t k = 0; k < kept.size(); ++k) list[k] = kept[k];
    for (int k = int(kept.size()); k < n; ++k) list[k] = nullptr;
  }
}
