// A graphic's window on the display: a top-level window holding a drawing area (the
// work widget the device draws into), redrawn whole when exposed.
#pragma once

struct GE;

// Opens a shown window of a size in pixels for the graphic and puts the display's
// device in place; the window and view rectangles cover the drawing area. 0 when the
// display cannot be opened.
int geOpenWindow(GE* ge, int width, int height);
// Closes the window; the graphic has none afterwards.
void geCloseWindow(GE* ge);
// Runs the display's pending events (exposes and the like) to their end.
void geFlushDisplay();
