// Helpers shared by the readers of the spreadsheet import program (and, through the
// same library, by the export program): binary record headers and BOF records,
// Lotus number formats, the file-backed cell cache of the SYLK and DIF readers, the
// SYLK character escapes, name repair, the SYLK and DIF line helpers, bit writing
// and tolerant comparison of doubles. Fatal errors go through SheetsStop, which each
// program points at its own exit path.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "kvbytes.h"

// ---- fatal exits and progress ---------------------------------------------------

// The exception that carries a program's end to its entry point, so that every
// destructor on the way runs. code 0 is the normal end.
struct SheetsExit {
  int code;
};
using SheetsFatalFn = void (*)(int code, const char* text);
// Set by the program; called with the message code and text (null: the message
// file's text). When it returns, SheetsStop throws SheetsExit.
extern SheetsFatalFn SheetsFatal;
[[noreturn]] void SheetsStop(int code, const char* text);
// Called by SheetImpStr after every line with the position and the input's size.
using SheetsProgressFn = void (*)(long position, long size);
extern SheetsProgressFn SheetsProgress;

// The input kind (1 SYLK, 2 DIF, 3 Lotus, 5 Excel, 10 embedded Excel, 0 none).
extern int16_t sourceSS;
// Size of the input, for progress.
extern long fileSize;
// Set once the DIF reader has passed its DATA item: every line is then a value line.
extern bool difDataPart;

// The compound-file names of the programs: each byte of the name as one 16-bit
// character; the characters written.
int WidenLatin1(char16_t* dst, const char* src, int count);

// ---- binary records ---------------------------------------------------------------

int ReadRecHeader(FILE* file, int* length, unsigned char* copy);
int ReadRecBody(FILE* file, unsigned char* buffer, int length);
int GetLotBOF(FILE* file, int* second);
int GetXlsBOF(FILE* file, int* sheetType, int* recordType);
int xlsBOF(const unsigned char* body, int length, int* sheetType);
// An RK value (4 bytes) or an 8-byte IEEE double into a double.
void ReadRKnum(const KvByteReader& r, size_t at, double* value);
void ReadXLSNUMBER(const KvByteReader& r, size_t at, double* value);

// ---- Lotus values (each returns the bytes used) ---------------------------------
// Each reads the value at a position of the record's reader; a value the record
// does not hold throws KvByteError.

struct LotCellCoord {
  int row, sheet, column;
};
int Readlsshort(const KvByteReader& r, size_t at, int16_t* value);
int ReadCELLCOORD(const KvByteReader& r, size_t at, LotCellCoord* out);
int ReadFRMT(const KvByteReader& r, size_t at, unsigned char* format);
int ReadRELBITS(const KvByteReader& r, size_t at, unsigned char* flags);
int ReadTREAL(const KvByteReader& r, size_t at, double* value, int* special);
int ReadSNUM(const KvByteReader& r, size_t at, double* value);
bool isaSNUM(double value);
double LotWK12Ieee(const KvByteReader& r, size_t at);
// The two corners of a 0-based range (columns, rows, sheets) as cell coordinates.
void GetRangeCells(int col1, int row1, int sheet1, int col2, int row2, int sheet2, LotCellCoord* first,
                   LotCellCoord* second);

// Copies n bytes to out and returns the end of the copy. Most texts a cell's record
// or line is made of are a few bytes long: those are copied without a call.
[[gnu::always_inline]] inline char* CopyShort(char* out, const char* text, size_t n) {
  if (n >= 8 && n <= 16) {
    std::memcpy(out, text, 8);
    std::memcpy(out + n - 8, text + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(out, text, 4);
    std::memcpy(out + n - 4, text + n - 4, 4);
  } else if (n >= 2 && n < 4) {
    std::memcpy(out, text, 2);
    std::memcpy(out + n - 2, text + n - 2, 2);
  } else if (n < 2) {
    if (n) *out = *text;
  } else {
    std::memcpy(out, text, n);
  }
  return out + n;
}

// ---- cell cache ---------------------------------------------------------------------

constexpr int CELL_TEXT_SIZE = 1096;  // each text with its terminator
constexpr int SHEET_MAX_ROWS = 16000;
constexpr int SHEET_MAX_COLS = 702;

// The letters of a 0-based column (as getCol writes them) into out (room for eight),
// unterminated; their count. A sheet's columns are worked out once, each kept with
// its count in the last byte: a dump writes them again and again.
extern char ImpColumnLetterCache[SHEET_MAX_COLS][8];
size_t ImpColumnLettersFirst(int column, char* out);
inline size_t ImpColumnLetters(int column, char* out) {
  if (column < 0 || column >= SHEET_MAX_COLS || !ImpColumnLetterCache[column][0])
    return ImpColumnLettersFirst(column, out);
  const char* k = ImpColumnLetterCache[column];
  std::memcpy(out, k, 4);  // getCol writes at most three letters for a sheet's column
  return size_t(k[7] & 7);
}
// A record is the size of what it holds: a head of at most 33 bytes and the two
// texts.
constexpr int CELL_HEAD_MAX = 33;
constexpr int CELL_RECORD_MAX = CELL_HEAD_MAX + 2 * (CELL_TEXT_SIZE - 1);

// One cell of the SYLK and DIF readers. In the cache its record (little-endian)
// begins with a byte telling which fields are not 0 (0x01 style, 0x02 label, 0x04
// protection, 0x08 shared, 0x10 font, 0x20 borders), then those fields in that
// order, the formula's and the value's lengths (one byte below 128, else two: 0x80
// with the high bits, then the low byte), and the two texts without terminators.
// The row and column are the record's place: they are not in it.
struct ImpCell {
  uint16_t style = 0;      // style word
  uint16_t label = 0;      // label flag
  uint16_t prot = 0;       // protection flag
  uint16_t column = 0;     // 1-based
  uint16_t row = 0;        // 1-based
  uint16_t shared = 0;     // 1 defines a shared expression, 2 a shared value
  uint32_t font = 0;       // font attribute word
  unsigned char border[16] = {};  // top, bottom, left, right
  char formula[CELL_TEXT_SIZE] = {};
  char value[CELL_TEXT_SIZE] = {};
};
// A cell's fields and texts as a record holds them, the texts not terminated (a
// view of a record read points into the cache until its next call).
struct ImpCellView {
  uint16_t style = 0, label = 0, prot = 0, shared = 0;
  uint32_t font = 0;
  const unsigned char* border = nullptr;  // null: no borders
  const char* formula = "";
  size_t formulaLength = 0;
  const char* value = "";
  size_t valueLength = 0;
  bool valuePlain = false;  // the value is known to hold only characters that stand for themselves in a dump line
};
// The cell's view (its texts at most CELL_TEXT_SIZE - 1 bytes).
ImpCellView ImpCellViewOf(const ImpCell& cell);

// Writes the record (at most CELL_RECORD_MAX bytes) and returns its size.
int ImpCellEncode(const ImpCell& cell, unsigned char* record);
// The size ImpCellEncode gives the cell's record.
int ImpCellRecordSize(const ImpCell& cell);
// False when the record is not one of the given size. Row and column become 0.
bool ImpCellDecode(const unsigned char* record, int size, ImpCell* cell);
inline bool BorderIsSet(const unsigned char border[16]) {
  uint64_t a, b;
  std::memcpy(&a, border, 8);
  std::memcpy(&b, border + 8, 8);
  return (a | b) != 0;
}
// Makes the record an empty one: every field 0 and both texts empty. What lies past
// a text's terminator is never read, so the rest of the arrays is left as it is.
void ImpCellClear(ImpCell* cell);
// What snprintf(out, size, "%s", text) writes, without its format machinery: at most
// size - 1 bytes of the text and the terminator (size is at least 1).
void CopyBounded(char* out, size_t size, const char* text);

// Every call sets the grid, bounded by the format tables' 16000 rows and 702
// columns; the cells stored keep their row and column. The records stay in memory
// until they outgrow a few megabytes; then the cache moves them to its file (made
// with mkstemp in TMPDIR, /tmp without it) and reads them back from there.
void init_Cells(int rows, int columns);
// Whether the 1-based cell lies in the grid (the first use sets the full grid).
// Every cell of an import asks: the grid's bounds are kept where the question is
// answered without a call (0 rows: no grid yet).
struct ImpGridBounds {
  int rows = 0, columns = 0;
};
extern ImpGridBounds ImpGrid;
bool cellInGridFirst(int row, int column);
inline bool cellInGrid(int row, int column) {
  if (!ImpGrid.rows) return cellInGridFirst(row, column);
  return row >= 1 && column >= 1 && row <= ImpGrid.rows && column <= ImpGrid.columns;
}
// 1 with the record (an empty one for a cell never stored), or 0 when the cell is
// outside the grid or cannot be read.
int getCell(ImpCell* cell, int row, int column);
// Whether a record was stored for the 1-based cell since the cache was last made.
bool cellStored(int row, int column);
// Stores row and column into the record and stores it; outside the grid nothing is
// stored. A failing write to the file ends the program (127, message 27889).
void putCell(ImpCell* cell, int row, int column);
// The same from a view, without a record of the full size in between (texts of at
// most CELL_TEXT_SIZE - 1 bytes).
void putCellView(const ImpCellView& cell, int row, int column);
// 1 with a view of the stored record (an empty one for a cell never stored), 0 as
// getCell.
int getCellView(ImpCellView* cell, int row, int column);
// Forgets every record and closes and removes the file; safe to call more than once.
void endCell();
// Record bytes the cache stored and gave back since it was last made (they are kept
// past endCell), and the bytes its file holds now.
long long cellCacheBytesWritten();
long long cellCacheBytesRead();
long long cellCacheFileBytes();

// ---- SYLK escapes and names ----------------------------------------------------------

void SYLKtranslate(char* text);
// The format texts of the dates (by their digits) and times (by their variant) as
// the worksheet writers and SYLK's picture formats give them.
extern const char* const XlsDateTexts[16];
extern const char* const XlsTimeTexts[4];
// The date or time style whose format text a SYLK picture format is; -1 for none.
int SylkPictureStyle(const std::string& picture);

// The characters SYLK has no escape for (each written "?"), once each.
std::string TARNtranslate(char* text, char* output);
// out holds strlen(name) + 3 bytes.
bool BadTarnName(const char* name, char* output);
bool BadSylkName(const char* name, char* output);

// ---- SYLK and DIF lines -------------------------------------------------------------

constexpr int SHEETIMP_LINE = 600;
// Reads one line into buffer (SHEETIMP_LINE + 1 bytes); *count gets its length plus
// the terminator. Returns the last character read (EOF at the end of the file).
int SheetImpStr(FILE* file, char* buffer, int* count);
// The same line ends and progress, the line kept whole whatever its length. It
// reads the file ahead a block at a time: only SheetImpLine may read a file it is
// given. SheetImpLineStart begins a file just opened (one at the same address as a
// file closed before leaves nothing of that one).
int SheetImpLine(FILE* file, std::string* line);
void SheetImpLineStart(FILE* file);
// The file offset of the next line SheetImpLine or SheetImpLineInPlace reads.
long SheetImpLineOffset();
// What the block read holds past the last line read: *count bytes; the file may go
// on past them. A reader may take a line there itself, and then passes over it with
// SheetImpLineSkip (n bytes, its end included), which reports progress as the line
// reads do.
char* SheetImpLineAhead(size_t* count);
void SheetImpLineSkip(size_t n);
// Marks of a line read in place: it holds a double quote, an escape character.
constexpr unsigned SHEETIMP_QUOTE = 2, SHEETIMP_ESCAPE = 4;
// The same line read in place: *text gets it, ended by a NUL written over its line
// end in the block read, or put together in *whole when it runs over the block's end
// (either stays until the next read), *length its length and *marks the marks of its
// characters. Returns what SheetImpLine returns.
int SheetImpLineInPlace(FILE* file, std::string* whole, const char** text, size_t* length, unsigned* marks);
// The record type of the line and the position after its word.
const char* GetRecType(const char* line, int* type);

namespace imp {
// Copies up to a newline, a NUL or a stop character, at most size - 1 bytes and a
// NUL; returns the position of the character that ended the copy.
const char* copyText(char* out, int size, const char* text, const char* stops);
}  // namespace imp
// The same with at most size - 2 characters; a text beginning with "+" gets an
// apostrophe in front.
const char* copynText(char* out, const char* text, const char* stops, int size);
// Rewrites DATE-like calls: the three arguments after the first "(" become
// "+DATE(third,first,second)". text holds at least strlen + 8 bytes.
void ConvertDateFormula(char* text, int size);

// ---- other helpers ---------------------------------------------------------------------

void WriteBits(int first, int last, uint32_t value, unsigned char* buffer);
// Tolerant comparison of doubles and case-blind prefixes: the spreadsheet engine's
// (numcmp.h).

// The error values of the formats that name each error (SYLK, the Excel workbooks)
// against the evaluator's error states ("ERR#DIV/0" is "#DIV/0!", "NA" is "#N/A").
// The value of a state: "#VALUE!" for a wrong argument, a failed search and the
// database errors, the general error "#NUM!" for "ERROR", "PENDING", "CIRCULAR" and
// the states of the other "ERR#" kinds, null for a text that is no error state.
const char* ErrorValueOfState(const char* state);
// The state of an error value that begins with "#": "ERROR" for one without a state
// of its own.
const char* StateOfErrorValue(const char* value);
// A workbook's error code of its error value ("#REF!" 23; #NULL! 0, #DIV/0! 7,
// #VALUE! 15, #NAME? 29, #NUM! 36, #N/A 42); -1 for any other text.
int ErrorCodeOfValue(const char* value);
