// The real-time and market-data built-ins: RTS, MVGET and MVGETONCE request live
// values, RTINSERT and MVPUT contribute them. A request is keyed by its hash string
// and owns one row of the real-time value sheet: its status in column 0, the request
// text in column 1, the values from column 2. Requests wait in the context's pending
// list for the timer that hands them to the engine's macro package.
#pragma once

#include <cstdint>
#include <string>

#include "kvvalue.h"
#include "ssx.h"

// Requests that run code or queries named by the document itself (links whose path
// names a macro, "feedsql" requests whose statement comes from cells) wait until the
// user updates links or starts real time, unless this user setting (off by default)
// lets them run as soon as a document is opened.
extern int16_t SSRunActiveContentOnLoad;

// The separator of a hash string's pieces.
constexpr char RT_HASH_SEPARATOR = 30;
// The longest hash string a request may have.
constexpr size_t RT_HASH_MAX = 2192;

double bltDoRealTime(SSX* ctx, int kind, int16_t* status, int32_t* strResult, uintptr_t* style,
                     uintptr_t* arrayResult);
double bltRealTimeWatchContrib(SSX* ctx, int kind, int16_t* status, int32_t* strResult, uintptr_t* arrayResult);
// The request arrays of RTS and of MVGET; null with *status other than 39.
KelData bltRtsHashStr(SSX* ctx, int16_t* status, std::string* mode, std::string* hash, int* fields);
KelData bltMVGetHashStr(SSX* ctx, int16_t* status, std::string* mode, std::string* hash, int* fields);
// Appends the separator and the text of every leaf of the value, depth first; false
// when the text would pass RT_HASH_MAX.
bool ssRecurseHashStr(SSX* ctx, KelData value, std::string* text);
// The texts of a value, depth first, joined within a buffer of 1,096 characters; a text
// that would not fit is left out.
void ssGetServStrForSQL(SSX* ctx, KelData value, std::string* buffer);
// The row's request is dropped and its formulas recalculate.
void UnregisterAndStale(SSX* ctx, int row);
// Hands the pending requests to "ss_rt_register_all$" and empties the list.
void SSRtRegisterList(SSX* ctx);
