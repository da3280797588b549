// Copy, paste and clear of ranges: the document's clip range pasted once or tiled over
// a target, as everything, contents, formats or values, transposed, combined with the
// target by arithmetic, skipping empty cells; the move of a cut range; and the clear
// and blanking of ranges.
#pragma once

#include <cstdint>
#include <string>

#include "ssx.h"

// Paste types.
enum : int { PASTE_ALL = 0, PASTE_CONTENTS = 1, PASTE_FORMATS = 2, PASTE_VALUES = 3 };
// Transposing modes: rows and columns, rows and sheets, columns and sheets exchanged.
enum : int { TRANSPOSE_NONE = 0, TRANSPOSE_ROWS_COLS = 1, TRANSPOSE_ROWS_SHEETS = 2, TRANSPOSE_COLS_SHEETS = 3 };
// Arithmetic of a paste.
enum : int { PASTE_MATH_NONE = 0, PASTE_ADD = 1, PASTE_SUBTRACT = 2, PASTE_MULTIPLY = 3, PASTE_DIVIDE = 4 };

// What a paste takes of a source cell.
struct PutInfo {
  double value;
  uint32_t data;
  uint16_t kind;
  uint8_t flags;     // PUTINFO_FORMULA: the source is a formula
  uint16_t attr;
};
constexpr uint8_t PUTINFO_FORMULA = 1 << 6;

void GetPutInfo(SSX* ctx, uint32_t cellId, int type, PutInfo* out);
// The formula with the column and row parts of its references exchanged (shared);
// a formula without references is given back as it is.
uint32_t transposeRefs(SSX* ctx, uint32_t formId);
// Stores one pasted cell combined with the target's content by the arithmetic. A
// combined formula text that would pass 1,096 characters is not stored: message
// 20532 is shown and the target is left as it is.
uint32_t doMathOperationAndPutCell(SSX* ctx, int mode, const Coord* target, int kind, double value, uint32_t data,
                                   int arrayNum, int calc, int arith, const Coord* source);
// An array formula's output range mapped for a transposing paste of the source: its
// offsets from the source's first corner exchanged as the mode says.
void transposeRng(SSX* ctx, Rng* range, const Rng* source, int mode);
// 1 with the output range when the cell is a formula that owns an array formula.
int getThisArrayRange(SSX* ctx, uint32_t cellId, Rng* out);
// Sets the cell's attribute index, journalled, when it differs.
void ssNoteSetCellAttrDex(SSX* ctx, uint32_t cellId, const Coord* coord, int index);

// One copy of the source range with its first cell at the target; 1 pasted, 0 refused.
int PasteCopy(SSX* ctx, const Rng* source, const Coord* target, int type, int mode, int arith, int skip);
// Fills the target with copies of the document's clip range; 1.
int MultiPaste(SSX* ctx, const Rng* target, int type, int mode, int arith, int skip);
// Clears the range: kind 999 removes cells, 997 blanks them keeping their formats;
// with formats the formats of empty places go too. 0 when it holds part of an array
// formula (message 27721).
int RangeDelete(SSX* ctx, const Rng* range, int kind, int withFormats);
// Gives every cell and formatted empty place of the range the default format again
// (the clear-formats command), each journalled first.
void ssClearRangeFormats(SSX* ctx, const Rng* range);

// The commands on the current window's selection. CopyMarked takes the first marked
// range as the clip range of a copy (or with cut, of a cut); 0 when nothing is marked
// (message 20483).
int CopyMarked(SSX* ctx, int cut);
// Pastes the clip range at every marked range in one undo step: a cut is moved to
// the one marked range, a copy is tiled over each. 0 when nothing is marked (20486),
// nothing is pending (20625) or a cut has more than one target (20487).
int PasteAtMark(SSX* ctx, int type, int mode);
// The one marked range of the window with that index, or its cursor cell when nothing
// is marked; 0 when it has more than one.
int ssGetSelectionFromWinDex(SSX* ctx, int index, Rng* out);
// Clears every marked range (kind 999 with formats, 997 blanks keeping them); stops at
// a locked sheet, protected cells (message 27680) or a range holding part of an array
// formula. 1 when every range was cleared.
int ClearOrDelete(SSX* ctx, int kind);

// Moves the cells of the source to the target, references following; 1 moved.
int DoPasteCut(SSX* ctx, const Rng* source, const Rng* target, int type, int mode, int arith, int keepEmpty);
// Moves the document's clip range to the target.
int PasteCut(SSX* ctx, const Rng* target, int type, int mode, int arith, int keepEmpty);

// A cell's text with its sheet letter, as messages name it ("A!B3").
std::string ssCellText(SSX* ctx, const Coord& c);
