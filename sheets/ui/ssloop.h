// The timed work of a task's event loop: when the loop must wake next (auto-save,
// link polling, interval and background calculation, the hover hint and the to-do
// list), read through the clock of celltimers.h so that a test can set it.
#pragma once

#include <cstdint>

#include "ssx.h"

// The loop's own state of a context.
struct SSLoopState {
  int32_t timeout = -1;       // milliseconds until the next timed work, -1 for none
  double backgroundDue = 0;   // seconds since the epoch
  double hintDue = -1;        // -1 while no hint is pending
  double strokeDue = -1;      // the next auto-scroll step of a stroke held outside the grid
  int hintX = 0, hintY = 0;
  bool backgroundOn = false, backgroundInterrupted = false;
  bool cellEdit = false;      // auto-save and link polling wait while a cell is edited
  bool displayDirty = false, stroke = false, stop = false;
  bool backedUp = false;
  bool backgroundNow = false;  // a background run is asked for at once
  int32_t progress = 0, toCalculate = 0;  // cells of this run; cells still to calculate      // the document was backed up since its last change
};
SSLoopState& ssLoopState(const SSX* ctx);
// A remote display client's flush of every window, installed by its service: the
// loop's wait in milliseconds, -1 for none (nothing installed: nothing is flushed).
extern int (*SSRemoteFlushHook)(SSX* ctx);
void ssForgetLoopState(const SSX* ctx);

// The timed work that is due: the to-do list, link polling, interval calculation and
// the automatic backup; the next time-out.
int ssPerformTimedActivities(SSX* ctx);
// Backs the changed document up (once per change): 1 when a backup was attempted.
int SSAutoSave(SSX* ctx);
// Background calculation in slices of 250 ms (the host's alarm): the screen's
// obsolete cells, then the rest; non-zero when cells were calculated. ssDoBackCalc
// works through one list: 1 finished, 2 interrupted by the alarm, with the count.
int ssPerformBackgroundRecalc(SSX* ctx);
// The length of a slice in milliseconds (250; a test shortens it).
extern int ssBackCalcSliceMs;
int ssDoBackCalc(SSX* ctx, SSX::CalcQueue* list, int* count);
// Postpones background calculation by half a second for the user's input.
void ssIntBackCalc(SSX* ctx);
void ssResumeBackCalc(SSX* ctx);
// The status line of background calculation: "Calculation Interrupted", or the cells
// still to calculate when more than 99 remain, else empty.
void ssDispBackCalcIntMsg(SSX* ctx, int interrupted, int count);
int ssCountObsCells(SSX* ctx);
// Computes the loop's time-out; 0.
int ssSetTimers(SSX* ctx);
// The time-out from now to the earliest due activity: ms, truncated, at least 0.
int32_t ssNextTimeout(SSX* ctx, double now);

// Whether an array whose count of deleted elements is deleted (the magnitude counts)
// among count elements is worth compacting: more than 12 elements, a fifth deleted
// above 100 elements, two fifths up to 100. Otherwise the deleted count is made
// non-negative.
int array_qualified(int32_t count, int32_t* deleted);
