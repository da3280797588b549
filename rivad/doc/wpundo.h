// The undo log: every change of a document's bead array is recorded in a scratch
// file of the instance, so that whole editing operations can be undone and redone.
// Operations bracket their changes with WpUndoStart and WpUndoEnd under a label;
// the edit primitives call WpUndoInfo or WpUndoInfoMultiple before each change,
// which write the old state of the beads. Undo replays the inverse changes through
// the same primitives, which log them again into a redo area after the undo
// records; consecutive typing is gathered into one step "Typing".
//
// A record is little-endian 32-bit words: payload length N, the payload, the kind
// and flags (bits 0..2 the kind, 8 merged with the step before, 16 continues a
// group), the step number, the bead index and N again, so that the file can be
// walked both ways. It holds references into the instance's memory and is never
// read by another process or after the instance ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wpdoc.h"

enum { WP_UNDO_STEP_START = 0, WP_UNDO_CHANGE = 1, WP_UNDO_DELETE = 2, WP_UNDO_INSERT = 3,
       WP_UNDO_STEP_END = 4, WP_UNDO_CURSOR = 5 };
constexpr uint32_t WP_UNDO_KIND = 7, WP_UNDO_MERGED = 8, WP_UNDO_CONTINUES = 16;

// Results of undo and redo (the host's catalogue numbers).
enum { WP_UNDO_STEP_OPEN = 7329, WP_UNDO_NOTHING = 7330, WP_REDO_NOTHING = 7331,
       WP_UNDO_FILE_FAILED = 7333, WP_REDO_FILE_FAILED = 7334 };
// Host information messages: the file cannot be made, a write failed.
enum { WP_UNDO_MSG_NO_FILE = 19457, WP_UNDO_MSG_FAILED = 19460 };
// Profile number of the log's size limit in kilobytes (0 none).
constexpr int WP_UNDO_LIMIT_PROFILE = 7402;

void WpUndoStart(WPX* wp, const char* label);
// As WpUndoStart; the step is undone together with the step before it.
void WpUndoStartMerge(WPX* wp, const char* label);
void WpUndoEnd(WPX* wp, const char* label);
// The quiet step of a copy, which leaves the document as it found it (its markers
// come and go): joined to the step before it, or, while undone steps wait to be
// redone, kept apart and taken back at its end, the redo part of the log put back
// as it was, so that the waiting steps still meet the beads they left.
struct WpUndoHeldRedo {
  bool held = false;
  std::vector<unsigned char> bytes;  // the redo part, from `start`
  int64_t start = 0;
  int redoCount = 0, undoCount = 0;
  bool canUndo = false;
};
void WpUndoStartQuiet(WPX* wp, const char* label, WpUndoHeldRedo* held);
void WpUndoEndQuiet(WPX* wp, const char* label, WpUndoHeldRedo* held);
// Kinds 0 and 4 take no index: WpUndoInfoLabel writes them with a label.
void WpUndoInfo(WPX* wp, int kind, int index);
void WpUndoInfoMultiple(WPX* wp, int kind, int index, int n);
int WpUndo(WPX* wp);
int WpRedo(WPX* wp);
// Labels are task-heap copies (or null) that the caller frees; result 0.
int WpUndoStatus(WPX* wp, int* undoCount, char** undoLabel, int* redoCount, char** redoLabel,
                 int* depth);
void WpUndoClear(WPX* wp);
void WpUndoEnable(WPX* wp, bool on);
void WpUndoActivate(WPX* wp, bool on);
void WpFreeUndoBeads(WPX* wp);
// A value that a bead gives up while undo records (a picture's source): the
// records hold it, and it goes with the undo beads.
void WpUndoHoldValue(WPX* wp, KelData value);
// Called by every typing operation before it changes the document.
void WpUndoTypingNotify(WPX* wp);
void edUndoEndTypingEdit(WPX* wp);
void wpUndoMenuStrings(WPX* wp);
void wpUndoSetMenuStrings(WPX* wp, const char* undoLabel, const char* redoLabel);
int WPfseek_stub(std::FILE* stream, long offset, int whence);
long WPftell_stub(std::FILE* stream);

// One record of the log as it lies in the file, for tests and dumps.
struct WpUndoRecordInfo {
  int64_t offset;   // where the record begins
  uint32_t kind;    // with its flags
  int32_t step;
  int32_t index;
  std::string label;  // kinds 0 and 4
  WpLoc cursor;       // kinds 0, 4 and 5
  std::vector<unsigned char> payload;
};
// The records from offset 0 up to `end` (-1: redoEnd), oldest first; empty when
// there is no file or it cannot be read.
std::vector<WpUndoRecordInfo> WpUndoRecords(WPX* wp, int64_t end = -1);
