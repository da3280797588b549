// The logical, information and lookup built-ins: IF, CHOOSE, AND, TRUE, FALSE, NA,
// ERROR, the IS functions, VALUE, the table lookups, LOOKUP, MATCH, COLUMNS, ROWS,
// OFFSET and INDEX. The searches are plain routines over an element reader so that
// ranges and arrays are searched by the same code; each gives the argument status
// (39 found, 3 not found, or the status of an element that ends the search).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// One element of a searched row or column: status 36 a number, 14 a text, 7 empty,
// anything else an error cell.
struct SSLookupElem {
  int status;
  double number;
  std::string text;
};
using SSElemReader = std::function<SSLookupElem(int i)>;

// The key of a search: a number, or a text when isText is set.
struct SSLookupKey {
  bool isText;
  double number;
  std::string text;
};

// The search of the table lookups over count elements. Approximate: a greater element
// answers the one before it; at the end the last position. xVariant: texts compare
// ignoring case and error elements are skipped (else they end the search).
int ssHVSearch(const SSElemReader& elem, int count, bool approximate, const SSLookupKey& key,
               bool xVariant, int* answer);
// MATCH's walk by match type (1 ascending, 0 exact with wildcards, -1 descending).
int ssMatchSearch(const SSElemReader& elem, int count, int matchType, const SSLookupKey& key,
                  int* answer);
// LOOKUP's ascending search: the last position whose element is not greater than the
// key; NA when there is none.
int ssMatchVctrSearch(const SSElemReader& elem, int count, const SSLookupKey& key, int* answer);

// ISERROR's reading of an argument status: 1 for the error kinds it counts.
int ssStatusIsError(int status);

struct SSX;
// A value of a workbook's function of two values: its kind (36 a number, 14 a text,
// 7 blank), its number and its text in capitals.
struct SSPairValue {
  int kind;
  double number;
  std::string text;
};
// The result of one pair: status 39 with the number, else the argument status.
using SSPairFn = std::function<int(const SSPairValue&, const SSPairValue&, double*)>;
// A workbook's function of two values, read as its two arguments: of a range or an
// array in an array's computation element by element (an array result, a single row,
// column or value spread over the other side's), in a plain formula a range's cell in
// the formula's row or column.
double ssWorkbookPair(SSX* ctx, int16_t* status, uintptr_t* arrayResult, const SSPairFn& fn);
