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

void call(RemoteSheetTask& t, int code, KelData value, bool whole) {
  KelData r = KV_NULL;
  KelCallError e;
  try {
    if (whole) {
      t.call(code, {KvCopyData(value)}, &r, &e);
    } else if (KvIsArray(value)) {
      KelData args[4] = {KV_NULL, KV_NULL, KV_NULL, KV_NULL};
      for (int i = 0; i < 4 && i < KvArraySize(value); ++i) args[i] = KvCopyData(KvArrayElement(value, i));
      t.call(code, {args[0], args[1], args[2], args[3]}, &r, &e);
    } else {
      t.call(code, {}, &r, &e);
    }
  } catch (const KvTaskEnded&) {
  } catch (const KvException&) {
    return;  // a value that cannot be copied (an entry block) goes nowhere
  }
  VfyContext(t.sheet);
  while (SSJVFlush(t.ctx, 1) == 0) {
  }
  VfyContext(0);
  KvFreeData(r);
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
