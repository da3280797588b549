// A graphic's window on the display: a top-level window holding a drawing area (the
// work widget the device draws into), redrawn whole when exposed.
#pragma once

#include <cstdint>

struct GE;
struct Kvtext;

// Opens a shown window of a size in pixels for the graphic and puts the display's
// device in place; the window and view rectangles cover the drawing area. 0 when the
// display cannot be opened.
int geOpenWindow(GE* ge, int width, int height);
// Closes the window; the graphic has none afterwards.
void geCloseWindow(GE* ge);
// Draws a laid-out text into the graphic's drawing area within a device clip (x, y,
// width, height), its fills painted through the glyphs; nothing without a window.
// An error text to free, or null.
char* geDrawText(GE* ge, Kvtext* text, const int32_t* clip);
// Runs the display's pending events (exposes and the like) to their end.
void geFlushDisplay();
