// The Excel record layer. Every record goes through WriteXLSRec; the table's fixed
// length wins over the caller's, so a builder can pass 0 for a fixed record. Texts
// that do not fit their length field or the record buffer are cut.
#include "xlsrec.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "lotwrite.h"
#include "oleaccess.h"
#include "sheetexp.h"

namespace expo {

// Builds Excel records in one shared buffer and writes each behind a four-byte header of opcode
// and length, to a plain file for the older writer or to a compound file's stream for Excel 5. The
// table is indexed by record kind, not by opcode, which may occur twice with different lengths;
// its rows must stay in the order of the kinds, and -1 leaves the length to the builder. The
// buffer is not cleared between records, so a builder must set every byte it sends.
const XlsRecInfoRow XlsRecTable[XR_KINDS] = {
    {0x0221, -1}, {0x0040, 2},  {0x0201, 6},  {0x0209, 6},  {0x0409, 6},  {0x0809, 8},  {0x00DA, 2},
    {0x0205, 8},  {0x0029, 8},  {0x0085, -1}, {0x0056, 2},  {0x000C, 2},  {0x000D, 2},  {0x0042, 2},
    {0x007D, 12}, {0x003C, -1}, {0x008C, 4},  {0x00D7, -1}, {0x0225, 4},  {0x0055, 2},  {0x0010, 8},
    {0x0200, 10}, {0x000A, 0},  {0x0016, 2},  {0x0223, -1}, {0x0017, -1}, {0x009C, 2},  {0x0231, -1},
    {0x0031, -1}, {0x0015, -1}, {0x001E, -1}, {0x041E, -1}, {0x0206, -1}, {0x0006, -1}, {0x0082, 2},
    {0x0080, 8},  {0x0083, 2},  {0x0014, -1}, {0x008D, 2},  {0x020B, -1}, {0x0011, 2},  {0x0204, -1},
    {0x0026, 8},  {0x0094, -1}, {0x0218, -1}, {0x0018, -1}, {0x001C, -1}, {0x0203, 14}, {0x0063, 2},
    {0x0041, 10}, {0x0013, 2},  {0x000E, 2},  {0x002B, 2},  {0x002A, 2},  {0x0012, 2},  {0x000F, 2},
    {0x0027, 8},  {0x0208, 16}, {0x005F, 2},  {0x00A0, 4},  {0x001D, -1}, {0x00A1, 12}, {0x00A1, 34},
    {0x0207, -1}, {0x0293, -1}, {0x0028, 8},  {0x0084, 2},  {0x003D, 10}, {0x003D, 18}, {0x023E, 10},
    {0x0019, 2},  {0x0081, 2},  {0x0243, 12}, {0x0443, 12}, {0x00E0, 16}, {0x0022, 2},
    // A BIFF4 worksheet's formulas have their own opcode: readers of BIFF4 take
    // 0x0206 for a BIFF3 record and skip it.
    {0x0406, -1},
};

uint8_t XlsRecBuf[XLS_RECBUF];
// Chooses where WriteXLSRec sends a record: xlsStream when true, xlsFP when false.
bool xlsExcel5 = false;
FILE* xlsFP = nullptr;
OleHandle* xlsStream = nullptr;

void ClearXlsRecBuf() { std::memset(XlsRecBuf, 0, sizeof XlsRecBuf); }

void WriteINTELShort(uint8_t* place, int value) { LotPut16(place, value); }

void WriteINTELLong(uint8_t* place, uint32_t value) {
  // Shifting puts the low byte first whatever the machine's own order: 0x12345678 is stored as 78
  // 56 34 12.
  for (int i = 0; i < 4; ++i) place[i] = uint8_t(value >> (8 * i));
}

void Write8ByteIeee(uint8_t* place, double value) { LOTWrite8ByteIeee(place, value); }

namespace {

int recLength(int kind, int length) {
  const int fixed = XlsRecTable[kind].length;
  // A kind fixed at 2 gives 2 even when 0 is passed. The clamp keeps a negative length from
  // becoming a huge size and a long one from passing the buffer's end.
  return std::clamp(fixed < 0 ? length : fixed, 0, XLS_RECBUF);
}

void header(uint8_t* h, int opcode, int length) {
  WriteINTELShort(h, opcode);
  WriteINTELShort(h + 2, length);
}

void streamWrite(const void* data, int count) {
  // Cleared so that a short write without a system error is not reported with the error of an
  // earlier call.
  errno = 0;
  if (WriteOle(xlsStream, uint32_t(count), data) != count)
    TargetFailed(errno);
}

}  // namespace

// Data beyond XLS5_MAXDATA goes into a CONTINUE record with a header of its own. For a fixed kind,
// data must hold the table's length, whatever length the caller passed.
void WriteXLS_5_Rec(int kind, const uint8_t* data, int length) {
  const int n = recLength(kind, length);
  const int first = std::min(n, XLS5_MAXDATA);
  uint8_t h[4];
  header(h, XlsRecTable[kind].opcode, first);
  streamWrite(h, 4);
  // A record without data, such as EOF, is its header alone.
  if (first) streamWrite(data, first);
  if (n > first) {
    header(h, XlsRecTable[XR_CONTINUE].opcode, n - first);
    streamWrite(h, 4);
    streamWrite(data + first, n - first);
  }
}

void WriteXLSRec(int kind, const uint8_t* data, int length) {
  if (xlsExcel5) {
    WriteXLS_5_Rec(kind, data, length);
    return;
  }
  const int n = recLength(kind, length);
  uint8_t h[4];
  header(h, XlsRecTable[kind].opcode, n);
  // With no file open the record is dropped without an error.
  if (!xlsFP) return;
  std::fwrite(h, 1, 4, xlsFP);
  if (n) std::fwrite(data, 1, size_t(n), xlsFP);
}

// ---- builders ----------------------------------------------------------------------

namespace {

// A short name for the shared buffer; the builders lay out their data at fixed offsets from it.
uint8_t* const B = XlsRecBuf;
void emit(int kind, int length) { WriteXLSRec(kind, B, length); }

// A text laid out at place after a length field of width bytes, cut to max; the
// length laid out.
int putText(uint8_t* lengthAt, int width, const char* text, size_t max) {
  // The text is cut to the smallest of its length, max and the room left in the buffer, less one
  // byte that XlsLabel needs for its closing zero. A null text counts as empty.
  const size_t n = std::min({std::strlen(text ? text : ""), max,
                             size_t(XlsRecBuf + XLS_RECBUF - lengthAt - width - 1)});
  // A one-byte length field holds at most 255, so callers with width 1 must pass no larger max.
  if (width == 1)
    lengthAt[0] = uint8_t(n);
  else
    WriteINTELShort(lengthAt, int(n));
  if (n) std::memcpy(lengthAt + width, text, n);
  return int(n);
}

// The six bytes that open a cell's record; the contents of the cell start at B + 6.
void cell(int row, int col, int xf) {
  WriteINTELShort(B, row);
  WriteINTELShort(B + 2, col);
  WriteINTELShort(B + 4, xf);
}

void margin(int kind, double inches) {
  Write8ByteIeee(B, inches);
  emit(kind, 8);
}

}  // namespace

void XlsBackup(int flag) { XlsShortRec(XR_BACKUP, flag); }

void XlsBlank(int row, int col, int xf) {
  cell(row, col, xf);
  emit(XR_BLANK, 6);
}

void XlsBoolErr(int row, int col, int xf, int value) {
  cell(row, col, xf);
  B[6] = uint8_t(value);
  // Byte 7 tells how byte 6 is read: 0 for a boolean, 1 for an error code.
  B[7] = 0;
  emit(XR_BOOLERR, 8);
}

void XlsErrorCell(int row, int col, int xf, int code) {
  cell(row, col, xf);
  B[6] = uint8_t(code);
  B[7] = 1;
  emit(XR_BOOLERR, 8);
}

void XlsTopMargin(double inches) { margin(XR_TOPMARGIN, inches); }
void XlsBottomMargin(double inches) { margin(XR_BOTTOMMARGIN, inches); }
void XlsLeftMargin(double inches) { margin(XR_LEFTMARGIN, inches); }
void XlsRightMargin(double inches) { margin(XR_RIGHTMARGIN, inches); }

// The common form of the records that hold one 16-bit value.
void XlsShortRec(int kind, int value) {
  WriteINTELShort(B, value);
  emit(kind, 2);
}

void XlsBuiltinFmtCount(int count) { XlsShortRec(XR_BUILTINFMTCOUNT, count); }
void XlsCalcCount(int v) { XlsShortRec(XR_CALCCOUNT, v); }
void XlsCalcMode(int v) { XlsShortRec(XR_CALCMODE, v); }
void XlsCodePage(int v) { XlsShortRec(XR_CODEPAGE, v); }
void XlsGridSet(int v) { XlsShortRec(XR_GRIDSET, v); }
void XlsHCenter(int v) { XlsShortRec(XR_HCENTER, v); }
void XlsVCenter(int v) { XlsShortRec(XR_VCENTER, v); }
void XlsHideObj(int v) { XlsShortRec(XR_HIDEOBJ, v); }
void XlsIteration(int v) { XlsShortRec(XR_ITERATION, v); }
void XlsObjProtect(int v) { XlsShortRec(XR_OBJPROTECT, v); }
void XlsPrecision(int v) { XlsShortRec(XR_PRECISION, v); }
void XlsPrintGridLines(int v) { XlsShortRec(XR_PRINTGRIDLINES, v); }
void XlsPrintHeaders(int v) { XlsShortRec(XR_PRINTHEADERS, v); }
void XlsProtect(int v) { XlsShortRec(XR_PROTECT, v); }
void XlsRefMode(int v) { XlsShortRec(XR_REFMODE, v); }
void XlsSaveRecalc(int v) { XlsShortRec(XR_SAVERECALC, v); }
void XlsWindowProtect(int v) { XlsShortRec(XR_WINDOWPROTECT, v); }
void Xls1904(int v) { XlsShortRec(XR_1904, v); }
void XlsDefaultColWidth(int v) { XlsShortRec(XR_DEFCOLWIDTH, v); }

void XlsColInfo(int first, int last, int width, int xf, int options) {
  WriteINTELShort(B, first);
  WriteINTELShort(B + 2, last);
  WriteINTELShort(B + 4, width);
  WriteINTELShort(B + 6, xf);
  WriteINTELShort(B + 8, options);
  B[10] = 0x02;
  B[11] = 0x00;
  emit(XR_COLINFO, 12);
}

void XlsCountry(int a, int b) {
  WriteINTELShort(B, a);
  WriteINTELShort(B + 2, b);
  emit(XR_COUNTRY, 4);
}

void XlsDefaultRowHeight(double points) {
  WriteINTELShort(B, 0);
  // Heights are stored in twentieths of a point: 12.75 points become 255.
  WriteINTELShort(B + 2, int(points * 20));
  emit(XR_DEFAULTROWHEIGHT, 4);
}

// The eight bytes are copied as given, so the caller must have encoded the number already.
void XlsDelta(const uint8_t bytes[8]) {
  std::memcpy(B, bytes, 8);
  emit(XR_DELTA, 8);
}

void XlsDimensions(int firstRow, int lastRow1, int firstCol, int lastCol1) {
  WriteINTELShort(B, firstRow);
  WriteINTELShort(B + 2, lastRow1);
  WriteINTELShort(B + 4, firstCol);
  WriteINTELShort(B + 6, lastCol1);
  WriteINTELShort(B + 8, 0);
  emit(XR_DIMENSIONS, 10);
}

void XlsEOF() { emit(XR_EOF, 0); }

void XlsFont(int twips, int options, int colour, const char* name) {
  WriteINTELShort(B, twips);
  WriteINTELShort(B + 2, options);
  WriteINTELShort(B + 4, colour);
  // Six bytes of fields and the length byte come before the name: "Arial" makes a record of 12
  // bytes.
  emit(XR_FONT3, 7 + putText(B + 6, 1, name, 255));
}

// An empty or null text still gives a record, holding just a zero length byte.
void XlsHeader(const char* text) { emit(XR_HEADER, 1 + putText(B, 1, text, 255)); }
void XlsFooter(const char* text) { emit(XR_FOOTER, 1 + putText(B, 1, text, 255)); }
void XlsFormat(const char* text) { emit(XR_FORMAT3, 1 + putText(B, 1, text, 255)); }

// A formula's tokens at at of the record (after four empty bytes in BIFF5), their
// length first; the record's length.
static int putTokens(int at, bool rev5, int tokenLength, const uint8_t* tokens) {
  if (rev5) {
    WriteINTELLong(B + at, 0);
    at += 4;
  }
  // Cut before the length is written, so that the length field and the bytes that follow agree.
  tokenLength = std::clamp(tokenLength, 0, XLS_RECBUF - at - 2);
  WriteINTELShort(B + at, tokenLength);
  at += 2;
  if (tokenLength) std::memcpy(B + at, tokens, size_t(tokenLength));
  return at + tokenLength;
}

// Lays out the cell, its last result in eight bytes, a flag word and then the tokens from byte 16.
// Ten bytes of tokens make a record of 28 bytes, or 32 with the empty bytes of BIFF5.
void XlsFormula(int row, int col, int xf, double value, int tokenLength, const uint8_t* tokens, int kind,
                bool rev5) {
  cell(row, col, xf);
  uint8_t* r = B + 6;
  switch (kind) {
    case 0: Write8ByteIeee(r, value); break;
    default: {
      // A result that is no number is marked by FF FF in its last two bytes, with its type first
      // and its value third: true is 01 00 01 00 00 00 FF FF and error 42 is 02 00 2A 00 00 00 FF
      // FF. A text keeps no value here; XlsString supplies it.
      const uint8_t special[8] = {uint8_t(kind == 1 ? 1 : kind == 2 ? 0 : 2), 0,
                                  uint8_t(kind == 1 ? value != 0 : kind == 2 ? 0 : kind),
                                  0, 0, 0, 0xFF, 0xFF};
      std::memcpy(r, special, 8);
    }
  }
  WriteINTELShort(B + 14, 0x0002);
  // The kind chosen here settles the opcode, which differs between the three versions.
  emit(rev5 ? XR_FORMULA5 : XLSRev4 ? XR_FORMULA4 : XR_FORMULA3, putTokens(16, rev5, tokenLength, tokens));
}

void XlsArray(int firstRow, int lastRow, int firstCol, int lastCol, int options, int tokenLength,
              const uint8_t* tokens, bool rev5) {
  WriteINTELShort(B, firstRow);
  WriteINTELShort(B + 2, lastRow);
  // Columns take one byte each, unlike the 16-bit rows, so they must lie within 0 to 255.
  B[4] = uint8_t(firstCol);
  B[5] = uint8_t(lastCol);
  WriteINTELShort(B + 6, options);
  emit(XR_ARRAY, putTokens(8, rev5, tokenLength, tokens));
}

// The length field has two bytes, yet the text is still cut at 255.
void XlsString(const char* text) { emit(XR_STRING, 2 + putText(B, 2, text, 255)); }

void XlsLabel(int row, int col, int xf, const char* text) {
  cell(row, col, xf);
  const int n = putText(B + 6, 2, text, XLS_RECBUF);
  // The closing zero is part of the record but not of the text's length: "Sum" has length 3 in a
  // record of 12 bytes. putText keeps a byte free for it.
  B[8 + n] = 0;
  emit(XR_LABEL, 9 + n);
}

// The name comes before the tokens, while both lengths stand ahead of the name. A name of 5 bytes
// with 7 bytes of tokens makes 18. The name must not be null.
void XlsName(int option1, int option2, int key, const char* name, int tokenLength, const uint8_t* tokens) {
  B[0] = uint8_t(option1);
  B[1] = uint8_t(option2);
  B[2] = uint8_t(key);
  const size_t n = std::min(std::strlen(name), size_t(255));
  B[3] = uint8_t(n);
  // The tokens get only the room that the six fixed bytes and the name leave.
  tokenLength = std::clamp(tokenLength, 0, XLS_RECBUF - 6 - int(n));
  WriteINTELShort(B + 4, tokenLength);
  std::memcpy(B + 6, name, n);
  if (tokenLength) std::memcpy(B + 6 + n, tokens, size_t(tokenLength));
  emit(XR_NAME3, 6 + int(n) + tokenLength);
}

void XlsNumber(int row, int col, int xf, double value) {
  cell(row, col, xf);
  Write8ByteIeee(B + 6, value);
  emit(XR_NUMBER, 14);
}

void XlsPassword(uint8_t a, uint8_t b) {
  B[0] = a;
  B[1] = b;
  emit(XR_PASSWORD, 2);
}

// The bytes not taken from an argument are set here on each call, because the buffer still holds
// the record before.
void XlsRow(int row, int firstCol, int lastCol1, int height, int offset) {
  WriteINTELShort(B, row);
  WriteINTELShort(B + 2, firstCol);
  WriteINTELShort(B + 4, lastCol1);
  WriteINTELShort(B + 6, height);
  B[8] = B[9] = 0;
  WriteINTELShort(B + 10, offset);
  B[12] = 0x40;
  B[13] = 0x01;
  B[14] = B[15] = 0;
  emit(XR_ROW, 16);
}

// Selects a single cell: the active cell, then a list of one range that starts and ends on it. The
// range has 16-bit rows but one-byte columns, which brings the record to 15 bytes.
void XlsSelection(int row, int col) {
  B[0] = 3;
  WriteINTELShort(B + 1, row);
  WriteINTELShort(B + 3, col);
  WriteINTELShort(B + 5, 0);
  WriteINTELShort(B + 7, 1);
  WriteINTELShort(B + 9, row);
  WriteINTELShort(B + 11, row);
  B[13] = uint8_t(col);
  B[14] = uint8_t(col);
  emit(XR_SELECTION, 15);
}

void XlsSetup(int paper, int scale, int firstPage, int fitWidth, int fitHeight, int options) {
  WriteINTELShort(B, paper);
  WriteINTELShort(B + 2, scale);
  WriteINTELShort(B + 4, firstPage);
  WriteINTELShort(B + 6, fitWidth);
  WriteINTELShort(B + 8, fitHeight);
  B[10] = uint8_t(options);
  B[11] = 0;
  emit(XR_SETUP3, 12);
}

void XlsStyle(int xf, bool builtin, int number, int level, const char* name) {
  // The top bit tells a reader which form follows: style 3 is written as 0x8003 with a number and
  // a level when built in, and as 3 with a name when not.
  WriteINTELShort(B, builtin ? (xf | 0x8000) : xf);
  if (builtin) {
    B[2] = uint8_t(number);
    B[3] = uint8_t(level);
    emit(XR_STYLE, 4);
  } else {
    emit(XR_STYLE, 3 + putText(B + 2, 1, name, 255));
  }
}

void XlsWindow1(int a, int b, int c, int d, int e) {
  const int v[5] = {a, b, c, d, e};
  for (int i = 0; i < 5; ++i) WriteINTELShort(B + 2 * i, v[i]);
  emit(XR_WINDOW1_3, 10);
}

void XlsWindow2(bool gridlines, int topRow, int leftCol) {
  // The two values differ only in bit 0x02, which turns the gridlines on.
  B[0] = gridlines ? 0xB6 : 0xB4;
  B[1] = 0;
  WriteINTELShort(B + 2, topRow);
  WriteINTELShort(B + 4, leftCol);
  WriteINTELLong(B + 6, 0);
  emit(XR_WINDOW2, 10);
}

void XlsWSBool(uint8_t a, uint8_t b) {
  B[0] = a;
  B[1] = b;
  emit(XR_WSBOOL, 2);
}

void XlsLHRecord() { emit(XR_LHRECORD, 0); }

// This record has no row in the table, so its header is made by hand in a local buffer: a length
// of 34 covers the two-byte field and 32 bytes of 0xFF. It goes to the plain file only, whatever
// xlsExcel5 says.
void XlsUnknown() {
  uint8_t r[38];
  WriteINTELShort(r, 0x00AB);
  WriteINTELShort(r + 2, 34);
  WriteINTELShort(r + 4, 32);
  std::memset(r + 6, 0xFF, 32);
  if (xlsFP) std::fwrite(r, 1, sizeof r, xlsFP);
}

}  // namespace expo
