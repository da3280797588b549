// The objects placed on each sheet, in stacking order: appending, reading and
// replacing a sheet's list, lookups by name and by an inset document's id, new object
// names, the keywords of object kinds and placement properties, the attribute letters
// of the native file, and the text form of a chart series (ranges separated by commas).
#pragma once

#include <cstdint>

#include "chartrec.h"
#include "kvvalue.h"
#include "ssx.h"

struct SSObj;

// The ranges of one chart series: entries with the lost flag are invalid references,
// entries with the empty flag are left out of the series text.
using SeriesRangeList = ChartRangeList;
constexpr uint8_t SERIES_INVALID = CHART_ENTRY_LOST;
constexpr uint8_t SERIES_LEFT_OUT = CHART_ENTRY_EMPTY;
constexpr int SERIES_RANGE_TEXT_MAX = 1023;
constexpr int SERIES_TEXT_MAX = 4103;

SSObj** ssGetObjList(SSX* ctx, int sheet);
int ssGetNumObjs(SSX* ctx, int sheet);
void ssUpdateObjList(SSX* ctx, int sheet, SSObj** list, int count);
void ssDoAddObjToList(SSX* ctx, SSObj* obj, int sheet);
// Appends and marks the object for re-layout and redraw.
void ssAddObjToList(SSX* ctx, SSObj* obj, int sheet);
SSObj* GetNamedObj(SSX* ctx, const char* name);
SSObj* GetObjFromUID(SSX* ctx, uint32_t uid, int appType);
// prefix1, prefix2, ... prefix9999: the first name not taken, 1; 0 when all are.
int ssGenNewObjName(SSX* ctx, const char* prefix, char* out);

int getObjTypeFromToken(SSX* ctx, const char* keyword);
const char* getObjTokenStrFromType(SSX* ctx, int kind);
const char* getObjPropTokenFromType(SSX* ctx, int property);
int getObjPropertyFromToken(SSX* ctx, const char* keyword);
int setObjAttrs(SSX* ctx, SSObj* obj, const char* letters);
void SSSetProperties(SSX* ctx, SSObj* obj, int moveOnly, int fixed, int hidden, int locked, int bit6, int printed);
int ssAppTypeFromObjType(int kind);

uint32_t SSGetChartId(SSX* ctx, const char* name);
// The list of a series text, owned by the caller (ssFreeSeries); null for a piece that
// is no reference or a text without pieces.
SeriesRangeList* ssSeriesFromRngStr(SSX* ctx, const char* text);
void ssFreeSeries(SeriesRangeList* list);
// The series text of a list (task heap, the caller frees it); null when it would pass
// SERIES_TEXT_MAX characters.
char* ssSeriesRngStr(SSX* ctx, const SeriesRangeList* list);
void ssChartGetRngStr(SSX* ctx, char* out, const Rng* range);
void ssChartGetRefErrStr(SSX* ctx, char* out);
// One series text per series of the named chart; null without such a chart or series.
KelData ssChartGetSeries(SSX* ctx, const char* chartName);
