// The settings and tables that the older conversion loop of sheetexp collects from
// the dump's document records, kept after a run for its tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xlsref.h"

namespace expo {

constexpr int kSheets = 256;
constexpr int kColumns = 702;
constexpr int kRows = 32767;
constexpr int kColours = 253;
constexpr int kTypefaces = 256;

struct ColourEntry {
  uint32_t value = 0;
  uint8_t flag = 0, c = 0, m = 0, y = 0, k = 0;
  std::string name;
};

struct ColWidth {
  int column, width;
};

// The settings and tables of one run.
struct ExportLoop {
  int view = -2;
  bool secondPass = false;
  bool dateStandard = false, inColourMap = false, inTypefaces = false, settingsWritten = false;
  int defaultNumberStyle = 0x0202, defaultLabelStyle = 0x0F00;
  int calcMode = 0, calcOrder = 0, iterations = 0;
  int windowCols = 0, windowRows = 0, topLeftRow = 0, topLeftCol = 0, openRow = 0, openCol = 0;
  int leftMargin = -1, rightMargin = -1, topMargin = -1, bottomMargin = -1, landscape = -1;
  int labelAlign = 1, numberAlign = 0;
  RangeRecord extent{};
  bool protectionUsed = false;
  int lineLength = 80;
  int DefColW[kSheets] = {};
  std::vector<ColWidth> ColWids[kSheets];
  std::vector<int> VisCols[kSheets];
  std::vector<int> VisRows;
  std::vector<ColWidth> RowHeights;
  std::vector<ColourEntry> colours;
  std::vector<std::string> typefaces;
  uint32_t defaultAttrs = 0;
  int defaultColour = -1;
  // Across cell lines.
  int prevCol = -1, prevRow = -1, prevSheet = 0;
  int LastR = 0, LastC = 0;              // one past the highest row and column seen
  int lastRowRead = 0, lastColRead = 0;  // 1-based, of the last cell line read
  std::string lastFormula;
  RangeCorner lastFormulaCell;
  int RowOffset = 0, ColOffset = 0, SheetOffset = 0;
  bool rowWrap = false;
  int lastStyleAlign = 0;
  uint32_t lastStyleAttrs = 0;
  uint8_t lotPrefix[2] = {};  // the WK1 label prefix, kept from cell to cell
  // The older Excel writer's rows: the rows of the first pass (one past the last),
  // the row being written in the second, its first cell's position and wrap flag.
  int xlsRows = 0, xlsRow = -1;
  long xlsFirstCell = 0;
  bool xlsWrap = false;
};

// The settings of the last run of the loop.
const ExportLoop& LastExportLoop();

}  // namespace expo
