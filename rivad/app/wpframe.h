// The frame of a Dedir document window, for now its work area (the drawing area
// the display draws into) with the two scroll bars beside and below it.
#pragma once

#include "wpdoc.h"

typedef struct _GdkDrawable GdkWindow;
struct TmWindowState;

// The menus' command status the shell asks (set by the module's menus when it has
// them).
#include "kvmenubar.h"
extern KvCmdStatusCallback WpFrameCmdStatusHook;

// The host's frame constructor: builds the shell, the work area and the scroll
// bars of the record's size (mils at 75 pixels per inch) and shows them unless the
// record asks for no local display; 0 on success.
int wpCreateAppFrameWindow(void* wpx, TmWindowState* state);
// The X window of the work area, or none.
GdkWindow* getDrawableFromWPWorkWindow(WPX* wp);
// The work area's allocated size in pixels, or 0 and 0.
void getSizeFromWPWorkWindow(WPX* wp, int* width, int* height);
