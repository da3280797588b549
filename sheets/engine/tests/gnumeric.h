// Recalculation of a sheet by Gnumeric's ssconvert, for tests and benches that compare
// this engine's values with another spreadsheet's. The cells are written as a
// Gnumeric XML workbook (entries beginning with "=" are formulas in Gnumeric's
// syntax, others numbers or texts), ssconvert --recalc exports the values as text
// with every digit it holds ("format=raw"), and the result comes back as a grid.
#pragma once

#include <string>
#include <vector>

struct GnumericCell {
  int row, col;          // from 0
  std::string entry;     // "=A1*2", "12.5" or "some text"
};

struct GnumericResult {
  bool ok = false;
  std::string error;                          // why it failed
  std::vector<std::vector<std::string>> grid; // [row][col] as exported; "" for none
  double seconds = 0;                         // ssconvert's run time

  // The exported text at the position ("" when outside).
  const std::string& at(int row, int col) const;
  // The number at the position (TRUE 1, FALSE 0); false for a text, an error
  // ("#DIV/0!") or none.
  bool number(int row, int col, double* out) const;
};

// True when ssconvert can be run.
bool GnumericAvailable();
// Writes the workbook and recalculates it with ssconvert.
GnumericResult GnumericRecalc(const std::vector<GnumericCell>& cells);
// Writes the workbook file only (for timing runs that reuse it).
bool GnumericWriteWorkbook(const std::string& path, const std::vector<GnumericCell>& cells);
// Runs ssconvert --recalc on a workbook file into a text file; the seconds taken, or -1.
double GnumericRunRecalc(const std::string& workbook, const std::string& output);
