// Find and replace over the cells of a range or of the whole document, cell by cell
// from the cursor in row or column order, with plain or wildcard patterns, on the
// formula text or the displayed value; and the next text cell for the spelling
// checker.
#pragma once

#include "ssx.h"

// Kinds of FindReplace.
enum : int { SS_FIND = 0, SS_REPLACE_FIND = 1, SS_REPLACE_ALL = 2 };
// The longest search text of a cell and the longest result of a replacement.
constexpr int SS_FIND_TEXT = 1096;

// 1 when it found (kind 0) or replaced (kinds 1 and 2), else 0.
int FindReplace(SSX* ctx, int kind, const Rng* range, const char* pattern, const char* replacement, int caseFlag,
                int wholeCell, int rowOrder, int displayed);
// Tests one cell; on a match the cursor goes there and, with replace, the cell is
// re-entered with the replaced text. 1 on a match.
int replaceCellText(SSX* ctx, int replace, uint32_t cellId, const char* pattern, const char* replacement,
                    int wholeCell, int caseFlag, const Coord* at, int displayed, int wildcards);
// 0 when the whole text matches.
int ssFullSearch(SSX* ctx, int caseFlag, const char* text, const char* pattern, int wildcards);
// The start of the first match and the index of its last character in *end, or -1.
int ssStrStr(SSX* ctx, int caseFlag, const char* text, const char* pattern, int wildcards, int* end);
// Replaces every match in the text (SS_FIND_TEXT + 1 bytes); 0, with error 20510
// pending, when the result would be too long (the text is then left alone).
int replaceText(SSX* ctx, char* text, int start, int end, const char* pattern, const char* replacement,
                int caseFlag, int wildcards);
// 1 with the array formula's range for a cell of one.
int selectRangeForArrayFormula(SSX* ctx, uint32_t cellId, Rng* out);
// The cell's search text (SS_FIND_TEXT + 1 bytes).
void getCellStr(SSX* ctx, char* out, uint32_t cellId, int kind, int displayed);
// The next cell of the range in row (column) order, wrapping to the next row
// (column), sheet and back to the first sheet.
void ssMoveGetNextCell(const Rng* range, Coord* at, int rowOrder);
int ssMoveGetCellDiff(const Rng* range, const Coord* from, const Coord* to);
// The next text cell for the spelling checker (direction 1 next, -1 previous, 0 from
// the cursor); 1 with its text (1026 bytes) and the cursor on it.
int ssSpellGotoText(SSX* ctx, char* out, int direction);
// 1 when the cell's row and column are shown or it lies in the frozen titles.
int isCellReallyVisible(SSX* ctx, const Coord* cell, uint32_t viewId);
