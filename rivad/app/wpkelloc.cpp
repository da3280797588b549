// The bead and location built-ins. Beads cross as bead arrays, locations and ranges
// as their arrays. Indexes and locations come from macros: one outside the document
// is the macro's error (or, where a row answers for them, that answer), never a read
// beyond the bead array.
#include "wpkelloc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "eqne.h"
#include "fmlookup.h"
#include "fmtypes.h"
#include "wpbead.h"
#include "wpcall.h"
#include "wpdelete.h"
#include "wpexecute.h"
#include "wpkelbead.h"
#include "wpkelbeads.h"
#include "wpmain.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpput.h"
#include "wptop.h"
#include "wpundo.h"
#include "wpwords.h"
#include "xlt.h"

namespace {

bool given(KelData v) { return !KvIsNullWord(v); }
// An argument left out reads as an empty string, 0 or false in these helpers. As 0 is no valid
// bead, a missing bead number then fails the same test as a wrong one.
std::string text(KelData v) { return given(v) ? KvStrPtrFromDataPtr(v) : ""; }
int intArg(KelData v) { return given(v) ? KvIntFromDataPtr(v) : 0; }
bool truthArg(KelData v) { return given(v) && KvBoolFromDataPtr(v); }

// The handlers that call this do so before checking their arguments, so both fields are cleared
// even when the call ends in an error.
void clearEol(WPX* wp) { wp->eolRequest = wp->eolShown = 0; }

// Bead numbers start at 1 and numBeads also counts index 0: with numBeads at 10 the valid beads
// are 1 to 9.
int lastBead(const WPX* wp) { return wp->numBeads - 1; }
bool validBead(const WPX* wp, int b) { return b >= 1 && b <= lastBead(wp); }

// The code's name, where it has one, is the error's detail.
const char* nameOf(int code) {
  // A code without a name gives a null detail, and the error is still raised with its message.
  const WpKelName* n = WpKelNameOf(code);
  return n ? n->name : nullptr;
}

[[noreturn]] void badBead(int code) { WpKelAbort(4135, nameOf(code), XLT("Invalid bead number")); }
[[noreturn]] void badBead(const char* name) { WpKelAbort(4135, name, XLT("Invalid bead number")); }

int beadArg(WPX* wp, KelData v, int code) {
  const int b = intArg(v);
  if (!validBead(wp, b)) badBead(code);
  return b;
}

// A location inside its bead: offsets from 0 to the bead's end.
WpLoc locArg(WPX* wp, KelData v, int code) {
  WpLoc loc{};
  WpLocationFromKel(wp, v, &loc);
  // The bead is tested first because edBeadEnd needs a valid one. The end itself is accepted: in a
  // bead that ends at 5, offset 5 passes and 6 fails.
  if (!validBead(wp, loc.bead) || loc.offset < 0 || loc.offset > edBeadEnd(wp, loc.bead))
    WpKelAbort(4135, nameOf(code), XLT("Invalid location"));
  return loc;
}

WpRange rangeArg(WPX* wp, KelData v, int code) {
  WpRange r{locArg(wp, KvArrayElement(v, 0), code), locArg(wp, KvArrayElement(v, 1), code)};
  // A range given backwards is put in order instead of refused: (7,3) to (5,0) becomes (5,0) to
  // (7,3). The handlers can rely on start not lying after end.
  if (r.end.bead < r.start.bead || (r.end.bead == r.start.bead && r.end.offset < r.start.offset))
    std::swap(r.start, r.end);
  return r;
}

// Counts given as 0 mean one bead.
int countArg(KelData v) { return std::max(1, intArg(v)); }

template <class F>
void inStep(WPX* wp, const char* label, F edit) {
  // The handlers check their arguments and build their beads before they come here, so a bad
  // argument raises its error with no step open yet.
  WpUndoStart(wp, XLT(label));
  edit();
  WpUndoEnd(wp, XLT(label));
}

KelData pair(int a, int b) {
  KelData r = KvMakeArray(0);
  r = KvAddIntToArray(r, 0, a);
  return KvAddIntToArray(r, 1, b);
}

// ---- the error bead ---------------------------------------------------------------------

// The error bead stands just before the first visible paragraph mark from the bead
// on, else the main flow's last.
KelData insertError(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  const std::string message = text(a[0]);
  const int from = intArg(a[1]);
  // A start outside the document, or none at all, skips the forward search and leaves the choice
  // to the backward one from the flow's end.
  int para = validBead(wp, from) ? EdTrySearchForVisibleBead(wp, from, ED_PARAGRAPH, wp->flowEnd, 0) : 0;
  if (!para) para = EdTrySearchBackForVisibleBead(wp, wp->flowEnd, ED_PARAGRAPH, wp->flowStart, 0);
  // With no visible paragraph mark to stand before, the message is kept in both error buffers and
  // raised as the macro's error, so its text is not lost.
  if (!para) {
    char number[24];
    std::snprintf(number, sizeof number, "%d", from);
    const std::string full = std::string(XLT("Cannot insert error")) + " \"" + message + "\"";
    WpSetErrorBuffer(wp->errorContext, number);
    WpSetErrorBuffer(wp->errorText, full.c_str());
    WpKelAbort(1, number, full.c_str());
  }
  auto* bead = static_cast<EdErrorBead*>(EDBeadAlloc(wp, ED_ERROR));
  std::strncpy(bead->text, message.c_str(), 100);
  // strncpy writes no closing zero when the message has 100 characters or more; one of 150 keeps
  // its first 100 and is closed here.
  bead->text[100] = '\0';
  // Inserting at the paragraph's own index moves the mark up by one, which puts the error bead
  // directly before it.
  inStep(wp, "Insert Error", [&] { edInsertBead(wp, para, bead); });
  return KV_NULL;
}

// ---- flows, pages and rects -------------------------------------------------------------

KelData flowLimits(WPX* wp, int, const KelData* a) {
  const int b = intArg(a[0]);
  WpRange r{};
  // A bad bead number and a bead without flow limits both answer null instead of raising an error.
  if (!validBead(wp, b) || !WpFlowLimits(wp, b, &r)) return KV_NULL;
  return pair(r.start.bead, r.end.bead);
}

KelData pageFromZero(WPX* wp, int code, const KelData* a) {
  return KvMakeIntData(FmPageFromLocation(wp, locArg(wp, a[0], code)));
}

KelData pageFromOne(WPX* wp, int code, const KelData* a) {
  // The layout counts pages from 0: where code 2069 answers 4 for a location, this one answers 5.
  return KvMakeIntData(FmPageFromLocation(wp, locArg(wp, a[0], code)) + 1);
}

KelData rectWidth(WPX* wp, int code, const KelData* a) {
  const WpLoc loc = locArg(wp, a[0], code);
  // The second argument chooses which kind of rect is measured. A location that has none of that
  // kind gives width 0.
  if (truthArg(a[1])) {
    const FmRect* r = FmRectFromLocation(wp, loc);
    return KvMakeIntData(r ? r->width : 0);
  }
  const FmURect* u = FmURectFromLocation(wp, loc);
  return KvMakeIntData(u ? u->width : 0);
}

// ---- paragraphs, words, characters and text ---------------------------------------------

KelData nthPara(WPX* wp, int, const KelData* a) {
  const int para = EdGetNthParaBead(wp, intArg(a[0]));
  // A paragraph number that leads to no valid bead answers null, so a macro can count upwards
  // until it gets one.
  if (!validBead(wp, para)) return KV_NULL;
  // The paragraph bead closes its paragraph, so the range runs from the start of the first bead to
  // the end of the mark itself.
  return WpKelRangeArray(wp, {{WpFindFirstBeadOfPara(wp, para), 0}, {para, edBeadEnd(wp, para)}});
}

KelData rangeText(WPX* wp, int code, const KelData* a) {
  const WpRange r = rangeArg(wp, a[0], code);
  const std::string s = truthArg(a[1]) ? WpGetRawTextLatin(wp, r, true, false) : edGetRawText(wp, r, true, false);
  return KvMakeWideStrData(int(s.size()), s.c_str());
}

KelData firstOfPara(WPX* wp, int, const KelData* a) {
  const int b = intArg(a[0]);
  // The class is read only once the number is known to be valid, and the search for the first bead
  // is meant to start from a paragraph bead.
  if (!validBead(wp, b) || WpClassOf(wp, b) != ED_PARAGRAPH)
    WpKelAbort(4135, "WP_FIND_FIRST_IN_PARA@", XLT("Passed bead not a paragraph"));
  return KvMakeIntData(WpFindFirstBeadOfPara(wp, b));
}

KelData wordRange(WPX* wp, int code, const KelData* a) {
  const WpLoc loc = locArg(wp, a[0], code);
  WpRange r{};
  EdGetRangeOfWord(wp, loc, intArg(a[1]) != 0, intArg(a[2]) != 0, intArg(a[3]) != 0, &r);
  return WpKelRangeArray(wp, r);
}

KelData charAt(WPX* wp, int code, const KelData* a) {
  return KvMakeIntData(EdGetCharAtLocation(wp, locArg(wp, a[0], code)));
}

// ---- the bead array ---------------------------------------------------------------------

KelData readBeads(WPX* wp, int, const KelData* a) {
  const int first = intArg(a[0]);
  const int count = countArg(a[1]);
  // The start is checked before the room behind it is worked out. With last bead 9 and first 7 up
  // to 3 beads may be read; comparing with the room left, not with first plus count, keeps a huge
  // count from overflowing.
  if (first <= 0 || first > lastBead(wp)) badBead("WP_GET_BEADS@");
  // A count past the last bead fails at the first index beyond it.
  if (count > lastBead(wp) - first + 1) badBead("WP_GET_BEADS@");
  KelData r = KvMakeArray(0);
  for (int i = 0; i < count; ++i) r = KvAddDataToArray(r, i, WpBeadForKel(wp, first + i));
  return r;
}

KelData beadClasses(WPX* wp, int code, const KelData* a) {
  // Unlike readBeads this accepts a start outside the document: from -1 with count 4 the answer is
  // 0, 0 and the classes of beads 1 and 2.
  const int first = intArg(a[0]);
  const int count = countArg(a[1]);
  // Classes of indexes beyond the array are all 0; a count that would only add
  // zeros past it is not worth the memory.
  if (count > wp->numBeads + 1024) badBead(code);
  KelData r = KvMakeArray(0);
  for (int i = 0; i < count; ++i) {
    // The sum is made in 64 bits because a macro may pass a start close to the largest int.
    const int64_t b = int64_t(first) + i;
    r = KvAddIntToArray(r, i, b >= 1 && b <= lastBead(wp) ? WpClassOf(wp, int(b)) : 0);
  }
  return r;
}

KelData beadEnd(WPX* wp, int code, const KelData* a) {
  return KvMakeIntData(edBeadEnd(wp, beadArg(wp, a[0], code)));
}

KelData fieldLevel(WPX* wp, int code, const KelData* a) {
  // The bead array is indexed directly here, so the check in beadArg is what keeps the read inside
  // it.
  return KvMakeIntData(EdFieldLevel(wp->beads[beadArg(wp, a[0], code)]));
}

KelData beadLimits(WPX* wp, int, const KelData*) { return pair(1, lastBead(wp)); }
KelData mainFlowLimits(WPX* wp, int, const KelData*) { return pair(wp->flowStart, wp->flowEnd); }

// The three searches: by class, visible beads only, and within the start's flow. A
// start outside the array finds nothing.
KelData search(WPX* wp, int code, const KelData* a) {
  const int from = intArg(a[0]);
  const int beadClass = intArg(a[1]);
  const bool forward = intArg(a[2]) != 0;
  int limit = intArg(a[3]);
  const int stop = intArg(a[4]);
  if (!validBead(wp, from)) return KvMakeIntData(0);
  // A forward limit of 0, a negative one or one past the end means the last bead, while a backward
  // limit is clamped, so 0 becomes 1. An omitted limit thus searches to the document's edge in
  // either direction.
  if (forward && (limit <= 0 || limit > lastBead(wp))) limit = lastBead(wp);
  if (!forward) limit = std::clamp(limit, 1, lastBead(wp));
  int found = 0;
  if (code == 2146)
    found = forward ? EdGenericSearchForBeadType(wp, from, beadClass, wp->beads, limit, stop)
                    : EdGenericSearchBackForBeadType(wp, from, beadClass, wp->beads, limit, stop);
  else if (code == 2188)
    found = forward ? EdTrySearchForVisibleBead(wp, from, beadClass, limit, stop)
                    : EdTrySearchBackForVisibleBead(wp, from, beadClass, limit, stop);
  else
    found = forward ? EdTrySearchForFlowBead(wp, from, beadClass, limit, stop)
                    : EdTrySearchBackForFlowBead(wp, from, beadClass, limit, stop);
  // Any result that is not a valid bead is turned into 0, the one answer for nothing found.
  return KvMakeIntData(validBead(wp, found) ? found : 0);
}

// ---- inserting, replacing, splitting and deleting ---------------------------------------

// Where beads go at a location: before its bead at offset 0, after it at its end (or
// on an equation), else between the halves of the split text bead.
int placeFor(WPX* wp, WpLoc loc) {
  // This may split a bead, so it belongs inside the undo step of the insertion. For bead 12 ending
  // at 10, offset 0 gives 12 and offset 10 gives 13; offset 4 splits the bead and gives the index
  // edSplitBead leaves in loc.
  if (loc.offset == 0) return loc.bead;
  if (loc.offset >= edBeadEnd(wp, loc.bead) || WpClassOf(wp, loc.bead) == ED_EQUATION) return loc.bead + 1;
  edSplitBead(wp, &loc);
  return loc.bead;
}

// Owns beads that are built but not yet in the document. When an error leaves the handler the
// destructor frees them; after a successful insertion the list must be empty, or the document's
// beads would be freed.
struct BeadGuard {
  WPX* wp;
  std::vector<EdBead*> beads;
  ~BeadGuard() {
    for (EdBead* b : beads) EdFreeBead(wp, b);
  }
};

KelData insertBead(WPX* wp, int code, const KelData* a) {
  const WpLoc loc = locArg(wp, a[0], code);
  // The location is checked before the bead is built, so a bad location leaves no bead behind to
  // free.
  EdBead* bead = WpBeadFromKel(wp, a[1]);
  if (!bead) WpKelAbort(4135, "WP_INSERT_BEAD@", XLT("Invalid bead"));
  if (bead->beadClass == ED_EQUATION) {
    // With equation mode off an equation bead is dropped and the document stays as it was; the
    // answer is the bead number of the location, not an error.
    if (!wp->eqnMode) {
      EdFreeBead(wp, bead);
      return KvMakeIntData(loc.bead);
    }
    // The bead to insert is the one returned here, which takes the place of the one passed in.
    bead = EqnAddEmptyEquation(wp, static_cast<EdEquationBead*>(bead));
  }
  int place = 0;
  inStep(wp, "Insert Bead", [&] {
    place = placeFor(wp, loc);
    edInsertBead(wp, place, bead);
  });
  return KvMakeIntData(place);
}

KelData insertBeads(WPX* wp, int code, const KelData* a) {
  const WpLoc loc = locArg(wp, a[0], code);
  const int n = KvIsArray(a[1]) ? KvArraySize(a[1]) : 0;
  if (n == 0) return KV_NULL;
  BeadGuard made{wp, {}};
  // All beads are built before the document is touched, so one bad element fails the call with
  // nothing inserted.
  for (int i = 0; i < n; ++i) {
    EdBead* b = WpBeadFromKel(wp, KvArrayElement(a[1], i));
    if (!b) WpKelAbort(4135, "WP_INSERT_BEADS@", XLT("Invalid bead"));
    made.beads.push_back(b);
  }
  std::vector<EdBead*> array = made.beads;
  // edInsertSomeBeads gets no count; the null marks the end of the list.
  array.push_back(nullptr);
  int place = 0;
  inStep(wp, "Insert Beads", [&] {
    place = placeFor(wp, loc);
    edInsertSomeBeads(wp, place, array.data());
    made.beads.clear();  // the document's now
  });
  // Three beads placed at 12 end at 14, and the answer runs from (12,0) to the end of bead 14.
  const int last = place + n - 1;
  return WpKelRangeArray(wp, {{place, 0}, {last, edBeadEnd(wp, last)}});
}

void deleteRange(WPX* wp, WpRange* r, bool raw) {
  if (raw) EdDelete(wp, r);
  else EdLegalDelete(wp, r);
}

KelData deleteInRange(WPX* wp, int code, const KelData* a) {
  clearEol(wp);
  WpRange r = rangeArg(wp, a[0], code);
  const bool raw = truthArg(a[1]);
  inStep(wp, "Delete Range", [&] { deleteRange(wp, &r, raw); });
  // The range was passed to the deletion by pointer, so this is the start as the deletion left it.
  return WpKelLocationArray(wp, r.start);
}

KelData deleteBeads(WPX* wp, int code, const KelData* a) {
  clearEol(wp);
  const int first = beadArg(wp, a[0], code);
  const int count = countArg(a[1]);
  const bool raw = truthArg(a[2]);
  if (count > lastBead(wp) - first + 1) badBead(code);
  const int last = first + count - 1;
  // From offset 0 of the first bead to the end of the last covers whole beads: first 5 and count 3
  // give beads 5 to 7.
  WpRange r{{first, 0}, {last, edBeadEnd(wp, last)}};
  inStep(wp, "Delete Beads", [&] { deleteRange(wp, &r, raw); });
  return KV_NULL;
}

KelData replaceBead(WPX* wp, int code, const KelData* a) {
  const int index = beadArg(wp, a[0], code);
  EdBead* bead = WpBeadFromKel(wp, a[1]);
  if (!bead || bead->beadClass != WpClassOf(wp, index)) {
    // The error below does not return, so the rejected bead has to be freed first.
    if (bead) EdFreeBead(wp, bead);
    WpKelAbort(4135, "WP_REPLACE_BEAD@", XLT("Beads must be of the same class"));
  }
  inStep(wp, "Replace Bead", [&] { edReplaceBead(wp, index, bead); });
  return KV_NULL;
}

KelData splitBead(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  WpLoc loc{};
  // The location is read without locArg so that this built-in can raise its own two messages.
  WpLocationFromKel(wp, a[0], &loc);
  if (!validBead(wp, loc.bead) || WpClassOf(wp, loc.bead) != ED_TEXT)
    WpKelAbort(4135, "WP_SPLIT_BEAD@", XLT("Passed location not in text bead"));
  // A split at either end would leave an empty half. In a text bead that ends at 5, offsets 1 to 4
  // are accepted.
  if (loc.offset <= 0 || loc.offset >= edBeadEnd(wp, loc.bead))
    WpKelAbort(4135, "WP_SPLIT_BEAD@", XLT("Split must occur after 1st character of text"));
  inStep(wp, "Split Bead", [&] { edSplitBead(wp, &loc); });
  return KV_NULL;
}

// ---- markers ----------------------------------------------------------------------------

KelData findMarker(WPX* wp, int, const KelData* a) {
  const std::string name = text(a[0]);
  // The lowest bead number wins when several markers share the name, and 0 means that there is
  // none.
  for (int i = 1; i <= lastBead(wp); ++i)
    if (WpClassOf(wp, i) == ED_MARKER && name == WpBead<EdMarkerBead>(wp, i)->name) return KvMakeIntData(i);
  return KvMakeIntData(0);
}

KelData setMarkerFlag(WPX* wp, int, const KelData* a) {
  const int b = intArg(a[0]);
  if (!validBead(wp, b) || WpClassOf(wp, b) != ED_MARKER) return KV_NULL;
  // The flag is set on a copy that then replaces the bead, so undo can bring the old one back.
  // Writing to the bead in place would bypass the undo step.
  auto* copy = static_cast<EdMarkerBead*>(edCopyBead(wp, wp->beads[b]));
  copy->deletable = intArg(a[1]) != 0;
  inStep(wp, "Set Marker Flag", [&] { edReplaceBead(wp, b, copy); });
  return KV_NULL;
}

// ---- the macro text slots ---------------------------------------------------------------

KelData slot(WPX* wp, int code, const KelData*) {
  // Codes 2157 and 2158 read and write slot 0, 2159 and 2160 slot 1. The slots belong to the
  // application object and not to the bead array, so setting one opens no undo step.
  const std::string& s = WpAppOf(wp).macroSlots[code == 2157 ? 0 : 1];
  return KvMakeStrData(int(s.size()), s.c_str());
}

KelData setSlot(WPX* wp, int code, const KelData* a) {
  WpAppOf(wp).macroSlots[code == 2158 ? 0 : 1] = text(a[0]);
  return KV_NULL;
}

struct Row {
  int code;
  WpKelHandler fn;
};
// The rows must stay in ascending order of code, because the lookup is a binary search and could
// miss a row out of place. A handler listed under several codes tells them apart by its code
// argument.
const Row kRows[] = {
    {2018, insertError},  {2048, flowLimits},    {2069, pageFromZero}, {2076, nthPara},
    {2077, rangeText},    {2078, readBeads},     {2138, insertBead},   {2139, insertBeads},
    {2140, deleteInRange}, {2145, beadClasses},  {2146, search},       {2147, firstOfPara},
    {2148, wordRange},    {2149, charAt},        {2151, beadEnd},      {2152, findMarker},
    {2153, setMarkerFlag}, {2155, beadLimits},   {2156, mainFlowLimits}, {2157, slot},
    {2158, setSlot},      {2159, slot},          {2160, setSlot},      {2170, replaceBead},
    {2188, search},       {2189, search},        {2190, deleteBeads},  {2191, splitBead},
    {2214, rectWidth},    {2218, pageFromOne},   {2223, fieldLevel},
};

}  // namespace

WpKelHandler WpKelLocHandler(int code) {
  const Row* r = std::lower_bound(std::begin(kRows), std::end(kRows), code,
                                  [](const Row& row, int c) { return row.code < c; });
  // The search stops at the first row whose code is not lower, so 2150 lands on 2151 and the
  // comparison turns it into null. The end is tested first because a code above the last row has
  // no row to read.
  return r != std::end(kRows) && r->code == code ? r->fn : nullptr;
}
