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
// An 8-byte little-endian IEEE double.
double Xls2Ieee(const unsigned char* bytes, int length);
// An RK number: a 30-bit integer or the high 30 bits of a double, divided by 100
// when bit 0 is set.
void XLSRkToNum(const unsigned char* bytes, double* value);

// Writes one dump line: converted to 7-bit text (bytes outside printable ASCII as "^"
// escapes), cut into physical lines of at most 80 characters, each continuation
// beginning with a blank. A final newline of the text is not part of the line.
void Aprintline(FILE* out, const char* text);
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
