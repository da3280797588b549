// Selections: a plain range of the flow (possibly a cursor) or a block of table
// cells, visited one range per selected row or one range per selected cell, and
// the small tests of what the selection holds or touches.
#pragma once

#include "wpdoc.h"

int WpNumSelections(WPX* wp, int rowsFlag);
int WpGetSelection(WPX* wp, int n, WpRange* out);
int WpGetNextSelection(WPX* wp, int* cookie, int* column, WpRange* out);
int WPGetSelectedCell(WPX* wp, int n, int withCellEnd, WpRange* out);
int WpGetNextSelectedCell(WPX* wp, int* cookie, int* column, WpRange* out);
int WpCursorInRange(WPX* wp, WpLoc start, WpLoc end);
int WpHaveTableInSelection(WPX* wp);
int WpHaveGraphicSelected(WPX* wp);
int WpHavePictureSelected(WPX* wp, int pictureKind);
bool WpSelectSimilarPictypes(int appIdA, int appIdB);
int WpHaveInsetSelected(WPX* wp);
