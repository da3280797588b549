// The structure built-ins: clearing and blanking cells, inserting and deleting rows,
// columns, sheets and blocks of cells, sorting, column widths and row heights, and
// undo and redo. Each checks its texts, refuses locked sheets and protected cells,
// brackets the engine command in an undo step of its own kind and asks for a repaint.
#pragma once

#include <string>

#include "kvvalue.h"
#include "ssx.h"

KelData SSKelClearCells(SSX* ctx, KelData args);      // 1139 [range list]
KelData SSKelBlankCells(SSX* ctx, KelData args);      // 1140 [range list]
// 1141 [text, count, kind 0 rows 1 columns else sheets, after] or [text, count].
KelData SSKelInsertRowCol(SSX* ctx, KelData args);
// The range of the context's last insertion or deletion of rows, columns or sheets,
// with the count of an insertion (0 for a deletion); none before the first.
struct SSLastChange {
  int32_t row1 = -1, row2 = -1;
  int16_t col1 = -1, sheet1 = -1, col2 = -1;
  int32_t count = 0;
};
const SSLastChange& ssLastChange(const SSX* ctx);
// 1142 [columns or rows text] or [text, count, kind 0 rows 1 columns 2 sheets].
KelData SSKelDeleteRowCol(SSX* ctx, KelData args);
// 1276 and 1277: range text, count, direction 0 down (up) or 1 right (left), after.
KelData SSKelInsertCells(SSX* ctx, KelData text, KelData count, KelData direction, KelData after);
KelData SSKelDeleteCells(SSX* ctx, KelData text, KelData count, KelData direction);
// 1152 and 1153: [range, key 1, order 1, key 2, order 2, key 3, order 3, flag]; an
// order of 0 is ascending.
KelData SSKelDoRowSort(SSX* ctx, KelData args);
KelData SSKelDoColSort(SSX* ctx, KelData args);
KelData SSKelSetColWidth(SSX* ctx, KelData args);      // 1148 [range list, width, best fit]
KelData SSKelSetRowHeight(SSX* ctx, KelData args);     // 1149 [range list, height, standard]
KelData SSKelResetColWidths(SSX* ctx, KelData args);   // 1150 [columns text]
KelData SSKelSetGlobalColWidth(SSX* ctx, KelData args);  // 1137 [width]
KelData SSKelGoUndo(SSX* ctx);                         // 1124
KelData SSKelGoRedo(SSX* ctx);                         // 1125
// Protects (flag 1) or unprotects the cells of the range list under one undo step.
void ssKelDoProtectCells(SSX* ctx, const char* text, int flag);
// A catalogue text with each "%s" replaced by the next of the two texts; other "%"
// sequences stay as they are, so a catalogue text can never read a missing argument.
std::string ssKelFormatText(const char* pattern, const char* first, const char* second);
