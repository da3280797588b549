// Fuzz target of the remote client's requests: whatever value a KEL data text reads as
// goes to every request 3000 to 3022 through the macro entry, its elements as the
// request's arguments and the value whole as argument 1, on a task that a remote
// client serves with its window set up. A request ends in a result or a macro error:
// never a crash. Changed cells are flushed after each request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kelfuzzvalue.h"
#include "kelnatives.h"
#include "kvbuiltins.h"
#include "kvhostsvc.h"
#include "kvjava.h"
#include "kvtaskcall.h"
#include "kvtasks.h"
#include "remotetask.h"

namespace {

// The request [null, task uid, code, arguments]; the array is freed however the
// call ends (a failing request may end the task's call by unwinding).
void call(RemoteSheetTask& t, int code, KelData value, bool whole) {
  // A value that cannot be copied (an entry block) goes nowhere.
  KelData a = SSCallRequest(KV_NULL, TaskInfo(t.sheet)->uid, code, value, whole, 4);
  if (!a) return;
  KelData r = KV_NULL;
  KelCallError e;
  VfyContext(t.caller);
  try {
    KelCallBuiltin(*KelFindBuiltin("KelbSSCall"), a, &r, &e);
  } catch (const KvTaskEnded&) {
  }
  VfyContext(t.sheet);
  while (SSJVFlush(t.ctx, 1) == 0) {
  }
  VfyContext(0);
  KvFreeData(r);
  KvFreeData(a);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RemoteSheetTask tasks(9, 1, 3);
  KelData value;
  if (!KelFuzzValue(data, size, &value)) return 0;
  ++kvTaskExitUnwinds;
  try {
    KvErrorCatcher catcher;
    for (int code = 3000; code <= 3022; ++code)
      for (int whole = 0; whole < 2; ++whole) call(tasks, code, value, whole != 0);
  } catch (const KvException&) {
  }
  --kvTaskExitUnwinds;
  KvFreeData(value);
  KvJavaClearNotices();
  return 0;
}
