// The spreadsheet-dump writers that the Excel filter shares with the spreadsheet
// import program: one dump line converted to 7-bit text and folded at the dump's
// line length, cell and range texts (sheet and column letters, "$" for absolute
// parts, ".." between corners), the column-width and calculation-style lines, and
// the small text helpers the readers use on numbers and names.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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

// Decimal digits (an optional sign first) into a 16-bit number; false when the text
// holds anything else, is empty or does not fit.
bool getint(int16_t* value, const char* text);
// 0 when the first n bytes are equal.
int cmpstr(const char* a, const char* b, int n);
// A backslash becomes two, a byte of 0x80 or more a backslash and two lower-case hex
// digits; out holds 3 × strlen(text) + 1 bytes.
void Encode_8bit_Chars(const char* text, char* out);

// Little-endian fields of Excel records.
void Readlushort(const unsigned char* bytes, uint16_t* value);
void Readlulong(const unsigned char* bytes, uint32_t* value);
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

// The dump's frame: opens the file ("w") and writes the document header, the
// revision and line-length line and the two stamp comments of the library; null
// when the file cannot be created.
FILE* Aopenfile(const char* path);
// "Spreadsheet End", the document ender, and closes the file.
void closefile(FILE* out);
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
