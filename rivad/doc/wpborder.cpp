// Border and tab-stop resolution. A flag word has the layout of borderMask: a set
// bit means the part is specified. Borders resolve through the paragraph's or
// style's parent chain (a looping chain ends at the first style met twice); cells
// inherit nothing.
#include "wpborder.h"

#include <algorithm>
#include <cstring>

#include "wpapp.h"
#include "wpbead.h"
#include "wpcolor.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpresolve.h"
#include "wpselect.h"
#include "wptable.h"

namespace {

// Works out which borders and tab stops apply to a bead, and sums up a selection for the border
// dialog. WpResolveCurrentBorderAttrs first has WpBorderTypeFromCursor choose the kind of border
// set, then fills one attribute set from sample paragraphs or cells and compares the selected ones
// against it, collecting differences in a mask. Both paths read beads through
// WpResolveBorderAttrs, which merges part by part along the style chain. Tab stops work
// differently: edTabResolver takes the whole list of one source bead and merges nothing. Results
// go into the caller's buffers, and flags travel beside the values throughout.
constexpr uint32_t bit(int line) { return 1u << line; }

bool inArray(const WPX* wp, int i) { return i >= 1 && i < wp->numBeads; }

// A bytewise comparison, so the colour name counts by pointer: equal text at two addresses makes
// the lines differ.
bool sameLine(const WpBorderLine& a, const WpBorderLine& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameShading(const WpBorderAttrs& a, const WpBorderAttrs& b) {
  return a.fillName == b.fillName && a.fgColor == b.fgColor && a.bgColor == b.bgColor &&
         a.shadingStyle == b.shadingStyle;
}

void copyShading(WpBorderAttrs* out, const WpBorderAttrs& src) {
  out->fillName = src.fillName;
  out->fgColor = src.fgColor;
  out->bgColor = src.bgColor;
  out->shadingStyle = src.shadingStyle;
}

// Whether a part differs between two sets: its flag or its value.
bool partDiffers(uint32_t part, uint32_t aFlags, uint32_t bFlags, bool valuesDiffer) {
  // A value difference counts even when neither set specifies the part.
  return ((aFlags ^ bFlags) & part) || valuesDiffer;
}

// Starts zeroed, so a bead that WpResolveBorderAttrs rejects yields empty attributes with no
// flags; resolve does not report the failure.
struct Resolved {
  WpBorderAttrs v{};
  uint32_t flags = 0;
};

Resolved resolve(WPX* wp, int bead) {
  Resolved r;
  WpResolveBorderAttrs(wp, &r.v, &r.flags, bead);
  return r;
}

// Copies a line into another slot and carries its flag along. The target's bit is cleared first,
// so an unspecified source also unmarks the target: BOTTOM into HORIZ leaves HORIZ set only if the
// source's BOTTOM was.
void takeLine(WpBorderAttrs* out, uint32_t* flags, int to, const Resolved& src, int from) {
  out->lines[to] = src.v.lines[from];
  *flags = (*flags & ~bit(to)) | ((src.flags & bit(from)) ? bit(to) : 0);
}

bool lineDiffers(const Resolved& c, int line, const WpBorderAttrs& out, uint32_t outFlags,
                 int outLine) {
  // Both flags are shifted down to bit 0, since the two lines may sit in different slots and their
  // bits could not be compared in place.
  return partDiffers(1, (c.flags >> line) & 1, (outFlags >> outLine) & 1,
                     !sameLine(c.v.lines[line], out.lines[outLine]));
}

void paragraphBorders(WPX* wp, WpBorderAttrs* out, uint32_t* flags, uint32_t* indeterminate) {
  int cookie = 0, column = 0;
  WpRange r;
  while (WpGetNextSelection(wp, &cookie, &column, &r)) {
    int p = EdTrySearchForVisibleBead(wp, r.start.bead, ED_PARAGRAPH, 0, 0);
    if (!p) continue;
    // The range's first paragraph supplies the values shown; the loop below marks each part in
    // which a paragraph of the range departs from them.
    WpResolveBorderAttrs(wp, out, flags, p);
    int last = WpFindLastParaInRange(wp, r);
    for (int i = p; i && i <= last; i = WpNextVisibleBead(wp, i)) {
      if (WpClassOf(wp, i) != ED_PARAGRAPH) continue;
      Resolved c = resolve(wp, i);
      WpSetBorderIndeterminateMask(wp, out, *flags, &c.v, c.flags, indeterminate);
    }
  }
}

// Fills the six line slots and the shading from sample cells, then checks every selected cell
// against them. Margins and drop shadow are neither filled nor compared here, so they keep the
// caller's zeros.
void cellBorders(WPX* wp, WpBorderAttrs* out, uint32_t* flags, uint32_t* indeterminate) {
  int s, e;
  wpBorderSelectionEnds(wp, &s, &e);
  int c1 = EdTrySearchForVisibleBead(wp, s, ED_CELL_END, 0, 0);
  int c2 = EdTrySearchForVisibleBead(wp, e, ED_CELL_END, 0, 0);
  if (!c1 || !c2) return;
  // The row and column comparisons and the forward scans below rely on c1 coming first.
  if (c1 > c2) std::swap(c1, c2);
  int r1 = WpRowNumOfBead(wp, c1), r2 = WpRowNumOfBead(wp, c2);
  int k1 = WpColNumOfBead(wp, c1), k2 = WpColNumOfBead(wp, c2);
  if (r1 < r2) k2 = wpBorderLastColumn(wp, c1, c2, k1, k2);

  // The first cell stands for the left and top edges, the shading and, with several rows, the line
  // between rows.
  Resolved first = resolve(wp, c1);
  takeLine(out, flags, WP_BORDER_LEFT, first, WP_BORDER_LEFT);
  takeLine(out, flags, WP_BORDER_TOP, first, WP_BORDER_TOP);
  copyShading(out, first.v);
  *flags = (*flags & ~WP_BM_SHADING) | (first.flags & WP_BM_SHADING);
  if (r1 < r2) takeLine(out, flags, WP_BORDER_HORIZ, first, WP_BORDER_BOTTOM);
  if (k1 < k2) {
    // The line between columns: the right line of column k1 in the first row that
    // reaches the last selected column.
    Resolved vert = first;
    for (int row = WpRowOfBead(wp, c1); row && row <= c2;
         row = EdTrySearchForBeadType(wp, row + 1, ED_ROW_START, c2)) {
      // Columns count from 0, so a row reaches column k2 only with at least k2 + 1 cells: for k2 =
      // 3, a row of three cells is passed over. If no row qualifies, the first cell's right line
      // is used.
      if (WpNumCellsInRow(wp, row) <= k2) continue;
      int f, l;
      WpFindNthCellBeads(wp, row, k1, &f, &l);
      vert = resolve(wp, l);
      break;
    }
    takeLine(out, flags, WP_BORDER_VERT, vert, WP_BORDER_RIGHT);
  }
  Resolved lastCell = resolve(wp, c2);
  takeLine(out, flags, WP_BORDER_BOTTOM, lastCell, WP_BORDER_BOTTOM);
  takeLine(out, flags, WP_BORDER_RIGHT, lastCell, WP_BORDER_RIGHT);

  for (int i = c1; i <= c2; ++i) {
    if (WpClassOf(wp, i) != ED_CELL_END || !WpCellIsSelected(wp, i)) continue;
    int r = WpRowNumOfBead(wp, i), k = WpColNumOfBead(wp, i);
    // The last selected column this row can have. With k2 = 3 and a row of three cells, l is 2, so
    // the right line of cell 2 is checked as an outer edge and not as a line between columns.
    int l = std::min(k2, WpNumCellsInRow(wp, i) - 1);
    Resolved c = resolve(wp, i);
    uint32_t& ind = *indeterminate;
    auto differs = [&](int line, int outLine) { return lineDiffers(c, line, *out, *flags, outLine); };
    if (r == r1 && differs(WP_BORDER_TOP, WP_BORDER_TOP)) ind |= bit(WP_BORDER_TOP);
    if (r == r2 && differs(WP_BORDER_BOTTOM, WP_BORDER_BOTTOM)) ind |= bit(WP_BORDER_BOTTOM);
    // An inner line is stored twice, as the bottom of one row and the top of the next, and both
    // copies must match HORIZ. With rows 2 to 4 selected, a cell in row 3 has both its top and its
    // bottom checked here.
    if ((r > r1 && differs(WP_BORDER_TOP, WP_BORDER_HORIZ)) ||
        (r < r2 && differs(WP_BORDER_BOTTOM, WP_BORDER_HORIZ)))
      ind |= bit(WP_BORDER_HORIZ);
    if (k == k1 && differs(WP_BORDER_LEFT, WP_BORDER_LEFT)) ind |= bit(WP_BORDER_LEFT);
    if (k == l && differs(WP_BORDER_RIGHT, WP_BORDER_RIGHT)) ind |= bit(WP_BORDER_RIGHT);
    if ((k > k1 && differs(WP_BORDER_LEFT, WP_BORDER_VERT)) ||
        (k < l && differs(WP_BORDER_RIGHT, WP_BORDER_VERT)))
      ind |= bit(WP_BORDER_VERT);
    if (partDiffers(WP_BM_SHADING, c.flags, *flags, !sameShading(c.v, *out))) ind |= WP_BM_SHADING;
  }
}

// Returns the record's own stops, not a copy. A bead that is not a paragraph is read as a style,
// so callers must pass one of these two classes. A negative stored count becomes 0.
const WpTabStop* recordTabs(WPX* wp, int bead, int* localTabs, int* numTabs) {
  if (WpClassOf(wp, bead) == ED_PARAGRAPH) {
    const WpParaRec* rec = WpBead<EdParagraphBead>(wp, bead)->attrs;
    *localTabs = rec->localTabs;
    *numTabs = std::max<int>(rec->numTabs, 0);
    return WpRecTabs(rec);
  }
  const WpStyleRec* rec = WpBead<EdStyleBead>(wp, bead)->attrs;
  *localTabs = rec->localTabs;
  *numTabs = std::max<int>(rec->numTabs, 0);
  return WpRecTabs(rec);
}

// The bead whose stored stops apply: its own when it has local stops, else the
// first style of its chain that has them, else the chain's last style; 0 when the
// chain holds no style.
int tabSource(WPX* wp, int bead) {
  int local, n;
  recordTabs(wp, bead, &local, &n);
  if (local) return bead;
  bool style = WpClassOf(wp, bead) == ED_STYLE;
  // Seeding the chain with the style itself makes a parent chain that leads back to it stop there.
  // A paragraph is no style and has nothing to seed.
  WpStyleChain chain(style ? bead : 0);
  int last = 0;
  for (int s = style ? EdParentStyle(wp, bead) : EdParaStyle(wp, bead); chain.next(s);
       s = EdParentStyle(wp, s)) {
    last = s;
    recordTabs(wp, s, &local, &n);
    if (local) return s;
  }
  // No style had local stops. For a paragraph whose style A has parent B, this is B, whose stored
  // stops then apply.
  return last;
}

}  // namespace

// The ends of the selection as the border dialog sees them: off the field
// markers onto the material between them.
void wpBorderSelectionEnds(WPX* wp, int* s, int* e) {
  *s = wp->selStart.bead;
  *e = wp->selEnd.bead;
  auto is = [wp](int b, int cls) { return inArray(wp, b) && WpClassOf(wp, b) == cls; };
  // The split test must follow the start test, because stepping off a start marker can land on the
  // split marker, and the start then has to move once more.
  if (is(*s, ED_FIELD_START)) *s = WpNextVisibleBead(wp, *s);
  if (is(*s, ED_FIELD_SPLIT)) *s = WpNextVisibleBead(wp, *s);
  if (is(*e, ED_FIELD_END)) *e = WpPrevVisibleBead(wp, *e);
  if (is(*e, ED_FIELD_SPLIT)) *e = WpNextVisibleBead(wp, *e);
}

// The last selected column over the rows from the row of s to e: a cell block's
// rows may have different numbers of selected cells.
int wpBorderLastColumn(WPX* wp, int s, int e, int firstCol, int lastCol) {
  // Turns each row's count of selected cells into a column number: with firstCol 1, a row with
  // four selected cells ends at 1 + 4 - 1 = 4. The result is never less than the lastCol passed
  // in.
  for (int r = EdSearchBackForBeadType(wp, s, ED_ROW_START); r && r <= e;
       r = EdTrySearchForBeadType(wp, r + 1, ED_ROW_START, e))
    lastCol = std::max(lastCol, WpNumSelectedCellsInRow(wp, r) + firstCol - 1);
  return lastCol;
}

// Returns 1 on success. For an index outside the array or a bead of another class it returns 0 and
// leaves out and flags untouched.
int WpResolveBorderAttrs(WPX* wp, WpBorderAttrs* out, uint32_t* flags, int b) {
  if (!inArray(wp, b)) return 0;
  const WpBorderGroup* g;
  const char* chainName = nullptr;
  switch (WpClassOf(wp, b)) {
    case ED_CELL_END:
      g = &WpBead<EdCellEndBead>(wp, b)->attrs->border;
      *out = g->v;
      *flags = g->borderMask;
      return 1;
    case ED_PARAGRAPH: {
      const WpParaRec* rec = WpBead<EdParagraphBead>(wp, b)->attrs;
      g = &rec->border;
      chainName = rec->styleName;
      break;
    }
    case ED_STYLE: {
      const WpStyleRec* rec = WpBead<EdStyleBead>(wp, b)->attrs;
      g = &rec->border;
      chainName = rec->parentName;
      break;
    }
    default:
      return 0;
  }
  *out = g->v;
  *flags = g->borderMask;
  // A style counts as already visited, so a loop back to it ends the walk.
  WpStyleChain chain(WpClassOf(wp, b) == ED_STYLE ? b : 0);
  for (int s = EdFindStyleByName(wp, chainName); chain.next(s); s = EdParentStyle(wp, s)) {
    const WpBorderGroup& sg = WpBead<EdStyleBead>(wp, s)->attrs->border;
    // The merge must see the flags from before this style's are added; otherwise the parts that
    // the style specifies would look already settled and would not be copied. The nearest
    // definition wins: a paragraph that sets only LEFT keeps it and takes TOP from the first style
    // that sets it.
    WpMergeBorderAttrs(wp, out, *flags, &sg.v);
    *flags |= sg.borderMask;
  }
  return 1;
}

// Copies every part whose bit is clear in flags, whether or not src specifies it, and leaves
// updating the flags to the caller. A part specified nowhere in a chain thus ends with the last
// style's stored value and a clear flag.
void WpMergeBorderAttrs(WPX*, WpBorderAttrs* out, uint32_t flags, const WpBorderAttrs* src) {
  for (int i = 0; i < WP_BORDER_LINES; ++i)
    if (!(flags & bit(i))) out->lines[i] = src->lines[i];
  if (!(flags & WP_BM_SHADING)) copyShading(out, *src);
  if (!(flags & WP_BM_HMARGIN)) out->horizontalMargin = src->horizontalMargin;
  if (!(flags & WP_BM_VMARGIN)) out->verticalMargin = src->verticalMargin;
  if (!(flags & WP_BM_DROPSHADOW)) out->dropShadow = src->dropShadow;
}

int WpBorderTypeFromCursor(WPX* wp) {
  if (!WpHaveSelection(wp)) return WpBeadInRow(wp, wp->selStart.bead) ? WP_BORDERS_CELL : WP_BORDERS_PARAGRAPH;
  int s, e;
  wpBorderSelectionEnds(wp, &s, &e);
  // A selection that is partly outside a table, or that spans two tables, is treated as
  // paragraphs.
  if (!WpBeadInRow(wp, s) || !WpBeadInRow(wp, e) || !WpBeadsInSameTable(wp, s, e))
    return WP_BORDERS_PARAGRAPH;
  int rs = WpRowNumOfBead(wp, s), re = WpRowNumOfBead(wp, e);
  int cs = WpColNumOfBead(wp, s), ce = WpColNumOfBead(wp, e);
  // Without this, a block whose first and last cells share a column would pass for a single column
  // even when a row between them has more cells selected.
  if (rs < re) ce = wpBorderLastColumn(wp, s, e, cs, ce);
  if (rs != re) return cs == ce ? WP_BORDERS_COLUMN_CELLS : WP_BORDERS_BLOCK;
  if (cs != ce) return WP_BORDERS_ROW_CELLS;
  int first, last;
  WpFindBeadsOfCell(wp, s, &first, &last);
  // Within one cell, only a selection from its first bead to its last addresses the cell; a part
  // of its text addresses paragraphs.
  return s == first && e == last ? WP_BORDERS_CELL : WP_BORDERS_PARAGRAPH;
}

int WpResolveCurrentBorderAttrs(WPX* wp, WpBorderAttrs* out, uint32_t* flags,
                                uint32_t* indeterminate) {
  *out = {};
  *flags = *indeterminate = 0;
  // The outputs are cleared beforehand because both helpers can return without writing anything,
  // for example when no paragraph or cell end is found.
  int kind = WpBorderTypeFromCursor(wp);
  if (kind == WP_BORDERS_PARAGRAPH)
    paragraphBorders(wp, out, flags, indeterminate);
  else
    cellBorders(wp, out, flags, indeterminate);
  return kind;
}

// Only adds bits, so repeated calls accumulate over many paragraphs; the caller clears the mask
// before the first one.
void WpSetBorderIndeterminateMask(WPX*, const WpBorderAttrs* a, uint32_t aFlags,
                                  const WpBorderAttrs* b, uint32_t bFlags, uint32_t* indeterminate) {
  uint32_t& ind = *indeterminate;
  for (int i = 0; i < WP_BORDER_LINES; ++i)
    if (partDiffers(bit(i), aFlags, bFlags, !sameLine(a->lines[i], b->lines[i]))) ind |= bit(i);
  if (partDiffers(WP_BM_SHADING, aFlags, bFlags, !sameShading(*a, *b))) ind |= WP_BM_SHADING;
  if (partDiffers(WP_BM_HMARGIN, aFlags, bFlags, a->horizontalMargin != b->horizontalMargin))
    ind |= WP_BM_HMARGIN;
  if (partDiffers(WP_BM_VMARGIN, aFlags, bFlags, a->verticalMargin != b->verticalMargin))
    ind |= WP_BM_VMARGIN;
  if (partDiffers(WP_BM_DROPSHADOW, aFlags, bFlags, a->dropShadow != b->dropShadow))
    ind |= WP_BM_DROPSHADOW;
}

// Looks at the four outer lines, the horizontal margin and the drop shadow. Shading, the vertical
// margin and the inner lines do not count here.
int EdSameBorderAttrsForMerge(WPX*, const WpBorderAttrs* a, uint32_t aFlags,
                              const WpBorderAttrs* b, uint32_t bFlags) {
  for (int i : {WP_BORDER_LEFT, WP_BORDER_RIGHT, WP_BORDER_TOP, WP_BORDER_BOTTOM}) {
    bool inA = aFlags & bit(i), inB = bFlags & bit(i);
    // A line of width 0 draws nothing, so it matches an unspecified one.
    if (inA && !inB && a->lines[i].width != 0) return 0;
    if (inB && !inA && b->lines[i].width != 0) return 0;
    if (inA && inB && !sameLine(a->lines[i], b->lines[i])) return 0;
  }
  // Margins compare by value alone: a specified 0 equals an unspecified 0.
  if (a->horizontalMargin != b->horizontalMargin) return 0;
  if ((aFlags ^ bFlags) & WP_BM_DROPSHADOW) return 0;
  return a->dropShadow == b->dropShadow;
}

int EdSameBorderAttrs(WPX* wp, const WpBorderAttrs* a, uint32_t aFlags, const WpBorderAttrs* b,
                      uint32_t bFlags) {
  if (!EdSameBorderAttrsForMerge(wp, a, aFlags, b, bFlags)) return 0;
  if ((aFlags ^ bFlags) & WP_BM_SHADING) return 0;
  // Shading values matter only when specified; leftovers in two unspecified sets are ignored.
  if ((aFlags & WP_BM_SHADING) && !sameShading(*a, *b)) return 0;
  return a->verticalMargin == b->verticalMargin;
}

int WpTotalLineThickness(WPX*, const WpBorderLine* line) {
  // Bit 0 of lineFlags triples the space taken: width 10 counts as 30.
  return (line->lineFlags & 1) ? line->width * 3 : line->width;
}

// The thicker line wins by total thickness, so a width of 10 with bit 0 set (30) beats a plain 20.
// On a tie the darker colour wins, and an undefined colour has brightness 0, the darkest. If
// brightness ties too, b is returned, so argument order matters.
const WpBorderLine* WpEffectiveBorderLine(WPX* wp, const WpBorderLine* a, const WpBorderLine* b) {
  int ta = WpTotalLineThickness(wp, a), tb = WpTotalLineThickness(wp, b);
  if (ta != tb) return ta > tb ? a : b;
  int ba = WpBrightnessFromColor(wp, WpGetColorFromName(wp, a->color));
  int bb = WpBrightnessFromColor(wp, WpGetColorFromName(wp, b->color));
  return ba < bb ? a : b;
}

int WpResolveAllParaTabs(WPX* wp, WpTabStop* out, int b) { return edTabResolver(wp, out, b, true, true); }
int WpResolveParaTabs(WPX* wp, WpTabStop* out, int b) { return edTabResolver(wp, out, b, false, false); }
int WpResolveStyleTabs(WPX* wp, WpTabStop* out, int b) { return edTabResolver(wp, out, b, false, true); }

// Writes the resulting stops to out and returns their number, or 0 for a bead that is neither
// paragraph nor style. levelShift moves everything by the paragraph's level indent; indentStop
// adds a stop at the left indent.
int edTabResolver(WPX* wp, WpTabStop* out, int b, bool levelShift, bool indentStop) {
  if (!inArray(wp, b) || (WpClassOf(wp, b) != ED_PARAGRAPH && WpClassOf(wp, b) != ED_STYLE))
    return 0;
  WpParaAttrs pa{};
  if (levelShift || indentStop) WpResolveParaAttrs(wp, &pa, b);
  int shift = 0;
  // The indent per level is kept in the document start bead, expected at index 1; without that
  // bead the shift stays 0. Level 2 with a levelIndent of 300 shifts by 600.
  if (levelShift && (pa.paraFlags & WP_PF_INDENTTOLEVEL) && inArray(wp, 1) &&
      WpClassOf(wp, 1) == ED_DOCUMENT_START)
    shift = pa.level * WpBead<EdDocumentStartBead>(wp, 1)->levelIndent;

  WpTabStop work[WP_MAX_TABS];
  int n = 0;
  if (int src = tabSource(wp, b)) {
    int local, stored;
    const WpTabStop* stops = recordTabs(wp, src, &local, &stored);
    // One slot stays free for the indent stop: of 60 stored stops, 50 are taken, and the insertion
    // brings them to 51.
    n = std::min(stored, WP_MAX_TABS - (indentStop ? 1 : 0));
    std::copy(stops, stops + n, work);
    for (int i = 0; i < n; ++i) work[i].position += shift;
  }
  // The indent stop goes after stops at the same or a smaller position, which relies on the stored
  // stops being in ascending order. For stops 200, 500, 900 and an indent of 500, at becomes 2 and
  // 900 moves up one slot. The copy runs backward because source and target overlap.
  if (indentStop) {
    WpTabStop indent{};
    indent.tabKind = WP_TAB_INDENT;
    indent.position = shift + pa.leftIndent;
    int at = 0;
    while (at < n && work[at].position <= indent.position) ++at;
    std::copy_backward(work + at, work + n, work + n + 1);
    work[at] = indent;
    ++n;
  }
  // Deleted stops are dropped last, so they still use up room in the working set.
  int kept = 0;
  for (int i = 0; i < n; ++i)
    if (!(work[i].tabKind & WP_TAB_DELETED)) out[kept++] = work[i];
  return kept;
}

// Kept beside the border attributes, which every border drawer links, so that the
// display's drawer can install itself without the graphics export.
void (*WpDrawBorderGEHook)(WPX* wp, int x, int y, const FmGob* gob, WpGELineFn line, void* ctx) = nullptr;
