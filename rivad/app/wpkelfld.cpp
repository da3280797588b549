// The field, named-mark and navigation built-ins. A field is named by the index of
// its FIELD_START; an index that names another bead, or none of the document's, is
// refused with the built-in's name before anything changes. A named mark's macro
// form is [name, bead, offset]; a mark that is not there is three nulls, so that a
// macro can read its elements either way.
#include "wpkelfld.h"

#include <algorithm>
#include <string>

#include "wpassert.h"
#include "wpbead.h"
#include "wpcall.h"
#include "wpexecute.h"
#include "wpfield.h"
#include "wpfind.h"
#include "wpfldstruct.h"
#include "wpkelget.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpundo.h"
#include "xlt.h"

namespace {

KelData truth(bool v) { return KvMakeIntData(v ? -1 : 0); }
void clearEol(WPX* wp) { wp->eolRequest = wp->eolShown = 0; }
std::string text(KelData v) {
  const char* s = KvStrPtrFromDataPtr(v);
  return s ? s : "";
}

// 2329
KelData insertField(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  const std::string method = text(a[0]);
  const char* label = XLT("Insert Field");
  WpUndoStart(wp, label);
  const int start = WpInsertField(wp, method.c_str());
  WpUndoEnd(wp, label);
  return KvMakeIntData(start);
}

KelData runMacroField(WPX* wp, int, const KelData*) { return truth(WpExecuteMacroField(wp) != 0); }

// The FIELD_START a macro names. An index past the last bead is the built-ins'
// error 19486, as for the table built-ins, rather than a read outside the beads;
// any other bead is refused with the built-in's name.
int fieldStartOf(WPX* wp, int code, KelData value) {
  const int f = KvIntFromDataPtr(value);
  const WpKelName* name = WpKelNameOf(code);
  if (f >= wp->numBeads) WpKelAbort(19486, name ? name->name : nullptr, nullptr);
  if (f < 1 || WpClassOf(wp, f) != ED_FIELD_START)
    WpKelAbort(4135, name ? name->name : nullptr, XLT("Field Start bead required"));
  return f;
}

// 2278
KelData protectField(WPX* wp, int code, const KelData* a) {
  const int f = fieldStartOf(wp, code, a[0]);
  WpProtectField(wp, f, KvIntFromDataPtr(a[1]) != 0);
  return KV_NULL;
}

// 2279: a clear editable bit is a protected field.
KelData protectQuery(WPX* wp, int code, const KelData* a) {
  const int f = fieldStartOf(wp, code, a[0]);
  return truth(!(WpBead<EdFieldStartBead>(wp, f)->fieldFlags & ED_FLD_EDITABLE));
}

// 2473, 2474: one undo step each, under the built-in's own label.
KelData preserveAttrEdits(WPX* wp, int, const KelData*) {
  const char* label = XLT("Preserve Field Attrs");
  WpUndoStart(wp, label);
  WpPreserveSelectedFieldAttrEdits(wp);
  WpUndoEnd(wp, label);
  return KV_NULL;
}
KelData clearAttrEdits(WPX* wp, int, const KelData*) {
  const char* label = XLT("Clear Field Attrs");
  WpUndoStart(wp, label);
  WpClearSelectedFieldAttrEdits(wp);
  WpUndoEnd(wp, label);
  return KV_NULL;
}

// 2261, 2262: the model's field steps find nothing.
KelData nextField(WPX* wp, int, const KelData*) {
  clearEol(wp);
  return truth(WpFindNextField(wp) != 0);
}
KelData prevField(WPX* wp, int, const KelData*) {
  clearEol(wp);
  return truth(WpFindPrevField(wp) != 0);
}

// 2390, 2391: from the bead after (before) a1.
KelData hyperTarget(WPX* wp, int code, const KelData* a) {
  clearEol(wp);
  const int from = KvIntFromDataPtr(a[0]);
  const std::string name = text(a[1]);
  if (from < 0 || from >= wp->numBeads) return KvMakeIntData(0);
  // The beads before the main flow hold no targets: a search from the top of the
  // document starts at the flow's start.
  const bool forward = code == 2390;
  return KvMakeIntData(WpFindHyperTarget(wp, forward ? std::max(from, wp->flowStart) : from, name.c_str(), forward));
}

KelData hyperTargetNames(WPX* wp, int, const KelData*) { return WpKelGetHyperTargetNames(wp); }

KelData gotoIndex(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  const std::string entry = text(a[0]);
  return truth(WpGotoIndex(wp, entry.c_str()) != 0);
}

KelData nextSection(WPX* wp, int, const KelData*) {
  clearEol(wp);
  return truth(WpFindNextSection(wp, false) != 0);
}
KelData prevSection(WPX* wp, int, const KelData*) {
  clearEol(wp);
  return truth(WpFindPrevSection(wp, false) != 0);
}

// 2389: the glossary's beads, with or without its two markers.
KelData glossaryRange(WPX* wp, int, const KelData* a) {
  WpRange r{};
  const std::string name = text(a[0]);
  const bool whole = KvIntFromDataPtr(a[1]) != 0;
  if (const int g = EdFindGlossaryByName(wp, name.c_str())) {
    const int end = EdGetMatchingMarker(wp, g);
    if (!end) WPAsserter(__FILE__, __LINE__);
    r.start = {g, 0};
    r.end = {end, edBeadEnd(wp, end)};
    if (!whole) {
      r.start = {g + 1, 0};
      if (end - 1 >= r.start.bead) r.end = {end - 1, edBeadEnd(wp, end - 1)};
    }
  }
  return WpKelRangeArray(wp, r);
}

// A mark's place inside the document: edits carry it along, so it must name a bead.
WpLoc inDocument(WPX* wp, int bead, int offset) {
  if (wp->numBeads < 2) return {0, 0};
  WpLoc loc{std::clamp(bead, 1, wp->numBeads - 1), 0};
  loc.offset = std::clamp(offset, 0, std::max(0, edBeadEnd(wp, loc.bead)));
  return loc;
}

// 2321
KelData addMark(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  const std::string name = text(a[0]);
  if (name.empty() || wp->numBeads < 2) return KV_NULL;
  const WpLoc loc = inDocument(wp, KvIntFromDataPtr(a[1]), KvIntFromDataPtr(a[2]));
  WpAddNamedMark(wp, name.c_str(), loc.bead, loc.offset);
  return KV_NULL;
}

KelData deleteMark(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  const std::string name = text(a[0]);
  WpDeleteNamedMark(wp, name.c_str());
  return KV_NULL;
}

KelData markValue(const WpNamedMark* m) {
  KelData r = KvMakeArray(3);
  if (!m) return r;
  r = KvAddStrToArray(r, 0, m->name);
  r = KvAddIntToArray(r, 1, m->loc.bead);
  return KvAddIntToArray(r, 2, m->loc.offset);
}

KelData getMark(WPX* wp, int, const KelData* a) {
  const std::string name = text(a[0]);
  return markValue(WpGetNamedMark(wp, name.c_str()));
}

KelData getMarkNum(WPX* wp, int, const KelData* a) {
  const int n = KvIntFromDataPtr(a[0]);
  return markValue(n >= 0 && n < WpGetNumNamedMarks(wp) ? WpGetNamedMarkNum(wp, n) : nullptr);
}

KelData allMarks(WPX* wp, int, const KelData*) {
  const int n = WpGetNumNamedMarks(wp);
  KelData r = KvMakeArray(n);
  for (int i = 0; i < n; ++i) r = KvWriteArray(r, i, markValue(WpGetNamedMarkNum(wp, i)));
  return r;
}

KelData sortMarks(WPX* wp, int, const KelData*) {
  WpSortNamedMarks(wp);
  return KV_NULL;
}

KelData numMarks(WPX* wp, int, const KelData*) { return KvMakeIntData(WpGetNumNamedMarks(wp)); }

struct Row {
  int code;
  WpKelHandler fn;
};
const Row kRows[] = {
    {2261, nextField},
    {2262, prevField},
    {2272, runMacroField},
    {2278, protectField},
    {2279, protectQuery},
    {2321, addMark},
    {2322, deleteMark},
    {2323, getMark},
    {2324, getMarkNum},
    {2325, allMarks},
    {2326, sortMarks},
    {2327, numMarks},
    {2329, insertField},
    {2382, hyperTargetNames},
    {2389, glossaryRange},
    {2390, hyperTarget},
    {2391, hyperTarget},
    {2429, nextSection},
    {2430, prevSection},
    {2473, preserveAttrEdits},
    {2474, clearAttrEdits},
    {2478, gotoIndex},
};

}  // namespace

WpKelHandler WpKelFieldHandler(int code) {
  const Row* r = std::lower_bound(std::begin(kRows), std::end(kRows), code,
                                  [](const Row& row, int c) { return row.code < c; });
  return r != std::end(kRows) && r->code == code ? r->fn : nullptr;
}
