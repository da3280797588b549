// The work area's pointer shapes and the small hint window that shows a cell's web
// link under a resting pointer.
#pragma once

#include "ssx.h"

typedef struct _GtkWidget GtkWidget;

// Pointer shapes 1 to 16 of a widget (the work area when null): 1 top side, 2 bottom
// side, 3 right side, 4 left side, 5 cross hair, 6 fleur, 7 cross, 8 top left, 9 bottom
// left, 10 top right, 11 left right, 12 bottom right, 13 up down, 14 the chart pointer,
// 15 left ptr, 16 hand. Other codes change nothing.
void SSChangePointer(SSX* ctx, int shape, GtkWidget* widget);
// The default pointer again, when the window is on the display; 1.
int SSResetPointer(SSX* ctx, GtkWidget* widget);
// The chart pointer (14) on the work area while a chart waits for its frame.
void SSSetPointer(SSX* ctx);
// Forgets the module's own pointers (the sides and the cross); the left pointer stays.
void SSFreeCursors();

// The hint window: a borderless window over the work area, hidden until the pointer
// rests on something that has a hint.
void SSCreateHintWindow(SSX* ctx);
void SSDestroyHintWindow(SSX* ctx);
// Places the hint at (x, y) of the work area with the size and shows it.
void SSMapHintWindow(SSX* ctx, int x, int y, int width, int height);
void SSUnMapHintWindow(SSX* ctx);
// Shows the text in the sans-serif face at 12 points just below and right of the
// point (5 pixels), framed, 5 pixels of margin all round.
void SSUpdateHintWindow(SSX* ctx, int x, int y, const char* text);
// The hint for the resting pointer at (x, y): a cell in a web-link range shows its
// address; 1 when a hint is shown, else 0.
int SSDoUpdateHintWindowFromXEvent(SSX* ctx, int x, int y);
// The pointer moved to or was pressed at (x, y): the position is kept for the hint;
// on a cell of a web-link range the hint is armed for half a second from now, off
// one an armed hint is reset (ssResetMouseUpdateTimer). The loop's timers follow.
void ssSetMouseUpdateTimer(SSX* ctx, int x, int y);
void ssResetMouseUpdateTimer(SSX* ctx);
// Whether the hint is shown, and its text (empty while hidden).
bool ssHintShown(const SSX* ctx);
const char* ssHintText(const SSX* ctx);
// Forgets the context's hint window (with its window).
void ssForgetHint(const SSX* ctx);
