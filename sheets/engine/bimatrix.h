// The matrix built-ins (MDETERM, MINVERSE, MMULT, TRANSPOSE) and the numeric core
// they share with curve fitting: Crout's LU decomposition with implicit partial
// pivoting, back-substitution, the inverse from a decomposition, the product, and
// the exchange of two of the three dimensions of a range or array.
#pragma once

#include <vector>

#include "kvvalue.h"
#include "ssx.h"

// A dense matrix of doubles addressed through row pointers, as the numeric routines
// take it. The storage belongs to the object and goes with it.
class SSMatrix {
 public:
  SSMatrix(int rows, int cols);
  double** rows() { return ptrs_.data(); }
  double* operator[](int r) { return ptrs_[r]; }
  int nrows() const { return nrows_; }
  int ncols() const { return ncols_; }

 private:
  int nrows_, ncols_;
  std::vector<double> cells_;
  std::vector<double*> ptrs_;
};

// Decomposes a (n x n, rows 0..n-1) in place into L and U. Returns 1 with the pivot
// rows in indx and the parity of the row exchanges in d (+1 or -1), or 0 when the
// matrix is singular: a row of zeros or an exactly zero pivot. In each column the
// pivot is the row with the largest scaled magnitude, the later row on ties.
int ludcmp(double** a, int n, int* indx, double* d);
// Solves L U x = b in place for a decomposition from ludcmp.
void lubksb(double** a, int n, const int* indx, double* b);
// The inverse of the matrix whose decomposition lu holds, one column at a time.
void inv_ludcmped(double** lu, double** inv, int n, const int* indx);

// The determinant by LU decomposition (a is overwritten); 0 when it fails.
double matDeterminant(double** a, int n);
// Writes the inverse of a into inv; 0 when a is singular. a is overwritten by its
// decomposition.
int matInverse(double** a, double** inv, int n);
// c = a x b, summing in ascending k from 0; 0 and nothing computed when the columns
// of a differ from the rows of b.
int matmul(double** a, double** b, double** c, int rowsA, int colsA, int rowsB, int colsB);
// The determinant by cofactor expansion along the first row (exported; no built-in
// uses it).
double MatrixDeterminant(double** a, int n);

// TRANSPOSE's exchange of dimensions: type 1 rows and columns within each plane,
// 2 planes and rows, 3 planes and columns. Gives the sizes of the result.
void ssTransposeSizes(int type, int planes, int rows, int cols, int* outPlanes, int* outRows,
                      int* outCols);
// Stores a value at array[plane][row][column] of a three-level array whose levels
// exist; the array takes the value over.
void ssWriteDatum(SSX* ctx, KelData array, int plane, int row, int column, KelData value);
// The transpose of a range's cell values: empty cells as 0, texts as strings, NA and
// other error cells as the numbers sSPLNA and sSPLERROR.
KelData ssTransposeRange(SSX* ctx, const Rng* range, int type);
// The transpose of a KEL array value (one, two or three levels) by type; elements are
// copied, the input is left alone. Null for a value of more than three levels.
KelData ssTransposeArray(SSX* ctx, KelData array, int type);
