// The document's parts (user-defined objects: a group saved under a name that then
// draws like a tool, tool 14 + its index), the exact rotation and scaling of the
// selection, and the smoothing of strokes and polylines.
#include "geudo.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gealign.h"
#include "gecmds.h"
#include "gecreate.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geedit.h"
#include "gestroke.h"
#include "gelayers.h"
#include "gemarks.h"
#include "gesel.h"
#include "getools.h"
#include "geview.h"

namespace {

// Codes of the undo steps opened here: setUndo takes one, and the functions then add what the step
// has to bring back, before or while they change the table.
constexpr int kUndoPartInsert = 11, kUndoPartDelete = 12, kUndoPartModify = 13, kUndoPartSort = 14;
constexpr int kPokeParts = 10212, kPokeEmptied = 10202;
// Part i of the table is tool 14 + i, so with three parts the tools 14, 15 and 16 are parts, and
// any change of order changes which part a tool number names.
constexpr int kFirstPartTool = 14;
constexpr int32_t kRatioUnit = 32767000;

// The result ends with a zero that the vector's size doesn't count, and is null when the
// allocation fails. The caller keeps the stored length separately.
uint16_t* copyName(GE* ge, const std::vector<uint16_t>& name) {
  auto* out = static_cast<uint16_t*>(gloc(ge, sizeof(uint16_t) * (name.size() + 1)));
  if (!out) return nullptr;
  std::copy(name.begin(), name.end(), out);
  out[name.size()] = 0;
  return out;
}

// The name a part is made or renamed with, with the length it is stored with: a typed
// name as it is, an empty one "part" and three digits (length 8, its zero counted).
// 0, or the code that refuses it.
int formName(GE* ge, const char* typed, std::vector<uint16_t>* name, int* length, bool check) {
  name->clear();
  if (typed && *typed) {
    // A byte goes through signed char, so 0xE9 is stored as 0xFFE9, while plain ASCII keeps its
    // value.
    for (const char* p = typed; *p; ++p) name->push_back(uint16_t(int16_t(static_cast<signed char>(*p))));
    *length = int(name->size());
    // modifyUDO passes check as false and does these tests itself, because a part keeping its name
    // would otherwise be refused as a duplicate of itself.
    if (!check) return 0;
    if (all_digits(ge, name->data(), *length)) return 23625;
    int at = -1;
    if (udo_name_in_use(ge, name->data(), *length, &at)) return 23624;
    return 0;
  }
  // The digits come from the number of parts; while the name is taken, k raises all three
  // together. With 7 parts the first try is "part007" and the second "part118".
  const int n = ge->udoCount;
  for (int k = 0;; k++) {
    *name = {'p', 'a', 'r', 't', uint16_t('0' + n / 100 % 10 + k), uint16_t('0' + n / 10 % 10 + k),
             uint16_t('0' + n % 10 + k), 0};
    *length = 8;
    int at = -1;
    if (!udo_name_in_use(ge, name->data(), 8, &at) || k > 0xFFFF) return 0;
  }
}

// Null for a built-in tool or an index past the table. The pointer goes into ge->udos itself, so
// it must not be kept across anything that grows or shifts the table.
UserObject* currentPart(GE* ge) {
  const int i = ge->tool - kFirstPartTool;
  return i >= 0 && i < ge->udoCount && ge->udos ? &ge->udos[i] : nullptr;
}

// A ratio of integers for a factor: big factors over a unit, small ones under it.
void ratio(double f, int32_t* num, int32_t* den) {
  // The unit is the larger of the two numbers in size, so neither leaves the 32-bit range: 2 gives
  // 32767000 over 16383500, and 0.5 gives 16383500 over 32767000. Zero falls in the second branch
  // and is never divided by.
  if (f < -1 || f > 1) {
    *num = kRatioUnit, *den = int32_t(kRatioUnit / f);
  } else {
    *num = int32_t(f * kRatioUnit), *den = kRatioUnit;
  }
}

// The squares are summed as doubles, so large distances can't overflow an integer; the root is cut
// to a whole number.
int64_t pythag(int64_t dx, int64_t dy) { return int64_t(std::sqrt(double(dx) * dx + double(dy) * dy)); }

}  // namespace

// The gathered container is temporary: each return after it was obtained disposes of it, and the
// part keeps a copy of its own.
int createUDO(GE* ge, const char* typedName, int clickToPlace) {
  thing* gathered = getMarkedContainer(ge);
  if (!gathered) return 23563;
  std::vector<uint16_t> name;
  int length = 0;
  // The name is settled before the undo step is opened, so a refused name leaves the table and the
  // undo list alone.
  if (const int refused = formName(ge, typedName, &name, &length, true)) {
    disposeThing(ge, gathered, 0);
    return refused;
  }
  setUndo(ge, kUndoPartInsert, 1);
  // Taken before the table grows, the count is the index the new entry will get.
  addPositionToUndoList(ge, ge->udoCount);
  UserObject* entry = geGrowTable(ge, ge->udos, ge->udoCount);
  if (!entry) {
    disposeThing(ge, gathered, 0);
    return 23563;
  }
  entry->name = copyName(ge, name);
  entry->nameLength = length;
  entry->obj = tCopy(ge, gathered, 1, 0, 0, 0);
  if (thing* t = entry->obj) {
    clearTemplateFlag(ge, t);
    tSetLock(ge, t, 0);
    t->chartRef = 0;
    // Only the direct members of a group are reached here; the container itself is treated
    // separately.
    if (GroupData* g = geMembers(t))
      for (int i = 0; i < g->count; i++)
        if (g->members[i]) g->members[i]->chartRef = 0, g->members[i]->flags[0] &= uint8_t(~0x01);
    t->flags[0] &= uint8_t(~0x01);
    t->flags[3] = clickToPlace ? uint8_t(t->flags[3] | kThingBackground) : uint8_t(t->flags[3] & ~kThingBackground);
  }
  disposeThing(ge, gathered, 0);
  ge->libCount = ge->udoCount;  // every part is a tool of the palette
  unMarkAll(ge);
  setPalette(ge, 1);
  // The count already includes the new part, so its tool is count + 13: the first part made gives
  // 14.
  grSelectTool(ge, ge->udoCount + 13);
  statMsg(ge, 0, 0);
  gePokeDialogs(ge, kPokeParts, nullptr);
  gePokeDialogs(ge, kPokeEmptied, nullptr);
  return 0;
}

int modifyUDO(GE* ge, const char* typedName, int clickToPlace) {
  UserObject* entry = currentPart(ge);
  if (ge->tool < kFirstPartTool || !entry) return 1;
  std::vector<uint16_t> name;
  int length = 0;
  formName(ge, typedName, &name, &length, false);
  // A name that starts with the current one is the part's own.
  const bool own = entry->name && int(name.size()) >= entry->nameLength &&
                   std::equal(entry->name, entry->name + entry->nameLength, name.begin());
  // An empty typed name skips the tests, since formName has already looked for a free one.
  if (!own && typedName && *typedName) {
    if (all_digits(ge, name.data(), length)) return 23625;
    int at = -1;
    if (udo_name_in_use(ge, name.data(), length, &at)) return 23624;
  }
  setUndo(ge, kUndoPartModify, 1);
  // The old name and background bit go on the undo list before they are overwritten below. No
  // object is passed, as the part's drawing stays the same.
  addUDOtoUndoList(ge, ge->tool - kFirstPartTool, nullptr, entry->obj ? entry->obj->flags[3] : 0, entry->name,
                   entry->nameLength);
  entry->name = copyName(ge, name);
  entry->nameLength = length;
  if (entry->obj)
    entry->obj->flags[3] =
        clickToPlace ? uint8_t(entry->obj->flags[3] | kThingBackground) : uint8_t(entry->obj->flags[3] & ~kThingBackground);
  resetStrokeHandler(ge);
  setPalette(ge, 1);
  gePokeDialogs(ge, kPokeParts, nullptr);
  return 0;
}

// Without a current part nothing is changed and the answer is the tool number.
int deleteUDO(GE* ge) {
  if (ge->tool < kFirstPartTool) return ge->tool;
  UserObject* entry = currentPart(ge);
  if (!entry) return ge->tool;
  const int index = ge->tool - kFirstPartTool;
  setUndo(ge, kUndoPartDelete, 1);
  // The object and name pointers are handed over before the entry is overwritten, and nothing here
  // releases them.
  addUDOtoUndoList(ge, index, entry->obj, entry->obj ? entry->obj->flags[3] : 0, entry->name, entry->nameLength);
  // Deleting index 1 of 5 moves 3 entries down. Each later part's tool number drops by one, hence
  // the return to tool 0 below.
  std::memmove(&ge->udos[index], &ge->udos[index + 1], sizeof(UserObject) * size_t(ge->udoCount - index - 1));
  ge->udoCount--;
  ge->libCount = ge->udoCount;
  setPalette(ge, 1);
  grSelectTool(ge, 0);
  gePokeDialogs(ge, kPokeParts, nullptr);
  return 0;
}

int countUDO(GE* ge, int* count) {
  if (count) *count = ge->udoCount;
  return ge->udoCount;
}

// Code units are compared as unsigned numbers, so capitals come before small letters; on a tie the
// length decides. "b" against "ab" gives 1, "ab" against "abc" gives 0.
int udo_before(GE* ge, int a, int b) {
  const UserObject &x = ge->udos[a], &y = ge->udos[b];
  const int n = std::min(x.nameLength, y.nameLength);
  for (int i = 0; i < n; i++) {
    const uint16_t cx = x.name ? x.name[i] : 0, cy = y.name ? y.name[i] : 0;
    if (cx != cy) return cx > cy;
  }
  return x.nameLength > y.nameLength;
}

// Slot i is finished when no earlier name sorts after it. For c, a, b: c is swapped with b, giving
// b, a, c; then b with a, giving a, b, c. Equal names are never swapped, so the restarts come to
// an end.
void sortUDO(GE* ge) {
  setUndo(ge, kUndoPartSort, 1);
  for (int i = ge->udoCount - 1; i >= 1; i--)
    for (int k = 0; k < i; k++)
      if (udo_before(ge, k, i)) {
        std::swap(ge->udos[k], ge->udos[i]);
        k = -1;  // the search starts again for the same i
      }
  setPalette(ge, 1);
  grSelectTool(ge, 0);
  gePokeDialogs(ge, kPokeParts, nullptr);
}

int scaleExact(GE* ge, double fx, double fy) {
  // The range test is written negated so that a NaN, which fails both comparisons, is refused too.
  // Negative factors pass.
  for (double f : {fx, fy})
    if (!(f >= -32767 && f <= 32767) || std::fabs(f) < 1.0 / 32767) return 23554;
  GeTransform& x = ge->cvt.xform;
  ratio(fx, &x.scaleNumX, &x.scaleDenX);
  ratio(fy, &x.scaleNumY, &x.scaleDenY);
  new_align(ge, kScaleBy, 1, 1);
  return 0;
}

int rotateExact(GE* ge, double degrees) {
  int32_t w = 0, h = 0;
  markedSize(ge, &w, &h);
  if (w > 23000 || h > 23000) return 23570;
  GeTransform& x = ge->cvt.xform;
  const double r = degrees * M_PI / 180;
  x.rotA = float(std::cos(r)), x.rotB = float(std::sin(r)), x.rotD = 1.0f;
  // The rotate bit is what makes the things' update turn them at all.
  x.flags |= kXformRotate;
  // Only the exact value 90 sets this bit; the floating-point cosine of 90 degrees isn't exactly
  // zero, and 450 or -270 go the ordinary way.
  if (degrees == 90.0) x.flags |= kXformExact90;
  new_align(ge, kRotateBy, 1, 1);
  // The bits hold for this one call and are cleared so that a later transform doesn't turn
  // anything.
  x.flags &= ~(kXformRotate | kXformExact90);
  return 0;
}

// Works in place: the end points stay, and each point sees its predecessor already moved. The
// offset from the chord's middle is kept by d/128, where d is a sixteenth of both legs' length.
// Legs of 640 each give d = 80 and keep 5/8 of the offset; legs adding up to 2048 or more leave
// the point alone.
int smooth(GE*, Point* pts, int count) {
  int changed = 0;
  for (int i = 1; i + 1 < count; i++) {
    const Point p0 = pts[i - 1], p1 = pts[i], p2 = pts[i + 1];
    const int64_t d = (pythag(int64_t(p1.x) - p0.x, int64_t(p1.y) - p0.y) + pythag(int64_t(p2.x) - p1.x, int64_t(p2.y) - p1.y)) / 16;
    if (d > 127) continue;
    const int64_t mx = (int64_t(p0.x) + p2.x) / 2, my = (int64_t(p0.y) + p2.y) / 2;
    const Point next{int32_t(mx + (p1.x - mx) * d / 128), int32_t(my + (p1.y - my) * d / 128)};
    if (next.x != p1.x || next.y != p1.y) changed = 1;
    pts[i] = next;
  }
  return changed;
}

void smoothStrokes(GE* ge) {
  setUndo(ge, 4, 1);
  ge->stateFlags |= kStateDeferred;
  GroupData* g = geMembers(ge->paintList);
  for (int i = 0; g && i < g->count; i++) {
    thing* t = g->members[i];
    if (!t || !(t->flags[0] & F0_SELECTED) || tNotSelectable(ge, t) || lockedPart(ge, t)) continue;
    if (t->kind != POLYLINE && t->kind != STROKE) continue;
    // The undo copy is taken before the points change, and the thing is hidden while its extents
    // are still the old ones.
    copyThingToUndoList(ge, i, t);
    hidePart(ge, t);
    // A pass count of zero or less still makes one pass. Each further pass starts from the points
    // of the last and flattens the bends more.
    for (int k = 0; t->paths && k < t->npaths; k++)
      for (int pass = 0; pass < std::max(1, ge->smoothPasses); pass++) smooth(ge, t->paths[k].pts, t->paths[k].npts);
    calcExtents(ge, t);
    drawPart(ge, t, 0);
  }
  doPicture(ge, 0);
}
