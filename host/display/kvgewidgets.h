// The host widgets of a graphics window: the tool palette (a column of toggle
// buttons, one a tool), the status area and the pointer shapes of the drawing tools.
#pragma once

typedef struct _GtkWidget GtkWidget;

// A press on palette button n (0-based) of the data's palette.
using KvPaletteCallback = void (*)(void* data, int button);
// A column of toggle buttons with the labels; exactly one shows pressed.
GtkWidget* ZXmCreatePalette(const char* const* labels, int count, KvPaletteCallback callback, void* data);
// Shows button n pressed (the others released) without running the callback.
void KvPaletteSetButton(GtkWidget* palette, int button);
// A one-line status area of KV_STATUS_AREA_PIXELS, which draws its text itself;
// KvStatusAreaSet (the frame's XmUpdatePermStatusMessage) shows a text in it, and
// KvStatusAreaText gives the text shown (" " for none).
constexpr int KV_STATUS_AREA_PIXELS = 16;
GtkWidget* ZXmCreateStatusArea();
void KvStatusAreaSet(GtkWidget* status, const char* text);
void XmUpdatePermStatusMessage(GtkWidget* status, const char* text);
const char* KvStatusAreaText(GtkWidget* status);
// The pointer of the work area for a handle type under it (0 none, -1 rotate) and
// the current tool.
void KvSetCursorShape(GtkWidget* work, int handle, int tool);

// The colour ribbon: the name of the current slot's colour beside a swatch of it, the
// colours of the list it offers (CMYK and a none flag) and the slot it shows (0 fill
// foreground to 4 shadow; the stand-in starts at 0).
GtkWidget* ZXmCreateRibbon();
void KvLoadNewRibbon(GtkWidget* ribbon, int count, int index, const char* name, int pixelEditor);
void KvChangeRibbonColor(GtkWidget* ribbon, int c, int m, int y, int k, int alpha, int none, int position);
int KvGetColorpalMode(GtkWidget* ribbon);
// A grid of colour buttons, rows by columns, each with its name as tool tip and its
// packed colour (0x01BBGGRR; 0 leaves the button as it is).
GtkWidget* ZXmCreateColorGrid();
void kvSetPaletteColormap(GtkWidget* grid, int rows, int columns, int count, const char* const* names,
                          const unsigned* colours);
// The function a press on one of the grid's buttons calls, with the button's number
// in the order the grid was filled and the mouse button pressed (1 left, 3 right).
void kvSetColorGridChoice(GtkWidget* grid, void (*chosen)(void* data, int index, int mouseButton), void* data);
// The right-mouse menu of a window: count items, each a label, a command macro, a
// further text (its argument, may be null) and an enabled flag. The menu pops up
// under the pointer on the widget's screen (menu: the widget the press was on; null
// or no display only records it), and a chosen item runs its macro with the argument
// as a macro task. The host keeps the last menu's items for asking.
void xmSetRmInfo(void* menu, int count, const char* const* labels, const char* const* macros,
                 const char* const* extra, const int* enabled);
// The same with lists the host takes over: the four arrays and their strings come
// from TrueMalloc and are freed here.
void xmSetRmInfo(void* menu, int count, char** labels, char** macros, char** extra, int* enabled);
int KvRmInfoCount();
const char* KvRmInfoLabel(int i);
const char* KvRmInfoMacro(int i);
const char* KvRmInfoArgs(int i);  // "" when the item has none
int KvRmInfoEnabled(int i);
// The menu last popped up, or null.
GtkWidget* KvRmInfoMenu();
// Whom a chosen item whose macro is not there is told, in place of the bell alone
// (the menu's window says so on its status line): set after xmSetRmInfo, which
// forgets the one of the menu before.
void KvSetRmUnavailable(void (*told)(void* data, const char* macro), void* data);

// The page bar: first (7 pixels wide), previous, the status field (50 pixels),
// next, last (7 pixels wide), delete, add and jump, each with its tool tip. A click
// on button n (0 first, 1 previous, 2 next, 3 last, 4 delete, 5 add, 6 jump) runs
// the callback with the modifier keys (GDK state bits) held at its press.
using KvBarCallback = void (*)(void* data, int button, unsigned modifiers);
GtkWidget* ZXmCreatePageBar(KvBarCallback callback, void* data);
void KvPageBarSetText(GtkWidget* bar, const char* text);
const char* KvPageBarText(GtkWidget* bar);
// The page bar's button n, for placing the pointer on it.
GtkWidget* KvPageBarButton(GtkWidget* bar, int n);
// The button bar of a presentation's views: four toggles (the first active) and a
// push button, each with its picture and tool tip, in a column. A change the user
// makes runs the callback with the button and the modifier keys held at its press;
// KvButtonBarSetButton makes toggle n (below 4) the active one without running it;
// KvButtonBarSetSensitive makes the bar and its buttons insensitive or sensitive.
GtkWidget* ZXmCreateButtonBar(KvBarCallback callback, void* data);
void KvButtonBarSetButton(GtkWidget* bar, int n);
void KvButtonBarSetSensitive(GtkWidget* bar, int sensitive);
// The active toggle (-1 for none) and button n.
int KvButtonBarActive(GtkWidget* bar);
GtkWidget* KvButtonBarButton(GtkWidget* bar, int n);
