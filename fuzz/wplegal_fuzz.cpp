// Fuzz target of the Dedir editing core: every document the reader accepts goes
// through the structure check with repair and the legality check, then a fixed
// series of edits (sections, rows made, split, merged, swapped and removed, cells
// locked, paragraphs joined and restyled, unused styles deleted, the selection kept
// in markers). An edit may end with an internal error, as its command would; a
// document that was legal must stay legal, and nothing may crash.
// Built as a libFuzzer target with KV_FUZZ, and otherwise linked with the replay
// program over the reader's fixtures.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ofruntime.h"
#include "wpapp.h"
#include "wpassert.h"
#include "wpbead.h"
#include "wpmarks.h"
#include "wpnav.h"
#include "wpinstance.h"
#include "wppara.h"
#include "wpput.h"
#include "wpread.h"
#include "wpsecn.h"
#include "wptable.h"
#include "wpundo.h"
#include "wputils.h"

namespace {

void selectFlow(WPX* wp) {
  int last = EdTrySearchBackForBeadType(wp, wp->flowEnd, ED_PARAGRAPH, wp->flowStart);
  wp->selStart = {wp->flowStart + 1, 0};
  wp->selEnd = last ? WpLoc{last, 1} : wp->selStart;
  wp->selColumns = 0;
}

void tableEdits(WPX* wp) {
  int row = EdTrySearchForBeadType(wp, wp->flowStart, ED_ROW_START, wp->flowEnd);
  if (!row) return;
  int cells = WpNumCellsInRow(wp, row);
  int first, last;
  WpFindNthCellBeads(wp, row, cells - 1, &first, &last);
  if (cells >= 2) {
    WpSplitRow(wp, first, nullptr, true);
    WpMergeRow(wp, row);
    int a, b, unused;
    WpFindNthCellBeads(wp, row, 0, &a, &unused);
    WpFindNthCellBeads(wp, row, cells - 1, &b, &unused);
    WpSwapCells(wp, a, 1, b, 1);
  }
  wp->selStart = {row + 1, 0};
  wp->selEnd = {WpLastCellOfRow(wp, row), 0};
  WpLockCells(wp, true);
  WpSetRowIndent(wp, row, row, 360);
}

// The first paragraph of the flow outside rows and fields, made a row and back.
void rowRoundTrip(WPX* wp) {
  for (int p = wp->flowStart; (p = EdTrySearchForBeadType(wp, p + 1, ED_PARAGRAPH, wp->flowEnd));) {
    WpRange r;
    if (!WpFindRangeOfPara(wp, p, &r) || r.start.bead <= wp->flowStart) continue;
    bool plain = true;
    for (int i = r.start.bead; i <= p && plain; ++i)
      plain = !EdInTable(wp->beads[i]) && WpClassOf(wp, i) != ED_ROW_START && EdFieldLevel(wp->beads[i]) == 0 &&
              WpClassOf(wp, i) != ED_FIELD_START && WpClassOf(wp, i) != ED_FIELD_END;
    if (!plain) continue;
    int made = WpMakeRow(wp, r, ' ', 6000);
    WpRemoveRow(wp, made, " ");
    return;
  }
}

void edit(WPX* wp) {
  WpUpdateHdrFtrInheritance(wp, 0);
  selectFlow(wp);
  WpPreserveCurrentSelection(wp, "fuzz");
  tableEdits(wp);
  rowRoundTrip(wp);
  selectFlow(wp);
  WpSetParaStyleFromName(wp, "", false);
  WpJoin(wp);
  WpDeleteUnusedStyles(wp);
  WpRestoreCurrentSelection(wp, "fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Undo keeps its log in a temporary file of the host's.
  KvServeHostTempFiles();
  WPX* wp = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  if (WpReadDocBuffer(wp, &info, std::string(reinterpret_cast<const char*>(data), size).c_str()) == 0) {
    wp->undoRecording = true;
    bool sound = WpVerifyDocumentStructure(wp, true) == 0;
    bool legal = sound && WpFuzzLegalityReport(wp).empty();
    if (sound) {
      try {
        edit(wp);
      } catch (const WpAssertion&) {
        legal = false;  // the command ended part way, as it would in the task
      }
      std::string after = WpFuzzLegalityReport(wp);
      if (legal && !after.empty()) {
        std::fprintf(stderr, "a legal document is no longer legal after the edits:\n%s", after.c_str());
        std::abort();
      }
    }
  }
  WpFuzzFreeInstance(wp);
  return 0;
}
