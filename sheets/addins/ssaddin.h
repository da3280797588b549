// The conventions the spreadsheet's add-in libraries' handlers share: the error
// number of the mathematics, the raised errors, the date range, the gathering of a
// value's numbers into a counted list of doubles and the building of the function
// table (ssaddinentry.h) they hand to the host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kvvalue.h"
#include "ssaddinentry.h"

extern "C" {
// Both the financial and the date library export these, each its own copy.
// Returns normally for a date from 1 to 109939; otherwise raises "Invalid date was
// specified" with the date printed by "%lf" as the error's source.
void ssAbortIfBadDate(double date);
// The numbers inside a value as ssaddin::collectNumbers gives them, allocated as
// the library's own helpers release them.
double* getValuesFromDataPtr(KelData value);
}

// What the mathematics of the add-ins and the spreadsheet's date routines return in
// place of a result they cannot give; compared for exact equality.
constexpr double SS_ERROR_NUMBER = -8.000000001e306;

// The serial dates the add-ins accept: 1 January 1900 to 31 December 2200.
constexpr double SS_FIRST_DATE = 1;
constexpr double SS_LAST_DATE = 109939;

// One function of an add-in's table before translation.
struct SSAddinFunc {
  const char* name;
  const char* help;
  SSAddinHandler handler;
};

// The pieces the three libraries share. They are compiled into each library with
// hidden visibility, so a library's calls of them never leave it.
namespace ssaddin {

// Builds a new table of the functions (at most 59), the category of entry i being
// categories[i < split ? 0 : 1] translated under "SS Function Category", each name
// and template translated under "SS function", every entry with the flag.
SSAddinFuncEntry* buildTable(const SSAddinFunc* funcs, int count, const char* const categories[2],
                             int split, int flag);

// Raises error code 1 with the translated text and the source text (may be null).
[[noreturn]] void raise(const char* text, const char* source = nullptr);

// Returns normally for a date from 1 to 109939; otherwise raises the text with the
// date printed by "%lf" as its source.
void checkDate(double date, const char* text);

// The numbers inside a value (itself, or the leaves of nested arrays) as a zeroed
// array of one slot more than the value's leaves: element 0 the count k, then the k
// numbers in walking order; texts, N/A and ERROR values are skipped. Null for a value
// without leaves. Allocated with the allocator given (calloc-like).
double* collectNumbers(KelData value, void* (*allocate)(size_t count, size_t size));

// The handler's value for a result of the mathematics: "Calculation Error" (the text
// given) for the error number, else the number.
KelData finish(double result, const char* calcError);

// Whether the argument array holds a non-null element i.
bool given(KelData args, int i);

}  // namespace ssaddin
