// The undo log's bookkeeping: while undo records and nothing is being replayed,
// every step boundary and every change of beads is appended to the instance's log,
// newest first. Replaying the log belongs to the editor's undo command.
#include "wpundo.h"

#include <cstdio>

#include "ofruntime.h"

namespace {

bool recording(const WPX* wp) { return wp->undoRecording && !wp->undoReplaying; }

void append(WPX* wp, int kind, int index, int n, const char* label) {
  auto* r = static_cast<WpUndoRecord*>(TaskCalloc(wp->task, 1, sizeof(WpUndoRecord)));
  r->kind = kind;
  r->index = index;
  r->n = n;
  if (label) std::snprintf(r->label, sizeof r->label, "%s", label);
  r->next = wp->undoLog;
  wp->undoLog = r;
}

}  // namespace

void WpUndoStart(WPX* wp, const char* label) {
  if (!recording(wp)) return;
  ++wp->undoDepth;
  append(wp, WP_UNDO_STEP_START, 0, 0, label);
}

void WpUndoEnd(WPX* wp, const char* label) {
  if (!recording(wp) || wp->undoDepth == 0) return;
  --wp->undoDepth;
  append(wp, WP_UNDO_STEP_END, 0, 0, label);
}

void WpUndoInfo(WPX* wp, int kind, int index) { WpUndoInfoMultiple(wp, kind, index, 1); }

void WpUndoInfoMultiple(WPX* wp, int kind, int index, int n) {
  if (recording(wp)) append(wp, kind, index, n, nullptr);
}

void WpUndoClear(WPX* wp) {
  for (WpUndoRecord* r = wp->undoLog; r;) {
    WpUndoRecord* next = r->next;
    TaskFree(wp->task, r);
    r = next;
  }
  wp->undoLog = nullptr;
  wp->undoDepth = 0;
}
