// The commands on a document's state that need no window: telling the open dialogs
// of a change (kPokeColormapChanged and the other codes of gehooks.h; a document
// without a window has none), marking the document modified and the things' drawing
// flags.
#pragma once

struct GE;
struct thing;

void gePokeDialogs(GE* ge, int code, void* data);
// Marks the document modified; with autosave on, an autosave falls due.
void gr_set_doc_modify_flag(GE* ge);
// Clears the erase bit and the outline-box bit of a thing and of a group's members.
void reset_erase_flag(GE* ge, thing* t);
// Whether a thing is an image in colour (deeper than one bit).
int isaColorImage(GE* ge, const thing* t);
