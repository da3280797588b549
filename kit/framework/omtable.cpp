// Tables in the output manager: the definition part read ahead (columns, widths,
// rules, properties), rows and cells with their properties read before their
// content, the page widened or its margins narrowed when a table does not fit, and
// cells split at cell breaks for modules that write a row in several passes.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "ominternal.h"

namespace {
std::unique_ptr<OmTable> tableRec;
long tblWidth = 0;
constexpr int kTblPropDepth = 6;
uint16_t tblProps[kTblPropDepth];
int tblPropID = 0;
OmPage tblPgCurr, tblPgPrev;
constexpr uint16_t kRowStartMask = 0x20;  // A5

// Property bits of the TBLPROP kinds: byte (0 A, 1 B, 2 C) and bit.
struct PropBit {
  uint8_t byte, bit;
};
constexpr PropBit kPropBits[19] = {
    {0, 0}, {1, 5}, {1, 6}, {1, 7}, {2, 0}, {0, 6}, {0, 7}, {1, 0}, {1, 1}, {1, 2},
    {2, 1}, {2, 2}, {0, 0}, {0, 4}, {0, 1}, {0, 2}, {0, 5}, {1, 3}, {1, 4},
};
bool bracketed(int kind) { return (kind >= 5 && kind <= 9) || kind == 13 || kind == 16; }

void resetBorder(OmTblBorder& b) {
  memset(&b, 0, sizeof b);
  b.type = 6;
  memset(b.colour, 255, 3);
}

// Skips what a reading loop passes over: Unicode runs and hidden blocks.
bool skipNoise() {
  if (CCode1 == VDUNICOD) {
    if (VdUnicodeIn) SkipUnicode();
    return true;
  }
  if (CCode1 == HIDE_BLK) {
    SkipControl();
    return true;
  }
  return false;
}

// Reads the next record of a look-ahead; false at the end, an error, or when
// the source ends inside it. Text bytes go to text(byte) when given.
long recordStart = 0;  // source position of the record nextRecord read last
template <class Text>
bool nextRecord(Text text) {
  while (!Done && ErrType == 0) {
    int c = omGetIn();
    if (c < 0) return false;
    if (c != 0) {
      if (!text(c)) return false;
      continue;
    }
    recordStart = Itell() - 1;
    return omReadRecord();
  }
  return false;
}
bool passText(int) { return true; }

// Moves the source back to `position` and reads on from there. A reading that ran
// into the end of the source without moving back leaves Done set: the source's
// last byte was read already, and clearing Done would hand it out again as text.
void moveBack(long position) {
  Iseek(position);
  Done = 0;
}
}  // namespace

// A row that its first cell began: the stream gave the cells no row record.
static bool implicitRow = false;

void Om_FreeTable() {
  implicitRow = false;
  tableRec.reset();
  om.table = nullptr;
}

// ---- Definition ------------------------------------------------------------------------

static int headerRowCount() {
  OmLookAhead back;
  int count = 0;
  bool marked = false;
  while (nextRecord(passText)) {
    if (skipNoise()) continue;
    if (CCode1 == TBLPROP) {
      int k = BControl;
      if (k == 5 || k == 6) marked = true;
      else if (k == 0) marked = false;
      else if (k == 16) count++;
      if (k == 7 || k == 8 || k == 9 || k >= 18) break;
    } else if (CCode1 == TBLROW && BControl == 1 && marked) {
      count++;
    } else if (CCode1 == TBLOBJ && VifIsZeroRecord()) {
      break;  // no header row of this table lies after its end
    }
  }
  back.restore();
  return count;
}

static void getTextAttribs() {
  while (nextRecord(passText)) {
    if (skipNoise()) continue;
    if (CCode1 != TBLPROP) continue;
    int k = BControl;
    if (k == 0) break;
    if ((k >= 5 && k <= 9) || k == 16) getTextAttribs();
  }
}

// Whether the property group begun by the record just read holds the table's
// rows: then it is no text attribute group of the head, and the rows begin with it.
static bool groupHoldsRows() {
  OmLookAhead back;
  int depth = 1;
  bool rows = false;
  while (!rows && depth > 0 && nextRecord(passText)) {
    if (skipNoise()) continue;
    if (CCode1 == TBLPROP) depth += BControl == 0 ? -1 : 1;
    else if (CCode1 == TBLROW || CCode1 == TBLCELL) rows = true;
    else if (CCode1 == TBLOBJ) break;
  }
  back.restore();
  return rows;
}

// The cells of the table's first row, counted ahead: the columns of a table whose
// head gives none. Cells of tables inside cells are not counted.
static int firstRowCells() {
  OmLookAhead back;
  int cells = 0, nested = 0;
  bool inRow = false;
  while (nextRecord(passText)) {
    if (skipNoise()) continue;
    if (CCode1 == TBLOBJ) {
      if (VifIsZeroRecord()) {
        if (nested-- == 0) break;
      } else {
        nested++;
      }
    } else if (nested == 0 && CCode1 == TBLROW) {
      if (VifIsZeroRecord() && inRow) break;
      if (!VifIsZeroRecord()) {
        if (inRow) break;
        inRow = true;
      }
    } else if (nested == 0 && CCode1 == TBLCELL && !VifIsZeroRecord()) {
      inRow = true;
      cells++;
    }
  }
  back.restore();
  return cells;
}

static void initDefinition(OmTable& t) {
  tblWidth = 0;
  tblPropID = 0;
  memset(tblProps, 0, sizeof tblProps);
  t.rows = t.columns = t.currentColumn = 0;
  t.textAttrKind = 7;
  for (OmTblBorder& b : t.borders) {
    b.type = 6;
    b.thickness = 0;
  }
  t.alignment = om.currentFormat.paraAlign;
  t.spaceBefore = t.spaceAfter = 0;
  OmTblBorder rule{};
  bool ruleOpen = false;
  bool ruleXSet = false;
  OmTblBorder scratch{};
  OmTblBorder* cur = nullptr;
  long remembered = -1;
  bool afterColumn = false;
  // Text belongs to the rows: the head ends before it.
  long textAt = -1;
  while (nextRecord([&](int) { textAt = Itell() - 1; return false; })) {
    if (skipNoise()) continue;
    switch (CCode1) {
      case TBLCOL:
        if (LControl > 0) {
          int n = int(LControl);
          if (t.currentColumn >= n - 1 && t.columns > 0) {
            t.columns = 0;
            memset(t.widths, 0, sizeof t.widths);
            memset(t.cellAlign, 0, sizeof t.cellAlign);
            memset(t.cellVAlign, 0, sizeof t.cellVAlign);
            tblWidth = 0;
          }
          if (t.columns + 1 >= kOmTblColumns || n - 1 >= kOmTblColumns) {
            // Past what a table here holds (damage, or a table too wide): the
            // column is passed over and said, the rest of the head read on.
            ReportLoss("A table has more columns than the writer holds: the columns past them were left out.\n");
            t.currentColumn = -1;
            break;
          }
          t.currentColumn = n - 1;
          t.columns++;
        } else {
          remembered = Itell();
          afterColumn = true;
        }
        break;
      case TBLWIDE: {
        long w = Om_ConvertValue(LControl, 1000, dstUnits[TABSUNIT]);
        if (t.currentColumn >= 0 && t.currentColumn < kOmTblColumns) t.widths[t.currentColumn] = int32_t(w);
        tblWidth += w;
        break;
      }
      case TBLRULE:
        if (!VifIsZeroRecord()) {
          resetBorder(rule);
          rule.pattern = 0;
          ruleXSet = false;
          ruleOpen = true;
          cur = &scratch;
        } else if (ruleOpen) {
          if (cur && cur != &scratch) {
            *cur = rule;
            if (!ruleXSet) cur->xpattern = rule.pattern == 0 ? 13 : 0;
          }
          ruleOpen = false;
        }
        break;
      case RULETYPE: {
        int v = BControl;
        if (v >= 6) {
          if (cur) cur->type = uint8_t(v);
          if (ruleOpen) rule.type = uint8_t(v);
        } else {
          cur = &t.borders[v == 0 || v == 2 ? 0 : v == 4 ? 1 : v == 5 ? 2 : 3];
        }
        break;
      }
      case RULEDRAW:
        if (cur) cur->thickness = LControl;
        if (ruleOpen) rule.thickness = LControl;
        break;
      case PATTERN: {
        int v = BControl;
        uint8_t pat = v > 13 ? 17 : 0;
        uint8_t type = v == 14 ? 10 : (v == 15 || v == 16) ? 9 : 0;
        for (OmTblBorder* b : {cur, ruleOpen ? &rule : nullptr}) {
          if (!b) continue;
          b->pattern = pat;
          if (type) b->type = type;
        }
        break;
      }
      case COLOR: {
        int r, g, b;
        IdentifyRgbColor(uint32_t(LControl), &r, &g, &b);
        uint8_t rgb[3] = {uint8_t(r), uint8_t(g), uint8_t(b)};
        if (ruleOpen) memcpy(rule.colour, rgb, 3);
        if ((uint32_t(LControl) & VIFCOLOR_LINE) && cur) memcpy(cur->colour, rgb, 3);
        break;
      }
      case BEGBLSPC:
        t.spaceBefore = int32_t(omConv(LINEUNIT, LControl));
        break;
      case ENDBLSPC:
        t.spaceAfter = int32_t(omConv(LINEUNIT, LControl));
        break;
      case ALIGNTYP:
        if (BControl <= 3) t.alignment = BControl;
        break;
      case TBLPROP: {
        int k = BControl;
        if (k == 0) {
          remembered = Itell();
        } else if ((k >= 5 && k <= 9) || k == 16 || k >= 19) {
          if (afterColumn) {
            moveBack(remembered);
            goto done;
          }
          if (k < 19 && groupHoldsRows()) {
            moveBack(recordStart);
            goto done;
          }
          if (k != 19 && k < 19) {
            t.textAttrKind = k;
            getTextAttribs();
          }
        }
        break;
      }
      case VIF_EXTENDED:
        if (CCode2 == XLPATTRN && ruleOpen) {
          int v = Control[3] > 53 ? 13 : Control[3];
          rule.xpattern = uint8_t(v);
          ruleXSet = true;
          if (v == 13) rule.pattern = 0;
        }
        break;
      default:
        // The rows (or the table's end) begin here.
        if (VifEndsTableHead(CCode1)) {
          moveBack(recordStart);
          goto done;
        }
        break;
    }
  }
  if (textAt >= 0) moveBack(textAt);
done:
  long area = long(om.page.width) - om.page.right - om.page.left;
  // A head without column records: as many columns as the first row has cells,
  // sharing the text width, so that every cell is written where it belongs.
  if (t.columns == 0 && ErrType == 0) {
    int cells = std::min(firstRowCells(), kOmTblColumns - 1);
    long share = cells > 0 ? Om_ConvertValue(area > 0 ? area : Om_ConvertValue(6500, 1000, dstUnits[PAGEUNIT]),
                                             dstUnits[PAGEUNIT], dstUnits[TABSUNIT]) / cells
                           : 0;
    for (int c = 0; c < cells; c++) t.widths[c] = int32_t(share);
    t.columns = cells;
    tblWidth = share * cells;
  }
  if (tblWidth > area + 100 && ErrType == 0) {
    OmPage keep = om.page;
    if (tblWidth >= om.page.width) {
      om.page.width = int32_t(Om_ConvertValue(11000, 1000, dstUnits[PAGEUNIT]));
      om.page.height = int32_t(Om_ConvertValue(8500, 1000, dstUnits[PAGEUNIT]));
      if (tblWidth >= om.page.width) ReportError(VD_ERR_READ);
    }
    memset(&om.currentFormat.indents, 0, sizeof om.currentFormat.indents);
    om.writtenFormat = om.currentFormat;
    int32_t side = int32_t((om.page.width - tblWidth) / 2 + 50);
    om.page.left = om.page.right = side;
    Om_UpdatePageProps();
    om.page.left = keep.left;
    om.page.width = keep.width;
    om.page.height = keep.height;
    om.page.right = keep.right;
  }
  // The page goes back to the one written last; before any was written (a table
  // opening the document) it keeps its own size.
  if (om.writtenPage.width != 0 && om.writtenPage.height != 0) {
    om.page.left = om.writtenPage.left;
    om.page.width = om.writtenPage.width;
    om.page.height = om.writtenPage.height;
    om.page.right = om.writtenPage.right;
  }
  t.currentColumn = 0;
}

static void initializeTbl() {
  long after = Itell();
  tableRec.reset(new (std::nothrow) OmTable());
  if (!tableRec) {
    ReportError(VD_ERR_OVERFLOW);
    return;
  }
  OmTable& t = *tableRec;
  om.tableCount++;
  if (BControl == 1 || VifArgLength() <= 1) snprintf(t.name, sizeof t.name, "TBL_%04d", int(om.tableCount));
  else omCopy(t.name, SControl + 1);
  t.headerRows = headerRowCount();
  // The table counts as open once its definition is read: a page that the
  // definition widens is written as a new page size.
  initDefinition(t);
  om.table = &t;
  if (ErrType) return;
  M().OmInitializeTbl(&t, after);
  om.status &= ~OMS_PARA_OPEN;
}

// ---- Properties, rows, cells ------------------------------------------------------------

static void setPropBit(OmTable& t, int kind, bool on) {
  if (kind < 1 || kind > 18) return;
  PropBit b = kPropBits[kind];
  if (on) t.props[b.byte] |= uint8_t(1u << b.bit);
  else t.props[b.byte] &= uint8_t(~(1u << b.bit));
}

static void clearA0toA2(OmTable& t) { t.props[0] &= uint8_t(~0x07); }

static void startRow();

static void startProp(int kind) {
  OmTable& t = *om.table;
  setPropBit(t, kind, true);
  if (!bracketed(kind)) return;
  PropBit b = kPropBits[kind];
  uint16_t mask = b.byte == 0 ? uint16_t(1u << b.bit) : uint16_t(1u << (b.bit + 8));
  // Kinds 7 to 9 push a mask cut to its low byte: their TBLPROP 0 clears nothing.
  if (kind >= 7 && kind <= 9) mask &= 0xFF;
  if (kind == 16) {
    t.hStraddle = t.straddleLeft = t.columns >= 2 ? t.columns : 0;
    t.cellAlign[0] = 2;
    t.cellVAlign[0] = 4;
    resetBorder(t.cellBorders[0]);
    resetBorder(t.cellBorders[3]);
    t.cellBorders[3] = t.borders[3];
    t.shadePattern = 0;
    t.shadeXPattern = 13;
    startRow();
  }
  if (tblPropID < kTblPropDepth) tblProps[tblPropID++] = mask;
}

static void endProp() {
  if (tblPropID == 0) return;
  OmTable& t = *om.table;
  uint16_t mask = tblProps[--tblPropID];
  t.props[0] &= uint8_t(~(mask & 0xFF));
  t.props[1] &= uint8_t(~(mask >> 8));
  if (mask != kRowStartMask) return;
  if (t.straddleLeft == 0) {
    M().OmEndTblCell(1);
    t.hStraddle = 0;
  } else {
    while (t.straddleLeft > 0) {
      M().OmEndTblCell(t.hStraddle || t.straddleLeft == 0 ? 1 : 0);
      t.hStraddle = 0;
      t.straddleLeft--;
      t.currentColumn++;
      if (t.straddleLeft > 0) M().OmStartTblCell(0);
    }
  }
  clearA0toA2(t);
  om.status &= ~OMS_IN_CELL;
  Om_ClearCodeBlock(TBLCELL, 0);
  M().OmEndTblRow();
}

// Opens a row; with readProps its property records are read ahead.
static void openRow(bool readProps);

static void startRow() { openRow(true); }

static void openRow(bool readProps) {
  OmTable& t = *om.table;
  Om_SetCodeBlock(TBLROW, 0);
  om.status &= ~OMS_PARA_OPEN;
  memset(t.cellBreak, 0, sizeof t.cellBreak);
  t.props[1] &= uint8_t(~0xE0);
  t.props[2] &= uint8_t(~0x01);
  bool textSeen = false;
  if (!readProps) t.props[0] |= 0x20;
  while (!(t.props[0] & 0x20) && !Done && ErrType == 0) {
    // Text before the row's first cell belongs to no cell: it is passed over.
    if (!nextRecord([&](int) { textSeen = true; return true; })) break;
    if (skipNoise()) continue;
    if (CCode1 == TBLHIGH) {
      t.rowHeight = int32_t(Om_ConvertValue(LControl, 1000, dstUnits[GRPHUNIT]));
    } else if (CCode1 == TBLCELL || CCode1 == TBLROW || CCode1 == TBLOBJ) {
      // A row without cells ends here: what follows its end is not its property.
      moveBack(recordStart);
      break;
    } else if (CCode1 == TBLPROP) {
      if (BControl) startProp(BControl);
      else endProp();
    }
  }
  if (textSeen) ReportLoss("A table row holds text before its first cell: the text was left out.\n");
  t.currentColumn = 0;
  t.rows++;
  // A row begun by its first cell is one the manager gives its cells to, as a
  // row-start property's row (bit A5 while the module starts it).
  M().OmStartTblRow();
  if (!readProps) t.props[0] &= uint8_t(~0x20);
}

static void readCellDef(int first) {
  OmTable& t = *om.table;
  t.vStraddle = 0;
  memset(t.shadeColour, 255, 3);
  memset(t.shadeBack, 255, 3);
  t.shadePattern = 0;
  t.shadeXPattern = 13;
  for (OmTblBorder& b : t.cellBorders) resetBorder(b);
  int col = std::min(t.currentColumn, kOmTblColumns - 1);
  t.cellAlign[col] = 0;
  t.cellVAlign[col] = 4;
  if (first == 0) {
    // A cell under a straddle: on to its own end, which the dispatcher reads next.
    if (!Done) {
      long at = SkipToCtrlArg(TBLCELL, 0, 0, nullptr);
      Iseek(at);
      Done = 0;
    }
    Om_SetCodeBlock(TBLCELL, 0);
    return;
  }
  long p = -1;
  bool fillOpen = false, ruleOpen = false;
  OmTblBorder rule{};
  OmTblBorder* cur = nullptr;
  uint8_t pattern = 0, xpattern = 13;
  while (!Done && ErrType == 0) {
    long at = Itell();
    int c = omGetIn();
    if (c < 0) break;
    if (c != 0) {
      moveBack(p >= 0 ? p : at);
      break;
    }
    if (!omReadRecord()) break;
    bool stop = false;
    switch (CCode1) {
      case FRAMETYP: case TBLCELL: case CELBREAK: case PARSTART:
      case VDUNICOD: case SPEC_UNI: case ANUMBER: case SPECIALC: case INDEXTOK:
        if (VdUnicodeIn) VdUnicodeIn = 0;
        moveBack(p >= 0 ? p : at);
        stop = true;
        break;
      case ALIGNTYP:
        if (BControl <= 3) t.cellAlign[col] = BControl;
        else if (BControl <= 6) t.cellVAlign[col] = BControl;
        if (p < 0) p = at;
        break;
      case TABDECIM:
        t.cellAlign[col] = 116;
        if (p < 0) p = at;
        break;
      case TBLFILL:
        if (!VifIsZeroRecord()) {
          fillOpen = true;
          memset(t.shadeColour, 255, 3);
          memset(t.shadeBack, 255, 3);
          pattern = 0;
          xpattern = 13;
        } else if (fillOpen) {
          t.shadePattern = pattern;
          t.shadeXPattern = xpattern;
          fillOpen = false;
        }
        break;
      case PATTERN: {
        int v = BControl > 20 ? 13 : BControl;
        pattern = uint8_t(v);
        if (v == 0) xpattern = 13;
        else if (v != 13 && xpattern == 13) xpattern = fillOpen ? uint8_t(Pattern2XPattern(v)) : 0;
        rule.pattern = pattern;
        rule.xpattern = xpattern;
        break;
      }
      case VIF_EXTENDED:
        if (CCode2 == XLPATTRN || CCode2 == XFPATTRN) {
          int v = Control[3] > 53 ? 13 : Control[3];
          xpattern = uint8_t(v);
          if (v == 13) pattern = 0;
          else if (pattern == 0) pattern = 14;
          rule.pattern = pattern;
          rule.xpattern = xpattern;
        } else if (p < 0) {
          p = at;
        }
        break;
      case COLOR: {
        int r, g, b;
        IdentifyRgbColor(uint32_t(LControl), &r, &g, &b);
        uint8_t rgb[3] = {uint8_t(r), uint8_t(g), uint8_t(b)};
        if (fillOpen) memcpy((uint32_t(LControl) & VIFCOLOR_BACKGROUND) ? t.shadeBack : t.shadeColour, rgb, 3);
        if (ruleOpen) memcpy(rule.colour, rgb, 3);
        break;
      }
      case TBLRULE:
        if (!VifIsZeroRecord()) {
          resetBorder(rule);
          rule.pattern = 0;
          rule.xpattern = 13;
          ruleOpen = true;
          cur = nullptr;
        } else {
          if (cur && ruleOpen) *cur = rule;
          ruleOpen = false;
        }
        break;
      case RULETYPE: {
        int v = BControl;
        if (v >= 6 && v <= 10) {
          if (ruleOpen) rule.type = uint8_t(v);
        } else {
          cur = &t.cellBorders[v == 2 ? 0 : v == 4 ? 1 : v == 5 ? 2 : 3];
        }
        break;
      }
      case RULEDRAW:
        if (ruleOpen) rule.thickness = LControl;
        break;
      case TBLPROP:
        if (BControl) startProp(BControl);
        else endProp();
        break;
      case VERSTRAD:
        if (LControl > 1) t.vStraddle = LControl;
        break;
      case STRADCOL:
        if (LControl > 1) {
          t.hStraddle = LControl;
          t.straddleLeft = uint8_t(std::min<long>(LControl, 255));
        }
        break;
      case HORSTRAD:
        if (LControl > 1 && om.cellBreaks) {
          t.hStraddle = LControl;
          t.straddleLeft = uint8_t(std::min<long>(LControl, 255));
        }
        break;
      case HIDE_BLK:
        SkipControl();
        break;
      default:
        if (p < 0) p = at;
        break;
    }
    if (stop) break;
  }
  Om_SetCodeBlock(TBLCELL, 0);
}

static void startCell() {
  OmTable& t = *om.table;
  // Cells outside any row make one row, so that every writer gets them in one.
  if (!Om_IsInCodeBlock(TBLROW, 0)) {
    openRow(false);
    implicitRow = true;
  }
  int first = t.hStraddle || t.straddleLeft == 0 ? 1 : 0;
  readCellDef(first);
  M().OmStartTblCell(first);
}

static void endCell() {
  OmTable& t = *om.table;
  M().OmEndTblCell(t.hStraddle || t.straddleLeft == 0 ? 1 : 0);
  t.hStraddle = 0;
  if (t.straddleLeft > 0) t.straddleLeft--;
  t.currentColumn++;
  clearA0toA2(t);
  om.status &= ~OMS_IN_CELL;
  Om_ClearCodeBlock(TBLCELL, 0);
}

static void endRow();

static void findNextCellBrk() {
  OmTable& t = *om.table;
  for (; t.currentColumn < t.columns && t.currentColumn < kOmTblColumns && ErrType == 0; t.currentColumn++) {
    long& pos = t.cellBreak[t.currentColumn];
    if (pos) {
      Iseek(pos);
      Done = 0;
      pos = 0;
      readCellDef(1);
      if (t.currentColumn == 0) M().OmStartTblRow();
      M().OmStartTblCell(1);
      return;
    }
    om.modeFlags |= OMM_REVISIT;
    if (t.currentColumn == 0) M().OmStartTblRow();
    M().OmStartTblCell(1);
    om.modeFlags &= ~OMM_REVISIT;
    M().OmEndTblCell(1);
  }
  SkipToCtrlArg(TBLROW, 0, 0, nullptr);
  Done = 0;
  endRow();
}

static void endRow() {
  OmTable& t = *om.table;
  M().OmEndTblRow();
  if (om.cellBreaks) {
    bool any = false;
    for (long p : t.cellBreak) any = any || p != 0;
    om.modeFlags = any ? om.modeFlags | OMM_CELL_BREAKS : om.modeFlags & ~OMM_CELL_BREAKS;
  }
  if (omMode(OMM_CELL_BREAKS)) {
    t.currentColumn = 0;
    findNextCellBrk();
    Done = 0;
  } else {
    clearA0toA2(t);
    Om_ClearCodeBlock(TBLROW, 0);
  }
}

static void procCellBreak(bool isBreak) {
  OmTable& t = *om.table;
  int col = std::min(t.currentColumn, kOmTblColumns - 1);
  if (isBreak) t.cellBreak[col] = Itell();
  if (omMode(OMM_CELL_BREAKS)) {
    endCell();
    findNextCellBrk();
    if (isBreak) Done = 0;
    return;
  }
  if (isBreak) {
    SkipControl();
    if (om.cellBreaks) {
      while (!Done && ErrType == 0) {
        long at = Itell();
        int c = omGetIn();
        if (c < 0) break;
        if (c != 0) continue;
        if (!omReadRecord()) break;
        if (CCode1 == TBLCELL) {
          Iseek(at);
          break;
        }
        if (CCode1 == CELBREAK || CCode1 == HIDE_BLK) SkipControl();
        else if (CCode1 == VDUNICOD && VdUnicodeIn) SkipUnicode();
      }
    }
  }
  Done = 0;
}

// Ends the row that cells without a row record began.
static void endImplicitRow() {
  if (!implicitRow) return;
  implicitRow = false;
  if (om.table && Om_IsInCodeBlock(TBLROW, 0)) endRow();
}

void Om_EndTable() {
  endImplicitRow();
  if (om.table) M().OmProcessTblEnd();
  Om_FreeTable();
  om.writtenPage = tblPgCurr;
  om.pageAtTable = tblPgPrev;
  Om_ClearCodeBlock(TBLOBJ, 0);
  om.status &= ~OMS_PARA_OPEN;
}

// A table in the text of a frame: a frame becomes a picture, which holds no
// table, so the cells' text is written as the frame's, a line a cell, and the
// run says so. The depth counts the tables open there.
static int tableAsText = 0;

void Om_EndTableAsText() { tableAsText = 0; }

static void endCellLine() {
  if (omStatus(OMS_PARA_OPEN)) Om_EndPara();
}

static bool tableAsTextControl() {
  switch (CCode1) {
    case TBLOBJ:
      if (!VifIsZeroRecord()) {
        tableAsText++;
      } else if (tableAsText > 0) {
        endCellLine();
        tableAsText--;
      }
      return true;
    case TBLCELL:
      if (VifIsZeroRecord()) endCellLine();
      return true;
    case TBLRULE: case TBLFILL: case TBLCOL:
      // Rules, fills and columns hold records that mean other things outside a table.
      if (!VifIsZeroRecord()) SkipControl();
      return true;
    case TBLROW: case TBLPROP: case CELBREAK: case STRADCOL: case TBLWIDE: case TBLHIGH:
      return true;
    default:
      return false;
  }
}

bool Om_TableControl() {
  if (tableAsText > 0) return tableAsTextControl();
  switch (CCode1) {
    case TBLOBJ:
      if (!VifIsZeroRecord()) {
        if (Om_IsInCodeBlock(FRAMETYP, 0)) {
          ReportLoss("A table inside a frame was written as the frame's text, a line a cell, without its rows and rules.\n");
          tableAsText = 1;
          return true;
        }
        Om_SetCodeBlock(TBLOBJ, 0);
        tblPgCurr = om.writtenPage;
        tblPgPrev = om.pageAtTable;
        initializeTbl();
      } else {
        Om_EndTable();
      }
      return true;
    case TBLROW:
      if (!om.table) return true;
      endImplicitRow();
      if (!VifIsZeroRecord()) startRow();
      else {
        endRow();
        om.status &= ~OMS_PARA_OPEN;
      }
      return true;
    case TBLCELL:
      if (!om.table) return true;
      if (!VifIsZeroRecord()) startCell();
      else {
        if (om.cellBreaks && omMode(OMM_CELL_BREAKS)) procCellBreak(false);
        else endCell();
        om.status &= ~OMS_PARA_OPEN;
      }
      return true;
    case TBLPROP:
      if (!om.table) return true;
      if (BControl) startProp(BControl);
      else endProp();
      return true;
    case CELBREAK:
      if (om.table && !VifIsZeroRecord()) procCellBreak(true);
      return true;
    default:
      return false;
  }
}
