// The printing, mail-merge and remote-client built-ins. Each merge step that
// changes the document is its own undo step, closed before a failure is raised.
#include "wpkelprt.h"

#include <algorithm>
#include <string>

#include "dsprint.h"
#include "dsremote.h"
#include "dswindow.h"
#include "fmrefs.h"
#include "wpcall.h"
#include "wpkelcell.h"
#include "wpmain.h"
#include "wpmarks.h"
#include "wpmerge.h"
#include "wptable.h"
#include "wpundo.h"
#include "xlt.h"

namespace {

const char kMergeGlossary[] = "Merge$";

int integer(KelData v) { return KvIsNullWord(v) ? 0 : KvIntFromDataPtr(v); }
const char* orNull(const char* s) { return s && *s ? s : nullptr; }

void clearEol(WPX* wp) { wp->eolRequest = wp->eolShown = 0; }

// A device of other metrics lays the whole document out again.
KelData setPrintDevice(WPX* wp, int, const KelData* a) {
  const char* name = KvIsString(a[0]) ? KvStrPtrFromDataPtr(a[0]) : "";
  WpAppState& app = WpAppOf(wp);
  const int before = app.printDevice;
  app.printDevice = WpSetPrintDevice(wp, name, nullptr);
  app.printDeviceName = name ? name : "";
  if (app.printDevice != before && wp->numBeads > 1) FmBeadsChanged(wp, 1, wp->numBeads - 1);
  return KV_NULL;
}

KelData print(WPX* wp, int, const KelData* a) { return WpKelPrint(wp, a[0]); }

// The tag count of the running merge: the tags still in the document, or fewer when
// the macro asks for fewer (a count from a macro never walks past the last tag).
int tagCount(WPX* wp, KelData given) {
  int n = 0;
  for (char name[32];; ++n) {
    wpSetMergeTagName(wp, n + 1, name);
    if (!WpGetNamedMark(wp, name)) break;
  }
  return KvIsNullWord(given) ? n : std::clamp(KvIntFromDataPtr(given), 0, n);
}

// The table row of record n (1-based) of the merge data, 0 when there is none.
int recordRow(WPX* wp, int n) {
  int row = n >= 1 ? wpGetMergeHeaderRow(wp, kMergeGlossary) : 0;
  for (int i = 0; row && i < n; ++i) row = WpFindNextRowInTable(wp, row);
  return row;
}

KelData mergeInit(WPX* wp, int, const KelData* a) {
  const char* given = KvIsString(a[0]) ? KvStrPtrFromDataPtr(a[0]) : "";
  const std::string path = given ? given : "";
  int tags = 0, firstRow = 0;
  WpUndoStart(wp, XLT("intialize merge"));
  const int status = WpMergeInit(wp, path.c_str(), &tags, &firstRow);
  WpUndoEnd(wp, XLT("intialize merge"));
  if (status != 0) {
    const std::string message = wp->errorText, detail = *wp->errorContext ? wp->errorContext : path;
    WpKelAbort(status, orNull(detail.c_str()), orNull(message.c_str()));
  }
  const int header = wpGetMergeHeaderRow(wp, kMergeGlossary);
  KelData v = KvMakeArray(2);
  v = KvWriteArray(v, 0, KvMakeIntData(tags));
  return KvWriteArray(v, 1, KvMakeIntData(header ? WpNumCellsInRow(wp, header + 1) : 0));
}

KelData mergeNumRecords(WPX* wp, int, const KelData*) { return KvMakeIntData(WpMergeNumRecords(wp)); }

KelData mergeRecordNum(WPX* wp, int, const KelData* a) {
  WpUndoStart(wp, XLT("merge record"));
  const bool found = WpMergeRecordNum(wp, tagCount(wp, a[1]), integer(a[0]));
  WpUndoEnd(wp, XLT("merge record"));
  return KvMakeIntData(found ? -1 : 0);
}

KelData mergeOneRecord(WPX* wp, int, const KelData* a) {
  int row = recordRow(wp, integer(a[0]));
  const int tags = tagCount(wp, a[1]);
  WpUndoStart(wp, XLT("merge record"));
  const int status = row ? WpMergeOneRecord(wp, tags, &row) : 0;
  WpUndoEnd(wp, XLT("merge record"));
  return KvMakeIntData(status);
}

KelData mergeTerminate(WPX* wp, int, const KelData* a) {
  const int tags = tagCount(wp, a[0]);
  WpUndoStart(wp, XLT("terminate merge"));
  WpMergeTerminate(wp, tags);
  WpUndoEnd(wp, XLT("terminate merge"));
  return KV_NULL;
}

// The remote client's values: a number (or none) where one is wanted, else the
// request is answered with "Invalid argument" and the task serves on.
int number(KelData v) {
  if (!KvIsNullWord(v) && !KvIsNumber(v)) WpKelStrAbort(4135, XLT("Invalid argument"), nullptr);
  return integer(v);
}

KelData fetchPage(WPX* wp, int, const KelData* a) {
  return WpJavaFetchPage(wp, number(a[0]), number(a[1]), number(a[2]));
}

KelData lineOfLocation(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  WpLoc loc{};
  if (KvIsArray(a[0])) {
    for (int i = 0; i < 2; ++i) number(KvArrayElement(a[0], i));
    WpLocationFromKel(wp, a[0], &loc);
  }
  return WpJavaLineOfLoc(wp, loc);
}

KelData pageWidthZoom(WPX* wp, int, const KelData*) { return KvMakeIntData(DsGetPageWidthZoomFactor(wp)); }
KelData fullPageZoom(WPX* wp, int, const KelData*) { return KvMakeIntData(DsGetFullPageZoomFactor(wp)); }

struct Row {
  int code;
  WpKelHandler fn;
};
const Row kRows[] = {
    {2264, setPrintDevice}, {2378, print},          {2453, mergeInit},     {2454, mergeOneRecord},
    {2455, mergeTerminate}, {2456, mergeRecordNum}, {2457, mergeNumRecords}, {2510, fetchPage},
    {2511, lineOfLocation}, {2521, pageWidthZoom},  {2522, fullPageZoom},
};

}  // namespace

WpKelHandler WpKelPrintHandler(int code) {
  const Row* r = std::lower_bound(std::begin(kRows), std::end(kRows), code,
                                  [](const Row& row, int c) { return row.code < c; });
  return r != std::end(kRows) && r->code == code ? r->fn : nullptr;
}
