// The second built-in switch.
#include "wpkel2.h"

#include <cstring>
#include <string>
#include <vector>

#include "kvtaskmem.h"
#include "fmlookup.h"
#include "fmrefs.h"
#include "fmutils.h"
#include "wpapp.h"
#include "wpapply.h"
#include "wpbead.h"
#include "wpborder.h"
#include "wpcompare.h"
#include "wpkelabort.h"
#include "wpkelbead.h"
#include "wpnotice.h"
#include "wplegal.h"
#include "wpmatch.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wpselect.h"
#include "wptable.h"
#include "wpundo.h"
#include "wputils.h"

namespace {

// [width, height] of the frame at the cursor as laid out (the frame of the paragraph
// at or after the selection's start); null when there is no frame or no size.
KelData actualFrameSize(WPX* wp) {
  int32_t width = 0, height = 0;
  if (!FmActualFrameSize(wp, wp->selStart.bead, &width, &height)) return KV_NULL;
  // KvWriteArray returns the array to go on with, so its result must replace the earlier handle
  // after each write.
  KelData size = KvMakeArray(2);
  size = KvWriteArray(size, 0, KvMakeIntData(width));
  return KvWriteArray(size, 1, KvMakeIntData(height));
}

// The default applies to a null argument alone; an explicit 0 is passed on as 0.
int intArg(KelData a, int absent) { return KvIsNullWord(a) ? absent : KvIntFromDataPtr(a); }
std::string textArg(KelData a) {
  const char* s = KvIsNullWord(a) ? nullptr : KvStrPtrFromDataPtr(a);
  return s ? s : "";
}

// Gathers the selections up front, so the callers' edits run over a fixed list. A selection made
// backwards is turned round, and one that cannot be read is left out.
std::vector<WpRange> selectedRanges(WPX* wp) {
  std::vector<WpRange> out;
  const int n = WpNumSelections(wp, 0);
  for (int k = 0; k < n; ++k) {
    WpRange r;
    if (!WpGetSelection(wp, k, &r)) continue;
    if (WpLocLessThanLoc(wp, r.end, r.start)) std::swap(r.start, r.end);
    out.push_back(r);
  }
  return out;
}

// Codes 2360 to 2362: the indent of every paragraph of the selected ranges.
void setParaIndent(WPX* wp, int code, int32_t value) {
  WpUndoStart(wp, "Indents");
  for (const WpRange& r : selectedRanges(wp)) {
    const int last = WpFindLastParaInRange(wp, r);
    // The range may begin inside text, so the first bead need not be a paragraph; the class test
    // skips it and the search moves to the next paragraph mark. The limit last + 1 lets the search
    // reach last itself, and 0 from the search ends the loop.
    for (int p = r.start.bead; p && p <= last; p = EdTrySearchForBeadType(wp, p + 1, ED_PARAGRAPH, last + 1)) {
      if (WpClassOf(wp, p) != ED_PARAGRAPH) continue;
      WpParaAttrs resolved;
      // The effective values, with whatever the paragraph inherits, are needed below; its own
      // record may hold no indent at all.
      WpResolveParaAttrs(wp, &resolved, p);
      // The change is made in a copy that is then put in place of the bead, all inside the undo
      // step opened above.
      auto* copy = static_cast<EdParagraphBead*>(WpCopyBeadForChange(wp, p));
      WpParaGroup& g = copy->attrs->para;
      if (code == 2360) {
        g.v.firstIndent = value;
        // The mask bit marks the value as the paragraph's own; without it the number in the record
        // would not count.
        g.paraMask |= WP_PM_FIRSTINDENT;
      } else if (code == 2362) {
        g.v.rightIndent = value;
        g.paraMask |= WP_PM_RIGHTINDENT;
      } else {
        // Moving the left edge carries the first line along, so its distance from the left indent
        // stays. With first 720, left 360 and a new left of 1440, the first line goes to 720 +
        // 1440 - 360 = 1800, still 360 further in.
        g.v.firstIndent = resolved.firstIndent + value - resolved.leftIndent;
        g.v.leftIndent = value;
        g.paraMask |= WP_PM_FIRSTINDENT | WP_PM_LEFTINDENT;
      }
      edReplaceBead(wp, p, copy);
    }
  }
  WpUndoEnd(wp, "Indents");
}

// Codes 2363 to 2365: a measure of every section governing the selection.
void setSectionMeasure(WPX* wp, int code, int32_t value) {
  WpRange sel{wp->selStart, wp->selEnd};
  if (WpLocLessThanLoc(wp, sel.end, sel.start)) std::swap(sel.start, sel.end);
  WpUndoStart(wp, "SectionMargins");
  // A section bead stands at or after the beads it governs, so the next section is looked up from
  // the bead behind it. For a selection from 10 to 50 with sections at 30 and 80, both are
  // changed: 30, then 80 found from 31, and 81 ends the loop.
  for (int b = sel.start.bead; b && b <= sel.end.bead;) {
    const int s = EdGetSectionOfBead(wp, b);
    if (!s) break;
    auto* copy = static_cast<EdSectionBead*>(edCopyBead(wp, wp->beads[s]));
    (code == 2363 ? copy->gutterWidth : code == 2364 ? copy->leftMargin : copy->rightMargin) = value;
    edReplaceBead(wp, s, copy);
    b = s + 1;
  }
  WpUndoEnd(wp, "SectionMargins");
}

// What is typed at a plain cursor takes the new paragraph settings.
void refreshTypingAtCursor(WPX* wp) {
  // Both the bead and the offset must agree; with text selected there is no insertion point to
  // refresh.
  if (wp->selStart.bead != wp->selEnd.bead || wp->selStart.offset != wp->selEnd.offset) return;
  WpUpdateTypingAttrs(wp, -1);
  WpUpdateTypingAttrs(wp, 1);
}

// Runs the callback over the selected ranges inside one undo step. Returning false stops at that
// range, but the step is still closed and the typing attributes are refreshed, so callers can
// raise an error after it returns.
template <class Each>
void eachRange(WPX* wp, const char* label, Each each) {
  WpUndoStart(wp, label);
  for (const WpRange& r : selectedRanges(wp))
    if (!each(r)) break;
  WpUndoEnd(wp, label);
  refreshTypingAtCursor(wp);
}

}  // namespace

// Walks the visible beads once. A word is counted when it ends, at a tab, a space, a paragraph
// mark or the end of the range. "ab cd" and its paragraph mark give 4 characters, 2 words, 1 space
// and 1 paragraph; an empty paragraph after it adds nothing.
void WpCountThings(WPX* wp, WpRange range, int* chars, int* words, int* spaces, int* tabs, int* paras, int* lines) {
  *chars = *words = *spaces = *tabs = *paras = *lines = 0;
  // Starting with true lets the first paragraph mark count even when the range holds no text
  // before it.
  bool paraHasText = true, inWord = false;
  for (int b = range.start.bead; b && b <= range.end.bead && b < wp->numBeads; b = WpNextVisibleBead(wp, b)) {
    const int c = WpClassOf(wp, b);
    if (c == ED_TEXT) {
      paraHasText = true;
      const char* t = EdBeadText(WpBead<EdTextBead>(wp, b));
      // The start offset applies to the first bead only; the end offset below is exclusive and
      // applies to the last.
      const int from = b == range.start.bead ? range.start.offset : 0;
      for (int i = from; t[i]; ++i) {
        if (b == range.end.bead && i >= range.end.offset) break;
        // Read as unsigned, because 160, the no-break space, would come out negative from a signed
        // char and miss its test.
        const int ch = static_cast<unsigned char>(t[i]);
        if (ch == '\t') {
          *words += inWord;
          ++*tabs;
          inWord = false;
        } else if (ch == '\n' || ch == ' ' || ch == 160) {
          *words += inWord;
          ++*spaces;
          inWord = false;
        } else {
          ++*chars;
          inWord = true;
        }
      }
    } else if (c == ED_PARAGRAPH) {
      *paras += paraHasText;
      // Text must follow before another paragraph mark counts.
      paraHasText = false;
      *words += inWord;
      inWord = false;
    }
  }
  *words += inWord;
  *lines = FmCountLinesInRange(wp, range.start, range.end);
}

KelData WpKelDoIt2(WPX* wp, int code, KelData a1, KelData a2, KelData a3, KelData a4, KelData) {
  switch (code) {
    case 2220: {
      WpUndoStart(wp, "Write Change Bars");
      const int status = WpChangeBarsWrite(wp, textArg(a1).c_str(), intArg(a2, 1), intArg(a3, 0) != 0);
      // The undo step is closed before the abort, which does not return and would leave the step
      // open.
      WpUndoEnd(wp, "Write Change Bars");
      if (status) WpKelAbort(wp, status);
      return KV_NULL;
    }
    case 2221: {
      const int status = WpChangeBarsDisplay(wp, textArg(a1).c_str(), intArg(a2, 0));
      if (status) WpKelAbort(wp, status);
      return KV_NULL;
    }
    case 2222:
      WpUndoStart(wp, "Delete Change Bars");
      WpChangeBarsRemove(wp);
      WpUndoEnd(wp, "Delete Change Bars");
      return KV_NULL;
    case 2224: {
      int count = 0;
      char** lines = nullptr;
      // Kept in a variable because its characters must stay valid for the whole call; an empty
      // name is passed as null.
      const std::string report = textArg(a4);
      const int status = WpCheckDocumentLegality(wp, intArg(a1, 0), intArg(a2, 0) != 0, intArg(a3, 0),
                                                 report.empty() ? nullptr : report.c_str(), &count, &lines);
      if (status) {
        // The lines have to be released here, since the abort leaves the function.
        WpFreeLegalityLines(wp, lines);
        WpKelAbort(wp, status);
      }
      // The list is null-terminated and may be absent, which gives an empty array. Its length is
      // counted apart from count, which is returned as its own element.
      int n = 0;
      while (lines && lines[n]) ++n;
      KelData list = KvMakeArray(n);
      for (int i = 0; i < n; ++i) list = KvAddStrToArray(list, i, lines[i]);
      WpFreeLegalityLines(wp, lines);
      KelData out = KvMakeArray(2);
      out = KvWriteArray(out, 0, KvMakeIntData(count));
      return KvWriteArray(out, 1, list);
    }
    case 2356:
      return KvMakeIntData(intArg(a1, 0) + 1);
    case 2358:
      DsUnPaintCursor(wp);
      WpSetRowIndent(wp, wp->selStart.bead, wp->selEnd.bead, intArg(a1, 0));
      return KV_NULL;
    case 2359:
      DsUnPaintCursor(wp);
      WpSetTableColWidth(wp, wp->selStart.bead, wp->selEnd.bead, intArg(a1, 0), intArg(a2, 0));
      return KV_NULL;
    case 2360: case 2361: case 2362:
      DsUnPaintCursor(wp);
      setParaIndent(wp, code, intArg(a1, 0));
      // Needed because setParaIndent, unlike eachRange, does not refresh the typing attributes
      // itself.
      refreshTypingAtCursor(wp);
      return KV_NULL;
    case 2363: case 2364: case 2365:
      DsUnPaintCursor(wp);
      setSectionMeasure(wp, code, intArg(a1, 0));
      return KV_NULL;
    case 2366: {
      // The leader is cut to seven characters, and of the alignment just the first letter is
      // passed on: "right" arrives as "r".
      const std::string align = textArg(a3), leader = textArg(a4).substr(0, 7);
      int status = 0;
      eachRange(wp, "Add Tab", [&](const WpRange& r) {
        status = EdInsertTabInRange(wp, intArg(a1, 0), intArg(a2, 0), align.empty() ? nullptr : align.substr(0, 1).c_str(),
                                    leader.c_str(), r);
        // The first range that fails ends the run, and its status is raised once the undo step is
        // closed.
        return status == 0;
      });
      if (status) WpKelAbort(wp, status);
      return KV_NULL;
    }
    case 2367:
      eachRange(wp, "Move Tab", [&](const WpRange& r) {
        EdMoveTabInRange(wp, intArg(a1, 0), intArg(a2, 0), r);
        return true;
      });
      return KV_NULL;
    case 2368:
      eachRange(wp, "Delete Tab", [&](const WpRange& r) {
        EdDeleteTabInRange(wp, intArg(a1, 0), r);
        return true;
      });
      return KV_NULL;
    case 2381:
      return KvMakeIntData(WpBorderTypeFromCursor(wp));
    case 2387:
      // An empty or null argument leaves the decimal character as it was.
      if (const std::string c = textArg(a1); !c.empty()) wp->decimalChar = c[0];
      return KV_NULL;
    case 2388:
      WpUndoStart(wp, "Replace");
      EdTextReplace(wp, textArg(a1).c_str(), intArg(a2, 0) != 0);
      WpUndoEnd(wp, "Replace");
      return KV_NULL;
    case 2459: {
      // The stops go on a scratch paragraph record; null leaves the ranges without any.
      auto* scratch = static_cast<WpParaRec*>(TaskCalloc(wp->task, 1, sizeof(WpParaRec)));
      // The kind selects the paragraph branch in WpPooledAttrsFromKelTabs; any other record kind
      // but a style would be left without stops.
      scratch->h.kind = ED_PARAGRAPH;
      auto* rec = &scratch->h;
      WpPooledAttrsFromKelTabs(wp, KvIsNullWord(a1) ? KV_NULL : a1, &rec);
      // Filling in the stops can move the record, so scratch is taken again from rec. The cast
      // back relies on the header being the record's first member.
      scratch = reinterpret_cast<WpParaRec*>(rec);
      // Every range in one step; the status of the last range is the answer.
      int status = 0;
      eachRange(wp, "Set Tabs", [&](const WpRange& r) {
        status = WpSetTabsInRange(wp, WpRecTabs(scratch), scratch->numTabs, r);
        return true;
      });
      // Freed before the status is raised, because the abort does not come back.
      TaskFree(wp->task, scratch);
      if (status) WpKelAbort(wp, status);
      return KV_NULL;
    }
    case 2460:
      eachRange(wp, "Inherit Tabs", [&](const WpRange& r) {
        WpInheritTabsInRange(wp, r);
        return true;
      });
      return KV_NULL;
    case 2461:
      // Macro truth is -1, not 1.
      return KvMakeIntData(WpCellIsSelected(wp, intArg(a1, 0)) ? -1 : 0);
    case 2463:
      FmBeadsChanged(wp, 1, wp->numBeads - 1);
      return KV_NULL;
    case 2464:
      return actualFrameSize(wp);
    case 2523: {
      WpRange r{wp->selStart, wp->selEnd};
      if (WpLocLessThanLoc(wp, r.end, r.start)) std::swap(r.start, r.end);
      int v[6];
      WpCountThings(wp, r, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
      KelData out = KvMakeArray(6);
      // The elements follow the parameter order of WpCountThings: characters, words, spaces, tabs,
      // paragraphs, lines.
      for (int i = 0; i < 6; ++i) out = KvWriteArray(out, i, KvMakeIntData(v[i]));
      return out;
    }
    default:
      return KV_NULL;
  }
}
