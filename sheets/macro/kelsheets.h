// Sheets and document options for macros: sheet names, the tab bar, new sheets,
// switching sheets, selection types, grid lines, currency, calculation options, zoom
// and print scale, charts, saving and object picture files; moving, copying and
// locking sheets, view and window information, hidden views, the window title, the
// edit line's state and revealing rows and columns of a view.
#pragma once

#include "kvvalue.h"
#include "ssx.h"

KelData SSKelSetWorkSheetName(SSX* ctx, KelData sheet, KelData name);  // 1243
KelData SSKelGetWorkSheetName(SSX* ctx, KelData sheet);                // 1244
KelData SSKelGetSheetsDisplay(SSX* ctx);                               // 1245
KelData SSKelSetSheetsDisplay(SSX* ctx, KelData flag);                 // 1246
KelData SSKelGetSheets(SSX* ctx);                                      // 1247
KelData SSKelNewSheetView(SSX* ctx);                                   // 1252
KelData SSKelSetSheetText(SSX* ctx, KelData text);                     // 1253
KelData SSKelGetSelectionType(SSX* ctx, KelData text);                 // 1250
KelData SSKelSetGridLines(SSX* ctx, KelData args);                     // 1136
KelData SSKelGridToggle(SSX* ctx);                                     // 1015
KelData SSKelSetCurrency(SSX* ctx, KelData args);                      // 1138
KelData SSKelGetCurrency(SSX* ctx);                                    // 1206
KelData SSKelSetCalcOptions(SSX* ctx, KelData args);                   // 1261
KelData SSKelGetCalcOptions(SSX* ctx);                                 // 1262
KelData SSKelSetZoomFactor(SSX* ctx, KelData args);                    // 1248
KelData SSKelGetZoomFactor(SSX* ctx);                                  // 1249
KelData SSKelSetPrintScaleFactor(SSX* ctx, KelData args);              // 1214
KelData SSKelGetPrintScaleFactor(SSX* ctx);                            // 1215
KelData SSKelUpdateCharts(SSX* ctx);                                   // 1197, 1207
KelData SSKelSave(SSX* ctx);                                           // 1120
KelData SSKelObjLoadFile(SSX* ctx, KelData value);                     // 1224
KelData SSKelFileContainsCharts(SSX* ctx, KelData args);               // 1190

// A sheet argument (a name with or without its colon, or an index) as its index; -1
// when a name is no sheet's.
int ssKelSheetArg(SSX* ctx, KelData value);
KelData SSKelMoveSheet(SSX* ctx, KelData source, KelData target);               // 1286
KelData SSKelCopySheet(SSX* ctx, KelData source, KelData target, KelData all);  // 1295
KelData SSKelSheetLock(SSX* ctx, KelData mode, KelData sheet, KelData lock);   // 1313
KelData SSKelGetViewInfo(SSX* ctx, KelData name);  // sub-code 26
KelData SSKelGetWinInfo(SSX* ctx, KelData index);  // sub-code 27
// -1 when the named view is hidden; hiding or showing a view (the last shown view
// is never hidden).
KelData SSKelViewHidden(SSX* ctx, KelData name);
void SSKelHideView(SSX* ctx, KelData name, KelData hide);
KelData SSKelSetWinTitle(SSX* ctx, KelData title, KelData refPath);  // 1304
KelData SSKelGetWinTitle(SSX* ctx);                                  // 1305
KelData SSKelEditlineState(SSX* ctx, KelData mode, KelData args);    // 1297
KelData SSKelUnHideRowCol(SSX* ctx, KelData view, KelData text);     // 1198
// The view of a name (an empty or null name: the current window's; a sheet prefix
// selects the sheet, else sheet 0); 0 when there is none.
uint32_t ssGetViewIDFromName(SSX* ctx, const char* name);
