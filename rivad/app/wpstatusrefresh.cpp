// The status of the cursor as the status line shows it: the record, its refresh
// through "WP_STATUS_LINE@" and that function's native form.
#include <algorithm>
#include <cstring>
#include <string>

#include "dsmain.h"
#include "fmlookup.h"
#include "kvmodules.h"
#include "kvmsgcat.h"
#include "kvsched.h"
#include "kvtaskmem.h"
#include "kvtasks.h"
#include "wpinset.h"
#include "wpmain.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wppara.h"
#include "wpstatus.h"
#include "wptable.h"
#include "wpwords.h"
#include "xlt.h"

namespace {

// Usable beads run from 1 to numBeads - 1. Index 0, which stands for no cursor, and anything out
// of range give null, so callers test the pointer instead of the index.
EdBead* beadAt(WPX* wp, int bead) { return bead > 0 && bead < wp->numBeads ? wp->beads[bead] : nullptr; }

// Both end beads count as part of the flow.
bool inMainFlow(WPX* wp, int bead) { return bead >= wp->flowStart && bead <= wp->flowEnd; }

// Outside the main flow: a footnote when, going on from the bead, a footnote's end
// comes before a header's or footer's end.
void noteOrHeader(WPX* wp, int bead, bool* footnote, bool* hdrftr) {
  *footnote = *hdrftr = false;
  if (inMainFlow(wp, bead)) return;
  // The first end bead met decides. If the scan runs off the last bead without meeting either
  // class, both flags stay false.
  for (int b = bead; b < wp->numBeads; ++b) {
    const int c = wp->beads[b]->beadClass;
    if (c == ED_FOOTNOTE_END) return void(*footnote = true);
    if (c == ED_HDRFTR_END) return void(*hdrftr = true);
  }
}

// The field text of the cursor (word 11), or null.
char* fieldTextOf(WPX* wp) {
  const bool selection = wp->selStart.bead != wp->selEnd.bead || wp->selStart.offset != wp->selEnd.offset;
  const int b = wp->selStart.bead;
  EdBead* bead = beadAt(wp, b);
  EdBead* before = beadAt(wp, b - 1);
  if (!bead) return nullptr;
  const bool onStart = bead->beadClass == ED_FIELD_START;
  // The bead and the one before it must both carry a field level. A bead that is itself a field
  // start is left to the onStart cases.
  const bool inside = !onStart && EdFieldLevel(bead) && before && EdFieldLevel(before);
  int relation = 0;
  // 1 is a caret at a field's start and 2 a caret inside one; 3 and 4 are the same places with a
  // selection. The number picks the prefix below: " Before " for 1, nothing for 3, " In " for 2
  // and 4.
  if (!selection) relation = onStart ? 1 : inside ? 2 : 0;
  else relation = onStart ? 3 : inside ? 4 : 0;
  if (!relation) return nullptr;
  int start = onStart ? b : EdSearchBackForFieldStart(wp, b);
  // Climbs from a nested field to the outermost one, so the whole outer field is shown. The break
  // on a search that finds nothing or does not move back keeps the loop finite.
  while (start > 0 && EdFieldLevel(wp->beads[start]) >= 2) {
    const int outer = EdSearchBackForFieldStart(wp, start - 1);
    if (outer <= 0 || outer >= start) break;
    start = outer;
  }
  if (start <= 0) return nullptr;
  const int end = WpGetFieldEnd(wp, start);
  if (end <= start) return nullptr;
  const std::string text = edGetRawText(wp, WpRange{{start, 0}, {end, 0}}, false, false);
  const char* tag = "WP status line (short string please)";
  const std::string prefix = relation == 1 ? XLT2(tag, " Before ") : relation == 3 ? "" : XLT2(tag, " In ");
  const std::string shown = prefix + "{" + text + "}";
  // The copy comes from the task's memory, and the status record that receives it owns it until
  // WpFreeStatus. A failed allocation returns null, the same as no field.
  auto* copy = static_cast<char*>(TaskAlloc(wp->task, shown.size() + 1));
  if (copy) std::memcpy(copy, shown.c_str(), shown.size() + 1);
  return copy;
}

}  // namespace

// The record is cleared without freeing what it held, so it must not own a field text on entry.
// Afterwards it does own one, and the caller either passes it to WpFreeStatus or keeps it as the
// last status.
void WpGetStatus(WPX* wp, WpStatus* s) {
  std::memset(s, 0, sizeof *s);
  const WpAppState& a = WpAppOf(wp);
  const WpLoc cursor = wp->selStart;
  const int page = cursor.bead ? FmQuickPageFromLocation(wp, cursor) : -1;
  // Pages count from 1 for the reader: index 2 shows as 3, and 0 means that no page was found.
  s->w[WP_ST_PAGENUM] = page >= 0 ? page + 1 : 0;
  s->w[WP_ST_PAGECOUNT] = wp->numPages;
  s->w[WP_ST_COLCOUNT] = wp->selColumns;
  // The line's place from the top of its page.
  const FmLine* line = cursor.bead ? FmQuickLineFromLocation(wp, cursor) : nullptr;
  // Line positions run on through the pages, so the page's own top is taken off: a line at 1500 on
  // a page starting at 1100 gives 400.
  if (line) s->w[WP_ST_VERTICALPOSITION] = line->y - (page >= 0 && page < wp->numPages ? wp->pages[page].y : 0);
  if (page >= 0 && page < wp->numPages) s->w[WP_ST_PAGEHEIGHT] = wp->pages[page].pageHeight;
  // The equation editor tells the size of the equation at the cursor instead: the
  // one gob its whole pile is drawn as.
  const bool equationTask = a.eqnEditor || a.taskMode == WP_MODE_EQ;
  if (equationTask && line && beadAt(wp, cursor.bead) && wp->beads[cursor.bead]->beadClass == ED_EQUATION)
    for (int g = 0; g < line->numGobs; ++g)
      if (line->gobs[g].eqnCode == -1 && line->gobs[g].start.bead == cursor.bead) {
        s->w[WP_ST_VERTICALPOSITION] = line->gobs[g].width;
        s->w[WP_ST_PAGEHEIGHT] = line->gobs[g].height;
        break;
      }
  bool footnote = false, hdrftr = false;
  if (cursor.bead) noteOrHeader(wp, cursor.bead, &footnote, &hdrftr);
  s->w[WP_ST_INFOOTNOTE] = footnote;
  s->w[WP_ST_INHDRFTR] = hdrftr;
  if (beadAt(wp, cursor.bead)) {
    s->w[WP_ST_INFRAME] = WpCursorInFrame(wp, cursor.bead) ? 1 : 0;
    s->w[WP_ST_INTABLE] = WpBeadInCell(wp, cursor.bead) ? 1 : 0;
    const int heading = WpBeadInRealHeadingRow(wp, cursor.bead);
    const bool selection = cursor.bead != wp->selEnd.bead || cursor.offset != wp->selEnd.offset;
    // A selection counts as in a heading only when both its ends lie in heading rows with the same
    // first heading row. A caret needs just its own row.
    if (!selection || !beadAt(wp, wp->selEnd.bead))
      s->w[WP_ST_INHEADING] = heading ? 1 : 0;
    else
      s->w[WP_ST_INHEADING] = heading && WpBeadInRealHeadingRow(wp, wp->selEnd.bead) &&
                              WpGetFirstHeadingRow(wp, cursor.bead) == WpGetFirstHeadingRow(wp, wp->selEnd.bead);
  }
  s->w[WP_ST_FIELDMETHOD] = reinterpret_cast<intptr_t>(fieldTextOf(wp));
  s->w[WP_ST_OVERTYPEMODE] = wp->overtype;
  s->w[WP_ST_MACROEDITING] = a.macroEditor || a.taskMode == WP_MODE_ME;
  s->w[WP_ST_EQUATIONEDITING] = a.eqnEditor || a.taskMode == WP_MODE_EQ;
  s->w[WP_ST_HELPMODE] = a.helpMode;
  // Paragraphs of the main flow, counted from 1 up to the cursor's.
  int count = 0, number = 0;
  for (int b = std::max(wp->flowStart, 1); b <= wp->flowEnd && b < wp->numBeads; ++b)
    count += wp->beads[b]->beadClass == ED_PARAGRAPH;
  // The cursor at the flow's end belongs to the last paragraph.
  const int para = count && beadAt(wp, cursor.bead) && inMainFlow(wp, cursor.bead)
                       ? WpFindVerySafeParaBeadOfPara(wp, cursor.bead)
                       : 0;
  // With paragraph beads at 3, 7 and 12 and the cursor in the one at 7, this gives 2 of 3. Outside
  // the main flow para is 0 and the number stays 0.
  for (int b = std::max(wp->flowStart, 1); para && b <= para; ++b) number += wp->beads[b]->beadClass == ED_PARAGRAPH;
  s->w[WP_ST_PARANUM] = number;
  s->w[WP_ST_PARACOUNT] = count;
  s->w[WP_ST_READONLY] = a.readOnly;
  s->w[WP_ST_VIEWONLY] = wp->viewOnly;
  // The display's zoom comes first, then the document's own, then 100.
  s->w[WP_ST_ZOOMFACTOR] = wp->display ? wp->display->zoom : wp->zoom ? wp->zoom : 100;
  s->w[WP_ST_MODIFIED] = wp->modified;
  s->w[WP_ST_HTMLEDITING] = wp->htmlMode != 0 || a.htmlEditor;
  s->w[WP_ST_WINDOWLESS] = !wp->taskInstance;
}

// An array as first argument is formatted as the status record; otherwise a record is built for
// the running task's instance. With neither, the result is an empty string, still with status 0.
int WpKelStatusLine(uintptr_t args, const void*) {
  KelData given = KvIsArray(args) && KvArraySize(args) > 0 ? KvArrayElement(args, 0) : KV_NULL;
  std::string text;
  if (KvIsArray(given)) {
    text = WpStatusText(given);
  } else if (auto* wp = static_cast<WPX*>(KvGetTaskWPXData(THIMpid())); wp && wp->magic == WPX_MAGIC) {
    WpStatus s;
    WpGetStatus(wp, &s);
    KelData data = WpStatusToData(&s);
    text = WpStatusText(data);
    KvFreeData(data);
    WpFreeStatus(wp, &s);
  }
  KelRetData = KvMakeStrData(int(text.size()), text.c_str());
  return 0;
}

void WpRefreshStatusLine(WPX* wp) {
  WpUiNotes& n = WpUiNotesOf(wp);
  if (wp->remoteClient || n.userStatusMsg || n.tempStatusMsg || wp->formMode || wp->htmlMode) return;
  WpStatus s;
  WpGetStatus(wp, &s);
  // An unchanged status costs no macro call. The fresh record is freed here because it is not
  // kept.
  if (n.lastStatusKept && wpCompareStatus(wp, &s, &n.lastStatus) == 0) {
    WpFreeStatus(wp, &s);
    return;
  }
  WpFreeStatus(wp, &n.lastStatus);
  // The plain copy hands the field text over to lastStatus, so s is not freed on this path.
  n.lastStatus = s;
  n.lastStatusKept = true;
  KelData arg = WpStatusToData(&s), result = KV_NULL;
  const int status = WpCallMacroByName(wp, "WP_STATUS_LINE@", &arg, 1, &result);
  KvFreeData(arg);
  std::string text;
  // When the macro fails, the message of its status code takes the place of the text. A result
  // that is not a string leaves the line empty.
  if (status == 0) {
    if (KvIsString(result)) text = KvStrPtrFromDataPtr(result);
  } else if (const char* message = KvGetStr(status)) {
    text = message;
  }
  KvFreeData(result);
  if (text.size() > size_t(WP_STATUS_LINE_MAX)) text.resize(size_t(WP_STATUS_LINE_MAX));
  WpSetStatusLine(wp, text.c_str());
}

// Keeping the present status as the last one shown makes the next WpRefreshStatusLine find nothing
// changed, so the note stays until the status itself changes.
void WpShowStatusNote(WPX* wp, const char* text) {
  WpUiNotes& n = WpUiNotesOf(wp);
  if (wp->remoteClient || n.userStatusMsg || n.tempStatusMsg) return;
  // The status now shown is the one the note stands for.
  WpStatus s;
  WpGetStatus(wp, &s);
  WpFreeStatus(wp, &n.lastStatus);
  n.lastStatus = s;
  n.lastStatusKept = true;
  WpSetStatusLine(wp, text);
}
