// Text that runs out of its cell into the empty cells beside it, as seen from the
// cell it runs into.
#pragma once

#include <cstdint>
#include <string>

#include "ssx.h"

// Whether the column shows: in title mode whether it is one of the view's title
// columns, otherwise whether it lies in one of the view's shown column runs. The view
// is the one printing while the context prints or previews, else the current window's.
int SSvisible(SSX* ctx, int col, int titleMode, int sheet);
// From the column towards the cell whose text could reach it (to the left when
// leftwards): 1 with the source column, the width in characters and the count of the
// shown columns passed; 0 when a wrapping or unfit cell comes first, the text could not
// run this way, the columns run out or pass 1095 characters, or (with requireEmpty)
// the column itself holds a cell.
int GetLRBleedOver(SSX* ctx, int col, int sheet, int leftwards, int row, int* srcCol, int* width, int* count,
                   int titleMode, int requireEmpty);

struct SSBleedIn {
  std::string part;    // the characters that show from this column on
  std::string whole;   // the source's whole text
  FontRecord font{};
  int32_t offset = 0;  // from the source text's anchor to this column
  int changed = 0, align = 0, colour = 0, vAlign = 0, srcCol = -1;
};
// The text another cell places into this one, measured in print mils: the number of
// characters that show (the part), -1 for a source centred across a selection, 0 when
// nothing runs in. Measured with the print fonts while the context prints or
// previews; on the screen nothing is measured yet and the answer is 0.
int GetBleedOver(SSX* ctx, SSBleedIn* out, int col, int row, int titleMode, int leftwards);

// Completes the unset parts of a cell's font (typeface and size 255, no style bits)
// from the default font.
void merge_attrs(SSX* ctx, const FontRecord& font, const FontRecord& defaults, FontRecord* out);
