// The record layer of sheetexp's two Excel writers: the table of record kinds, the
// emit routine that sends a record to the plain file of the BIFF3/BIFF4 writer or
// to the workbook stream of the Excel 5 writer, the little-endian and IEEE number
// encoders, and one stateless builder per record kind laying its fields out in the
// shared record buffer.
#pragma once

#include <cstdint>
#include <cstdio>

struct OleHandle;

namespace expo {

enum XlsRecKind : int {
  XR_ARRAY, XR_BACKUP, XR_BLANK, XR_BOF3, XR_BOF4, XR_BOF5, XR_BOOKBOOL, XR_BOOLERR, XR_BOTTOMMARGIN,
  XR_BOUNDSHEET, XR_BUILTINFMTCOUNT, XR_CALCCOUNT, XR_CALCMODE, XR_CODEPAGE, XR_COLINFO, XR_CONTINUE,
  XR_COUNTRY, XR_DBCELL, XR_DEFAULTROWHEIGHT, XR_DEFCOLWIDTH, XR_DELTA, XR_DIMENSIONS, XR_EOF,
  XR_EXTERNCOUNT, XR_EXTERNNAME, XR_EXTERNSHEET, XR_FNGROUPCOUNT, XR_FONT3, XR_FONT5, XR_FOOTER,
  XR_FORMAT3, XR_FORMAT4, XR_FORMULA3, XR_FORMULA5, XR_GRIDSET, XR_GUTS, XR_HCENTER, XR_HEADER,
  XR_HIDEOBJ, XR_INDEX5, XR_ITERATION, XR_LABEL, XR_LEFTMARGIN, XR_LHRECORD, XR_NAME3, XR_NAME5,
  XR_NOTE, XR_NUMBER, XR_OBJPROTECT, XR_PANE, XR_PASSWORD, XR_PRECISION, XR_PRINTGRIDLINES,
  XR_PRINTHEADERS, XR_PROTECT, XR_REFMODE, XR_RIGHTMARGIN, XR_ROW, XR_SAVERECALC, XR_SCL,
  XR_SELECTION, XR_SETUP3, XR_SETUP5, XR_STRING, XR_STYLE, XR_TOPMARGIN, XR_VCENTER, XR_WINDOW1_3,
  XR_WINDOW1_5, XR_WINDOW2, XR_WINDOWPROTECT, XR_WSBOOL, XR_XF3, XR_XF4, XR_XF5, XR_1904,
  XR_FORMULA4, XR_KINDS
};

struct XlsRecInfoRow {
  uint16_t opcode;
  int length;  // -1: the caller's length
};
extern const XlsRecInfoRow XlsRecTable[XR_KINDS];

// The shared record buffer and its size.
constexpr int XLS_RECBUF = 10000;
extern uint8_t XlsRecBuf[XLS_RECBUF];
void ClearXlsRecBuf();

// Sink state: set xlsExcel5 and xlsStream for the workbook writer, xlsFP for the
// older writer.
extern bool xlsExcel5;
extern FILE* xlsFP;
extern OleHandle* xlsStream;
// Data bytes of one Excel 5 record before the rest goes into a CONTINUE record.
constexpr int XLS5_MAXDATA = 2080;

void WriteXLSRec(int kind, const uint8_t* data, int length);
// A short stream write ends the run with 28680 and the system's error text.
void WriteXLS_5_Rec(int kind, const uint8_t* data, int length);

void WriteINTELShort(uint8_t* place, int value);
void WriteINTELLong(uint8_t* place, uint32_t value);
void Write8ByteIeee(uint8_t* place, double value);

// ---- builders ----------------------------------------------------------------------
void XlsBackup(int flag);
void XlsBlank(int row, int col, int xf);
void XlsBoolErr(int row, int col, int xf, int value);
// An error cell of the error's code (7 #DIV/0!, 42 #N/A...).
void XlsErrorCell(int row, int col, int xf, int code);
void XlsTopMargin(double inches);
void XlsBottomMargin(double inches);
void XlsLeftMargin(double inches);
void XlsRightMargin(double inches);
void XlsBuiltinFmtCount(int count);
// The records of a single 16-bit value: kind is one of them.
void XlsShortRec(int kind, int value);
void XlsCalcCount(int v);
void XlsCalcMode(int v);
void XlsCodePage(int v);
void XlsGridSet(int v);
void XlsHCenter(int v);
void XlsVCenter(int v);
void XlsHideObj(int v);
void XlsIteration(int v);
void XlsObjProtect(int v);
void XlsPrecision(int v);
void XlsPrintGridLines(int v);
void XlsPrintHeaders(int v);
void XlsProtect(int v);
void XlsRefMode(int v);
void XlsSaveRecalc(int v);
void XlsWindowProtect(int v);
void Xls1904(int v);
void XlsDefaultColWidth(int v);
void XlsColInfo(int first, int last, int width, int xf, int options);
void XlsCountry(int a, int b);
void XlsDefaultRowHeight(double points);
void XlsDelta(const uint8_t bytes[8]);
void XlsDimensions(int firstRow, int lastRow1, int firstCol, int lastCol1);
void XlsEOF();
void XlsFont(int twips, int options, int colour, const char* name);
void XlsHeader(const char* text);
void XlsFooter(const char* text);
// BIFF3: length byte and text.
void XlsFormat(const char* text);
// rev5 selects the Excel 5 FORMULA record.
void XlsFormula(int row, int col, int xf, double value, int tokenLength, const uint8_t* tokens, int kind,
                bool rev5);
// BIFF5 (rev5) has four bytes more before the formula's length.
void XlsArray(int firstRow, int lastRow, int firstCol, int lastCol, int options, int tokenLength,
              const uint8_t* tokens, bool rev5 = false);
void XlsString(const char* text);
void XlsLabel(int row, int col, int xf, const char* text);
void XlsName(int option1, int option2, int key, const char* name, int tokenLength, const uint8_t* tokens);
void XlsNumber(int row, int col, int xf, double value);
void XlsPassword(uint8_t a, uint8_t b);
void XlsRow(int row, int firstCol, int lastCol1, int height, int offset);
void XlsSelection(int row, int col);
void XlsSetup(int paper, int scale, int firstPage, int fitWidth, int fitHeight, int options);
// builtin: the style number and outline level follow; otherwise the name.
void XlsStyle(int xf, bool builtin, int number, int level, const char* name);
void XlsWindow1(int a, int b, int c, int d, int e);
void XlsWindow2(bool gridlines, int topRow, int leftCol);
void XlsWSBool(uint8_t a, uint8_t b);
void XlsLHRecord();
void XlsUnknown();

}  // namespace expo
