// The spreadsheet dump reader: a dump text, from a file or already in memory, into
// the context's empty document. Lines are assembled from their folded physical
// lines; cell lines are stored here, keyword lines go to the keyword handlers, and
// every malformed line is noted with its message and kept as the load's error list.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "dumpline.h"
#include "ssx.h"

// Load-wide state of the one load that runs at a time.
struct SSDumpReader {
  SSDumpText text;
  std::string owned;                  // the read buffer when read from a file
  FILE* stream = nullptr;             // with SS_NO_READ_FROM_BUFFER: lines from here
  double revision = 5.0;              // of the revision line
  bool dateNumbersStandard = false;
  bool valuesOnly = false;
  std::vector<std::string> errors;    // "message: line"
  std::vector<int32_t> formNumbers;   // numbers of "Formula:" lines ...
  std::vector<uint32_t> formIds;      // ... and the formulas they stand for
  uint32_t lastFormulaCell = 0;
  std::vector<std::string> attrTable; // the attribute table's strings, dump index - 1
};
SSDumpReader& ssDumpReader();

// Loads the file at path, or with a null path the text put in memory with
// ssSetReadText; 0 or an error number.
int LoadPellum(SSX* ctx, const char* path, int rev2, int window, int valuesOnly);
// Puts a dump text in memory for the next LoadPellum with a null path (the caller
// keeps the bytes alive until then).
void ssSetReadText(SSX* ctx, const char* data, size_t length);
// The next data line: 1, or 2 at the document's ender or the end of the text.
// Comment lines are taken in and other suite-level lines skipped on the way.
int getSSLine(SSX* ctx, std::string& out);
// Adds "message: line" to the load's error list.
void NoteError(SSX* ctx, const char* message, const std::string& line);
