// The document's to-do list of time-function cells: each entry makes one cell whose
// ONTIME formula asked for it recalculate when the entry falls due, and again every
// interval seconds when it repeats.
#pragma once

#include <cstdint>

#include "ssx.h"

// Marks of a cell's changed byte that belong to its timer.
constexpr uint8_t CELL_CH_TIMER_FIRED = 1 << 6;   // set while a due timer recalculates it
constexpr uint8_t CELL_CH_TIMER_SECOND = 1 << 7;  // the second timer mark

enum { SS_TIMER_ATTR = 1, SS_TIMER_RT = 2, SS_TIMER_NOW = 4 };

struct SSTimer {
  SSTimer* next;
  double due;         // seconds since the epoch, whole milliseconds
  int32_t kind;
  uint32_t cell;
  double start;       // the start the formula gave, -1 for none
  int32_t interval;   // repeat interval in whole seconds, 0 when it does not repeat
  int32_t oldAttr;    // timed attributes: the cell's attribute index before them
};

// Puts a new entry at the front of the list, due now plus the delay; the interval is
// kept only when it is above 0. Null when the task heap gives no memory.
SSTimer* SSCreateNowFuncTimer(SSX* ctx, uint32_t cell, double start, double delay,
                              int32_t interval, int kind);
// A timed attribute entry at the front of the list, due now plus the seconds: when it
// runs or is removed the cell gets its attribute index before the change back.
SSTimer* SSCreateAttrTimer(SSX* ctx, uint32_t cell, double seconds, int oldAttr);
// Gives the entry's cell its earlier attributes back and marks it for repainting.
void SSClearTimedAttr(SSX* ctx, const SSTimer* entry);
// Removes every timed attribute entry, each cell getting its earlier attributes back
// (before a copy to the clipboard and before a save).
void SSClearTimedAttrs(SSX* ctx);
// The number of the cell's entries of the kind.
int ssCountCellTimers(SSX* ctx, uint32_t cell, int kind);
// Removes every timer entry of the cell; timed attributes are given back.
void SSClearCellTimer(SSX* ctx, uint32_t cell);
// The cell's time-function entry, or null.
SSTimer* ssGetTodoTimerItemP(SSX* ctx, uint32_t cell);
// Runs a due time-function entry: recalculates its cell with the timer-fired mark set
// and re-arms a repeating entry for now plus its interval (keep 1). An entry that has
// run its course, or whose cell was already obsolete, is removed (keep 0). 0 when the
// cell is gone (its entries are removed).
int SSUpdateNowFunc(SSX* ctx, SSTimer* entry, int* keep);
// Runs the entries that have fallen due, earliest first: a real-time entry hands the
// pending real-time requests over, a time-function entry recalculates its cell. Non-zero
// when one ran.
int SSCheckTodoList(SSX* ctx);
// Frees every entry and the list (with the document).
void SSTossTodoList(SSX* ctx);
// The clock of the timed work: seconds since the epoch, whole milliseconds. A clock
// set to a time (not below 0) stands still there until set back to -1.
double ssGetCurrentTime();
void ssSetCurrentTime(double seconds);
// The earlier of next and the due time of every entry.
double ssTodoNextDue(SSX* ctx, double next);
