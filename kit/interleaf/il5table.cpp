// The Interleaf reader's tables: table formats from "Master Table" declarations
// and "Table" commands, master rows, the table head with its border rules and
// column widths, rows grouped into heading, body and footing parts, and cells
// with their fills, rules and straddles. The stream has no covered cells: the
// rows that a vertical straddle spans are written as one row, each of its cells
// holding the texts of all the region's rows in its column, separated by cell
// breaks. A look-ahead scan finds the straddles, and the region's rows are read
// again for each further column from a replay offset.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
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
constexpr long kMostColumns = 255;  // a column's number in its record is a byte
constexpr int kRows = 200;

struct Rule {
  int32_t visible, dbl, weight, color;
  bool operator==(const Rule&) const = default;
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
uint32_t tableFmtEdits = 0;  // counts the changes of the table formats' rules and columns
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

// The straddle matrix of the current table: per row and column the rows a
// vertical straddle spans from there (counting down to 1 in the covered cells)
// and the columns the cell spans.
struct Straddle {
  uint8_t v, h;
};
Straddle Matrix[kRows][kColumns];
int matrixRows = kRows;  // the rows written since the matrix was last cleared

// Every cell back to no straddle: only the rows a scan wrote need it.
void clearMatrix() {
  for (int r = 0; r < matrixRows; ++r)
    for (Straddle& e : Matrix[r]) e = {0, 1};
  matrixRows = 0;
}
bool numericStraddle = false;
// The vertical-straddle region: rows left, its end and start rows, the column
// being followed down, further columns of a straddling region cell, and where
// the next column's replay starts.
int tableCommand = 0;  // the table command being read
bool cellOpen = false;  // a cell record is open
bool noRegions = false;  // the table's vertical straddles are not followed
bool rescanned = false;  // the rows are counted again from a later row
bool skipAtStart = false;  // the table is read over from its start
int regionRowsLeft = 0, regionEndRow = 0, regionStartRow = 0;
int strColumn = 32767, columnsLeft = 0;
long replayOffset = 0, replayLt = 0;
int replayRow = -1;

Straddle& entry(int row, int column) {
  static Straddle none;
  if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return none = {0, 1};
  return Matrix[row][column];
}
bool inReplay() { return Il5Is(InVStraddle); }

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

// A row, a cell or their properties where no table is open are damage, as a
// stray table end is: the command is passed over and the rest read on.
bool noTable() {
  if (CurrTblFmt) return false;
  ReportLoss("A table's row or cell stands where no table is open: it was passed over.\n");
  return true;
}

int32_t GetColor() { return int32_t(Il5GetInteger()); }

// The name a table or row command may begin with; a command that begins with a
// property has none.
void readNameOrProperty();
inline void readOptionalName() {
  if (!Done && IRead >= 0 && IRead + 1 < ILimit && InBuf[IRead] == '>') {
    // The empty name at the command's end, its comma none.
    il5LastEnded = false;
    NameBuf[0] = 0;
    il5LastChar = -1;
    return;
  }
  readNameOrProperty();
}

void readNameOrProperty() {
  if (!Done && IRead >= 0) {
    // The bytes up to the '=', ',' or '>' that decides looked at in the buffer,
    // the input left as the step back to where they begin leaves it.
    const long start = IRead;
    bool quoted = false;
    for (long i = start; i < ILimit; ++i) {
      const uint8_t b = InBuf[i];
      if (b == '"') quoted = !quoted;
      if (quoted || (b != '=' && b != ',' && b != '>')) continue;
      il5LastEnded = false;
      if (b == '>' && i == start && i + 1 < ILimit) {
        // The empty name at the command's end, its comma none.
        NameBuf[0] = 0;
        il5LastChar = -1;
        return;
      }
      il5LastChar = start > 0 && start - 1 <= ILast ? InBuf[start - 1] : -1;
      if (b == '=') {
        NameBuf[0] = 0;
        return;
      }
      Iil5GetName();
      Iil5SkipComma();
      return;
    }
  }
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
  // Held to what the stream's rule record holds (eight times the weight in 16 bits).
  const double w = GetDouble();
  r.weight = w > 0 && w < 1 ? 1 : w != w ? 0 : int32_t(std::clamp(w, -4095.0, 4095.0));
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

void writeRule(const Rule& r, int side) {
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

// What a rule's records are made from. The cells of a table repeat a few rules
// on each side: the records of the last four of each side are kept.
struct RuleKey {
  Rule rule;
  int32_t side, black;
  uint32_t colourEdits;
  int32_t colours;
  bool operator==(const RuleKey& o) const { return memcmp(this, &o, sizeof o) == 0; }
};
static_assert(sizeof(RuleKey) == 8 * sizeof(int32_t), "no padding between the compared bytes");
Il5RecordsMemo<RuleKey, 9 * 7, 4> gRules[4];

void PutOutRule(const Rule& r, int side) {
  gRules[side & 3].put(RuleKey{r, side, rgbBlackIndex, rgbMapEdits, rgbMax}, [&r, side] { writeRule(r, side); });
}

// What records made from a table's format and the colours are made from, as four
// words: the format and its changes, the colour map's changes, and what else the
// records tell apart.
struct FormatKey {
  uint64_t w[4] = {};
  FormatKey() = default;
  FormatKey(const TableFmt* t, uint32_t a, uint32_t b, uint32_t c)
      : w{uint64_t(uintptr_t(t)), uint64_t(tableFmtEdits) << 32 | a, uint64_t(b) << 32 | c,
          uint64_t(uint32_t(rgbBlackIndex)) << 32 | rgbMapEdits} {}
  bool operator==(const FormatKey& o) const {
    return ((w[0] ^ o.w[0]) | (w[1] ^ o.w[1]) | (w[2] ^ o.w[2]) | (w[3] ^ o.w[3])) == 0;
  }
};

// A table's border rules, put out at its start.
Il5RecordsMemo<FormatKey, 4 * 9 * 7, 2> gBorders;

void SetTblFmt(TableFmt* t) {
  ++tableFmtEdits;
  t->top = t->bottom = 0.08f;
  t->columns = 1;
  t->currColumn = 1;
  for (Rule& r : t->border) r = RuleDefault;
  t->heading = t->footing = RuleDefault;
}

// A table property's index. The names without a column's number are told as the
// other commands' names are, by their first byte and then whole; those with one
// through the look-up that reads the number. No name without a number starts as
// one with a number does, so a name found whole is the one the number look-up
// would find.
int tablePropIndex() {
  constexpr int count = int(sizeof kTableProps / sizeof kTableProps[0]);
  const int i = Iil5CheckName(kTableProps, count);
  if (i >= 0 && !strchr(kTableProps[i], '*')) return i;
  return Iil5CheckNameID(kTableProps, count);
}

// A table property that sets one of a rule's fields: the formats count as changed
// when the rule does, not when the property repeats it.
template <class Read>
void editRule(Rule& r, Read read) {
  const Rule was = r;
  read(r);
  if (!(r == was)) ++tableFmtEdits;
}

void ProcTableProps() {
  if (noTable()) return;
  TableFmt* t = CurrTblFmt;
  auto visible = [](Rule& r) { readVisible(r.visible); };
  auto colour = [](Rule& r) { r.color = GetColor(); };
  bool firstWidth = true;
  while (ErrType == 0) {
    Iil5GetPropName();
    if (!NameBuf[0] && (Il5Peek() == '>' || Il5Peek() < 0)) break;
    int index = tablePropIndex();
    switch (index) {
      case 4: t->top = float(Iil5GetIlDouble(0)); break;
      case 5: t->bottom = float(Iil5GetIlDouble(0)); break;
      case 6: t->left = float(Iil5GetIlDouble(0)); break;
      case 7: {
        // Each column is written as records of its own, numbered in a byte: a
        // count past that is no table a document holds, and writing it would
        // fill the disk with empty columns.
        const long n = Il5GetInteger();
        if (n < 0 || n > kMostColumns) {
          snprintf(vdErrMsg, sizeof vdErrMsg, "A table declares %ld columns; a table has at most %ld.\n", n,
                   kMostColumns);
          CreateErrMsgFile(VD_ERR_READ, vdErrMsg, InFileName);
          break;
        }
        if (n != t->columns) ++tableFmtEdits;
        t->columns = n;
        break;
      }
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
      case 9: editRule(t->border[0], visible); break;
      case 10: editRule(t->border[2], visible); break;
      case 11: editRule(t->border[1], visible); break;
      case 12: editRule(t->border[3], visible); break;
      case 13: editRule(t->border[0], readWeight); break;
      case 14: editRule(t->border[2], readWeight); break;
      case 15: editRule(t->border[1], readWeight); break;
      case 16: editRule(t->border[3], readWeight); break;
      case 17: editRule(t->heading, visible); break;
      case 18: editRule(t->footing, visible); break;
      case 19: {
        Iil5GetName();
        int b = Iil5GetBoolean();
        t->straddle = b > 0;
        break;
      }
      case 24: editRule(t->heading, readWeight); break;
      case 25: editRule(t->footing, readWeight); break;
      case 31: editRule(t->heading, colour); break;
      case 32: editRule(t->footing, colour); break;
      case 33: editRule(t->border[0], colour); break;
      case 34: editRule(t->border[1], colour); break;
      case 35: editRule(t->border[2], colour); break;
      case 36: editRule(t->border[3], colour); break;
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

// The last table command read from the buffer: its bytes from the one before its
// reading began to the one its reading stopped at, the table it made current and
// that table's format after it, and what the reading left in the reader's state.
// The same bytes read for the same format make the same table current and leave
// its format as it is: every property sets what it gives.
struct TableCommand {
  static constexpr long kBytes = 64;
  static constexpr long kMargin = 16;  // bytes past the last that the reading may look at
  static constexpr size_t kFormat = offsetof(TableFmt, rowBorder) - offsetof(TableFmt, top);
  bool kept = false;
  long length = 0;
  uint8_t bytes[kBytes + 2];
  TableFmt* table = nullptr;
  uint8_t format[kFormat];
  char name[kIl5NameMax + 1];
  double columnShare;
  int checkNameNumber, lastChar;
  bool lastEnded;
};
TableCommand gTableCommand;

// A table format's fields that the properties set.
const uint8_t* formatBytes(const TableFmt* t) { return reinterpret_cast<const uint8_t*>(t) + offsetof(TableFmt, top); }

// Whether the buffer holds the kept table command again, for the format it left:
// it is then taken as read.
bool repeatsTableCommand() {
  const TableCommand& k = gTableCommand;
  if (!k.kept || Done || ErrType != 0 || IRead < 1 || IRead + k.length + TableCommand::kMargin >= ILimit) return false;
  if (memcmp(InBuf + IRead - 1, k.bytes, size_t(k.length + 2)) != 0 ||
      memcmp(formatBytes(k.table), k.format, sizeof k.format) != 0)
    return false;
  CurrTblFmt = k.table;
  IRead += k.length;
  memcpy(NameBuf, k.name, sizeof NameBuf);
  il5ColumnShare = k.columnShare;
  CheckNameNumber = k.checkNameNumber;
  il5LastChar = k.lastChar;
  il5LastEnded = k.lastEnded;
  return true;
}

void AddTableDef() {
  if (repeatsTableCommand()) return;
  TableCommand& k = gTableCommand;
  const long start = IRead, base = Bcount;
  // A command past the tables' bound leaves the current table current.
  const bool keep = !Done && IRead >= 1 && TableCount < kTables;
  if (Iil5tblSetCurrentTbl() == 1) ProcTableProps();
  k.kept = keep && !Done && ErrType == 0 && Bcount == base && IRead >= start &&
           IRead - start <= TableCommand::kBytes && IRead + TableCommand::kMargin < ILimit && CurrTblFmt;
  if (!k.kept) return;
  k.length = IRead - start;
  memcpy(k.bytes, InBuf + start - 1, size_t(k.length + 2));
  k.table = CurrTblFmt;
  memcpy(k.format, formatBytes(CurrTblFmt), sizeof k.format);
  memcpy(k.name, NameBuf, sizeof k.name);
  k.columnShare = il5ColumnShare;
  k.checkNameNumber = CheckNameNumber;
  k.lastChar = il5LastChar;
  k.lastEnded = il5LastEnded;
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

// The tag of the properties a table's paragraph starts from (those of the
// paragraph with no first indent), kept with what tells the properties it was
// made of: their tag but for the attributes, and the attributes. The same make
// the same again.
constexpr size_t kAttributesAt = offsetof(Il5CompProp, uline);
constexpr size_t kAttributes = sizeof(Il5CompProp) - kAttributesAt;
struct FirstLess {
  uint64_t baseTag = 0, tag = 0;
  unsigned char attributes[kAttributes] = {};
  bool kept = false;
} gFirstLess;

void PutTableStart() {
  TableFmt* t = CurrTblFmt;
  t->savedLeft = CurrPageProp.left;
  CurrPageProp.left += t->left;
  PutIControl(LMARGIN, int(Iil5DoubToThous(CurrPageProp.left)));
  if (NewComp) {
    const float first = CurrCompProp.first;
    const uint64_t tag = il5CurrPropTag, baseTag = il5CurrPropBaseTag;
    const auto* attributes = reinterpret_cast<const unsigned char*>(&CurrCompProp) + kAttributesAt;
    const bool made = gFirstLess.kept && gFirstLess.baseTag == baseTag &&
                      memcmp(gFirstLess.attributes, attributes, kAttributes) == 0;
    if (!made) {
      gFirstLess.baseTag = baseTag;
      memcpy(gFirstLess.attributes, attributes, kAttributes);
    }
    Il5EditCurrProp().first = 0;
    if (made) {
      il5CurrPropTag = il5CurrPropBaseTag = gFirstLess.tag;
    } else {
      gFirstLess.tag = il5CurrPropTag;
      gFirstLess.kept = true;
    }
    const uint64_t lessTag = il5CurrPropTag;
    Iil5StartComponent();
    // The indent back, and with it the tags, when nothing else changed since.
    const bool same = il5CurrPropTag == lessTag && il5CurrPropBaseTag == lessTag;
    Il5EditCurrProp().first = first;
    if (same) il5CurrPropTag = tag, il5CurrPropBaseTag = baseTag;
  }
  // An empty name would read as the table's end.
  if (t->name[0]) {
    PutSControl(TBLOBJ, t->name);
  } else {
    PutBControl(TBLOBJ, 1);
  }
  gBorders.put(FormatKey(t, 0, 0, uint32_t(rgbMax)), [t] {
    for (int side = 0; side < 4; ++side) PutOutRule(t->border[side], side);
  });
  PutTblCols();
  RowCount = -1;
  ColumnCount = 0;
  regionRowsLeft = regionEndRow = regionStartRow = 0;
  strColumn = 32767;
  columnsLeft = 0;
  replayOffset = replayLt = 0;
  replayRow = -1;
  rescanned = false;
  t->prevRowBorder = 0;
  il5State &= ~uint32_t(InTextCell | InRow | InCellWithFrame | InVStraddle | SkipContent);
}

// The commands the look-ahead scan tells apart.
enum class ScanName { kOther, kEndTable, kRow, kMasterRow, kFrame, kCell };

ScanName scanNameOf(const char* name) {
  if (strcmp(name, "End Table") == 0) return ScanName::kEndTable;
  if (strcmp(name, "Row") == 0 || strcmp(name, "row") == 0) return ScanName::kRow;
  if (strcmp(name, "Master Row") == 0) return ScanName::kMasterRow;
  if (strcmp(name, "Frame") == 0) return ScanName::kFrame;
  if (strcmp(name, "Cell") == 0) return ScanName::kCell;
  return ScanName::kOther;
}

// Whether the input holds the word with a ',' or '>' right after it, which is
// then read as Iil5GetName would read it, NameBuf holding the word.
template <size_t N>
bool takeScanWord(const char (&word)[N]) {
  constexpr long kLength = long(N) - 1;
  if (IRead + kLength >= ILimit) return false;
  const uint8_t* at = InBuf + IRead;
  if ((at[kLength] != ',' && at[kLength] != '>') || memcmp(at, word, kLength) != 0) return false;
  memcpy(NameBuf, word, N);
  IRead += kLength;
  il5LastEnded = false;
  il5LastChar = -1;
  return true;
}

// A command's name as the scan reads it: one of its names followed at once by
// a ',' or '>' is taken where it stands, any other read whole.
ScanName readScanName() {
  if (!Done && IRead >= 0 && IRead < ILimit) {
    switch (InBuf[IRead]) {
      case 'C': if (takeScanWord("Cell")) return ScanName::kCell; break;
      case 'R': if (takeScanWord("Row")) return ScanName::kRow; break;
      case 'r': if (takeScanWord("row")) return ScanName::kRow; break;
      case 'E': if (takeScanWord("End Table")) return ScanName::kEndTable; break;
      case 'M': if (takeScanWord("Master Row")) return ScanName::kMasterRow; break;
      case 'F': if (takeScanWord("Frame")) return ScanName::kFrame; break;
      default: break;
    }
  }
  Iil5GetName();
  return scanNameOf(NameBuf);
}

// Where the table's end found at i leaves the bytes the scan below looked at or
// compared the limit with: past the byte after the end's name (each byte before
// it is looked at with at most the eight a "Straddle" takes). The same bytes
// before it scan alike under any limit past it.
bool reachedAt(size_t i, long& reach) {
  reach = long(i + sizeof "End Table" + 1);
  return true;
}

// Whether the buffer holds the table from the input on up to its "<End Table>"
// with no "Straddle" among its bytes, and nothing there that the scan below
// could read otherwise than as plain commands and text: no escape, quote,
// bracket or comment, no command within a command, no name of the end spelled
// another way, and fewer commands than the rows it takes. Such a table's straddle
// matrix stays clear, and nothing reads whether its regions are followed.
// Where it holds, `reach` is set past the bytes the answer was found from and
// every place the limit was compared at.
bool noStraddlesAhead(long& reach) {
  if (Done || IRead < 0 || IRead >= ILimit || ErrType != 0) return false;
  const uint8_t* const in = InBuf;
  const size_t limit = size_t(ILimit);
  constexpr size_t kEnd = sizeof "End Table" - 1;
  bool inCommand = false;
  int commands = 0;
  // The command whose '<' is at i: 1 at the table's end, -1 where the table is
  // not plain, 0 for another.
  auto command = [&](size_t i) {
    if (++commands > 198 || i + 1 + kEnd >= limit) return -1;
    const uint8_t* name = in + i + 1;
    // White space, a control byte or a second '<' may read otherwise.
    if (name[0] <= ' ' || name[0] == '<') return -1;
    if (name[0] == 'E' && name[1] == 'n' && name[2] == 'd')
      return memcmp(name, "End Table", kEnd) == 0 && (name[kEnd] == '>' || name[kEnd] == ',') ? 1 : -1;
    return 0;
  };
  for (size_t i = size_t(IRead); i < limit; ++i) {
    const uint8_t c = in[i];
    if (c == '>') {
      inCommand = false;
    } else if (c == '<') {
      if (inCommand) return false;
      if (const int r = command(i)) return r > 0 && reachedAt(i, reach);
      inCommand = true;
    } else if (c == '-') {
      if (i + 1 >= limit || in[i + 1] == '-') return false;
    } else if (c == 'S') {
      if (limit - i < 8 || memcmp(in + i, "Straddle", 8) == 0) return false;
    } else if (c == '\\' || c == '"' || c == '(') {
      return false;
    }
  }
  return false;
}

// The bytes of the last table found plain by the scan below, from the one before
// the scan's start through its reach: the command's rest passed first, then the
// table. The same bytes in the buffer again, with the scan's reach inside its
// limit, are found plain again; the command's rest is kept only without a '<'
// in it, which could start a frame's contents to pass.
struct PlainTable {
  static constexpr long kBytes = 4096;
  long length = 0;  // 0 when none is kept
  uint8_t bytes[kBytes];
};
PlainTable gPlainTable;

// Whether the scan would find the table from the input position `from` plain,
// by its bytes: all of them in the buffer, where the scan's moves before its
// return are moves of the read position alone.
bool repeatsPlainTable(long from) {
  const PlainTable& k = gPlainTable;
  const long start = from - Bcount - 1;
  return k.length && !Done && ErrType == 0 && InFile && start >= 0 && start + k.length <= ILimit &&
         memcmp(InBuf + start, k.bytes, size_t(k.length)) == 0;
}

void keepPlainTable(long from, long cleared, long reach, long base) {
  PlainTable& k = gPlainTable;
  k.length = 0;
  const long start = from - Bcount - 1;
  if (base != Bcount || start < 0 || cleared <= start || reach > ILimit || reach - start > PlainTable::kBytes ||
      memchr(InBuf + start + 1, '<', size_t(cleared - start - 1)))
    return;
  k.length = reach - start;
  memcpy(k.bytes, InBuf + start, size_t(k.length));
}

// The input, the name read last and the table's regions as the scan of a plain
// table leaves them.
void leavePlainScan(long at, uint32_t state) {
  memcpy(NameBuf, "End Table", sizeof "End Table");
  noRegions = false;
  Il5Seek(at);
  il5State = state;
}

// The look-ahead scan from the "Table" command (or from inside a row, which is
// then the matrix's first) to its "End Table": the straddle matrix of the rows'
// cells. The input returns where it was.
void Iil5tblScanTable(long from, bool inRow = false) {
  long at = Il5Tell();
  uint32_t state = il5State;
  clearMatrix();
  if (repeatsPlainTable(from)) {
    leavePlainScan(at, state);
    return;
  }
  Il5Seek(from);
  const long base = Bcount;
  Iil5ClearCommand();
  const long cleared = IRead;
  long reach = 0;
  if (noStraddlesAhead(reach)) {
    keepPlainTable(from, cleared, reach, base);
    leavePlainScan(at, state);
    return;
  }
  int columns = CurrTblFmt ? std::min<int>(CurrTblFmt->columns, kColumns) : kColumns;
  bool ended = false, overfull = false;
  int scanRow = inRow ? 1 : 0, cell = 0, pendingSkip = 0;
  bool masterRow = false;
  // The text between the commands is passed at once.
  for (int c; ErrType == 0 && (Il5SkipTo<'\\', '<'>(), (c = Il5Get()) >= 0);) {
    if (c == '\\') {
      Il5Get();
      continue;
    }
    if (c != '<') continue;
    int d = Il5Peek();
    if (d == '<') {
      Il5Get();
      continue;
    }
    if (d == '!' || d == '"' || d == '#') continue;
    const ScanName name = readScanName();
    Iil5SkipComma();
    if (name == ScanName::kEndTable) {
      ended = true;
      break;
    }
    if (name == ScanName::kRow) {
      if (cell > columns) overfull = true;
      masterRow = false;
      cell = pendingSkip = 0;
      if (++scanRow > 198) break;
      continue;
    }
    if (name == ScanName::kMasterRow) {
      masterRow = true;
      continue;
    }
    bool frame = name == ScanName::kFrame;
    if (masterRow || scanRow == 0 || (!frame && name != ScanName::kCell)) continue;
    ++cell;
    int r = scanRow - 1;
    bool vertical = false, numeric = false;
    while (ErrType == 0) {
      Iil5GetPropName();
      if (!NameBuf[0] && (Il5Peek() == '>' || Il5Peek() < 0)) break;
      if (frame && strcmp(NameBuf, "Diagram") == 0) break;
      if (strcmp(NameBuf, "Straddle") == 0) {
        Il5SkipWhite();
        if (isdigit(Il5Peek())) {
          long n = Il5GetInteger();
          n = n < 1 ? 1 : n > kColumns ? kColumns : n;
          cell -= pendingSkip;
          pendingSkip = 0;
          matrixRows = std::max(matrixRows, r + 1);
          entry(r, cell - 1).h = uint8_t(n);
          cell += int(n) - 1;
          numeric = true;
        } else {
          Iil5GetName();
          vertical = strcmp(NameBuf, "Vertical") == 0 || strcmp(NameBuf, "vertical") == 0;
        }
      }
      if (Iil5ClearProp()) break;
    }
    if (vertical && r > 0 && cell >= 1 && cell <= kColumns) {
      // Covered by the cell above: the top of the straddle counts its rows.
      matrixRows = std::max(matrixRows, r + 1);
      entry(r, cell - 1).v = 1;
      entry(r - 1, cell - 1).v = 2;
      for (int k = r - 2; k >= 0 && Matrix[k][cell - 1].v >= 2 && Matrix[k][cell - 1].v < 255; --k)
        ++Matrix[k][cell - 1].v;
      if (!numeric) {
        int h = entry(r - 1, cell - 1).h;
        entry(r, cell - 1).h = uint8_t(h);
        cell += h - 1;
        pendingSkip = entry(r - 1, cell - 1).h - 1;
      }
    }
  }
  if (cell > columns) overfull = true;
  // Regions are read again column by column: a table whose rows hold more cells
  // than its columns, or that has no end, keeps its covered cells as cells of
  // their own.
  noRegions = overfull || !ended;
  if (noRegions) clearMatrix();
  Il5Seek(at);
  il5State = state;
}

// Past row 150 the rows ahead are scanned again from this row on, which
// becomes row 0 of the straddle matrix: tables of any length are read.
void rescanFromRow() {
  Iil5tblScanTable(Il5Tell(), true);
  RowCount = -1;
  regionRowsLeft = regionEndRow = regionStartRow = 0;
  rescanned = true;
}

void ProcTableStart() {
  skipAtStart = Il5Is(SkipContent);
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
  const uint8_t* const out = OutBuf;
  long w = OWrite;
  while (w > 0 && (out[w - 1] == '\r' || out[w - 1] == '\n')) --w;
  OWrite = w;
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
      // The older editions take a heading row after body rows as well.
      if (index == 6 && b == 1 && (!bodyRowFound || il5Edition)) heading = true;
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

// The rows of a vertical-straddle region from RowCount: a row belongs while some
// column has a vertical count, smaller than the row's above after the first.
void Iil5tblCheckVStrad() {
  int columns = std::min<int>(CurrTblFmt->columns, kColumns);
  int n = 0;
  // The rows from the last the scan wrote on hold no straddle: from there none
  // belongs, and most tables have no straddle at all.
  for (int r = RowCount; r >= 0 && r < matrixRows; ++r) {
    bool belongs = false;
    for (int c = 0; c < columns && !belongs; ++c) {
      uint8_t v = Matrix[r][c].v;
      belongs = v != 0 && (r == RowCount || v < Matrix[r - 1][c].v);
    }
    if (!belongs) break;
    ++n;
  }
  regionRowsLeft = n;
  regionEndRow = RowCount + n;
}

// Opens the region's cell of the next column a region cell straddles (the
// column followed moved on first when raise is set).
void openStraddledCell(bool raise) {
  if (cellOpen) {
    // A region cell left open by its column's last row is closed first.
    takeBackBreaks();
    if (Il5Is(InComponent)) Iil5EndComponent();
    PutBControl(TBLCELL, 0);
    il5State &= ~uint32_t(InComponent);
  }
  PutBControl(TBLCELL, 1);
  cellOpen = true;
  --columnsLeft;
  if (raise) ++strColumn;
  ColumnCount = strColumn;
  il5State = (il5State | InTextCell | InVStraddle | SkipContent) & ~uint32_t(InCellWithFrame);
  hStraddle = columnsLeft + 1;
}

// Passes over the rest of the command and the input up to the next "Row"
// command, whose name and comma are read; false at "End Table" (the input
// then stands at its '<') or the end.
bool GetNextRow() {
  Iil5ClearCommand();
  for (int c; ErrType == 0 && (c = Il5Get()) >= 0;) {
    if (c == '\\') {
      Il5Get();
      continue;
    }
    if (c == '"') {
      for (int q; (q = Il5Get()) >= 0 && q != '"';)
        if (q == '\\') Il5Get();
      continue;
    }
    if (c != '<') continue;
    long lt = Il5Tell() - 1;
    if (Il5Peek() == '<') {
      Il5Get();
      continue;
    }
    Iil5GetName();
    if (strcmp(NameBuf, "Row") == 0 || strcmp(NameBuf, "row") == 0) {
      Iil5SkipComma();
      return true;
    }
    if (strcmp(NameBuf, "End Table") == 0) {
      Il5Seek(lt);
      return false;
    }
  }
  return false;
}

int ProcTableRow() {
  if (noTable()) return 1;
  il5State &= ~uint32_t(InMasterRow);
  if (++RowCount >= kRows) {
    ReportError(9);
    return 1;
  }
  if (regionRowsLeft-- >= 2) {
    // A row inside the region: its cells go into the region's cells.
    il5State |= InVStraddle | SkipContent;
    hStraddle = 1;
    ColumnCount = -1;
    return 1;
  }
  regionRowsLeft = 0;
  int result = 1;
  bool replay = inReplay();
  if (replay) {
    il5State &= ~uint32_t(InVStraddle | SkipContent);
    if (replayOffset) {
      // Back to the region's first row, where the next column's replay starts.
      Il5Seek(replayLt);  // the replayed command's '<'
      result = 2;
      RowCount = replayRow - 1;
      regionRowsLeft = regionEndRow - RowCount;
    }
  }
  if (columnsLeft != 0) {
    openStraddledCell(true);
  } else if (replay && replayOffset) {
    replayOffset = replayLt = 0;
    replayRow = -1;
    ColumnCount = strColumn++;
  } else {
    // A region ended in its last column: no replay is left.
    replayOffset = replayLt = 0;
    replayRow = -1;
    closeRow();
    while (RowCount < regionEndRow && RowCount < kRows) {
      if (!GetNextRow()) return 2;
      ++RowCount;
    }
    il5State |= InRow;
    Iil5tblCheckVStrad();
    ProcRowProps();
    PutBControl(TBLROW, 1);
    ColumnCount = -1;
  }
  if (hStraddle == 0) hStraddle = 1;
  return result;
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

// A cell's properties as a cell without any has them.
void clearCellProps() {
  cellAlign = 4;
  hStraddle = vStraddle = 1;
  numericStraddle = false;
  cellColor = 13;
  cellPattern = 0;
  xCellPattern = 13;
  colorGiven = patternGiven = false;
  topRule = leftRule = RuleDefault;
}

// A cell's properties; a frame cell's stop at "Diagram" and leave the input
// where they began.
void ProcCellProps(bool frame) {
  long at = Il5Tell();
  clearCellProps();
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
          numericStraddle = true;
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
  // A covered cell of a table whose regions are not followed stays a cell.
  if (vStraddle == 2 && noRegions) ++il5Unconverted;
}

// What the records of a cell's description are made from, its fill on: the
// fill, the rules in the order they go out, the straddles and alignment, and the
// colour map the rules' colours come from. The cells of a column repeat them:
// the last two of each of a few columns are kept.
struct CellRecords {
  uint32_t color;
  int32_t pattern, xPattern;
  int32_t count;  // of the rules
  Rule rules[4];
  int32_t sides[4];
  int32_t verStrad, stradCol, horStrad, align, cellBreak;
  int32_t black;
  uint32_t colourEdits;
  int32_t colours;
  void rule(const Rule& r, int side) {
    rules[count] = r;
    sides[count++] = side;
  }
  bool operator==(const CellRecords& o) const { return memcmp(this, &o, sizeof o) == 0; }
};
static_assert(sizeof(CellRecords) == 32 * sizeof(int32_t), "no padding between the compared bytes");
constexpr unsigned kCellSlots = 8;
Il5RecordsMemo<CellRecords, (5 + 4 * 9 + 5) * 7, 2> gCells[kCellSlots];

void writeCell(const CellRecords& plan) {
  PutBControl(TBLFILL, 1);
  PutLControl(COLOR, long(plan.color));
  PutBControl(PATTERN, plan.pattern);
  PutXBControl(XFPATTRN, plan.xPattern);
  PutBControl(TBLFILL, 0);
  for (int i = 0; i < plan.count; ++i) PutOutRule(plan.rules[i], plan.sides[i]);
  PutBControl(VERSTRAD, plan.verStrad);
  PutBControl(STRADCOL, plan.stradCol);
  PutIControl(HORSTRAD, plan.horStrad);
  PutBControl(ALIGNTYP, plan.align);
  if (plan.cellBreak) PutBControl(CELBREAK, 0);
}

void putCellDescription(bool frame) {
  TableFmt* t = CurrTblFmt;
  const Straddle e = entry(RowCount, ColumnCount);
  bool cellBreak = false;
  if (inReplay()) {
    if (e.v && !numericStraddle) hStraddle = e.h;
    if (RowCount != regionStartRow) {
      if (Il5Is(SkipContent) || strColumn != ColumnCount) return;
      PutBControl(CELBREAK, 1);
      PutBControl(ALIGNTYP, cellAlign);
      cellBreak = true;
    }
  }
  if (Il5Is(SkipContent)) return;
  if (il5Edition && !frame) {
    // The cells of the older editions have no fill, and no rules of their own at
    // the table's top or left edge.
    if (RowCount != 0 || rescanned) PutOutRule(topRule, 0);
    if (ColumnCount != 0) PutOutRule(leftRule, 1);
    PutIControl(STRADCOL, hStraddle);
    PutBControl(ALIGNTYP, cellAlign);
    return;
  }
  CellRecords plan{};
  const Il5Color* c = rgbMax > 0 ? Il5FindColor(cellColor) : nullptr;
  int pattern = cellPattern, xPattern = xCellPattern;
  if (c) {
    plan.color = 0x81000000u | Il5ColorRgb(*c);
    if (!frame && colorGiven && !patternGiven) pattern = 17, xPattern = 0;
    if (pattern == 17) pattern = c->pattern;
  } else {
    plan.color = 0x81FFFFFFu;
  }
  plan.pattern = pattern;
  plan.xPattern = xPattern;
  if (inReplay() && !replayOffset) columnsLeft = hStraddle - 1;

  bool heading = Il5Is(InHeader), footing = Il5Is(InFooter);
  if (frame) {
    if (!t->rowBorder) topRule.visible = 0;
    if (RowCount != 0 || rescanned) plan.rule(topRule, 0);
    if (ColumnCount != 0) plan.rule(leftRule, 1);
  } else {
    if (heading || footing) {
      if (t->rowBorder) {
        plan.rule(heading ? t->heading : t->footing, 2);
      } else {
        topRule.visible = 0;
      }
    } else if (t->prevRowBorder) {
      if (!t->rowBorder) topRule = t->border[2];
    } else if (!t->rowBorder) {
      topRule.visible = 0;
    }
    if (!t->prevRowBorder && t->rowBorder) topRule = t->border[0];
    plan.rule(topRule, 0);
    if (!t->rowBorder && !t->prevRowBorder) {
      if (ColumnCount + hStraddle >= t->columns) plan.rule({0, 0, 0, leftRule.color}, 3);
      if (ColumnCount == 0) leftRule.visible = 0;
    }
    plan.rule(leftRule, 1);
  }
  const unsigned slot = unsigned(ColumnCount) % kCellSlots;
  if (ColumnCount > t->columns - 1) ColumnCount = t->columns - 1;
  plan.verStrad = e.v ? e.v : 1;
  plan.stradCol = e.v > 1 ? 1 : hStraddle;
  plan.horStrad = hStraddle;
  plan.align = cellAlign;
  plan.cellBreak = cellBreak;
  plan.black = rgbBlackIndex;
  plan.colourEdits = rgbMapEdits;
  plan.colours = rgbMax;
  gCells[slot].put(plan, [&plan] { writeCell(plan); });
  if (cellBreak) {
    NewComp = false;
    il5State &= ~uint32_t(InComponent);
    tblCellContents = false;
  }
}

// What the start of a text cell without properties, outside the table's regions,
// is made from: its place in the table and the table's format, the rules' default
// colour and the colour map. The cells of a column repeat it: the last two of
// each of a few columns are kept, those of the first row of a part apart from
// the later rows', whose start its borders tell from the first's, so that most
// cells find theirs first.
Il5RecordsMemo<FormatKey, (1 + 5 + 4 * 9 + 5) * 7, 2> gPlainCells[2 * kCellSlots];

// The rows a vertical straddle spans from the current cell: none in the rows
// from the last the scan wrote on, which most tables' rows all are.
uint8_t straddleAbove() { return RowCount < matrixRows ? entry(RowCount, ColumnCount).v : 0; }

// Whether the cell read up to its name, just opened outside the regions, is a
// text cell whose properties are none.
bool plainTextCell() {
  return Il5Is(InTextCell) && !Il5Is(SkipContent) && regionRowsLeft == 0 && ErrType == 0 && !Done &&
         IRead >= 0 && IRead < ILimit && InBuf[IRead] == '>';
}

// Opens a plain text cell: its records and the state they leave as the reading
// of its empty properties and its description leave them.
void putPlainCell() {
  clearCellProps();
  NameBuf[0] = 0;
  il5LastEnded = false;
  il5LastChar = -1;
  const TableFmt* t = CurrTblFmt;
  // The older editions' cells tell only the table's first row; the others' the
  // row's part and borders and the straddle above.
  const uint32_t place =
      il5Edition ? (RowCount != 0 || rescanned ? 3u : 1u)
                 : (Il5Is(InHeader) ? 4u : 0u) | (Il5Is(InFooter) ? 8u : 0u) | (t->rowBorder ? 16u : 0u) |
                       (t->prevRowBorder ? 32u : 0u) | uint32_t(straddleAbove()) << 8;
  static_assert(kIl5Colors < 1 << 16, "the colour map's size fits above the place");
  const FormatKey key(t, uint32_t(ColumnCount), uint32_t(RuleDefault.color), place | uint32_t(rgbMax) << 16);
  const unsigned later = il5Edition ? place >> 1 & 1 : place >> 5 & 1;
  gPlainCells[(unsigned(ColumnCount) * 2 + later) % (2 * kCellSlots)].put(key, [] {
    PutBControl(TBLCELL, 1);
    putCellDescription(false);
  });
  // As the description leaves the column of a cell past the last.
  if (!il5Edition && ColumnCount > t->columns - 1) ColumnCount = t->columns - 1;
  cellOpen = true;
  tblCellContents = false;
  il5State &= ~uint32_t(InComponent);
}

void ProcTableCell() {
  if (noTable()) return;
  if (!inReplay()) {
    ++ColumnCount;
    if (regionRowsLeft != 0) {
      // The cell opens the region's cell of its column.
      strColumn = ColumnCount;
      il5State = (il5State | InVStraddle) & ~uint32_t(SkipContent);
      replayOffset = replayLt = 0;
      replayRow = -1;
      regionStartRow = RowCount;
      regionRowsLeft = regionEndRow - RowCount;
    } else if (plainTextCell()) {
      putPlainCell();
      return;
    }
    PutBControl(TBLCELL, 1);
    cellOpen = true;
    tblCellContents = false;
  } else if (strColumn == ColumnCount + 1 && RowCount != regionStartRow && cellOpen) {
    // The cell of a later region row in the column followed: its text goes on
    // in the region's cell.
    ++ColumnCount;
    if (!tblCellContents && NewComp) Iil5StartComponent();
    if (Il5Is(InComponent)) {
      Iil5EndComponent();
    } else if (!tblCellContents) {
      PutBControl(PARSTART, 0);
      PutOut(0x0D);
      tblCellContents = true;
    }
    NewComp = false;
    il5State &= ~uint32_t(SkipContent | InComponent);
  } else {
    il5State |= SkipContent;
    ++ColumnCount;
  }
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
  // A table of no columns leaves the cell before the first: it spans none.
  for (int i = std::max(ColumnCount, 0); i < ColumnCount + hStraddle && i < kColumns; ++i)
    width += CurrTblFmt->width[i];
  CurrFrameProp.width = width;
  PutBControl(PARSTART, 0);
  NewComp = false;
  il5State |= InComponent;
  tblCellContents = true;
}

int ProcTableEnd() {
  if (!CurrTblFmt) {
    // An end with no table open is damage, not a table: the rest is read on.
    ReportLoss("A table's end stands where no table is open: it was passed over.\n");
    return 1;
  }
  if (inReplay()) {
    RowCount = regionEndRow;
    regionRowsLeft = 0;
    il5State &= ~uint32_t(InVStraddle | SkipContent);
    int result = 1;
    if (replayOffset) {
      Il5Seek(replayLt);  // the replayed command's '<'
      result = 2;
      regionRowsLeft = RowCount - regionStartRow + 1;
      RowCount = regionStartRow;
    }
    if (columnsLeft == 0) {
      if (replayOffset) {
        replayOffset = replayLt = 0;
        replayRow = -1;
        ColumnCount = strColumn++;
        return result;
      }
      closeRow();
      ++ColumnCount;
    } else {
      openStraddledCell(true);
      if (result == 2) return result;
      columnsLeft = 0;
    }
  }
  // The table ends: whatever cell is open is closed as an ordinary one.
  il5State &= ~uint32_t(InTable | InVStraddle | (skipAtStart ? 0u : uint32_t(SkipContent)));
  replayOffset = replayLt = 0;
  regionRowsLeft = 0;
  closeRow();
  PutBControl(TBLPROP, 0);
  PutBControl(TBLOBJ, 0);
  CurrPageProp.left = CurrTblFmt->savedLeft;
  PutIControl(LMARGIN, int(Iil5DoubToThous(CurrPageProp.left)));
  il5State &= ~uint32_t(InHeader | InBody | InFooter | InTextCell | InRow | InCellWithFrame);
  return 1;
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

namespace {
void endParagraphOfCell() {
  if (!tblCellContents && NewComp) Iil5StartComponent();
  if (Il5Is(InComponent)) Iil5EndComponent();
}

// The end of a cell of a region row while the region is read column by column.
void endRegionCell() {
  TableFmt* t = CurrTblFmt;
  int lastColumn = std::min<int>(t->columns, kColumns) - 1;
  if (Il5Is(SkipContent)) {
    if (RowCount == regionStartRow || hStraddle == 0 || strColumn <= ColumnCount ||
        ColumnCount + hStraddle - 1 < strColumn) {
      ColumnCount += hStraddle - 1;
    } else {
      // A skipped cell straddles across the column followed: an empty break.
      endParagraphOfCell();
      PutBControl(CELBREAK, 1);
      PutBControl(CELBREAK, 0);
      NewComp = false;
      il5State = (il5State & ~uint32_t(InComponent)) | SkipContent | InVStraddle;
      ColumnCount += hStraddle - 1;
      if (regionRowsLeft == 1 && RowCount + 1 == regionEndRow && ColumnCount >= lastColumn) {
        hStraddle = 1;
        il5State &= ~uint32_t(SkipContent | InVStraddle | InComponent);
      }
    }
    takeBackBreaks();
    return;
  }
  if (!replayOffset && strColumn < lastColumn) {
    // The next column's replay starts at the command being read.
    long at = Il5Tell();
    long lt = at;
    if (Il5Peek() != '<' && !Il5Is(InCellWithFrame)) {
      while (lt > 0) {
        Il5Seek(--lt);
        if (Il5Peek() == '<') break;
      }
    }
    Il5Seek(lt);
    if (Il5Peek() == '<') Il5Get();
    long offset = Il5Tell();
    Iil5GetName();
    if (strcmp(NameBuf, "Row") != 0 && strcmp(NameBuf, "row") != 0) {
      int c = Il5Peek();
      if (c == ',' || c == '=') Il5Get();
      Il5SkipWhite();
      offset = Il5Tell();
    }
    replayLt = lt;
    replayOffset = offset;
    replayRow = RowCount + 1;
    Il5Seek(at);
  }
  takeBackBreaks();
  int v = entry(RowCount, ColumnCount).v;
  if (RowCount + (v ? v : 1) < regionEndRow) {
    // The cell stays open: the cells below in its column are appended to it.
    il5State |= SkipContent;
    return;
  }
  endParagraphOfCell();
  PutBControl(TBLCELL, 0);
  cellOpen = false;
  NewComp = false;
  il5State &= ~uint32_t(InComponent);
  ++strColumn;
  il5State &= ~uint32_t(InVStraddle | InTextCell | InCellWithFrame);
  if (regionRowsLeft != 0 && columnsLeft != 0) {
    openStraddledCell(false);
    if (replayOffset) {
      regionRowsLeft = regionEndRow - replayRow + 1;
      RowCount = replayRow - 1;
      Il5Seek(replayOffset);
    } else {
      regionRowsLeft = RowCount - regionStartRow + 1;
      RowCount = regionStartRow;
    }
  } else if (replayOffset) {
    if (!(ColumnCount >= lastColumn && tableCommand == 26)) {
      Il5Seek(replayOffset);
      RowCount = regionStartRow;
    }
    replayOffset = replayLt = 0;
    replayRow = -1;
  }
}
}  // namespace

void EndCell() {
  if (!Il5Is(InTextCell | InCellWithFrame)) return;
  if (inReplay()) {
    endRegionCell();
    return;
  }
  if (Il5Is(SkipContent)) return;
  if (!cellOpen) {
    // The cell was read over in a region; nothing of it is open.
    il5State &= ~uint32_t(InTextCell | InCellWithFrame);
    return;
  }
  takeBackBreaks();
  if (!tblCellContents && NewComp) Iil5StartComponent();
  if (Il5Is(InComponent)) Iil5EndComponent();
  takeBackBreaks();
  PutBControl(TBLCELL, 0);
  cellOpen = false;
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

namespace {
// The table commands but the cell, which most of a table is: the cell's own way
// is left short.
[[gnu::noinline]] int otherTableCommand(int index, bool master) {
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
    case 22: {
      mRowIndex = 0;
      long at = Il5Tell();
      ProcTableStart();
      Iil5tblScanTable(at);
      return 1;
    }
    case 23:
      Iil5tblProcMRowProps();
      return 1;
    case 24:
      if (RowCount > 150 && regionRowsLeft <= 0 && !replayOffset && CurrTblFmt) rescanFromRow();
      return ProcTableRow();
    case 26:
      if (Il5Is(InMasterTable)) {
        il5State &= ~uint32_t(InTable | InMasterTable | InMasterRow);
        NewComp = false;
        return 1;
      }
      return ProcTableEnd();
    default:
      return 1;
  }
}
}  // namespace

int Iil5tblProcessTable(int index) {
  const bool master = Il5Is(InMasterTable | InMasterRow);
  tableCommand = index;
  if (index != 25) return otherTableCommand(index, master);
  EndCell();
  if (master) return 1;
  il5State |= InTextCell;
  ProcTableCell();
  return 1;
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
  gTableCommand.kept = false;
  for (auto& t : TblFList) t.reset();
  TableCount = 0;
  CurrTblFmt = nullptr;
  mRowIndex = 0;
}
