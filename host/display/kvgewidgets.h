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
// A one-line status area; KvStatusAreaSet shows a text in it.
GtkWidget* ZXmCreateStatusArea();
void KvStatusAreaSet(GtkWidget* status, const char* text);
// The pointer of the work area for a handle type under it (0 none, -1 rotate) and
// the current tool.
void KvSetCursorShape(GtkWidget* work, int handle, int tool);
