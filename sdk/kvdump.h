// Conveniences over KEL values: building an array from a format string and C
// values and taking one apart the same way, walking the leaves of nested arrays,
// viewing a value as a three-level table, the spreadsheet's "not available" and
// "error" markers, and printing a value readably for debugging.
#pragma once

#include <cstdio>

#include "kvvalue.h"

// Format letters, one per array element:
//   b  int flag; the integer -1 when non-zero, else 0   | int*; 1 when non-zero, else 0
//   c  text; a string       | char* and its size n (an int); at most n - 1 characters and a NUL
//   s  text; a string       | const char**; the element's text (numbers as temporary texts)
//   d  double; a number     | double*
//   f  float (passed as the promoted double); a number | float*
//   i  int; an integer      | int*
//   v  value, taken over    | KelData*; a deep copy of the element
// Any other letter raises error 4135 before anything is built or stored.
KelData KvBuildArray(const char* format, ...);
void KvDecomposeArray(KelData array, const char* format, ...);

// The leaves of a value: null contributes nothing, an array the leaves of its
// elements in slot order, any other value itself. The walker keeps one process-wide
// collection of borrowed leaves.
int KvListWalkerInit(KelData value);
KelData KvListWalkerNext();
// Appends the value's leaves to *list (grown with KvRealloc; freed with KvFree).
void KvCreateListFromKelData(KelData value, KelData** list, int* count);

// A value seen as a three-level table: values nested less deeply are wrapped in
// one-element arrays until they have three levels.
struct KvCube {
  KelData value;
  KelData level1;
  KelData level2;
  KelData level3;
  int size1;
  int size2;
  int size3;
  int wrappers;  // wrapper arrays made (0 to 3), freed by KvFreeCube
};
// Null when the value is nested more than three levels deep.
KvCube* KvInitCube(KelData value, int* size1, int* size2, int* size3);
// The element at (i, j, k), borrowed, or null.
KelData KvCubeElement(const KvCube* cube, int i, int j, int k);
// Frees the wrapper arrays (not their contents) and the cube.
void KvFreeCube(KvCube* cube);

// Nesting depth: 0 for a non-array, else one more than the depth of the first element.
int kvGetArrayDim(KelData value);
// depth plus the nesting depth of the value.
int kvDoGetArrayDim(KelData value, int depth);

extern const char KvSSNaStr[];     // "NA"
extern const char KvSSErrorStr[];  // "ERROR"
KelData KvSSMakeNaData();
KelData KvSSMakeErrorData();
bool KvSSIsNa(KelData value);
bool KvSSIsError(KelData value);

// Dumps a value, one line per node, one tab per nesting level (at most 100).
void KvPrintfDatum(KelData value);
// To the stream (standard output when null), then flushes it.
void KvDumpDatum(KelData value, FILE* stream);
// Into a new file; prints "Could not open dumpfile <path>" to standard error when
// it cannot be created.
void KvFileDatum(const char* path, KelData value);
// Into a new private temporary file; returns its name (static storage, replaced by
// the next call), or null when no file could be made.
const char* KvTempFileDatum(KelData value);
