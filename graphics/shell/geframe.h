// The frame of a graphics window: the tool palette, the work area the document
// draws into, the scroll bars and the status area, on the host's widgets; and the
// window code that turns the work area's events into the editor's mouse actions,
// typed characters and window-system events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geribbon.h"

struct GE;
struct GeEventRec;

// Builds and shows the frame for the graphic with a title and a work area of a size
// in pixels (not shown on the host's screen for a graphic a remote client shows); 0,
// or a message number when the display cannot be opened.
int geCreateAppFrameWindow(GE* ge, const char* title, int widthPixels, int heightPixels, bool shownLocally = true);
// Destroys the frame; the graphic has no window afterwards.
void geDestroyAppFrameWindow(GE* ge);
// The frame's scroll bars from the scroll state.
void geFramePushScroll(GE* ge);
// Shows a tool as current on the palette.
void geFramePaletteTool(GE* ge, int tool);
// The palette's colour grid and the ribbon's colour, with the slot it shows.
void geFrameColors(GE* ge, const std::vector<GeColorItem>& items, int rows, int columns);
void geFrameRibbon(GE* ge, int index, const std::string& name);
int geFrameRibbonSlot(GE* ge);
// The rulers' ticks, zoom, scroll and the page's margins; the rulers shown or hidden
// by the document's flag.
void geFrameRulers(GE* ge);
void geFrameShowRulers(GE* ge);
// The horizontal ruler's indent markers at document x positions, or taken off.
void geFrameIndents(GE* ge, bool shown, int64_t first, int64_t left, int64_t right);
// The frame's title and icon name: they follow the document's name (a save under a
// new name, a read-only change).
void geFrameTitle(GE* ge, const char* title, const char* icon);
// The page bar's "n of m", and the bar shown or hidden.
void geFramePageInfo(GE* ge);
void geFrameShowPageBar(GE* ge, bool on);
// The view buttons: toggle n chosen (-1 none, 4 or more leaves them), and made
// sensitive (1) or insensitive (0) (-1 leaves them).
void geFrameButtonBar(GE* ge, int button, int sensitive);
// A widget of the frame by its name ("ge_xruler", "ge_yruler", "pagebar",
// "butonbar", "work", "palette"); null without a frame.
typedef struct _GtkWidget GtkWidget;
GtkWidget* geFrameWidget(GE* ge, const char* name);
// Handles an event of the work area (a host message of kind 200): presses, motions
// and releases become mouse actions of the mouse built-in, a printable key a typed
// character, Control+S a save; true when a mouse action ran (the record holds its
// kind), false when the event left nothing for the mouse handler.
bool geWindowEvent(GE* ge, GeEventRec* ev);
