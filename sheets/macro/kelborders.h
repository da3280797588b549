// Borders and shading of a range as the macro dialogs read and set them, the
// document's default text attributes, the number-format description charts label
// their axes with, and the typefaces and sizes offered.
#pragma once

#include "kvvalue.h"
#include "ssx.h"

// One line of a border array {style, colour name} in the engine's form; null when
// the line is not given (style -1 without a colour).
const BorderSide* build_border_attrs(SSX* ctx, int style, const char* color, BorderSide* out);
// A border array {outline, top, bottom, left, right, shading} into the record and the
// outline line; null (outputs untouched) for an empty array, else the outline.
const BorderSide* ssKelExtractBorders(SSX* ctx, KelData borders, BorderRecord* record, BorderSide* outline);
// The border array of an engine record (element 0 {-1}).
KelData ssKelBordersToArray(SSX* ctx, const BorderRecord& record);

KelData SSKelGetBorders(SSX* ctx, KelData text);         // 1040
KelData SSKelSetDocAttrs(SSX* ctx, KelData args);        // 1107
// The 14-element description of a number style and precision (kind -1: unstyled).
KelData ssGetNumberFormatForBg(SSX* ctx, int kind, int precision);
KelData SSKelGetDefaultNumberFormat(SSX* ctx);           // 1188
KelData SSKelGetRngNumFormatForBg(SSX* ctx, KelData args);  // 1219
KelData SSKelGetFontSizes(SSX* ctx);                     // 1105
KelData SSKelListFontFamilies(SSX* ctx);                 // 1135
KelData SSKelGetEditTypeface(SSX* ctx);                  // 1258
KelData SSKelGetRev2Typefaces();
// The names of the document's custom styles (null for none); replacing them all
// (sub-codes 29 and 30 of code 1267).
KelData SSKelGetCustomStyles(SSX* ctx);
KelData SSKelSetCustomStyles(SSX* ctx, KelData names);
