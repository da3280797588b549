// The sheet tabs above the grid: one toggle button per sheet with the current one
// pressed, a "New Sheet" button and four paging buttons, laid out again whenever the
// tabs are marked out of date. A click on a tab switches the window to its sheet
// (with Shift the selection spans the sheets from the old one to the new one).
#pragma once

#include <string>
#include <vector>

#include "ssx.h"

typedef struct _GtkWidget GtkWidget;

// The bar's height in pixels.
int SSPlatesHeight();
// The tab bar's layout widget of the window (made with the frame).
GtkWidget* KvCreatePlates(SSX* ctx);
// Lays out the tabs when they are out of date.
void SSDrawPlatesButtons(SSX* ctx);
// Presses the named tab and releases the others: its index, -1 without such a tab.
int ssPushPopTabs(SSX* ctx, const char* name);
// The tab switch as the loop takes it from the tab's message: the name, with or
// without Shift.
void ssHandlePPushedMsg(SSX* ctx, int shift, const char* name);
// Extends the last mark (or the cursor cell) across the sheets from the cell's
// sheet to the sheet.
void ssHandleShiftSelect(SSX* ctx, const Coord* cell, int sheet);
// Paging: one tab or one page to the left or right.
void cbackLeft(SSX* ctx);
void cbackAllLeft(SSX* ctx);
void cbackRight(SSX* ctx);
void cbackAllRight(SSX* ctx);
void SSFreePlatesWidgetStuff(SSX* ctx);

// What the bar shows, for the tests: the tab labels with their pressed flags and
// whether the Page Left, Previous, Next and Page Right buttons are sensitive.
struct SSTabBarState {
  std::vector<std::string> tabs;
  std::vector<int> pressed;
  bool pageLeft = false, previous = false, next = false, pageRight = false;
  int first = -1, last = -1;
};
SSTabBarState ssTabBarState(SSX* ctx);
// The message kind of a tab's click in the task's queue, and its layout: 2, 0, the
// Shift state and the label in 1028 bytes.
constexpr int SS_TAB_MESSAGE = 112;
// Starts the rename dialog of the tab with the label, the name in double quotes.
void ssRenameTabDialog(SSX* ctx, const char* label);
