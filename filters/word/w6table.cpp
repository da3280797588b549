// Word tables as Dedir rows and cells: the row opens before its first cell's
// text, each cell's end is recorded, and at the row-end paragraph the row and its
// cells get their attributes, borders and shading from the row record.
#include <algorithm>
#include <cstdlib>

#include "w6attr.h"
#include "w6global.h"
#include "w6pap.h"
#include "w6write.h"
#include "wpattrs.h"
#include "wpbead.h"

namespace {

EdCellEndBead* cellOf(EdBead* b) { return static_cast<EdCellEndBead*>(b); }

bool tableSets(FilterGlobal* g, int border) { return g->tableBorderMasks[border] != 0; }

enum { kTop, kLeft, kBottom, kRight, kInsideH, kInsideV };

// Cell i of n: its own borders where it has them, else the table's.
void cellBorders(FilterGlobal* g, const TAP& t, int i, int n, EdCellEndBead* cell, bool word97) {
  const TC& tc = t.rgtc[i];
  const unsigned own = tc.flags >> TC_MASK_SHIFT;
  const BRC* table = t.rgbrcTable;
  auto inside = [&](int border) { return tableSets(g, border) && (!word97 || table[border].type < 26); };
  const BRC* top = (own & TC_TOP) ? &tc.brcTop
                   : g->rows.rowEnded && inside(kInsideH) ? &table[kInsideH]
                                                           : &table[kTop];
  const BRC* left = (own & TC_LEFT) ? &tc.brcLeft : i > 0 && inside(kInsideV) ? &table[kInsideV] : &table[kLeft];
  const BRC* right = (own & TC_RIGHT)                     ? &tc.brcRight
                     : i < n - 1 && inside(kInsideV) ? &table[kInsideV]
                                                          : &table[kRight];
  const BRC* bottom = (own & TC_BOTTOM) ? &tc.brcBottom
                      : tableSets(g, kBottom) && (!word97 || table[kBottom].type < 26) ? &table[kBottom]
                                                                                        : nullptr;
  const BRC* insideH = tableSets(g, kInsideH) ? &table[kInsideH] : nullptr;
  unsigned mask = W6_BM_TOP | W6_BM_LEFT | W6_BM_RIGHT | W6_BM_BOTTOM | (insideH ? W6_BM_INSIDEH : 0);
  const uint16_t shd = t.rgshd[i];
  OutBordersAndShading(g, mask, top, left, right, bottom, nullptr, insideH, nullptr, shd ? &shd : nullptr, i,
                       &cell->attrs->border);
}

void cellSize(const TAP& t, int i, int32_t rightEdge, EdCellEndBead* cell) {
  WpCellRec* r = cell->attrs;
  r->width = W6Mils(rightEdge - t.rgdxaCenter[i]);
  r->leftCellMargin = r->rightCellMargin = static_cast<int16_t>(W6Mils(t.dxaGapHalf));
  // Inner margins the cell or its row gives (Word 2000 on) take the gap's place.
  const TC* tc = i >= 0 && i < TAP_MAX_CELLS ? &t.rgtc[i] : nullptr;
  auto padding = [&](int side, int16_t* margin) {
    if (tc && (tc->paddingSides & (1u << side))) *margin = static_cast<int16_t>(W6Mils(tc->padding[side]));
    else if (t.paddingSides & (1u << side)) *margin = static_cast<int16_t>(W6Mils(t.padding[side]));
  };
  padding(TC_PAD_TOP, &r->topCellMargin);
  padding(TC_PAD_LEFT, &r->leftCellMargin);
  padding(TC_PAD_BOTTOM, &r->bottomCellMargin);
  padding(TC_PAD_RIGHT, &r->rightCellMargin);
}

void setLast(EdCellEndBead* cell, bool last) {
  cell->cellFlags = static_cast<uint8_t>(last ? cell->cellFlags | ED_CELL_LASTINROW : cell->cellFlags & ~ED_CELL_LASTINROW);
}

}  // namespace

int W6skipCells(int cell, int numCells, int32_t* rightEdge, const PAP* pap) {
  int k = 0;
  for (int j = cell + 1; j < numCells && j < TAP_MAX_CELLS && (pap->tap.rgtc[j].flags & TC_MERGED); ++j) {
    ++k;
    *rightEdge = pap->tap.rgdxaCenter[j + 1];
  }
  return k;
}

int W6DeleteCellEndBeads(FilterGlobal* g, int fromSlot, int n, int count) {
  int seen = 0, deleted = 0;
  for (int i = std::max(1, fromSlot); i < g->doc->numBeads && count > 0;) {
    EdBead* b = GetBeadP(g, i);
    if (!b || b->beadClass != ED_CELL_END) {
      ++i;
      continue;
    }
    if (seen++ < n) {
      ++i;
      continue;
    }
    DelBeadP(g, i);
    ++deleted;
    if (i - 1 >= 1 && i - 1 > fromSlot) {
      DelBeadP(g, --i);
      ++deleted;
    }
    --count;
  }
  return deleted;
}

void W6TableRowStart(FilterGlobal* g) {
  W6RowState& rs = g->rows;
  g->inTableRow = 1;
  g->pendingPageBreaks = 0;
  rs.rowStarted = 1;
  if (rs.rowEnded == 1) {
    for (int i = 0; i < rs.numCells && i < TAP_MAX_CELLS; ++i) {
      if (!rs.cellP[i]) continue;
      WpBorderGroup& b = cellOf(rs.cellP[i])->attrs->border;
      if (!(b.borderMask & (1u << WP_BORDER_HORIZ))) continue;
      b.borderMask |= 1u << WP_BORDER_BOTTOM;
      b.v.lines[WP_BORDER_BOTTOM] = b.v.lines[WP_BORDER_HORIZ];
    }
  }
  rs.numCells = 0;
  std::fill(std::begin(rs.cellP), std::end(rs.cellP), nullptr);
  rs.rowP = AddBeadType(g, ED_ROW_START);
  g->rowStartIndex = g->doc->numBeads - 1;
}

// Rows of more than 32 cells: the cells after the 32nd join it, their text kept, so
// the 32nd cell's end moves behind them.
void W6TableCellEnd(FilterGlobal* g) {
  W6RowState& rs = g->rows;
  if (rs.numCells >= TAP_MAX_CELLS) {
    EdBead* moved = AddBeadType(g, ED_CELL_END);
    for (int i = g->doc->numBeads - 2; i >= 1; --i)
      if (GetBeadP(g, i) == rs.cellP[TAP_MAX_CELLS - 1]) {
        DelBeadP(g, i);
        break;
      }
    rs.cellP[TAP_MAX_CELLS - 1] = moved;
    return;
  }
  rs.cellP[rs.numCells++] = AddBeadType(g, ED_CELL_END);
}

void W6ProcessTableCells(FilterGlobal* g, const PAP* pap, int numCells) {
  W6RowState& rs = g->rows;
  const TAP& t = pap->tap;
  int removed = 0;
  for (int i = 0; i < numCells;) {
    EdCellEndBead* cell = cellOf(rs.cellP[i]);
    if (!cell) {
      ++i;
      continue;
    }
    if (!(t.rgtc[i].flags & TC_FIRST_MERGED)) {
      cellSize(t, i, t.rgdxaCenter[i + 1], cell);
      cellBorders(g, t, i, numCells, cell, true);
      setLast(cell, i == numCells - 1);
      ++i;
      continue;
    }
    int32_t rightEdge = 0;
    const int k = W6skipCells(i, numCells, &rightEdge, pap);
    cellSize(t, i, rightEdge ? rightEdge : t.rgdxaCenter[i + 1], cell);
    cellBorders(g, t, i, numCells, cell, true);
    if (k) W6DeleteCellEndBeads(g, g->rowStartIndex, i + 1 - removed, k);
    removed += k;
    for (int j = i + 1; j <= i + k; ++j) rs.cellP[j] = nullptr;
    if (i + k >= numCells - 1) {
      setLast(cell, true);
    } else {
      setLast(cell, false);
      if (EdBead* last = rs.cellP[numCells - 1]) setLast(cellOf(last), true);
    }
    i += k + 1;
  }
}

void W6TableRowEnd(FilterGlobal* g, const PAP* pap) {
  W6RowState& rs = g->rows;
  auto* row = static_cast<EdRowStartBead*>(rs.rowP);
  const TAP& t = pap->tap;
  if (t.jc <= 2) row->justify = t.jc;
  const bool word97 = GetWordVersion(g) == 2;
  if (word97) row->heading = t.fTableHeader;
  row->leftIndent = W6Mils(t.leftAdjust + t.rgdxaCenter[0]);
  row->heightMode = t.dyaRowHeight == 0 ? 0 : t.dyaRowHeight < 0 ? 1 : 2;
  row->height = W6Mils(std::abs(static_cast<int32_t>(t.dyaRowHeight)));
  const int n = std::min(rs.numCells, TAP_MAX_CELLS);
  if (word97) {
    W6ProcessTableCells(g, pap, n);
  } else {
    for (int i = 0; i < n; ++i) {
      EdCellEndBead* cell = cellOf(rs.cellP[i]);
      cellSize(t, i, t.rgdxaCenter[i + 1], cell);
      cellBorders(g, t, i, n, cell, false);
      setLast(cell, i == n - 1);
    }
  }
  for (; g->pendingPageBreaks > 0; --g->pendingPageBreaks) AddBeadType(g, ED_PAGE_BREAK);
  rs.lastTap = t;
  rs.haveTap = true;
  rs.rowP = nullptr;
  rs.rowEnded = 1;
  rs.rowStarted = 0;
  g->inTableRow = 0;
  DelTextBeadIndexList(g);
}

bool W6CloseOpenRow(FilterGlobal* g) {
  W6RowState& rs = g->rows;
  if (!rs.rowStarted || !rs.rowP) return false;
  // The text since the last cell's end is a cell of its own.
  if (rs.numCells == 0 || GetBeadP(g, g->doc->numBeads - 1) != rs.cellP[rs.numCells - 1]) W6TableCellEnd(g);
  const int n = std::min(rs.numCells, TAP_MAX_CELLS);
  PAP pap{};
  if (rs.haveTap && rs.lastTap.itcMac >= n) {
    pap.tap = rs.lastTap;
  } else {
    // No row before it to follow: its cells share 6.25 inches.
    constexpr int16_t kRowTwips = 9000;
    pap.tap.itcMac = static_cast<int16_t>(n);
    for (int i = 0; i <= n; ++i) pap.tap.rgdxaCenter[i] = static_cast<int16_t>(kRowTwips * i / n);
  }
  W6TableRowEnd(g, &pap);
  return true;
}
