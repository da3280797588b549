// A range's whole formatting as one macro value (SS_CELL_ATTR_INFO@: borders, font,
// number style, colour, alignments, wrap, protection, invisibility): read from the
// range state, set on every range of a list under one undo step, and cleared.
#pragma once

#include "kvvalue.h"
#include "ssx.h"

// Code 1292: range text, borders flag -> the 9-element array (null where mixed).
KelData SSKelGetCellAttrInfo(SSX* ctx, KelData text, KelData borders);
// Code 1293: range text, the 9-element array (null elements unchanged).
KelData SSKelSetCellAttrInfo(SSX* ctx, KelData text, KelData info);
// The number style conversion: the style and precision stored for a macro's pair.
void ssKelDoSetCellStyle(SSX* ctx, KelData numStyle, AttrSet* set);
// Every cell of the ranges back to the default format (sub-code 37 of code 1267).
KelData SSKelClearFormatsClear(SSX* ctx, KelData text);
