// Windows, the edit line, logical keys, display switches and the cursor for macros:
// further windows on the document, loading and editing the edit line, grid lines
// and grid addresses, suspended display, titles, widths and heights of views, the
// lists of views; moving the cursor to ranges, labels, marked and special cells,
// home and end, pasting names, selecting objects and choosing the macro's window.
#pragma once

#include <string>

#include "kvvalue.h"
#include "ssx.h"

KelData SSKelAddWindow(SSX* ctx);                             // 1055
KelData SSKelSetEditSize(SSX* ctx, KelData args);             // 1054
KelData SSKelLoadEditLine(SSX* ctx, KelData args);            // 1053
KelData SSKelEditLine(SSX* ctx, KelData args);                // 1044
KelData SSKelGridAddrToggle(SSX* ctx);                        // 1157
KelData SSKelSetNoGridAddr(SSX* ctx, KelData args);           // 1158
KelData SSKelToggleSyncScroll(SSX* ctx);                      // 1057
KelData SSKelDisableDisplay(SSX* ctx);                        // 1033
KelData SSKelEnableDisplay(SSX* ctx);                         // 1034
// Whether a macro suspended the screen updates of the document.
bool ssKelDisplaySuspended(SSX* ctx);
KelData SSKelTitleList(SSX* ctx, KelData view);               // 1022
KelData SSKelGetColWidth(SSX* ctx, KelData args);             // 1024
KelData SSKelGetRowHeight(SSX* ctx, KelData args);            // 1089
KelData SSKelListViews(SSX* ctx);                             // 1013
KelData SSKelGetDelViewNames(SSX* ctx);                       // 1225
// [range text, (standard flag), view name] on a named view (sub-codes 16 and 17).
KelData SSKelViewGetColWidth(SSX* ctx, KelData args);
KelData SSKelViewGetRowHeight(SSX* ctx, KelData args);
// The common width (height) of the columns (rows) of a range text in the view, -1
// when they differ; the view's default (14 points) for a text without a range.
int SSGetColWidths(SSX* ctx, uint32_t view, const char* text);
int SSGetRowHeights(SSX* ctx, uint32_t view, const char* text, int standard);
// The view's titles text: its title rows, then its title columns, comma-separated.
std::string SSUpdateTitles(SSX* ctx, uint32_t view);

KelData SSKelGoRange(SSX* ctx, KelData args);                 // 1126
KelData SSKelGoLabel(SSX* ctx, int code, KelData args);       // 1127, 1128
KelData SSKelGoMark(SSX* ctx, int code);                      // 1129, 1130
KelData SSKelGoSpcl(SSX* ctx, int code, KelData args);        // 1131, 1132
KelData SSKelGoHome(SSX* ctx);                                // 1133
KelData SSKelGoEnd(SSX* ctx, KelData flag);                   // 1134
KelData SSKelEnterEditMode(SSX* ctx);                         // 1109
KelData SSKelInsertLineBreak(SSX* ctx);                       // 1179
KelData SSKelPasteName(SSX* ctx, KelData args);               // 1182
KelData SSKelSetCellCursorDirection(SSX* ctx, KelData args);  // 1178
KelData SSKelSelectArrayFormulaRange(SSX* ctx);               // 1217
KelData SSKelSelectObj(SSX* ctx, int code, KelData name);     // 1256, 1307
KelData SSKelInitStrokeSelectMode(SSX* ctx);                  // 1196
KelData SSKelRepaintWindow(SSX* ctx);                         // 1114
KelData DoRedisplay(SSX* ctx);                                // 1235
KelData SSKelSetCurWin(SSX* ctx, KelData index);              // 1259
KelData SSKelGetCurWin(SSX* ctx);                             // 1260
// "document:window": nothing to do.
KelData SSKelLoadWindow(SSX* ctx, const char* text);
