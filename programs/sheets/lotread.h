// The Lotus readers of the import program: the two-dimensional (WK1) and the
// three-dimensional (WK3) worksheet files into the spreadsheet dump, and their named
// graphs into the graph file.
#pragma once

#include <cstdio>
#include <string>

namespace imp {

// Bodies longer than this end the reader with its short-record message.
constexpr int kLotBodyMax = 8192;

// Reads a two-dimensional file positioned after its BOF record into the open dump.
// True when a record was too short for what it must hold: the rest of it and every
// other record are read.
bool LotWK1ToKv(FILE* file, const char* chartName, int version);
// Reads a three-dimensional file from its start; opens the dump at its BOF record.
// True as for the two-dimensional reader.
bool LotWK3ToKv(FILE* file, const char* chartName);

// The visible columns of a sheet whose hidden columns are flagged: each run of
// visible columns ending before a hidden one as "first-last", the last one begun as
// "first-ZZ"; written with the view-line writer given.
void PrintvisCol(const bool hidden[256], void (*write)(const char* text));

}  // namespace imp
