// The graphics editor's commands that the object library reaches through its hooks:
// switching a presentation's view and the pixel editor's zoom, with (from the tools)
// telling the open dialogs of a change. They act on the document's window, so a
// document without one is left as it is.
#pragma once

#include <cstdint>

#include "gedevice.h"  // the device units
#include "gedocflags.h"
#include "gesel.h"  // the user units

struct GE;
struct thing;

void grSwitchPresentationMode(GE* ge, int viewMode);

// The pixel editor's zoom in tenths of a per cent (10000 when it has no state) and
// its colour flag.
int pxGetRez(GE* ge, void* pxState);
int pxGetColinfo(GE* ge, void* pxState);

// The texts of the source's text boxes typed into the target's text being edited.
void geXferInDivertText(GE* target, GE* source);

// The selection as the host and the open dialogs see it: after a command, a changed
// selection is registered as the primary selection and announced (10201 objects
// selected or changed, 10202 emptied). Leaving the window hands its clipboard to the
// host's exit clipboard (1; 0 when it owned none).
void GEnotifyOnNewMark(GE* ge);
int geExitClipboard(GE* ge);

// The pixel editor as the commands reach it: choosing a tool, storing the edit into
// its image, ending it (the edit kept or dropped), and the images shown again at a
// new zoom. Without pixel-editor state (pxState null) nothing is being edited.
void PXselectTool(GE* ge, int tool);
void PXsaveEdit(GE* ge);
void PXshutDown(GE* ge, void* pxState, int keep);
void rezImages(GE* ge);
