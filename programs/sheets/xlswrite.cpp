// The BIFF3 and BIFF4 worksheet writer. Formats, fonts and XFs are kept distinct;
// the first pass queues each cell's XF, the second writes the cells with them.
#include "xlswrite.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "lotwrite.h"
#include "sheetexp.h"
#include "xl5fmt.h"
#include "xlscolour.h"
#include "xlsform.h"
#include "xlsrec.h"
#include "xlstabs.h"

namespace expo {

// Builds the worksheet from lists gathered in XlsW. XlsBOF opens the target and KvToXLSInit seeds
// the lists with the built-in formats and XFs. KvToXLSXFStyle then adds each cell's font, format
// and XF, and the index it returns goes into the queue. XlsWriteNonCellInfo writes the finished
// lists, so it must run after the last style is added and before the first cell. Cell records are
// then appended, while XlsRowBlock and KvToXLSRow share blockPos and prevFirstCell to reserve and
// later fill the ROW records.
XlsWriterState XlsW;

namespace {

// One scratch buffer serves the records laid out here, so each must go out through WriteXLSRec
// before the next is built.
uint8_t* const B = XlsRecBuf;

const char* const BuiltinTexts[27] = {
    "General", "0", "0.00", "#,##0", "#,##0.00", "#,##0_);(#,##0)", "#,##0_);[Red](#,##0)",
    "#,##0.00_);(#,##0.00)", "#,##0.00_);[Red](#,##0.00)", "$#,##0_);($#,##0)", "$#,##0_);[Red]($#,##0)",
    "$#,##0.00_);($#,##0.00)", "$#,##0.00_);[Red]($#,##0.00)", "0%", "0.00%", "0.00E+00", "# ?/?", "# ?\?/?\?",
    "m/d/yy", "d-mmm-yy", "d-mmm", "mmm-yy", "h:mm AM/PM", "h:mm:ss AM/PM", "h:mm", "h:mm:ss", "m/d/yy h:mm"};
const int FontPoints[9] = {14, 6, 8, 10, 12, 14, 18, 24, 36};
const uint8_t FillMap[21] = {0, 0, 18, 17, 17, 4, 15, 10, 1, 12, 11, 15, 14, 13, 9, 10, 16, 16, 15, 15, 0};
const uint8_t LineStyles[6] = {0, 1, 2, 5, 3, 6};

// Takes the reason from errno, so call it before anything else can change errno.
[[noreturn]] void failed() { TargetFailed(errno); }

void seekTo(long position, int whence) {
  if (!xlsFP || std::fseek(xlsFP, position, whence) != 0) failed();
}

// Unpacks the attribute word: style flags, a size code in bits 19 to 23 and a typeface index in
// the top byte. Size code 3 means 10 points, stored as 200 twentieths of a point; codes above 8
// give 12 points. A missing or empty typeface falls back to Arial.
XlsFontEntry fontOf(uint32_t a, int colour, const ExportLoop& loop) {
  XlsFontEntry f;
  f.options = (a & SS_bold_on ? 1 : 0) | (a & SS_italic_on ? 2 : 0) | (a & SS_under_bits ? 4 : 0);
  const size_t size = (a >> 19) & 0x1F;
  f.height = size < 9 ? FontPoints[size] * 20 : 240;
  f.colour = colour < 0 ? 0x7FFF : KvToXLSColor(colour, loop.colours);
  const size_t face = a >> 24;
  f.face = face < loop.typefaces.size() && !loop.typefaces[face].empty() ? loop.typefaces[face] : "Arial";
  return f;
}

int fillColour(int index, int above, const ExportLoop& loop) {
  return index > 253 ? above : KvToXLSColor(index, loop.colours);
}

// Packs two lines into one word, a in the low byte and b in the high one, each with the style in
// three bits and the colour in the five above. Style 3 with colour 8 gives 5 + 64 = 69. An absent
// line drops its colour, so XFs that differ only there still compare equal.
uint16_t borderWord(const BorderLine& a, const BorderLine& b, const ExportLoop& loop) {
  auto part = [&](const BorderLine& l) {
    const int style = l.style < 6 ? LineStyles[l.style] : 0;
    return style | (style ? (KvToXLSColor(l.color, loop.colours) & 0x1F) << 3 : 0);
  };
  return uint16_t(part(a) | part(b) << 8);
}

void fontRecord(const XlsFontEntry& f) { XlsFont(f.height, f.options, f.colour, f.face.c_str()); }

void nameDefinition(const NamedRange& n) {
  RangeRecord r = n.range;
  r.first.sheet = r.last.sheet = -1;
  const bool cell = r.first.col == r.last.col && r.first.row == r.last.row;
  uint8_t tokens[16];
  // XlsAreaClass is global and steers the encoding of references, so it is put back for the
  // formulas that follow.
  const int saved = XlsAreaClass;
  XlsAreaClass = 0;
  const int t = XLSOpCode(tokens, cell ? OPD_CELL : OPD_RANGE, r, 0, nullptr);
  XlsAreaClass = saved;
  XlsName(0, 0, 0, n.name.c_str(), t, tokens);
}

// Writes one COLINFO for each run of columns alike in width and visibility. Bit 15 of a width
// marks a visible column, so columns missing from VisCols come out hidden.
void colInfoRuns(const ExportLoop& loop) {
  const int def = loop.DefColW[0] > 0 ? loop.DefColW[0] : 9;
  int widths[256];
  std::fill(widths, widths + 256, def);
  for (const ColWidth& w : loop.ColWids[0])
    if (w.column >= 0 && w.column < 256) widths[w.column] = w.width & 0x7FFF;
  for (int c : loop.VisCols[0])
    if (c >= 0 && c < 256) widths[c] |= 0x8000;
  auto run = [&](int first, int last) {
    const int w = widths[first];
    // Visible columns of default width need no record, except in the run that reaches column 255.
    // With default 9 and columns 0 to 2 at 12, the runs 0-2 and 3-255 are both written.
    if (last < 255 && w == (def | 0x8000)) return;
    XlsColInfo(first, last, (w & 0x7FFF) * 256, 0, w & 0x8000 ? 0 : 1);
  };
  int start = 0;
  for (int c = 1; c < 256; ++c)
    if (widths[c] != widths[c - 1]) {
      run(start, c - 1);
      start = c;
    }
  run(start, 255);
}

}  // namespace

// XLSRev4 must be set before this call: it picks the BOF here and the layout of the formats and
// XFs later.
void XlsBOF(const char* path) {
  xlsExcel5 = false;
  xlsFP = OpenTarget(path);
  WriteINTELShort(B, 0);
  WriteINTELShort(B + 2, 0x0010);
  WriteINTELShort(B + 4, 0);
  WriteXLSRec(XLSRev4 ? XR_BOF4 : XR_BOF3, B, 6);
}

void KvToXLSInit() {
  // Drops all of an earlier run, alignments and queue included, so KvToXLSSymbols and XlsPass1Init
  // must come afterwards.
  XlsW = XlsWriterState{};
  XlsW.formats.assign(BuiltinTexts, BuiltinTexts + 27);
  for (int i = 0; i < 27; ++i) {
    XlsXFEntry x;
    x.format = i;
    if (XLSRev4) {
      x.protection = i == 0 ? 0x0005 : 0xFC05;
      x.align = 0x0020;
    } else {
      x.protection = i == 0 ? 0x00F5 : 0xF4F5;
    }
    x.pattern = 0xCE00;
    XlsW.xfs.push_back(x);
  }
}

void KvToXLSSymbols(int textAlign, int numberAlign) {
  XlsW.textAlign = KvToXLSAlign(textAlign);
  XlsW.numberAlign = KvToXLSAlign(numberAlign);
}

// Turns XF 0 into the sheet's default format, so KvToXLSInit must have created it. Only the three
// alignment bits are replaced: 0x0020 with alignment 1 becomes 0x0021.
void XlsPass1Init(int defaultNumberStyle, int defaultLabelStyle) {
  XlsDefNumStyle = defaultNumberStyle;
  XlsW.defaultNumberStyle = defaultNumberStyle;
  XlsW.xfs[0].format = AddIfUnique(XlsW.formats, KvToXLSFormatString(defaultNumberStyle));
  XlsW.xfs[0].align = uint16_t((XlsW.xfs[0].align & ~7) | KvToXLSAlign(defaultLabelStyle & 0x70));
}

// Returns the index of an equal XF if there is one, otherwise of a new one at the end of the list.
int KvToXLSXFStyle(const ExpStyle& s, bool prot, const ExportLoop& loop) {
  XlsXFEntry x;
  const int code = s.style < 0 ? loop.defaultNumberStyle : s.style;
  x.format = AddIfUnique(XlsW.formats, KvToXLSFormatString(code));
  uint32_t attrs = s.attrs;
  int colour = s.fontColor;
  // The defaults apply only when the cell sets neither attributes nor colour; a cell with just a
  // colour keeps attribute word 0.
  if (attrs == 0 && colour < 0) attrs = loop.defaultAttrs, colour = loop.defaultColour;
  // Five fonts are written ahead of the list, the default and its four variants, so list position
  // 0 is font 5.
  x.font = AddIfUnique(XlsW.fonts, fontOf(attrs, colour, loop)) + 5;
  int align = KvToXLSAlign(s.align < 0 ? 0 : s.align);
  // A cell without an alignment of its own takes the one for numbers or for text, by its style
  // code.
  if (align == 0) align = code < 0xF00 ? XlsW.numberAlign : XlsW.textAlign;
  if (s.flags == 1) align += 8;
  x.align = uint16_t(align);
  if (s.shading[0] == 0) {
    x.pattern = 0xCE00;
  } else {
    const int p = s.shading[0] < 21 ? FillMap[s.shading[0]] : 0;
    // The fill goes in the low six bits, the foreground from bit 6 and the background from bit 11.
    // Shading kind 2 with both colour indices above 253 gives 18 + 64 + 0 = 82.
    x.pattern = uint16_t(p + (fillColour(s.shading[1], 1, loop) << 6) + (fillColour(s.shading[2], 0, loop) << 11));
  }
  x.border1 = borderWord(s.borders[0], s.borders[2], loop);
  x.border2 = borderWord(s.borders[1], s.borders[3], loop);
  x.protection = uint16_t(0xFC00 | (prot ? 1 : 0));
  return AddIfUnique(XlsW.xfs, x);
}

void XLSAddToIXFEQueue(int index) { XlsW.xfQueue.push_back(uint16_t(index)); }

// Call it once for each queued cell, in first-pass order; one call too many or too few shifts the
// formats of the cells after it. An exhausted queue gives XF 0, the default format.
int XLSGetFromIXFEQueue() {
  return XlsW.queueRead < XlsW.xfQueue.size() ? XlsW.xfQueue[XlsW.queueRead++] : 0;
}

bool XlsXFIsBoolean(int xf) {
  return xf >= 0 && size_t(xf) < XlsW.xfs.size() && XlsW.formats[size_t(XlsW.xfs[size_t(xf)].format)] == "B";
}

void XlsWriteNonCellInfo(const ExportLoop& loop) {
  XlsCodePage(1252);
  XlsCalcCount(100);
  XlsCalcMode(loop.calcMode);
  XlsPrecision(1);
  XlsRefMode(1);
  uint8_t delta[8];
  Write8ByteIeee(delta, 0.001);
  XlsDelta(delta);
  XlsIteration(0);
  Xls1904(0);
  XlsPrintHeaders(0);
  XlsPrintGridLines(1);
  XlsSaveRecalc(1);
  XlsGridSet(0);
  std::memset(B, 0, 8);
  WriteXLSRec(XR_GUTS, B, 8);
  XlsDefaultRowHeight(14);
  XlsCountry(1, 1);
  XlsHideObj(0);
  XlsWSBool(0xC1, 0x04);
  const XlsFontEntry def = fontOf(loop.defaultAttrs, -1, loop);
  XlsFont(def.height, def.options, 0x7FFF, def.face.c_str());
  // These variants take font positions 1 to 4; adding or dropping one would break the + 5 in
  // KvToXLSXFStyle.
  for (int flags : {1, 2, 3, 0}) XlsFont(def.height, flags, 0x7FFF, def.face.c_str());
  for (const XlsFontEntry& f : XlsW.fonts) fontRecord(f);
  XlsHeader("&F");
  XlsFooter("Page &P");
  XlsHCenter(0);
  XlsVCenter(0);
  // Margins are held in thousandths, so 750 is written as 0.75; -1 means not set and leaves the
  // record out.
  if (loop.leftMargin != -1) XlsLeftMargin(loop.leftMargin / 1000.0);
  if (loop.rightMargin != -1) XlsRightMargin(loop.rightMargin / 1000.0);
  if (loop.topMargin != -1) XlsTopMargin(loop.topMargin / 1000.0);
  if (loop.bottomMargin != -1) XlsBottomMargin(loop.bottomMargin / 1000.0);
  XlsSetup(1217, 100, 1, 1, 1, loop.landscape != -1 && loop.landscape != 0 ? 0 : 2);
  XlsBackup(0);
  XlsBuiltinFmtCount(27);
  for (const std::string& f : XlsW.formats) {
    // "B" only marks boolean cells inside the writer, so the file gets "General" in its place and
    // the indices stay unchanged.
    const char* text = f == "B" ? "General" : f.c_str();
    if (XLSRev4) {
      WriteINTELShort(B, 0);
      // The length is stored in one byte, so longer texts are cut at 255.
      const size_t n = std::min(std::strlen(text), size_t(255));
      B[2] = uint8_t(n);
      std::memcpy(B + 3, text, n);
      WriteXLSRec(XR_FORMAT4, B, 3 + int(n));
    } else {
      XlsFormat(text);
    }
  }
  for (char code : {5, 9, 4, 6, 7, 8}) {
    const char name[2] = {code, 0};
    XlsName(0x20, 0, 12, name, 0, nullptr);
  }
  for (const NamedRange& n : NamedRanges) nameDefinition(n);
  XlsProtect(loop.protectionUsed ? 1 : 0);
  XlsWindowProtect(0);
  XlsObjProtect(0);
  XlsPassword(0, 0);
  for (const XlsXFEntry& x : XlsW.xfs) {
    uint16_t prot = x.protection, align = x.align;
    if (XLSRev4) {
      // The entries keep the BIFF3 layout; BIFF4 has the two high bytes exchanged. Protection
      // 0xFC05 with alignment 0x0020 is written as 0x0005 and 0xFC20.
      const uint16_t high = prot & 0xFF00;
      prot = uint16_t((prot & 0x00FF) | (align & 0xFF00));
      align = uint16_t((align & 0x00FF) | high);
    }
    // BIFF never uses font index 4, so positions from 4 up move by one: the first listed font,
    // position 5, is written as 6.
    B[0] = uint8_t(x.font > 3 ? x.font + 1 : x.font);
    B[1] = uint8_t(x.format);
    WriteINTELShort(B + 2, prot);
    WriteINTELShort(B + 4, align);
    WriteINTELShort(B + 6, x.pattern);
    WriteINTELShort(B + 8, x.border1);
    WriteINTELShort(B + 10, x.border2);
    WriteXLSRec(XLSRev4 ? XR_XF4 : XR_XF3, B, 12);
  }
  Xls5Write_Styles();
  // Must be the same default as in colInfoRuns, which leaves out columns of this width.
  XlsDefaultColWidth(loop.DefColW[0] > 0 ? loop.DefColW[0] : 9);
  colInfoRuns(loop);
  const RangeRecord& e = loop.extent;
  // BIFF wants the row and column after the last used ones.
  XlsDimensions(e.first.row, e.last.row + 1, e.first.col, e.last.col + 1);
}

long XlsGetFP() {
  const long at = xlsFP ? std::ftell(xlsFP) : -1;
  if (at < 0) failed();
  return at;
}

// Reserves n blank ROW records ahead of the block's cells and remembers where they start, so that
// KvToXLSRow can overwrite them in place.
void XlsRowBlock(int n) {
  XlsW.blockPos = XlsGetFP();
  std::memset(B, 0, 16);
  for (int i = 0; i < n; ++i) WriteXLSRec(XR_ROW, B, 16);
}

// RowHeights reuses ColWidth, so its column field holds the row number. The first match counts,
// and an unlisted row is 14 points high.
int XLSGetRowHeight(int row, const ExportLoop& loop) {
  for (const ColWidth& h : loop.RowHeights)
    if (h.column == row) return h.width;
  return 14;
}

bool IsHidRow(int row, const ExportLoop& loop) {
  return std::find(loop.VisRows.begin(), loop.VisRows.end(), row) == loop.VisRows.end();
}

// Both ends are left out: from 3 to 6 looks at rows 4 and 5. An unlisted visible row has height 14
// and therefore counts.
int NumFormattedRows(int from, int to, const ExportLoop& loop) {
  int n = 0;
  for (int r = from + 1; r < to; ++r)
    if (IsHidRow(r, loop) || XLSGetRowHeight(r, loop) != 0x8000) ++n;
  return n;
}

// Goes back to fill in a reserved record once the row's cells are written. Rows of a block must
// come in index order from 0, since each offset builds on the previous row's first cell.
void KvToXLSRow(int index, int row, int firstCol, int lastCol, bool wrap, long firstCell, const ExportLoop& loop) {
  const long end = XlsGetFP();
  // Each reserved record takes 20 bytes, a 4-byte header and 16 of data.
  const long at = XlsW.blockPos + long(index) * 20;
  seekTo(at, SEEK_SET);
  const int h = XLSGetRowHeight(row, loop);
  int height = 280, option = 0;
  if (h != 0) {
    if ((h & 0x8000) || wrap) height = (h & 0x7FFF) * 20, option = 0x40;
    else height = h * 20;
  }
  // The first row counts from the end of its own record: with 32 records at 1000 and the first
  // cell at 1640, the offset is 620. Later rows count from the previous row's first cell.
  const long offset = index == 0 ? (firstCell - 4) - (at + 16) : firstCell - XlsW.prevFirstCell;
  XlsW.prevFirstCell = firstCell;
  WriteINTELShort(B, row);
  WriteINTELShort(B + 2, firstCol);
  WriteINTELShort(B + 4, lastCol + 1);
  WriteINTELShort(B + 6, height);
  WriteINTELShort(B + 8, 0);
  WriteINTELShort(B + 10, int(offset));
  B[12] = uint8_t(option | (IsHidRow(row, loop) ? 0x20 : 0));
  B[13] = 0x01;
  B[14] = 0xC7;
  B[15] = 0x07;
  WriteXLSRec(XR_ROW, B, 16);
  // Returns to the end, or the next cells would overwrite those already written.
  seekTo(end, SEEK_SET);
}

void KvToXLSValue(int row, int col, int xf, double number) {
  if (XlsXFIsBoolean(xf)) XlsBoolErr(row, col, xf, number != 0 ? 1 : 0);
  else XlsNumber(row, col, xf, number);
}

void KvToXLSLabel(int row, int col, int xf, const char* text) {
  // An empty cell still gets a record, so its format is kept.
  if (!text || !*text) XlsBlank(row, col, xf);
  else XlsLabel(row, col, xf, text);
}

// The newest array wins where ranges overlap. The pointer is good only until the list of arrays
// changes.
const XlsArrayEntry* XLSCellIsInArray(int row, int col) {
  for (const XlsArrayEntry& a : XlsW.arrays)
    if (a.range.first.row <= row && row <= a.range.last.row && a.range.first.col <= col && col <= a.range.last.col)
      return &a;
  return nullptr;
}

// The element carries no formula of its own; its token points to the array by row and column.
void KvToXLSArrayElem(int row, int col, int xf, double value, const XlsArrayEntry& array) {
  uint8_t t[5] = {0x01, 0, 0, uint8_t(array.col), 0};
  WriteINTELShort(t + 1, array.row);
  XlsFormula(row, col, xf, value, 5, t, 4, false);
}

void XlsFinish(const ExportLoop& loop) {
  XlsWindow1(0, 0, 10000, 5000, 0);
  XlsWindow2(true, loop.topLeftRow, loop.topLeftCol);
  XlsSelection(loop.openRow, loop.openCol);
  XlsLHRecord();
  XlsUnknown();
  XlsEOF();
  CloseTarget(xlsFP);
}

void XlsClose() { DropTarget(xlsFP); }

}  // namespace expo
