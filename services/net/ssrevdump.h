// The spreadsheet dump rewriter of the revision filter: reads a dump in the
// current layout (attribute table, "Row List" lines of empty formatted cells,
// placed objects in either form, charts, embedded documents) and writes it in the
// layout of another revision: a header of that revision, the placed objects that
// still mean something there in the block form, the empty cells as cell lines of
// their own, embedded graphics converted by the graphics filter, other embedded
// documents dropped, every other line as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "kvsafefile.h"
#include "kvvalue.h"

// One cell position: plate, column and row, all 0-based.
struct RevCellRef {
  int plate = 0;
  int col = 0;
  int row = 0;
};

// A placed object as read from the dump.
struct RevGrObject {
  std::string type, name, path, property, macro, title;
  int32_t x = 0, y = 0, width = 0, height = 0;
  RevCellRef top, bottom;
  double topX = 0, topY = 0, botX = 0, botY = 0;
  int plate = 0;
  int hidden = 0, locked = 0, print = 0, noBorder = 0;
  int16_t link = 0;
  std::string embedded;                // a graphics document at the target revision
  std::vector<std::string> chartLines;
};

// Everything of one request; ResetFilterState clears it.
struct RevFilterState {
  std::string inPath, outPath, tempDir, suiteDir, dirSlash, socketName;
  std::string progName;
  int convVersion = 400;
  FILE* in = nullptr;
  FILE* out = nullptr;
  std::string inBuf, outBuf;  // read ahead of the input, not yet written output
  size_t inBufPos = 0;
  bool inEof = false;
  // The output as a safe save: a regular file is replaced only when the request ends
  // well, so a failure leaves what was there (or nothing, for a new name).
  KvSafeWriter outTarget;
  bool outOpen = false;
  int outColumn = 0;
  int32_t encoding = 1;     // of the input's body
  int32_t outEncoding = 1;
  long inPos = 0;           // input position after the last physical line
  long lineStart = 0;       // input position of the logical line last read
  bool lastWasLong = false; // the last physical line filled the line length
  bool atEnd = false;
  std::vector<RevGrObject> objects;
  std::vector<std::string> attrTable{""};
  std::map<std::tuple<int, int, int>, uint16_t> emptyCells;  // plate, row, column
  bool inAttrTable = false;
  bool inChart = false;
  int chartObject = -1;     // the object the chart lines go to, -1 to drop them
  bool cellSeen = false;
};

constexpr int kMaxDumpLen = 80;

// Closes what a previous request left open and clears every field.
void ResetFilterState(RevFilterState& s);

// The target revision from the program's name: the three digits five places after
// "ss4" ("ss400311" targets 311); 400 when the name holds no "ss4".
int ParseProgName(const std::string& name);

// "A:B3" (the plate optional) into a position; false when it is not a reference.
bool ParseCellRef(const std::string& text, RevCellRef* ref);
// "A:A1..B:C5": two references, ordered so that the first holds the smaller plate,
// column and row.
bool ParseCellRange(const std::string& text, RevCellRef* first, RevCellRef* second);
// The plate letters and ":" and column letters and row, as the dump writes them.
std::string CellRefText(const RevCellRef& ref);
std::string PlateLetters(int plate);

// The next logical line into line: 1, or 0 at the end of the input. Star lines are
// handled here: copied, dropped, or taken as an embedded document; the dump's end
// line "*END SPREADSHEETS" is handed back as a line.
int ReadDumpLine(RevFilterState& s, std::string& line);
// Stores what a recognised object, attribute or row line says, or copies the line.
void ParseObjectLine(RevFilterState& s, const std::string& line);

// Writes a logical line and its newline, escaped into 7 bits and folded at the line
// length; a write failure raises the request's error.
void WriteDumpLine(RevFilterState& s, const std::string& line);
void DumpAllGrObjs(RevFilterState& s);
void DumpAllEmptyCells(RevFilterState& s);

// Rewrites s.inPath into s.outPath at s.convVersion. Errors raise KvError; the
// caller runs ResetFilterState afterwards, which also removes a partial output.
void FilterSpreadsheetDump(RevFilterState& s);
// The same from s.in to s.out, both open; they stay open.
void RewriteDump(RevFilterState& s);
// After a failed request: closes the files and removes the partial output (only a
// regular file).
void AbandonOutput(RevFilterState& s);

// The request of command 1: [input, output, temporary directory, suite directory,
// separator, host socket]; raises KvError on failure.
void ExecuteFilter(RevFilterState& s, KelData data);
