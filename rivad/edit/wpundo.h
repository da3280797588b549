// The undo log's entry points that the document model calls: steps that bracket a
// user command under a label, and the records of beads changed, deleted or
// inserted while undo records.
#pragma once

#include "wpdoc.h"

enum { WP_UNDO_STEP_START = 0, WP_UNDO_CHANGE = 1, WP_UNDO_DELETE = 2, WP_UNDO_INSERT = 3,
       WP_UNDO_STEP_END = 4 };

struct WpUndoRecord {
  WpUndoRecord* next;  // the record before it
  int kind;
  int index;
  int n;
  char label[64];
};

void WpUndoStart(WPX* wp, const char* label);
void WpUndoEnd(WPX* wp, const char* label);
void WpUndoInfo(WPX* wp, int kind, int index);
void WpUndoInfoMultiple(WPX* wp, int kind, int index, int n);
void WpUndoClear(WPX* wp);
