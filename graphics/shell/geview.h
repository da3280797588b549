// The window side of the editor that the commands and the macro layer drive: modes,
// palettes, rulers, the page and button bars, scroll bars, the title and the remote
// view. A document without a window keeps only the state these change (which
// controls are on screen, the modes ended); the widgets are the window's.
#pragma once

#include <cstdint>

struct GE;

// Ends rotate, shear, reshape and constraint modes.
void killMode(GE* ge);
// Redraws the colour and attribute palette for a mode.
void setPalette(GE* ge, int mode);
// Posts an empty message so that the task's event loop wakes.
void grQueueDummy(GE* ge);
// The rulers, the tool palette and the colour palette shown or hidden: each flips its
// bit of controlsOnScreen (and the widget, in a window).
void grToggleAppRulers(GE* ge);
// Shows or hides the rulers as their flag and the pixel editor say, leaving the flag.
void grShowAppRulers(GE* ge);
void KvTogglePalette(GE* ge);
void KvToggleColorpal(GE* ge);
void geInactivePageBar(GE* ge);
void geActivatePageBar(GE* ge);
// The view buttons made insensitive or sensitive.
void geInactiveButtonBar(GE* ge);
void geActivateButtonBar(GE* ge);
// Rebuilds the tool bar; non-zero when its layout changed.
int KvRebuildToolBar(GE* ge);
void TmUpdateToolBar(GE* ge);
// Presses a view-mode button (-1: none).
void KvSetButtonBarButton(GE* ge, int button);
// The scroll-bar position for a view origin (kept as the bar's position): 0 before
// the scroll area, its size plus one beyond it.
int32_t geSetHScrollPos(GE* ge, int32_t position);
int32_t geSetVScrollPos(GE* ge, int32_t position);
// Pushes the scroll state to the frame's bars; 0 without a window.
int geModifyWin(GE* ge);
// Recomputes the scroll area with the visible rectangle (null: the view's); 1 when
// it changed.
int updateScrollArea(GE* ge, const int32_t* visible);
void update_page_info(GE* ge);
void geSetRulerInfo(GE* ge);
// The window's title and icon name.
void TmNewTitle(GE* ge, const char* title, const char* icon);
// The remote display client (gejava.cpp): selection, page list, zoom, view
// preferences, palette toggles, display cache. Nothing without one.
void geJavaSelectionChange(GE* ge);
void gePackagePageInfoForJava(GE* ge);
void geJavaZoomInfo(GE* ge);
void geJavaSendPaleteToggleInfo(GE* ge, int rulers, int colours, int tools, int pageBar);
void gJavaFlushDisplayCache(GE* ge);
void gePackageViewPrefsForJava(GE* ge);
// The file-command labels of the menu bar.
void gJavaMenuLabels(GE* ge);
// Drawing sent to a remote client: a filled rectangle (rectangle in pixels, pattern,
// kind, foreground and background colours, origin, clip), a cursor line (points and
// their count, clip) and mask bits (rectangle, bits, clip).
extern "C" void gJavaFillrect(GE* ge, const int32_t* rect, int pattern, int kind, uint32_t fg, uint32_t bg,
                              const int32_t* origin, const int32_t* clip);
extern "C" void gJavaCursor(GE* ge, const int32_t* points, int count, const int32_t* clip);
extern "C" void gJavaMaskBits(GE* ge, const int32_t* rect, const uint8_t* bits, const int32_t* clip);
