// The Lotus WK3 writer of sheetexp: settings records, row formats collected in the
// first pass of the dump, sheet default formats, the cell records of the second
// pass, and the trailer. It shares the Lotus record stream and formula encoder.
#pragma once

#include <cstdint>
#include <vector>

#include "exploop.h"
#include "xlsref.h"

namespace expo {

struct Wk3Settings {
  RangeRecord extent{};
  int calcMode = 0, calcOrder = 0, iterations = 0;
  int windowWidth = 0, windowRows = 0, openCol = 0, openRow = 0, leftCol = 0, topRow = 0;
  const int* defColW = nullptr;                 // per sheet
  const std::vector<ColWidth>* colWids = nullptr;  // per sheet
  const std::vector<int>* visCols = nullptr;       // per sheet
};

void WK3WriteRec(int opcode, const uint8_t* body, int length);
// Opens the file (28680 when it cannot be made) and writes the settings records.
void WK3WriteNonCellInfo(const char* path, const Wk3Settings& s);
uint8_t WK3FormatCode(bool prot, int style);
void WK3Format(int sheet, int row, int first, int last, uint8_t format);
void WK3FormatRow(int sheet, int row);
void WK3GblFmt(int sheet, int numberStyle, int labelStyle, bool prot);
void WK3Value(int sheet, int row, int col, double value);
void WK3LabelCell(int sheet, int row, int col, const char* text, int align);
void WK3ErrCell(int sheet, int row, int col);
void WK3NACell(int sheet, int row, int col);
void WK3FormulaCell(int sheet, int row, int col, const char* formula, double value, const char* stringResult,
                    int kind);
// The cell of a formula the worksheet cannot hold: its value (text, error or number),
// the formula named in the error file.
void WK3ValueKeptCell(int sheet, int row, int col, const char* formula, double value, const char* stringResult,
                      int kind);
// The trailer and the end record, then a checked close (28680 on a failed write).
void WK3eof();
// The text in place in code page 850, the worksheet's: a character that the page
// cannot hold becomes "?". Returns the first such character, 0 when none.
unsigned char ConvertToGroup1(char* text);

}  // namespace expo
