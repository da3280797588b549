// The spreadsheet-dump writers that the Excel filter shares with the spreadsheet
// import program: one dump line converted to 7-bit text and folded at the dump's
// line length, cell and range texts (sheet and column letters, "$" for absolute
// parts, ".." between corners), the column-width and calculation-style lines, and
// the small text helpers the readers use on numbers and names.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kvsafefile.h"

// The line length announced in the dump's revision line; no physical line is longer.
constexpr int XLS_DUMP_LINE_LENGTH = 80;

// Column letters of a 0-based column number ("A" for 0, "Z" 25, "AA" 26, "ZZ" 701);
// out holds at least 4 bytes. A negative column gives the empty text.
void getCol(int column, char* out);

// Sheet letters (with "$" in front when absolute), the separator, the column letters
// (with "$" when absolute), "$" when the row is absolute and row + 1. A negative
// sheet writes no sheet part and no separator. out holds at least 24 bytes.
void Cellrepr(int sheet, int sheetAbs, int column, int columnAbs, int row, int rowAbs, char* out,
              char separator);
// Two cells joined by "..": out holds at least 48 bytes.
void Rangerepr(int sheet1, int sheet1Abs, int column1, int column1Abs, int row1, int row1Abs, int sheet2,
               int sheet2Abs, int column2, int column2Abs, int row2, int row2Abs, char* out, char separator);

// Excel's functions that count a position from 1 where the suite's function of the
// same meaning counts it from 0, by Excel's function number and name: every reader
// and writer of Excel's formulas (the Excel import, the Excel and SYLK writers, the
// SYLK import) takes the other side's name from here and moves the position by one.
struct XlsPositionRow {
  int row;            // Excel's function number
  const char* excel;  // Excel's name
  const char* suite;  // the suite's function of Excel's meaning
  int position;       // the argument (from 1) that is moved
};
constexpr int XLS_POSITION_ROWS = 5;
extern const XlsPositionRow XlsPositions[XLS_POSITION_ROWS];
// The row of the Excel function number, of the suite's name, of Excel's name (any
// case); null when none.
const XlsPositionRow* XlsPositionOfRow(int row);
const XlsPositionRow* XlsPositionOfSuite(const char* name);
const XlsPositionRow* XlsPositionOfExcel(const char* name);

// The suite's functions of Excel's meaning under another name: the Excel import's
// hidden ones, the suite's INT (which cuts towards zero), its ISERROR (which leaves
// #N/A out), its YEARABS and its text functions, by Excel's function number and
// name; their arguments are Excel's as they stand. The Excel and SYLK writers take
// Excel's name from here, the SYLK import the suite's.
struct XlsSameMeaningRow {
  const char* name;   // the suite's
  int row;
  const char* excel;  // Excel's name of the row
  bool counted;       // a call of several counts whose row the table marks fixed
};
constexpr int XLS_SAME_MEANING = 28;
extern const XlsSameMeaningRow XlsSameMeaning[XLS_SAME_MEANING];
// The row of Excel's name (any case) called with count arguments: of a name in two
// rows, the counted one for more than one argument; null when none.
const XlsSameMeaningRow* XlsSameMeaningOfExcel(const char* excel, int count);
// The quoted TEXT picture of Excel's DOLLAR at the decimals given:
// "$#,##0.00;($#,##0.00)" for 2.
std::string XlsDollarPicture(int decimals);
// Whether the Excel import's function table holds the suite's function by that name
// (any case) as one the suite computes.
bool XlsImportComputes(const char* name);

// Decimal digits (an optional sign first) into a 16-bit number; false when the text
// holds anything else, is empty or does not fit.
bool getint(int16_t* value, const char* text);
// 0 when the first n bytes are equal.
int cmpstr(const char* a, const char* b, int n);
// A backslash becomes two, a byte of 0x80 or more a backslash and two lower-case hex
// digits; out holds 3 × strlen(text) + 1 bytes.
void Encode_8bit_Chars(const char* text, char* out);

// Little-endian fields of Excel records.
// An 8-byte little-endian IEEE double, or 4 bytes as the high half of one (the RK
// form); infinities and NaNs give a zero of their sign.
double Xls2Ieee(const unsigned char* bytes, int length);
// An RK number: a 30-bit integer or the high 30 bits of a double, divided by 100
// when bit 0 is set.
void XLSRkToNum(const unsigned char* bytes, double* value);

// Writes one dump line: converted to 7-bit text (bytes outside printable ASCII as "^"
// escapes), cut into physical lines of at most 80 characters, each continuation
// beginning with a blank. A final newline of the text is not part of the line.
void Aprintline(FILE* out, const char* text);
void Aprintline(FILE* out, const std::string& text);
// The same lines put at the end of out.
void AprintlineTo(std::string* out, const char* text);
// Whether every byte stands for itself in a dump line (printable, not a caret): a
// line of such bytes shorter than the line length is written as it is.
bool DumpPlainText(const char* text, size_t length);
// Writes a text that is already 7-bit, cut into physical lines of at most 80
// characters, each continuation beginning with a blank.
void AprintNormLine(FILE* out, const std::string& text);
// "Column Widths: " with "%s:%d " per column, eight pairs a line, and a newline.
void Acolwidth3(FILE* out, int first, int last, int width);
// "Calculation Style N", "C%d" or "R%d" (the count capped at 10); other kinds
// write nothing.
void Acalcorder(FILE* out, int kind, int count);

// The Excel filter's build stamps, logged at each call and written into each dump.
extern const char kvxls_program_version[];
extern const char kvxls_build_machine[];

// The dump's frame: opens the file and writes the document header, the revision
// and line-length line and the two stamp comments of the library; null (the reason
// in errno) when the file cannot be created. The dump goes to a new file beside the
// target (w), which takes the target's place only when closefile ends it whole: a
// run that fails, or is stopped, leaves the file that was there.
FILE* Aopenfile(const char* path, KvSafeWriter* w);
// "Spreadsheet End", the document ender, and the dump put in the target's place:
// 0, or the errno of the step that failed (the target then as it was).
// A run that fails drops the new file with KvSafeAbort.
int closefile(FILE* out, KvSafeWriter* w);
void ARealName(FILE* out, const char* path);
// "Top Left: %s" and "Bottom Right Corner %s" with the two cells' addresses.
void boundsrec(FILE* out, int sheet1, int column1, int row1, int sheet2, int column2, int row2);
// "Named Range, Name: .%s. Coordinate: %s" of the range's two corners.
struct RangeRecord;
void XLrangerec(FILE* out, const RangeRecord& range, const char* name);

// The colour map and the typeface table.
void Acolormap(FILE* out);
void Acolormapend(FILE* out);
// "%s %d %d %d %d %d %d" with the name and the six values in order.
void Acolor(FILE* out, const char* name, int v1, int v2, int v3, int v4, int v5, int v6);
// The same line with the fifth value first: name, fifth, c, m, y, k, sixth.
void Acolordef(FILE* out, const char* name, int c, int m, int y, int k, int fifth, int sixth);
// The suite's 56 default colours between the map's begin and end lines.
void Adefkvcolormap(FILE* out);
void AdumpTFBegin(FILE* out);
void AdumpTypeFace(FILE* out, const char* name);
void AdumpTFEnd(FILE* out);

// The remaining writers of the dump's settings lines, each one fixed line pattern.
// Those marked (printline) go through Aprintline; the others are written as they are.
// (printline) "Symbols -%s- -%s- " with the ten numbers and the default style.
void Asymbols(FILE* out, const char* currency, const char* separator, const int numbers[10], const char* style);
void Acursorpos(FILE* out, const char* cell);
void Avcursorpos(FILE* out, const char* cell);
void Avtopleft(FILE* out, const char* cell);
void Adeffmt(FILE* out, const char* style);
void defcolwidth(FILE* out, int width);
void defcolwidth3(FILE* out, int width);
void Adefrowht(FILE* out, int height);
void Avdrowht(FILE* out, int height);
// (printline) "Calculation Automatic" for mode 0, else "Calculation On Command".
void Acalcmode(FILE* out, int mode);
// (printline) The relative named range of a name: twelve values in the record's
// order (top row, bottom row, bottom column, top column, top sheet, top column,
// row and sheet absolute, bottom sheet, bottom column, row and sheet absolute).
void RelRangeRec(FILE* out, const char* name, const int16_t fields[12]);
// Views: the pending column widths (at most 32, the rest written at once) go out
// before a view's end line.
void startview(FILE* out, const char* name);
void endview(FILE* out, const char* name);
void startview3(FILE* out, const char* name);
void endview3(FILE* out, const char* name);
void visrow(FILE* out, const char* range);
void viscol(FILE* out, const char* range);
void visrow3(FILE* out, const char* range);
void viscol3(FILE* out, const char* range);
// "View Column Widths: " pairs, eight a line; nothing for a width below 1.
void Acolwidth(FILE* out, int first, int last, int width);
// Mode 0 keeps the triple for the view's end; mode 1 writes the kept ones, the last
// kept first.
void savecolwidth(FILE* out, int first, int last, int width, int mode);
void Arowheight(FILE* out, int row, int height);
void Arowheight3(FILE* out, int row, int height);
void ATitleRow(FILE* out, const char* range);
void ATitleCol(FILE* out, const char* range);
void Azoomfactor(FILE* out, int percent);
void ADisplayPageBreaks(FILE* out, int flag);
void ADisplayEditLine(FILE* out, int flag);
// Windows.
void AWindowInfoStart(FILE* out);
void AWindowInfoEnd(FILE* out);
void AWindowInfo(FILE* out, const char* cell, const char* view, int width, int height, int x, int y);
void AWindowTopLeft(FILE* out, const char* cell);
void AWindowNoGridAddr(FILE* out, int flag);
void AWindowNoSheets(FILE* out, int flag);
// Page setup and printing.
void AViewStartPageSetup(FILE* out);
void AViewEndPageSetup(FILE* out);
void ALandscape(FILE* out);
void APaperSize(FILE* out, int width, int height);
void APaperType(FILE* out, int type);
void ADoubleSided(FILE* out, int flag);
void AHAlign(FILE* out, int flag);
void AVAlign(FILE* out, int flag);
void ARightMargin(FILE* out, int margin);
void ALeftMargin(FILE* out, int margin);
void ATopMargin(FILE* out, int margin);
void ABottomMargin(FILE* out, int margin);
void APrintGridLines(FILE* out, int flag);
void APrintHeaders(FILE* out, int flag);
void APrintToFit(FILE* out, int flag, int wide, int tall);
void APrintQuality(FILE* out, int value);
void APrintPageNum(FILE* out, int number);
void AScaledFactor(FILE* out, int percent);
void APrintDraft(FILE* out, int flag);
void APrintColor(FILE* out, int flag);
void APrintPageOrder(FILE* out, int value);
void APrintArea(FILE* out, const char* range);
void AViewStartHdrFtr(FILE* out);
void AViewEndHdrFtr(FILE* out);
// The sheets table.
void AdumpPTBegin(FILE* out);
void AdumpPTEnd(FILE* out);
void AdumpPlateName(FILE* out, const char* view, const char* sheet);
// Embedded objects.
void AObj_Begin(FILE* out, const char* name, const char* type, int appType, int docType);
void AObj_Plate(FILE* out, const char* sheet);
void AObj_SourceInfo(FILE* out);
void AObj_ClipMode(FILE* out, int value);
void AObj_Proportional(FILE* out, int value);
void AObj_Centered(FILE* out, int value);
void AObj_Attrs(FILE* out, int hidden, int locked, int print, int link, int noBorder);
void AObj_Pos(FILE* out, int topColumn, double topX, int topRow, double topY, int bottomColumn, double bottomX,
              int bottomRow, double bottomY, int sheet);
void AObj_End(FILE* out, const char* name);

// Headers and footers: the font of one part (left, centre or right) of a line, a
// line's three parts, and a sheet's header and footer lines.
struct XlsHdrFtrFont {
  int16_t set = 1, bold = 0, italic = 0, underline = 0, strikeout = 0, size = 10, typeface = 0;
};
struct XlsHdrFtrLine {
  XlsHdrFtrFont fonts[3];
  std::string texts[3];
};
struct XlsHdrFtr {
  int pageType = 0, headerMargin = 0, footerMargin = 0;
  std::vector<XlsHdrFtrLine> header, footer;
};
// The attribute text of a part's font: "(" then "B,", "I,", "U2," or "U1,", "ST,",
// "P" and the size (10 for 0), ",TF" and the typeface, ",FG" and the colour (0 for a
// negative one), "|)".
std::string GetFontAttr(const XlsHdrFtrFont& font, int color);
// The headers-and-footers block; 0 when there is nothing to write, else 1.
int AdumpHdrFtr(FILE* out, const XlsHdrFtr* record, int16_t color);
