// Putting cells: the one routine through which a cell is created, replaced, cleared
// or removed, keeping the used extent, the sheet's cell count, the reference counts of
// shared texts and formulas and the back pointers of the cells a formula reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ssx.h"

// Put status (SSX::putStatus) after a refused put.
enum : int32_t {
  PUT_OK = 0,
  PUT_OUTSIDE = -1,
  PUT_LOCKED = -3,
};
// Object counts beyond which puts stop the operation.
constexpr uint32_t PUT_OBJECT_LIMIT = 63999999;

uint32_t PutCell(SSX* ctx, int mode, const Coord* coord, int kind, double value, uint32_t content,
                 int arrayNum, int obsolete);
uint32_t ClearCell(SSX* ctx, const Coord* coord);
uint32_t RemoveCell(SSX* ctx, const Coord* coord);
int cell_remove(SSX* ctx, uint32_t cellId, const Coord* coord);
void ssClearCellFormats(SSX* ctx, uint32_t cellId, CellObj* cell, const Coord* coord);
int have_bkptrs(SSX* ctx, uint32_t targetId);

// Back pointers: the formula cells that depend on a target cell.
int add_bkptr(SSX* ctx, uint32_t target, uint32_t dependent);
void rem_bkptr(SSX* ctx, uint32_t target, uint32_t dependent);
int check_for_bkptr(SSX* ctx, uint32_t target, uint32_t dependent);
// The n-th dependent: 0 beyond the count, -1 for a freed element.
int64_t GetBkptr(SSX* ctx, uint32_t target, int n);
// Appends the dependents that GetBkptr gives for n = 0, 1, ... up to its first 0, the
// freed elements left out, reading the target once.
void AppendBkptrs(SSX* ctx, uint32_t target, std::vector<uint32_t>& out);
void ssRemoveMyBackPtrs(SSX* ctx, uint32_t target);

// Registers (mode 1) or unregisters (mode 0) the references of a formula cell;
// unregistering also releases the cell's formula.
int form_mgr(SSX* ctx, int mode, uint32_t cellId, CellObj* cell, const Coord* coord);
// Whether a resolved range lies wholly on the user sheets (only such ranges are registered).
bool rangeInside(const Rng& r);
// Reference tokens (kinds 10 and 15) resolved against the cell holding the formula.
void CoordFromRef(SSX* ctx, Coord* out, const unsigned char* tok, const Coord* base);
void RngFromRef(SSX* ctx, Rng* out, const unsigned char* tok, const Coord* base);
int RePutOne(SSX* ctx, uint32_t cellId, const Coord* coord);
// After a file load: registers every name and every formula once.
void LoadAddBackPtrs(SSX* ctx);
// Compiles text at the window's open cell and puts it as a formula to be computed.
// On a syntax error the message is shown, its position kept in SSX::formErrPos and 0
// returned.
uint32_t PutForm(SSX* ctx, const char* text, int arrayNum);
// Stores a text at the window's open cell; a leading label prefix is dropped and sets
// the alignment. An empty text clears the cell (result 0).
uint32_t PutStr(SSX* ctx, const char* text);

// A formula's interest in real-time items (one row each on the real-time sheet: the
// status in column 0, "feed*item" in column 1). An item no formula reads any more is
// unregistered once through the macro "ss_rt_uncontrib$" (a contributed item, status 1)
// or "ss_rt_unregister$", and its status becomes -1.
void RemoveMyRealTimeBackptrs(SSX* ctx, uint32_t formulaCell);
void UnRegisterThisRealTimeItem(SSX* ctx, uint32_t formulaCell, int row);
void SSRealTimeUnregisterRange(SSX* ctx, const Coord* coord);

// The load-time put of the document reader: no registration (LoadAddBackPtrs follows),
// an existing cell (a blank holding back pointers) reused as it is.
uint32_t AsciiLoadPutCell(SSX* ctx, const Coord* coord, int kind, double value, uint32_t content,
                          int arrayNum, int obsolete);
// Puts the output cells (kind 205) of an array formula: every cell of the range but
// its first corner, tagged as array output when tag is non-zero.
void ssCreateArrayRangeCells(SSX* ctx, const Rng* range, int arrayNum, int tag);
// The last of the window's array ranges holding the coordinate, else its own cell.
void GetArrayRange(SSX* ctx, const Coord* coord, Rng* out);
// Typed entry at the window's open cell: a formula ("+" or "="), a number or a text.
// Returns the cell id, 0 when the entry was refused or cleared the cell.
uint32_t LoadCell(SSX* ctx, const char* text);
// Called with every cell a typed entry or a macro stores (the macro surface keeps the
// last one); null when nothing listens.
extern int (*SSCellStoredHook)(SSX* ctx, uint32_t cellId, const Coord* at);
// LoadCell and PutCell that run the document's callback of the kind afterwards while a
// macro stores cells (kind 5, cell load: with the cell's texts before and after).
uint32_t ssLoadCellWithCallback(SSX* ctx, const char* text, int callbackKind);
uint32_t ssPutCellWithCallback(SSX* ctx, int mode, const Coord* coord, int kind, double value,
                               uint32_t content, int arrayNum, int obsolete, int callbackKind);
// The text that typed would re-create the cell; the value printed with "%lf" (value
// non-zero) or the display text.
void getEntryString(SSX* ctx, uint32_t cellId, char* out, size_t size);
void getValueString(SSX* ctx, uint32_t cellId, char* out, size_t size, double value);
// The range's text, in a buffer shared by every call.
const char* qrngstr(SSX* ctx, const Rng* range);
// Copies the text with a backslash before every double quote; out holds 2 * strlen + 1.
void ssFixString(SSX* ctx, const char* text, char* out);
// While the macro recorder runs, records a typed entry as the macro call that repeats
// it at the coordinate or over the range.
void SSRecordPutCell(SSX* ctx, const char* text);
void SSRecordArrayFormula(SSX* ctx, const char* text, const Rng* range);
