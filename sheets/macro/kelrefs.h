// References inside formulas and the texts around cells for macros: the reference
// mode cycle of the edit line, precedents and dependents, the trace lists, linked
// ranges, named expressions, hyperlinks, auto-fill, HTML and the spelling steps.
#pragma once

#include <vector>
#include <string>

#include "kvvalue.h"
#include "ssx.h"

KelData SSKelFormulaReference(SSX* ctx);                          // 1156
KelData SSKelCellRefDir(SSX* ctx, KelData args);                  // 1058
KelData SSKelDispDepCellList(SSX* ctx, KelData add, KelData cell);  // 1317
KelData SSKelDispRefCellList(SSX* ctx, KelData add, KelData cell);  // 1316
KelData SSKelCellInExtRange(SSX* ctx, KelData args);              // sub-code 36
KelData SSKelNamedExpUtils(SSX* ctx, KelData args);               // sub-code 39
KelData SSKelHyperlinkUtils(SSX* ctx, KelData op, KelData args);  // 1320
KelData SSKelAutoFillUtils(SSX* ctx, KelData op, KelData args);   // 1321
KelData SSKelSpellCheckerUtil(SSX* ctx, KelData args);            // 1314
// The full reference texts a cell's formula reads, in token order; with recursive
// set, those of the cells they read too (a cell is walked once per visit).
void ssGetAllCellRef(SSX* ctx, const Coord& cell, std::vector<std::string>* out, bool recursive);
