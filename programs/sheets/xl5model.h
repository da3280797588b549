// The Excel 5 path of sheetexp reads the whole dump before it writes: the sheet
// model (one view per sheet, its rows in the order first seen, each row's cells in
// the order made), the document settings, the cross-sheet references and add-in
// calls of every sheet's formulas, and the header and footer texts. The workbook
// writer walks this model afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "xlsref.h"

namespace expo {

constexpr int XL5_SHEETS = 256, XL5_ROWS = 16384, XL5_COLS = 256;

// Cell kinds.
enum : int32_t { XC_NUMBER = 0, XC_LABEL = 1, XC_FORMULA = 2, XC_FORMULA_TEXT = 3, XC_ARRAY = 4, XC_SHARED = 5 };

struct ExpCell {
  int32_t col = 0, kind = XC_NUMBER, style = 0;
  int32_t line = 0;  // the dump line that set it
  bool hasValue = false, hasFormula = false;
  bool textResult = false;  // a formula's last value is a text (value holds it unquoted)
  bool booleanResult = false;  // a formula of the boolean style: its value is TRUE or FALSE
  std::string value, formula;
  std::string arrayRange;  // an array formula's range as the dump gives it
};
struct ExpRow {
  int32_t row = 0;
  std::vector<ExpCell> cells;
};
struct ExpView {
  std::string name;
  std::array<int32_t, XL5_COLS> colWords{};
  std::vector<int32_t> rowHeights;  // XL5_ROWS entries once one is set
  std::vector<std::pair<int32_t, int32_t>> visibleRows;
  int32_t defColWidth = 0, defRowHeight = 0;
  bool listsVisibleColumns = false;  // a column it does not list is hidden
  int32_t rowCount = 0;
  std::vector<ExpRow> rows;
  int32_t rowHeight(int row) const {
    return row >= 0 && size_t(row) < rowHeights.size() ? rowHeights[size_t(row)] : 0;
  }
};
struct SheetRef {
  uint16_t titleRows = 0, titleCols = 0;
  std::vector<int> refSheets;   // at most 255
  std::vector<int> addinFuncs;  // positions in XlsAddInFn
};
struct Xl5NamedRange {
  std::string name;
  RangeRecord range;
};
struct Xl5Colour {
  std::string name;
  int r = 0, g = 0, b = 0;
};

// The document settings and the model.
struct SSEXPRec {
  int calcMode = 0, calcOrder = 0, iterations = 1, calcInterval = 0;
  bool minimalRecalc = false, background = false, onDisplay = false, typeConversion = false;
  int printFlags = 0, fitWide = 0, fitTall = 0, pageWidth = 0, pageHeight = 0;
  RangeRecord windowTopLeft{};
  int defaultLabelStyle = 0, defaultNumberStyle = 0;
  int defaultTextAlign = 0, defaultNumberAlign = 0;
  int docColWidth = 0, defaultFontSize = 0;
  bool protectionUsed = false;
  // "Date Numbers Standard": the dump's serial dates already count the leap day of
  // 1900 that the workbook's serial dates count; without it a date from 1 March 1900
  // on is one day more in the workbook.
  bool dateStandard = false;
  int rightMargin = 0, leftMargin = 0, topMargin = 0, bottomMargin = 0;
  int noGrid = 0, showPageBreaks = 0;
  std::vector<Xl5NamedRange> names;
  std::string sheetNames[XL5_SHEETS];
  int viewCount = 0;
  std::vector<int> referencedSheets;  // at most 256
  std::unique_ptr<ExpView> views[XL5_SHEETS];
  SheetRef sheetRefs[XL5_SHEETS];
  std::vector<Xl5Colour> colours;
  int whiteColour = -1, blackColour = -1;
  bool colourMapRead = false;
  std::vector<std::string> typefaces;
  std::string notExported;  // at most 4,095 characters
  std::string header, footer;
};
extern SSEXPRec SSEXP;

// ---- the model -----------------------------------------------------------------
bool IsPlaneValid(int index);
bool IsRowValid(int row);
bool IsColValid(int col);
ExpView* CreateView(int index);
const char* GetSheetName(int index);
ExpView* ExpGetView(int index);
std::vector<ExpCell>* ExpGetCellList(int view, int row);
ExpCell* ExpGetCell(int view, int row, int col);
// The new cell, or null outside the limits or without a view. The pointer holds
// until the next cell of its row is made.
ExpCell* CreateCell(int view, int row, int col);
void AddToExtRef(int view, const std::string& formula, int shared);
void SetExtRef(const char* letters);
void SetSheetExtRef(int view, const char* letters, int offset);
void GetAddinName(const std::string& formula, int view);

// ---- the dump reader -------------------------------------------------------------
void InitializeSSEXP();
void DoNonCellLine(FILE* stream, const std::string& line);
void DoCellLine(const std::string& line);
// Reads the dump and writes the workbook; ends the run through EXIT_Errno.
[[noreturn]] void KvToXL5(FILE* stream, const char* target);
// The last formula read, for the "Formula:" record.
extern std::string LastFormula;
extern RangeCorner LastRng;

// ---- header and footer -------------------------------------------------------------
void getHFAttrs(std::string& codes, std::string& plain);
void getHdrFtrText(std::string& text);
// One header or footer record of the dump: whether the line was one.
bool DoHeaderFooterLine(const std::string& line);

// ---- the workbook writer -------------------------------------------------------------
int XL5Export(const char* target);
// The NOTE record of a cell: its text continued past the record's room.
void Xls5Write_Note(int row, int col, const std::string& text);
void Xls5Write_Label(int row, int col, int xf, const std::string& text);
// The dump line of the cell being written, for the run's report.
int Xls5CurrentLine();

}  // namespace expo
