// The search, field, inset, series, glossary and spelling built-ins. Each is a thin
// layer over the editor's operation: it reads the macro's arguments, checks the beads
// it is given against the document (a bead the document lacks is error 19486 rather
// than a read past the bead array), and turns the operation's answer into the macro's
// value or error.
#include "wpkelsrch.h"

#include <algorithm>
#include <string>
#include <vector>

#include "edspell.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpcall.h"
#include "wpcompile.h"
#include "wpfield.h"
#include "wpfind.h"
#include "wpfldstruct.h"
#include "wpgloss.h"
#include "wpinsetopen.h"
#include "wpkelbeads.h"
#include "wpkelcell.h"
#include "wpkelget.h"
#include "wpmain.h"
#include "wpmatch.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpresolve.h"
#include "wptable.h"
#include "wptext.h"
#include "wpundo.h"
#include "xlt.h"

namespace {

// The fieldType that rangeOfForm treats as a form entry area; a field of another type falls
// through to its test for a table cell.
constexpr int kEntryAreaKind = 26;
constexpr size_t kMaxDictionaries = 8;

// Macro truth is -1, not 1, so an operation's count of 3 becomes -1 and a 0 stays 0.
KelData truth(bool v) { return KvMakeIntData(v ? -1 : 0); }
void clearEol(WPX* wp) { wp->eolRequest = wp->eolShown = 0; }
bool given(KelData v) { return !KvIsNullWord(v); }
// A null word or a value that is no string becomes the empty string, so handlers can pass optional
// arguments here untested. The result is a copy owned by the caller.
std::string text(KelData v) { return given(v) && KvIsString(v) ? std::string(KvStrPtrFromDataPtr(v)) : std::string(); }
// The pointer is borrowed from s, so callers keep the string in a named local until the operation
// that takes the pointer has returned.
const char* orNull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

const char* nameOf(int code) {
  const WpKelName* n = WpKelNameOf(code);
  return n ? n->name : nullptr;
}

// A bead index of the macro that names one of the document's beads.
int beadArg(WPX* wp, int code, KelData v) {
  // Bead 0 is refused along with negative indexes: with numBeads at 10, beads 1 to 9 pass and 0 or
  // 10 raises the error under the code's own name.
  const int bead = KvIntFromDataPtr(v);
  if (bead < 1 || bead > wp->numBeads - 1) WpKelAbort(19486, nameOf(code), nullptr);
  return bead;
}

// A field bead of the class the code needs, else 4135 with the code's own texts.
int fieldBeadArg(WPX* wp, int code, KelData v, int beadClass, const char* text, const char* detail) {
  // The bounds are checked first because WpClassOf looks the bead up by its index. The detail is
  // passed on as it stands, while the text goes through XLT.
  const int bead = beadArg(wp, code, v);
  if (WpClassOf(wp, bead) != beadClass) WpKelAbort(4135, detail, XLT(text));
  return bead;
}

// A change of the document in one undo step of its label.
template <class F>
void undoable(WPX* wp, const char* label, F&& change) {
  WpUndoStart(wp, XLT(label));
  change();
  WpUndoEnd(wp, XLT(label));
}

// ---- search and replace -----------------------------------------------------------------------

struct Criteria {
  // The has flags decide whether a caller passes the address of a filter or null, so an absent
  // criterion stays distinct from one whose flags came out as 0.
  WpParaFilter para{};
  WpTextFilter txt{};
  bool hasPara = false, hasText = false;
};

// The attribute criteria of a3 and a4; a value that is no array is no criterion.
Criteria criteria(WPX* wp, const KelData* a) {
  Criteria c;
  if (given(a[2]) && KvIsArray(a[2])) {
    c.para.flags = WpBeadFromKelPattrsLocal(wp, a[2], &c.para.attrs);
    c.hasPara = true;
  }
  if (given(a[3]) && KvIsArray(a[3])) {
    c.txt.flags = WpBeadFromKelTattrsLocal(wp, a[3], &c.txt.attrs);
    c.hasText = true;
  }
  return c;
}

// Codes 2021 and 2022 share this handler and differ in the one argument that is true for 2021. The
// filters are passed by address, so c must live until the search returns.
KelData search(WPX* wp, int code, const KelData* a) {
  clearEol(wp);
  const std::string pattern = text(a[0]);
  const bool caseSensitive = KvIntFromDataPtr(a[1]) != 0;
  const Criteria c = criteria(wp, a);
  const bool flowOnly = given(a[4]) && KvBoolFromDataPtr(a[4]) != 0;
  return truth(EdTextSearch(wp, pattern.c_str(), caseSensitive, code == 2021, c.hasPara ? &c.para : nullptr,
                            c.hasText ? &c.txt : nullptr, flowOnly) != 0);
}

KelData replaceAll(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  const std::string pattern = text(a[0]);
  const bool caseSensitive = KvIntFromDataPtr(a[1]) != 0;
  const Criteria c = criteria(wp, a);
  std::string replacement;
  bool matchCase = false;
  // The fifth argument is an array of the replacement text and the match-case number. Missing
  // elements keep their defaults: a one-element array sets the text and leaves matchCase false,
  // and no array at all means an empty replacement.
  if (given(a[4]) && KvIsArray(a[4])) {
    if (KvArraySize(a[4]) > 0) replacement = text(KvArrayElement(a[4], 0));
    if (KvArraySize(a[4]) > 1) matchCase = KvIntFromArray(a[4], 1) != 0;
  }
  return truth(WpReplaceAll(wp, pattern.c_str(), caseSensitive, replacement.c_str(), matchCase,
                            c.hasPara ? &c.para : nullptr, c.hasText ? &c.txt : nullptr) != 0);
}

// The step is a template argument, so the two directions become two plain handlers that fit the
// table without a test of the code.
template <int (*F)(WPX*, bool)>
KelData section(WPX* wp, int, const KelData*) {
  clearEol(wp);
  return truth(F(wp, false) != 0);
}

// ---- series, cross references, pictures and insets ---------------------------------------------

KelData defineSeries(WPX* wp, int, const KelData* a) {
  undoable(wp, "Define Series", [&] { WpDefineSeries(wp, a[0]); });
  return KV_NULL;
}

KelData deleteSeries(WPX* wp, int, const KelData* a) {
  const std::string name = text(a[0]);
  undoable(wp, "Delete Series", [&] { WpDeleteSeries(wp, name.c_str()); });
  return KV_NULL;
}

KelData xrefSources(WPX* wp, int, const KelData*) { return WpKelGetXrefSourceNames(wp); }
KelData listSeries(WPX* wp, int, const KelData*) { return WpKelListSeries(wp); }
KelData formatPicture(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  WpKelFormatPicture(wp, a[0]);
  return KV_NULL;
}
KelData pictureFormat(WPX* wp, int, const KelData* a) { return WpKelGetPictureFormat(wp, a[0]); }
KelData insetProperties(WPX* wp, int, const KelData* a) { return WpKelGetInsetProperties(wp, a[0]); }
KelData setInsetProperties(WPX* wp, int, const KelData* a) {
  WpKelSetInsetProperties(wp, a[0]);
  return KV_NULL;
}

// An inset operation's message number with the instance's pending texts.
void insetStatus(WPX* wp, int status) {
  // Status 0 is success and returns quietly. The texts are read from the instance, not from the
  // call, so this check belongs directly after the operation that set them; an empty text is
  // handed on as null.
  if (status) WpKelAbort(status, wp->errorContext[0] ? wp->errorContext : nullptr, wp->errorText[0] ? wp->errorText : nullptr);
}

// Three codes end here: 2063 and 2064 take the application name as their first argument, while
// 2071 takes one array with its settings. The macro gets the index as its value; the task number
// is not returned.
KelData insertInset(WPX* wp, int code, const KelData* a) {
  clearEol(wp);
  int task = 0, index = 0, status = 0;
  if (code == 2063) {
    const std::string app = text(a[0]);
    status = WpInsertLocalGraphics(wp, orNull(app), KvBoolFromDataPtr(a[1]) != 0, &task, &index);
  } else if (code == 2064) {
    const std::string app = text(a[0]);
    status = WpInsertLocalSpreadsheet(wp, orNull(app), &task, &index);
  } else {
    const KelData d = a[0];
    // The six elements are read by fixed position below, so a shorter array is refused before the
    // first read.
    if (!KvIsArray(d) || KvArraySize(d) < 6) WpKelAbort(19486, nameOf(code), nullptr);
    const std::string cvt = text(KvArrayElement(d, 2)), app = text(KvArrayElement(d, 3));
    status = WpInsertLocalInset(wp, KvIntFromArray(d, 0), KvIntFromArray(d, 1), orNull(cvt), orNull(app),
                                KvBoolFromArray(d, 4) != 0, KvBoolFromArray(d, 5) != 0, &task, &index);
  }
  // A failed insertion is raised here, so the index is returned to the macro just for status 0.
  insetStatus(wp, status);
  return KvMakeIntData(index);
}

KelData insertAudio(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  const std::string sound = text(a[0]), comment = text(a[1]), icon = text(a[3]), app = text(a[4]);
  // The sound name is passed even when it is empty, whereas an empty comment, icon or application
  // name becomes null.
  insetStatus(wp, WpInsertLocalAudio(wp, sound.c_str(), orNull(comment), KvBoolFromDataPtr(a[2]) != 0, orNull(icon),
                                     orNull(app)));
  return KV_NULL;
}

// ---- spelling ----------------------------------------------------------------------------------------

// A range of the macro inside the document, in order.
WpRange rangeArg(WPX* wp, int code, KelData v) {
  const auto isLoc = [](KelData l) { return KvIsArray(l) && KvArraySize(l) >= 2; };
  // The shape is tested before the conversion: two elements, each an array of at least two. The
  // beads and offsets can be judged after WpRangeFromKel has filled the range.
  if (!KvIsArray(v) || KvArraySize(v) < 2 || !isLoc(KvArrayElement(v, 0)) || !isLoc(KvArrayElement(v, 1)))
    WpKelAbort(19486, nameOf(code), nullptr);
  WpRange r{};
  WpRangeFromKel(wp, v, &r);
  const auto bad = [&](const WpLoc& l) { return l.bead < 1 || l.bead > wp->numBeads - 1 || l.offset < 0; };
  // The order is compared last, once both ends are known to name beads of the document. Equal ends
  // pass, so an empty range is accepted.
  if (bad(r.start) || bad(r.end) || WpLocLessThanLoc(wp, r.end, r.start)) WpKelAbort(19486, nameOf(code), nullptr);
  return r;
}

KelData spellRange(WPX* wp, int code, const KelData* a) {
  clearEol(wp);
  const WpRange range = rangeArg(wp, code, a[0]);
  // The words handed to the check: the call's, else the instance's dictionary list.
  std::vector<std::string> words;
  if (given(a[2]) && KvIsArray(a[2]))
    for (int i = 0; i < KvArraySize(a[2]); ++i) words.push_back(text(KvArrayElement(a[2], i)));
  // An empty array from the macro counts as no list, just like a missing one, and falls back to
  // the instance's dictionaries.
  if (words.empty()) words = WpAppOf(wp).dictionaries;
  std::vector<const char*> list;
  // The list borrows its pointers from words, so words must not change from here until the check
  // is done. The null added at the end marks where the list stops, as no count is passed.
  for (const std::string& w : words) list.push_back(w.c_str());
  list.push_back(nullptr);
  int mask = 0;
  SpInitErrMask(&mask);
  const std::string digits = text(a[1]);
  // The error mask has two sources: digits given by the macro take precedence, and without them
  // the profile sets it.
  if (!digits.empty()) SpSetErrMaskDigits(&mask, digits.c_str());
  else SpSetErrMaskProfile(&mask);
  int count = 0;
  WpLoc next{};
  if (SpCheckRange(wp, range, list.data(), WpGetDocLanguage(wp), mask, &count, &next) != 0)
    WpKelAbort(4135, SpErrorObject, SpErrorOverrideStr);
  KelData r = KvMakeArray(2);
  r = KvWriteArray(r, 0, KvMakeIntData(count));
  // The answer is a pair: the error count first, then the location the check stored in next.
  return KvWriteArray(r, 1, WpKelLocationArray(wp, next));
}

KelData dictionaries(WPX* wp, int, const KelData*) {
  KelData r = KvMakeArray(0);
  int i = 0;
  for (const std::string& d : WpAppOf(wp).dictionaries) r = KvAddStrToArray(r, i++, d.c_str());
  return r;
}

KelData addDictionary(WPX* wp, int, const KelData* a) {
  auto& list = WpAppOf(wp).dictionaries;
  const std::string name = text(a[0]);
  // An empty name, or a ninth one when eight are listed, is ignored without an error. Duplicates
  // are accepted, so a name added twice fills two places.
  if (!name.empty() && list.size() < kMaxDictionaries) list.push_back(name);
  return KV_NULL;
}

KelData removeDictionary(WPX* wp, int, const KelData* a) {
  auto& list = WpAppOf(wp).dictionaries;
  // The first equal entry is removed, so a name listed twice needs two calls. A name not in the
  // list changes nothing.
  const auto at = std::find(list.begin(), list.end(), text(a[0]));
  if (at != list.end()) list.erase(at);
  return KV_NULL;
}

// ---- the visible steps over fields ---------------------------------------------------------------

// The outermost field whose method holds the bead, going out through the methods
// of the fields that enclose it.
int outermostMethodField(WPX* wp, int field) {
  // The walk ends at 0, when no method encloses the field, or when the answer is the field itself,
  // which would otherwise loop forever. If field 40 lies in the method of 25 and 25 in the method
  // of 10, the result is 10.
  for (int outer; (outer = WpBeadInFieldMethod(wp, field)) != 0 && outer != field;) field = outer;
  return field;
}

KelData visibleStep(WPX* wp, int code, const KelData* a) {
  const int bead = beadArg(wp, code, a[0]);
  const bool next = code == 2186;
  if (wp->showFieldMethods) {
    if (WpCursorInFieldValue(wp, bead)) {
      const int f = WpGetOutermostFieldStart(wp, bead);
      // With methods shown the value is the hidden part, and the step leaves it whole. For a field
      // with its split at 14 and its end at 20, the next step from bead 16 gives 21 and the
      // previous one gives 14.
      if (f) return KvMakeIntData(next ? WpGetFieldEnd(wp, f) + 1 : WpGetFieldSplit(wp, f));
    }
  } else if (int f = WpBeadInFieldMethod(wp, bead)) {
    // With methods hidden, stepping out of the inner field alone could land in the method of an
    // enclosing one. For an outermost field at 10 with its split at 14, the next step gives 15 and
    // the previous one 10.
    f = outermostMethodField(wp, f);
    return KvMakeIntData(next ? WpGetFieldSplit(wp, f) + 1 : f);
  }
  return KvMakeIntData(next ? WpNextVisibleBead(wp, bead) : WpPrevVisibleBead(wp, bead));
}

// ---- fields --------------------------------------------------------------------------------------------

KelData fieldMethod(WPX* wp, int code, const KelData* a) {
  int f = fieldBeadArg(wp, code, a[0], ED_FIELD_START, "Passed bead not field start", "WP_GET_FIELD_METHOD@");
  if (WpBead<EdFieldStartBead>(wp, f)->fieldFlags & ED_FLD_OUTDATED) {
    WpUndoStartMerge(wp, XLT("Compile Field"));
    // The compile returns the field's bead index, which replaces f because the old index need not
    // hold after the change.
    f = EdCompileField(wp, f);
    WpUndoEnd(wp, XLT("Compile Field"));
    // The returned index is checked again before it is used; if it no longer names a field start,
    // the macro gets an empty array instead of an error.
    if (f < 1 || f >= wp->numBeads || WpClassOf(wp, f) != ED_FIELD_START) return KvMakeArray(0);
  }
  // The bead is fetched after the compile, so the pointer and its argument offsets belong to the
  // compiled field.
  const auto* field = WpBead<EdFieldStartBead>(wp, f);
  const char* data = reinterpret_cast<const char*>(EdBeadData(const_cast<EdFieldStartBead*>(field)));
  KelData r = KvMakeArray(0);
  for (int i = 0, n = 0; i < field->numArgs && i < ED_MAX_FIELD_ARGS; ++i) {
    const int off = field->argOffsets[i];
    // An offset outside the bead's buffer is skipped, and n advances for stored words alone, so
    // the array has no gaps: offsets 0, -1 and 8 in a buffer of 20 give elements 0 and 1.
    if (off < 0 || off >= field->bufLen) continue;
    r = KvAddWideStrToArray(r, n++, data + off);
  }
  return r;
}

KelData unfield(WPX* wp, int, const KelData*) {
  clearEol(wp);
  // Asked first, so that a selection without fields leaves no empty undo step.
  if (WpUnField(wp, false) == 0) WpKelAbort(19462, nullptr, nullptr);
  undoable(wp, "Unfield", [&] { WpUnField(wp, true); });
  return KV_NULL;
}

KelData canUnfield(WPX* wp, int, const KelData*) {
  clearEol(wp);
  // Passing false asks without changing anything; unfield puts the same question before it opens
  // its undo step and raises 19462 when the answer is 0.
  return truth(WpUnField(wp, false) != 0);
}

KelData fieldOf(WPX* wp, int code, const KelData* a) {
  return KvMakeIntData(WpGetFieldStart(wp, beadArg(wp, code, a[0]), true));
}

KelData matchingStart(WPX* wp, int code, const KelData* a) {
  const int end = fieldBeadArg(wp, code, a[0], ED_FIELD_END, "Passed bead not field end", "WP_FIND_MATCHING_FIELD_START@");
  return KvMakeIntData(WpGetFieldStart(wp, end, false));
}

KelData matchingPart(WPX* wp, int code, const KelData* a) {
  // The detail is chosen before the check, so that a wrong bead is reported under the name of the
  // code the macro called.
  const char* detail = code == 2231 ? "WP_FIND_MATCHING_FIELD_SPLIT@" : "WP_FIND_MATCHING_FIELD_END@";
  const int start = fieldBeadArg(wp, code, a[0], ED_FIELD_START, "Passed bead not field start", detail);
  return KvMakeIntData(code == 2231 ? WpGetFieldSplit(wp, start) : WpGetFieldEnd(wp, start));
}

// Hidden parts of fields: the values while methods are shown, else the methods.
bool hiddenInField(WPX* wp, int bead) {
  return wp->showFieldMethods ? WpBeadInFieldValue(wp, bead) != 0 : WpBeadInFieldMethod(wp, bead) != 0;
}

KelData lastVisiblePara(WPX* wp, int, const KelData*) {
  // The scan runs backwards, so the first match is the last paragraph. With flowStart 5, flowEnd
  // 30 and numBeads 28 it visits beads 27 down to 6; 0 means that none was found.
  for (int b = std::min(wp->flowEnd, wp->numBeads - 1); b > wp->flowStart; --b)
    if (WpClassOf(wp, b) == ED_PARAGRAPH && !hiddenInField(wp, b)) return KvMakeIntData(b);
  return KvMakeIntData(0);
}

KelData rangeOfForm(WPX* wp, int code, const KelData* a) {
  const int bead = beadArg(wp, code, a[0]);
  // A field's start bead stands for its own field; another bead counts as part of the field whose
  // value holds it.
  const int field = WpClassOf(wp, bead) == ED_FIELD_START ? bead : WpBeadInFieldValue(wp, bead);
  WpRange r{};
  bool found = false;
  if (field && WpBead<EdFieldStartBead>(wp, field)->fieldType == kEntryAreaKind) {
    int split = 0, end = 0;
    // If the bounds cannot be had, the answer is not found; the cell branch is not tried for an
    // entry area, even one inside a table.
    if (WpGetEntryFieldBounds(wp, field, &split, &end)) {
      found = true;
      r.start = {split + 1, 0};
      // The content lies strictly between split and end: split 14 and end 20 give beads 15 to 19.
      // With end at 15 nothing lies between them, and the range collapses to its start at bead 15.
      r.end = end - 1 < split + 1 ? r.start : WpLoc{end - 1, edBeadEnd(wp, end - 1)};
    }
  } else if (WpBeadInCell(wp, bead)) {
    int first = 0, last = 0;
    WpFindBeadsOfCell(wp, bead, &first, &last);
    if (first > 0 && last >= first) {
      found = true;
      r = {{first, 0}, {last, edBeadEnd(wp, last)}};
    }
  }
  // The pair always has both elements; when nothing was found the range is the zeroed one, so the
  // macro must test the first element before using the second.
  KelData v = KvMakeArray(2);
  v = KvWriteArray(v, 0, truth(found));
  return KvWriteArray(v, 1, WpKelRangeArray(wp, r));
}

KelData nextEntryArea(WPX* wp, int code, const KelData* a) {
  const int from = beadArg(wp, code, a[0]), to = beadArg(wp, code, a[1]);
  const std::string tag = text(a[2]);
  // An empty tag is passed as null rather than as a name; another tag first goes through
  // WpTagName.
  return KvMakeIntData(WpFindNextEntryArea(wp, from, to, tag.empty() ? nullptr : WpTagName(wp, tag.c_str()), true));
}

// ---- glossaries and evaluation --------------------------------------------------------------------

KelData glossaryInfo(WPX* wp, int, const KelData* a) {
  const std::string name = text(a[0]);
  uint32_t live = 0;
  WpGetGlossaryInfo(wp, name.c_str(), &live);
  return truth(live != 0);
}

KelData setGlossaryInfo(WPX* wp, int, const KelData* a) {
  const std::string name = text(a[0]), renamed = text(a[1]);
  const bool live = KvIntFromDataPtr(a[2]) != 0;
  // A glossary the document lacks is refused before the undo step opens.
  if (!EdFindGlossaryByName(wp, name.c_str())) WpKelAbort(19464, name.c_str(), nullptr);
  undoable(wp, "Set Glossary Info", [&] {
    if (WpSetGlossaryInfo(wp, name.c_str(), renamed.c_str(), live) == 0) WpKelAbort(19464, name.c_str(), nullptr);
  });
  return KV_NULL;
}

KelData glossaryRefs(WPX* wp, int, const KelData* a) { return WpGetKelGlossaryRefs(wp, a[0]); }

template <void (*F)(WPX*)>
KelData evaluate(WPX* wp, int code, const KelData*) {
  clearEol(wp);
  // The label is picked by code while the operation comes from F, so a further table row for this
  // template needs its own label here as well.
  undoable(wp, code == 2258 ? "Evaluate All Fields" : "Evaluate Fields", [&] { F(wp); });
  return KV_NULL;
}

struct Row {
  int code;
  WpKelHandler fn;
};
// Rows must stay in ascending order of code, because the lookup is a binary search and a misplaced
// row could be missed. Where codes share a handler, the handler tells them apart by its code
// argument.
const Row kRows[] = {
    {2021, search},
    {2022, search},
    {2045, section<WpFindNextSection>},
    {2046, section<WpFindPrevSection>},
    {2049, defineSeries},
    {2050, deleteSeries},
    {2051, xrefSources},
    {2056, formatPicture},
    {2057, pictureFormat},
    {2058, insetProperties},
    {2059, setInsetProperties},
    {2061, listSeries},
    {2063, insertInset},
    {2064, insertInset},
    {2065, insertAudio},
    {2071, insertInset},
    {2154, spellRange},
    {2163, dictionaries},
    {2164, addDictionary},
    {2165, removeDictionary},
    {2186, visibleStep},
    {2187, visibleStep},
    {2217, fieldMethod},
    {2227, unfield},
    {2228, canUnfield},
    {2229, fieldOf},
    {2230, matchingStart},
    {2231, matchingPart},
    {2232, matchingPart},
    {2233, lastVisiblePara},
    {2240, rangeOfForm},
    {2241, nextEntryArea},
    {2254, glossaryInfo},
    {2255, setGlossaryInfo},
    {2256, glossaryRefs},
    {2258, evaluate<WpEvalAllFields>},
    {2259, evaluate<WpEvalSelectedFields>},
    {2472, replaceAll},
};

}  // namespace

WpKelHandler WpKelSearchHandler(int code) {
  const Row* r = std::lower_bound(std::begin(kRows), std::end(kRows), code,
                                  [](const Row& row, int c) { return row.code < c; });
  // The search yields the first row whose code is not smaller, which may be another code's: 2060
  // stops at the row of 2061, and the comparison turns that into null. The end is tested first,
  // since it has no row to read.
  return r != std::end(kRows) && r->code == code ? r->fn : nullptr;
}
