// The selection of a window: its marked ranges, kept in the window's mark list in the
// order they were marked, with one saved copy for restoring; the text of a range as
// messages show it; and the services that tell others of a new selection (the open
// dialogs, the host clipboard). Drawing the marks and the cell cursor is the
// display's; here it only asks for a repaint.
#pragma once

#include <cstddef>

#include "ssx.h"

// Adds the range to the current window's selection, unless an equal mark is there or
// the range is one cell inside a mark of its first sheet; the selection is offered
// to the host again.
void PutMark(SSX* ctx, const Rng* range);
// The kind of the stored mark at the position: 3 whole rows, 2 whole columns, 1 a
// block; 0 for no mark there.
int MarkType(SSX* ctx, int position);
// Non-zero when the range is one of the marked ranges or lies wholly in one.
int IsMarked(SSX* ctx, const Rng* range);
// The number of marks: every one (0 or 1), of kind 2 or 3, or (4) whole rows and
// whole columns together.
int InfoMarks(SSX* ctx, int which);
// The marked range at position from (which 0), else the first one, into out;
// non-zero when there is no such mark.
int GetMark(SSX* ctx, int which, int from, Rng* out);
// Removes the marked range equal to the range.
void KillMark(SSX* ctx, const Rng* range);
// Saves the selection; RestMarks puts the saved one back.
void NoteMarks(SSX* ctx);
void RestMarks(SSX* ctx);
// Clears the selection.
void MarksKill(SSX* ctx);
// The display redraws the selection, removes its lifted marks, draws or removes the
// cell cursor, and removes the highlight of the cursor's row and column headers.
void DspMarked(SSX* ctx);
void RmvLiftMarks(SSX* ctx);
void DrawOpen(SSX* ctx, int flag);
void UnDrawOpen(SSX* ctx, int flag);
void ssUnHighlightCursorDescs(SSX* ctx, SSWin* win);
// The display's drawing of the selection, the cursor and the cursor's titles,
// installed with the window on the display; without it the view is marked for a
// repaint only.
struct SSMarksDisplay {
  void (*dspMarked)(SSX* ctx);
  void (*drawOpen)(SSX* ctx, int flag);
  void (*unDrawOpen)(SSX* ctx, int releaseTitles);
  void (*unHighlight)(SSX* ctx, int region);
};
extern const SSMarksDisplay* SSMarksDisplayHook;
// A mark holding the cell, searched from the last one; 1 with it in out (the cursor
// cell for a null cell).
int isOpenCellPartOfAnyRange(SSX* ctx, Rng* out, const Coord* cell);
// A pick on a cell, or on a row title (column -1: the whole row) or a column title
// (row -1: the whole column): the marks are saved, then a mark that holds it is
// removed, else a new one appended.
void PickCell(SSX* ctx, int col, int row, int sheet);
// Keyboard marking: a new one-cell mark at the cursor, which becomes the anchor;
// with extend the last mark becomes the range from the anchor to the cursor.
void MarkMgr(SSX* ctx, int extend, Coord* anchor);
// The range's text, cut to size - 1 characters.
void DspOneRange(SSX* ctx, const Rng* range, char* out, size_t size);

// Passes an event (10301 a new selection) with its text to the task's open dialogs;
// the dialog layer installs the hook, without one nothing is called.
using SSPokeDialogsFn = void (*)(SSX* ctx, int event, const char* text);
extern SSPokeDialogsFn SSPokeDialogsHook;
// The same events for a remote display client, before the dialogs; its service
// installs the hook.
extern SSPokeDialogsFn SSRemotePokeHook;
void ssPokeDialogs(SSX* ctx, int event, const char* text);
// Offers the selection to the host clipboard; the clipboard layer installs the hook.
using SSRegisterSelectionFn = void (*)(SSX* ctx, int which);
extern SSRegisterSelectionFn SSRegisterSelectionHook;
void ssRegisterSelection(SSX* ctx, int which);

// --- Further marking -------------------------------------------------------------
// Adds each range by PutMark's rule and offers the selection once; nothing for a
// count of 0 or less.
void PutArrMark(SSX* ctx, int count, const Rng* ranges);
// A one-row mark; extend_range lengthens the mark that ends on the row before with
// exactly these columns, else adds one.
void new_range(SSX* ctx, int row, int firstCol, int lastCol, int sheet);
void extend_range(SSX* ctx, int row, int firstCol, int lastCol, int sheet);
// 1 when the range lies inside some mark of its first sheet.
int IsSelected(SSX* ctx, const Rng* range);
// The 1-based position of the first mark holding the cell (the cursor's), 0 when none.
int CoordInMark(SSX* ctx, const Coord* cell);
int GridCursorWithinMark(SSX* ctx);
// Removes the mark at the position; nothing beyond the list.
void KillNthMark(SSX* ctx, int position);
// The position of the n-th (from 0) mark of the kind (1 block, 2 whole columns, 3
// whole rows), -1 when none; kind 0 gives the number of marks.
int NthMark(SSX* ctx, int kind, int n);
// Selects the manual page breaks of the window's view (whole rows and whole
// columns of the current sheet); none rings the bell with 27715.
void MarkPageBrk(SSX* ctx);
// Selects every cell with a protection setting, row runs joined into blocks.
void MarkProtected(SSX* ctx);
// Texts of the selection: the marks of a kind from the n-th on, comma separated,
// the cursor cell first when no mark holds it (kinds 0 and 1); 27671 and an empty
// text when they do not fit. DspOneMark: one mark's text and 1, or for kind 1
// without one the cursor cell's; else empty and 0. TellDescriptors: the whole rows,
// a comma, the whole columns. TellMarked: kind 4 the descriptors, else all marks.
void DspRstMarked(SSX* ctx, int kind, int first, char* out, int size);
int DspOneMark(SSX* ctx, int kind, int n, char* out, int size);
void TellDescriptors(SSX* ctx, char* out, int size);
void TellMarked(SSX* ctx, int kind, char* out, int size);
// Touched sets: three 16-byte bit maps of column, row and sheet numbers modulo 128.
void SetTouched(SSX* ctx, uint8_t* cols, uint8_t* rows, uint8_t* sheets, const Coord* cell);
using SSTouchedFn = void (*)(SSX* ctx, uint32_t cell, const Coord* at, void* data);
void TouchedAction(SSX* ctx, const uint8_t* cols, const uint8_t* rows, const uint8_t* sheets, SSTouchedFn action,
                   void* data, int withInternalSheet);
// With an empty handle: the handle keeps a copy of the selection and the window's
// is emptied; with a filled one: the handle's list becomes the window's.
void ssCopyAndKillMarks(SSX* ctx, uint32_t* saved);
