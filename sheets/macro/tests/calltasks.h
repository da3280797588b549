// A spreadsheet task with its main context registered, and a macro task to call it
// from, as the macro entry's tests, bench and fuzz target use them.
#pragma once

#include "kelnatives.h"
#include "kvtaskcall.h"
#include "sshost.h"
#include "ssxinit.h"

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
  // Ends both tasks and frees the task's contexts.
  void end() {
    VfyContext(0);
    KvFreeSSXbyPID(sheet);
    KvTaskEnd(caller);
    KvTaskEnd(sheet);
  }
};
