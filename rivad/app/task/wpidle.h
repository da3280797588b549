// The timed jobs of a task's event loop: the display-update timer, autosave, link
// polling and the autoscroll of a drag that left the window; and the notices the
// idle pass sends to the dialogs. Each *Timeout/Need* call answers non-zero when
// its job counts for the wait, with the milliseconds left in *ms.
#pragma once

#include <cstdint>

#include "wpdoc.h"

int WpGetUpdateTimeout(WPX* wp, int32_t* ms);
int WpNeedAutoSave(WPX* wp, int32_t* ms);
// Writes the backup copy when it is due (starting: only records the time and the
// change count the next backup is measured from).
void WpAutoSave(WPX* wp, int starting);
int WpGetLinkPollTimeout(WPX* wp, int32_t* ms);
int WpNeedLinkPoll(WPX* wp);
// Queues a refresh (action item of kind 7) at every linked file field.
void WpPollLinks(WPX* wp);
int WpGetAutoScrollTimeout(WPX* wp, int32_t* ms);
int WpNeedAutoScroll(WPX* wp);
void WpAutoScroll(WPX* wp);
void WpSetAutoScrollState(WPX* wp);
void WpResetAutoScrollState(WPX* wp);
// The dialogs hear of a new selection, changed content and a redraw.
void WpSendNecessaryPokes(WPX* wp);
// The wait of one turn: the least time of the jobs, 100000000 ms with none.
int32_t WpLoopTimeout(WPX* wp);
// The pointer of the work area and its button state; tests set it.
extern void (*WpPointerHook)(WPX* wp, int* x, int* y, unsigned* state);
