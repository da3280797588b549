// Fuzz target of the macro entry: whatever value a KEL data text reads as goes to
// every built command, its elements as the command's arguments and the value whole as
// argument 1, on a fresh context of a spreadsheet task. A call ends in a result or a
// macro error (a value error ends the task's call with its code): never a crash.
// Commands that read or write named files or start programs are left out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "calltasks.h"
#include "kelfuzzvalue.h"
#include "kelcall.h"
#include "kelcells.h"
#include "kelnatives.h"
#include "kvbuiltins.h"
#include "kvhostsvc.h"
#include "kvtaskcall.h"
#include "sshost.h"
#include "ssxinit.h"

namespace {

bool touchesFiles(int code) {
  switch (code) {
    case 1008: case 1010: case 1037: case 1056: case 1063: case 1067: case 1082: case 1111: case 1113: case 1194: case 1318:
    case 1180: case 1319: case 1161: case 1163: case 1190:
      return true;
    default: return false;
  }
}

// Whether the value names a range of more cells than a run should turn into arrays.
bool hugeRange(int32_t ssx, KelData value) {
  SSX* ctx = nullptr;
  if (SSGetSSXFromUid(ssx, &ctx) != 0) return false;
  Rng r{};
  try {
    if (!ssKelGetRngFromDataPtr(ctx, value, &r)) return false;
  } catch (const KelMacroError&) {
    return false;
  } catch (const KvException&) {
    return false;
  }
  return (int64_t(r.row2) - r.row1 + 1) * (r.col2 - r.col1 + 1) * (r.sheet2 - r.sheet1 + 1) > 100000;
}

void callAll(const SSCallTasks& t, int32_t ssx, KelData value) {
  const KelBuiltin* entry = KelFindBuiltin("KelbSSCall");
  const bool huge = hugeRange(ssx, value) || hugeRange(ssx, KvIsArray(value) ? KvArrayElement(value, 0) : KV_NULL);
  for (int code = SS_KEL_FIRST_CODE; code < SS_KEL_FIRST_CODE + SS_KEL_CODE_COUNT; ++code) {
    if (!ssKelCommand(code)->fn || touchesFiles(code) || (code == 1291 && huge)) continue;
    for (int whole = 0; whole < 2; ++whole) {
      // A value that cannot be copied (an entry block) goes nowhere.
      KelData a = SSCallRequest(KvMakeIntData(ssx), TaskInfo(t.sheet)->uid, code, value, whole != 0, 5);
      if (!a) return;
      KelData r = KV_NULL;
      KelCallError e;
      VfyContext(t.caller);
      try {
        KelCallBuiltin(*entry, a, &r, &e);
      } catch (const KvTaskEnded&) {
      }
      VfyContext(0);
      KvFreeData(r);
      KvFreeData(a);
    }
  }
}

KelData noDocumentTask(KelData) { return KvMakeIntData(0); }
constexpr KelBuiltin kNoDocumentTasks[] = {{"ss_start_inset_obj$", noDocumentTask}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Placed objects make their documents in the modules the host loads; opening one
  // in a task of its own starts no task here (the run starts no programs).
  static const bool noTasks = (KelRegisterBuiltins(kNoDocumentTasks), true);
  (void)noTasks;
  static SSCallTasks tasks;
  KelData value;
  if (!KelFuzzValue(data, size, &value)) return 0;
  ++kvTaskExitUnwinds;
  const int32_t uid = SSCreateSSX(tasks.sheet, 0);
  try {
    KvErrorCatcher catcher;  // copying an entry block of the value is refused
    callAll(tasks, uid, value);
  } catch (const KvException&) {
  }
  SSFreeSSXbyUID(uid);
  --kvTaskExitUnwinds;
  KvFreeData(value);
  return 0;
}
