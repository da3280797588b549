// Shared editing services: markers and tags, the structure check, joins and
// paragraph styles.
#include "wputils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "fmmain.h"
#include "ofruntime.h"
#include "wpassert.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpput.h"
#include "wpread.h"
#include "wpselect.h"
#include "wpresolve.h"
#include "wpstyles.h"
#include "wptable.h"
#include "wpundo.h"
#include "wpwords.h"
#include "xlt.h"

// Edits and inspects the bead array behind an open document, where a bead index holds until the
// next insertion or deletion. Ranges are remembered either as marker beads, which shift the array,
// or as named marks, which add no bead; the joins and style changes set such marks before editing
// and look their positions up again afterwards. Marker walks step over marker beads in either
// direction and answer 0 when they run off the array, so 0 means "no bead" throughout. The
// structure check repairs in place, and its later passes search again for beads that earlier
// repairs may have moved.
int WpSkipMarkers(WPX* wp, int bead, bool backward) {
  int last = wp->numBeads - 1;
  for (int i = bead; i >= 1 && i <= last; i += backward ? -1 : 1)
    if (WpClassOf(wp, i) != ED_MARKER) return i;
  return 0;
}

// The new bead first drops the attributes it was allocated with, then takes its own copy of the
// model's, so replacing or freeing the model leaves it intact. The caller owns the result until it
// is put into the document.
EdTextBead* WpTextBeadLike(WPX* wp, const EdTextBead* model, const char* text, size_t length) {
  EdTextBead* t = EDBeadAllocTextOfLength(wp, text, length);
  EdFreePooledAttrs(wp, &t->attrs->h);
  t->attrs = reinterpret_cast<WpTextRec*>(EdCopyPooledAttrsReally(wp, &model->attrs->h));
  t->word = model->word;
  return t;
}

// The copy gets an attribute record of its own, so a change to it does not reach other beads that
// use the pooled record. The record is duplicated before the reference to it is released, since
// the duplicate is made from it.
EdBead* WpCopyBeadForChange(WPX* wp, int i) {
  EdBead* c = edCopyBead(wp, wp->beads[i]);
  if (WpAttrsHeader* rec = EdBeadAttrs(c)) {
    WpAttrsHeader* own = EdCopyPooledAttrsReally(wp, rec);
    EdFreePooledAttrs(wp, rec);
    EdSetBeadAttrs(c, own);
  }
  return c;
}

// ---------------------------------------------------------------------------
// Markers and tags.

namespace {

// With base "Sel", end 'S' and index 2 the result is "Sel.=.S2". Markers and tags share this form,
// and the prefix searches rely on ".=." closing the base name.
std::string markName(const char* base, char end, int index) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s%s%c%d", base, ".=.", end, index);
  return buf;
}

// Compares with the first 31 characters of the wanted name, so a longer name still finds its
// shortened marker. Two names that agree in their first 31 characters therefore count as one.
bool markerNamed(WPX* wp, int i, const std::string& name) {
  if (WpClassOf(wp, i) != ED_MARKER) return false;
  const char* n = WpBead<EdMarkerBead>(wp, i)->name;
  return std::string(n, strnlen(n, sizeof WpBead<EdMarkerBead>(wp, i)->name)) == name.substr(0, 31);
}

bool markerStartsWith(WPX* wp, int i, const std::string& prefix) {
  if (WpClassOf(wp, i) != ED_MARKER) return false;
  return std::strncmp(WpBead<EdMarkerBead>(wp, i)->name, prefix.c_str(), prefix.size()) == 0;
}

// The marker is set as not deletable and as excluded from ranges. WpDeleteMarkers has to raise the
// deletable flag again before it removes one.
void insertMarker(WPX* wp, int at, const std::string& name) {
  auto* m = static_cast<EdMarkerBead*>(EDBeadAlloc(wp, ED_MARKER));
  m->deletable = 0;
  m->rangeExclude = 1;
  std::snprintf(m->name, sizeof m->name, "%s", name.c_str());
  edInsertBead(wp, at, m);
}

// The index at which a bead goes to stand at the location: the bead is split there
// when the location lies inside it.
int placeAt(WPX* wp, WpLoc loc) {
  // For a bead 7 of ten characters, offset 0 gives index 7 and offset 10 gives 8, both without a
  // split. Offset 3 splits the bead, and the new place lies between the two halves.
  if (loc.offset != 0 && loc.offset < edBeadEnd(wp, loc.bead)) edSplitBead(wp, &loc);
  return loc.offset == 0 ? loc.bead : loc.bead + 1;
}

// The S and E markers of one range. splitEnd false puts the E marker right after
// its end bead; splitStart false puts the S marker in front of the start bead;
// empty puts the S marker at the E marker's place.
void placeMarkers(WPX* wp, const char* name, int index, WpRange r, bool splitEnd, bool splitStart, bool empty) {
  // The E marker goes in first because it stands at or after the start, so the start's index is
  // still good afterwards. Take characters 2 to 5 of bead 7: the first split puts E at 8, the
  // second splits the remaining five characters, S goes in at 8, the three wanted characters are
  // bead 9 and E has moved to 10.
  int e = splitEnd ? placeAt(wp, r.end) : r.end.bead + (r.end.offset == 0 ? 0 : 1);
  insertMarker(wp, e, markName(name, 'E', index));
  if (empty || WpLocEqualToLoc(wp, r.start, r.end)) {
    // Inserting S at the same index pushes E one place up, so S still comes first, which the
    // marker search needs.
    insertMarker(wp, e, markName(name, 'S', index));
    return;
  }
  int s = splitStart ? placeAt(wp, r.start) : r.start.bead;
  insertMarker(wp, s, markName(name, 'S', index));
}

// A selection made backwards has its end before its start; the marker and tag code below expects
// document order.
WpRange ordered(WPX* wp, WpRange r) {
  if (WpLocLessThanLoc(wp, r.end, r.start)) std::swap(r.start, r.end);
  return r;
}

// One range per selected row (rowsFlag) or per selected cell, a cell's range
// holding its CELL_END when cellArg says so; a plain selection is one range.
std::vector<WpRange> selectionRanges(WPX* wp, int rowsFlag, int cellArg = 0) {
  std::vector<WpRange> out;
  int n = WpNumSelections(wp, rowsFlag);
  for (int k = 0; k < n; ++k) {
    WpRange r;
    if (rowsFlag ? WpGetSelection(wp, k, &r) : WPGetSelectedCell(wp, k, cellArg, &r)) out.push_back(ordered(wp, r));
  }
  return out;
}

void tagRange(WPX* wp, const char* name, int index, WpRange r, bool keepEnd) {
  WpLoc end = r.end;
  // An end at the very end of a bead is kept as offset 0 of the next bead, and WpGetSelectionTags
  // turns it back. With keepEnd, used for an empty selection, both marks stay at the same
  // location.
  if (!keepEnd && end.offset != 0 && end.offset >= edBeadEnd(wp, end.bead) && end.bead + 1 < wp->numBeads)
    end = {end.bead + 1, 0};
  WpAddNamedMark(wp, markName(name, 'S', index).c_str(), r.start.bead, r.start.offset);
  WpAddNamedMark(wp, markName(name, 'E', index).c_str(), end.bead, end.offset);
}

// The body from its start bead (offset 0) to the end of its end bead.
WpRange bodyRange(WPX* wp, int start) {
  int end = EdGetMatchingMarker(wp, start);
  return {{start, 0}, {end, edBeadEnd(wp, end)}};
}

template <class Each>
int eachFootnoteBody(WPX* wp, WpRange range, Each each) {
  int n = 0;
  std::vector<int> bodies;
  // Collects the bodies before touching any of them, in the order of their references. Fields of
  // another type are passed over, and so is a reference whose body is not found. The number k
  // follows the reference order although the bodies are handled last to first.
  for (int f = range.start.bead; (f = EdTrySearchForBeadType(wp, f, ED_FIELD_START, range.end.bead)); ++f) {
    auto* fs = WpBead<EdFieldStartBead>(wp, f);
    if (fs->fieldType != 4) continue;
    std::string name(fs->footnoteName, strnlen(fs->footnoteName, sizeof fs->footnoteName));
    if (int body = EdFindFootnoteByName(wp, name.c_str())) bodies.push_back(body);
  }
  // From the last body on, so that markers put in leave the earlier ones in place.
  for (size_t k = bodies.size(); k-- > 0;) n += each(bodies[k], int(k));
  return n;
}

// The names of the header and footer bodies that the sections of the range name,
// first to last (names, since marking one body moves the others).
std::vector<std::string> hdrFtrBodies(WPX* wp, WpRange range, bool extend) {
  // When the range begins inside the flow and reaches its last paragraph, its end is moved on to
  // the flow's last section bead. Without this, a selection of all the text would miss the headers
  // and footers of the final section, whose bead follows that paragraph.
  if (extend && range.start.bead > wp->flowStart && range.start.bead < wp->flowEnd) {
    int lastPara = EdTrySearchBackForBeadType(wp, wp->flowEnd, ED_PARAGRAPH, wp->flowStart);
    if (lastPara && range.end.bead >= lastPara) {
      int lastSection = EdTrySearchBackForBeadType(wp, wp->flowEnd, ED_SECTION, wp->flowStart);
      if (lastSection > range.end.bead) range.end = {lastSection, 0};
    }
  }
  std::vector<std::string> out;
  for (int s = range.start.bead; (s = EdTrySearchForBeadType(wp, s, ED_SECTION, range.end.bead)); ++s) {
    auto* sec = WpBead<EdSectionBead>(wp, s);
    for (int v = 0; v < WP_HF_COUNT; ++v) {
      // The length is bounded by the field's size, so a name that fills the field without a
      // closing NUL is read correctly.
      std::string name(sec->hdrFtrName[v], strnlen(sec->hdrFtrName[v], sizeof sec->hdrFtrName[v]));
      if (name.empty()) continue;
      if (WpFindHdrFtrByName(wp, name.c_str())) out.push_back(name);
    }
  }
  return out;
}

}  // namespace

void WpSetMarkers(WPX* wp, const char* name, int index, WpRange range) {
  placeMarkers(wp, name, index, ordered(wp, range), true, true, false);
}

void WpSetTags(WPX* wp, const char* name, int index, WpRange range) {
  tagRange(wp, name, index, ordered(wp, range), false);
}

// Returns how many bodies were marked. They are numbered from firstIndex in reference order, so
// the caller can continue its numbering by adding the result.
int WpMarkFootnotes(WPX* wp, WpRange range, const char* name, int firstIndex) {
  return eachFootnoteBody(wp, range, [&](int body, int k) {
    WpSetMarkers(wp, name, firstIndex + k, bodyRange(wp, body));
    return 1;
  });
}

int WpTagFootnotes(WPX* wp, WpRange range, const char* name, int firstIndex) {
  return eachFootnoteBody(wp, range, [&](int body, int k) {
    WpSetTags(wp, name, firstIndex + k, bodyRange(wp, body));
    return 1;
  });
}

int wpMarkHdrFtr(WPX* wp, const char* name, int start, int index) {
  if (start < 1 || start >= wp->numBeads || WpClassOf(wp, start) != ED_HDRFTR_START) return 0;
  std::string prefix = std::string(name) + ".=.";
  int end = EdGetMatchingMarker(wp, start);
  // A body already enclosed directly by markers of this name, whatever their index, is left alone
  // and counts as 0. This keeps a body that two sections share from being marked twice.
  if (start > 1 && end + 1 < wp->numBeads && markerStartsWith(wp, start - 1, prefix) &&
      markerStartsWith(wp, end + 1, prefix))
    return 0;
  WpSetMarkers(wp, name, index, bodyRange(wp, start));
  return 1;
}

int WpMarkHdrFtrs(WPX* wp, WpRange range, const char* name, int firstIndex) {
  int n = 0;
  // Each body is looked up by name at its turn, since the markers put round the one before may
  // have moved it. The index grows only with bodies really marked, so the numbers have no gaps.
  for (const std::string& body : hdrFtrBodies(wp, range, true))
    n += wpMarkHdrFtr(wp, name, WpFindHdrFtrByName(wp, body.c_str()), firstIndex + n);
  return n;
}

int WpTagHdrFtrs(WPX* wp, WpRange range, const char* name, int firstIndex) {
  int n = 0;
  // Tags add no beads, so no body moves during the loop. Unlike the marker version, the range is
  // not extended to the flow's final section.
  for (const std::string& body : hdrFtrBodies(wp, range, false))
    WpSetTags(wp, name, firstIndex + n++, bodyRange(wp, WpFindHdrFtrByName(wp, body.c_str())));
  return n;
}

// The selected ranges take indexes 0 to n-1, and the footnote and header bodies continue from n.
// With two ranges and three footnotes, the footnotes get 2 to 4 and headers start at 5. Only the
// outer edges of the whole selection may split a bead; the inner edges take whole beads.
void WpSetSelectionMarkers(WPX* wp, const char* name, int rowsFlag, int cellArg, bool footnotes, bool hdrFtrs) {
  std::vector<WpRange> ranges = selectionRanges(wp, rowsFlag, cellArg);
  bool emptySelection = WpLocEqualToLoc(wp, wp->selStart, wp->selEnd);
  int n = int(ranges.size());
  // From the last range back, so that the earlier ranges keep their indexes.
  for (int k = n - 1; k >= 0; --k)
    placeMarkers(wp, name, k, ranges[size_t(k)], k == n - 1, k == 0, emptySelection);
  if (!footnotes && !hdrFtrs) return;
  int index = n;
  for (int k = 0; k < n; ++k) {
    WpRange r;
    // The ranges collected at the start are out of date once markers have gone in, so each one is
    // read back from its own markers.
    if (!WpGetSelectionMarkers(wp, name, k, &r)) continue;
    if (footnotes) index += WpMarkFootnotes(wp, r, name, index);
    // Marking the footnotes can move the beads again, hence the second reading of the range.
    if (hdrFtrs && WpGetSelectionMarkers(wp, name, k, &r)) index += WpMarkHdrFtrs(wp, r, name, index);
  }
}

// Numbers ranges, footnotes and headers as WpSetSelectionMarkers does. Because named marks leave
// the bead array as it is, the loop can run forwards and the ranges collected first serve to the
// end.
void WpSetSelectionTags(WPX* wp, const char* name, int rowsFlag, int cellArg, bool footnotes, bool hdrFtrs) {
  std::vector<WpRange> ranges = selectionRanges(wp, rowsFlag, cellArg);
  bool emptySelection = WpLocEqualToLoc(wp, wp->selStart, wp->selEnd);
  int n = int(ranges.size());
  for (int k = 0; k < n; ++k) tagRange(wp, name, k, ranges[size_t(k)], emptySelection);
  int index = n;
  for (int k = 0; k < n; ++k) {
    if (footnotes) index += WpTagFootnotes(wp, ranges[size_t(k)], name, index);
    if (hdrFtrs) index += WpTagHdrFtrs(wp, ranges[size_t(k)], name, index);
  }
}

// Finds S by a scan from bead 2 up to the document end, then E behind it; if either is missing it
// returns false and removes nothing. The range lies between the two markers and does not hold
// them. A null range is allowed, for callers that want just the test or the removal.
bool WpGetSelectionMarkersEngine(WPX* wp, const char* name, int index, bool remove, WpRange* range) {
  std::string sName = markName(name, 'S', index), eName = markName(name, 'E', index);
  int last = wp->numBeads - 1;
  int s = 2;
  while (s <= last && WpClassOf(wp, s) != ED_DOCUMENT_END && !markerNamed(wp, s, sName)) ++s;
  if (s > last || !markerNamed(wp, s, sName)) return false;
  int e = s + 1;
  while (e <= last && WpClassOf(wp, e) != ED_DOCUMENT_END && !markerNamed(wp, e, eName)) ++e;
  if (e > last || !markerNamed(wp, e, eName)) return false;
  WpRange r;
  r.start = {s + 1, 0};
  r.end = e == s + 1 ? r.start : WpLoc{e - 1, edBeadEnd(wp, e - 1)};
  if (remove) {
    // E is deleted first so that S keeps its index. With S at 10 and E at 14 the contents were
    // beads 11 to 13, and after both deletions they are 10 to 12. For an empty range the start
    // becomes the bead that followed the markers.
    edDeleteBead(wp, e);
    edDeleteBead(wp, s);
    r.start.bead -= 1;
    r.end = e == s + 1 ? r.start : WpLoc{e - 2, edBeadEnd(wp, e - 2)};
  }
  if (range) *range = r;
  return true;
}

bool WpGetSelectionMarkers(WPX* wp, const char* name, int index, WpRange* range) {
  return WpGetSelectionMarkersEngine(wp, name, index, false, range);
}

bool WpGetSelectionTags(WPX* wp, const char* name, int index, bool remove, WpRange* range) {
  std::string sName = markName(name, 'S', index), eName = markName(name, 'E', index);
  WpNamedMark* s = WpGetNamedMark(wp, sName.c_str());
  WpNamedMark* e = WpGetNamedMark(wp, eName.c_str());
  if (s && e && range) {
    WpRange r{s->loc, e->loc};
    // Undoes the shift made when the tag was set: an end of {9, 0} becomes the end of bead 8. If
    // that falls before the start, as it can for an empty selection, the end is set to the start.
    if (r.end.offset == 0 && r.end.bead > 1) r.end = {r.end.bead - 1, edBeadEnd(wp, r.end.bead - 1)};
    if (WpLocLessThanLoc(wp, r.end, r.start)) r.end = r.start;
    *range = r;
  }
  bool both = s && e;
  // Removal takes whichever of the two marks exists, even when the pair is incomplete and the
  // result is false. The range was copied out above because it is read from the marks.
  if (remove) {
    if (s) WpDeleteNamedMark(wp, sName.c_str());
    if (e) WpDeleteNamedMark(wp, eName.c_str());
  }
  return both;
}

// Puts marker beads into the document and may split beads at the selection's edges, so bead
// indexes held by the caller are stale afterwards. The markers stay until
// WpRestoreCurrentSelection or a deletion by name takes them out.
void WpPreserveCurrentSelection(WPX* wp, const char* name) {
  placeMarkers(wp, name, 0, ordered(wp, {wp->selStart, wp->selEnd}), true, true, false);
}

// Takes the markers out and selects what lay between them, in document order whichever way the
// selection ran before. If a marker is missing, the selection stays as it is.
void WpRestoreCurrentSelection(WPX* wp, const char* name) {
  WpRange r;
  if (!WpGetSelectionMarkersEngine(wp, name, 0, true, &r)) return;
  wp->selStart = r.start;
  wp->selEnd = r.end;
}

void WpTagCurrentSelection(WPX* wp, const char* name) {
  WpRange r = ordered(wp, {wp->selStart, wp->selEnd});
  tagRange(wp, name, 0, r, WpLocEqualToLoc(wp, r.start, r.end));
}

// With one of the two tags gone the selection is left unchanged, but the remaining tag is still
// deleted.
void WpRestoreTaggedSelection(WPX* wp, const char* name) {
  WpRange r;
  if (!WpGetSelectionTags(wp, name, 0, true, &r)) return;
  wp->selStart = r.start;
  wp->selEnd = r.end;
}

void WpDeleteMarkers(WPX* wp, const char* name) {
  std::string prefix = std::string(name) + ".=.";
  // Runs from the end down, so a deletion shifts only beads already visited. The prefix contains
  // ".=.", so deleting "Sel" leaves the markers of "Sel2" alone.
  for (int i = wp->numBeads - 1; i >= 1; --i) {
    if (!markerStartsWith(wp, i, prefix)) continue;
    WpBead<EdMarkerBead>(wp, i)->deletable = 1;
    edDeleteBead(wp, i);
  }
}

void WpDeleteSelectionMarkers(WPX* wp, const char* name) { WpDeleteMarkers(wp, name); }

void WpDeleteTags(WPX* wp, const char* name) {
  std::string prefix = std::string(name) + ".=.";
  // The names are copied out first, because deleting a mark changes the list being walked.
  std::vector<std::string> names;
  for (WpNamedMark* m = wp->namedMarks; m; m = m->next)
    if (std::strncmp(m->name, prefix.c_str(), prefix.size()) == 0) names.push_back(m->name);
  for (auto it = names.rbegin(); it != names.rend(); ++it) WpDeleteNamedMark(wp, it->c_str());
}

void WpDeleteSelectionTags(WPX* wp, const char* name) { WpDeleteTags(wp, name); }

// ---------------------------------------------------------------------------
// The structure check.

namespace {

constexpr size_t kReportRoom = 899;

// State of one structure check. Once failed is set it stays set, even if later problems are
// repaired, and it alone decides the result of the whole check.
struct Verify {
  Verify(WPX* w, bool r) : wp(w), repair(r) {}
  WPX* wp;
  bool repair;
  bool failed = false;
  std::string report;

  // A problem found; with a repair it is made (and reported only once the check
  // has failed), without one the check fails.
  bool problem(const std::string& message, bool repairable) {
    if (!repair || !repairable) failed = true;
    // The room is tested before a message is added, so the last message may take the report past
    // the limit but is not cut.
    if (failed && report.size() <= kReportRoom) {
      if (!report.empty()) report += '\n';
      report += message;
    }
    return repair && repairable;
  }

  EdParagraphBead* topParagraph() {
    auto* p = static_cast<EdParagraphBead*>(EDBeadAlloc(wp, ED_PARAGRAPH));
    p->attrs->styleName = WpGetTopStyleName(wp);
    return p;
  }

  // A null name makes the default style: it goes directly after the style list's start, without a
  // parent, under the name its defaults give it. A named style goes where wpGetPosForStyle places
  // it.
  void insertStyle(const char* name, const char* parent) {
    auto* s = static_cast<EdStyleBead*>(EDBeadAlloc(wp, ED_STYLE));
    WpLoadSaneStyleDefaults(wp, s->attrs);
    if (name) s->attrs->styleName = WpStyleName(wp, name);
    s->attrs->parentName = parent;
    int at = name ? wpGetPosForStyle(wp, s->attrs->styleName) : EdSearchForBeadType(wp, 1, ED_STYLE_START) + 1;
    edInsertBead(wp, at, s);
  }

  // A style that a paragraph or a style names but that does not exist.
  void missingStyle(const char* name) {
    if (!name || !*name || EdSeeIfStyleExists(wp, name)) return;
    if (problem(std::string(XLT("missing definition for style: ")) + name + ";", true))
      insertStyle(name, WpGetTopStyleName(wp));
  }
};

}  // namespace

// Returns 0 when nothing is left unrepaired, and then does not write to report, even if repairs
// were made. Otherwise it returns WP_VERIFY_FAILED with the messages collected. Without repair,
// each problem found is a failure.
int WpVerifyDocumentStructure(WPX* wp, bool repair, std::string* report) {
  Verify v(wp, repair);
  int last = wp->numBeads - 1;
  if (last < 1) return 0;
  // A missing pair of document variable beads is not treated as a problem: it is put in front of
  // the document end whether or not repair is on. If the last bead is not the document end, the
  // new beads are freed again.
  if (!EdTrySearchBackForBeadType(wp, last, ED_DOCVARS_START, wp->flowEnd > 0 ? wp->flowEnd : 1)) {
    EdBead* vars[] = {EDBeadAlloc(wp, ED_DOCVARS_START), EDBeadAlloc(wp, ED_DOCVARS_END), nullptr};
    if (WpClassOf(wp, last) == ED_DOCUMENT_END) edInsertSomeBeads(wp, last, vars);
    else for (EdBead* b : {vars[0], vars[1]}) EdFreeBead(wp, b);
  }
  if (!WpGetTopStyleBead(wp) && v.problem(XLT("missing definition for default style;"), true)) v.insertStyle(nullptr, nullptr);
  int top = WpGetTopStyleBead(wp);
  if (!top) {
    if (repair) WPAsserter(WP_PUT_FILE, 5310);
  } else {
    auto* s = WpBead<EdStyleBead>(wp, top);
    // Corrections are made to a copy, which replaces the bead only if something changed. A sound
    // top style is thus not replaced at all.
    auto* copy = static_cast<EdStyleBead*>(WpCopyBeadForChange(wp, top));
    bool changed = false;
    auto fix = [&](bool bad, const char* message, auto apply) {
      if (bad && v.problem(XLT(message), true)) {
        apply();
        changed = true;
      }
    };
    // The top style has no parent to take a value from, so its mask must declare each text
    // attribute as its own; the paragraph mask follows the same rule.
    fix(s->attrs->text.textMask != 0xFFFFu, "default style tried to inherit text attrs;",
        [&] { copy->attrs->text.textMask = 0xFFFFu; });
    fix(s->attrs->para.paraMask != 0xFFFFFFFFu, "default style tried to inherit para attrs;",
        [&] { copy->attrs->para.paraMask = 0xFFFFFFFFu; });
    // A top style that inherits its tabs or its frame is sound: with nothing above it,
    // its own (no) stops and no frame are what every look-up finds. Making them its
    // own would only make the next save write "localTabs" or "noFrame" into a file
    // the user did not change.
    if (changed) edReplaceBead(wp, top, copy);
    else EdFreeBead(wp, copy);
  }
  // A missing style inserted at or before i moves the current bead up, so the next turn may look
  // at it again, but no bead that was there before is skipped. The bead count is read anew on each
  // turn.
  for (int i = 1; i < wp->numBeads - 1; ++i) {
    int c = WpClassOf(wp, i);
    if (c == ED_PARAGRAPH) {
      const char* name = WpBead<EdParagraphBead>(wp, i)->attrs->styleName;
      if ((!name || !*name) && v.problem(XLT("para has no style;"), true)) {
        auto* copy = static_cast<EdParagraphBead*>(WpCopyBeadForChange(wp, i));
        copy->attrs->styleName = WpGetTopStyleName(wp);
        edReplaceBead(wp, i, copy);
      } else {
        v.missingStyle(name);
      }
    } else if (c == ED_STYLE) {
      WpStyleRec* s = WpBead<EdStyleBead>(wp, i)->attrs;
      const char* next = s->nextStyleName;
      v.missingStyle(s->parentName);
      v.missingStyle(next);
    }
  }
  // Searched for only now, since the styles inserted above may have moved the flow.
  int flowEnd = EdTrySearchBackForBeadType(wp, wp->numBeads - 1, ED_FLOW_END, 1);
  int flowStart = EdTrySearchForBeadType(wp, 1, ED_FLOW_START, wp->numBeads - 1);
  if (!flowEnd || !flowStart) {
    // A missing flow cannot be repaired, so this fails the check even when repair is on.
    v.problem(XLT("missing flow;"), false);
  } else {
    int before = WpSkipMarkers(wp, flowEnd - 1, true);
    if (WpClassOf(wp, before) != ED_SECTION && v.problem(XLT("missing final section;"), true)) {
      auto* s = static_cast<EdSectionBead*>(EDBeadAlloc(wp, ED_SECTION));
      WpReadInfo info;
      EdSetSectionDefaults(s, &info);
      edInsertBead(wp, flowEnd, s);
      // The section took the index of the flow end. With the flow end at 40, the section is now 40
      // and flowEnd becomes 41.
      before = flowEnd++;
    }
    // When the final section is missing and was not put in, the paragraph check is skipped, as
    // there is no section to look in front of.
    if (WpClassOf(wp, before) == ED_SECTION) {
      // A flow may end with a table: its last cell's mark ends the flow's last
      // paragraph, and one more would grow the document at every open.
      int para = WpSkipMarkers(wp, before - 1, true);
      bool ended = WpClassOf(wp, para) == ED_PARAGRAPH ||
                   (WpClassOf(wp, para) == ED_CELL_END &&
                    (WpBead<EdCellEndBead>(wp, para)->cellFlags & ED_CELL_LASTINROW));
      if (!ended && v.problem(XLT("missing final paragraph;"), true))
        edInsertBead(wp, before, v.topParagraph());
    }
  }
  // True while the current cell still lacks a paragraph mark. A row start sets it, a paragraph
  // clears it, and a cell end sets it again for the next cell unless it is the row's last. In a
  // row whose second cell is empty, the first cell's end sets it and the second cell's end finds
  // it still set.
  bool needPara = false;
  for (int i = 1; i < wp->numBeads; ++i) {
    switch (WpClassOf(wp, i)) {
      case ED_FLOW_START:
      case ED_FOOTNOTE_START:
      case ED_HDRFTR_START:
      case ED_ROW_START: needPara = true; break;  // a row's first cell needs its own mark too
      case ED_PARAGRAPH:
      case ED_FOOTNOTE_END:
      case ED_HDRFTR_END:
      case ED_FLOW_END: needPara = false; break;
      case ED_CELL_END:
        if (needPara && v.problem(XLT("cell requires final Paragraph bead"), true)) {
          edInsertBead(wp, i, v.topParagraph());
          // The new paragraph took index i, so this steps back onto the cell end, whose flags are
          // read next.
          ++i;
        }
        needPara = !(WpBead<EdCellEndBead>(wp, i)->cellFlags & ED_CELL_LASTINROW);
        break;
      default: break;
    }
  }
  if (!v.failed) return 0;
  v.report += XLT("\ncannot repair document.");
  WpEditEffects& fx = WpEditEffectsOf(wp);
  ++fx.errorBoxes;
  fx.lastErrorBox = WP_VERIFY_FAILED;
  if (report) *report = v.report;
  return WP_VERIFY_FAILED;
}

// ---------------------------------------------------------------------------
// Joins.

namespace {

const char* const kJoin = "$$Join$$";
const char* const kJoinEnd = "$$Join-E$$";
const char* const kFirst = "$$JoinParaFirst$$";
const char* const kLast = "$$JoinParaLast$$";
const char* const kCurr = "$$JoinCurrLast$$";
const char* const kCellParas = "$$JoinCellParas$$";

// The bead where a mark stands now. The joins ask again after each edit instead of keeping the
// index.
int markBead(WPX* wp, const char* name) { return WpNamedMarkLoc(wp, name, 5400).bead; }

// The number of spaces between joined paragraphs: profile value 7418 as decimal
// text; unset or negative gives 1.
int joinSpaces() {
  const char* v = UPbyCode(7418);
  if (!v || !*v) return 1;
  // Text that is not a number gives 0, which means no separator at all; "3" gives 3 and "-2" gives
  // 1.
  int n = std::atoi(v);
  return n < 0 ? 1 : n;
}

// The PARAGRAPH after `para` up to `last`, or 0.
int nextPara(WPX* wp, int para, int last) {
  return para < last ? EdTrySearchForBeadType(wp, para + 1, ED_PARAGRAPH, last) : 0;
}

// The bounds test also turns away the 0 that WpSkipMarkers returns when it finds nothing.
bool isText(WPX* wp, int i) { return i >= 1 && i < wp->numBeads && WpClassOf(wp, i) == ED_TEXT; }

}  // namespace

// True means that the bead was all white space and is gone, so the caller should try the neighbour
// that took its place. A bead that was merely trimmed, or had nothing to trim, gives false and
// ends the caller's loop.
bool WpDeleteWhitespace(WPX* wp, int textBead, bool leading) {
  if (!isText(wp, textBead)) return false;
  auto* t = WpBead<EdTextBead>(wp, textBead);
  std::string s = EdBeadText(t);
  if (s.empty()) return false;
  size_t n = 0;
  if (leading) {
    while (n < s.size() && WpIsWhitespace(wp, (unsigned char)s[n])) ++n;
  } else {
    while (n < s.size() && WpIsWhitespace(wp, (unsigned char)s[s.size() - 1 - n])) ++n;
  }
  if (n == 0) return false;
  if (n == s.size()) {
    edDeleteBead(wp, textBead);
    return true;
  }
  std::string kept = leading ? s.substr(n) : s.substr(0, s.size() - n);
  // Places inside the bead follow the text they pointed at.
  auto follow = [&](WpLoc& l) {
    if (l.bead != textBead) return;
    // With two leading spaces removed, offset 3 becomes 1 and offset 1 becomes 0. For trailing
    // space, offsets beyond the kept text are pulled back to its end.
    if (leading) l.offset = l.offset > int(n) ? l.offset - int(n) : 0;
    else if (l.offset > int(kept.size())) l.offset = int(kept.size());
  };
  follow(wp->selStart);
  follow(wp->selEnd);
  for (WpNamedMark* m = wp->namedMarks; m; m = m->next) follow(m->loc);
  edReplaceBead(wp, textBead, WpTextBeadLike(wp, t, kept.data(), kept.size()));
  return false;
}

// Joins the visible paragraphs of the range into one and does nothing with fewer than two. For "ab
// ", " cd" and one separator space, the seam is stripped to "ab" and "cd", the space is added to
// the first, and removing its mark leaves "ab cd".
void WpJoinRange(WPX* wp, WpRange range) {
  int first = EdTrySearchForVisibleBead(wp, range.start.bead, ED_PARAGRAPH, 0, 0);
  int last = WpFindLastParaInRange(wp, range);
  if (!first || !last || first >= last) return;
  WpAddNamedMark(wp, kFirst, first, 0);
  WpAddNamedMark(wp, kLast, last, 0);
  auto firstMark = [&] { return markBead(wp, kFirst); };
  auto lastMark = [&] { return markBead(wp, kLast); };

  // The glossary material each later paragraph's style put at its start.
  for (int p = nextPara(wp, firstMark(), lastMark()); p; p = nextPara(wp, markBead(wp, kCurr), lastMark())) {
    WpAddNamedMark(wp, kCurr, p, 0);
    if (WpFindStyleGlossInPara(wp, p, nullptr)) WpDeleteStyleGlossInPara(wp, p, nullptr);
    if (p == lastMark()) break;
  }
  WpDeleteNamedMark(wp, kCurr);
  // The last paragraph mark is the one that survives, so it is replaced by a copy of the first.
  // The joined paragraph thereby keeps the first paragraph's attributes.
  edReplaceBead(wp, lastMark(), edCopyBead(wp, wp->beads[firstMark()]));

  // White space at every seam.
  for (int p = firstMark(); p && p < lastMark(); p = nextPara(wp, markBead(wp, kCurr), lastMark())) {
    WpAddNamedMark(wp, kCurr, p, 0);
    // Deleting a bead that was all white space may uncover another such bead, so the loop goes on
    // until one is kept or something other than text is met. The mark is looked up each time
    // because deletions in front of it move it.
    for (int t = WpSkipMarkers(wp, markBead(wp, kCurr) - 1, true); isText(wp, t) && WpDeleteWhitespace(wp, t, false);)
      t = WpSkipMarkers(wp, markBead(wp, kCurr) - 1, true);
    for (int t = WpSkipMarkers(wp, markBead(wp, kCurr) + 1, false); isText(wp, t) && WpDeleteWhitespace(wp, t, true);)
      t = WpSkipMarkers(wp, markBead(wp, kCurr) + 1, false);
  }
  WpDeleteNamedMark(wp, kCurr);

  // The separator spaces in front of every mark that goes.
  if (int n = joinSpaces(); n > 0) {
    std::string spaces(size_t(n), ' ');
    for (int p = firstMark(); p && p < lastMark(); p = nextPara(wp, markBead(wp, kCurr), lastMark())) {
      WpAddNamedMark(wp, kCurr, p, 0);
      int before = WpSkipMarkers(wp, p - 1, true);
      if (isText(wp, before)) {
        auto* t = WpBead<EdTextBead>(wp, before);
        std::string s = std::string(EdBeadText(t)) + spaces;
        edReplaceBead(wp, before, WpTextBeadLike(wp, t, s.data(), s.size()));
      } else {
        // There is no text in front of the mark, as in an empty paragraph, so the spaces become a
        // bead of their own. An empty paragraph between two others thus adds its own separator,
        // giving two in a row.
        edInsertBead(wp, before + 1, EDBeadAllocMbText(wp, spaces.c_str()));
      }
    }
    WpDeleteNamedMark(wp, kCurr);
  }

  // The paragraph marks before the last one and the breaks between them.
  for (int i = firstMark(); i < lastMark();) {
    int c = WpClassOf(wp, i);
    if (c == ED_PARAGRAPH || c == ED_COLUMN_BREAK || c == ED_PAGE_BREAK) edDeleteBead(wp, i);
    else ++i;
  }
  WpDeleteNamedMark(wp, kFirst);
  WpDeleteNamedMark(wp, kLast);
}

// Joins the paragraphs within each cell and does not merge cells. The range ends just before the
// CELL_END, so the cell's structure stays out of the join.
void WpJoinCellParas(WPX* wp, WpRange range) {
  for (int c = EdTrySearchForVisibleBead(wp, range.start.bead + 1, ED_CELL_END, range.end.bead, 0); c;) {
    WpAddNamedMark(wp, kCellParas, c, 0);
    int first, last;
    WpFindBeadsOfCell(wp, c, &first, &last);
    if (first < c) WpJoinRange(wp, {{first, 0}, {c - 1, edBeadEnd(wp, c - 1)}});
    // If the join moved the cell end from 20 to 17, three beads are gone, and a range end of 50
    // must become 47 for the search to stop at the same place.
    int at = markBead(wp, kCellParas);
    WpDeleteNamedMark(wp, kCellParas);
    // The range's end moved with what the join took out.
    range.end.bead -= c - at;
    c = EdTrySearchForVisibleBead(wp, at + 1, ED_CELL_END, range.end.bead, 0);
  }
}

// A column selection joins within the cells of each selected range, a selection without a row
// start is one plain join, and a mix of text and rows is split into runs. Text on opposite sides
// of a table is therefore not joined.
void WpJoin(WPX* wp) {
  WpRange sel = ordered(wp, {wp->selStart, wp->selEnd});
  if (wp->selColumns) {
    for (WpRange r : selectionRanges(wp, 1)) WpJoinCellParas(wp, r);
    return;
  }
  if (!EdTrySearchForVisibleBead(wp, sel.start.bead, ED_ROW_START, sel.end.bead, 0)) {
    WpJoinRange(wp, sel);
    return;
  }
  // Text and rows: the runs of text paragraphs join, and each row's cells apart.
  WpAddNamedMark(wp, kJoinEnd, sel.end.bead, sel.end.offset);
  int runFirst = 0, runLast = 0;
  // Joins the text paragraphs gathered since the last row and starts afresh. An empty run is
  // skipped, and a run of one paragraph is left as it is by WpJoinRange.
  auto joinRun = [&] {
    if (!runFirst) return;
    WpJoinRange(wp, {{WpFindFirstBeadOfPara(wp, runFirst), 0}, {runLast, edBeadEnd(wp, runLast)}});
    runFirst = runLast = 0;
  };
  for (int p = EdTrySearchForVisibleBead(wp, sel.start.bead, ED_PARAGRAPH, markBead(wp, kJoinEnd), 0); p;) {
    if (!WpBeadInRow(wp, p)) {
      if (!runFirst) runFirst = p;
      runLast = p;
      p = EdTrySearchForVisibleBead(wp, p + 1, ED_PARAGRAPH, markBead(wp, kJoinEnd), 0);
      continue;
    }
    int row = WpRowOfBead(wp, p);
    // Joining the text in front of the row moves the row, so its start is marked before and read
    // back after. The same mark name then serves for the place behind the row.
    WpAddNamedMark(wp, kJoin, row, 0);
    joinRun();
    row = markBead(wp, kJoin);
    int end = WpLastCellOfRow(wp, row);
    WpDeleteNamedMark(wp, kJoin);
    WpAddNamedMark(wp, kJoin, end + 1, 0);
    WpJoinCellParas(wp, {{row, 0}, {end, edBeadEnd(wp, end)}});
    int after = markBead(wp, kJoin);
    WpDeleteNamedMark(wp, kJoin);
    p = EdTrySearchForVisibleBead(wp, after, ED_PARAGRAPH, markBead(wp, kJoinEnd), 0);
  }
  // Text after the last row has no following row to trigger its join, so the final run is joined
  // here.
  joinRun();
  WpDeleteNamedMark(wp, kJoinEnd);
}

// ---------------------------------------------------------------------------
// Paragraph styles.

namespace {

const char* const kStyleMark = "$$SetParaStyle$$";
const char* const kStyleEnd = "$$SetParaStyle-E$$";

// Walks the paragraphs of every selected range and applies the style to each.
template <class Apply>
void eachSelectedPara(WPX* wp, Apply apply) {
  for (WpRange r : selectionRanges(wp, 1)) {
    int last = WpFindLastParaInRange(wp, r);
    int first = last ? EdTrySearchForBeadType(wp, r.start.bead, ED_PARAGRAPH, last) : 0;
    if (!first) continue;
    // The text of these paragraphs takes its attributes from the styles that change.
    WpResetTextAttrs(wp, r.start.bead, last);
    WpAddNamedMark(wp, kStyleEnd, last, 0);
    for (int p = first; p && p <= markBead(wp, kStyleEnd);) {
      bool partialRow = false;
      if (int row = WpRowOfBead(wp, p)) {
        // True when the range covers only part of the row, starting after its first bead or ending
        // before its last cell.
        partialRow = r.start.bead > row || r.end.bead < WpLastCellOfRow(wp, row);
      }
      // Applying a style may add or remove beads, so both the current paragraph and the last one
      // are tracked by marks, and the walk continues from where the paragraph stands afterwards.
      WpAddNamedMark(wp, kStyleMark, p, 0);
      apply(p, partialRow);
      int at = markBead(wp, kStyleMark);
      WpDeleteNamedMark(wp, kStyleMark);
      int end = markBead(wp, kStyleEnd);
      p = at < end ? EdTrySearchForBeadType(wp, at + 1, ED_PARAGRAPH, end) : 0;
    }
    WpDeleteNamedMark(wp, kStyleEnd);
  }
}

}  // namespace

// A null or empty name applies each paragraph's own style again; a paragraph without a style is
// then passed over. An unknown name returns before the undo step opens, so no empty step is
// logged.
void WpSetParaStyleFromName(WPX* wp, const char* name, bool flag) {
  bool own = !name || !*name;
  int style = own ? 0 : EdSeeIfStyleExists(wp, name);
  if (!own && !style) return;
  WpUndoStart(wp, XLT("Apply Style"));
  eachSelectedPara(wp, [&](int p, bool partialRow) {
    int previous = EdParaStyle(wp, p);
    int s = own ? previous : style;
    if (!s) return;
    WpApplyStyleToPara(wp, p, s, previous ? WpBead<EdStyleBead>(wp, previous) : nullptr, flag, partialRow ? 1 : 0);
  });
  WpUndoEnd(wp, XLT("Apply Style"));
}

// Follows the same name rules as WpSetParaStyleFromName, but opens no undo step itself and makes
// no distinction for partly selected rows.
void WpNewSetParaStyleFromName(WPX* wp, const char* name) {
  bool own = !name || !*name;
  int style = own ? 0 : EdSeeIfStyleExists(wp, name);
  if (!own && !style) return;
  eachSelectedPara(wp, [&](int p, bool) {
    int previous = EdParaStyle(wp, p);
    int s = own ? previous : style;
    if (s) WpNewApplyStyleToPara(wp, p, s, previous ? WpBead<EdStyleBead>(wp, previous) : nullptr);
  });
}

// Starts with all styles after the top one as candidates and strikes out those in use; what
// remains is deleted. The top style is not a candidate, and without a top style nothing is
// deleted.
void WpDeleteUnusedStyles(WPX* wp) {
  std::vector<const char*> unused;
  int top = WpGetTopStyleBead(wp);
  int end = EdSearchForBeadType(wp, 1, ED_STYLE_END);
  for (int i = top + 1; top && i < end; ++i)
    if (WpClassOf(wp, i) == ED_STYLE) unused.push_back(WpBead<EdStyleBead>(wp, i)->attrs->styleName);
  // A name that is used takes its parent chain with it.
  auto used = [&](const char* name) {
    // The count ends the walk if parent names form a circle.
    for (int guard = 0; name && guard < 1000 && !unused.empty(); ++guard) {
      int s = EdFindStyleByName(wp, name);
      // Compares pointers, not characters, so it depends on WpStyleName returning the same pointer
      // that the style beads hold for that name.
      std::erase(unused, WpStyleName(wp, name));
      name = s ? WpBead<EdStyleBead>(wp, s)->attrs->parentName : nullptr;
    }
  };
  const char* topName = WpGetTopStyleName(wp);
  for (int i = 1; i < wp->numBeads && !unused.empty(); ++i) {
    int c = WpClassOf(wp, i);
    if (c == ED_PARAGRAPH) {
      const char* n = WpBead<EdParagraphBead>(wp, i)->attrs->styleName;
      if (n && n != topName) used(n);
    } else if (c == ED_FIELD_START) {
      auto* f = WpBead<EdFieldStartBead>(wp, i);
      // The words of all the field's arguments go into one list, so "-textStyle" and the style
      // name are matched even when they are separate arguments. Quotes round a word are taken off
      // before the look-up.
      std::vector<std::string> words;
      for (int k = 0; const char* a = EdFieldArg(f, k); ++k) {
        std::string arg = a;
        for (size_t at = 0; at < arg.size();) {
          size_t from = arg.find_first_not_of(" \t", at);
          if (from == std::string::npos) break;
          size_t to = arg.find_first_of(" \t", from);
          std::string w = arg.substr(from, to == std::string::npos ? std::string::npos : to - from);
          if (w.size() >= 2 && w.front() == '"' && w.back() == '"') w = w.substr(1, w.size() - 2);
          words.push_back(w);
          at = to == std::string::npos ? arg.size() : to;
        }
      }
      for (size_t k = 0; k + 1 < words.size(); ++k)
        if (words[k] == "-textStyle") used(words[k + 1].c_str());
    }
  }
  // A style without a parent hands its paragraphs and children to the top style.
  for (const char* name : unused) {
    // Looked up anew for each name, as the deletions before it move the beads. The parent must
    // also still exist at this point, since it may have been an unused style deleted on an earlier
    // turn.
    int s = EdSeeIfStyleExists(wp, name);
    const char* parent = s ? WpBead<EdStyleBead>(wp, s)->attrs->parentName : nullptr;
    WpDeleteStyle(wp, name, parent && EdSeeIfStyleExists(wp, parent), false);
  }
}
