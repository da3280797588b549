// The undo journal of a document: a command opens a step, and while it is open the
// code that changes cells, strings and formulas writes their previous state into a
// private temporary file of the task. Records are a body and a 32-bit trailer with
// the body's length; the record fields are written little-endian field by field, and
// an object record carries the object's bytes as the process holds them (the journal
// is read back only by the task that wrote it).
#pragma once

#include <cstddef>
#include <cstdint>

#include "kvvalue.h"
#include "ssx.h"

// Record kinds (the low 5 bits of a body's first word).
enum : int {
  UNDO_CELL = 1,
  UNDO_STRING = 2,
  UNDO_FORMULA = 3,
  UNDO_NAME_NEW = 10,
  UNDO_NAME_GONE = 11,
  UNDO_NAME_CHANGE = 12,
  UNDO_NAME = 13,
  UNDO_OPEN_CELL = 14,
  UNDO_ARRAY_FORM = 15,
  UNDO_DATABASE = 16,   // a named database before it changes
  UNDO_CHART_GROUPS = 17,
  UNDO_ROWCOL = 18,
  UNDO_GROBJECT = 19,
  UNDO_STRUCTURE = 21,
};
// The cell kind a cell record gives a place that held no cell.
constexpr int UNDO_NO_CELL = 118;
constexpr int UNDO_CELL_BODY = 32;
constexpr int UNDO_BUF_BYTES = 10000;

// Opens a step of the given code (stored as the document's undo state). Code 0 only
// records that nothing can be undone; any other code rewinds the journal and starts
// recording.
void UndoStart(SSX* ctx, int code);
// Closes the step: its notes are written out; a step whose journal could not be
// written becomes code 0. For a text paste (code 10) warns of overwritten cells.
void UndoEnd(SSX* ctx);
// Journals a cell before it changes; a null cell means the place is about to get
// one. DoNoteCell takes the attribute index of an empty place, or -1 for the one its
// row's list of formatted empty cells holds. A text cell's string follows its record.
void NoteCell(SSX* ctx, const Coord* coord, const CellObj* cell);
void DoNoteCell(SSX* ctx, const Coord* coord, const CellObj* cell, int attrIndex);
// Journals an object's bytes before it is freed (kind 2 string, 3 formula).
void NoteObject(SSX* ctx, int kind, uint32_t id, const void* bytes, int length);
// Journals a placed object's anchor (cells and offsets) before a move fix-up changes
// it (kind 19); the replay puts the anchor back on the object of that name.
void NoteGrObject(SSX* ctx, const struct SSObj* obj);
// Journals the chart definitions a move fix-up changed: a KEL array [series entries,
// group entries] written as a data text (kind 17); the replay redefines them.
void NoteDoneWithChartGroups(SSX* ctx, KelData entry);
// Puts a journalled anchor back; a body too short for its fields throws KvByteError.
void ssFixObjectForUndo(SSX* ctx, const unsigned char* body, size_t length);
// Journals a compiled formula before it is freed: its bytes, then the array
// constants its tokens hold, by value, as KEL data texts (the constants are freed
// with the formula).
void NoteFormula(SSX* ctx, uint32_t id);
// Names. A name is journalled as its fields (definitions, flags, link ids, text);
// its texts go before it as text records (kind 13 without an id). The commands
// write: a new name (kind 10) after making it; a name about to be deleted (its text,
// then kind 11); a name about to be renamed or redefined (its old text, its new
// text, then kind 12); the move fix-up a name before it changes (kind 13).
void NoteName(SSX* ctx, int kind, uint32_t id);
void NoteNameText(SSX* ctx, const char* text);
// The replay gives a deleted or renamed external link back by creating it anew; the
// link code, which builds on the journal, installs the call.
using SSLinkRecreateFn = int (*)(SSX* ctx, const char* source, const char* path, const char* name, int replace,
                                 const Coord* cell, int useFormats);
extern SSLinkRecreateFn SSUndoRecreateLink;
// The replay of the records whose owners stand on the journal: a named database's
// entry as it was (kind 16, the entry's bytes), the chart definitions a move fix-up
// changed (kind 17, the entry NoteDoneWithChartGroups took) and an insertion or
// deletion of rows, columns or sheets (kind 21). Each owner installs its call beside
// the code that writes its records; a kind with nothing installed is passed over,
// since nothing can have written it.
struct SSUndoReplayHooks {
  void (*database)(SSX* ctx, const unsigned char* entry, size_t length);
  void (*chartGroups)(SSX* ctx, KelData entry);
  void (*structure)(SSX* ctx, int insert, int dim, const Rng* range, int n);
};
extern SSUndoReplayHooks SSUndoReplay;
// The cell of the edit line when it is closed (replay makes it the cursor again).
void NoteOpenCell(SSX* ctx, const Coord* coord);
// An array-formula table entry before it is deleted.
void NoteArrayFormEntry(SSX* ctx, const Rng* entry, int number);
// A row (isRow 1) or column format before it changes: replay removes it when remove
// is set, else sets its attribute index back. For a row format the formats of its
// empty cells are journalled first.
struct RowColFormat;
void NoteRowColFormat(SSX* ctx, int sheet, const RowColFormat* format, int remove, int isRow);
// Puts back what the journal of the last step holds, newest record first, so that
// every thing ends in the state it had before the step first touched it; the step
// is then gone. Returns 0; with nothing to undo, or when the journal cannot be read
// to its start (the replay stops there), shows message 20631 and returns 1.
int Undo(SSX* ctx);
// Shows message 20571 and returns 1 when the step overwrote a protected cell.
int WarnOverPut(SSX* ctx);
// Closes and deletes the journal (the context is freed).
void ssFreeUndo(SSX* ctx);
