// The graphics editor's commands that the object library calls: telling the open
// dialogs of a change and switching a presentation's view. Both act on the
// document's window, so a document without one is left as it is.
#pragma once

struct GE;

// Code 10211: colour map 0 changed.
constexpr int kPokeColormapChanged = 10211;

void gePokeDialogs(GE* ge, int code, void* data);
void grSwitchPresentationMode(GE* ge, int viewMode);
