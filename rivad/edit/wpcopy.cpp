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

std::string fixedName(const char* s, size_t width) { return std::string(s, strnlen(s, width)); }

void flagColor(WPX* wp, const char* name) {
  if (name && *name) beadIsReferenced(wp, EdFindColorBead(wp, WpColorName(wp, name)));
}

void flagBorderColors(WPX* wp, const WpBorderGroup& b) {
  for (const WpBorderLine& line : b.v.lines) flagColor(wp, line.color);
  if (b.borderMask & WP_BM_SHADING) {
    flagColor(wp, b.v.fgColor);
    flagColor(wp, b.v.bgColor);
  }
}

void flagObjectNamed(WPX* wp, const char* name, bool dontSave) {
  if (!name || !*name) return;
  for (int bead : {WpObjectBeadFromMbName(wp, name), WpGraphicsBeadFromMbName(wp, name)}) {
    if (!bead) continue;
    if (!dontSave) {
      beadIsReferenced(wp, bead);
    } else if (!(wp->beads[bead]->flags & ED_REFERENCED)) {
      wp->beads[bead]->flags |= ED_FLAG13;
    }
  }
}

void flagBody(WPX* wp, int start) {
  if (!start) return;
  int end = EdGetMatchingMarker(wp, start);
  if (end) flagReferencesOfBeads(wp, start, end);
}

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

void EdClearReferenceFlags(WPX* wp) {
  for (int i = 1; i < wp->numBeads; ++i) wp->beads[i]->flags &= uint16_t(~ED_REFERENCED);
}

void WpClearDontSaveFlags(WPX* wp) {
  for (int i = 1; i < wp->numBeads; ++i) wp->beads[i]->flags &= uint16_t(~ED_FLAG13);
}

void beadIsReferenced(WPX* wp, int bead) {
  if (bead <= 0 || bead >= wp->numBeads) return;
  EdBead* b = wp->beads[bead];
  if (b->flags & ED_REFERENCED) return;
  b->flags = uint16_t((b->flags | ED_REFERENCED) & ~ED_FLAG13);
  flagReferencesOfBead(wp, bead);
}

void flagReferencesOfBeads(WPX* wp, int first, int last) {
  for (int i = std::max(first, 1); i <= last && i < wp->numBeads; ++i) beadIsReferenced(wp, i);
}

void flagReferencesOfBead(WPX* wp, int bead) {
  EdBead* b = wp->beads[bead];
  switch (b->beadClass) {
    case ED_TEXT:
      if (auto* a = static_cast<EdTextBead*>(b)->attrs) flagColor(wp, a->text.v.color);
      break;
    case ED_PARAGRAPH:
      if (auto* a = static_cast<EdParagraphBead*>(b)->attrs) {
        if (a->styleName) beadIsReferenced(wp, EdFindStyleByName(wp, a->styleName));
        flagColor(wp, a->text.v.color);
        flagBorderColors(wp, a->border);
      }
      break;
    case ED_STYLE:
      if (auto* a = static_cast<EdStyleBead*>(b)->attrs) {
        if (a->glossaryName && *a->glossaryName) {
          int g = EdFindGlossaryByName(wp, a->glossaryName);
          beadIsReferenced(wp, g);
        }
        flagColor(wp, a->text.v.color);
        flagBorderColors(wp, a->border);
      }
      break;
    case ED_BITMAP:
      flagObjectNamed(wp, static_cast<EdBitmapBead*>(b)->name, false);
      break;
    case ED_SECTION: {
      auto* s = static_cast<EdSectionBead*>(b);
      for (int v = 0; v < WP_HF_COUNT; ++v) {
        int mode = s->hdrFtrMode[v];
        std::string name = fixedName(s->hdrFtrName[v], sizeof s->hdrFtrName[v]);
        if (name.empty()) continue;
        bool odd = v == WP_HF_ODD_HEADER || v == WP_HF_ODD_FOOTER;
        if (mode == (odd ? 1 : 2)) beadIsReferenced(wp, WpFindHdrFtrByName(wp, name.c_str()));
        else if (mode == (odd ? 3 : 4)) beadIsReferenced(wp, EdFindGlossaryByName(wp, WpGlossaryName(wp, name.c_str())));
      }
      break;
    }
    case ED_SERIES: {
      auto* s = static_cast<EdSeriesBead*>(b);
      for (int format : s->formats)
        if (format >= 1000)
          beadIsReferenced(wp, EdFindDocVar(wp, WpDocVarName(wp, ("UserSeries" + std::to_string(format - 1000)).c_str())));
      break;
    }
    case ED_CELL_END: {
      auto* c = static_cast<EdCellEndBead*>(b);
      beadIsReferenced(wp, EdTrySearchBackForBeadType(wp, bead, ED_ROW_START, 0));
      if (c->attrs) {
        flagBorderColors(wp, c->attrs->border);
        if (c->attrs->border.v.shadingStyle == 22) flagObjectNamed(wp, c->attrs->border.v.fillName, false);
      }
      break;
    }
    case ED_FIELD_START: {
      auto* f = static_cast<EdFieldStartBead*>(b);
      std::string series = fixedName(f->seriesName, sizeof f->seriesName);
      if (f->fieldType == 3 || f->fieldType == 4)
        if (!series.empty()) beadIsReferenced(wp, WpTypeBeadFromMbName(wp, series.c_str(), ED_SERIES));
      if (f->fieldType == 4)
        beadIsReferenced(wp, EdFindFootnoteByName(wp, fixedName(f->footnoteName, sizeof f->footnoteName).c_str()));
      if ((f->fieldType == 6 || f->fieldType == 7) && f->numArgs >= 2)
        flagObjectNamed(wp, EdFieldArg(f, 1), f->fieldType == 6);
      if (f->fieldType == 9 && f->blockName) beadIsReferenced(wp, EdFindGlossaryByName(wp, f->blockName));
      break;
    }
    case ED_FOOTNOTE_START:
    case ED_HDRFTR_START:
    case ED_GLOSSARY_START:
      flagBody(wp, bead);
      break;
    default:
      break;
  }
}

void EdSetCopyReferenceFlags(WPX* wp) {
  auto set = [wp](int i) {
    if (i > 0 && i < wp->numBeads) wp->beads[i]->flags = uint16_t((wp->beads[i]->flags | ED_REFERENCED) & ~ED_FLAG13);
  };
  set(1);
  set(wp->numBeads - 1);
  int styleStart = EdTrySearchForBeadType(wp, 1, ED_STYLE_START, wp->flowStart);
  set(styleStart);
  int top = WpGetTopStyleBead(wp);
  beadIsReferenced(wp, top);
  if (top) set(EdTrySearchForBeadType(wp, top, ED_STYLE_END, wp->flowStart));
  set(wp->flowStart);
  set(wp->flowEnd);
}

void EdFlagReferencesOfRange(WPX* wp, WpRange range) {
  int last = range.end.bead;
  if (range.end.offset == 0 && !(range.start.bead == range.end.bead && range.start.offset == 0)) --last;
  flagReferencesOfBeads(wp, range.start.bead, last);
}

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
  wp->mergeNextStep = true;
  WpUndoStart(wp, "Copy");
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
  WpUndoEnd(wp, "Copy");
  wp->mergeNextStep = false;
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
