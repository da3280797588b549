// Table and field queries that the document model asks of editing: the row, cell,
// column and table that hold a bead, the cells of a row, which cells the selection
// covers, and the reference field of a footnote body.
#pragma once

#include "wpdoc.h"

// Entry names in entryNames.
enum { WP_ENTRY_TAG = 0, WP_ENTRY_DBLCLICK_MACRO, WP_ENTRY_ENTER_MACRO, WP_ENTRY_EXIT_MACRO,
       WP_ENTRY_TYPING_MACRO, WP_ENTRY_NEXT_ID, WP_ENTRY_START_VALUE, WP_ENTRY_END_VALUE,
       WP_ENTRY_PROMPT_TEXT };

bool WpBeadInCell(WPX* wp, int bead);
bool WpBeadInRow(WPX* wp, int bead);
int WpRowOfBead(WPX* wp, int bead);
int WpRowNumOfBead(WPX* wp, int bead);
int WpColNumOfBead(WPX* wp, int bead);
int WpNumCellsInRow(WPX* wp, int bead);
void WpFindBeadsOfCell(WPX* wp, int bead, int* first, int* last);
// The row's ROW_START and its last CELL_END; both 0 for a bead in no row.
void WpFindBeadsOfRow(WPX* wp, int bead, int* first, int* last);
void WpFindNthCellBeads(WPX* wp, int rowStart, int n, int* first, int* last);
int WpBeadsInSameTable(WPX* wp, int a, int b);
int WpNumSelectedCellsInRow(WPX* wp, int rowStart);
int WpCellIsSelected(WPX* wp, int cellEnd);
// The CELL_END of the bead's cell: the first visible CELL_END at or after it; 0 for
// bead 0 or a bead outside cells.
int WpCellOfBead(WPX* wp, int bead);
// Whether the bead's row is a heading row (repeated on every page).
int WpBeadInHeadingRow(WPX* wp, int bead);
// The ROW_START of the row before or after the bead's row in its table; 0 when none.
int WpFindPrevRowInTable(WPX* wp, int bead);
int WpFindNextRowInTable(WPX* wp, int bead);
// The table's first ROW_START when that row is a heading row, else 0.
int WpGetFirstHeadingRow(WPX* wp, int bead);
// Whether the bead's row is repeated as a heading: a heading row of a table in the
// main flow with only heading rows above it.
int WpBeadInRealHeadingRow(WPX* wp, int bead);
// The table's first ROW_START and its last row's last CELL_END; both 0 outside rows.
void WpFindBeadsOfTable(WPX* wp, int bead, int* first, int* last);
// The bead's column through the table: the first content bead of that column's cell
// in the top row that has it, to its CELL_END in the bottom row that has it.
void WpFindBeadsOfCol(WPX* wp, int bead, int* first, int* last);
// The CELL_END of the next or previous cell of the table (wrapping to its first or
// last cell when asked); 0 outside a cell or at the table's end.
int WpFindNextCell(WPX* wp, int bead, bool wrap);
int WpFindPrevCell(WPX* wp, int bead, bool wrap);
// In form mode the cell named by the cell's next id (or the next unlocked cell),
// and the cell that leads to it; the cell itself when there is none. Outside form
// mode the plain neighbours.
int WpFindNextCellInForm(WPX* wp, int cell, bool wrap);
int WpFindPrevCellInForm(WPX* wp, int cell, bool wrap);
// The entry field (type 26) whose value holds the bead, 0 when none.
int WpEntryFieldHolding(WPX* wp, int bead);
// The first entry area (a CELL_END, or an entry field's FIELD_START) met walking from
// `from` towards `to`: in form mode not a locked one unless asked; with an id, only
// one of that id.
int WpFindNextEntryArea(WPX* wp, int from, int to, const char* id, bool includeLocked);
// The area after this one in its flow (the one its next id names, else the next
// unlocked one), wrapping to the flow's start when asked; the area itself when none.
int WpFindNextEntryAreaInForm(WPX* wp, int area, bool wrap);
// The selection of an area: a whole cell (one column), or an entry field's value.
void WpSelectEntryArea(WPX* wp, int area, WpRange* range);
// Tab and Shift-Tab in tables (in form mode Tab steps through the entry areas): the next or previous cell selected whole, or the
// cursor just after or in front of the table when there is none; 1 when the
// selection moved. The caller legalizes the cursor.
int WpSelectNextCell(WPX* wp, bool wrap);
int WpSelectPrevCell(WPX* wp, bool wrap);

// ---------------------------------------------------------------------------
// Table editing. Each operation works through the edit primitives and, where it
// names one, opens its own undo step; a structure that a sound document cannot
// hold (a row start inside a range made into a row, a location in a cell where
// rows go) goes to WPAsserter.

// Turns the text of the range into one row, a new cell at each separator character
// outside fields; width 0 takes the text width of the range's section. The index of
// the new ROW_START.
int WpMakeRow(WPX* wp, WpRange range, char separator, int32_t width);
// Turns the row holding the bead into paragraphs, the cells joined by the
// separator text (none: nothing between them).
void WpRemoveRow(WPX* wp, int bead, const char* separatorText);
// Inserts rows: the beads of a zero-terminated array from element start (which
// become the document's), or with none copies of count document beads from index
// start. range gets the inserted material. No undo step of its own.
void WpInsertRows(WPX* wp, WpLoc loc, EdBead* const* material, int count, int start, bool before,
                  WpRange* range);
// Splits the row before or after the cell; rowStart (null: a copy of the row's
// own) starts the new row.
void WpSplitRow(WPX* wp, int cellBead, EdRowStartBead* rowStart, bool before);
// Joins the row holding the bead with the row right after it.
void WpMergeRow(WPX* wp, int bead);
void WpDeleteRow(WPX* wp, int bead);
void WpDeleteCells(WPX* wp, int cellBead, int n);
void WpDeleteCell(WPX* wp, int cellBead);
// Inserts a zero-terminated array of whole cells (which become the document's)
// before or after the cell at loc; range gets the inserted material.
void WpInsertCells(WPX* wp, WpLoc loc, EdBead* const* cells, int unused1, int unused2, bool before,
                   WpRange* range);
// Mode 0 swaps na cells from a with nb cells from b; 1 moves the na cells in front
// of b, 2 after the cell nb - 1 columns after b.
void WpSwapOrShiftCells(WPX* wp, int a, int na, int b, int nb, int mode);
void WpSwapCells(WPX* wp, int a, int na, int b, int nb);
void WpShiftCells(WPX* wp, int a, int na, int b, bool before);
// The row's last CELL_END (the one flagged lastCellInRow) after its ROW_START; a
// row without one is an internal error.
int WpLastCellOfRow(WPX* wp, int rowStart);
// Sets lastCellInRow on the row's last CELL_END (walked up to the next ROW_START
// and, when given, to limit) and clears it on the others.
void WpFixLastCellInRow(WPX* wp, int rowStart, int limit);
// Replaces the cell's text in front of its last paragraph mark; the index of the
// new TEXT bead, 0 when none was inserted.
int WpInsertTextInCell(WPX* wp, int cellBead, const char* text);
// The same for the value of an entry field (type 26) given its FIELD_START.
int WpInsertTextInEntryField(WPX* wp, int fieldStart, const char* text);
// Rows from the one holding `from` (or the first after it) up to `to`.
void WpSetRowIndent(WPX* wp, int from, int to, int32_t indent);
void WpSetTableColWidth(WPX* wp, int from, int to, int column, int32_t width);
// Settings of the cells of the selection, each one undo step when anything changes.
void WpLockCells(WPX* wp, bool lock);
void WpSetCellId(WPX* wp, const char* id);
void WpSetCellNextId(WPX* wp, const char* nextId);
void WpSetCellIdPair(WPX* wp, const char* id, const char* nextId);
void WpSetCellDblClickMacro(WPX* wp, const char* name);
void WpSetCellEntryMacro(WPX* wp, const char* name);
void WpSetCellExitMacro(WPX* wp, const char* name);
