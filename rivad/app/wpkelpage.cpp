// The page, section, column, frame and break built-ins.
#include "wpkelpage.h"

#include <algorithm>
#include <string>

#include "dsdrag.h"
#include "fmlookup.h"
#include "fmpagenum.h"
#include "fmutils.h"
#include "kvtaskmem.h"
#include "wpbead.h"
#include "wpcall.h"
#include "wpfield.h"
#include "wpinsert.h"
#include "wpkelbeads.h"
#include "wpkelget.h"
#include "wpsecn.h"
#include "wpundo.h"
#include "xlt.h"

namespace {

// Serves the page, section, column, frame and break built-ins: WpKelPageHandler finds a code in
// kRows and gives back a handler that unpacks its arguments and passes them to the layout or
// editing layer. Many of the changing handlers hold a WpKelStep, a local that names the undo step
// and lasts until the handler returns. Arguments that can be checked or converted cheaply are
// dealt with before that step is made. Page number queries first turn a location into its laid-out
// page through pageOf.
void clearEol(WPX* wp) { wp->eolRequest = wp->eolShown = 0; }
// A null text becomes an empty one, so the macro gets a string either way.
KelData str(const char* text) { return KvMakeStrData(-1, text ? text : ""); }

KelData hdrFtrInfo(WPX* wp, int, const KelData* a) { return WpKelGetHdrFtrInfo(wp, a[0]); }
KelData setHdrFtrInfo(WPX* wp, int, const KelData* a) {
  WpKelStep step(wp, "Set Hdr/Ftr Info");
  WpKelSetHdrFtrInfo(wp, a[0]);
  return KV_NULL;
}
KelData pageSetup(WPX* wp, int, const KelData* a) { return WpKelGetPageSetup(wp, a[0]); }
KelData setPageSetup(WPX* wp, int, const KelData* a) {
  // A bad index fails before the step opens, so it leaves no empty step to undo.
  WpKelSectionIndex(wp, KvArrayElement(a[0], 0));
  // The index check above is called only for its failure; its result is dropped, and
  // WpKelSetPageSetup gets the whole array, index included.
  WpKelStep step(wp, "Set Page Setup");
  WpKelSetPageSetup(wp, a[0]);
  return KV_NULL;
}
KelData columnInfo(WPX* wp, int, const KelData* a) { return WpKelGetColumnInfo(wp, a[0]); }
KelData setColumnInfo(WPX* wp, int, const KelData* a) {
  // Same early check as in setPageSetup, but here the section index is an argument of its own and
  // not element 0 of an array.
  WpKelSectionIndex(wp, a[0]);
  WpKelStep step(wp, "Set Column Info");
  WpKelSetColumnInfo(wp, a[0], a[1], a[2]);
  return KV_NULL;
}
KelData currentPageSetup(WPX* wp, int, const KelData*) { return WpKelGetCurrentPageSetup(wp); }
KelData setCurrentPageSetup(WPX* wp, int, const KelData* a) {
  WpKelSetCurrentPageSetup(wp, a[0]);
  return KV_NULL;
}
KelData currentColumnInfo(WPX* wp, int, const KelData*) { return WpKelGetCurrentColumnInfo(wp); }
KelData setCurrentColumnInfo(WPX* wp, int, const KelData* a) {
  WpKelSetCurrentColumnInfo(wp, a[0], a[1]);
  return KV_NULL;
}

// 2385: [page format, restart, restart value, separator, section format, section
// control, section value].
KelData setPageNumbering(WPX* wp, int, const KelData* a) {
  // Elements are read in the order that pageNumbering writes them, with the separator at index 3.
  const std::string separator = KvStrPtrFromArray(a[0], 3);
  WpSetCurrentPageNumbering(wp, KvIntFromArray(a[0], 0), KvBoolFromArray(a[0], 1) ? 1 : 0, KvIntFromArray(a[0], 2),
                            separator.c_str(), KvIntFromArray(a[0], 4), KvIntFromArray(a[0], 5),
                            KvIntFromArray(a[0], 6));
  return KV_NULL;
}

KelData pageNumbering(WPX* wp, int, const KelData*) {
  int pageStyle, restart, restartValue, sectStyle, sectControl, sectValue;
  // Starts as null so that the test before TaskFree holds when no separator is handed back.
  char* separator = nullptr;
  WpGetCurrentPageNumbering(wp, &pageStyle, &restart, &restartValue, &separator, &sectStyle, &sectControl,
                            &sectValue);
  KelData r = KvMakeArray(7);
  r = KvWriteArray(r, 0, KvMakeIntData(pageStyle));
  r = KvWriteArray(r, 1, KvMakeIntData(restart ? -1 : 0));
  r = KvWriteArray(r, 2, KvMakeIntData(restartValue));
  r = KvWriteArray(r, 3, str(separator));
  r = KvWriteArray(r, 4, KvMakeIntData(sectStyle));
  r = KvWriteArray(r, 5, KvMakeIntData(sectControl));
  r = KvWriteArray(r, 6, KvMakeIntData(sectValue));
  // The text is the caller's to free, in the task's memory, and only once the array has been given
  // its value.
  if (separator) TaskFree(wp->task, separator);
  return r;
}

// The page of the rect that holds a location, laid out as needed.
FmPage* pageOf(WPX* wp, KelData location) {
  WpLoc loc{};
  WpLocationFromKel(wp, location, &loc);
  // Beads outside 1 to numBeads - 1 give null here, before the layout is asked. Null also comes
  // back when no rect holds the location, so callers must test the result.
  if (loc.bead < 1 || loc.bead >= wp->numBeads) return nullptr;
  FmRect* rect = FmRectFromLocation(wp, loc);
  return rect ? rect->page : nullptr;
}

// A text the layout allocated, copied and freed.
KelData layoutText(WPX* wp, char* text) {
  // The value has to be made before the text is freed. These texts go back through FmFree, unlike
  // the separator in pageNumbering, which goes through TaskFree.
  KelData v = str(text);
  if (text) FmFree(wp, text);
  return v;
}

KelData pageNumberText(WPX* wp, int, const KelData* a) {
  FmPage* page = pageOf(wp, a[0]);
  // One text has to say "no page" here, while pageNumberParts answers three empty ones.
  if (!page) return str("???");
  return layoutText(wp, FmEvalUserSectPageNum(wp, page));
}

// 2420: [section number, separator, page number]; empty texts for a location that no
// laid-out page holds.
KelData pageNumberParts(WPX* wp, int, const KelData* a) {
  KelData r = KvMakeArray(3);
  // Filled first so that the early return, and a page without a section, still give strings in
  // each element.
  for (int i = 0; i < 3; ++i) r = KvWriteArray(r, i, str(""));
  FmPage* page = pageOf(wp, a[0]);
  if (!page) return r;
  // Section 0 means none: elements 0 and 1 then stay empty, but the page number is still filled
  // in.
  if (const int section = FmSectionForPage(wp, page)) {
    r = KvWriteArray(r, 0, layoutText(wp, FmEvalUserSectNum(wp, section)));
    const auto* s = WpBead<EdSectionBead>(wp, section);
    // The separator is a fixed-size field that may be full with no terminator, so its length is
    // bounded by the field's size and passed along instead of -1.
    r = KvWriteArray(r, 1, KvMakeStrData(int(strnlen(s->sectPageSep, sizeof s->sectPageSep)), s->sectPageSep));
  }
  return KvWriteArray(r, 2, layoutText(wp, FmEvalUserPageNum(wp, page)));
}

// 2418: a section bead made from its array, at a location (the selection's start for
// a bead index of 0 or less).
KelData insertSection(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  WpLoc loc{};
  WpLocationFromKel(wp, a[1], &loc);
  // Tested before the bead is built, so this abort has no bead to free.
  if (loc.bead >= wp->numBeads) WpKelAbort(19486, "WP_INSERT_SECTION@", nullptr);
  EdBead* bead = WpBeadFromKel(wp, a[0]);
  if (!bead || bead->beadClass != ED_SECTION) {
    // A bead of another class is freed before the abort, which does not return. The class test is
    // also what makes the cast to EdSectionBead below valid.
    if (bead) EdFreeBead(wp, bead);
    WpKelAbort(4135, "WP_INSERT_SECTION@", XLT("Not a section"));
  }
  if (loc.bead <= 0) loc = wp->selStart;
  return KvMakeIntData(WpInsertSectionBead(wp, static_cast<EdSectionBead*>(bead), &loc));
}

KelData insertPageBreak(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  // Zeroed as a whole, so fields other than kind reach WpInsertPageBreak as 0.
  EdPageBreakBead model{};
  model.kind = KvIntFromDataPtr(a[0]);
  return KvMakeIntData(WpInsertPageBreak(wp, &model));
}

KelData insertColumnBreak(WPX* wp, int, const KelData*) {
  clearEol(wp);
  return KvMakeIntData(WpInsertColumnBreak(wp));
}

KelData insertFootnote(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  // Read before the step is made, so an argument of the wrong kind leaves no empty step; the frame
  // position and width below follow the same order.
  const std::string method = KvStrPtrFromDataPtr(a[0]);
  WpKelStep step(wp, "Insert Footnote");
  WpInsertFootnote(wp, method.c_str());
  return KV_NULL;
}

KelData newFrame(WPX* wp, int, const KelData*) {
  WpStartNewFrame(wp);
  return KV_NULL;
}

KelData applyFrame(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  WpKelStep step(wp, "Insert Frame");
  WpKelInsertFrame(wp, a[0]);
  return KV_NULL;
}

KelData formatFrame(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  WpKelStep step(wp, "Format Frame");
  WpKelFormatFrame(wp, a[0]);
  return KV_NULL;
}

KelData frameInfo(WPX* wp, int, const KelData*) { return WpKelGetFrameInfo(wp); }

KelData setFrameLeft(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  const int32_t position = KvIntFromDataPtr(a[0]);
  WpKelStep step(wp, "Set Frame Left");
  WpSetFrameX(wp, 0, 0, position);
  return KV_NULL;
}

KelData setFrameWidth(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  const int32_t width = KvIntFromDataPtr(a[0]);
  WpKelStep step(wp, "Set Frame Width");
  WpSetFrameWidth(wp, width);
  return KV_NULL;
}

// This type and its table share their names with those of the object built-ins; the unnamed
// namespace keeps the two sets apart.
struct Row {
  int code;
  WpKelHandler fn;
};
// Ascending by code when read along each line and then down, as the search in WpKelPageHandler
// needs. A new code goes in its numeric place, not at the end.
const Row kRows[] = {
    {2331, hdrFtrInfo},       {2332, setHdrFtrInfo},        {2333, pageSetup},         {2334, setPageSetup},
    {2335, columnInfo},       {2336, setColumnInfo},        {2337, newFrame},          {2338, applyFrame},
    {2339, formatFrame},      {2340, frameInfo},            {2341, insertPageBreak},   {2342, insertColumnBreak},
    {2343, insertFootnote},   {2379, setFrameLeft},         {2380, setFrameWidth},     {2385, setPageNumbering},
    {2386, pageNumbering},    {2418, insertSection},        {2419, pageNumberText},    {2420, pageNumberParts},
    {2466, currentPageSetup}, {2467, setCurrentPageSetup},  {2468, currentColumnInfo}, {2469, setCurrentColumnInfo},
};

}  // namespace

WpKelHandler WpKelPageHandler(int code) {
  const Row* r = std::lower_bound(std::begin(kRows), std::end(kRows), code,
                                  [](const Row& row, int c) { return row.code < c; });
  // The search stops at the first code not below the one asked for: 2344 lands on 2379, differs,
  // and gives null. The end test comes first because a code above 2469 has no row to read.
  return r != std::end(kRows) && r->code == code ? r->fn : nullptr;
}
