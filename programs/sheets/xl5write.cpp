// The Excel 5 workbook writer: the globals substream, then one worksheet substream
// per sheet of the model, in a compound file beside its CompObj and summary
// streams. Positions that are known only later (each sheet's offset in its
// BOUNDSHEET, the ROW records of a block, the INDEX of a sheet) are written as
// placeholders and filled in by seeking back; a failed seek or write ends the run
// with the system's error before the file is put in place.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "exptext.h"
#include "imputil.h"
#include "lotwrite.h"
#include "memorybytes.h"
#include "oleaccess.h"
#include "sheetexp.h"
#include "strfl.h"
#include "xl5fmt.h"
#include "xl5model.h"
#include "xlsform.h"
#include "xlsrec.h"
#include "xlstabs.h"
#include "xlswrite.h"
#include "xlt.h"

namespace expo {

namespace {

uint8_t* const B = XlsRecBuf;

constexpr uint8_t kBookClass[16] = {0x10, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

struct Xl5State {
  long fileStart = 0;
  long boundPos[XL5_SHEETS] = {};
  long indexPos = 0;
  std::vector<uint8_t> index;  // the INDEX data: 12 bytes, then one entry a block
  size_t indexNext = 12;
  long blockRowPos = 0;
  std::vector<uint16_t> dbEntries;
  long prevD = 0;
  bool newBlock = true;
  int firstCol = 702, lastCol = 0;
  bool notePending = true, firstSheet = true;
  int line = 0;  // the dump line of the cell being written
};
Xl5State W;

[[noreturn]] void failed() { TargetFailed(errno); }

long tell() {
  const long at = TellOle(xlsStream);
  if (at < 0) failed();
  return at;
}

void seekTo(long position) {
  errno = 0;
  if (SeekOle(xlsStream, position, 0) < 0) failed();
}

void seekEnd() {
  errno = 0;
  if (SeekOle(xlsStream, 0, 2) < 0) failed();
}

void put16(uint8_t*& at, int v) {
  WriteINTELShort(at, v);
  at += 2;
}

int putName(uint8_t* at, const std::string& text) {
  const size_t n = std::min(text.size(), size_t(255));
  at[0] = uint8_t(n);
  std::memcpy(at + 1, text.data(), n);
  return 1 + int(n);
}

void smallStream(OleHandle* book, const char* name, const uint8_t* data, int n, const char* report) {
  OleHandle* h = CreateOleStream(book, name);
  const int got = h ? WriteOle(h, uint32_t(n), data) : 0;
  if (got != n) std::printf("Only %d bytes written to %s\n", got < 0 ? 0 : got, report);
  if (h) CloseStream(h);
}

// The workbook's bytes: the compound file is made in memory and put in the
// target's place whole, as every target is, so that a full disk leaves the target
// as it was and is told of. The kit's own file output cannot tell of a short write.
MemoryBytes bookBytes;

HRESULT createInMemory(const char16_t*, uint32_t mode, uint32_t, IStorage** out) {
  bookBytes.data.clear();
  return StgCreateDocfileOnILockBytes(&bookBytes, mode, 0, out);
}

OleHandle* xlsOpenFile(const char* path) {
  ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT] = {};
  table[15].func = reinterpret_cast<OleGenericFunc>(&StgOpenStorage);
  table[16].func = reinterpret_cast<OleGenericFunc>(&createInMemory);
  table[17].func = reinterpret_cast<OleGenericFunc>(&WidenLatin1);
  LoadOleExportFuncsC(table);
  CLSID id;
  std::memcpy(id.bytes, kBookClass, 16);
  OleHandle* book = CreateOle(path, "Book", &id);
  if (!book) return nullptr;
  uint8_t comp[94] = {0x01, 0x00, 0xFE, 0xFF, 0x03, 0x0A, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  std::memcpy(comp + 12, kBookClass, 16);
  uint8_t* p = comp + 28;
  for (const char* text : {"Microsoft Excel 5.0 Worksheet", "Biff5", "Excel.Sheet.5"}) {
    const uint32_t n = uint32_t(std::strlen(text) + 1);
    WriteINTELLong(p, n);
    std::memcpy(p + 4, text, n);
    p += 4 + n;
  }
  std::memset(p, 0, 4);
  smallStream(book, "\x01" "CompObj", comp, 94, "CompObjStream");
  const uint8_t fmtid[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                             0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
  uint8_t summary[56] = {0xFE, 0xFF, 0x00, 0x00, 0x03, 0x0A, 0x00, 0x00};
  std::memcpy(summary + 8, fmtid, 16);
  WriteINTELLong(summary + 24, 1);
  std::memcpy(summary + 28, fmtid, 16);
  WriteINTELLong(summary + 44, 48);
  WriteINTELLong(summary + 48, 8);
  WriteINTELLong(summary + 52, 0);
  smallStream(book, "\x05" "SummaryInformation", summary, 56, "SummaryInformationStream");
  return book;
}

void bof(int type) {
  WriteINTELShort(B, 0x0500);
  WriteINTELShort(B + 2, type);
  WriteINTELShort(B + 4, 0x096C);
  WriteINTELShort(B + 6, 0x07C9);
  WriteXLSRec(XR_BOF5, B, 8);
}

void externSheet(const std::string& name, int type) {
  const size_t n = std::min(name.size(), size_t(254));
  B[0] = uint8_t(n);
  B[1] = uint8_t(type);
  std::memcpy(B + 2, name.data(), n);
  WriteXLSRec(XR_EXTERNSHEET, B, 2 + int(n));
}

std::string sheetName(int sheet) {
  const char* name = GetSheetName(sheet);
  return name ? name : "Sheet" + std::to_string(sheet + 1);
}

// The table of external sheets: every sheet of the workbook, the first one last.
// A 3-D reference names its sheets by their numbers in the workbook and its first
// sheet by its place in the table; Gnumeric takes the last sheet's number as a
// place in the table counted from 1, which this order makes the same sheet.
std::vector<int> bookSheets() {
  std::vector<int> sheets;
  for (int v = 0; v < XL5_SHEETS && sheets.size() < 255; ++v)
    if (SSEXP.views[v]) sheets.push_back(v);
  if (!sheets.empty()) std::rotate(sheets.begin(), sheets.begin() + 1, sheets.end());
  return sheets;
}

void nameRecord(const Xl5NamedRange& n, const std::vector<int>& sheets) {
  RangeRecord r = n.range;
  for (RangeCorner* c : {&r.first, &r.last})
    if (c->sheet < 0) c->sheet = 0;
  uint8_t tokens[32];
  XlsCurrentSheet = 0;
  XlsRefSheets = &sheets;
  const bool cell = r.first.col == r.last.col && r.first.row == r.last.row && r.first.sheet == r.last.sheet;
  const int t = XLSOpCode(tokens, cell ? OPD_CELL : OPD_RANGE, r, 0, nullptr);
  const size_t len = std::min(n.name.size(), size_t(255));
  std::memset(B, 0, 14);
  B[3] = uint8_t(len);
  WriteINTELShort(B + 4, t);
  std::memcpy(B + 14, n.name.data(), len);
  std::memcpy(B + 14 + len, tokens, size_t(t));
  WriteXLSRec(XR_NAME5, B, 14 + int(len) + t);
}

void globals() {
  W.fileStart = tell();
  bof(0x0005);
  XlsCodePage(1252);
  XlsShortRec(XR_FNGROUPCOUNT, 14);
  XlsWindowProtect(0);
  XlsProtect(0);
  XlsPassword(0, 0);
  uint8_t* p = B;
  for (int v : {120, 90, 9375, 4965, 0x0038, 0, 0, 1, 600}) put16(p, v);
  WriteXLSRec(XR_WINDOW1_5, B, 18);
  XlsBackup(0);
  XlsHideObj(0);
  Xls1904(0);
  XlsPrecision(1);
  XlsShortRec(XR_BOOKBOOL, 0);
  const std::vector<int> sheets = SSEXP.names.empty() ? std::vector<int>{} : bookSheets();
  if (!sheets.empty()) {
    XlsShortRec(XR_EXTERNCOUNT, int(sheets.size()));
    for (int s : sheets) externSheet(sheetName(s), 3);
  }
  for (const Xl5NamedRange& n : SSEXP.names) nameRecord(n, sheets);
  XlsRefSheets = nullptr;
  Xl5Doc.typefaces = SSEXP.typefaces;
  Xl5Doc.defaultFontSize = SSEXP.defaultFontSize > 0 ? SSEXP.defaultFontSize : 10;
  Xl5Doc.textAlign = SSEXP.defaultTextAlign;
  Xl5Doc.numberAlign = SSEXP.defaultNumberAlign;
  Xls5Write_FontList();
  Xls5Write_FormatList();
  Xls5Write_XFormatList();
  Xls5Write_Styles();
  for (int v = 0; v < XL5_SHEETS; ++v) {
    const ExpView* view = SSEXP.views[v].get();
    if (!view) continue;
    W.boundPos[v] = tell() + 4;
    std::memset(B, 0, 6);
    WriteXLSRec(XR_BOUNDSHEET, B, 6 + putName(B + 6, view->name));
  }
  XlsEOF();
}

void externals(int sheet, const ExpView& view) {
  const SheetRef& ref = SSEXP.sheetRefs[sheet];
  const bool addins = !ref.addinFuncs.empty();
  const int total = int(ref.refSheets.size()) + (addins ? 1 : 0);
  if (total == 0) return;
  XlsShortRec(XR_EXTERNCOUNT, total);
  for (int s : ref.refSheets) {
    const char* name = GetSheetName(s);
    externSheet(name ? name : view.name, s == sheet ? 2 : 3);
  }
  if (!addins) return;
  B[0] = 0x01;
  B[1] = 0x3A;
  WriteXLSRec(XR_EXTERNSHEET, B, 2);
  for (int f : ref.addinFuncs) {
    std::string name = XlsAddInFn[f];
    force_upper_str(name.data());
    std::memset(B, 0, 6);
    const int at = 6 + putName(B + 6, name);
    WriteINTELShort(B + at, 2);
    B[at + 2] = 0x1C;
    B[at + 3] = 0x17;
    WriteXLSRec(XR_EXTERNNAME, B, at + 4);
  }
}

void nonCellRecords(int sheet, const ExpView& view, int blocks) {
  // This sheet's offset goes into its BOUNDSHEET.
  const long here = tell();
  seekTo(W.boundPos[sheet]);
  uint8_t at[4];
  WriteINTELLong(at, uint32_t(here - W.fileStart));
  errno = 0;
  if (WriteOle(xlsStream, 4, at) != 4) failed();
  seekEnd();
  bof(0x0010);
  W.indexPos = tell();
  W.index.assign(12 + 4 * size_t(blocks), 0);
  W.indexNext = 12;
  WriteXLSRec(XR_INDEX5, W.index.data(), int(W.index.size()));
  XlsCalcMode(1);
  XlsCalcCount(100);
  XlsRefMode(1);
  XlsIteration(0);
  uint8_t delta[8];
  Write8ByteIeee(delta, 0.001);
  XlsDelta(delta);
  XlsProtect(SSEXP.protectionUsed ? 1 : 0);
  XlsSaveRecalc(1);
  XlsPrintHeaders(0);
  XlsPrintGridLines(SSEXP.printFlags & 2 ? -1 : 0);
  XlsGridSet(0);
  std::memset(B, 0, 8);
  WriteXLSRec(XR_GUTS, B, 8);
  XlsDefaultRowHeight(view.defRowHeight > 0 ? view.defRowHeight : 12);
  XlsCountry(1, 1);
  XlsWSBool(0xC1, SSEXP.printFlags & 4 ? 0x01 : 0x04);
  XlsHeader(SSEXP.header.c_str());
  XlsFooter(SSEXP.footer.c_str());
  XlsHCenter(0);
  XlsVCenter(0);
  if (SSEXP.leftMargin > 0) XlsLeftMargin(SSEXP.leftMargin / 1000.0);
  if (SSEXP.rightMargin > 0) XlsRightMargin(SSEXP.rightMargin / 1000.0);
  if (SSEXP.topMargin > 0) XlsTopMargin(SSEXP.topMargin / 1000.0);
  if (SSEXP.bottomMargin > 0) XlsBottomMargin(SSEXP.bottomMargin / 1000.0);
  {
    const bool fit = SSEXP.printFlags & 4;
    uint8_t* p = B;
    for (int v : {0, 0, 0x0100, fit ? SSEXP.fitWide : 0, fit ? SSEXP.fitTall : 0,
                  0x0400 + (SSEXP.printFlags & 1 ? 0 : 0x02), 0, 0x6400})
      put16(p, v);
    Write8ByteIeee(p, 0.0);
    Write8ByteIeee(p + 8, 0.0);
    WriteINTELShort(p + 16, 0);
    WriteXLSRec(XR_SETUP5, B, 34);
  }
  externals(sheet, view);
  WriteINTELLong(W.index.data() + 8, uint32_t(tell()));
  XlsDefaultColWidth(view.defColWidth > 0 ? view.defColWidth : 8);
  for (int c = 0; c < XL5_COLS; ++c) {
    const uint32_t word = uint32_t(view.colWords[size_t(c)]);
    const int width = int(word & 0xFFFFFF);
    if ((word & 0xF0000000u) && width >= 1 && width <= 255) XlsColInfo(c, c, width * 256, 15, 0);
    // A column the view leaves out of its visible ones is hidden.
    if (!(word & 0xF0000000u) && view.listsVisibleColumns)
      XlsColInfo(c, c, (width >= 1 && width <= 255 ? width : view.defColWidth > 0 ? view.defColWidth : 8) * 256, 15,
                 0x0001);
  }
}

void dbcell() {
  const long pos = tell();
  if (W.indexNext + 4 <= W.index.size()) WriteINTELLong(W.index.data() + W.indexNext, uint32_t(pos - W.fileStart));
  W.indexNext += 4;
  uint8_t* p = B;
  WriteINTELLong(p, uint32_t(pos - W.blockRowPos));
  p += 4;
  for (uint16_t e : W.dbEntries) put16(p, e);
  WriteXLSRec(XR_DBCELL, B, int(p - B));
  W.dbEntries.clear();
  W.newBlock = true;
}

void rowFirstRecord() {
  if (W.newBlock) {
    W.newBlock = false;
    W.prevD = 0;
  }
  const long d = tell() - W.blockRowPos - 20;
  W.dbEntries.push_back(uint16_t(d - W.prevD));
  W.prevD = d;
}

bool hiddenRow(const ExpView& v, int row) {
  for (const auto& r : v.visibleRows)
    if (row >= r.first && row <= r.second) return false;
  return true;
}

int rowTwips(const ExpView& v, int row) {
  int h = v.rowHeight(row);
  if (h == 0) h = v.defRowHeight;
  const float points = h < 1 ? 12.0f : 1.4f * float(h);
  return int(points * 20);
}

void cellsForRow(int sheet, const ExpView& view, const ExpRow& row, int indexInBlock) {
  bool first = true;
  auto record = [&] {
    if (first) rowFirstRecord();
    first = false;
  };
  for (const ExpCell& c : row.cells) {
    LotRowOffset = LotColOffset = LotSheetOffset = 0;
    W.line = c.line;
    if (W.notePending) {
      W.notePending = false;
      if (!SSEXP.notExported.empty()) Xls5Write_Note(0, 0, SSEXP.notExported);
    }
    const int xf = GetXFIdxFromSPIdx(c.style);
    const double value = c.hasValue ? std::strtod(c.value.c_str(), nullptr) : 0.0;
    const char* formula = c.formula.c_str();
    // A formula's last value of text or an error is kept as such: the record's
    // result kind 2 with a STRING after it, or the error's code.
    const char* text = c.textResult ? c.value.c_str() : nullptr;
    const int error = c.hasValue ? std::max(XlsResultErrorCode(c.value, true), XlsResultErrorCode(c.value, false)) : 0;
    const int result = c.textResult ? 2 : error ? error : c.booleanResult && c.hasValue ? 1 : 0;
    // A value written without its formula, of its kind: a text, a logical, a number.
    auto keptValue = [&] {
      if (text) Xls5Write_Label(row.row, c.col, xf, c.value);
      else if (c.booleanResult) XlsBoolErr(row.row, c.col, xf, value != 0);
      else XlsNumber(row.row, c.col, xf, value);
    };
    // A cell inside an array formula whose anchor came before points at the anchor
    // with its value.
    const XlsArrayEntry* member =
        c.kind == XC_NUMBER || c.kind == XC_LABEL ? XLSCellIsInArray(row.row, c.col) : nullptr;
    if (member && c.hasValue && (member->row != row.row || member->col != c.col)) {
      record();
      uint8_t t[5] = {0x01, 0, 0, uint8_t(member->col), 0};
      WriteINTELShort(t + 1, member->row);
      XlsFormula(row.row, c.col, xf, c.kind == XC_LABEL ? 0.0 : value, 5, t, c.kind == XC_LABEL ? 2 : 0, true);
      if (c.kind == XC_LABEL) XlsString(c.value.c_str());
      continue;
    }
    switch (c.kind) {
      case XC_NUMBER:
        record();
        if (c.hasValue) keptValue();
        else XlsBlank(row.row, c.col, xf);
        break;
      case XC_LABEL:
        record();
        Xls5Write_Label(row.row, c.col, xf, c.value);
        break;
      case XC_FORMULA:
      case XC_FORMULA_TEXT:
        record();
        KvToXLSFormula(row.row, c.col, formula, text ? 0.0 : value, xf, text, nullptr, result, false, 0, 0);
        break;
      case XC_ARRAY: {
        record();
        RangeRecord range{};
        if (filtPrsRange(c.arrayRange.c_str(), &range) || filtPrsCell(c.arrayRange.c_str(), &range)) {
          if (range.last.row < range.first.row) range.last = range.first;
          KvToXLSFormula(row.row, c.col, formula, text ? 0.0 : value, xf, text, &range, result, false, 0, 0);
        } else {
          keptValue();
        }
        break;
      }
      case XC_SHARED: {
        record();
        const ShForm* s = GetShForm(std::atoi(formula));
        if (!s) {
          // Never registered: the cell keeps its value.
          keptValue();
          break;
        }
        LotRowOffset = row.row - s->row;
        LotColOffset = c.col - s->col;
        LotSheetOffset = sheet - s->sheet;
        KvToXLSFormula(row.row, c.col, s->text.c_str(), text ? 0.0 : value, xf, text, nullptr, result, true, s->row,
                       s->col);
        break;
      }
      default:
        record();
        XlsBlank(row.row, c.col, xf);
    }
  }
  LotRowOffset = LotColOffset = LotSheetOffset = 0;
  const long end = tell();
  seekTo(W.blockRowPos + long(indexInBlock) * 20);
  uint8_t* p = B;
  put16(p, row.row);
  put16(p, row.cells.empty() ? 0 : row.cells.front().col);
  put16(p, row.cells.empty() ? 0 : row.cells.back().col + 1);
  put16(p, rowTwips(view, row.row));
  put16(p, 0);
  put16(p, 0);
  put16(p, 0x0040 | (hiddenRow(view, row.row) ? 0x0020 : 0));
  put16(p, 0);
  WriteXLSRec(XR_ROW, B, 16);
  seekTo(end);
}

void paneAndSelections(const SheetRef& ref) {
  const int r = ref.titleRows, c = ref.titleCols;
  auto pane = [](int x, int y, int top, int left, int active) {
    uint8_t* p = B;
    for (int v : {x, y, top, left, active}) put16(p, v & 0xFF);
    WriteXLSRec(XR_PANE, B, 10);
  };
  auto selection = [](int which) {
    std::memset(B, 0, 15);
    B[0] = uint8_t(which);
    WriteINTELShort(B + 7, 1);
    WriteXLSRec(XR_SELECTION, B, 15);
  };
  if (r == 0 && c == 0) return selection(3);
  if (r > 0 && c > 0) {
    pane(c, r, r, c, 0);
    for (int which : {3, 2, 1, 0}) selection(which);
  } else if (r > 0) {
    pane(0, r, r, 0, 2);
    selection(3);
    selection(2);
  } else {
    pane(c, 0, 0, c, 1);
    selection(3);
    selection(1);
  }
}

void sheetSubstream(int sheet, ExpView& view) {
  const int rows = view.rowCount;
  const int blocks = (rows + 31) / 32;
  const int lastBlockRows = rows - 32 * (blocks - 1);
  W.firstCol = 702;
  W.lastCol = 0;
  SheetRef& ref = SSEXP.sheetRefs[sheet];
  if (!ref.refSheets.empty()) ref.refSheets = bookSheets();
  std::sort(ref.addinFuncs.begin(), ref.addinFuncs.end());
  XlsCurrentSheet = sheet;
  XlsRefSheets = &ref.refSheets;
  XlsSheetAddIns = &ref.addinFuncs;
  nonCellRecords(sheet, view, blocks);
  // Readers take DIMENSIONS as the start of the cell table: it goes before the
  // rows, with the columns the cells will use.
  for (const ExpRow& r : view.rows)
    for (const ExpCell& c : r.cells) {
      W.firstCol = std::min(W.firstCol, c.col);
      W.lastCol = std::max(W.lastCol, c.col);
    }
  const int firstRow = view.rows.empty() ? 0 : view.rows.front().row;
  const int lastRow1 = view.rows.empty() ? 0 : view.rows.back().row + 1;
  if (W.lastCol < W.firstCol) XlsDimensions(firstRow, lastRow1, 0, 256);
  else XlsDimensions(firstRow, lastRow1, W.firstCol, W.lastCol + 1);
  W.dbEntries.clear();
  W.newBlock = true;
  XlsW.arrays.clear();  // the array formulas of this sheet
  for (size_t i = 0; i < view.rows.size(); ++i) {
    if (i % 32 == 0) {
      if (i > 0) dbcell();
      const int block = int(i / 32);
      const int count = block == blocks - 1 ? lastBlockRows : 32;
      W.blockRowPos = tell();
      std::memset(B, 0, 16);
      for (int k = 0; k < count; ++k) WriteXLSRec(XR_ROW, B, 16);
    }
    cellsForRow(sheet, view, view.rows[i], int(i % 32));
  }
  if (!view.rows.empty()) dbcell();
  const long end = tell();
  seekTo(W.indexPos);
  WriteINTELShort(W.index.data() + 4, firstRow);
  WriteINTELShort(W.index.data() + 6, lastRow1);
  WriteXLSRec(XR_INDEX5, W.index.data(), int(W.index.size()));
  seekTo(end);
  uint8_t* p = B;
  for (int v : {W.firstSheet ? 0x06BE : 0x00BE, 0, 0}) put16(p, v);
  WriteINTELLong(p, 0);
  WriteXLSRec(XR_WINDOW2, B, 10);
  W.firstSheet = false;
  WriteINTELShort(B, 7);
  WriteINTELShort(B + 2, 10);
  WriteXLSRec(XR_SCL, B, 4);
  paneAndSelections(ref);
  XlsEOF();
  XlsRefSheets = nullptr;
  XlsSheetAddIns = nullptr;
}

}  // namespace

void Xls5Write_Note(int row, int col, const std::string& text) {
  // A record holds 2,048 characters of a note; the rest follows in records of row
  // 0xFFFF, each with the length of its own part, the first with the whole length.
  constexpr size_t kNotePart = 2048;
  const size_t total = std::min(text.size(), size_t(0xFFFF));
  size_t at = 0;
  do {
    const size_t n = std::min(total - at, kNotePart);
    WriteINTELShort(B, at == 0 ? row : 0xFFFF);
    WriteINTELShort(B + 2, at == 0 ? col : 0);
    WriteINTELShort(B + 4, int(at == 0 ? total : n));
    std::memcpy(B + 6, text.data() + at, n);
    WriteXLSRec(XR_NOTE, B, 6 + int(n));
    at += n;
  } while (at < total);
}

int Xls5CurrentLine() { return W.line; }

void Xls5Write_Label(int row, int col, int xf, const std::string& text) {
  const std::string* shown = &text;
  static const std::string warning = "WARNING: # of char's exceeded Excel's limit of 255. Imported text is in NOTE.";
  if (text.size() > 255) {
    Xls5Write_Note(row, col, text);
    shown = &warning;
    char message[400];
    std::snprintf(message, sizeof message, QuickGetStr(28697), int(std::min(text.size(), size_t(0xFFFF))));
    Ermsg(message, W.line, row + 1, col + 1);
  }
  WriteINTELShort(B, row);
  WriteINTELShort(B + 2, col);
  WriteINTELShort(B + 4, xf);
  WriteINTELShort(B + 6, int(shown->size()));
  std::memcpy(B + 8, shown->data(), shown->size());
  WriteXLSRec(XR_LABEL, B, 8 + int(shown->size()));
}

int XL5Export(const char* target) {
  W = Xl5State{};
  // The formula encoder finds names in the shared list, in the workbook's order.
  NamedRanges.clear();
  for (const Xl5NamedRange& n : SSEXP.names) AddToNameList(n.name.c_str(), n.range);
  xlsExcel5 = true;
  NameTarget(target);
  xlsStream = xlsOpenFile(target);
  if (!xlsStream) EXIT_Errno(28678, nullptr);
  globals();
  for (int v = 0; v < XL5_SHEETS; ++v)
    if (SSEXP.views[v]) sheetSubstream(v, *SSEXP.views[v]);
  errno = 0;
  OleHandle* book = xlsStream;
  xlsStream = nullptr;
  xlsExcel5 = false;
  if (CloseStream(book) != 1) failed();
  // The book goes out as every target does, with the error file when there is one.
  FILE* out = OpenTarget(target);
  errno = 0;
  const bool written = std::fwrite(bookBytes.data.data(), 1, bookBytes.data.size(), out) == bookBytes.data.size();
  bookBytes.data = {};
  if (!written) {
    const int err = errno;
    DropTarget(out);
    TargetFailed(err);
  }
  CloseTarget(out);
  return 0;
}

}  // namespace expo
