// The spreadsheet dump reader: a dump text, from a file or already in memory, into
// the context's empty document. Lines are assembled from their folded physical
// lines; cell lines are stored here, keyword lines go to the keyword handlers, and
// every malformed line is noted with its message and kept as the load's error list.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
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
  std::unordered_map<int32_t, uint32_t> formNumbers;  // "Formula:" numbers -> formulas
  uint32_t lastFormulaCell = 0;
  // Attribute strings already resolved: the attribute index (65535 while unset) and
  // the cell kind the string implies. Most cell lines repeat a few strings.
  struct AttrEntry {
    uint16_t index = 65535;
    uint16_t kind = 0;
  };
  std::unordered_map<std::string, AttrEntry> attrCache;
  // The last string looked up, for the run of cell lines that share one.
  std::string lastAttrKey;
  AttrEntry lastAttr;
  std::string lastCellAttr;            // the last cell line's string, as it stands
  bool lastCellAttrMatch = false;
  int lastCellIndex = 0, lastCellKind = 0, lastCellStyle = 0;
  std::vector<uint16_t> dumpIndexMap;  // dump index -> attribute index; 0 is 0
  int rowTargetSheet = -1;             // the "Format Row" that "Row List" lines fill
  int rowTargetRow = -1;
};
SSDumpReader& ssDumpReader();

// Loads the file at path, or with a null path the text put in memory with
// ssSetReadText; 0, an error number, or -1 for a text without a single line.
int LoadPellum(SSX* ctx, const char* path, int rev2, int window, int valuesOnly);
// Puts a dump text in memory for the next LoadPellum with a null path (the caller
// keeps the bytes alive until then).
void ssSetReadText(SSX* ctx, const char* data, size_t length);
// The next data line: 1, or 2 at the document's ender or the end of the text.
// Comment lines are taken in and other suite-level lines skipped on the way.
int getSSLine(SSX* ctx, std::string& out);
// The attribute index of an attribute string (a cell line's prefix through its ")",
// or an attribute table line), and the cell kind it implies (201 for a label
// prefix). The parts the string gives are set on top of attribute 0, or of the
// document default (attribute 1) for the attribute table's first line.
int ssAttrDexFromAttrStr(SSX* ctx, const std::string& text, int* kind, bool firstLine);
// Creates and frees the cache of a load (the indexes belong to one document); freeing
// it also empties the dump-index map.
void initAttrStrHash(SSX* ctx);
void freeAttrStrHash(SSX* ctx);
// The same without the cache; with match, colour and typeface indexes are those of
// the partial load's source document and are matched to this document's.
int processAttrStr(SSX* ctx, const std::string& text, int base, int* kind);
int processAttrStr(SSX* ctx, const std::string& text, int base, int* kind, bool match);
// The attribute index a dump index stands for; -1 beyond the table read.
int ssDumpIndexToAttr(SSX* ctx, long dumpIndex);
// Whether a style is the date style, or "none" in a document whose default is.
bool ssLoadStyleIsDate(SSX* ctx, int style);
// Adds "message: line" (cut to 1,096 characters) to the load's error list, unless
// the context is quiet.
void NoteError(SSX* ctx, const char* message, const std::string& line);
// Puts every noted error, in order, as a text cell in column A below the document's
// last used row, on the window's sheet. Returns 0.
int LoadErrors(SSX* ctx);
// 1 when the text begins with a suite header of a spreadsheet document (current or
// of another revision): the opening code tells native documents from revision-2 ones.
int docIsRev3(SSX* ctx, const char* text);
// 1 when the name's extension (the text after its last ".") is "ks".
int wasNativeCorvexSSDoc(SSX* ctx, const char* name);
// The file's size, or -1 when it cannot be had.
long getFileSize(const char* path);
// Files before revision 4.5 have an unknown creator, creation date and version.
void ssFixRevisionComments(SSX* ctx);

// ---- shared with the partial load (sheets/file/partload.cpp) ---------------------
// One cell line taken apart. attrIndex and kind come from the attribute string
// (with match, its colours and typefaces mapped through the partial load's tables);
// style is the attribute's number style, 255 without one.
struct SSCellLine {
  bool hasAttrs = false;
  int attrIndex = 0;
  int kind = SS_KIND_NUMBER;
  int style = 255;
  char separator = 0;        // ':' constant, ';' new formula, '.' numbered formula
  std::string coordText;     // the coordinate as parsed, its "!" made ":"
  Rng cell{};
  std::string value;         // after the separator's blank, CR and LF removed
};
// Negative: malformed; SS_LINE_BEYOND a cell past the last column, row or user sheet.
enum { SS_LINE_KEYWORD = 0, SS_LINE_CELL = 1, SS_LINE_BEYOND = -6 };
int ssParseCellLine(SSX* ctx, const std::string& line, SSCellLine* out, bool match);
// The message of a malformed-line result of ssParseCellLine.
const char* ssCellLineMessage(int code);
// A formula line's value part: the cached value (unquoted when it was quoted), the
// array range between the "~", and the formula. False: "Missing formula".
struct SSFormulaPart {
  bool quoted = false;
  std::string cached;
  std::string arrayText;
  std::string formula;
};
bool ssSplitFormulaValue(const std::string& value, SSFormulaPart* out);
// ssAttrDexFromAttrStr with matching of the source's colour and typeface indexes.
int ssAttrDexFromAttrStr(SSX* ctx, const std::string& text, int* kind, bool firstLine, bool match);
// Reads lines with getSSLine up to the end line: 1 there, 0 at the end of the text.
int ssLoadSection(SSX* ctx, const char* endLine, const std::function<void(const std::string&)>& take);
// The sections both loads read the same way (1 at the end line, 0 at the end of the
// text): "COLORMAP" into a colour table, "TYPEFACE TABLE" into a typeface table (a
// full table refuses the rest of the names).
int loadColorMap(SSX* ctx, SSColorTable* table);
int loadFontFaces(SSX* ctx, TypefaceTable* table);
// Removes the carriage returns of a cell value; its line feeds are the decoded
// escapes of line breaks that the text holds, and stay.
void StripLinefeeds(std::string& text);
// The read buffer: the whole open file with one read (0, or the system error), or,
// with SS_NO_READ_FROM_BUFFER set, the lines read from the stream. Freed with
// ssFreeReadBuf.
int ssAllocReadBuf(SSX* ctx, FILE* file);
void ssFreeReadBuf(SSX* ctx);
// "Spreadsheet Dump Rev %lf Line Length %d": takes the revision and the line length.
bool ssTakeRevisionLine(SSX* ctx, const std::string& line);
// The revision filter's current-revision copy of a document: 0 and *made when it made
// one (in copy; the caller deletes it), 0 and copy = path when none is needed or
// there is no filter, else the failing filter's status (no copy is left).
int ssFilterToCurRev(const std::string& path, std::string& copy, bool* made);
