// Table and field queries that the document model asks of editing: the row, cell,
// column and table that hold a bead, the cells of a row, which cells the selection
// covers, and the reference field of a footnote body.
#pragma once

#include "wpdoc.h"

bool WpBeadInCell(WPX* wp, int bead);
bool WpBeadInRow(WPX* wp, int bead);
int WpRowOfBead(WPX* wp, int bead);
int WpRowNumOfBead(WPX* wp, int bead);
int WpColNumOfBead(WPX* wp, int bead);
int WpNumCellsInRow(WPX* wp, int bead);
void WpFindBeadsOfCell(WPX* wp, int bead, int* first, int* last);
void WpFindNthCellBeads(WPX* wp, int rowStart, int n, int* first, int* last);
int WpBeadsInSameTable(WPX* wp, int a, int b);
int WpNumSelectedCellsInRow(WPX* wp, int rowStart);
int WpCellIsSelected(WPX* wp, int cellEnd);
int WpFindFootnoteRef(WPX* wp, int footnoteStart);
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
