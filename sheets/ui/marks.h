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
// The first marked range into out; non-zero when nothing is marked.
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
void ssPokeDialogs(SSX* ctx, int event, const char* text);
// Offers the selection to the host clipboard; the clipboard layer installs the hook.
using SSRegisterSelectionFn = void (*)(SSX* ctx, int which);
extern SSRegisterSelectionFn SSRegisterSelectionHook;
void ssRegisterSelection(SSX* ctx, int which);
