// Conversions between location texts and numbers for macros (columns, cells, ranges,
// relative areas), the range-functions sub-dispatcher of code 1267 with its small
// services, the chart range splitter into data, legend and axis labels, and the
// print preview built-in.
#pragma once

#include <vector>

#include "kvvalue.h"
#include "prtjob.h"
#include "ssx.h"

// Code 1267: the service of the sub-code; a sub-code without one answers null.
KelData SSKelPrsRngFuncs(SSX* ctx, KelData subCode, KelData args);
// Code 1187 (several 0): the range array of one range text, null when the text is
// not exactly one range; sub-code 33 (several 1): an array of range arrays. A part
// that is no range is read as a relative area against the cursor cell.
KelData SSKelStrToRange(SSX* ctx, KelData value, int several);
// Code 1264: a relative area text as its absolute full text, null when it is none.
KelData SSKelRngStrToAbsRngStr(SSX* ctx, KelData text);
// Code 1184: [range text, series in rows] -> [data, legend or null, axis labels or null].
KelData SSKelGetRangeLegendAxisLabels(SSX* ctx, KelData args);
// Code 1257: [command, argument] drives the print preview.
KelData SSKelDoPreviewCmd(SSX* ctx, KelData args);
// Builds the preview job from the macro's array and starts the preview: 0 or an
// error code (the pending error texts set).
int SSStartPreview(SSX* ctx, KelData job);
// "=count*view*view..." (the separator the first character of the translated "*"):
// the views to print in the background, each split into name and sheet. 1, or 0
// when the text is no such list.
int SSExtractViewsForBGPrint(SSX* ctx, const char* text, std::vector<PrintViewEntry>* pages);
// 1 when first <= value <= last.
int plateEnclosed(int first, int last, int value);
// The range as its six-element macro array.
KelData ssKelRangeArray(const Rng& r);
