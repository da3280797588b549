// The view of a graphics window on the drawing plane of 128000 by 128000 units:
// its origin and zoom, the scrollable area, the frame's scroll bars, scrolling by
// messages, drags and code, and fitting the page into the window.
#pragma once

#include <cstdint>

struct GE;

constexpr int32_t kGePlane = 128000;

// Scrolls the view by dx, dy units (the origin moves by -dx, -dy); 1 when it moved.
int vpCtl(GE* ge, int32_t dx, int32_t dy);
// A scroll-bar message: actions 1 and 2 step by 750, 3 and 4 by a page less 750,
// 5 moves to the value.
void doThumb(GE* ge, int hAction, int32_t hValue, int vAction, int32_t vValue);
// The window size from pixels, rounding up to device units.
void grUpdateWindowSize(GE* ge, int widthPixels, int heightPixels);
void grGetWindowSize(GE* ge, int32_t* width, int32_t* height);
void grGetScrollbarPositions(GE* ge, int32_t* horizontal, int32_t* vertical);
// Whether the graphic has a window of its own.
bool geHasMainWindow(const GE* ge);
