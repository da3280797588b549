// The equation built-ins. Most act only in the equation editor on an EQUATION bead
// at the selection start; elsewhere they leave the document alone and answer what a
// missing equation gives. Spacing, sizes and matrix settings are written into the
// bead in place, outside undo, as the equation editor's own dialogs do.
#include "wpkeleqn.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "eqnedit.h"
#include "fmrefs.h"
#include "kvvalue.h"
#include "wpcall.h"
#include "wpkelbeads.h"
#include "wpmain.h"

namespace {

bool given(KelData v) { return !KvIsNullWord(v); }
KelData at(KelData a, int i) { return KvIsArray(a) && i < KvArraySize(a) ? KvArrayElement(a, i) : KV_NULL; }
int intAt(KelData a, int i) { return given(at(a, i)) ? KvIntFromDataPtr(at(a, i)) : 0; }

// The bead at the selection start when it is an equation, with or without the
// equation editor's mode.
EdEquationBead* equationAtCursor(WPX* wp) { return EqnBeadAt(wp, wp->selStart.bead); }
EdEquationBead* editedEquation(WPX* wp) {
  if (!WpAppOf(wp).eqnEditor) return nullptr;
  EdEquationBead* e = equationAtCursor(wp);
  // The tree is what the pile and matrix look-ups walk.
  if (e) EqnBeadTree(wp, wp->selStart.bead);
  return e;
}

// The bead changed in place: a new change number, its layout redone, the document
// modified and the idle notice of changed content owed.
void changedInPlace(WPX* wp) {
  EqnBeadChangedInPlace(wp, wp->selStart.bead);
  WpAppOf(wp).loop.contentChangedNotice = true;
}

KelData intArray(std::initializer_list<int> v) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (int x : v) a = KvAddIntToArray(a, i++, x);
  return a;
}

constexpr int32_t EdEquationBead::*kSpacing[] = {
    &EdEquationBead::lineSpace,         &EdEquationBead::matrixRowSpace, &EdEquationBead::matrixColSpace,
    &EdEquationBead::superscriptHeight, &EdEquationBead::subscriptDepth, &EdEquationBead::limitHeight};
constexpr int kSpacingDefaults[] = {-150, -150, -100, -40, -20, -20};
constexpr int32_t EdEquationBead::*kSizes[] = {&EdEquationBead::fullSize, &EdEquationBead::subSize,
                                               &EdEquationBead::subSubSize, &EdEquationBead::symbolSize,
                                               &EdEquationBead::subSymbolSize};
constexpr int kSizeDefaults[] = {12, 8, 6, 24, 18};

template <size_t N>
KelData fieldsOf(const EdEquationBead* e, int32_t EdEquationBead::* const (&fields)[N]) {
  KelData a = KvMakeArray(0);
  for (size_t i = 0; i < N; ++i) a = KvAddIntToArray(a, int(i), e->*fields[i]);
  return a;
}
template <size_t N>
void setFields(WPX* wp, KelData values, int32_t EdEquationBead::* const (&fields)[N]) {
  EdEquationBead* e = editedEquation(wp);
  if (!e) return;
  for (size_t i = 0; i < N; ++i)
    if (given(at(values, int(i)))) e->*fields[i] = intAt(values, int(i));
  changedInPlace(wp);
}

// 2400
KelData insertTemplate(WPX* wp, int, const KelData* a) {
  wp->eolRequest = wp->eolShown = 0;
  if (editedEquation(wp)) {
    int v[8];
    for (int i = 0; i < 8; ++i) v[i] = intAt(a[0], i);
    EqnInsertTemplate(wp, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  }
  return WpKelLocationArray(wp, wp->selStart);
}

KelData pileAlign(WPX* wp, int, const KelData*) {
  return KvMakeIntData(editedEquation(wp) ? EqnGetPileAlignType(wp) : -1);
}

KelData setPileAlign(WPX* wp, int, const KelData* a) {
  const int align = KvIntFromDataPtr(a[0]);
  return KvMakeIntData(editedEquation(wp) ? EqnSetPileAlignType(wp, align) : align);
}

KelData defaultSpacing(WPX* wp, int, const KelData*) {
  if (!editedEquation(wp)) return KvMakeArray(int(std::size(kSpacing)));
  return intArray({kSpacingDefaults[0], kSpacingDefaults[1], kSpacingDefaults[2], kSpacingDefaults[3],
                   kSpacingDefaults[4], kSpacingDefaults[5]});
}

KelData spacing(WPX* wp, int, const KelData*) {
  const EdEquationBead* e = editedEquation(wp);
  return e ? fieldsOf(e, kSpacing) : KvMakeArray(int(std::size(kSpacing)));
}

KelData setSpacing(WPX* wp, int, const KelData* a) {
  setFields(wp, a[0], kSpacing);
  return KV_NULL;
}

KelData defaultSizes(WPX* wp, int, const KelData*) {
  if (!editedEquation(wp)) return KV_NULL;
  return intArray({kSizeDefaults[0], kSizeDefaults[1], kSizeDefaults[2], kSizeDefaults[3], kSizeDefaults[4]});
}

KelData sizes(WPX* wp, int, const KelData*) {
  const EdEquationBead* e = editedEquation(wp);
  return e ? fieldsOf(e, kSizes) : KV_NULL;
}

KelData setSizes(WPX* wp, int, const KelData* a) {
  wp->eolRequest = wp->eolShown = 0;
  setFields(wp, a[0], kSizes);
  return KV_NULL;
}

// The matrix token holding the cursor, whatever mode the instance is in.
EqnToken* matrixAtCursor(WPX* wp) {
  if (!equationAtCursor(wp) || !EqnBeadTree(wp, wp->selStart.bead)) return nullptr;
  return EqnGetMatrixTokofCursor(wp);
}

KelData matrix(WPX* wp, int, const KelData*) {
  const EqnToken* t = matrixAtCursor(wp);
  if (!t) return intArray({-1, -1, 0, 0, 0, 0});
  const unsigned flags = (t->aligns >> 16) & 0xFF;
  return intArray({uint8_t(t->text[0]), uint8_t(t->text[1]), int(t->aligns & 0xFF), int((t->aligns >> 8) & 0xFF),
                   flags & EQN_EQUAL_ROWS ? 1 : 0, flags & EQN_EQUAL_COLS ? 1 : 0});
}

// The size of a matrix is its cells' count: only its alignments and equal-size bits
// are settable here.
KelData setMatrix(WPX* wp, int, const KelData* a) {
  EqnToken* t = matrixAtCursor(wp);
  if (!t) return KV_NULL;
  uint32_t rowAlign = t->aligns & 0xFF, colAlign = (t->aligns >> 8) & 0xFF, flags = (t->aligns >> 16) & 0xFF;
  if (given(at(a[0], 2))) rowAlign = uint32_t(intAt(a[0], 2)) & 0xFF;
  if (given(at(a[0], 3))) colAlign = uint32_t(intAt(a[0], 3)) & 0xFF;
  if (given(at(a[0], 4))) flags = intAt(a[0], 4) ? flags | EQN_EQUAL_ROWS : flags & ~uint32_t(EQN_EQUAL_ROWS);
  if (given(at(a[0], 5))) flags = intAt(a[0], 5) ? flags | EQN_EQUAL_COLS : flags & ~uint32_t(EQN_EQUAL_COLS);
  t->aligns = (t->aligns & 0xFF000000u) | rowAlign | colAlign << 8 | flags << 16;
  changedInPlace(wp);
  return KV_NULL;
}

KelData setStyle(WPX* wp, int, const KelData* a) {
  WpTextAttrs attrs{};
  const uint32_t flags = WpBeadFromKelTattrsLocal(wp, a[1], &attrs);
  const std::string name = KvStrPtrFromDataPtr(a[0]);
  EqnSetStyle(wp, name.c_str(), &attrs, flags);
  return KV_NULL;
}

bool haveSelection(WPX* wp) {
  return wp->selStart.bead != wp->selEnd.bead || wp->selStart.offset != wp->selEnd.offset;
}

KelData setNudge(WPX* wp, int, const KelData* a) {
  if (haveSelection(wp)) EqnApplyNudge(wp, intAt(a[0], 0), intAt(a[0], 1));
  return KV_NULL;
}

KelData resetNudge(WPX* wp, int, const KelData*) {
  if (haveSelection(wp)) EqnSetNudge(wp, 0, 0);
  return KV_NULL;
}

struct Row {
  int code;
  WpKelHandler fn;
};
const Row kRows[] = {
    {2400, insertTemplate}, {2401, pileAlign}, {2402, setPileAlign}, {2403, defaultSpacing},
    {2404, spacing},        {2405, setSpacing}, {2406, matrix},       {2407, setMatrix},
    {2410, setStyle},       {2411, defaultSizes}, {2412, sizes},      {2413, setSizes},
    {2414, setNudge},       {2415, resetNudge},
};

}  // namespace

WpKelHandler WpKelEqnHandler(int code) {
  const Row* r = std::lower_bound(std::begin(kRows), std::end(kRows), code,
                                  [](const Row& row, int c) { return row.code < c; });
  return r != std::end(kRows) && r->code == code ? r->fn : nullptr;
}
