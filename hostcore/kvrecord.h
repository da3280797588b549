// The host's macro recorder. While a task records (learn mode), what its user does
// is handed here as recorded steps and kept in that task's record buffer, in order,
// for the recording built-ins to read back. Steps by code: KEL_REC_STATEMENT a macro
// statement as text; KEL_REC_TYPED_CHAR one typed character, consecutive ones joined
// into one step of typed text; KEL_REC_WINDOW_TITLE the title of a window the task
// made, kept once for a run of steps in that window. A task that does not record
// keeps nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The value library's record type of the same name comes first: after these
// declarations the name means the recorder.
#include "kvvalue.h"

constexpr int KEL_REC_STATEMENT = 5, KEL_REC_TYPED_CHAR = 22, KEL_REC_WINDOW_TITLE = 24;

struct KelRecordedStep {
  int code;
  std::string text;  // the statement, the typed text or the title
};

// Records a step of the running task (THIMpid): a text for the statement and title
// codes, a character (1..255) for the typed-character code. Other codes, null or
// empty texts and a task not recording are ignored.
void KelRecord(int code, const char* text);
void KelRecord(int code, int value);

// Learn mode of a task: switching it on starts an empty buffer; switching it off
// keeps what was recorded for reading back.
void KelSetLearnMode(int pid, bool on);
bool IsKelInLearnMode();  // the running task's
bool KelTaskIsRecording(int pid);
// A task's recorded steps (empty for none), and the buffer given up.
const std::vector<KelRecordedStep>& KelRecordedSteps(int pid);
void KelClearRecording(int pid);
