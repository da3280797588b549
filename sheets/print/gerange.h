// Sheet ranges evaluated for the graphics module's chart dialogs: a range text (or a
// range name) and an orientation give a header block, a label block and a data block,
// each returned with its cells' values in the order the chart reads them.
#pragma once

#include <cstdint>

#include "kvvalue.h"
#include "ssx.h"

// Range texts longer than this are refused, and so are blocks of more cells than the
// second (the answer holds a record of every cell).
constexpr int GE_RANGE_TEXT_MAX = 255;
constexpr int64_t GE_RANGE_CELLS_MAX = 1000000;

// [header text, label text, data text, header vectors (rows) or null, label vectors
// (columns) or null, data vectors]; each vector is [range text, [[cell text, value],
// ...]] with a text, a number (single precision, widened) or 0 as the value. Null when
// the text does not name a range, is too long or names too many cells.
KelData getDataForGEString(SSX* ctx, const char* text, int orientation, int headerRows, int labelColumns);
// Splits the range into its blocks: 0 when the text does not parse, else 1. The
// counts come back as used (0 where a block does not exist).
int SSVfyGERng(SSX* ctx, int orientation, int* headerRows, int* labelColumns, const char* text, int* hasLabels,
               int* hasHeaders, Rng* labels, Rng* headers, Rng* data);
