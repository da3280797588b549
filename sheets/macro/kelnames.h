// Range names, links to ranges of other documents and the document's hooks for
// macros, with the two package macros the spreadsheet runs by name.
#pragma once

#include "kvvalue.h"
#include "ssx.h"

KelData SSKelCreateName(SSX* ctx, KelData args);          // 1160
KelData SSKelChangeName(SSX* ctx, KelData args);          // 1159
KelData SSKelDeleteName(SSX* ctx, KelData args);          // 1162
KelData SSKelCreateISR(SSX* ctx, KelData args);           // 1161
KelData SSKelChangeISR(SSX* ctx, KelData args);           // 1163
KelData SSKelLocaliseNameRanges(SSX* ctx, KelData args);  // 1265
KelData SSKelGenNewName(SSX* ctx, KelData args);          // 1189
KelData SSKelGetHook(SSX* ctx, KelData args);             // 1155
KelData SSKelSetHook(SSX* ctx, KelData args);             // 1154
// A source text prepared for a file of another spreadsheet format (types 100, 109
// and 111 upper-cased, then made a valid range name): non-zero when it changed.
int AdjustRangeNameForForeignSS(SSX* ctx, const char* source, char* result, int length, int fileType);
void SSRemoveDocName(SSX* ctx);
int SSDocIsOpen(void* unused, const char* name);
