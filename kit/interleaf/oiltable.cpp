// Tables of the Interleaf writers: a first pass over the table writes its
// format and master rows, a second pass its rows and cells; each cell is read
// once for its properties and again from its start for its contents. Master
// Table declarations close the document for every table name used.
#include <cstdio>
#include <cstring>
#include <string>

#include "oil.h"
#include "vdio.h"
#include "vifrec.h"

namespace oilw {

namespace {

// Maps Fill::pattern to the Interleaf pattern number while Fill::xpattern is 13; any other
// xpattern goes through kXPatMap instead. endCell checks both indexes against the array sizes (21
// and 54) and writes 0 for a value outside them, so a change in length must be made there too.
const int kPatMap[21] = {19, 6, 7, 10, 11, 9, 8, 0, 0, 1, 2, 3, 4, 19, 17, 16, 15, 5, 14, 13, 12};
const int kXPatMap[54] = {5,  12, 13, 14, 15, 16, 17, 18, 19, 3, 3, 11, 11, 8, 8, 9, 9, 11,
                          7,  10, 6,  3,  3,  0,  0,  0,  0,  4, 2, 2,  1,  2, 3, 4, 2, 3,
                          1,  4,  4,  1,  2,  3,  4,  0,  0,  0, 0, 0,  0,  0, 0, 0, 0, 0};
// Size of Table::widths. A table may count more columns than this; their widths are then neither
// stored nor written, and each access to the array has to check the bound.
constexpr int kMaxCols = 40;

// An xpattern of 13 means that pattern decides; endCell then looks in kPatMap, so the default {0,
// 0, 13} comes out as 19.
struct Fill {
  int colour, pattern, xpattern;
};

// State of one table while it is converted. ProcessTable keeps it on its stack and points T at it,
// so a table inside a cell gets a state of its own and the outer one is untouched.
struct Table {
  std::string name;
  int columns = 0;
  int32_t widths[kMaxCols]{};
  OilRule border[4]{};  // top, bottom, left, right
  OilRule hdrRule{};
  bool hasHdr = false;
  // Pass state.
  bool MakingMasters = true, FormPlaced = false;
  // TblTop is the input position noted at the first master row, 0 until there is one. The second
  // pass starts there, or at start if no master row was made.
  long TblTop = 0, start = 0;
  int topKind = 0;  // 0 body, 1 head, 2 foot
  int kind = 0;
  bool inRow = false, inColumn = false, inCell = false, inRule = false, inFill = false;
  OilRule rule{};
  // Index into border for the rule being read: 0 top, 1 bottom, 2 left, 3 right. With -1, no side
  // named yet, storeRule drops the rule.
  int side = -1;
  OilRule topCell{}, leftCell{};
  Fill fill{0, 0, 13};
  // Within a cell, straddle is 0 until a 0x6D record sets it. skipCells counts the cells of this
  // row that the last straddling cell covers.
  int straddle = 0, align = 0, col = 0, colIndex = 0, skipCells = 0;
  bool locked = false, cellIsFrame = false;
  // CellPos is where the cell's contents begin, textCellPos where the graphics group in it begins;
  // endCell goes back to one or the other.
  long CellPos = 0, textCellPos = 0;
  int textCount = 0, textBeforeFrame = 0;
  int32_t saveLeft = 0, saveRight = 0, saveFirst = 0;
};

// The table being converted, null outside tables. ProcessTable sets it and puts the outer table
// back at its end.
Table* T = nullptr;

OilRule tableRule() { return OilRule{1, 0, 0, 1, 0, 13}; }
OilRule cellRule() { return OilRule{0, 0, 0, 1, 0, 13}; }

void yes(const char* name, bool v) {
  PutPropName(name);
  PutOutString(v ? "Yes" : "No");
}

// An invisible rule gets its visibility line and nothing more. A weight of 0 is written as 1,
// since the rule is to be seen.
void putRuleProps(const char* vis, const char* weight, const char* colour, const OilRule& r) {
  yes(vis, r.visible);
  if (!r.visible) return;
  PutPropName(weight);
  PutNumOut(r.weight ? r.weight : 1);
  if (r.dbl) PutOutString(oil.Early ? " double" : " Double");
  if (colour && !oil.Early) {
    PutPropName(colour);
    PutNumOut(r.colour);
  }
}

// Completes the "<Table, " command that ProcessTable opened, up to its closing bracket. FormPlaced
// makes it run once per table, so anything that must come after the format can call it first
// without checking.
void PutTblFmt() {
  if (T->FormPlaced) return;
  T->FormPlaced = true;
  if (!oil.Early) {
    // ScanTable may have moved this indent to keep the table on the page, so it has to run before
    // the format is written.
    PutLengthLine("Left Margin", oil.CompPropPend.leftIndent);
    PutPropName("Top Margin");
    PutOutString("0 inches");
    PutPropName("Bottom Margin");
    PutOutString("0 inches");
    if (T->hasHdr) putRuleProps("Header Border Visible", "Header Border Weight", "Header Border Color", T->hdrRule);
    yes("Allow Page Break Before", true);
    yes("Allow Page Break Within", true);
    yes("Allow Page Break After", true);
  }
  PutPropName("Columns");
  PutNumOut(T->columns);
  static const char* const kVis[4] = {"Top Border Visible", "Bottom Border Visible", "Left Border Visible",
                                      "Right Border Visible"};
  static const char* const kWeight[4] = {"Top Border Weight", "Bottom Border Weight", "Left Border Weight",
                                         "Right Border Weight"};
  static const char* const kColour[4] = {"Top Border Color", "Bottom Border Color", "Left Border Color",
                                         "Right Border Color"};
  for (int i = 0; i < 4; ++i) yes(kVis[i], T->border[i].visible);
  for (int i = 0; i < 4; ++i)
    if (T->border[i].visible) {
      PutPropName(kWeight[i]);
      PutNumOut(T->border[i].weight ? T->border[i].weight : 1);
      if (T->border[i].dbl) PutOutString(oil.Early ? " double" : " Double");
    }
  if (!oil.Early)
    for (int i = 0; i < 4; ++i)
      if (T->border[i].visible) {
        PutPropName(kColour[i]);
        PutNumOut(T->border[i].colour);
      }
  char name[32];
  // Columns are numbered from 1 in the output but from 0 in widths. The second limit keeps the
  // loop inside the array when more columns were counted.
  for (int c = 0; c < T->columns && c < kMaxCols; ++c) {
    snprintf(name, sizeof name, "Column %d Width", c + 1);
    PutLengthLine(name, T->widths[c]);
  }
  PutOutCh('>');
  PutLineEnd(1);
}

const char* kindWord(int k) { return k == 1 ? "head" : k == 2 ? "foot" : "body"; }

void kindOperand(int k) {
  if (oil.Early)
    PutOutString(kindWord(k));
  else
    PutStrOperand(kindWord(k));
}

// Writes a master row with one empty cell per column, so the column count must be known by now.
// The format goes out first because rows cannot stand inside the open Table command.
void MakeMasterRow() {
  PutTblFmt();
  if (!T->TblTop) {
    // The record that named the kind has already been read at this position, so a second pass from
    // here would not meet it again. The kind is therefore kept in topKind.
    T->TblTop = Itell();
    T->topKind = T->kind;
  }
  PutLineEnd(1);
  PutOutString("<Master Row, ");
  kindOperand(T->kind);
  if (T->kind == 1) yes("Header", true);
  if (T->kind == 2) yes("Footer", true);
  if (!oil.Early) yes("Border", true);
  PutOutCh('>');
  for (int c = 0; c < T->columns; ++c) {
    PutLineEnd(oil.Early ? 1 : 2);
    PutOutString("<Cell>");
    if (!oil.Early) {
      PutLineEnd(1);
      PutOutString("<\"_vd_Cell_\", Hidden = yes>");
    }
  }
  PutLineEnd(2);
}

// Reads to the end of the property group whose opening record was just taken. Inner groups raise
// the depth and a one-byte 0 lowers it: after the outer opening, the values 13, 0, 0 give depth 1,
// depth 0, then the return. It also ends when the records run out.
void skipPropGroup() {
  int depth = 0;
  while (OilNextRecord()) {
    if (Control[0] != 0x8F) continue;
    int v = BControl;
    if (Control[1] == 1 && v == 0) {
      if (depth == 0) return;
      depth--;
    } else if ((v >= 5 && v <= 9) || v == 13 || v == 16) {
      depth++;  // a group of its own inside this one
    }
  }
}

// The codes run top, left, bottom, right from 2 to 5, while the side numbers run top, bottom,
// left, right; hence 3 gives 2 and 4 gives 1.
void ProcRulType(int v) {
  switch (v) {
    case 2: T->side = 0; break;
    case 3: T->side = 2; break;
    case 4: T->side = 1; break;
    case 5: T->side = 3; break;
    case 6: T->rule.visible = 0; break;
    case 8: T->rule.dbl = 1; break;
    default: break;
  }
}

// Scales a width to a weight of 1 to 4: up to 7 gives 1, above that eighths are rounded, so 12
// gives (12 + 4) / 8 = 2 and 40 gives 5, cut to 4. A width of 0 leaves the weight as it was.
void ProcRulWid(int v) {
  if (v == 0) return;
  int w = v <= 7 ? 1 : (v + 4) / 8;
  T->rule.weight = w > 4 ? 4 : w;
}

// Looks ahead through the table for what the format needs before any row is written: column
// widths, the rule under the header, and a left indent that lets the table fit. The input position
// and Done are put back at the end, so the passes that follow read the same records again.
void ScanTable() {
  long keep = Itell();
  int keepDone = Done;
  T->hasHdr = false;
  T->hdrRule = tableRule();
  T->hdrRule.visible = 0;
  bool inHdr = false, searchBody = false, inCol = false;
  int col = 0, lastCol = 0;
  OilRule r{};
  int side = -1;
  bool inRule = false;
  bool stop = false;
  while (!stop && !Done && !ErrType) {
    int c = GetIn();
    if (c != 0 || Done) continue;
    GetControl();
    int code = Control[0];
    switch (code) {
      case 0x16: SkipUnicode(); break;
      case 0x50: case 0xA8:
        if (!VifIsZeroRecord()) SkipControl();
        break;
      case 0x8B: {
        int n = int16_t(IControl);
        if (n > 0) {
          // A column number lower than the last one means the columns are being defined afresh, so
          // widths of the earlier set must not linger: 1, 2, 3 and then 1 clears the array.
          if (n < col) memset(T->widths, 0, sizeof T->widths);
          col = n;
          inCol = true;
          if (n > lastCol) lastCol = n;
        } else {
          inCol = false;
        }
        break;
      }
      case 0x86:
        if (inCol && col >= 1 && col <= kMaxCols) T->widths[col - 1] = int16_t(IControl);
        break;
      case 0x8F:
        // Property groups inside a column definition say nothing about header or body and must not
        // start or end the search.
        if (inCol) break;
        if (BControl == 5 || BControl == 6 || BControl == 16) {
          T->hasHdr = true;
          inHdr = true;
        } else if (BControl == 7) {
          inHdr = false;
          // The body begins. Without a header, or with a visible rule already found under it, the
          // scan is finished; otherwise the rule is looked for in the first body cell, as the top
          // rule there lies on the same line.
          if (!T->hasHdr || T->hdrRule.visible) stop = true;
          else searchBody = true;
        } else if (BControl == 8 || BControl == 9) {
          stop = true;
        }
        break;
      case 0x8D:
        if (!VifIsZeroRecord()) {
          r = tableRule();
          side = -1;
          inRule = true;
        } else if (inRule) {
          inRule = false;
          // Of several bottom rules in the header, a heavier or a double one replaces the rule
          // kept so far, and any visible one replaces an invisible one.
          if (inHdr && side == 1 && r.visible &&
              (r.weight > T->hdrRule.weight || r.dbl || !T->hdrRule.visible))
            T->hdrRule = r;
          if (searchBody) {
            T->hdrRule = r;
            if (side == 0) stop = true;
          }
        }
        break;
      case 0xB2:
        if (inRule) {
          int v = IControl;
          if (v == 2) side = 0;
          else if (v == 3) side = 2;
          else if (v == 4) side = 1;
          else if (v == 5) side = 3;
          else if (v == 6) r.visible = 0;
          else if (v == 8) r.dbl = 1;
        }
        break;
      case 0xB6:
        if (inRule && IControl) {
          int w = IControl <= 7 ? 1 : (IControl + 4) / 8;
          r.weight = w > 4 ? 4 : w;
        }
        break;
      case 0x55:
        if (inRule) {
          r.visible = BControl != 0;
          r.pattern = BControl;
        }
        break;
      case 0x19:
        // The low five bits of the top byte tell the colour's use; 2 is the rule colour, the same
        // value PutOutTblColor tests for. The three lower bytes are the colour's components.
        if (inRule && ((uint32_t(LControl) & 0x1F000000u) == 0x02000000u)) {
          r.colour = Oil5GetColorIndex(LControl & 0xFF, (LControl >> 8) & 0xFF, (LControl >> 16) & 0xFF);
        }
        break;
      case 0xFF:
        if (inRule && CCode2 == 0x50 && Control[3] != 13) r.visible = 1;
        break;
      case 0x8C:
        // The end of the first body cell, or of its row below, ends the search for a header rule.
        if (searchBody && VifIsZeroRecord()) stop = true;
        break;
      case 0x8A:
        if (searchBody && VifIsZeroRecord()) stop = true;
        break;
      case 0x89: stop = true; break;
      default: break;
    }
  }
  long total = 0;
  // With more columns than the array holds, the total stays 0 rather than being read past its end.
  if (lastCol <= kMaxCols)
    for (int i = 0; i < lastCol; ++i) total += T->widths[i];
  const OilPage& pg = oil.PagePropCurr;
  int32_t W = pg.width, L = pg.left, R = pg.right, I = oil.CompPropPend.leftIndent;
  // When the table passes the right margin, the indent is set so that it ends at the margin, else
  // 250 short of the page edge, else starts further left. With W 8500, L and R 1000: a total of
  // 6000 at indent 800 gets 500 and ends at 7500; a total of 7000 gets 250 and ends at 8250.
  if (W - R < L + I + total) {
    if (L < W - R - total) I = int32_t(W - R - total - L);
    else if (L < W - total - 250) I = int32_t(W - total - 250 - L);
    else if (L - (W - total - 250) > 500) I = int32_t(W - total - 250 - L);
    else I = 500 - L;
    oil.CompPropPend.leftIndent = I;
  }
  // The scan may have run to the end of the input and set Done, which would stop the real passes
  // before they start.
  Done = keepDone;
  Iseek(keep);
}

void StartRow() {
  T->col = 0;
  T->straddle = 1;
  T->align = 0;
  // A straddle that reaches past its row's last cell must not swallow cells of the next row.
  T->skipCells = 0;
  T->inRow = true;
  PutOutString("<Row, ");
  kindOperand(T->kind);
  if (!oil.Early) {
    if (T->kind == 1) yes("Header", true);
    if (T->kind == 2) yes("Footer", true);
    yes("Border", true);
  }
  PutOutCh('>');
  PutLineEnd(1);
}

// Prepares the first reading of a cell, in which ProcTblControl gathers its properties. A cell
// covered by the straddle before it is passed over whole: a straddle of 3 leaves skipCells at 2,
// so the next two cells of the row write nothing.
void startCell() {
  if (T->skipCells > 0) {
    T->skipCells--;
    Control[0] = 0x8C;
    SkipControl();
    return;
  }
  T->straddle = 0;
  T->align = 0;
  T->topCell = cellRule();
  T->leftCell = cellRule();
  T->fill = Fill{0, 0, 13};
  // The cell's opening record is already read, so endCell's second reading starts with the
  // contents.
  T->CellPos = Itell();
  T->inCell = true;
  T->cellIsFrame = false;
  T->textCount = T->textBeforeFrame = 0;
  T->locked = false;
}

// Runs at the cell's end, when its properties are known. It writes the Cell or Frame command, goes
// back in the input to convert the contents, and then returns to the position after the cell. An
// end without a start is reported once and ignored.
void endCell() {
  if (!T->inCell) {
    if (!oil.tblFriendly) {
      ReportLoss("Table data corrupted; attempting to recover.\n", OutFileName);
      oil.tblFriendly = 1;
    }
    return;
  }
  bool frame = T->cellIsFrame;
  if (frame && !oil.Early) {
    // A cell holds either text or graphics. Above 80 characters the text is kept and the graphics
    // dropped; from 1 to 80 the graphics are kept. tblFriendly holds the message back after the
    // first time.
    if (T->textCount > 80) {
      frame = false;
      if (!oil.tblFriendly) {
        ReportLoss("Some table graphics are lost because of text.\nInterleaf table cells cannot contain both.\n",
                   OutFileName);
        oil.tblFriendly = 1;
      }
    } else if (T->textCount > 0 && !oil.tblFriendly) {
      ReportLoss("Some table text is lost because of graphics.\nInterleaf table cells cannot contain both.\n",
                 OutFileName);
      oil.tblFriendly = 1;
    }
  }
  if (frame) {
    PutOutString("<Frame");
    if (!oil.Early) {
      yes("Auto Edit", false);
      yes("Size Contents to Height", false);
    }
    if (T->col < kMaxCols) oil.FramePropCurr.width = T->widths[T->col];
  } else {
    PutOutString("<Cell");
  }
  if (oil.Early) {
    if (T->topCell.visible) {
      PutPropName("Top Ruling Weight");
      PutNumOut(T->topCell.weight ? T->topCell.weight : 1);
    } else {
      yes("Top Ruling Visible", false);
    }
    if (T->leftCell.visible) {
      PutPropName("Left Ruling Weight");
      PutNumOut(T->leftCell.weight ? T->leftCell.weight : 1);
    } else {
      yes("Left Ruling Visible", false);
    }
  } else {
    putRuleProps("Top Ruling Visible", "Top Ruling Weight", "Top Ruling Color", T->topCell);
    putRuleProps("Left Ruling Visible", "Left Ruling Weight", "Left Ruling Color", T->leftCell);
    PutPropName("Color");
    PutNumOut(T->fill.colour);
    PutPropName("Pattern");
    int p = T->fill.xpattern == 13 ? (T->fill.pattern >= 0 && T->fill.pattern < 21 ? kPatMap[T->fill.pattern] : 0)
                                   : (T->fill.xpattern >= 0 && T->fill.xpattern < 54 ? kXPatMap[T->fill.xpattern] : 0);
    PutNumOut(p);
  }
  // A straddle of 0 or 1 means a single column and needs no property.
  if (T->straddle > 1) {
    PutPropName("Straddle");
    PutNumOut(T->straddle);
  }
  if (T->locked && !oil.Early) yes("Read Only", true);
  // The Frame command is left open here, without its closing bracket, when control goes on to
  // ProcessCellFrame; a Cell command is closed before its contents.
  if (frame) {
    if (!oil.Early) {
      PutPropName("Vertical Alignment");
      PutOutString("Top");
    }
  } else {
    if (!oil.Early) {
      static const char* const kV[3] = {"Top", "Bottom", "Center"};
      PutPropName("Vertical Alignment");
      PutOutString(kV[T->align < 3 ? T->align : 0]);
    }
    PutOutCh('>');
  }
  // The second reading moves the input and may set Done, so both are kept here and put back once
  // the contents are written.
  long end = Itell();
  int endDone = Done;
  Table* keep = T;
  const int outerCell = oil.InCell;  // a table inside a cell: the outer cell goes on after it
  Iseek(frame ? T->textCellPos : T->CellPos);
  Done = 0;
  oil.InCell = 1;
  oil.CellIsFrame = frame;
  if (frame) {
    // The frame's own records up to its first group.
    while (!Done && !ErrType) {
      int c = GetIn();
      if (c != 0 || Done) continue;
      GetControl();
      if (Control[0] == 0x51 && !VifIsZeroRecord()) {
        // The diagram starts with this group: the graphics code reads it.
        OilUnreadRecord();
        break;
      }
      if (Control[0] == 0x56) {
        oil.FramePropCurr.x = OilCoord(LControl);
        oil.FramePropCurr.y = OilCoord(YControl);
      }
      if (Control[0] == 0x57) {
        oil.FramePropCurr.width = OilCoord(LControl);
        oil.FramePropCurr.height = OilCoord(YControl);
      }
    }
    ProcessCellFrame();
  } else {
    // The contents begin with a component of their own, not as a continuation of whatever was open
    // before the cell.
    oil.InComponent = 0;
    oil.NewComp = 1;
    DoCellCont();
  }
  T = keep;
  oil.InCell = outerCell;
  oil.CellIsFrame = 0;
  Iseek(end);
  Done = endDone;
  PutLineEnd(1);
  T->inCell = false;
  if (T->straddle > 1) T->skipCells = T->straddle - 1;
  // The column index moves on by the whole straddle, because the covered cells never reach this
  // line. It picks the width for a frame in a later cell.
  T->col += T->straddle ? T->straddle : 1;
}

void ProcTblProp(int v) {
  switch (v) {
    case 5: T->kind = 1; break;
    case 7: T->kind = 0; break;
    case 8: T->kind = 2; break;
    case 15: if (!oil.Early) T->locked = true; break;
    case 0: T->kind = 1; break;
    default: break;
  }
  if (T->MakingMasters) {
    if (v == 5 || v == 7 || v == 8) {
      PutTblFmt();
      MakeMasterRow();
    }
    // In the first pass a group yields just its master row; the rest of the group waits for the
    // second pass.
    skipPropGroup();
  } else {
    PutTblFmt();
  }
}

// A cell keeps its top and left rule, the two sides the Cell command is given; its other sides are
// dropped. Outside a cell the rule becomes a border of the table.
void storeRule() {
  if (T->inCell) {
    if (T->side == 0) T->topCell = T->rule;
    else if (T->side == 2) T->leftCell = T->rule;
  } else if (T->side >= 0 && T->side < 4) {
    T->border[T->side] = T->rule;
  }
  T->inRule = false;
}

// Handles one record for ProcessTable in either pass, with MakingMasters telling them apart. It
// returns false at the table's end in the second pass, which ends the loop.
bool ProcTblControl() {
  int code = Control[0];
  int b = BControl;
  switch (code) {
    case 0x16: SkipUnicode(); break;
    case 0x19:
      PutOutColor(uint32_t(LControl));
      break;
    case 0x4F:
      if (T->inCell && b >= 4 && b <= 6) T->align = b == 4 ? 0 : b == 5 ? 1 : 2;
      break;
    case 0x50:
      if (!VifIsZeroRecord()) {
        // Graphics count as the cell's contents if fewer than 60 characters (30 for Early) came
        // before them; later ones are skipped and the cell stays text.
        if (T->inCell && T->textCount < (oil.Early ? 30 : 60)) {
          T->cellIsFrame = true;
          // Steps back over the record just read, its Control[1] data bytes and three more, so the
          // second reading meets the group's opening again.
          T->textCellPos = Itell() - Control[1] - 3;
          T->textBeforeFrame = T->textCount;
        }
        SkipControl();
      }
      break;
    case 0x55:
      if (T->inRule) {
        T->rule.visible = b != 0;
        T->rule.pattern = b;
      } else if (T->inFill) {
        T->fill.pattern = b;
      }
      break;
    case 0x6D:
      if (T->inCell && T->straddle == 0) T->straddle = b ? b : 1;
      break;
    case 0x86:
      if (T->inColumn && T->colIndex >= 1 && T->colIndex <= kMaxCols) T->widths[T->colIndex - 1] = int16_t(IControl);
      break;
    case 0x89:
      if (VifIsZeroRecord()) {
        // The end of the table is met twice. The first time it closes the master pass and rewinds
        // to the first master row's position with the kind that held there.
        if (T->MakingMasters) {
          T->MakingMasters = false;
          PutTblFmt();
          Iseek(T->TblTop ? T->TblTop : T->start);
          Done = 0;
          T->kind = T->topKind;
        } else {
          return false;
        }
      } else {
        // A table that opens here lies inside the current one. Its records are skipped in this
        // reading so that they do not mix with the outer rows and cells.
        SkipControl();
      }
      break;
    case 0x8A:
      if (b) {
        // Once the first master row stands, further rows in this pass are skipped whole.
        if (T->MakingMasters && T->TblTop) {
          Control[0] = 0x8A;
          SkipControl();
        } else if (!T->MakingMasters) {
          StartRow();
        }
      } else {
        T->inRow = false;
      }
      break;
    case 0x8B: {
      int n = int16_t(IControl);
      if (n > 0) {
        if (T->columns >= n || !T->inColumn) {
          // A column number already counted starts the count again, so columns defined twice, or
          // read again in the second pass, are not added up: after 3 columns, a new column 1
          // resets to 0 and the ends count to 3 again.
          if (T->columns >= n) T->columns = 0;
        }
        T->colIndex = n;
        T->inColumn = true;
      } else {
        T->inColumn = false;
        T->columns++;
      }
      break;
    }
    case 0x8C:
      if (b) {
        if (T->MakingMasters) {
          SkipControl();
        } else {
          startCell();
        }
      } else if (!T->MakingMasters) {
        endCell();
      }
      break;
    case 0x8D:
      if (b) {
        // Each rule starts from the default for its place, so nothing carries over from the rule
        // before; the records up to the closing one then change it.
        T->rule = T->inCell ? cellRule() : tableRule();
        T->rule.visible = 1;
        T->side = -1;
        T->inRule = true;
      } else {
        storeRule();
      }
      break;
    case 0x8E:
      if (oil.Early) {
        if (b) SkipControl();
        break;
      }
      if (b) {
        T->fill = Fill{0, 0, 13};
        T->inFill = true;
      } else {
        T->inFill = false;
      }
      break;
    case 0x8F:
      if (T->inColumn)
        skipPropGroup();
      else
        ProcTblProp(b);
      break;
    case 0xA8:
      if (b) SkipControl();
      break;
    case 0xB2:
      if (T->inRule) ProcRulType(IControl);
      break;
    case 0xB6:
      if (T->inRule) ProcRulWid(IControl);
      break;
    case 0xFF:
      if (T->inRule && CCode2 == 0x50) {
        // A pattern of 13 hides the rule, whatever was set before it in the same group.
        T->rule.xpattern = Control[3];
        if (Control[3] == 13) T->rule.visible = 0;
      } else if (T->inFill && CCode2 == 0x51) {
        T->fill.xpattern = Control[3];
      }
      break;
    default: break;
  }
  return true;
}

}  // namespace

// Takes a colour index for the rule or fill being read; the usage value tells which. Outside a
// table, or when no matching group is open, it does nothing.
void PutOutTblColor(int index, uint32_t usage) {
  if (!T) return;
  if (T->inRule && usage == 0x02000000u) T->rule.colour = index;
  if (T->inFill && usage == 0x01000000u) T->fill.colour = index;
}

// Converts one table from its opening record to its end: names it, opens the Table command, scans
// ahead, then feeds the records to ProcTblControl for both passes. Indents changed on the way are
// put back at the end.
void ProcessTable() {
  Table table;
  Table* outer = T;
  T = &table;
  OilComp& p = oil.CompPropPend;
  table.saveLeft = p.leftIndent;
  table.saveRight = p.rightIndent;
  table.saveFirst = p.firstIndent;
  table.kind = oil.Early ? 1 : 0;
  // A name in the record is cut to kOilNameMax; without one the table number serves, so number 3
  // gives "table.3".
  if (Control[1] > 2 && SControl[0])
    table.name = std::string(SControl).substr(0, kOilNameMax);
  else
    table.name = "table." + std::to_string(oil.TableNum);
  bool listed = false;
  // Each name is listed once, compared by its first 79 characters, so that Oil5tblWriteTblMasters
  // declares it once.
  for (const std::string& n : oil.Tables) listed = listed || n == table.name.substr(0, 79);
  if (!listed) oil.Tables.push_back(table.name.substr(0, 79));
  if (oil.InParagraph) EndPara();
  if (oil.Column) PutLineEnd(1);
  PutOutString("<Table, ");
  if (oil.Early)
    PutOutString(table.name.c_str());
  else
    PutStrOperand(table.name.c_str());
  PutPropName("Straddle");
  PutOutString(oil.PagePropCurr.columns == 1 ? "Yes" : "No");
  oil.InTbl = 1;
  table.start = Itell();
  if (!oil.Early) ScanTable();
  while (!Done && !ErrType && oil.InTbl) {
    int c = GetIn();
    if (c != 0) {
      // endCell weighs this count against the graphics; characters between cells do not belong to
      // it.
      if (table.inCell) table.textCount++;
      continue;
    }
    if (Done) break;
    GetControl();
    if (!ProcTblControl()) break;
  }
  // A table that ended before any group or end record still has its command open, and it must be
  // closed before the end command.
  if (!table.FormPlaced) PutTblFmt();
  PutOutString("<End Table>");
  PutLineEnd(oil.Early ? 1 : 2);
  oil.InComponent = 0;
  oil.NewComp = 1;
  p.leftIndent = table.saveLeft;
  p.rightIndent = table.saveRight;
  p.firstIndent = table.saveFirst;
  oil.InTbl = 0;
  Done = 0;
  T = outer;
}

// Has to run after the last table, as ProcessTable fills the list. The declarations carry just the
// name and a minimal shape: one column, one body row, one empty cell.
void Oil5tblWriteTblMasters() {
  for (const std::string& n : oil.Tables) {
    PutLineEnd(1);
    PutOutString("<!Master Table, ");
    PutStrOperand(n.c_str());
    PutPropName("Columns");
    PutOutString("1,");
    PutLineEnd(1);
    PutOutString("\tColumn 1 Width =\t1 units");
    PutPropName("Row");
    PutStrOperand("body");
    PutOutCh('>');
    PutLineEnd(2);
    PutOutString("<Master Row, \"body\">");
    PutLineEnd(2);
    PutOutString("<Cell> ");
    PutLineEnd(2);
    // The master's table closes with the command every reader knows.
    PutOutString("<End Table> ");
    PutLineEnd(1);
  }
}

}  // namespace oilw
