// The Lotus WK1 writer of sheetexp and the formula encoder of the Lotus targets:
// records framed as opcode, length and body (little-endian, the table's fixed body
// length padded with zeros), the settings records that open the file, the cell
// records, and formula byte code built from the dump's formula tree.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "exploop.h"
#include "xlsref.h"

namespace expo {

extern FILE* lotFP;
// The shared-formula offsets of the cell being encoded.
extern int LotRowOffset, LotColOffset, LotSheetOffset;
// The sheet of the WK3 formula cell being written; references without a sheet take it.
extern int Sheet_Number;

// The failure messages appended to a formula stored as a label, by failure code.
extern const char* const LotFailureText[4];

void LOTWriteRec(int opcode, const uint8_t* body, int length);
// Opens the file and writes the beginning-of-file record (28680 when it cannot be made).
void LOTbof(const char* path);
struct LotSettings {
  RangeRecord extent{};
  int calcMode = 0, calcOrder = 0, iterations = 0;
  int numberStyle = 0x0202, labelStyle = 0x0F00, columnWidth = 9;
  int cursorCol = 0, cursorRow = 0, screenCols = 0, screenRows = 0, leftCol = 0, topRow = 0;
  const std::vector<ColWidth>* widths = nullptr;
  const std::vector<int>* visible = nullptr;
  bool protect = false;
};
void LOTWriteNonCellInfo(const char* path, const LotSettings& s);
void LotPut16(uint8_t* out, int value);
// The format byte of a style in the two- or three-dimensional files' table.
uint8_t LotFormatByte(int style, bool prot, bool wk3);
// The format byte; writes the label prefix the style implies into prefix[0].
uint8_t LOTGetCellFormat(int style, bool prot, int align, uint8_t* prefix);
void LOToutcellstyle(int style, bool prot, uint8_t* prefix, int align, const RangeCorner& cell);
void LOTputval(double value, int style, bool hasValue);
void LOTlabel(uint8_t prefix, const char* text);
// A formula that failed to encode (failure not 0) keeps its last value, the text
// result when kind is 3, and the run names it.
void LOTformula(const uint8_t* code, double value, int length, int failure, const char* text, int kind,
                const char* textResult = nullptr);
// The run's report of a formula the worksheet cannot hold, at its cell (row and
// column from 0).
void LOTreportValueKept(const char* formula, int row, int col);
void LOTcellout(uint8_t* out, const RangeCorner& ref);
void LOTrangeout(uint8_t* out, const RangeRecord& range);
void LOTWrite8ByteIeee(uint8_t* out, double value);
// Encodes the formula into code (at least 2048 bytes); its length, 0 when the text
// holds no formula, with the failure code in *failure.
int LOTencode(const char* formula, uint8_t* code, int* failure);
// Encodes the formula of the current cell and writes its record or label fallback.
void LOTcopyexpr(double value, const char* formula, int kind, const char* textResult = nullptr);
int Kv2LotusFunc(const char* name, int* args);
int KvToWK3Func(const char* name, int* args);
// The WK3 code of the formula into code (size bytes); its length, 0 for no formula.
int WK3copyexpr(double value, const char* formula, uint8_t* code, int size, int* failure);
void WriteWK3SNUM(uint8_t* out, int n);
void WriteWK3TREAL(uint8_t* out, double value);
void WriteWK3CELLCOORD(uint8_t* out, int row, int sheet, int col);
int is_name_range(const char* text, RangeRecord* range);
// The kind of a formula operand the encoders of every target share: a named range
// (with its entry's range), a range or a cell (with the shared-formula offsets added
// to their relative parts), a 16-bit integer or another number (value), a text, or
// nothing (an empty text).
enum { OPD_NUMBER = 0, OPD_CELL = 1, OPD_RANGE = 2, OPD_INTEGER = 5, OPD_STRING = 6, OPD_NAME = 7, OPD_NONE = -1 };
int LOToutoprnd(const char* text, RangeRecord* range, double* value);
// True when a formula's operand reaches past the first sheet, the one sheet that SYLK,
// the WK1 and the older Excel worksheets hold: a reference to a later sheet, a 3-D
// range, or a name that stands for cells of a later sheet. Written as a reference of
// the one sheet it would name other cells, so the formula keeps its value instead.
bool BeyondFirstSheet(const char* text);
// True when the formula's INDIRECT (the suite's or the hidden one) is given a text
// naming a sheet, which a target of one sheet cannot hold under any name.
bool IndirectBeyondFirstSheet(const char* formula);
void force_upper_str(char* text);
// Upper-cases a formula's names and references but leaves its quoted strings as written.
void force_upper_formula(char* text);
// Ends the file: the end record, then a checked close (28680 on a failed write).
void LOTeof();
void LOTclose();

}  // namespace expo
