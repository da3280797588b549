// The WordPerfect 5 writer's tables: the stream's table groups become the 5.1
// table definition, row, cell and table-off codes. The codes carry facts that the
// stream gives only later (column widths, outer lines, header rows, shading, a
// row's spans and lines, a cell's alignment), so every step reads ahead from its
// record and goes back; the main loop then reads the same records again and
// writes the cell texts through the ordinary text path.
#include <new>

#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"
#include "wp5.h"

namespace {

// Bit position and mask of each side's field in a border word, by side code:
// 2 top, 3 left, 4 bottom, 5 right, 6 the shading bit; 0 and 1 select nothing.
constexpr int kBorderShift[7] = {0, 0, 0, 3, 8, 11, 14};
constexpr uint16_t kBorderMask[7] = {0, 0, 0x0007, 0x0038, 0x0700, 0x3800, 0x4000};
constexpr uint16_t kTop = 0x0007, kLeft = 0x0038, kBottom = 0x0700, kRight = 0x3800;
constexpr uint16_t kShaded = 0x4000;

struct Wp5TableRule {
  uint8_t ruleSide;
  uint8_t ruleStyle;
  int32_t ruleWidth;
};

Wp5TableContext* table() { return g5.wp5Table; }

// The next record of a look-ahead: text is passed over and Unicode runs are
// skipped; false at the end of the input or once an error is set.
long recordAt = 0;  // source position of the record nextRecord read last
bool nextRecord() {
  while (!Done && ErrType == 0) {
    if (GetIn() != 0) continue;
    if (Done) return false;
    recordAt = Itell() - 1;
    GetControl();
    if (CCode1 == VDUNICOD) {
      SkipUnicode();
      continue;
    }
    return true;
  }
  return false;
}

// Reads and ignores everything up to the next record of the code.
void skipTo(int code) {
  while (nextRecord())
    if (CCode1 == code) break;
}

// A look-ahead that returns to where it started.
struct Rewind {
  long start = Itell();
  ~Rewind() {
    Done = 0;
    Iseek(start);
    Done = 0;
  }
};

void setField(uint16_t& word, uint16_t mask, uint16_t from) { word = uint16_t((word & ~mask) | (from & mask)); }

void translateBorder(const Wp5TableRule& rule, uint16_t& word) {
  int v;
  switch (rule.ruleStyle) {
    case 6: return;
    case 8: v = 2; break;
    case 9: v = 3; break;
    case 10: v = 4; break;
    default: v = rule.ruleWidth <= 0 ? 0 : rule.ruleWidth <= 25 ? 1 : rule.ruleWidth <= 41 ? 5 : 6; break;
  }
  int side = rule.ruleSide < 7 ? rule.ruleSide : 0;
  word = uint16_t(word | ((v << kBorderShift[side]) & kBorderMask[side]));
}

// A RULETYPE record: 0 and 1 name the top and left side while no side is set,
// 2 to 5 the side, larger values the line style.
void ruleType(Wp5TableRule& rule, int b) {
  if (b <= 1) {
    if (rule.ruleSide == 0) rule.ruleSide = uint8_t(b == 0 ? 2 : 3);
  } else if (b <= 5) {
    rule.ruleSide = uint8_t(b);
  } else {
    rule.ruleStyle = uint8_t(b);
  }
}

bool textAttributeGroup(int b) { return (b >= 5 && b <= 9) || b == 16; }

// Passes over one property group, and the property groups nested in it.
void getTextAttributes() {
  int depth = 1;
  while (depth > 0 && nextRecord()) {
    if (CCode1 != TBLPROP) continue;
    if (BControl == 0) depth--;
    else if (textAttributeGroup(BControl)) depth++;
  }
}

// Whether the property group begun by the record just read holds the table's
// rows: then it is no text attribute group of the head, and the rows begin with it.
bool groupHoldsRows() {
  Rewind back;
  int depth = 1;
  while (depth > 0 && nextRecord()) {
    if (CCode1 == TBLROW || CCode1 == TBLCELL) return true;
    if (CCode1 == TBLOBJ) break;
    if (CCode1 == TBLPROP) depth += BControl == 0 ? -1 : 1;
  }
  return false;
}

void clearColumns(Wp5TableContext& t) {
  t.columnCount = 0;
  for (int i = 0; i < kWp5TableColumns; i++) {
    t.columnWidths[i] = 0;
    t.columnCodes[i] = 0;
    t.columnAttributes[i] = 0;
  }
}

// The table head: outer lines and columns. Leaves the input just after the head.
void initColumnsBorders(Wp5TableContext& t) {
  t.tableBorders = 0;
  t.columnCount = 0;
  Wp5TableRule rule{0, 7, 14};
  long p = Itell();
  bool columnEnded = false;
  while (nextRecord()) {
    int b = BControl;
    switch (CCode1) {
      case TBLRULE:
        if (b) rule = {0, 7, 8};
        else translateBorder(rule, t.tableBorders);
        break;
      case RULETYPE: ruleType(rule, b); break;
      case RULEDRAW: rule.ruleWidth = LControl; break;
      case PATTERN:
        if (b == 14) rule.ruleStyle = 10;
        else if (b == 15 || b == 16) rule.ruleStyle = 9;
        break;
      case LBLKIND:
      case PARAIND:
      case LTXTIND:
        g5.currentLMargin = g5.PagePend.leftMargin;
        g5.PagePend.leftMargin = SetWpuValue(g5.IndUnits);
        PutPageProps();
        break;
      case TBLCOL: {
        int n = IControl;
        if (n == 0) {
          columnEnded = true;
          p = Itell();
          break;
        }
        if (n > kWp5TableColumns) break;  // addresses no column slot
        columnEnded = false;
        if (n - 1 <= t.currentColumn) clearColumns(t);
        t.currentColumn = n - 1;
        if (++t.columnCount > 31) {
          ReportError(VD_ERR_WRITE);
          return;
        }
        break;
      }
      case TBLWIDE:
        t.columnWidths[t.currentColumn] = uint16_t((12 * int32_t(IControl) + 5) / 10);
        break;
      case TBLPROP:
        if (b == 0) {
          p = Itell();
        } else if (columnEnded) {
          Done = 0;
          Iseek(p);
          return;
        } else if (textAttributeGroup(b) && groupHoldsRows()) {
          Done = 0;
          Iseek(recordAt);
          return;
        } else if (textAttributeGroup(b)) {
          getTextAttributes();
        }
        break;
      default:
        // The rows (or the table's end) begin here.
        if (VifEndsTableHead(CCode1)) {
          Done = 0;
          Iseek(recordAt);
          return;
        }
        break;
    }
  }
}

// Header rows: the rows inside header property groups and the full-width rows,
// up to the first other property group (or the table's end).
void getHeaderRowCount(Wp5TableContext& t) {
  Rewind back;
  t.headerRows = 0;
  bool inHeader = false;
  while (nextRecord()) {
    if (CCode1 == TBLOBJ) break;
    if (CCode1 == TBLROW && BControl == 1 && inHeader) t.headerRows++;
    if (CCode1 != TBLPROP) continue;
    int b = BControl;
    if (b == 5 || b == 6) inHeader = true;
    else if (b == 0) inHeader = false;
    else if (b == 16) t.headerRows++;
    else break;
  }
}

// The table's fill: the strongest cell fill of the table, 17 (solid) only when
// it comes first, and 14 wherever it comes.
void getFillPattern(Wp5TableContext& t) {
  Rewind back;
  t.tableFill = 0;
  bool inFill = false;
  while (nextRecord()) {
    if (CCode1 == TBLOBJ) break;
    if (CCode1 == TBLFILL) {
      inFill = BControl == 1;
    } else if (CCode1 == PATTERN && inFill) {
      int b = BControl;
      if (b == 14) {
        t.tableFill = 14;
        break;
      }
      if (b == 0) continue;
      if (t.tableFill == 0) t.tableFill = uint8_t(b);
      else if (b > t.tableFill && b != 17) t.tableFill = uint8_t(b);
    }
  }
}

int tableShading(int fill) {
  switch (fill) {
    case 14: return 10;
    case 15: return 25;
    case 16: return 40;
    case 17: return 100;
    case 18: return 55;
    case 19: return 70;
    case 20: return 85;
    default: return 0;
  }
}

void putShort(int v) { PutOutShort(v & 0xFFFF); }

void putTableDefinition(Wp5TableContext& t, int positionCode, int32_t leftEdge) {
  int n = t.columnCount;
  int length = 10 * n + 54;
  uint8_t first[24] = {};
  PutWp5Short(first + 2, n);
  uint8_t second[24] = {};
  second[0] = uint8_t(positionCode);
  second[1] = uint8_t(tableShading(t.tableFill));
  PutWp5Short(second + 2, n);
  PutWp5Short(second + 6, leftEdge);
  PutWp5Short(second + 8, 100);
  PutWp5Short(second + 10, 100);
  PutWp5Short(second + 12, 120);
  PutWp5Short(second + 16, t.headerRows);
  PutWp5Short(second + 22, positionCode == 0x44 ? leftEdge : 0);
  PutOutCh(0xD2);
  PutOutCh(0x0B);
  putShort(length);
  PutOutBlock(24, first);
  PutOutZeros(5 * n);
  PutOutBlock(24, second);
  for (int i = 0; i < n; i++) putShort(t.columnWidths[i]);
  for (int i = 0; i < n; i++) putShort(t.columnAttributes[i]);
  for (int i = 0; i < n; i++) t.columnCodes[i] = 0x20;
  PutOutBlock(n, t.columnCodes);
  putShort(0);
  putShort(length);
  PutOutCh(0x0B);
  PutOutCh(0xD2);
}

// One line of the current cell: only top and left lines are the cell's own.
void defineCellBorder(Wp5TableContext& t) {
  Wp5TableRule rule{0, 7, 0};
  while (nextRecord()) {
    if (CCode1 == TBLRULE) break;
    if (CCode1 == RULETYPE) ruleType(rule, BControl);
    else if (CCode1 == RULEDRAW) rule.ruleWidth = LControl;
  }
  int cell = t.currentColumn - 1;
  if ((rule.ruleSide == 2 || rule.ruleSide == 3) && cell >= 0 && cell < kWp5TableColumns)
    translateBorder(rule, t.cellBorders[cell]);
}

void isCellShaded(Wp5TableContext& t) {
  int cell = t.currentColumn - 1;
  while (nextRecord()) {
    if (CCode1 == TBLFILL) break;
    if (CCode1 == PATTERN && BControl > 13 && cell >= 0 && cell < kWp5TableColumns) t.cellBorders[cell] |= kShaded;
  }
}

void skipCell() { skipTo(TBLCELL); }

// Whether no further row starts before the table's end; returns to where it started.
bool rowIsLast() {
  Rewind back;
  while (nextRecord()) {
    if (CCode1 == TBLROW) return false;
    if (CCode1 == TBLOBJ) break;
  }
  return true;
}

// The row's lines: the table's outer lines on the outer cells, and the left
// lines of covered cells dropped.
void rowLines(Wp5TableContext& t, bool first, bool last) {
  uint16_t outer = t.tableBorders;
  int n = t.columnCount;
  uint16_t* cb = t.cellBorders;
  if (n <= 0) return;
  setField(cb[0], kLeft, outer);
  setField(cb[n - 1], kRight, outer);
  auto covered = [&](int i, auto&& action) {
    for (int k = i + 1; k < i + t.cellSpan[i] && k < n; k++) action(k);
  };
  if (t.fullRow) {
    if (first) {
      setField(cb[0], kTop, outer);
      setField(cb[0], kLeft, outer);
    }
    for (int i = 0; i < n; i++) setField(cb[i], kTop, outer);
  } else if (first) {
    for (int i = 0; i < n; i++) setField(cb[i], kTop, outer);
    for (int i = 0; i < n; i++)
      if (t.cellSpan[i] > 1) covered(i, [&](int k) { cb[k] &= uint16_t(~kLeft); });
  } else {
    for (int i = 0; i < n; i++)
      if (t.cellSpan[i] > 1)
        covered(i, [&](int k) {
          cb[k] &= uint16_t(~kLeft);
          setField(cb[k], kTop, cb[i]);
        });
  }
  if (last)
    for (int i = 0; i < n; i++) setField(cb[i], kBottom, outer);
}

void putRowCode(const Wp5TableContext& t, int32_t height) {
  int n = t.columnCount;
  int length = 4 * n + 14;
  PutOutCh(0xDC);
  PutOutCh(0x01);
  putShort(length);
  PutOutZeros(3);
  PutOutCh((2 * n) | 0x80);
  PutOutZeros(2 * n);
  PutOutCh(0x03);
  putShort(height);
  PutOutCh((2 * n) | 0x80);
  for (int i = 0; i < n; i++) putShort(t.cellBorders[i]);
  putShort(0);
  putShort(length);
  PutOutCh(0x01);
  PutOutCh(0xDC);
}

}  // namespace

void Owp5TblSkipDefinition() { skipTo(TBLDEF); }

void Owp5TblInititizeTable() {
  if (g5.InTable) {
    // One table is open at a time: a table inside a cell is passed over whole.
    SkipControl();
    return;
  }
  Wp5TableContext* t = new (std::nothrow) Wp5TableContext{};
  if (!t) {
    ReportError(VD_ERR_OVERFLOW);
    return;
  }
  g5.wp5Table = t;
  g5.InTable = 1;
  PutPageProps();
  g5.currentLMargin = g5.PagePend.leftMargin;
  g5.currentRMargin = g5.PagePend.rightMargin;
  initColumnsBorders(*t);
  Done = 0;
  getHeaderRowCount(*t);
  getFillPattern(*t);
  const Wp5Format& f = g5.FormatPend;
  int code;
  switch (f.align) {
    case 1: code = 0x41; break;
    case 2: code = 0x42; break;
    case 3: code = 0xC3; break;
    default: code = f.leftIndentPos > g5.currentLMargin ? 0x44 : 0x40; break;
  }
  int32_t leftEdge = code == 0x44 ? f.leftIndentPos : g5.PageCurr.leftMargin;
  g5.tblLeftEdge = leftEdge & 0xFFFF;
  putTableDefinition(*t, code, leftEdge);
}

void Owp5TblInitializeRow() {
  Wp5TableContext* tp = table();
  if (!tp) return;
  Wp5TableContext& t = *tp;
  bool fullWidth = CCode1 == TBLPROP;
  Rewind back;
  for (int i = 0; i < kWp5TableColumns; i++) {
    t.cellSpan[i] = 1;
    t.cellBorders[i] = 0;
  }
  t.currentColumn = 0;
  t.fullRow = 0;
  t.coveredCells = 0;
  int skip = 0;
  bool nested = false;
  if (fullWidth) {
    t.fullRow = 1;
    t.cellSpan[0] = uint8_t(t.columnCount);
  }
  bool first = t.rowCount++ == 0;
  bool last = true;
  int32_t height = 0;
  bool rowEnded = false;
  while (!rowEnded && nextRecord()) {
    int b = BControl;
    int cell = t.currentColumn - 1;
    switch (CCode1) {
      case TBLCELL:
        if (b != 1) break;
        if (skip > 0) {
          skipCell();
          skip--;
        }
        t.currentColumn++;
        break;
      case STRADCOL:
        if (cell >= 0 && cell < kWp5TableColumns) t.cellSpan[cell] = uint8_t(b <= 1 ? 1 : b);
        if (b > 1) skip = b - 1;
        break;
      case TBLRULE: defineCellBorder(t); break;
      case TBLFILL: isCellShaded(t); break;
      case TBLHIGH: t.rowHeight = height = SetWpuValue(2); break;
      case TBLPROP:
        if (b == 13 || b == 16) {
          nested = true;
        } else if (b == 0) {
          if (nested) {
            nested = false;
          } else {
            last = rowIsLast();
            rowEnded = true;
          }
        }
        break;
      case TBLROW:
        last = rowIsLast();
        rowEnded = true;
        break;
      case CELBREAK: SkipControl(); break;
      default: break;
    }
  }
  rowLines(t, first, last);
  putRowCode(t, height);
  t.currentColumn = 0;
  Done = 0;
  if (t.fullRow) Owp5TblInitializeCell(1);
}

void Owp5TblInitializeCell(int mode) {
  Wp5TableContext* tp = table();
  if (!tp) return;
  Wp5TableContext& t = *tp;
  if (t.coveredCells) {
    t.coveredCells--;
    skipCell();
    return;
  }
  int flags = 0x01;
  int column = t.currentColumn & 0xFF;
  int span = mode == 1 ? t.columnCount
                       : t.currentColumn < kWp5TableColumns ? t.cellSpan[t.currentColumn] : 1;
  t.coveredCells = uint8_t(span > 0 ? span - 1 : 0);
  int align = 0;
  g5.cellIsAligned = 0;
  long q = Itell();
  bool ended = false;
  while (!ended && nextRecord()) {
    int b = BControl;
    switch (CCode1) {
      case TABDECIM:
        if (!g5.cellIsAligned) align = 4;
        g5.cellIsAligned = 1;
        break;
      case ALIGNTYP:
        if (b <= 3) {
          if (!g5.cellIsAligned) align = b == 1 ? 1 : b == 2 ? 2 : 0;
          g5.cellIsAligned = 1;
        } else if (b == 5) {
          flags |= 0x04;
        } else if (b == 6) {
          flags |= 0x08;
        }
        break;
      case TBLPROP:
        if (b == 12) flags |= 0x10;
        else if (b == 14) flags |= 0x20;
        else if (b == 15) flags |= 0x40;
        else if (b == 0 && mode == 1) ended = true;
        break;
      case TBLRULE:
        if (b == 0) q = Itell();
        break;
      case GROUPTYP:
      case TBLCELL:
        ended = true;
        break;
      case CELBREAK: SkipControl(); break;
      default: break;
    }
  }
  g5.cellIsAligned = 0;
  const uint8_t code[19] = {0xDC, 0x00, 0x0F, 0x00, uint8_t(flags), uint8_t(column), uint8_t(span), 0x01, 0, 0, 0, 0,
                            0, 0, uint8_t(align), 0x0F, 0x00, 0x00, 0xDC};
  PutOutBlock(19, code);
  if (g5.ProgVer == 51) {
    uint8_t j = align == 1 ? 3 : align == 2 ? 2 : 0;
    const uint8_t just[10] = {0xD0, 0x06, 0x06, 0x00, 0x00, j, 0x06, 0x00, 0x06, 0xD0};
    PutOutBlock(10, just);
  }
  Done = 0;
  g5.StateCurr.paraOpen = 0;
  Iseek(q);
  Done = 0;
  if (mode == 1) t.currentColumn = 0;
  else t.currentColumn += span;
}

void Owp5TblProcessEnd() {
  Wp5TableContext* tp = table();
  if (!tp) return;
  int n = tp->columnCount;
  int length = 2 * n + 15;
  PutOutCh(0xDC);
  PutOutCh(0x02);
  putShort(length);
  PutOutCh(0);
  putShort(tp->rowHeight);
  PutOutCh((2 * n) | 0x80);
  PutOutZeros(2 * n);
  PutOutCh((tp->rowCount - 1) & 0xFF);
  PutOutZeros(5);
  PutOutCh(n);
  putShort(length);
  PutOutCh(0x02);
  PutOutCh(0xDC);
  g5.InTable = 0;
  delete tp;
  g5.wp5Table = nullptr;
  if (g5.currentLMargin) {
    g5.PagePend.leftMargin = g5.currentLMargin;
    g5.PagePend.rightMargin = g5.currentRMargin;
    PutPageProps();
    g5.currentLMargin = 0;
  }
}

void Owp5TblSetProperty() {}

uint16_t Owp5tblGetCellPosition() {
  const Wp5TableContext* t = table();
  unsigned pos = unsigned(g5.tblLeftEdge) & 0xFFFF;
  if (!t) return uint16_t(pos);
  for (int i = 0; i < t->currentColumn && i < kWp5TableColumns; i++) pos += t->columnWidths[i];
  return uint16_t(pos);
}

int32_t Owp5TblCellWidth() {
  const Wp5TableContext* t = table();
  if (!t || t->currentColumn >= kWp5TableColumns) return 0;
  int32_t w = 0;
  int from = t->currentColumn;
  for (int i = from; i < from + t->cellSpan[from] && i < kWp5TableColumns; i++) w += t->columnWidths[i];
  return w;
}

bool Owp5TblHasCell() {
  const Wp5TableContext* t = table();
  return t && (t->currentColumn != 0 || t->fullRow != 0);
}
