// Array arithmetic: the three-level shape of KEL arrays (planes of rows of elements)
// and its dimensions, expansion of operands to a common size, the element-wise
// operators of array formulas, reshaping a flat array to a range, and the writing of
// an array result into the cells of its formula's range.
#pragma once

#include <cstdint>

#include "calcvalue.h"
#include "kvvalue.h"
#include "ssx.h"

// A new array of planes x rows rows of cols missing elements.
KelData ssMakeKelArray(SSX* ctx, int planes, int rows, int cols);
// 1 for an array, else 0 with all sizes 0; sizes read from the first entries only.
int getArrayDimensions(SSX* ctx, KelData value, int* planes, int* rows, int* cols);
int ssArrayIsVector(SSX* ctx, KelData value);
int ssArrayIsPerfectPlane(SSX* ctx, KelData value);
// The element, borrowed, or null; plane -1 for a two-level array, plane and row -1
// for a one-level one.
KelData getDataFromArray(SSX* ctx, KelData array, int plane, int row, int col);
// Takes the value over and returns it brought to at least these sizes, or null.
KelData ssExpandArray(SSX* ctx, KelData value, int planes, int rows, int cols);
// The element-wise operation of an operator kind over two items; a new value or null.
KelData ssPerformArrayArithmetic(SSX* ctx, const CalcItem* left, const CalcItem* right, int op);
KelData getResultArray(SSX* ctx, KelData left, KelData right, int op);
// Writes one result element at the position of the result row.
void ssPerformOperation(SSX* ctx, KelData x, KelData y, const char* xText, const char* yText, int op,
                        KelData* row, int position);
// A new array of the range's sheets, rows and columns, or null.
KelData ssShaper(SSX* ctx, const Rng* range, KelData value, int byRows);

int ssPutArrayIntoGrid(SSX* ctx, KelData array, uintptr_t style, uint32_t cellId, const Coord* at,
                       int numStyle, int precision, int changed);
int ssPutKelDataInGrid(SSX* ctx, KelData array, uintptr_t style, double* value, int* isText,
                       const Rng* range, int arrayNum, int numStyle, int precision, int changed);
int ssGetOneDatumFromArray(SSX* ctx, KelData value, int* isText, double* out);
void PutKelDataInCell(SSX* ctx, KelData datum, const Coord* at, int arrayNum, int asEntry);
uint32_t PutValueIntoCell(SSX* ctx, const Coord* at, double value, int kind, int arrayNum,
                          uint32_t content);
uint32_t PutStringIntoCell(SSX* ctx, const Coord* at, const char* text, int arrayNum);
// The range of array formula n of the document's table; false when there is none.
bool ssArrayFormulaRange(SSX* ctx, int arrayNum, Rng* out);
