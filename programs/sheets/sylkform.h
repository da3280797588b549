// The SYLK formula text translator of the import program: R1C1 references, SYLK
// function names and argument orders become the spreadsheet dump's formula text
// (A1 references, ".." ranges, the suite's names and orders, "#AND#" and "#OR#").
// The tree is built by the shared builder; the token reader and the printer are
// this program's own.
#pragma once

#include <cstdint>
#include <string>

namespace imp {

struct SyRef {
  int col1, row1, colAbs1, rowAbs1;
  int col2, row2, colAbs2, rowAbs2;
};

// Translates the text (changed in place: blanks outside quotes become "?") into out;
// sets *unsupported to 1 when a function of the unsupported list is called.
void prsFormula(char* text, std::string* out, int16_t* unsupported);
// R1C1 references: "R" row part "C" column part, optionally ":" and a second
// corner; 1 on success. Parts are absolute numbers (from 1) or relative offsets.
int prsSYrange(const char* text, SyRef* ref);
// Whole rows and columns ("C1:C3", "R2", "C4"); the text must end after it.
int AltprsSYrange(const char* text, SyRef* ref);

// Formulas in A1 notation, as LibreOffice writes them into SYLK (B2*C2, $A$1:$A$3,
// ";" between arguments). Whether the formula reads as A1: it has no operand that
// only R1C1 reads, and the file is known to be A1 or an operand is an A1 reference
// that R1C1 does not read (B2, $A$1).
bool sylkLooksA1(const char* formula, bool fileIsA1);
// The A1 formula as the R1C1 text of the cell at (col, row), 1-based, which
// prsFormula translates; false when it holds what the dump cannot take: another
// sheet's cell, an error value, a whole row or column, a cell beyond the sheet's
// rows and columns, a name that reads as an R1C1 reference, an unclosed string, or
// more text than the translator's token pool.
bool sylkA1ToR1C1(const char* formula, int col, int row, std::string* out);

}  // namespace imp
