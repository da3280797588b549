// Views for macros: titles, hidden rows and columns, saved, loaded and deleted
// views, narrowed views, the view a database command saved, the current view's
// name and manual page breaks.
#pragma once

#include "kvvalue.h"
#include "ssx.h"

KelData SSKelSetTitles(SSX* ctx, KelData view, KelData titles);  // 1145
KelData SSKelHideRowCol(SSX* ctx, KelData view, KelData text);   // 1172
KelData SSKelViewAll(SSX* ctx);                                  // 1173
KelData SSKelSaveView(SSX* ctx, KelData args);                   // 1168
KelData SSKelLoadView(SSX* ctx, KelData args);                   // 1174
KelData SSKelDeleteView(SSX* ctx, KelData args);                 // 1175
KelData SSKelViewSelectedRowCol(SSX* ctx, KelData args);         // 1176
KelData SSKelViewRange(SSX* ctx, KelData args);                  // 1177
KelData SSKelLoadDbSavedView(SSX* ctx);                          // 1166
KelData SSKelGetCurView(SSX* ctx);                               // 1255
KelData SSKelSetPageBrks(SSX* ctx, KelData args);                // 1146
KelData SSKelClearPageBrks(SSX* ctx);                            // 1147
// Every row and column of the current view shown, the titles hidden again.
void RevealAll(SSX* ctx);
