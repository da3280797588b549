// The graphics editor's commands that the object library reaches through its hooks:
// telling the open dialogs of a change (kPokeColormapChanged and the other codes of
// gehooks.h) and switching a presentation's view. Both act on the
// document's window, so a document without one is left as it is.
#pragma once

struct GE;

void gePokeDialogs(GE* ge, int code, void* data);
void grSwitchPresentationMode(GE* ge, int viewMode);
