#include "kvrecord.h"

#include <map>

#include "kvtasks.h"

namespace {

// Each buffer belongs to the task by its unique id, so a task started later in the
// same slot never records into the one before it.
struct Recording {
  int32_t uid = 0;
  bool learning = false;
  std::vector<KelRecordedStep> steps;
};

std::map<int, Recording>& recordings() {
  static std::map<int, Recording> byTask;
  return byTask;
}

int32_t uidOf(int pid) {
  const KvTask* t = TaskInfo(pid);
  return t ? t->uid : 0;
}

// The task's buffer, or null when the slot holds another task now.
Recording* bufferOf(int pid) {
  auto it = recordings().find(pid);
  if (it == recordings().end()) return nullptr;
  if (it->second.uid != uidOf(pid)) {
    recordings().erase(it);
    return nullptr;
  }
  return &it->second;
}

Recording* recordingOf(int pid) {
  Recording* r = bufferOf(pid);
  return r && r->learning ? r : nullptr;
}

}  // namespace

void KelRecord(int code, const char* text) {
  Recording* r = recordingOf(THIMpid());
  if (!r || !text || !*text) return;
  if (code == KEL_REC_STATEMENT) {
    r->steps.push_back({code, text});
  } else if (code == KEL_REC_WINDOW_TITLE) {
    // The window the next steps go to: the same window again says nothing new.
    for (auto it = r->steps.rbegin(); it != r->steps.rend(); ++it)
      if (it->code == KEL_REC_WINDOW_TITLE) {
        if (it->text == text) return;
        break;
      }
    r->steps.push_back({code, text});
  }
}

void KelRecord(int code, int value) {
  Recording* r = recordingOf(THIMpid());
  if (!r || code != KEL_REC_TYPED_CHAR || value <= 0 || value > 255) return;
  if (r->steps.empty() || r->steps.back().code != KEL_REC_TYPED_CHAR) r->steps.push_back({code, ""});
  r->steps.back().text += char(value);
}

void KelSetLearnMode(int pid, bool on) {
  Recording* r = bufferOf(pid);
  if (!r) {
    if (!on || !TaskInfo(pid)) return;
    r = &recordings()[pid];
    r->uid = uidOf(pid);
  }
  if (on && !r->learning) r->steps.clear();
  r->learning = on;
}

bool IsKelInLearnMode() { return KelTaskIsRecording(THIMpid()); }
bool KelTaskIsRecording(int pid) { return recordingOf(pid) != nullptr; }

const std::vector<KelRecordedStep>& KelRecordedSteps(int pid) {
  static const std::vector<KelRecordedStep> none;
  const Recording* r = bufferOf(pid);
  return r ? r->steps : none;
}

void KelClearRecording(int pid) { recordings().erase(pid); }
