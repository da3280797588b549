// The macro entry. A call switches the host's context into the target task for the
// command and back; an error raised inside comes back here as a KelMacroError. One
// raised through SSKelAbort is raised again in the calling macro once the target's
// window, working-for word and context registration are put back; any other (a value
// accessor given the wrong kind) ends the target task with its code and texts.
#include "kelcall.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kvalarm.h"
#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvtaskcall.h"
#include "ssmacro.h"
#include "sshost.h"
#include "ssjava.h"
#include "ssprofile.h"
#include "ssxinit.h"
#include "uisvc.h"
#include "xlt.h"

namespace {

constexpr int kSafeCodes[] = {1000, 1001, 1004, 1006, 1009, 1011, 1012, 1013, 1016, 1021, 1022, 1024, 1027,
                              1028, 1032, 1040, 1045, 1046, 1047, 1048, 1065, 1075, 1076, 1079, 1086, 1089,
                              1096, 1105, 1135, 1155, 1181, 1187, 1191, 1206, 1236, 1238, 1240, 1244, 1247,
                              1255, 1262, 1264, 1267, 1270, 1271, 1278, 1290, 1291, 1292};
static_assert(std::size(kSafeCodes) == 49);

const char* orNull(const char* text) { return text && *text ? text : nullptr; }

// What the entry changes in the target and puts back on every way out.
struct CallFrame {
  int caller;            // THIMpid of the call
  int target;            // the target task
  int32_t savedFor;      // the target's working-for word
  int32_t ownUid;        // the task's own context uid when an SSX uid was given, else -1
};

void restoreRegistration(const CallFrame& f) {
  if (f.ownUid >= 0) KvSetTaskSSXData(f.target, f.ownUid, KvFreeSSXbyPID, KvGetPIDfromSSX);
}

void leaveTarget(const CallFrame& f) {
  VfyContext(f.caller);
  KvSetTaskWorkingFor(f.target, f.savedFor);
}

KelData nullResult() {
  KelRetData = KV_NULL;
  return KV_NULL;
}

bool sameUid(int pid, int32_t uid) {
  const KvTask* t = TaskInfo(pid);
  return t && t->uid == uid;
}

}  // namespace

bool ssMacroIsSafe(int code) { return std::binary_search(std::begin(kSafeCodes), std::end(kSafeCodes), code); }

bool ssIsSafeMenubarMacro(int code) { return code == 1165 || code == 1181 || code == 1211; }

void ssInitKelErrorVars(SSX* ctx) {
  ctx->kelError = 0;
  ctx->kelErrorMsg[0] = '\0';
  ctx->kelErrorSubject[0] = '\0';
}

void ssThrowKelError(SSX* ctx) {
  if (ctx->kelError) SSKelAbort(ctx, ctx->kelError, orNull(ctx->kelErrorSubject), orNull(ctx->kelErrorMsg));
}

KelData SSKelDoIt(SSX* ctx, int code, const KelData* args) {
  const SSKelCommand* cmd = ssKelCommand(code);
  KelData result = cmd && cmd->fn ? cmd->fn(ctx, code, args) : KV_NULL;
  ssKelAfterwards(ctx, code);
  return result;
}

namespace {

// The entry for a code, or for a built-in reached by name when named is set.
KelData callInto(KelData args, SSKelHandler named) {
  // 1. The call's elements; past the array's end they read as null. The array is
  // asked for its slots once (what is not an array raises as KvArrayElement does).
  if (!KvIsNullWord(args) && !KvIsArray(args)) KvArrayElement(args, 0);
  const auto* array = KvIsNullWord(args) ? nullptr : reinterpret_cast<const KelArrayRec*>(KvRecordOf(args));
  auto element = [&](int i) { return array && i < array->count ? array->slots[i] : KV_NULL; };
  const KelData ssxArg = element(0);
  const int32_t taskUid = KvIntFromDataPtr(element(1));
  const int code = KvIntFromDataPtr(element(2));
  KelData cmdArgs[5];
  for (int i = 0; i < 5; ++i) cmdArgs[i] = element(3 + i);
  CallFrame f{THIMpid(), RuvePidFromUID(taskUid), 0, -1};
  const int inTask = KvInTask();

  // 2. The context: the one named, or the task's own.
  SSX* ctx = nullptr;
  if (ssxArg != KV_NULL) {
    SSX* own = KvGetSSTaskInfo(f.target);
    f.ownUid = own ? own->uid : 0;
    KvSetTaskSSXData(f.target, KvIntFromDataPtr(ssxArg), KvFreeSSXbyPID, KvGetPIDfromSSX);
    if (SSGetSSXFromUid(KvIntFromDataPtr(ssxArg), &ctx) != 0 || !ctx) {
      // The task keeps its own context, not the unknown one.
      restoreRegistration(f);
      KelAbort(4124);
    }
  } else {
    const KvTask* t = TaskInfo(f.target);
    ctx = t && t->appKind == KV_APP_SS ? KvGetSSTaskInfo(f.target) : nullptr;
    if (!ctx) KelAbort(4124);
  }

  // 3. A running calculation of the target: wait unless the command is safe.
  bool yielded = false;  // other tasks ran, and the target may have ended
  while (!SSCalcAllowMacros && KvSSFuncCallCounter(f.target) > 0) {
    const int owner = KvTaskWorkingFor(f.target) ? KvTaskWorkingFor(f.target) : f.target;
    if (inTask == 0) {
      if (ssIsSafeMenubarMacro(code)) break;
      restoreRegistration(f);
      return nullResult();
    }
    if (inTask == owner && ssMacroIsSafe(code)) break;
    if (ACTask1PendedOnTask2(owner, inTask, 1)) {
      const char* text = XLT("this macro not allowed to be called during calculation");
      if (KVTrace) KVTracer("%s: %s%s\n", KelGetCurMacroName(), text, "");
      restoreRegistration(f);
      KelStrAbort(4135, text, KelGetCurMacroName());
    }
    KvDelay(0);
    yielded = true;
    if (!sameUid(f.target, taskUid)) {
      restoreRegistration(f);
      return nullResult();
    }
  }

  // 4. Let the target take its messages and finish what keeps it busy.
  if (inTask != 0) {
    if (KvTaskHasMessagesQueued(f.target) || RuveExposuresMayBeComing()) KvSleepSeconds(0), yielded = true;
    for (const KvTask* t; (t = TaskInfo(f.target)) && (t->flags & KV_TASK_BUSY);)
      KvSleepMilliseconds(100), yielded = true;
  }
  // 5. The target ended meanwhile. A task found by its uid that let no other run
  // since is the one asked for.
  if ((yielded || f.target < 0) && !sameUid(f.target, taskUid)) {
    restoreRegistration(f);
    return nullResult();
  }

  // 6. Into the target.
  if (f.target != inTask) ACImOk();
  if (KvTask* slot = KvTaskSlot(f.target)) {
    f.savedFor = slot->workingFor;
    slot->workingFor = f.target == inTask ? 0 : inTask;
  }
  VfyContext(f.target);

  // 7. to 11. The command under the entry's own error-return point.
  ssInitKelErrorVars(ctx);
  ctx->inMacro = 1;
  SSrethrowKelError = 0;
  KelData result = KV_NULL;
  // The error is kept in plain buffers: nothing owning lives across the raise below.
  int errorCode = 0;
  char errorText[1026], errorSubject[1026];
  errorText[0] = errorSubject[0] = '\0';  // only a raise fills them: no need to clear all of each
  try {
    // 9. The window the calling task's macro addresses.
    if (const KvTask* caller = TaskInfo(inTask); inTask && caller && (caller->flags & KV_TASK_HAS_KEL_WINDOW))
      ctx->kelMacroWin = caller->kelWindow;
    ssSetKelMacroWin(ctx);
    ++ctx->kelCalls;
    // 10. Dispatch.
    if (named) result = named(ctx, 0, cmdArgs);
    else if (code <= 1321) result = SSKelDoIt(ctx, code, cmdArgs);
    else if (code >= 3000 && code <= 3022) result = SSJVKelDoIt(ctx, code, cmdArgs);
    else SSKelAbort(ctx, 4135, nullptr, XLT("Invalid command code"));
    // 11.
    ssResetCurWin(ctx);
    KvAllowReschedule(f.target);
    ctx->inMacro = 0;
    if (ctx->kelError) {
      KvFreeData(result);
      result = KV_NULL;
      ssThrowKelError(ctx);
    }
    ssInitKelErrorVars(ctx);
  } catch (const KelMacroError& e) {
    errorCode = e.code;
    std::snprintf(errorText, sizeof errorText, "%s", e.text.c_str());
    std::snprintf(errorSubject, sizeof errorSubject, "%s", e.path.c_str());
  } catch (const KvException& e) {
    SSrethrowKelError = 0;
    errorCode = e.code;
    std::snprintf(errorText, sizeof errorText, "%s", e.message.c_str());
    std::snprintf(errorSubject, sizeof errorSubject, "%s", e.source.c_str());
  }
  if (errorCode) {
    // 8. The error-return point. The context is left as a normal return leaves it.
    ctx->inMacro = 0;
    ssInitKelErrorVars(ctx);
    restoreRegistration(f);
    if (SSrethrowKelError) {
      SSrethrowKelError = 0;
      leaveTarget(f);
      KelStrAbort(errorCode, errorText, errorSubject);
    }
    KelData data = KvAddStrToArray(KvAddStrToArray(KvMakeArray(2), 0, errorText), 1, errorSubject);
    KvExitWithData(errorCode, data);
  }

  // 12. The result into the caller's heap.
  KelData copy = KvTaskTakeKelData(f.caller, f.target, result);
  restoreRegistration(f);
  leaveTarget(f);
  KelRetData = copy;
  return copy;
}

}  // namespace

KelData KelbSSCall(KelData args) { return callInto(args, nullptr); }

KelData ssKelCallNamed(KelData args, SSKelHandler fn) { return callInto(args, fn); }

int KelbSSCallEntry(KelData args) {
  KelbSSCall(args);
  return 0;
}
