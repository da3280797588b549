// Copies of the selection: the selected ranges are flagged with everything they
// refer to, and the flagged beads are copied in document order, so the copy reads
// as a small document of its own.
#include "wpcopy.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kvtaskmem.h"
#include "ofruntime.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpcompare.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpselect.h"
#include "wpstyle.h"
#include "wptop.h"
#include "wpundo.h"
#include "wputils.h"
#include "widefuncs.h"

namespace {

// The base name of the markers put round the selected ranges while copying.
std::string copyMarkerName(const WPX* wp) { return std::to_string(wp->nextBeadNum) + "WpDelete$$"; }

EdBead** bufferOf(WPX* wp, int which, int32_t** count) {
  if (which == WP_COPY_CLIPBOARD) {
    *count = &wp->numClipBeads;
    return wp->clipBeads;
  }
  *count = &wp->numPrimBeads;
  return wp->primBeads;
}

// The copy under construction, index 0 empty.
struct CopyBuilder {
  WPX* wp;
  std::vector<EdBead*> beads{nullptr};
  int cellCount;

  void add(EdBead* b) { beads.push_back(b); }
  // n padded cells: an empty paragraph of the top style and a cell end of width
  // 250 marked padded, the last one also last in its row.
  void padCells(int n) {
    for (int k = 0; k < n; ++k) {
      auto* para = static_cast<EdParagraphBead*>(EDBeadAlloc(wp, ED_PARAGRAPH));
      para->attrs->styleName = WpGetTopStyleName(wp);
      para->flags |= ED_IN_TABLE;
      add(para);
      auto* cell = static_cast<EdCellEndBead*>(EDBeadAlloc(wp, ED_CELL_END));
      cell->attrs->width = 250;
      cell->cellFlags = ED_CELL_PADDED | (k == n - 1 ? ED_CELL_LASTINROW : 0);
      cell->flags |= ED_IN_TABLE;
      add(cell);
    }
  }
  // Cells of the copy's current row so far (after its ROW_START).
  int cellsInOpenRow() const {
    int n = 0;
    for (size_t i = beads.size(); i-- > 1;) {
      if (beads[i]->beadClass == ED_ROW_START) break;
      n += beads[i]->beadClass == ED_CELL_END;
    }
    return n;
  }
  void copyFlaggedBead(int i) {
    EdBead* b = edCopyBead(wp, wp->beads[i]);
    b->flags &= uint16_t(~(ED_REFERENCED | ED_FLAG13));
    if (b->beadClass == ED_CELL_END) {
      bool nextFlagged = i + 1 < wp->numBeads && (wp->beads[i + 1]->flags & ED_REFERENCED);
      if (!nextFlagged) static_cast<EdCellEndBead*>(b)->cellFlags |= ED_CELL_LASTINROW;
    } else if (b->beadClass == ED_FIELD_START) {
      auto* f = static_cast<EdFieldStartBead*>(b);
      if (f->fieldType == 6 && (f->block[1] == 201 || f->block[2] == 2)) f->fieldFlags |= ED_FLD_OUTDATED;
    }
    add(b);
    if (cellCount <= 0) return;
    if (b->beadClass == ED_CELL_END && (static_cast<EdCellEndBead*>(b)->cellFlags & ED_CELL_LASTINROW)) {
      int have = cellsInOpenRow();
      if (have < cellCount) {
        static_cast<EdCellEndBead*>(b)->cellFlags &= uint8_t(~ED_CELL_LASTINROW);
        padCells(cellCount - have);
      }
    } else if (b->beadClass == ED_ROW_START) {
      bool any = false;
      for (int j = i + 1; j < wp->numBeads && !any; ++j) {
        any = wp->beads[j]->flags & ED_REFERENCED;
        if (wp->beads[j]->beadClass == ED_CELL_END &&
            (WpBead<EdCellEndBead>(wp, j)->cellFlags & ED_CELL_LASTINROW))
          break;
      }
      if (!any) padCells(cellCount);
    }
  }
};

}  // namespace

void WpClearCopyBuffer(WPX* wp, int which) {
  if (which != WP_COPY_PRIMARY && which != WP_COPY_CLIPBOARD) {
    badAssert(__FILE__, __LINE__);
    return;
  }
  int32_t* count;
  EdBead** beads = bufferOf(wp, which, &count);
  if (beads) {
    for (int i = 1; i < *count; ++i) EdFreeBead(wp, beads[i]);
    TaskFree(wp->task, beads);
  }
  (which == WP_COPY_CLIPBOARD ? wp->clipBeads : wp->primBeads) = nullptr;
  *count = 0;
}

namespace {

// The flagged beads copied in document order into the buffer that which selects
// (the flagged beads of the flow flowFirst..flowLast, when given, in the main
// flow's place); the flags are cleared.
void storeFlaggedCopy(WPX* wp, int which, int flowFirst, int flowLast, int cells) {
  CopyBuilder copy{wp, {nullptr}, cells};
  bool flowPlaced = false;
  for (int i = 1; i < wp->numBeads; ++i) {
    if (!(wp->beads[i]->flags & ED_REFERENCED)) continue;
    copy.copyFlaggedBead(i);
    if (!flowPlaced && wp->beads[i]->beadClass == ED_FLOW_START) {
      flowPlaced = true;
      for (int j = flowFirst; flowFirst && j <= flowLast; ++j) {
        if (!(wp->beads[j]->flags & ED_REFERENCED)) continue;
        if (wp->beads[j]->beadClass != ED_FOOTNOTE_START && wp->beads[j]->beadClass != ED_FOOTNOTE_END &&
            wp->beads[j]->beadClass != ED_HDRFTR_START && wp->beads[j]->beadClass != ED_HDRFTR_END)
          copy.copyFlaggedBead(j);
        wp->beads[j]->flags &= uint16_t(~ED_REFERENCED);
      }
    }
  }
  EdClearReferenceFlags(wp);
  auto* array = static_cast<EdBead**>(TaskCalloc(wp->task, copy.beads.size(), sizeof(EdBead*)));
  std::copy(copy.beads.begin(), copy.beads.end(), array);
  if (which == WP_COPY_CLIPBOARD) {
    wp->clipBeads = array;
    wp->numClipBeads = int32_t(copy.beads.size());
  } else {
    wp->primBeads = array;
    wp->numPrimBeads = int32_t(copy.beads.size());
  }
}

}  // namespace

void WpCopyNamedEntities(WPX* wp, int kind, const char* const* names) {
  WpClearCopyBuffer(wp, WP_COPY_CLIPBOARD);
  EdClearReferenceFlags(wp);
  EdSetCopyReferenceFlags(wp);
  for (int k = 0; names && names[k]; ++k) {
    int bead = 0;
    if (kind == ED_STYLE) bead = EdFindStyleByName(wp, WpStyleName(wp, names[k]));
    else if (kind == ED_COLOR) bead = EdFindColorBead(wp, WpColorName(wp, names[k]));
    else if (kind == ED_GLOSSARY_START) bead = EdFindGlossaryByName(wp, names[k]);
    if (bead <= 0) continue;
    const int last = kind == ED_GLOSSARY_START ? EdGetMatchingMarker(wp, bead) : bead;
    for (int b = bead; b && b <= last; ++b) beadIsReferenced(wp, b);
  }
  storeFlaggedCopy(wp, WP_COPY_CLIPBOARD, 0, 0, 0);
}

void WpDoCopy(WPX* wp, int which) {
  const bool modified = wp->modified, contentChanged = wp->contentChanged;
  WpClearCopyBuffer(wp, which);
  if (WpLocEqualToLoc(wp, wp->selStart, wp->selEnd) && wp->selColumns == 0) return;
  if (wp->eqnMode) return;  // equations copy themselves (EqnCopy)
  WpUndoHeldRedo held;
  WpUndoStartQuiet(wp, "Copy", &held);
  const std::string name = copyMarkerName(wp);
  const WpRange selected = {wp->selStart, wp->selEnd};
  // A cell selection is marked a row at a time: each row's range holds its selected
  // cells whole, CELL_ENDs included, which the padding of short rows counts on.
  WpSetSelectionMarkers(wp, name.c_str(), 1, 0, false, false);
  EdClearReferenceFlags(wp);
  EdSetCopyReferenceFlags(wp);
  std::vector<WpRange> ranges;
  for (WpRange r; WpGetSelectionMarkers(wp, name.c_str(), int(ranges.size()), &r);) ranges.push_back(r);
  for (const WpRange& r : ranges) EdFlagReferencesOfRange(wp, r);
  // The markers themselves are no part of the copy.
  const std::string prefix = name + ".=.";
  for (int i = 1; i < wp->numBeads; ++i)
    if (wp->beads[i]->beadClass == ED_MARKER &&
        std::strncmp(WpBead<EdMarkerBead>(wp, i)->name, prefix.c_str(), prefix.size()) == 0)
      wp->beads[i]->flags &= uint16_t(~ED_REFERENCED);
  if (wp->selColumns > 0 && !ranges.empty()) {
    int first = ranges[0].start.bead, last = ranges[0].end.bead;
    for (const WpRange& r : ranges) {
      first = std::min(first, r.start.bead);
      last = std::max(last, r.end.bead);
    }
    int rowFirst = EdTrySearchBackForBeadType(wp, first, ED_ROW_START, 0);
    int rowLast = EdTrySearchBackForBeadType(wp, last, ED_ROW_START, 0);
    for (int r = rowFirst; r && r <= rowLast; r = EdTrySearchForBeadType(wp, r + 1, ED_ROW_START, rowLast + 1))
      beadIsReferenced(wp, r);
  }
  int flowFirst = 0, flowLast = 0;
  if (!ranges.empty() && (ranges[0].start.bead < wp->flowStart || ranges[0].start.bead > wp->flowEnd)) {
    WpRange flow;
    if (WpFlowLimits(wp, ranges[0].start.bead, &flow)) {
      flowFirst = flow.start.bead;
      flowLast = flow.end.bead;
    }
  }
  if (int lastSection = EdTrySearchBackForBeadType(wp, wp->flowEnd, ED_SECTION, wp->flowStart))
    wp->beads[lastSection]->flags &= uint16_t(~ED_REFERENCED);

  storeFlaggedCopy(wp, which, flowFirst, flowLast, wp->selColumns);
  // The markers split beads at the ends of the ranges: a plain selection is
  // taken back from them, so that it covers the same material.
  WpRange r;
  if (wp->selColumns == 0 && ranges.size() == 1 && WpGetSelectionMarkersEngine(wp, name.c_str(), 0, true, &r)) {
    const bool backwards = WpLocLessThanLoc(wp, selected.end, selected.start);
    wp->selStart = backwards ? r.end : r.start;
    wp->selEnd = backwards ? r.start : r.end;
  } else {
    wp->selStart = selected.start;
    wp->selEnd = selected.end;
  }
  WpDeleteSelectionMarkers(wp, name.c_str());
  // A copy leaves the document as it was: the text the markers split is one bead
  // again, which the lines lay out as before.
  if (wp->selColumns == 0) {
    const auto [from, to] = std::minmax(wp->selStart.bead, wp->selEnd.bead);
    WpMergeSimilarTextBeadsIn(wp, from - 1, to + 1);
  }
  WpUndoEndQuiet(wp, "Copy", &held);
  wp->modified = modified;
  wp->contentChanged = contentChanged;
}

std::string wpGetRawText(WPX*, EdBead* const* beads, int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) {
    const EdBead* b = beads[i];
    if (!b) continue;
    if (b->beadClass == ED_TEXT) {
      text += EdBeadText(static_cast<const EdTextBead*>(b));
    } else if (b->beadClass == ED_PARAGRAPH) {
      text += '\n';
    } else if (b->beadClass == ED_FIELD_START) {
      // The method is left out: on to the split of the same nesting level.
      const int level = EdFieldLevel(b);
      int j = i + 1;
      while (j <= last && !(beads[j] && beads[j]->beadClass == ED_FIELD_SPLIT && EdFieldLevel(beads[j]) == level))
        ++j;
      i = j;
    }
  }
  char* mb = WToMbOneStr(text.c_str());
  return mb ? std::string(mb) : text;
}

std::string WpCopyPlainText(WPX* wp, EdBead* const* beads, int count) {
  int start = 0, end = 0;
  for (int i = 1; i < count && !end; ++i) {
    if (!beads[i]) continue;
    if (beads[i]->beadClass == ED_FLOW_START && !start) start = i;
    else if (beads[i]->beadClass == ED_FLOW_END && start) end = i;
  }
  return start && end ? wpGetRawText(wp, beads, start + 1, end - 1) : std::string();
}

KelData WpBeadTextToKEL(WPX* wp, EdBead* const* beads, int first, int last) {
  KelData out = KvMakeArray(0);
  auto append = [](KelData array, KelData value) { return KvWriteArray(array, KvArraySize(array), value); };
  auto text = [&](int from, int to) {
    std::string t = from <= to ? wpGetRawText(wp, beads, from, to) : std::string();
    for (char& c : t)
      if (static_cast<unsigned char>(c) == 160) c = ' ';
    return KvMakeStrData(int(t.size()), t.c_str());
  };
  KelData row = KV_NULL;
  int start = first, cellPara = 0;
  for (int i = first; i <= last; ++i) {
    const EdBead* b = beads[i];
    if (!b) continue;
    if (b->beadClass == ED_ROW_START) {
      if (row) out = append(out, row);
      row = KvMakeArray(0);
      start = i + 1;
      cellPara = 0;
    } else if (b->beadClass == ED_PARAGRAPH) {
      if (row) {
        cellPara = i;  // the cell's last paragraph so far
      } else {
        out = append(out, text(start, i));
        start = i + 1;
      }
    } else if (b->beadClass == ED_CELL_END && row) {
      // The cell's text without its closing paragraph mark.
      row = append(row, text(start, (cellPara >= start ? cellPara : i) - 1));
      start = i + 1;
      cellPara = 0;
      if (static_cast<const EdCellEndBead*>(b)->cellFlags & ED_CELL_LASTINROW) {
        out = append(out, row);
        row = KV_NULL;
      }
    }
  }
  if (row) out = append(out, row);
  if (start <= last) {
    KelData rest = text(start, last);
    if (KvStrPtrFromDataPtr(rest) && *KvStrPtrFromDataPtr(rest)) out = append(out, rest);
    else KvFreeData(rest);
  }
  return out;
}
