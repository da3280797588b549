// Tables of the Dedir-format reader. The format has no table container: rows
// open with a row-start statement and each cell closes with a cell-end statement
// that carries its width and borders after its contents. The reader pre-scans
// the whole table to merge the cell widths of all rows into one column grid, and
// looks ahead from each cell to its cell-end statement before its contents.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "ikw4.h"
#include "ikw4memo.h"
#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"

namespace {

struct TBorder {
  int32_t width;
  uint8_t dbl;
  char color[kKw4StrSize];
};
struct BorderSet {
  TBorder top, bottom, left, right;
};

struct Row {
  uint8_t heading, just;
  int32_t height, leftIndent, topMargin, bottomMargin;
};

struct Cell {
  uint8_t last, locked, valign;
  int32_t width;
  uint8_t inset;
  BorderSet b;
  int32_t shading;
  char fg[kKw4StrSize], bg[kKw4StrSize];
};

struct Col {
  int32_t width;
  BorderSet b;
};

// One slot more than a grid holds, so that the zero that ends a full grid is
// always there.
constexpr int kSlots = kKw4MaxCols + 1;

struct Table {
  long lastRowPos;
  int span;
  BorderSet border;
  int colIndex;
  int rowCount;
  Col cur[kSlots];
  Col grid[kSlots];
  int32_t final[kSlots];  // the grid's widths, kept for the pass that writes the table
};

Row kw4Row;
Cell kw4Cell;
Table kw4Tbl;

const char* const RowPropsList[] = {
    "height", "minHeight", "maxHeight", "leftIndent", "justifyLeft", "justifyRight", "justifyCenter",
    "heading", "bottomRowMargin", "topRowMargin",
};
const char* const CellPropsList[] = {
    "width", "bottom", "center", "lastCellInRow", "last", "id", "nextID", "promptText", "exitMacro",
    "enterMacro", "doubleClickMacro", "verticalMargin", "horizontalMargin", "dropShadow", "maxChars",
    "leftCellMargin", "rightCellMargin", "topCellMargin", "bottomCellMargin", "lm", "rm", "tm", "bm",
    "case", "shading", "lB", "leftBorder", "rB", "rightBorder", "tB", "topBorder", "bB", "bottomBorder",
    "hB", "horizontalBorder", "vB", "verticalBorder", "locked", "nextIfFull",
};

const char* const kTooManyCells = "Too many table cells or \ntoo many cell width differentials.\n";
const char* const kCellLost = "Table Data Lost or Damaged.\nCell width unknown.\n";

void tableError(const char* text) { CreateErrMsgFile(VD_ERR_OVERFLOW, text, InFileName); }

// A table's column width is a 16-bit stream record: a column wider than that is
// written as wide as the record holds, and the run says so once a table.
int streamWidth(int32_t width, bool& said) {
  constexpr int32_t kMost = 32767, kLeast = -32768;
  if (width >= kLeast && width <= kMost) return int(width);
  int written = int(std::clamp(width, kLeast, kMost));
  if (!said)
    fprintf(stderr,
            "fromkv4: a table column width of %ld thousandths of an inch is past what a stream's table column holds "
            "(%d to %d); it is written as %d.\n",
            long(width), int(kLeast), int(kMost), written);
  said = true;
  return written;
}

void resetCell() {
  uint8_t inset = kw4Cell.inset;
  memset(&kw4Cell, 0, sizeof kw4Cell);
  kw4Cell.valign = 4;
  kw4Cell.width = 100;
  strcpy(kw4Cell.fg, "White");
  strcpy(kw4Cell.bg, "White");
  kw4Cell.inset = inset;
}

void readBorder(TBorder* b) {
  b->width = Ikw4GetLength();
  b->dbl = uint8_t(Ikw4GetInteger());
  Ikw4GetLitString();
  Ikw4CopyName(b->color, NameBuf[0] ? NameBuf : "Black");
}

void readRowDef() {
  memset(&kw4Row, 0, sizeof kw4Row);
  while (Ikw4NextProp()) {
    switch (Ikw4CheckName(RowPropsList, 10)) {
      case 0: kw4Row.height = Ikw4GetLength(); break;
      case 3: kw4Row.leftIndent = Ikw4GetLength(); break;
      case 4: kw4Row.just = 0; break;
      case 5: kw4Row.just = 1; break;
      case 6: kw4Row.just = 2; break;
      case 7: kw4Row.heading = 1; break;
      case 8: kw4Row.bottomMargin = Ikw4GetLength(); break;
      case 9: kw4Row.topMargin = Ikw4GetLength(); break;
      default: break;
    }
    Ikw4SkipWhite();
  }
}

// The pre-scan reads every cell-end statement of a table and the writing pass
// reads each again, and most cells repeat the widths and borders of the cell
// above: a statement whose bytes equal those of one read shortly before gives
// the same cell.
Kw4KeptStatements<Cell, 8, 256> keptCells;

void parseCellDef();

void readCellDef() {
  const Kw4StmtBytes stmt = keptCells.here();
  if (const Cell* c = keptCells.find(stmt, 0)) {
    uint8_t inset = kw4Cell.inset;
    kw4Cell = *c;
    kw4Cell.inset = inset;
    return;
  }
  parseCellDef();
  keptCells.keep(stmt, 0, kw4Cell);
}

void parseCellDef() {
  resetCell();
  while (Ikw4NextProp()) {
    int k = Ikw4CheckName(CellPropsList, 39);
    if (k == 0) kw4Cell.width = Ikw4GetLength();
    else if (k == 1) kw4Cell.valign = 5;
    else if (k == 2) kw4Cell.valign = 6;
    else if (k == 3 || k == 4) kw4Cell.last = 1;
    else if (k >= 5 && k <= 10) Ikw4GetLitString();
    else if (k >= 11 && k <= 23) Ikw4GetInteger();
    else if (k == 24) {
      int32_t v = Ikw4GetInteger();
      kw4Cell.shading = v < 0 || v > 22 ? 1 : v;  // outside the shading tables: the lightest shade
      Ikw4GetLitString();
      Ikw4CopyName(kw4Cell.fg, NameBuf[0] ? NameBuf : "White");
      Ikw4GetLitString();
      Ikw4CopyName(kw4Cell.bg, NameBuf[0] ? NameBuf : "White");
    } else if (k == 25 || k == 26) readBorder(&kw4Cell.b.left);
    else if (k == 27 || k == 28) readBorder(&kw4Cell.b.right);
    else if (k == 29 || k == 30) readBorder(&kw4Cell.b.top);
    else if (k == 31 || k == 32) readBorder(&kw4Cell.b.bottom);
    else if (k == 33 || k == 34) {
      readBorder(&kw4Cell.b.top);
      kw4Cell.b.bottom = kw4Cell.b.top;
    } else if (k == 35 || k == 36) {
      readBorder(&kw4Cell.b.left);
      kw4Cell.b.right = kw4Cell.b.left;
    } else if (k == 37) kw4Cell.locked = 1;
    Ikw4SkipWhite();
  }
}

// A cell's border and fill records depend only on its borders or its shading
// and on the colour table; the cells of a table mostly repeat a few.
struct BordersKey {
  BorderSet b;
  uint32_t colorGen;
};
struct FillKey {
  int32_t shading;
  char fg[kKw4StrSize], bg[kKw4StrSize];
  uint32_t colorGen;
};
struct Nothing {};
Kw4KeptRecords<BordersKey, Nothing, 8> keptBorders;
Kw4KeptRecords<FillKey, Nothing, 4> keptFills;

// Writes the records of write, or the ones kept for key.
template <class Kept, class Key, class Write>
void writeKept(Kept& kept, const Key& key, Write write) {
  if (!kept.replay(key)) kept.record(key, write);
}

void writeBdrsOf(const BorderSet& s);

void writeBdrs(const BorderSet& s) {
  static BordersKey key;  // zeroed padding, so that equal keys compare equal
  key.b = s;
  key.colorGen = kw4ColorGen;
  writeKept(keptBorders, key, [&s] { writeBdrsOf(s); });
}

void writeBdrsOf(const BorderSet& s) {
  struct Side {
    const TBorder* b;
    int code;
  };
  const Side sides[4] = {{&s.top, 2}, {&s.left, 3}, {&s.right, 5}, {&s.bottom, 4}};
  for (const Side& side : sides) {
    const TBorder& b = *side.b;
    PutBControl(TBLRULE, 1);
    PutBControl(RULETYPE, side.code);
    PutIControl(RULEDRAW, b.width);
    bool empty = b.width == 0 || strcmp(b.color, "Transparent") == 0;
    PutBControl(RULETYPE, empty ? 6 : b.dbl ? 8 : 7);
    Ikw4PutColor(COLOR, b.color, 0x82000000u);
    PutBControl(PATTERN, empty ? 0 : 17);
    PutXBControl(XLPATTRN, empty ? 13 : 0);
    PutBControl(TBLRULE, 0);
  }
}

void writeFill(const Cell& c) {
  static FillKey key;
  key.shading = c.shading;
  memcpy(key.fg, c.fg, sizeof key.fg);
  memcpy(key.bg, c.bg, sizeof key.bg);
  key.colorGen = kw4ColorGen;
  writeKept(keptFills, key, [&c] {
    PutBControl(TBLFILL, 1);
    PutBControl(PATTERN, kwShade2PatMap[c.shading]);
    PutXBControl(XFPATTRN, kwShade2XPatMap[c.shading]);
    Ikw4PutColor(COLOR, c.fg, 0x81000000u);
    Ikw4PutColor(COLOR, c.bg, 0x88000000u);
    PutBControl(TBLFILL, 0);
  });
}

// Merges the widths a of the row just ended into the grid g (both ended by a 0
// width); false when the merged grid would need more than 40 columns.
bool mergeRow(Col* aCols, Col* gCols) {
  int32_t a[kSlots + 1] = {}, g[kSlots + 1] = {}, c[kSlots] = {};
  for (int i = 0; i < kKw4MaxCols; ++i) {
    a[i] = aCols[i].width;
    g[i] = gCols[i].width;
  }
  if (g[0] == 0) {
    for (int i = 0; i < kKw4MaxCols; ++i) gCols[i].width = a[i];
    return true;
  }
  auto A = [&a](int i) { return i >= 0 && i < kKw4MaxCols ? a[i] : 0; };
  auto G = [&g](int j) { return j >= 0 && j < kKw4MaxCols ? g[j] : 0; };
  int i = 0, j = 0, k = 0;
  bool overflow = false;
  auto put = [&](int32_t v) {
    if (k >= kKw4MaxCols)
      overflow = true;
    else
      c[k++] = v;
  };
  int32_t grid = 0;
  for (int n = 0; G(n); ++n) grid += G(n);
  int32_t cur = G(0);
  do {
    int32_t av = A(i);
    if (av && cur - 25 < av && av < cur + 25) {
      if (i < kKw4MaxCols) a[i] = cur;
      av = cur;
    }
    if (av == cur && av) {
      put(av);
      ++j;
      ++i;
      cur = G(j);
    } else if (av == 0) {
      put(cur);
      for (++j; G(j); ++j) put(G(j));
      cur = 0;
    } else if (av < cur) {
      // The cell splits a grid column; the following cells are taken to split it
      // the same way.
      int k0 = k;
      int32_t x = av, acc = av, whole = G(j);
      put(av);
      while (acc < whole && !overflow) {
        int32_t r = (whole - av) - (acc - x);
        if (x > r) x = r;
        if (x > 0) put(x);
        if (x <= 0) break;
        acc += x;
      }
      cur = cur - acc < 0 ? 0 : cur - acc;
      i += k - k0;
      ++j;
    } else {
      // The cell spans grid columns.
      int32_t x = cur > 0 ? cur : av, acc = x;
      put(x);
      while (acc < av && G(j + 1) && !overflow) {
        int32_t rem = av - acc;
        if (rem >= G(j + 1)) {
          x = G(j + 1);
          ++j;
        } else {
          x = rem;
        }
        if (x > 0) put(x);
        acc += x;
      }
      ++i;
      int32_t total = 0;
      for (int n = 0; n < k; ++n) total += c[n];
      int32_t s = 0;
      j = 0;
      if (A(i) && total > 0) {
        while (G(j)) {
          s += G(j++);
          if (s >= total) break;
        }
      } else if (!A(i)) {
        while (G(j) && s <= total) s += G(j++);
      }
      if (total < s) {
        --j;
        cur = s - total;
      } else {
        cur = G(j);
        if (cur == 0 && grid > total) {
          put(grid - total);
          cur = 0;
        }
      }
    }
  } while ((cur || A(i)) && !overflow);
  if (overflow) return false;
  for (int n = 0; n < kKw4MaxCols; ++n) {
    aCols[n].width = a[n];
    gCols[n].width = n < k ? c[n] : 0;
  }
  return true;
}

void clearCols(Col* cols) { memset(cols, 0, sizeof(Col) * kSlots); }

// The grid: the pre-scan sets only its widths and the writing pass only the
// bottom borders of the columns it reached, so clearing those leaves it all zero
// without paying for the whole array at every table.
int gridBottomUsed = kSlots;  // the first clear clears it whole
void clearGrid() {
  if (gridBottomUsed == kSlots) {
    clearCols(kw4Tbl.grid);
  } else {
    for (Col& c : kw4Tbl.grid) c.width = 0;
    for (int i = 0; i < gridBottomUsed; ++i) memset(&kw4Tbl.grid[i].b.bottom, 0, sizeof(TBorder));
  }
  gridBottomUsed = 0;
}
void setGridBottom(int col, const TBorder& b) {
  kw4Tbl.grid[col].b.bottom = b;
  gridBottomUsed = std::max(gridBottomUsed, col + 1);
}

// The pre-scan's row, cleared at every row: only widths are ever set in it, so
// clearing the widths it was given since the last clear leaves it all zero.
int curUsed = kSlots;  // the first clear clears it whole
void clearCur() {
  if (curUsed == kSlots) clearCols(kw4Tbl.cur);
  else
    for (int i = 0; i < curUsed; ++i) kw4Tbl.cur[i].width = 0;
  curUsed = 0;
}

// The pre-scan: the column grid of all rows and the table's outer borders.
// False when the table is abandoned.
bool prescan() {
  clearCur();
  clearGrid();
  kw4Tbl.colIndex = 0;
  kw4Tbl.rowCount = 0;
  bool firstCell = true, afterRowEnd = false, stop = false;
  while (!stop && !Ikw4AtEnd()) {
    if (Ikw4Peek() != '<') {
      Ikw4SkipLine();
      Ikw4SkipWhite();
      continue;
    }
    Ikw4Get();
    int cmd = Ikw4DocCommand(Ikw4ReadDocKeyword());
    if (cmd == KWC_RS) {
      readRowDef();
      if (kw4Row.topMargin > 50) {
        kw4Row.topMargin = 0;
        stop = true;  // the row starts another table
      } else {
        afterRowEnd = false;
        ++kw4Tbl.rowCount;
        clearCur();
        kw4Tbl.colIndex = 0;
      }
    } else if (cmd == KWC_CE) {
      readCellDef();
      if (Ikw4PastEnd()) break;  // a statement cut short is the cell the cut falls in
      if (firstCell) {
        kw4Tbl.border.top = kw4Cell.b.top;
        kw4Tbl.border.left = kw4Cell.b.left;
        firstCell = false;
      }
      if (kw4Tbl.colIndex >= kKw4MaxCols) {
        tableError(kTooManyCells);
        return false;
      }
      kw4Tbl.cur[kw4Tbl.colIndex++].width = kw4Cell.width;
      curUsed = std::max(curUsed, kw4Tbl.colIndex);
      if (kw4Cell.last) {
        kw4Tbl.border.bottom = kw4Cell.b.bottom;
        kw4Tbl.border.right = kw4Cell.b.right;
        kw4Tbl.lastRowPos = Itell() - 4;
        if (kw4Row.bottomMargin > 50) stop = true;
        kw4Row.topMargin = kw4Row.bottomMargin = 0;
        afterRowEnd = true;
        kw4Tbl.colIndex = 0;
        if (!mergeRow(kw4Tbl.cur, kw4Tbl.grid)) {
          tableError(kTooManyCells);
          return false;
        }
        clearCur();
      }
    } else if (afterRowEnd) {
      stop = true;
    }
    Ikw4SkipCommand(0);
    Ikw4SkipWhite();
  }
  // A document cut inside a row: the row's cells up to the cut, the one the cut
  // falls in as wide as its column or an inch, join the grid, and the table
  // stays open to the end, so that the text read before the cut is written.
  if (!stop && !afterRowEnd && Ikw4PastEnd() && !ErrType) {
    const int col = kw4Tbl.colIndex;
    if (col >= kKw4MaxCols) {
      tableError(kTooManyCells);
      return false;
    }
    kw4Tbl.cur[col].width = kw4Tbl.grid[col].width ? kw4Tbl.grid[col].width : 1000;
    curUsed = std::max(curUsed, col + 1);
    if (!mergeRow(kw4Tbl.cur, kw4Tbl.grid)) {
      tableError(kTooManyCells);
      return false;
    }
    kw4Tbl.lastRowPos = LONG_MAX;
  }
  return true;
}

// Reads ahead to the cell's cell-end statement, writes the cell head and goes
// back to the cell's contents.
void startNextCell() {
  long contents = Itell();
  Ikw4SkipCommand(0);
  kw4Cell.inset = 0;
  bool cut = false;  // the document ends before the cell's cell-end statement
  for (;;) {
    Ikw4SkipWhite();
    if (Ikw4AtEnd()) {
      cut = !ErrType;
      if (!cut) return;
      break;
    }
    if (Ikw4Peek() != '<') {
      Ikw4SkipLine();
      continue;
    }
    Ikw4Get();
    Ikw4GetName(0, 0, 0);
    if (strncmp(NameBuf, "CE", 2) == 0 || strncmp(NameBuf, "cell_end", 8) == 0) break;
    if (strcmp(NameBuf, "S_F") == 0 || strcmp(NameBuf, "start_field") == 0) {
      while (Ikw4NextProp()) {
        int k = Ikw4CheckName(FieldPropsList, kKw4FieldPropCount);
        if (k >= 0 && strcmp(FieldPropsList[k], "docType") == 0) {
          if (Ikw4GetInteger() == 201) kw4Cell.inset = 1;
        } else if (k >= 0 && strcmp(FieldPropsList[k], "appType") == 0) {
          Ikw4GetInteger();
        } else if (strcmp(NameBuf, "<start_eval_value") == 0) {
          while (!Ikw4AtEnd() && !Ikw4LineBegins("end_eval_value", nullptr)) Ikw4SkipLine();
          Ikw4SkipWhite();
          Ikw4Get();
          Ikw4GetName(0, 0, 0);
        }
        Ikw4SkipWhite();
      }
      Ikw4FldSkip();
      continue;
    }
    Ikw4SkipLine();
  }
  if (kw4Cell.inset) {
    PutBControl(TBLPROP, 13);
    kwSet(KWS_INSET_CELL);
  }
  if (!cut) {
    readCellDef();
    cut = Ikw4PastEnd() && !ErrType;  // the statement itself is cut short
  }
  if (cut) {
    // Its text up to the cut is written in a cell of the column's width.
    Done = 0;
    resetCell();
    kw4Cell.width = 0;
  }
  PutBControl(TBLCELL, 1);
  int col = kw4Tbl.colIndex;
  if (kw4Tbl.rowCount > 0 && col < kKw4MaxCols) {
    const TBorder& above = kw4Tbl.grid[col].b.bottom;
    if (above.width && strcmp(above.color, "Transparent") != 0) {
      if (above.dbl) kw4Cell.b.top.dbl = above.dbl;
      if (above.width > kw4Cell.b.top.width) {
        kw4Cell.b.top.width = above.width;
        memcpy(kw4Cell.b.top.color, above.color, sizeof above.color);
      }
    }
  }
  writeBdrs(kw4Cell.b);
  writeFill(kw4Cell);
  kw4Tbl.span = 1;
  if (col >= kKw4MaxCols || kw4Tbl.final[col] == 0) {
    tableError(kCellLost);
    return;
  }
  setGridBottom(col, kw4Cell.b.bottom);
  int32_t gw = kw4Tbl.final[col];
  if (kw4Cell.width > gw - 25 && kw4Cell.width < gw + 25) kw4Cell.width = gw;
  ++col;
  if (kw4Cell.width > gw) {
    int32_t sum = gw;
    while (sum < kw4Cell.width) {
      if (col >= kKw4MaxCols || kw4Tbl.final[col] == 0) {
        tableError(kCellLost);
        return;
      }
      sum += kw4Tbl.final[col];
      setGridBottom(col, kw4Cell.b.bottom);
      ++kw4Tbl.span;
      ++col;
    }
  }
  kw4Tbl.colIndex = col;
  Ikw4PutNum(STRADCOL, kw4Tbl.span);
  --kw4Tbl.span;
  if (kw4Cell.locked) PutBControl(TBLPROP, 15);
  PutBControl(ALIGNTYP, kw4Cell.valign);
  Ikw4Seek(contents);
  kwClear(KWS_PARA_KNOWN | KWS_TEXT_KNOWN);
}

void rowHead() {
  PutBControl(TBLROW, 1);
  if (kw4Row.height) {
    PutBControl(TBLPROP, 4);
    PutIControl(TBLHIGH, kw4Row.height);
  }
}

}  // namespace

void Ikw4ResetTable() {
  keptCells.clear();
  keptBorders.clear();
  keptFills.clear();
  memset(&kw4Tbl, 0, sizeof kw4Tbl);
  memset(&kw4Row, 0, sizeof kw4Row);
  memset(&kw4Cell, 0, sizeof kw4Cell);
}

void Ikw4TblInit() {
  if (Ikw4Peek() == '>') Ikw4Back();
  long restart = Itell();
  // The first row's own margins, for the pre-scan: the row last read is another
  // table's, whose last row's bottom margin would end this one after its first.
  readRowDef();
  Ikw4Seek(restart);
  Ikw4SkipCommand(0);
  Ikw4SkipWhite();
  Ikw4Get();
  Ikw4SkipCommand(0);
  Ikw4SkipWhite();
  bool ok = prescan();
  Done = 0;
  Ikw4Seek(restart);
  for (int i = 0; i < kSlots; ++i) kw4Tbl.final[i] = kw4Tbl.grid[i].width;
  clearGrid();
  clearCur();
  kw4Tbl.rowCount = 0;
  if (!ok) return;
  readRowDef();
  curPara.leftIndent = curPara.firstIndent = kw4Row.leftIndent;
  curPara.rightIndent = 0;
  curPara.just = kw4Row.just;
  curPara.spaceBefore = kw4Row.topMargin;
  curPara.spaceAfter = 0;
  Ikw4WriteParaStart(&curPara);
  kwSet(KWS_IN_TABLE);
  PutBControl(TBLOBJ, 1);
  writeBdrs(kw4Tbl.border);
  PutBControl(TBLFILL, 1);
  PutBControl(PATTERN, 0);
  PutXBControl(XFPATTRN, 13);
  PutLControl(COLOR, long(0x81FFFFFFu));
  PutLControl(COLOR, long(0x88FFFFFFu));
  PutBControl(TBLFILL, 0);
  bool clamped = false;
  for (int n = 0; n < kKw4MaxCols && kw4Tbl.final[n]; ++n) {
    Ikw4PutNum(TBLCOL, n + 1);
    PutIControl(TBLWIDE, streamWidth(kw4Tbl.final[n], clamped));
    PutBControl(TBLCOL, 0);
  }
  kw4Tbl.colIndex = 0;
  if (kw4Row.heading) {
    PutBControl(TBLPROP, 5);
    kwSet(KWS_HEAD_ROWS);
  } else {
    PutBControl(TBLPROP, 7);
  }
  rowHead();
  Ikw4Back();
  startNextCell();
}

void Ikw4TblStartRow() {
  ++kw4Tbl.rowCount;
  kw4Tbl.colIndex = 0;
  readRowDef();
  if (!kw4Row.heading && kwIs(KWS_HEAD_ROWS)) {
    PutBControl(TBLPROP, 0);
    PutBControl(TBLPROP, 7);
    kwClear(KWS_HEAD_ROWS);
  }
  rowHead();
  startNextCell();
}

void Ikw4TblEndCell() {
  if (!kwIs(KWS_IN_TABLE)) return;
  Ikw4EndCellPara();
  PutBControl(TBLCELL, 0);
  if (kwIs(KWS_INSET_CELL)) {
    PutBControl(TBLPROP, 0);
    kwClear(KWS_INSET_CELL);
  }
  for (; kw4Tbl.span > 0; --kw4Tbl.span) {
    PutBControl(TBLCELL, 1);
    PutBControl(TBLCELL, 0);
  }
  if (!kw4Cell.last) {
    startNextCell();
    return;
  }
  // Filler cells complete a short row with its last cell's fill and borders.
  BorderSet b = kw4Cell.b;
  TBorder none = {};
  for (int col = kw4Tbl.colIndex; col < kKw4MaxCols && kw4Tbl.final[col]; ++col) {
    bool lastCol = col + 1 >= kKw4MaxCols || kw4Tbl.final[col + 1] == 0;
    b.right = lastCol ? kw4Cell.b.right : none;
    PutBControl(TBLCELL, 1);
    writeBdrs(b);
    writeFill(kw4Cell);
    PutBControl(STRADCOL, 1);
    PutBControl(PARSTART, 0);
    PutBControl(TBLCELL, 0);
    b.left = none;
  }
  PutBControl(TBLROW, 0);
  Ikw4SkipToClose(0);
  if (Itell() > kw4Tbl.lastRowPos) {
    PutBControl(TBLPROP, 0);
    PutBControl(TBLOBJ, 0);
    PutOut(13);
    kwClear(KWS_IN_TABLE | KWS_HEAD_ROWS | KWS_INSET_CELL | KWS_PARA_KNOWN | KWS_TEXT_KNOWN);
  }
}
