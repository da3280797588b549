// Insert legality.
#include "wpmaterial.h"

#include <cstring>
#include <string>
#include <vector>

#include "kvtaskmem.h"
#include "wpbead.h"
#include "wpnav.h"
#include "xlt.h"

// Decides whether beads may go in at a place by reducing both sides to flag bytes and comparing
// them. One pass over the beads counts rows and cells and notes sections, breaks, frames,
// footnotes and field balance; a second routine reads the table, flow, paragraph and field around
// a location. The two results then meet in a list of refusals whose texts are joined into one
// string. The document itself is not changed.
void (*WpInsertErrorBoxHook)(WPX* wp, int message, const char* title, const char* text) = nullptr;

namespace {

int cls(const EdBead* b) { return b->beadClass; }

// Whether the material after the FLOW_START at i is one link or local-inset field
// and nothing but sections and paragraphs up to the FLOW_END: its document type.
int singleInset(EdBead* const* b, int i, int count) {
  int j = i + 1;
  if (j >= count || !b[j] || cls(b[j]) != ED_FIELD_START) return 0;
  auto* f = static_cast<const EdFieldStartBead*>(b[j]);
  if (f->fieldType != 6 && f->fieldType != 7) return 0;
  int type = f->block[1];
  const int level = EdFieldLevel(f);
  int split = 0, end = 0;
  // Beads of nested fields have another level and are passed over, so the split and end found
  // belong to this field. Meeting the FLOW_END first means the field is not closed, and the answer
  // is 0.
  for (int k = j + 1; k < count && b[k]; ++k) {
    if (cls(b[k]) == ED_FLOW_END) return 0;
    if (EdFieldLevel(b[k]) != level) continue;
    if (cls(b[k]) == ED_FIELD_SPLIT && !split) split = k;
    if (cls(b[k]) == ED_FIELD_END) {
      end = k;
      break;
    }
  }
  if (!end) return 0;
  // Type 203 is settled by the field's value: a bitmap between split and end turns it into 201.
  // Without a split there is no value to look at, and the answer is 0.
  if (type == 203) {
    if (!split) return 0;
    for (int k = split + 1; k < end; ++k)
      if (cls(b[k]) == ED_BITMAP) type = 201;
  }
  for (int k = end + 1; k < count && b[k]; ++k) {
    if (cls(b[k]) == ED_FLOW_END) return type;
    if (cls(b[k]) != ED_SECTION && cls(b[k]) != ED_PARAGRAPH) return 0;
  }
  return 0;
}

}  // namespace

void WpMaterialProperties(WPX*, EdBead* const* b, int count, WpMaterialProps* out) {
  *out = WpMaterialProps{};
  if (!b || count <= 0) {
    out->flags = WP_MAT_ILLEGAL;
    return;
  }
  // A null first element marks document form, where content starts at a FLOW_START and stops at
  // the FLOW_END. A range has a bead there and counts from its first bead.
  bool content = b[0] != nullptr, rowOpen = false, flowOpen = false, outside = false;
  int rowCells = 0, nesting = 0;
  for (int i = 0; i < count; ++i) {
    if (!b[i]) continue;
    const EdBead* x = b[i];
    const int c = cls(x);
    if (c == ED_FLOW_END) {
      content = false;
      flowOpen = false;
      continue;
    }
    const bool inCell = x->flags & ED_IN_TABLE;
    if (content && c != ED_ROW_START && !inCell) outside = true;
    if (c == ED_FLOW_START) {
      out->flags2 |= WP_MAT2_DOCUMENT;
      // Stored only when non-zero, so a later flow without a single inset leaves an earlier answer
      // standing.
      if (const int t = singleInset(b, i, count)) out->insetDocType = t;
      content = true;
      flowOpen = true;
      continue;
    }
    if (!content) continue;
    if (c == ED_PARAGRAPH) {
      out->flags2 |= WP_MAT2_ENDS_IN_PARA;
      const auto* p = static_cast<const EdParagraphBead*>(x);
      if (p->attrs && p->attrs->frame.frameType == 2) out->flags |= WP_MAT_FRAME;
    } else if (c != ED_MARKER) {
      // A marker after the last paragraph leaves the flag set; another bead class clears it until
      // the next paragraph.
      out->flags2 &= uint8_t(~WP_MAT2_ENDS_IN_PARA);
    }
    switch (c) {
      case ED_COLUMN_BREAK:
      case ED_PAGE_BREAK: out->flags |= WP_MAT_BREAK; break;
      case ED_CELL_END: {
        ++out->cells;
        ++rowCells;
        const auto* e = static_cast<const EdCellEndBead*>(x);
        if (e->cellFlags & ED_CELL_LASTINROW) {
          // Each finished row is held against the average so far. Rows of 3 and 2 cells give 5 % 2
          // = 1, and rows of 2 and 4 give 6 / 2 = 3 against 4, both irregular. A range that begins
          // inside a row can have rows 0, which the first test catches before the division.
          if (out->rows == 0 || out->cells % out->rows != 0 || out->cells / out->rows != rowCells)
            out->flags |= WP_MAT_IRREGULAR;
          rowOpen = false;
        }
        if (e->cellFlags & ED_CELL_PADDED) out->flags |= WP_MAT_PADDED;
        break;
      }
      case ED_ROW_START:
        rowCells = 0;
        ++out->rows;
        rowOpen = true;
        if (outside) out->flags |= WP_MAT_IRREGULAR;
        break;
      case ED_SECTION: out->flags |= WP_MAT_SECTION; break;
      case ED_FIELD_START:
        ++nesting;
        if (static_cast<const EdFieldStartBead*>(x)->fieldType == 4) out->flags |= WP_MAT_FOOTNOTE;
        break;
      case ED_FIELD_END:
        // Caught here because an end followed by a start brings the count back to 0 and would pass
        // the test after the loop.
        if (--nesting < 0) out->flags |= WP_MAT_UNBALANCED;
        break;
      default: break;
    }
    // Content after a counted cell and outside the table is caught here; content before a row is
    // caught at ED_ROW_START through outside.
    if (out->cells > 0 && !inCell && c != ED_ROW_START) out->flags |= WP_MAT_IRREGULAR;
  }
  if (nesting != 0) out->flags |= WP_MAT_UNBALANCED;
  if ((out->flags2 & WP_MAT2_DOCUMENT) && (rowOpen || flowOpen)) out->flags |= WP_MAT_ILLEGAL;
}

void WpDocMaterialProperties(WPX* wp, WpRange range, WpMaterialProps* out) {
  const int first = range.start.bead, last = range.end.bead;
  // Bead 0 and indexes past the end are passed on as no beads, which the summary reports as
  // WP_MAT_ILLEGAL.
  if (first < 1 || last < first || last >= wp->numBeads) {
    WpMaterialProperties(wp, nullptr, 0, out);
    return;
  }
  WpMaterialProperties(wp, wp->beads + first, last - first + 1, out);
}

void WpLocationProperties(WPX* wp, WpLoc loc, uint8_t* out) {
  *out = 0;
  const int b = loc.bead;
  if (b < 1 || b >= wp->numBeads) return;
  if (wp->beads[b]->flags & ED_IN_TABLE) *out |= WP_LOC_CELL;
  if (const int s = WpStartOfFlow(wp, b)) {
    const int c = WpClassOf(wp, s);
    if (c == ED_FOOTNOTE_START) *out |= WP_LOC_FOOTNOTE;
    if (c == ED_HDRFTR_START) *out |= WP_LOC_HDRFTR;
    if (c == ED_GLOSSARY_START) *out |= WP_LOC_GLOSSARY;
  }
  int para = b;
  // Paragraph attributes sit on the bead that ends the paragraph, so the scan runs forward; a flow
  // end reached first leaves the frame and border flags unset.
  while (para < wp->numBeads && WpClassOf(wp, para) != ED_PARAGRAPH && !WpIsFlowEndClass(WpClassOf(wp, para)))
    ++para;
  if (para < wp->numBeads && WpClassOf(wp, para) == ED_PARAGRAPH) {
    const WpParaRec* p = WpBead<EdParagraphBead>(wp, para)->attrs;
    if (p && p->frame.frameType == 2) *out |= WP_LOC_FRAME;
    if (p) {
      const WpBorderGroup& g = p->border;
      bool border = false;
      for (int k = 0; k < 4; ++k)
        if ((g.borderMask & (1u << k)) && g.v.lines[k].width != 0) border = true;
      if ((g.borderMask & WP_BM_SHADING) && g.v.shadingStyle != 18) border = true;
      if (border) *out |= WP_LOC_BORDER;
    }
  }
  if (EdFieldLevel(wp->beads[b]) > 0) {
    // The FIELD_START bead itself gets neither flag. Beads behind the split are value; the split
    // itself, or a bead of a field without a split, counts as method.
    const int start = WpClassOf(wp, b) == ED_FIELD_START ? b : EdSearchBackForFieldStart(wp, b);
    const int split = start ? EdSearchForFieldSplit(wp, start) : 0;
    if (split && b > split)
      *out |= WP_LOC_VALUE;
    else if (WpClassOf(wp, b) != ED_FIELD_START)
      *out |= WP_LOC_METHOD;
  }
}

char* WpInsertErrorString(WPX* wp, uint8_t loc, const WpMaterialProps* m, bool paste) {
  const uint8_t f = m->flags;
  struct Reason {
    bool when;
    const char* text;
  } reasons[] = {
      {(f & WP_MAT_ILLEGAL) != 0, "Illegal insertion material."},
      {(f & WP_MAT_UNBALANCED) != 0, "Unbalanced or partial fields."},
      {(f & WP_MAT_SECTION) && (loc & WP_LOC_HDRFTR), "Can't put sections in headers or footers."},
      {(f & WP_MAT_SECTION) && (loc & WP_LOC_FOOTNOTE), "Can't put sections in footnotes."},
      {(f & WP_MAT_FOOTNOTE) && (loc & WP_LOC_FOOTNOTE), "Can't put footnote references in footnotes."},
      {(f & WP_MAT_FOOTNOTE) && (loc & WP_LOC_HDRFTR), "Can't put footnote references in headers or footers."},
      {(f & WP_MAT_SECTION) && (loc & WP_LOC_CELL), "Can't put sections in cells."},
      {(f & WP_MAT_BREAK) && (loc & WP_LOC_CELL), "Can't put page or column breaks in cells."},
      {!paste && (f & WP_MAT_FRAME) && (loc & WP_LOC_CELL), "Can't put frames in tables."},
      {!paste && m->cells > 0 && (loc & WP_LOC_CELL), "Can't put cells in cells."},
  };
  std::string text;
  for (const Reason& r : reasons) {
    if (!r.when) continue;
    if (!text.empty()) text += "\n";
    text += XLT(r.text);
  }
  if (text.empty()) return nullptr;
  if (text.size() > 2000) text.resize(2000);
  auto* out = static_cast<char*>(TaskAlloc(wp->task, text.size() + 1));
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

int WpInsertOk(WPX* wp, uint8_t loc, const WpMaterialProps* m) {
  char* text = WpInsertErrorString(wp, loc, m, true);
  if (!text) return 1;
  if (WpInsertErrorBoxHook) WpInsertErrorBoxHook(wp, 99, XLT("Insert"), text);
  TaskFree(wp->task, text);
  return 0;
}

char* WpInsertBeadsErrors(WPX* wp, EdBead* const* list, WpLoc loc) {
  WpMaterialProps m;
  // The count includes an empty first slot: a list of null, a, b, null gives 3. A null list gives
  // 0 and so the illegal-material reason.
  int n = list ? (list[0] ? 0 : 1) : 0;
  while (list && list[n]) ++n;
  WpMaterialProperties(wp, list, n, &m);
  uint8_t where;
  WpLocationProperties(wp, loc, &where);
  return WpInsertErrorString(wp, where, &m, false);
}

// The place is taken to be a plain cell, so sections, breaks, frames and cells are refused while
// footnote references pass.
char* WpInsertIntoTableErrorString(WPX* wp, WpRange range) {
  WpMaterialProps m;
  WpDocMaterialProperties(wp, range, &m);
  return WpInsertErrorString(wp, WP_LOC_CELL, &m, false);
}
