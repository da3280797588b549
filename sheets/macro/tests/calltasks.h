// A spreadsheet task with its main context registered, and a macro task to call it
// from, as the macro entry's tests, bench and fuzz target use them.
#pragma once

#include <initializer_list>

#include "kelnatives.h"
#include "kvbuiltins.h"
#include "kvtaskcall.h"
#include "kvtasks.h"
#include "sshost.h"
#include "ssxinit.h"

// The macro entry's argument array [context uid or null, task uid, code, arguments]:
// the value's first count elements as the command's arguments, or (whole) the value as
// its first. Null when the value cannot be copied (an entry block).
inline KelData SSCallRequest(KelData ssx, int32_t taskUid, int code, KelData value, bool whole, int count) {
  KelData a = KvMakeArray(8);
  a = KvWriteArray(a, 0, ssx);
  a = KvAddIntToArray(a, 1, taskUid);
  a = KvAddIntToArray(a, 2, code);
  try {
    if (whole) {
      a = KvAddDataToArray(a, 3, KvCopyData(value));
    } else if (KvIsArray(value)) {
      for (int i = 0; i < count && i < KvArraySize(value); ++i)
        a = KvAddDataToArray(a, 3 + i, KvCopyData(KvArrayElement(value, i)));
    }
  } catch (const KvException&) {
    KvFreeData(a);
    return KV_NULL;
  }
  return a;
}

struct SSCallTasks {
  int sheet = -1, caller = -1;
  SSX* ctx = nullptr;
  SSCallTasks() {
    ssRegisterNativeMacros();
    if (!TaskInfo(0)) KvTaskStart(KvTask{}, -1);
    KvTask s;
    s.appKind = KV_APP_SS;
    sheet = KvTaskStart(s, 0);
    KvTask c;
    c.appKind = KV_APP_KEL;
    caller = KvTaskStart(c, 0);
    VfyContext(sheet);
    ctx = SSCreateMainSSX(sheet);
    KvSetTaskSSXData(sheet, ctx->uid, KvFreeSSXbyPID, KvGetPIDfromSSX);
    VfyContext(0);
  }
  // The macro entry called from the caller's task: [null, task uid, code, arguments].
  // True with the result (the caller's to free), false with the macro error.
  bool call(int code, std::initializer_list<KelData> args, KelData* result, KelCallError* error) {
    KelData a = KvMakeArray(0);
    a = KvAddIntToArray(a, 1, TaskInfo(sheet)->uid);
    a = KvAddIntToArray(a, 2, code);
    int i = 3;
    for (KelData v : args) a = KvWriteArray(a, i++, v);
    VfyContext(caller);
    *result = KV_NULL;
    const bool ok = KelCallBuiltin(*KelFindBuiltin("KelbSSCall"), a, result, error);
    VfyContext(0);
    KvFreeData(a);
    return ok;
  }
  // A request array sent from the caller's task as the fuzz targets send theirs: the
  // result and any macro error dropped, a task the command ended passed over, the
  // request freed.
  void send(KelData request) const {
    KelData r = KV_NULL;
    KelCallError e;
    VfyContext(caller);
    try {
      KelCallBuiltin(*KelFindBuiltin("KelbSSCall"), request, &r, &e);
    } catch (const KvTaskEnded&) {
    }
    VfyContext(0);
    KvFreeData(r);
    KvFreeData(request);
  }
  // Ends both tasks and frees the task's contexts.
  void end() {
    VfyContext(0);
    KvFreeSSXbyPID(sheet);
    KvTaskEnd(caller);
    KvTaskEnd(sheet);
  }
};
