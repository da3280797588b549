// The graphics editor's commands that the object library reaches through its hooks:
// telling the open dialogs of a change (kPokeColormapChanged and the other codes of
// gehooks.h) and switching a presentation's view. Both act on the
// document's window, so a document without one is left as it is.
#pragma once

#include <cstdint>

struct GE;
struct thing;

void gePokeDialogs(GE* ge, int code, void* data);
void grSwitchPresentationMode(GE* ge, int viewMode);

// The pixel editor's state as the document keeps it (`pxState`): its zoom in tenths
// of a percent and whether the image has colour.
struct PxState {
  int32_t rez;
  int32_t color;
};
// The zoom of the pixel editor (1000 when it has no state) and its colour flag.
int pxGetRez(GE* ge, void* pxState);
int pxGetColinfo(GE* ge, void* pxState);

// Marks the document modified; with autosave on, an autosave falls due.
void gr_set_doc_modify_flag(GE* ge);

// Clears the erase bit and the outline-box bit of a thing and of a group's members.
void reset_erase_flag(GE* ge, thing* t);

// A document rectangle x0, y0, x1, y1 made device units in place: zoom / 1000 x
// (value - view origin) + window origin, truncated.
void vectToVp(GE* ge, int32_t* rect);
// The inverse: a device rectangle made document units in place.
void vectToWin(GE* ge, int32_t* rect);

// Whether a thing is an image in colour (deeper than one bit).
int isaColorImage(GE* ge, const thing* t);
