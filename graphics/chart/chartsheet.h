// A chart's own data sheet addressed by text: cells as one or two column letters and
// a 1-based row number ("B7", "az12"), ranges as two cells joined by ".." in any
// order; values, headings and named parts read out as macro values; named parts
// (trees of range texts) kept, matched against ranges and freed; cell positions
// written back as text.
#pragma once

#include <cstdint>

#include "chart.h"
#include "kvvalue.h"

// An area of the sheet, 0-based and inclusive; one cell has first = last.
struct SheetArea {
  int32_t firstRow, firstColumn, lastRow, lastColumn;
};

// The texts written by the range writers, with their terminating zero.
constexpr int kRangeTextSize = 1025;

// The headings along the top of the grid (one a column) and down its side (one a
// row): the arrays trade places in a chart of orientation 1.
inline char** sheetTopHeadings(const Chart* c, const DataSheet* s) {
  return c->sheetOrientation == 1 ? s->rowHeadings : s->columnHeadings;
}
inline char** sheetSideHeadings(const Chart* c, const DataSheet* s) {
  return c->sheetOrientation == 1 ? s->columnHeadings : s->rowHeadings;
}

// 1 for a valid cell. `out` is always filled: the column (0 after a third letter),
// the row less one (-1 without digits).
int parseCell(GE* ge, const DataSheet* sheet, const char* text, SheetArea* out);
// 1 and the ordered area for two valid corners; 0 with `out` as it was otherwise.
int parseRange(GE* ge, const DataSheet* sheet, const char* text, SheetArea* out);
// A range when the text holds "..", else a cell.
int parseSheetArea(GE* ge, const DataSheet* sheet, const char* text, SheetArea* out);

// Values by the request's element 0: the (translated) words "Category Range" and
// "X-Values" give the column headings (texts in text mode 1, else their leading
// integers), a text holding "Legend" and a row number that row's heading, anything
// else the cells of the first row of a cell or range text (texts only in text mode
// 1, numbers as reals, empty cells null). Null for what cannot be read; an area off
// the sheet gives an array of one empty text.
void bgParseRange(GE* ge, Chart* chart, int unused, int textMode, KelData request, KelData* out);
KelData bgParseCatRange(GE* ge, Chart* chart, int textMode);
KelData bgParseLegRange(GE* ge, Chart* chart, const char* text);
KelData bgParseDataRange(GE* ge, Chart* chart, int textMode, const char* text);

// Named parts. The composed form of a part's tree (null for no such part); a part
// set from a value (an existing one updated in place, a new one appended; a new part
// without a value adds nothing); a part destroyed (every series then counts as new).
void bgGetPartInfo(GE* ge, Chart* chart, int unused, const char* name, KelData* out);
KelData bgComposeDataElements(GE* ge, const PartElement* element);
void bgSetPartInfo(GE* ge, Chart* chart, int unused, const char* name, KelData value);
void bgExtractDataElements(GE* ge, PartElement* element, KelData value);
void bgCopydataElements(GE* ge, PartElement* element, KelData value);
void bgDestroyPart(GE* ge, Chart* chart, const char* name);
// Whether a part's tree covers the rows of the area (columns are not compared), and
// the names of the parts that do (`out` left as it was when none does).
int bgEvaluateRange(GE* ge, const DataSheet* sheet, const PartElement* element, const SheetArea* area);
void bgGetGroupName(GE* ge, const DataSheet* sheet, const SheetArea* area, KelData* out);

// The size of a sheet given as an array of row arrays (row 0 and column 0 are the
// headings): 1 + the last column holding a value (at least 1) and 1 + the last row
// holding one (0 for none).
void computeRowsAndCols(GE* ge, KelData table, int* rows, int* columns);
// A cell's text from a row number written as passed and a 0-based column; a range
// text from (row, column, row, column) with the second column exclusive; one cell
// below the first corner (direction 1) or `offset` columns right of it. Each 1.
void computeCell(GE* ge, int row, int column, char* out);
int bgGetRangeStr(GE* ge, const int32_t* corners, char* out);
int bgGetCoordinate(GE* ge, const int32_t* corners, int direction, int offset, char* out);
// The chart placeholder of the current page with that identifier; null for none.
thing* bgGetTemplateThingFromId(GE* ge, int identifier);
