#include "kelexit.h"

#include <cstdint>
#include <cstring>

#include "docbuiltins.h"
#include "docpos.h"
#include "entrysvc.h"
#include "kvgrsvc.h"
#include "kvhostsvc.h"
#include "kvprompts.h"
#include "kvwindow.h"
#include "kvtaskcall.h"
#include "kvtaskmem.h"
#include "marks.h"
#include "objgeom.h"
#include "ssframe.h"
#include "ssloop.h"
#include "uisvc.h"

namespace {

// Takes the current window (not the first) out of the context's window table.
void closeWindow(SSX* ctx) {
  const int w = ctx->curWinIndex;
  ssTrimWinObjs(ctx, &ctx->wins[w], 0);
  // Its work buffers go with it.
  TaskFree(ctx->task, ctx->wins[w].buf4096);
  TaskFree(ctx->task, ctx->wins[w].buf88);
  std::memmove(&ctx->wins[w], &ctx->wins[w + 1], size_t(ctx->nWins - w - 1) * sizeof(SSWin));
  --ctx->nWins;
  for (int i = w; i < 3; ++i) ctx->hostWindows[i] = ctx->hostWindows[i + 1];
  ctx->hostWindows[3] = 0;
  ctx->curWinIndex = 0;
  ctx->curWin = &ctx->wins[0];
  ctx->kelSavedWin = 0;
}

int hostWindowOf(const SSX* ctx, int index) { return index >= 0 && index < 4 ? ctx->hostWindows[index] : 0; }

void makeCurrent(SSX* ctx, int index) {
  if (!ctx->wins || ctx->nWins <= 0) return;
  if (index < 0 || index >= ctx->nWins) index = 0;
  ctx->curWinIndex = int16_t(index);
  ctx->curWin = &ctx->wins[index];
}

}  // namespace

// A macro runs in the window its caller named; the window current before it
// is current again when it ends.
void ssSetKelMacroWin(SSX* ctx) {
  ctx->kelSavedWin = ctx->curWinIndex;
  for (int w = 0; w < ctx->nWins; ++w)
    if (hostWindowOf(ctx, w) == ctx->kelMacroWin) {
      makeCurrent(ctx, w);
      return;
    }
}

void ssResetCurWin(SSX* ctx) {
  const int w = ctx->kelSavedWin < ctx->nWins ? ctx->kelSavedWin : 0;
  makeCurrent(ctx, w);
  ctx->kelMacroWin = hostWindowOf(ctx, w);
}

int SSrethrowKelError = 0;

void SSKelAbort(SSX* ctx, int code, const char* subject, const char* message) {
  SSrethrowKelError = 1;
  if (ctx) ssResetCurWin(ctx);
  KelStrAbort(code, message ? message : "", subject ? subject : "");
}

void SSKelStrAbort(int code, const char* message, const char* subject) {
  SSKelAbort(KvGetSSTaskInfo(RuveTopPidFromPid(RuveMyPid())), code, subject, message);
}

void ssCloseOtherWindows(SSX* ctx) {
  while (ctx->nWins > 1) {
    ctx->curWinIndex = int16_t(ctx->nWins - 1);
    ctx->curWin = &ctx->wins[ctx->nWins - 1];
    closeWindow(ctx);
  }
  UpdateWinTitle(ctx, 0, 1);
}

int SSKelExit(SSX* ctx) {
  if (ctx->nWins > 1 && ctx->curWinIndex > 0) {
    closeWindow(ctx);
    ssLoopState(ctx).stop = false;
    for (int w = 0; w < ctx->nWins; ++w) UpdateWinTitle(ctx, w, ctx->nWins == 1 ? 1 : 0);
    DspMarked(ctx);
    ssLoopState(ctx).displayDirty = true;
    return 0;
  }
  // The document's last window closing with unsaved changes asks what to do with
  // them; a failed save keeps the window, with the save's error shown.
  if (ctx->doc && ctx->doc->modified && !ctx->batch && !ctx->noDisplay && KvDisplayIsOpen()) {
    switch (KvAskToSaveChanges(ctx->doc->filePath)) {
      case KV_CLOSE_SAVE:
        if (!SSSaveFromWindow(ctx)) return 0;
        break;
      case KV_CLOSE_DISCARD: break;
      case KV_CLOSE_CANCEL: return 0;
    }
  }
  ssLoopState(ctx).stop = true;
  return 1;
}

int SSTalkToKel(SSX* ctx, const void* message, size_t length) {
  // The request code comes with the message, else as the host handed it over.
  int32_t code = 0;
  if (length >= sizeof code) std::memcpy(&code, message, sizeof code);
  else code = KelReadIpc(1);
  ssSetKelMacroWin(ctx);
  if (code == 1106) {
    // Closing the whole document ends the task once the loop returns; closing one of
    // its windows answers nothing.
    if (SSKelExit(ctx)) KelRet(0);
    else KelRespond(nullptr);
  } else if (code == 3002) {
    // The remote client's flush request comes as a message of its own.
    if (SSRemoteFlushHook) SSRemoteFlushHook(ctx);
    KelRet(0);
  }
  ssResetCurWin(ctx);
  if (ssLoopState(ctx).displayDirty) KvAllowReschedule(ctx->task);
  return code;
}
