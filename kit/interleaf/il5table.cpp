// The Interleaf reader's tables: table formats from "Master Table" declarations
// and "Table" commands, master rows, the table head with its border rules and
// column widths, rows grouped into heading, body and footing parts, and cells
// with their fills, rules and horizontal straddles. A cell covered by the one
// above it (a vertical straddle) is written as a cell of its own and counted as
// not converted.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "il5.h"
#include "vdio.h"
#include "vifrec.h"

namespace {
constexpr int kTables = 300;
constexpr int kMasterRows = 50;
constexpr int kColumns = 40;
constexpr int kRows = 200;

struct Rule {
  int32_t visible, dbl, weight, color;
};

struct TableFmt {
  char name[kIl5NameMax + 1];
  float savedLeft, top, bottom, left;
  int32_t straddle;
  int32_t columns, widthsDefined, currColumn;
  float width[kColumns], share[kColumns];
  Rule border[4];  // top, left, bottom, right
  Rule heading, footing;
  int32_t rowBorder, prevRowBorder;
};

struct MasterRow {
  char name[kIl5NameMax + 1];
  uint16_t flags;
};
enum : uint16_t { kRowHeading = 0x40, kRowFooting = 0x80, kRowBorder = 0x400 };

std::unique_ptr<TableFmt> TblFList[kTables];
int TableCount = 0;
TableFmt* CurrTblFmt = nullptr;
MasterRow mstrRow[kMasterRows];
int mRowIndex = 0;
Rule RuleDefault = {1, 0, 1, 7};

int RowCount = -1, ColumnCount = -1;
int hStraddle = 1, vStraddle = 1;
int cellAlign = 4;
int32_t cellColor = 13;
int cellPattern = 0, xCellPattern = 13;
bool colorGiven, patternGiven;
bool bodyRowFound, tblCellContents;
Rule topRule, leftRule;

const char* const kTableProps[] = {
    "Allow Page Break After", "Allow Page Break Within", "Begin New Column", "Begin New Page",
    "Top Margin", "Bottom Margin", "Left Margin", "Columns", "Column * Width", "Top Border Visible",
    "Bottom Border Visible", "Left Border Visible", "Right Border Visible", "Top Border Weight",
    "Bottom Border Weight", "Left Border Weight", "Right Border Weight", "Header Border Visible",
    "Footer Border Visible", "Straddle", "A-Page", "Row", "Orphan Control", "Widow Control",
    "Header Border Weight", "Footer Border Weight", "Rulings To Bottom", "Column * Top Ruling Visible",
    "Column * Left Ruling Visible", "Column * Top Ruling Weight", "Column * Left Ruling Weight",
    "Header Border Color", "Header Footer Color", "Top Border Color", "Left Border Color",
    "Bottom Border Color", "Right Border Color"};
const char* const kRowProps[] = {
    "Allow Page Break After", "Begin New Column", "Begin New Page", "Top Margin", "Bottom Margin", "Font",
    "Header", "Footer", "Allow Page Break Before", "Allow Page Break Within", "Border"};
const char* const kCellProps[] = {
    "Auto Edit", "Left Ruling Visible", "Top Ruling Color", "Top Ruling Visible", "Left Ruling Weight",
    "Top Ruling Weight", "Size Contents to Width", "Straddle", "Vertical Alignment", "Color", "Pattern",
    "Not Selectable", "Read Only", "Size Contents to Height", "Left Ruling Color", "Hidden"};
const char* const kCellAlignList[] = {"Top", "Bottom", "Center"};

bool noTable() {
  if (CurrTblFmt) return false;
  ReportError(9);
  return true;
}

int32_t GetColor() { return int32_t(Il5GetInteger()); }

// The name a table or row command may begin with; a command that begins with a
// property has none.
void readOptionalName() {
  long at = Il5Tell();
  bool quoted = false;
  for (int c; (c = Il5Get()) >= 0;) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '=') {
      Il5Seek(at);
      NameBuf[0] = 0;
      return;
    }
    if (c == ',' || c == '>') break;
  }
  Il5Seek(at);
  Iil5GetName();
  Iil5SkipComma();
}

// A rule weight: a number (0 < w < 1 counts as 1), then "Double" makes it
// double; the rule becomes visible.
void readWeight(Rule& r) {
  Il5SkipWhite();
  double w = GetDouble();
  r.weight = w > 0 && w < 1 ? 1 : int32_t(w);
  Il5SkipWhite();
  if (isalpha(Il5Peek())) {
    Iil5GetName();
    if (strcmp(NameBuf, "Double") == 0 || strcmp(NameBuf, "double") == 0) r.dbl = 1;
  }
  r.visible = 1;
}

void readVisible(int32_t& field) {
  Iil5GetName();
  if (int b = Iil5GetBoolean(); b >= 0) field = b;
}

void PutOutRule(const Rule& r, int side) {
  PutBControl(TBLRULE, 1);
  PutBControl(RULETYPE, side + 2);
  PutLControl(RULEDRAW, long(r.weight) * 8);
  if (!r.visible) PutBControl(RULETYPE, 6);
  PutBControl(RULETYPE, r.dbl ? 8 : 7);
  if (r.visible) {
    const Il5Color* c = Il5FindColor(r.color);
    if (!c) c = Il5FindColor(rgbBlackIndex);
    if (!c) c = &rgbMap[1];
    PutBControl(PATTERN, 17);
    PutLControl(COLOR, long(0x82000000L | Il5ColorRgb(*c)));
  } else {
    PutBControl(PATTERN, 0);
    PutLControl(COLOR, 0x4200000FL);
  }
  PutBControl(TBLRULE, 0);
}

void SetTblFmt(TableFmt* t) {
  t->top = t->bottom = 0.08f;
  t->columns = 1;
  t->currColumn = 1;
  for (Rule& r : t->border) r = RuleDefault;
  t->heading = t->footing = RuleDefault;
}

void ProcTableProps() {
  if (noTable()) return;
  TableFmt* t = CurrTblFmt;
  bool firstWidth = true;
  while (ErrType == 0) {
    Iil5GetPropName();
    if (!NameBuf[0] && (Il5Peek() == '>' || Il5Peek() < 0)) break;
    int index = Iil5CheckNameID(kTableProps, int(sizeof kTableProps / sizeof kTableProps[0]));
    switch (index) {
      case 4: t->top = float(Iil5GetIlDouble(0)); break;
      case 5: t->bottom = float(Iil5GetIlDouble(0)); break;
      case 6: t->left = float(Iil5GetIlDouble(0)); break;
      case 7: t->columns = int32_t(Il5GetInteger()); break;
      case 8: {
        int n = CheckNameNumber;
        if (n < 1 || n > kColumns) break;  // beyond the column records
        t->currColumn = n;
        if (firstWidth) t->widthsDefined = 0;
        firstWidth = false;
        t->width[n - 1] = float(Iil5GetIlDouble(8));
        t->share[n - 1] = float(il5ColumnShare);
        if (++t->widthsDefined < n) t->widthsDefined = n;
        break;
      }
      case 9: readVisible(t->border[0].visible); break;
      case 10: readVisible(t->border[2].visible); break;
      case 11: readVisible(t->border[1].visible); break;
      case 12: readVisible(t->border[3].visible); break;
      case 13: readWeight(t->border[0]); break;
      case 14: readWeight(t->border[2]); break;
      case 15: readWeight(t->border[1]); break;
      case 16: readWeight(t->border[3]); break;
      case 17: readVisible(t->heading.visible); break;
      case 18: readVisible(t->footing.visible); break;
      case 19: {
        Iil5GetName();
        int b = Iil5GetBoolean();
        t->straddle = b > 0;
        break;
      }
      case 24: readWeight(t->heading); break;
      case 25: readWeight(t->footing); break;
      case 31: t->heading.color = GetColor(); break;
      case 32: t->footing.color = GetColor(); break;
      case 33: t->border[0].color = GetColor(); break;
      case 34: t->border[1].color = GetColor(); break;
      case 35: t->border[2].color = GetColor(); break;
      case 36: t->border[3].color = GetColor(); break;
      default: break;
    }
    if (Iil5ClearProp()) break;
  }
}

// Makes the table of the name at the input current: 2 when it was created, 1
// when it existed (or no more tables can be entered), 0 when memory ran out.
int Iil5tblSetCurrentTbl() {
  readOptionalName();
  for (int i = 0; i < TableCount; ++i) {
    if (strcmp(TblFList[i]->name, NameBuf) == 0) {
      CurrTblFmt = TblFList[i].get();
      return 1;
    }
  }
  if (TableCount >= kTables) return 1;
  TblFList[TableCount].reset(new (std::nothrow) TableFmt{});
  if (!TblFList[TableCount]) {
    ReportError(22);
    return 0;
  }
  CurrTblFmt = TblFList[TableCount++].get();
  SetTblFmt(CurrTblFmt);
  strcpy(CurrTblFmt->name, NameBuf);
  ProcTableProps();
  return 2;
}

void AddTableDef() {
  if (Iil5tblSetCurrentTbl() == 1) ProcTableProps();
}

void PutTblCols() {
  TableFmt* t = CurrTblFmt;
  const Il5PageProp& p = CurrPageProp;
  double avail, allowance;
  if (p.columns < 2 || t->straddle) {
    avail = p.width;
    allowance = p.left + p.right;
  } else {
    avail = (p.width - p.left - p.right) / p.columns;
    allowance = p.gutter / 2;
  }
  int defined = t->widthsDefined < kColumns ? t->widthsDefined : kColumns;
  double W = 0, S = 0;
  for (int i = 0; i < defined; ++i) W += t->width[i], S += t->share[i];
  if (S != 0) {
    double R = avail - allowance - W;
    if (R <= 0) R = p.width - p.left - p.right - W;
    for (int i = 0; i < defined; ++i) t->width[i] += float(t->share[i] * R / S);
  }
  for (int i = 0; i < defined; ++i) {
    PutBControl(TBLCOL, i + 1);
    PutIControl(TBLWIDE, int(Iil5DoubToThous(t->width[i])));
    PutBControl(TBLCOL, 0);
  }
  for (int i = defined; i < t->columns; ++i) {
    PutBControl(TBLCOL, i + 1);
    PutBControl(TBLCOL, 0);
  }
}

void PutTableStart() {
  TableFmt* t = CurrTblFmt;
  t->savedLeft = CurrPageProp.left;
  CurrPageProp.left += t->left;
  PutIControl(LMARGIN, int(Iil5DoubToThous(CurrPageProp.left)));
  if (NewComp) {
    float first = CurrCompProp.first;
    CurrCompProp.first = 0;
    Iil5StartComponent();
    CurrCompProp.first = first;
  }
  // An empty name would read as the table's end.
  if (t->name[0]) {
    PutSControl(TBLOBJ, t->name);
  } else {
    PutBControl(TBLOBJ, 1);
  }
  for (int side = 0; side < 4; ++side) PutOutRule(t->border[side], side);
  PutTblCols();
  RowCount = -1;
  ColumnCount = 0;
  t->prevRowBorder = 0;
  il5State &= ~uint32_t(InTextCell | InRow | InCellWithFrame | InVStraddle | SkipContent);
}

void ProcTableStart() {
  il5State |= InTable;
  il5State &= ~uint32_t(InRow | InTextCell | InCellWithFrame | InHeader | InBody | InFooter);
  ColumnCount = RowCount = 0;
  bodyRowFound = false;
  RuleDefault.color = rgbBlackIndex;
  AddTableDef();
  if (CurrTblFmt) PutTableStart();
}

// The carriage returns and line feeds written last, taken back: a cell's text
// ends without them.
void takeBackBreaks() {
  while (OWrite > 0 && (OutBuf[OWrite - 1] == '\r' || OutBuf[OWrite - 1] == '\n')) --OWrite;
}

void closeRow() {
  if (!Il5Is(InRow)) return;
  EndCell();
  PutBControl(TBLROW, 0);
  CurrTblFmt->prevRowBorder = CurrTblFmt->rowBorder;
  il5State &= ~uint32_t(InRow);
}

void ProcRowProps() {
  if (noTable()) return;
  TableFmt* t = CurrTblFmt;
  readOptionalName();
  bool heading = false, footing = false;
  t->rowBorder = 1;
  for (int i = 0; i < mRowIndex; ++i) {
    if (strncmp(mstrRow[i].name, NameBuf, kIl5NameMax + 1) == 0) {
      heading = (mstrRow[i].flags & kRowHeading) && !bodyRowFound;
      footing = mstrRow[i].flags & kRowFooting;
      t->rowBorder = (mstrRow[i].flags & kRowBorder) != 0;
      break;
    }
  }
  while (ErrType == 0) {
    Iil5GetPropName();
    if (!NameBuf[0] && (Il5Peek() == '>' || Il5Peek() < 0)) break;
    int index = Iil5CheckName(kRowProps, int(sizeof kRowProps / sizeof kRowProps[0]));
    if (index >= 6) {
      Iil5GetName();
      int b = Iil5GetBoolean();
      if (index == 6 && b == 1 && !bodyRowFound) heading = true;
      if (index == 7 && b == 1) footing = true;
      if (index == 10) t->rowBorder = b == 1;
    }
    if (Iil5ClearProp()) break;
  }
  if (Il5Is(SkipContent)) return;
  if (heading) {
    if (!Il5Is(InHeader)) {
      t->prevRowBorder = 0;
      PutBControl(TBLPROP, 5);
    }
    il5State = (il5State | InHeader) & ~uint32_t(InBody | InFooter);
  } else if (footing) {
    if (Il5Is(InHeader | InBody)) PutBControl(TBLPROP, 0);
    if (!Il5Is(InFooter)) {
      t->prevRowBorder = 0;
      PutBControl(TBLPROP, 8);
    }
    il5State = (il5State | InFooter) & ~uint32_t(InHeader | InBody);
  } else {
    if (Il5Is(InHeader)) {
      PutBControl(TBLPROP, 0);
      il5State &= ~uint32_t(InHeader);
    }
    if (!Il5Is(InBody)) {
      PutBControl(TBLPROP, 7);
      t->prevRowBorder = 0;
    }
    il5State |= InBody;
    bodyRowFound = true;
  }
}

void ProcTableRow() {
  if (noTable()) return;
  il5State &= ~uint32_t(InMasterRow);
  if (++RowCount >= kRows) {
    ReportError(9);
    return;
  }
  closeRow();
  il5State |= InRow;
  ProcRowProps();
  PutBControl(TBLROW, 1);
  ColumnCount = -1;
  hStraddle = 1;
}

void Iil5tblProcMRowProps() {
  il5State |= InMasterRow;
  if (mRowIndex >= kMasterRows) return;
  MasterRow& m = mstrRow[mRowIndex];
  readOptionalName();
  strcpy(m.name, NameBuf);
  m.flags = kRowBorder;
  while (ErrType == 0) {
    Iil5GetPropName();
    if (!NameBuf[0] && (Il5Peek() == '>' || Il5Peek() < 0)) break;
    static const char* const kFlags[] = {"Header", "Footer", "Border"};
    static const uint16_t kBits[] = {kRowHeading, kRowFooting, kRowBorder};
    if (int i = Iil5CheckName(kFlags, 3); i >= 0) {
      Iil5GetName();
      int b = Iil5GetBoolean();
      if (b == 1) m.flags |= kBits[i];
      if (b == 0) m.flags &= uint16_t(~kBits[i]);
    }
    if (Iil5ClearProp()) break;
  }
  ++mRowIndex;
}

// A cell's properties; a frame cell's stop at "Diagram" and leave the input
// where they began.
void ProcCellProps(bool frame) {
  long at = Il5Tell();
  cellAlign = 4;
  hStraddle = vStraddle = 1;
  cellColor = 13;
  cellPattern = 0;
  xCellPattern = 13;
  colorGiven = patternGiven = false;
  topRule = leftRule = RuleDefault;
  while (ErrType == 0) {
    Iil5GetPropName();
    if (!NameBuf[0] && (Il5Peek() == '>' || Il5Peek() < 0)) break;
    if (frame && strcmp(NameBuf, "Diagram") == 0) break;
    switch (Iil5CheckName(kCellProps, int(sizeof kCellProps / sizeof kCellProps[0]))) {
      case 1: readVisible(leftRule.visible); break;
      case 2: topRule.color = GetColor(); break;
      case 3: readVisible(topRule.visible); break;
      case 4: readWeight(leftRule); break;
      case 5: readWeight(topRule); break;
      case 7:
        Il5SkipWhite();
        if (isdigit(Il5Peek())) {
          long n = Il5GetInteger();
          hStraddle = n < 1 ? 1 : n > kColumns ? kColumns : int(n);
        } else {
          Iil5GetName();
          if (strcmp(NameBuf, "Vertical") == 0 || strcmp(NameBuf, "vertical") == 0) vStraddle = 2;
        }
        break;
      case 8: {
        Iil5GetName();
        int i = Iil5CheckName(kCellAlignList, 3);
        if (i >= 0) cellAlign = 4 + i;
        break;
      }
      case 9:
        Iil5GetName();
        cellColor = int32_t(atol(NameBuf));
        colorGiven = true;
        break;
      case 10: {
        long n = Il5GetInteger();
        cellPattern = n >= 0 && n < 12 ? patternMap[n] : 10;
        xCellPattern = xPatternMap[n >= 0 && n < xPatCount ? n : 2];
        patternGiven = true;
        break;
      }
      default: break;
    }
    if (Iil5ClearProp()) break;
  }
  if (frame) Il5Seek(at);
  // A covered cell's text stays in a cell of its own.
  if (vStraddle == 2) ++il5Unconverted;
}

void putCellDescription(bool frame) {
  TableFmt* t = CurrTblFmt;
  if (Il5Is(SkipContent)) return;
  PutBControl(TBLFILL, 1);
  const Il5Color* c = rgbMax > 0 ? Il5FindColor(cellColor) : nullptr;
  int pattern = cellPattern, xPattern = xCellPattern;
  if (c) {
    PutLControl(COLOR, long(0x81000000L | Il5ColorRgb(*c)));
    if (!frame && colorGiven && !patternGiven) pattern = 17, xPattern = 0;
    if (pattern == 17) pattern = c->pattern;
  } else {
    PutLControl(COLOR, 0x81FFFFFFL);
  }
  PutBControl(PATTERN, pattern);
  PutXBControl(XFPATTRN, xPattern);
  PutBControl(TBLFILL, 0);

  bool heading = Il5Is(InHeader), footing = Il5Is(InFooter);
  if (frame) {
    if (!t->rowBorder) topRule.visible = 0;
    if (RowCount != 0) PutOutRule(topRule, 0);
    if (ColumnCount != 0) PutOutRule(leftRule, 1);
  } else {
    if (heading || footing) {
      if (t->rowBorder) {
        PutOutRule(heading ? t->heading : t->footing, 2);
      } else {
        topRule.visible = 0;
      }
    } else if (t->prevRowBorder) {
      if (!t->rowBorder) topRule = t->border[2];
    } else if (!t->rowBorder) {
      topRule.visible = 0;
    }
    if (!t->prevRowBorder && t->rowBorder) topRule = t->border[0];
    PutOutRule(topRule, 0);
    if (!t->rowBorder && !t->prevRowBorder) {
      if (ColumnCount + hStraddle >= t->columns) PutOutRule({0, 0, 0, leftRule.color}, 3);
      if (ColumnCount == 0) leftRule.visible = 0;
    }
    PutOutRule(leftRule, 1);
  }
  if (ColumnCount > t->columns - 1) ColumnCount = t->columns - 1;
  PutBControl(VERSTRAD, 1);
  PutBControl(STRADCOL, hStraddle);
  PutIControl(HORSTRAD, hStraddle);
  PutBControl(ALIGNTYP, cellAlign);
}

void ProcTableCell() {
  if (noTable()) return;
  ++ColumnCount;
  PutBControl(TBLCELL, 1);
  tblCellContents = false;
  if (Il5Is(InTextCell)) {
    ProcCellProps(false);
    putCellDescription(false);
    il5State &= ~uint32_t(InComponent);
    return;
  }
  ProcCellProps(true);
  putCellDescription(true);
  if (Il5Is(SkipContent)) return;
  float width = 0;
  for (int i = ColumnCount; i < ColumnCount + hStraddle && i < kColumns; ++i) width += CurrTblFmt->width[i];
  CurrFrameProp.width = width;
  PutBControl(PARSTART, 0);
  NewComp = false;
  il5State |= InComponent;
  tblCellContents = true;
}

void ProcTableEnd() {
  if (noTable()) return;
  il5State &= ~uint32_t(InTable);
  closeRow();
  PutBControl(TBLPROP, 0);
  PutBControl(TBLOBJ, 0);
  CurrPageProp.left = CurrTblFmt->savedLeft;
  PutIControl(LMARGIN, int(Iil5DoubToThous(CurrPageProp.left)));
  il5State &= ~uint32_t(InHeader | InBody | InFooter | InTextCell | InRow | InCellWithFrame);
}

// The placement a frame in a table gives itself, read ahead.
bool frameAtAnchor() {
  long at = Il5Tell();
  bool anchored = true;
  while (ErrType == 0) {
    Iil5GetPropName();
    if (!NameBuf[0] && (Il5Peek() == '>' || Il5Peek() < 0)) break;
    if (strcmp(NameBuf, "Diagram") == 0) break;
    if (strcmp(NameBuf, "Placement") == 0) {
      Iil5GetName();
      anchored = strcmp(NameBuf, "At Anchor") == 0;
    }
    if (Iil5ClearProp()) break;
  }
  Il5Seek(at);
  return anchored;
}
}  // namespace

double il5ColumnShare = 0;
int CheckNameNumber = 0;

void EndCell() {
  if (!Il5Is(InTextCell | InCellWithFrame)) return;
  if (Il5Is(SkipContent)) return;
  takeBackBreaks();
  if (!tblCellContents && NewComp) Iil5StartComponent();
  if (Il5Is(InComponent)) Iil5EndComponent();
  takeBackBreaks();
  PutBControl(TBLCELL, 0);
  NewComp = false;
  il5State &= ~uint32_t(InComponent);
  for (int i = 1; i < hStraddle; ++i) {
    PutBControl(TBLCELL, 1);
    PutBControl(TBLCELL, 0);
    ++ColumnCount;
  }
  hStraddle = 1;
  il5State &= ~uint32_t(InTextCell | InCellWithFrame);
}

int Iil5tblProcessTable(int index) {
  bool master = Il5Is(InMasterTable | InMasterRow);
  if (index != 1) EndCell();
  switch (index) {
    case 1:
      if (master || !frameAtAnchor()) return 1;
      EndCell();
      il5State |= InCellWithFrame;
      ProcTableCell();
      return 1;
    case 11:
      il5State |= InTable | InMasterTable;
      mRowIndex = 0;
      AddTableDef();
      return 1;
    case 22:
      mRowIndex = 0;
      ProcTableStart();
      return 1;
    case 23:
      Iil5tblProcMRowProps();
      return 1;
    case 24:
      ProcTableRow();
      return 1;
    case 25:
      if (master) return 1;
      il5State |= InTextCell;
      ProcTableCell();
      return 1;
    case 26:
      if (Il5Is(InMasterTable)) {
        il5State &= ~uint32_t(InTable | InMasterTable | InMasterRow);
        NewComp = false;
      } else {
        ProcTableEnd();
      }
      return 1;
    default:
      return 1;
  }
}

void Il5CloseTable() {
  if (!Il5Is(InTable) || !CurrTblFmt) return;
  if (Il5Is(InRow)) {
    if (Il5Is(InTextCell | InCellWithFrame)) {
      if (NewComp) Iil5StartComponent();
      PutBControl(TBLCELL, 0);
    }
    for (int i = ColumnCount + 1; i < CurrTblFmt->widthsDefined; ++i) {
      PutBControl(TBLCELL, 1);
      PutBControl(TBLCELL, 0);
    }
    PutBControl(TBLROW, 0);
  }
  PutBControl(TBLPROP, 0);
  PutBControl(TBLOBJ, 0);
  PutOut('\r');
}

void Iil5tblFreeTbls() {
  for (auto& t : TblFList) t.reset();
  TableCount = 0;
  CurrTblFmt = nullptr;
  mRowIndex = 0;
}
