// The state of one Word-filter call, the byte-stream layer every reader reads
// through, the filter's memory routines, its error exit, the Word version and the
// operand lengths of property modifiers (sprms).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cvtdisplayrec.h"
#include "kvbytes.h"
#include "oleaccess.h"
#include "w6bin.h"
#include "w6fib.h"
#include "w6field.h"
#include "w6lists.h"
#include "w6notes.h"
#include "w6pap.h"
#include "w6pic.h"
#include "w6sep.h"
#include "w6stsh.h"
#include "w8draw.h"

// A fatal error or a decision to stop: thrown by W6Terminate, caught by the entry,
// whose status becomes the code.
struct W6Exit {
  int code;
};

struct WPX;
struct EdBead;

// The table rows the writer has open: from a row's first paragraph to its row end,
// the row's bead and its cell-end beads (a cell absorbed by a merge is null).
struct W6RowState {
  int32_t rowStarted = 0, rowEnded = 0, numCells = 0;
  EdBead* rowP = nullptr;
  EdBead* cellP[32] = {};
  // The last row ended: a row that must be closed early takes its cells' sizes.
  TAP lastTap{};
  bool haveTap = false;
};

// The display set-up lives with the font layer, which builds on this library: the
// library that carries both installs it here. Without it no display is opened.
struct W6DisplayHooks {
  int (*open)(CvtDisplay* cvt);
  void (*close)(CvtDisplay* cvt);
};
extern W6DisplayHooks W6Display;

// The Dedir document the writer fills, as the Dedir library's dump functions
// find it.
extern WPX* ole_wpP;

// An inset's object: its name, kind (2 picture, 1 Dedir document, 3 spreadsheet),
// document type and data, written as an object bead at the end.
struct W6InsetObject {
  std::string name;
  int32_t kind = 0, docType = 0;
  std::vector<uint8_t> data;
};

struct W6Colour {
  std::string name;
  int red, green, blue;
};

struct FilterGlobal {
  const ofShlibFuncInfo* hostFuncs = nullptr;
  // The formatting does not match the text (a cell mark in no table): the run
  // writes what it read, reports it and fails.
  bool damaged = false;
  // Characters the suite's set has no form for, written as "?".
  int32_t replacedChars = 0;
  int32_t progress = 0;
  int32_t bytesRead = 0;
  std::string inputPath;
  std::string outputPath;
  FILE* plainFile = nullptr;
  uint32_t plainSize = 0;
  // "_Table"; its first character becomes '0' or '1' before the stream is opened.
  std::string tableStreamName = "_Table";
  int32_t tableStreamOpen = 0;
  OleHandle* curStream = nullptr;
  OleHandle* embeddedStorage = nullptr;
  // The table being read, named in the message of a read past a stream's end.
  const char* reading = "file";
  W6Fib fib{};
  W6Dop dop{};
  // The stories after the main text: notes, headers and footers (story CPs, the
  // last one only in Word 97 files), text boxes, and each story's field marks.
  NotesTable footnotes, endnotes;
  int32_t hdrFtrCount = 0;
  std::vector<int32_t> hdrFtrCps;
  int32_t hdrFtrLastCp = -1;
  TextBoxTable textBoxes, headerTextBoxes;
  FieldTable fldMain, fldFootnote, fldHeader, fldEndnote, fldTextBox, fldHeaderTextBox;
  // The fields being read, innermost last; the count of begin marks nested too deep
  // to be held; the next AUTONUM field's series (-1 before the first); the link
  // text of a picture-link field.
  std::vector<W6FieldEntry> fieldStack;
  int32_t fieldOverflow = 0;
  int32_t autonumIx = -1;
  std::string linkMethod;
  int32_t isFarEast = 0;
  int32_t wordVersion = 0;
  std::vector<W6Colour> colours;
  // The style sheet: its header's counts and the styles by index; the fonts in
  // the font table's order; the sections.
  uint16_t cstd = 0, cbSTDBaseInFile = 0, stiMaxWhenSaved = 0, istdMaxFixedWhenSaved = 0,
           nVerBuiltInNamesWhenSaved = 0, ftcStandardChpStsh = 0;
  int32_t builtinStyleCount = 0;
  std::vector<W6Style> styles;
  std::vector<FontEntry> fonts;
  W6SedTable sedTable;
  // The Word 97 lists, their overrides and the styles linked to list levels.
  std::vector<LST> lsts;
  int32_t lstCount = 0;
  std::vector<LFO> lfos;
  int32_t lfoCount = 0;
  std::vector<LstStyleMap> lstStyleMaps;
  // Which table borders the last row's sprms set: top, left, bottom, right, inside
  // horizontal, inside vertical.
  uint32_t tableBorderMasks[6] = {};
  W6BinTable chpxBins, papxBins;
  std::vector<W6ChpxFkp> chpxFkps;
  std::vector<W6PapxFkp> papxFkps;
  // Whether the pages of each list follow one another in FC order, found at the
  // first look-up (pageHolding, w6pos.cpp).
  W6PageOrder chpxOrder, papxOrder;
  W6Complex clx;
  OleHandle* ole = nullptr;
  OleHandle* wordStream = nullptr;
  OleHandle* tableStream = nullptr;
  OleHandle* dataStream = nullptr;
  // The Dedir document, zero-filled at creation; the writer sets docCleanup when it
  // has filled it, and the destructor then empties it before freeing it.
  WPX* doc = nullptr;
  void (*docCleanup)(WPX* doc) = nullptr;
  int32_t hdrFtrIndex = 0;
  // The notes and the header and footer stories written so far, oldest first: their
  // bodies follow the main flow newest first.
  std::vector<FootnoteRecord> footnoteList;
  std::vector<HdrFtrRecord> hdrFtrNames;
  // The writer's state: the slots of the current paragraph's text beads, the slot
  // of its list number (-1 none), the slot of its first bead (-1 outside a
  // paragraph), page breaks waiting for the end of a table row.
  std::vector<int32_t> textBeadIndexes;
  int32_t listBeadIndex = -1;
  int32_t paraFirstSlot = -1;
  // The numbering record of the Word 6/95 style being written, and per style index
  // below 256 whether the style got a numbering glossary of its own.
  ANLD autoNum{};
  std::vector<uint8_t> anldStyleMap = std::vector<uint8_t>(256, 0);
  int32_t pendingPageBreaks = 0;
  int32_t inTableRow = 0;
  int32_t rowStartIndex = 0;
  W6RowState rows;
  int32_t currentBlip = 0;
  // The Word 97 picture store of "Data".
  std::vector<W8PicEntry> blips;
  // The shape anchors of the main text and the headers, and the drawing group.
  FspaTable fspaMain, fspaHeader;
  W8Drawing drawing;
  // The insets written, oldest first; frames being written around a picture; set
  // once a picture was met.
  std::vector<W6InsetObject> pictures;
  // The converted embedded objects: spreadsheets and Dedir documents.
  std::vector<W6InsetObject> spreadsheets, documents;
  int32_t frameDepth = 0;
  int32_t pictureSeen = 0;
  // A drawing anchored in a table cell's paragraph stands in its line: where its
  // anchor places it across the cell, as the paragraph's alignment (Word's jc, -1
  // for none) or left indent (twips), which the paragraph takes when the drawing
  // is all it holds.
  struct {
    int jc = -1;
    int32_t indent = -1;
  } cellDrawing;
  // The host's system directory and display, and the display set-up.
  std::string systemDir;
  CvtDisplay cvt;
};

// The record, or null through the out pointer when memory runs out.
void FilterGlobalConstructor(FilterGlobal** out);
void FilterGlobalDestructor(FilterGlobal* g);

// Streams of a Word 97 file: the table stream named by the FIB, the word stream and
// "Data". The setters return the stream that was current.
int OpenTable(FilterGlobal* g);
OleHandle* W8SetTableStream(FilterGlobal* g);
OleHandle* W8SetWordStream(FilterGlobal* g);
OleHandle* W8SetDataStream(FilterGlobal* g);
void W8SetCurrentStream(FilterGlobal* g, OleHandle* stream);

// Reads of the current stream or the plain file, little-endian. A read past the
// end is fatal ("Confused", naming g->reading).
int WFRead(FilterGlobal* g, void* buffer, uint32_t count);
long WFSeek(FilterGlobal* g, long offset, int whence);
unsigned WFReadC(FilterGlobal* g);
unsigned WFReadS(FilterGlobal* g);
uint32_t WFReadL(FilterGlobal* g);
unsigned WFReadChar(FilterGlobal* g, long offset);
unsigned WFReadShort(FilterGlobal* g, long offset);
uint32_t WFReadLong(FilterGlobal* g, long offset);
// Size of the current stream (or plain file).
uint32_t WFStreamSize(FilterGlobal* g);
// Fatal unless fc + lcb lies within the current stream: every table a count or a
// position from the file names is checked before it is allocated or read.
void WFCheckRange(FilterGlobal* g, uint32_t fc, uint32_t lcb, const char* table);

// The format filled with the input path, for messages that name the file.
std::string W6PathMessage(FilterGlobal* g, const char* format);

// Zero-filled memory; null for sizes below 1. When memory runs out the call in
// progress ends (W6Error), so callers never see a null for a positive size.
void* W6Alloc(long size);
void* W6ReAlloc(void* block, long size);
void W6Memcpy(void* destination, const void* source, long count);
void W6MemSet(void* block, long count, int value);

// "libkvmsw.so Error: <text>" (or "Confused") through OleReportError with code -1,
// then W6Terminate(g, -1). Error reports the same way and returns.
[[noreturn]] void W6Error(FilterGlobal* g, const char* text);
[[noreturn]] void W6Confuse(FilterGlobal* g, const char* text);
void Error(const char* text);
// "libkvmsw.so Note: <text>" the same way: something the conversion could not keep.
void Note(const char* text);
// A line of the host's log, translated.
void W6Log(const char* text);
// Releases the streams and the plain file and throws W6Exit{code}.
[[noreturn]] void W6Terminate(FilterGlobal* g, int code);

void SetWordVersion(FilterGlobal* g);
int GetWordVersion(FilterGlobal* g);

// Operand length of a sprm whose code has been read; operand is the group's
// reader at the first operand byte, or null (a variable length is then -1). A
// count that passes the reader's limit throws KvByteError.
int W6SprmParamLength(int sprm, const KvByteReader* operand);
int W8SprmParamLength(int sprm, const KvByteReader* operand);

// Walks a property group of length bytes: apply(code, operand, operandLength) for
// each sprm, until it returns false, a code below lowest (Word 6 also above 207)
// comes, or a code, a count or an operand would pass the group's end.
template <class Apply>
void W6WalkSprms(bool word97, const uint8_t* group, int length, int lowest, Apply apply) {
  if (!group || length <= 0) return;
  KvByteReader r(group, static_cast<size_t>(length));
  const size_t codeSize = word97 ? 2 : 1;
  while (r.remaining() >= codeSize) {
    const int code = word97 ? r.le16() : r.u8();
    if (code < lowest || (!word97 && code > 207)) return;
    int n = 0;
    try {
      if (!r.atEnd()) n = word97 ? W8SprmParamLength(code, &r) : W6SprmParamLength(code, &r);
    } catch (const KvByteError&) {
      return;  // the group ends inside the count: the sprm is cut, the walk is over
    }
    if (n < 0 || static_cast<size_t>(n) > r.remaining()) return;
    const uint8_t* operand = r.bytes(static_cast<size_t>(n));
    if (!apply(code, operand, n)) return;
  }
}

// Runs one phase of the conversion (reading or writing the document): a record
// read past its bounds ends it as "Confused", naming what was being read, as a
// read past the end of the stream does.
template <class Phase>
auto W6Bounded(FilterGlobal* g, Phase phase) -> decltype(phase()) {
  try {
    return phase();
  } catch (const KvByteError&) {
    W6Confuse(g, g->reading);
  }
}

// Applies a piece's modifier: the complex group it selects (an index outside the
// groups is reported, and fatal when asked), or its one sprm as a group of two.
template <class Apply>
void W6ApplyPieceModifier(FilterGlobal* g, const PieceEntry* piece, Apply apply, const char* badIndex, bool fatal) {
  if (!piece) return;
  const W6Prm& prm = piece->prm;
  if (prm.fComplex) {
    if (prm.igrpprl >= g->clx.grpprls.size()) {
      if (fatal) W6Error(g, badIndex);
      Error(badIndex);
      return;
    }
    const std::vector<uint8_t>& grp = g->clx.grpprls[prm.igrpprl];
    apply(grp.data() + 2, static_cast<int>(grp.size()) - 2);
  } else if (prm.sprm) {
    uint8_t one[5] = {prm.sprm, GetWordVersion(g) == 2 ? uint8_t{0} : prm.value,
                      GetWordVersion(g) == 2 ? prm.value : uint8_t{0}, 0, 0};
    apply(one, 2);
  }
}

