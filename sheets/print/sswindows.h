// Document windows of a task: their titles, and the geometry a window gets from the
// profile, the screen and the frame around its work area.
#pragma once

#include <string>

#include "ssx.h"

// Title and icon title of window w (0 for the first): "(Read Only) " first when the
// file cannot be written or the document is read-only; later windows add ":w".
void ssGetWinTitle(const SSX* ctx, int w, std::string* title, std::string* iconTitle);

// Width of the row titles in characters for a character width in pixels: 7 while
// seven characters are wider than 35 pixels, else as many as fit into 36.
int ssRowHeaderChars(int charWidthPx);

// A window's place and size (any one unit).
struct SSWinGeometry {
  int x = 0, y = 0, width = 0, height = 0;
};
// The first window's size: the stored one of a document read from a file, else the
// profile's; a missing width is 90 character widths, a missing height 24 character
// heights; the place is always the profile's.
SSWinGeometry ssFirstWindowGeometry(const SSWinGeometry& profile, const SSWinGeometry* stored, int charWidth,
                                    int charHeight);
// The least size of a window: (row-header characters + 61) digit widths by six line
// heights.
SSWinGeometry ssMinimumWindowSize(int rowHeaderChars, int digitWidth, int lineHeight);
// A window cut to the screen and moved left or up (and never off the top or left
// edge) so that it lies on the screen.
SSWinGeometry ssFitWindowToScreen(SSWinGeometry g, int screenWidth, int screenHeight);

// The frame's pixel geometry for a window record in mils, with the screen scale
// (pixels per mils horizontally and vertically). The shell holds the work area and
// the scroll bars (16 pixels) and the tab bar (28 pixels).
constexpr int SS_SCROLL_BAR_PIXELS = 16;
constexpr int SS_TAB_BAR_PIXELS = 28;
struct SSFrameGeometry {
  int x = 0, y = 0;
  int workWidth = 0, workHeight = 0;    // the work area
  int shellWidth = 0, shellHeight = 0;  // the shell
  int minWidth = 0, minHeight = 0;
};
SSFrameGeometry ssFrameGeometry(const SSWinGeometry& mils, const SSWinGeometry& minMils, int widthPels,
                                int widthMils, int heightPels, int heightMils);

// The current window: SSSetCurWin makes window index current (its index and record,
// its edit-line pointer back on its own edit line); an index outside the table
// changes nothing. The active window is the one the user works in; SSResetCurWin
// makes it current again after an operation went through the other windows.
void SSSetCurWin(SSX* ctx, int index);
void SSResetCurWin(SSX* ctx);
int ssActiveWin(const SSX* ctx);
void ssSetActiveWin(SSX* ctx, int index);
