// Tables of the Dedir-format writer: a row statement "RS" at the start of each
// row and a cell-end statement "CE" after the paragraphs of each cell, with the
// cell's width, alignment, shading and borders. Cell contents are ordinary
// paragraphs.
#include <algorithm>
#include <cstring>

#include "kw4.h"
#include "tokv4.h"
#include "vif.h"
#include "vifrec.h"
#include "vdio.h"
#include "vdkit.h"


namespace {

// Border records of the table and of a cell, in this order.
enum Side { TOP = 0, LEFT = 1, BOTTOM = 2, RIGHT = 3 };

bool lastRow = false;
// The manager's property bit A2 (TBLPROP 15): the cell is locked.
constexpr uint8_t kLockedBit = 0x04;

// Line width of a border: width * 5 / 3 quantised to the widths the format draws.
int QuantiseWidth(long w) {
  long v = w * 5 / 3;
  if (v <= 0) return 0;
  if (v <= 8) return 4;
  if (v <= 19) return 14;
  if (v <= 39) return 27;
  if (v <= 64) return 54;
  if (v <= 86) return 80;
  if (v <= 104) return 94;
  return 120;
}

std::string Okw4ComposeBorder(const OmTblBorder* b, const char* keyword) {
  if (!b || b->type == 6) return std::string(keyword) + ":0:0:\"\"";
  return Kw4Format("%s:%d:%d:\"%s\"", keyword, QuantiseWidth(b->thickness), b->type == 8 ? 1 : 0,
                   Okw4ColorName(b->colour));
}

std::string Okw4ComposeShading(const OmTable& t) {
  // Pattern 0 without an extended pattern is no fill.
  if (t.shadePattern == 0 && t.shadeXPattern == 13) return {};
  int shade = Okw4ShadingNumber(t.shadePattern, t.shadeXPattern);
  if (shade == 0) return {};
  return Kw4Format("shading:%d:\"%s\":\"%s\":\"\"", shade, Okw4ColorName(t.shadeColour),
                   om.colourTable[2].name);
}

// The table's record for a side when it is present, else the cell's.
const OmTblBorder* Pick(const OmTable& t, Side side, bool useTable) {
  if (useTable && t.borders[side].type != 6) return &t.borders[side];
  return &t.cellBorders[side];
}

// A reading ahead from the row's start, past a Unicode run in progress; at its end
// the source, its end and the run are as they were.
struct RowLookAhead {
  OmLookAhead back;
  const int done = Done;
  const bool inRun = VdUnicodeIn != 0;
  RowLookAhead() {
    if (inRun) SkipUnicode();
  }
  ~RowLookAhead() {
    back.restore();
    Done = done;  // a source read to its end stays ended
    VdUnicodeIn = inRun;
  }
};

// Reads ahead: true when the table ends before another row starts. Unicode runs
// are stepped over as runs: their 16-bit characters hold zero bytes that would
// otherwise read as records (a character 8A00 looks like a row start).
bool Okw4IsTblsLast() {
  RowLookAhead ahead;
  int depth = 0;
  while (!Done && !ErrType) {
    int c = omGetIn();
    if (c < 0) break;
    if (c != 0) continue;
    if (!omReadRecord()) break;
    if (CCode1 == VDUNICOD) {
      if (VdUnicodeIn) SkipUnicode();
    } else if (CCode1 == TBLOBJ) {
      if (LControl != 0) ++depth;
      else if (depth-- == 0) break;
    } else if (CCode1 == TBLROW && LControl != 0 && depth == 0) {
      return false;
    }
  }
  return true;
}

// What stands where a row's first cell must begin: null for a cell's record, else
// the message for the text, other record or end of the source found there.
const char* RowStartFault() {
  RowLookAhead ahead;
  int c = omGetIn();
  if (c > 0) return "Error: Start of Table Row Data!!\n";
  if (c < 0 || (omReadRecord() && CCode1 != TBLCELL)) return ErrType ? nullptr : "Error: Table Cell Not Found!!\n";
  return nullptr;
}

bool InHof() { return kw.inHof; }


}  // namespace

void Tokv4::OmInitializeTbl(OmTable* table, long) {
  if (kw.textOpen || kw.paraHasText) Okw4FlushPara();
  kw.tblIndent = 0;
  kw.rowIsFirst = true;
  if (InHof()) kw.hdrMargin = kw.ftrMargin = 0;
  long width = 0;
  if (table)
    for (int i = 0; i < table->columns && i < kOmTblColumns; ++i) width += table->widths[i];
  switch (om.writtenFormat.paraAlign) {
    case 1: case 7: kw.tblJustify = "justifyRight"; break;
    case 2: kw.tblJustify = "justifyCenter"; break;
    case 3: kw.tblJustify = "justifyFull"; break;
    default:
      kw.tblJustify = "justifyLeft";
      if (om.writtenFormat.indents.leftEff > 0 && width < 5000) kw.tblIndent = om.writtenFormat.indents.leftEff;
      break;
  }
  if (InHof()) {
    bool header = kw.hofSlots < 16;
    (header ? kw.hdrTbl : kw.ftrTbl) = true;
    long& h = header ? kw.hdrHeight : kw.ftrHeight;
    if (h < 2000) h = 250;
  }
}

void Tokv4::OmStartTblRow() {
  const OmTable* t = om.table;
  if (!t) return;
  // A row opened by its row-start property, or one continuing its broken cells,
  // gets its cells from the manager; any other row's cells follow its start.
  if (!(om.modeFlags & OMM_CELL_BREAKS) && !(t->props[0] & 0x20)) {
    if (const char* fault = RowStartFault()) {
      Okw4Fail(fault);
      return;
    }
  }
  lastRow = Okw4IsTblsLast();
  kw.inTextProps = true;
  Okw4StartStmnt(KW_RS);
  Okw4AddItem(Kw4Format("leftIndent:%ld", kw.tblIndent));
  Okw4AddItem(kw.tblJustify);
  if (t->rows <= t->headerRows && t->headerRows > 0) Okw4AddItem("heading");
  if (t->rowHeight > 0) Okw4AddItem(Kw4Format("height:%d", t->rowHeight));
  if (kw.rowIsFirst) Okw4AddItem("topRowMargin:115");
  if (lastRow) Okw4AddItem("bottomRowMargin:115");
  Okw4EndStmnt();
  kw.inTextProps = false;
  if (InHof()) {
    long& h = kw.hofSlots < 16 ? kw.hdrHeight : kw.ftrHeight;
    if (h < 2000) h += t->rowHeight;
  }
}

void Tokv4::OmStartTblCell(int first) {
  const OmTable* t = om.table;
  if (!t || first != 1) return;
  // The cell's text is being written (the manager clears this at the cell's end):
  // a graphic in it is fitted to the cell.
  om.status |= OMS_IN_CELL;
  kw.tblParaStmnt = kw.paraStmnt;
  kw.paraStmnt = false;
  kw.inPara = false;
  kw.paraHasText = false;
  int col = t->currentColumn;
  int span = t->hStraddle > 1 ? static_cast<int>(t->hStraddle) : 1;
  bool reachesLast = col + span >= t->columns;
  kw.tShade = Okw4ComposeShading(*t);
  kw.tTopBdr = Okw4ComposeBorder(Pick(*t, TOP, kw.rowIsFirst), "tB");
  kw.tLeftBdr = Okw4ComposeBorder(Pick(*t, LEFT, col == 0), "lB");
  kw.tBottomBdr = Okw4ComposeBorder(Pick(*t, BOTTOM, lastRow), "bB");
  kw.tRightBdr = Okw4ComposeBorder(Pick(*t, RIGHT, reachesLast), "rB");
  kw.cellAlign = t->cellVAlign[std::clamp(col, 0, kOmTblColumns - 1)] == 5 ? 1 : 0;
  long width = 0;
  for (int i = col; i < col + span && i < t->columns && i < kOmTblColumns; ++i)
    if (i >= 0) width += t->widths[i];
  kw.cellWidth = width;
}

void Tokv4::OmEndTblCell(int first) {
  const OmTable* t = om.table;
  if (!t || first != 1) return;
  if (kw.textOpen || kw.paraHasText || kw.inPara) Okw4FlushPara();
  if (!kw.paraStmnt) {
    Okw4StartStmnt(KW_P);
    Okw4AddQuoted(Okw4StyleOf(kw.paraFmt) ? Okw4StyleOf(kw.paraFmt)->format.targetName : "kvNormal");
    Okw4EndStmnt();
  }
  kw.paraStmnt = kw.tblParaStmnt;
  Okw4EndTextStmnt();
  int span = t->hStraddle > 1 ? static_cast<int>(t->hStraddle) : 1;
  bool lastColumn = t->currentColumn + span >= t->columns;
  kw.inTextProps = true;
  Okw4StartStmnt(KW_CE);
  Okw4WriteLineEnd(1, 2);
  Okw4AddItem(Kw4Format("width:%ld", kw.cellWidth));
  if (kw.cellAlign) Okw4AddItem("center");
  if (t->props[0] & kLockedBit) Okw4AddItem("locked");
  if (lastColumn) Okw4AddItem("last");
  if (!kw.tShade.empty()) Okw4AddItem(kw.tShade);
  Okw4AddItem(kw.tLeftBdr);
  Okw4AddItem(kw.tRightBdr);
  Okw4AddItem(kw.tTopBdr);
  Okw4AddItem(kw.tBottomBdr);
  Okw4EndStmnt();
  kw.inTextProps = false;
  kw.cellAlign = 0;
  kw.cellWidth = 0;
  kw.paraStmnt = false;
}

void Tokv4::OmEndTblRow() { kw.rowIsFirst = false; }

void Tokv4::OmProcessTblEnd() {
  kw.tableEnded = true;
  int a = 0;
  if (strcmp(kw.tblJustify, "justifyRight") == 0) a = 1;
  else if (strcmp(kw.tblJustify, "justifyCenter") == 0) a = 2;
  else if (strcmp(kw.tblJustify, "justifyFull") == 0) a = 3;
  om.writtenFormat.paraAlign = om.currentFormat.paraAlign = static_cast<int16_t>(a);
}
