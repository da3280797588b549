// Bringing the window in line with a page the formatter laid out again: the old
// picture of the page is compared with the new layout gob by gob, unchanged gobs
// are left alone, gobs that only moved are block-copied, and only what is new or
// changed is erased and painted; the same for the boundary lines. While typing,
// one re-laid line is redrawn from its first changed character.
#pragma once

#include <vector>

#include "fmtypes.h"

// Called by the formatter after it laid a page out: 1 when the display (or the
// layout's screen copy) holds the page afterwards, 0 when its contents may go.
int DsUpdate(WPX* wp, FmPage* page);
// The incremental update of one page on the screen, old picture O to new N.
void DsUpdatePage(WPX* wp, FmPage* oldPage, FmPage* newPage);
// Replaces a page's picture as a whole (O and N may be one record).
void DsExposeNewPage(WPX* wp, FmPage* oldPage, FmPage* newPage);
// 1 when a gob of the line is a border or shading gob.
int DsLineHasBorderGob(WPX* wp, const FmLine* line);
// Takes every selection highlight off the page.
void DsClearAllHilights(WPX* wp, FmPage* page);

// The redraw of one line of a display page after quick formatting: the old line
// (a copy whose parent links lead into the display page) and the new one in its
// place (none for a line that went away), both in pixels.
void DsQuickUpdate(WPX* wp, const FmLine* oldLine, FmLine* newLine, int rectIndex, int urectIndex, int lineIndex);
// 1 when b draws exactly like a; x gets the document x from which they differ.
int DsGobsLookTheSame(WPX* wp, FmGob* a, FmGob* b, int* x);
// Redraws the boundary lines that cross a window rectangle.
void DsRepairBoundaries(WPX* wp, int x, int y, int w, int h);
void DsDrawBoundaryLine(WPX* wp, int x1, int y1, int x2, int y2, int kind);
// Redraws a window rectangle off the screen and copies it on in one step.
void DsQuickPixmapUpdate(WPX* wp, FmPage* page, int x, int y, int w, int h);

// The pointer's shape brought up to date after an update; set with the window
// (the shapes are the host's display services).
extern void (*DsUpdatePointerHook)(WPX* wp);

// What the drawing of the last updates did, for those who watch it: every erase
// and every block copy of the window (source and destination), in order.
struct DsAreaCall {
  bool copy;
  FmRectangle from, to;
};
void DsWatchAreas(bool on);
const std::vector<DsAreaCall>& DsWatchedAreas();
// The remote client's page differences, installed when a client is attached.
extern void (*DjUpdatePageHook)(WPX* wp, FmPage* held, FmPage* now);
// A remote client's part of a quick line update (the line's message and the
// update's end), installed with the client link.
extern void (*DjQuickLineHook)(WPX* wp, FmLine* held, FmLine* now, int page, int rect, int urect, int line);
