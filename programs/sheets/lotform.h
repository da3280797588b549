// Lotus formula decoding: the postfix byte code of a formula cell of either Lotus
// generation becomes formula text in the dump's syntax, and the formula cell's line
// is built (attribute text, address, last value, formula). Functions the spreadsheet
// does not have are still written, the cell is marked as a problem and, by the
// user's answer, written as its value only. The readers' cell formats and the
// record cursor that the formula line uses are here too, for the readers to grow.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "imputil.h"
#include "kvbytes.h"

// ---- hooks of the program --------------------------------------------------------

// Asks about a function the spreadsheet does not have: the answer 0 to 3.
using LotAskFn = int (*)(const char* function, int column, int row, int sheet, int choice);
extern LotAskFn LotUnsupportedFunc;
// Reports an external reference in a formula.
using LotExtRefFn = void (*)(const char* name, int column, int row, int sheet);
extern LotExtRefFn LotUnsupportedExtRef;
// The user's standing answer (3: values only); null reads as 0.
extern int* LotFormulaFlag;

// ---- cell formats of the readers ------------------------------------------------

// One cell format of a three-dimensional file.
struct LotCellFormat {
  unsigned char format = 0;   // bit 7 protected, 4-6 type, 0-3 decimals or special number
  unsigned char flags = 0;    // bit 6 bold, bit 7 italic
  int typeface = -1;          // index in the typeface list, -1 none
  int fontColor = -1;
  bool underline = false;
  int pointSize = 0;
  bool wrap = false;
  int shadeFore = 0, shadeBack = 0, shadePattern = 0;
  bool shadeBackFlag = false, shadeForeFlag = false;
  int left = 0, right = 0, top = 0, bottom = 0;                  // border styles
  int bottomColor = 1, topColor = 1, rightColor = 1, leftColor = 1;
};
// Protection marks are written once the file has a FILESEAL record.
extern bool LotProtectionOn;
// Sets the default format of a sheet, and the format of a run of columns of a row.
void LotWK3SetDefault(int sheet, const LotCellFormat& format);
void LotWK3AddRun(int sheet, int row, int firstColumn, int lastColumn, const LotCellFormat& format);
void LotWK3ResetFormats();
// The cell's format: its row's run covering the column, else the sheet's default.
int LotWK3GetCellFRMT(const LotCellCoord& cell, LotCellFormat* out);
// The attribute text of the format ("(') " for a problem formula); *date is set for
// date formats.
void LotWK3DumpFRMT(std::string* out, const LotCellFormat& format, char labelPrefix, bool* date, bool problem);

// The global protection byte of a two-dimensional file.
extern unsigned char Lotgloprot;
// The attribute text of a two-dimensional format byte (prefix 0 for values).
void LotDumpstyle(std::string* out, unsigned char format, char labelPrefix, bool* date);

// ---- the record cursor of two-dimensional files ------------------------------------

// The body of the record being read; a value past its end throws KvByteError.
extern KvByteReader LotbuffP;
int LotExtint(KvByteReader& c);
// 0 number, 1 ERR#NUM, 2 NA, 3 string.
double LotExtfloat(KvByteReader& c, int* kind);

// ---- formula decoding ------------------------------------------------------------

// The two-dimensional add-in functions of the file, in file order.
void AddtoBuiltInList(int opcode, int args, const char* nameText);
void LotResetFormulaState();
// The problem-marked answer of the last function handled (1 values only).
extern int LotLastAnswer;

// Decodes the byte code (postfix, until opcode 3) of a three-dimensional formula; the
// formula text, *problem set when the cell cannot be taken over as it is, and *cut
// (when given) when the code ends before its end opcode.
std::string LotWK3DecodeFormula(const unsigned char* code, int length, const LotCellCoord& cell, bool* problem,
                                bool* cut = nullptr);
// Decodes the byte code of a two-dimensional formula at the cell (column, row).
std::string LotWK1DecodeFormula(const unsigned char* code, int length, int column, int row, int version,
                                bool* problem, bool* cut = nullptr);
// The formula cell's dump line of a three-dimensional FORMULA record body; file
// supplies the string record that follows a formula with a string value (may be
// null). *cut (when given) is set when the record is too short for the cell's fields
// or its code.
std::string LotWK3_FORMULACELL(const unsigned char* body, int length, FILE* file, bool* cut = nullptr);
// The same for the two-dimensional FORMULA record at LotbuffP.
std::string LotFormula(FILE* file, int version, bool* cut = nullptr);

// Range names: rejected names, their replacements and the check of a name.
bool LotBadrange(const char* name);
std::string LotRenbadrng(const char* name);
const char* LotReplacedName(const char* name);
