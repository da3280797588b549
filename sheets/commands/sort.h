// Sort of the rows of a range by up to three key columns, or of its columns by up
// to three key rows. Rows (columns) move as wholes inside the range with their
// contents and formats; formulas travel like copied cells and references that would
// leave the sheet become invalid. Ties keep the order they had.
#pragma once

#include <cstdint>

#include "ssx.h"

// Sort values of cells without a number of their own.
constexpr double SORT_EMPTY_VALUE = -1.000000001e306;
constexpr double SORT_TEXT_VALUE = 1.000000001e306;

// Sorts the range; keys are column numbers (by rows) or row numbers, -1 for none;
// a non-zero order is ascending. Message 20727 when the entry table cannot be made.
void SortRange(SSX* ctx, const Rng* range, int byRows, int key1, int key2, int key3, int order1, int order2,
               int order3, int textOption);
// Drops keys that repeat an earlier key with the same order (a third key left after a
// dropped second one becomes the second); the number of keys left.
int setNumKeysSort(SSX* ctx, int* key1, int* key2, int* key3, int order1, int* order2, int* order3);
// The sort value of a cell (0 for none).
double ssGetValue(SSX* ctx, uint32_t cellId, int sheet, int row, int col);
// Journals every place of the range's first sheet.
void NoteSort(SSX* ctx, const Rng* range);
