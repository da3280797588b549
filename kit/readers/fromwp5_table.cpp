// fromwp5: tables. A table definition (D2 0B), a row code per row, a cell code
// (DC 00) per cell with the cell's text after it, and a closing code. Rows joined
// by cells spanning several rows become one stream row, the text of the joined
// cells of a column gathered into the first row's cell.
#include <algorithm>
#include <memory>

#include "fromwp5.h"

using namespace vdwp5;

namespace {

struct Border {
  int type = 0;
  int32_t thick = 0;
  uint32_t colour = 0;
  int pattern = 0;
};

// State of the table being read, from its definition to its closing code. groupHeight counts the
// source rows joined into the open stream row, and rowsLeft those not yet finished, the current
// one included. keptBottom holds the lower edges of the row above until the next row's tops are
// combined with them.
struct Wp5Table {
  bool headWritten = false, cellOpen = false, rowOpen = false, body = false, header = false;
  int headerRows = 0, rowCount = 0, rowLeading = 240, shading = 0;
  int vAlign = 0, hAlign = 0;
  int colCount = 0;
  int colWidth[kWp5TableColumns] = {}, colAttr[kWp5TableColumns] = {}, colAlign[kWp5TableColumns] = {};
  int cellAttr = 0;
  Border border[kWp5TableColumns][4];  // top, left, right, bottom
  Border keptBottom[kWp5TableColumns];
  int span[kWp5TableColumns] = {}, shaded[kWp5TableColumns] = {}, hasBox[kWp5TableColumns] = {};
  bool graphicsRegion = false;
  int groupHeight = 1, rowsLeft = 0;
  int colIndex = 0;
  int openSpan = 1;  // columns the open cell spans
};

std::unique_ptr<Wp5Table> gTable;
bool gCellHasText = false;

enum { kTop, kLeft, kRight, kBottom };

Border translateBorder(int style) {
  static constexpr struct {
    int type, thick;
  } kStyles[8] = {{6, 0}, {7, 14}, {8, 14}, {9, 14}, {10, 14}, {7, 36}, {7, 50}, {7, 14}};
  const auto& s = kStyles[style & 7];
  return style == 0 ? Border{6, 0, 0x4200000Fu, 0} : Border{s.type, s.thick, 0x42000000u, 17};
}

// Two edges that meet become one rule: type 8 wins over 7, 7 over the rest, and the thicknesses
// add up. Type 7 with 14 and type 8 with 14 give type 8 with 28. Type 0, an edge not read yet,
// adds nothing.
void combineBorders(Border& a, const Border& b) {
  if (a.type == 8 || b.type == 8)
    a.type = 8;
  else if (a.type == 7 || b.type == 7)
    a.type = 7;
  else if (b.type == 0)
    return;
  else if (b.type != 6)
    a.type = b.type;
  if (b.type != 0) {
    a.thick += b.thick;
    a.colour = 0x42000000u;
    a.pattern = 17;
  }
}

int shadingPattern(int p) {
  return p < 5 ? 0 : p < 20 ? 14 : p < 40 ? 15 : p < 60 ? 16 : p < 70 ? 18 : p < 80 ? 19 : p < 90 ? 20 : 17;
}

int mapAlign(int a) {
  a &= 7;
  return a == 1 || a == 3 ? 1 : a == 2 ? 2 : a == 4 ? 4 : 0;
}

void putRule(int side, const Border& b) {
  vdrl::PutBControl(TBLRULE, 1);
  vdrl::PutBControl(RULETYPE, side);
  vdrl::PutLControl(RULEDRAW, b.thick);
  vdrl::PutBControl(RULETYPE, b.type);
  vdrl::PutLControl(COLOR, long(b.colour));
  vdrl::PutBControl(PATTERN, b.pattern);
  vdrl::PutBControl(TBLRULE, 0);
}

// The mask must not be zero: endCellAttr takes zero to mean that nothing is open and would leave
// this SaveFont without its RestoreFont.
void startCellAttr(int mask) {
  gTable->cellAttr = mask;
  SaveFont();
  for (int bit = 0; bit < 16; bit++)
    if (mask & (1 << bit)) StartAttr(bit);
}

void endCellAttr() {
  int mask = gTable->cellAttr;
  if (!mask) return;
  for (int bit = 0; bit < 16; bit++)
    if (mask & (1 << bit)) EndAttr(bit);
  gTable->cellAttr = 0;
  RestoreFont();
}

void startCell(bool full) {
  Wp5Table& t = *gTable;
  int c = std::clamp(t.colIndex, 0, kWp5TableColumns - 1);
  if (t.hasBox[c] && !t.graphicsRegion) {
    vdrl::PutBControl(TBLPROP, 13);
    t.graphicsRegion = true;
  }
  vdrl::PutBControl(TBLCELL, 1);
  if (!full) {
    vdrl::PutBControl(TBLCELL, 0);
    return;
  }
  putRule(2, t.border[c][kTop]);
  putRule(3, t.border[c][kLeft]);
  if (t.shaded[c]) {
    vdrl::PutBControl(TBLFILL, 1);
    vdrl::PutBControl(PATTERN, t.shading);
    vdrl::PutBControl(TBLFILL, 0);
  }
  // Kept apart from span, which Iwp5TblDefineRow clears for the new row before endRow closes the
  // last cell of the old one.
  t.openSpan = std::max(t.span[c], 1);
  vdrl::PutBControl(STRADCOL, t.openSpan);
  vdrl::PutIControl(NORMLSPC, t.rowLeading * 6 / 5);
  W5.tabIsActive = 0;
}

void endCell() {
  Wp5Table& t = *gTable;
  endCellAttr();
  // The first call in a row has no cell to close and only sets the flag; the cell started after it
  // is closed by the next call.
  if (!t.cellOpen) {
    t.cellOpen = true;
    return;
  }
  if (!gCellHasText) vdrl::PutBControl(PARSTART, 0);
  vdrl::PutBControl(TBLCELL, 0);
  // A cell over three columns is followed by two empty ones, so that the columns it covers have
  // cells too.
  for (int i = 1; i < t.openSpan; i++) startCell(false);
  t.openSpan = 1;
  if (t.graphicsRegion) {
    vdrl::PutBControl(TBLPROP, 0);
    t.graphicsRegion = false;
  }
}

void endRow() {
  Wp5Table& t = *gTable;
  if (!t.rowOpen) return;
  endCell();
  vdrl::PutBControl(TBLROW, 0);
  t.rowOpen = false;
}

void startRow() {
  Wp5Table& t = *gTable;
  if (!t.body) {
    if (t.rowCount < t.headerRows) {
      if (!t.header) vdrl::PutBControl(TBLPROP, 5);
      t.header = true;
    } else {
      if (t.header) vdrl::PutBControl(TBLPROP, 0);
      t.header = false;
      vdrl::PutBControl(TBLPROP, 7);
      t.body = true;
    }
  }
  vdrl::PutBControl(TBLROW, 1);
  // The + 3 rounds to the nearest unit: two joined rows at 240 give (2 * 240 * 5 + 3) / 6 = 400.
  // groupHeight must be set before the row starts.
  vdrl::PutIControl(TBLHIGH, int((int64_t(t.groupHeight) * t.rowLeading * 5 + 3) / 6));
  t.colIndex = 0;
  t.rowOpen = true;
  t.cellOpen = false;
  t.rowCount++;
}

bool isRowOrEnd(int code, int sub) {
  return (code == 0xDC && (sub == 1 || sub == 2)) || (code == 0xDD && sub >= 1 && sub <= 3);
}

// The row's joined height: the largest row span of its cells up to the next row
// or table end; columns whose cells hold a graphics box are noted.
int cellRowCount(long from) {
  Wp5Table& t = *gTable;
  int rows = 1, col = 0, cellCol = 0;
  for (long pos = from; pos < OldInSize();) {
    int c = Wp5ByteAt(pos);
    if (c >= 0xD0) {
      int sub = Wp5ByteAt(pos + 1);
      if (isRowOrEnd(c, sub)) break;
      if (c == 0xDC && sub == 0) {
        // Positions here count from the code byte, one more than the offsets in Wp5Code: pos + 7
        // is byte(6), the row span. Cells with row spans 1, 3 and 1 make the joined row three
        // high.
        rows = std::max(rows, Wp5ByteAt(pos + 7));
        cellCol = col;
        col += std::max(Wp5ByteAt(pos + 6) & 0x1F, 1);
      }
      if (c == 0xDA && cellCol < kWp5TableColumns) t.hasBox[cellCol] = 1;
    }
    pos = Wp5NextItem(pos);
  }
  return std::clamp(rows, 1, 255);
}

// Applies the border words of a row (or of the table's end): per column the top,
// left, bottom and right slots and the shaded flag.
void readBorders(const Wp5Code& code, int at) {
  Wp5Table& t = *gTable;
  int flags = code.byte(at++);
  if (!(flags & 0x80)) return;
  int words = (flags & 0x7F) >> 1;
  int col = 0;
  for (int i = 0; i < words && col < t.colCount; i++) {
    int w = code.u16(at + 2 * i);
    int repeat = 1;
    // A word with the top bit set is a repeat count for the word after it: 0x8003 followed by
    // 0x4009 gives three columns with style 1 at top and left, style 0 on the other edges, and
    // shading on.
    if (w & 0x8000) {
      repeat = w & 0x7FFF;
      if (++i >= words) break;
      w = code.u16(at + 2 * i);
    }
    for (int r = 0; r < repeat && col < t.colCount; r++, col++) {
      Border top = translateBorder(w & 7);
      combineBorders(top, t.keptBottom[col]);
      t.border[col][kTop] = top;
      Border left = translateBorder((w >> 3) & 7);
      if (col > 0) combineBorders(left, t.border[col - 1][kRight]);
      t.border[col][kLeft] = left;
      t.border[col][kBottom] = t.keptBottom[col] = translateBorder((w >> 8) & 7);
      t.border[col][kRight] = translateBorder((w >> 11) & 7);
      t.shaded[col] = (w >> 14) & 1;
    }
  }
}

void writeHead() {
  Wp5Table& t = *gTable;
  vdrl::PutBControl(TBLOBJ, 1);
  int last = std::max(t.colCount - 1, 0);
  putRule(2, t.border[0][kTop]);
  putRule(3, t.border[0][kLeft]);
  putRule(5, t.border[last][kRight]);
  putRule(4, t.border[0][kTop]);
  for (int c = 0; c < t.colCount; c++) {
    vdrl::PutBControl(TBLCOL, c + 1);
    vdrl::PutIControl(TBLWIDE, t.colWidth[c] * 10 / 12);
    vdrl::PutBControl(TBLCOL, 0);
  }
  t.headWritten = true;
}

// Skips an item while gathering: a cell's text that is not written.
void gatherCells(const Wp5Code& first, long& resume) {
  Wp5Table& t = *gTable;
  int k = t.groupHeight;
  int col = t.colIndex;
  bool writing = true, firstCode = true;
  long back = OldInTell();
  OldInSeek(first.end());
  while (!ErrType) {
    long pos = OldInTell();
    int c = OldInLook();
    if (c < 0) break;
    int sub = c >= 0xD0 ? Wp5ByteAt(pos + 1) : -1;
    bool cell = c == 0xDC && sub == 0, row = isRowOrEnd(c, sub);
    if ((cell || row) && firstCode) {
      resume = pos;
      firstCode = false;
    }
    if (row) {
      if (k <= 1 || (c == 0xDC && sub == 2) || (c == 0xDD && sub == 2)) break;
      OldInSeek(Wp5NextItem(pos));
      continue;
    }
    if (cell) {
      endCellAttr();
      int index = Wp5ByteAt(pos + 5), span = Wp5ByteAt(pos + 6);
      if (index == col && !(span & 0x80)) {
        // A hard return between the texts of the joined cells.
        if (!writing) PutHardCr();
        writing = true;
        int flags = Wp5ByteAt(pos + 4);
        int mask = flags & 2 ? (Wp5ByteAt(pos + 12) | Wp5ByteAt(pos + 13) << 8) : t.colAttr[std::min(col, 31)];
        if (mask) startCellAttr(mask);
        k--;
      } else {
        writing = false;
      }
      OldInSeek(Wp5NextItem(pos));
      continue;
    }
    if (writing) {
      if (!Wp5DispatchOne()) break;
    } else {
      OldInSeek(Wp5NextItem(pos));
    }
  }
  endCellAttr();
  if (firstCode) resume = OldInTell();
  OldInSeek(back);
}

}  // namespace

void Iwp5TblReset() {
  gTable.reset();
  gCellHasText = false;
}

void Iwp5TblNoteText() { gCellHasText = true; }

// A variable-length code takes length + 4 bytes, so one at 100 with length 20 leads to 124. The
// result can lie beyond the end of a file that is cut short, so loops must test it against
// OldInSize().
long Wp5NextItem(long pos) {
  int c = Wp5ByteAt(pos);
  if (c < 0) return OldInSize();
  if (c >= 0xD0) {
    int n = Wp5ByteAt(pos + 2) | std::max(Wp5ByteAt(pos + 3), 0) << 8;
    return pos + std::max(n, 0) + 4;
  }
  if (c >= 0xC0) return pos + Wp5FixedLength(c);
  return pos + 1;
}

// Nothing is written yet, because the outer rules need the borders of the first row. The column
// data follow a list of m five-byte entries: with m 2, sh is 7 + 10 + 21 = 38 and the widths start
// at 61; with three columns the attributes start at 67 and the alignments at 73.
void Iwp5TblInitializeTable(const Wp5Code& code) {
  gTable = std::make_unique<Wp5Table>();
  W5.InTable = 1;
  Wp5Table& t = *gTable;
  int m = std::min(code.u16(5), 1000);
  int sh = 7 + 5 * m + 21;
  t.shading = shadingPattern(code.byte(sh));
  int n = std::min(code.u16(sh + 1), kWp5TableColumns);
  t.headerRows = code.u16(sh + 3 + 2 * 6);
  int at = sh + 3 + 20;
  t.colCount = n;
  for (int c = 0; c < n; c++) {
    t.colWidth[c] = code.u16(at + 2 * c);
    t.colAttr[c] = code.u16(at + 2 * n + 2 * c);
    t.colAlign[c] = mapAlign(code.byte(at + 4 * n + c));
  }
  W5.SpacesWid = 2 * W5.OptimumWidth;
}

long Iwp5SkipTable(long from) {
  for (long pos = from; pos + 1 < OldInSize(); pos++) {
    int c = Wp5ByteAt(pos);
    if ((c == 0xDC || c == 0xDD) && Wp5ByteAt(pos + 1) == 2) return Wp5NextItem(pos);
  }
  return from;
}

void Iwp5TblDefineRow(const Wp5Code& code) {
  if (!gTable) return;
  Wp5Table& t = *gTable;
  // A group of three sets rowsLeft to 3. The second row code finds 3 and the third finds 2, and
  // both only count the row; the fourth finds 1 and starts a new stream row.
  int left = t.rowsLeft;
  t.rowsLeft = std::max(left - 1, 0);
  if (left >= 2) {
    t.rowCount++;
    return;
  }
  int at = (code.byte(6) & 0x7F) + 8;
  t.rowLeading = S.LineSpacing;
  for (int c = 0; c < kWp5TableColumns; c++) t.span[c] = t.hasBox[c] = 0;
  // The order counts: writeHead needs the borders just read, endRow must close the old row before
  // startRow, and startRow uses the groupHeight found by looking ahead. cellRowCount also fills
  // hasBox, which is why it is cleared above.
  readBorders(code, at + 2);
  if (!t.headWritten) writeHead();
  endRow();
  t.groupHeight = cellRowCount(code.end());
  t.rowsLeft = t.groupHeight;
  startRow();
}

long Iwp5TblDefineCell(const Wp5Code& code) {
  if (!gTable) return code.end();
  Wp5Table& t = *gTable;
  if (!t.rowOpen) {  // cells without a row code make one row
    if (!t.headWritten) writeHead();
    startRow();
  }
  int flags = code.byte(3);
  int index = std::min(code.byte(4), kWp5TableColumns - 1);
  int spanByte = code.byte(5);
  int span = std::max(spanByte & 0x1F, 1);
  int rowSpan = std::max(code.byte(6), 1);
  if (spanByte & 0x80) {
    t.colIndex = index;
    t.span[index] = span;
    return code.end();
  }
  // True in the second and later rows of a group, since rowsLeft equals groupHeight in the first.
  // Only the column and span are noted, and reading goes on at the next cell or row code.
  if (t.rowsLeft < t.groupHeight && t.groupHeight > 1 && t.rowsLeft > 0) {
    t.colIndex = index;
    t.span[index] = span;
    // The text of a joined row went into the group's first row.
    long pos = code.end();
    while (pos < OldInSize()) {
      int c = Wp5ByteAt(pos);
      int sub = c >= 0xD0 ? Wp5ByteAt(pos + 1) : -1;
      if ((c == 0xDC && sub == 0) || isRowOrEnd(c, sub)) break;
      pos = Wp5NextItem(pos);
    }
    return pos;
  }
  endCell();
  t.colIndex = index;
  t.span[index] = span;
  startCell(true);
  if (flags & 0x40) vdrl::PutBControl(TBLPROP, 15);
  vdrl::PutBControl(ALIGNTYP, ((flags >> 2) & 3) == 1 ? 5 : 4);
  // Bit 0 of flags takes the alignment from the cell and bit 1 the attributes; where a bit is
  // clear, the column's setting counts. Alignment 4 isn't written here: Iwp5TblSetJustification
  // acts on it with TABDECIM.
  t.hAlign = mapAlign(flags & 1 ? code.byte(13) : t.colAlign[index]);
  if (t.hAlign != 4) vdrl::PutBControl(ALIGNTYP, t.hAlign);
  int mask = flags & 2 ? code.u16(11) : t.colAttr[index];
  if (mask) startCellAttr(mask);
  S.CrFlag = 1;
  gCellHasText = false;
  if (rowSpan < t.groupHeight) {
    long resume = code.end();
    gatherCells(code, resume);
    return resume;
  }
  return code.end();
}

void Iwp5TblEndTable(const Wp5Code&) {
  if (!gTable) return;
  endRow();
  Wp5Table& t = *gTable;
  // Regions close from the inside out: row, then header or body, then table. startRow clears
  // header when it opens the body, so at most one of these two lines writes. gTable is released
  // last because t refers to it.
  if (t.header) vdrl::PutBControl(TBLPROP, 0);
  if (t.body) vdrl::PutBControl(TBLPROP, 0);
  if (t.headWritten) vdrl::PutBControl(TBLOBJ, 0);
  W5.InTable = 0;
  vdrl::PutIControl(NORMLSPC, S.LineSpacing);
  gTable.reset();
}

void Iwp5TblSetJustification(const Wp5Code& code) {
  if (!gTable || gTable->hAlign != 4) return;
  vdrl::PutIControl(TABDECIM, code.u16(5));
  W5.tabIsActive = 1;
}
