// Window services the engine calls. Without a display, messages go to standard error
// in the user's language.
#include "uisvc.h"

#include <cstdio>

#include "ofruntime.h"

#include "funcs.h"
#include "kvmessagebox.h"
#include "sshost.h"
#include "ssxinit.h"
#include "xlt.h"

void bellmsg(SSX* ctx, int number, ...) {
  ctx->macroError = number;
  // The bell and the message's text in the host's alert on the current window; a
  // task without a window has the text logged.
  if (auto bell = KvUserAlertHooks().bell) bell();
  const int w = ctx->curWin ? int(ctx->curWin - ctx->wins) : -1;
  KvErrorMessage(w >= 0 && w < 4 ? ctx->hostWindows[w] : 0, number, nullptr, nullptr);
}

void InitDispSetup(SSX* ctx) {
  static constexpr int32_t kSetup[5] = {115, 107, 97, 96, 119};
  for (int i = 0; i < 5; ++i) ctx->dispSetup[i] = kSetup[i];
}

int (*SSXferPasteHook)(SSX* ctx) = nullptr;
int (*SSXferInHook)(SSX* ctx, int window, KvXferRequest* data) = nullptr;
void (*SSForgetCopiedTextHook)(SSX* ctx) = nullptr;

void SSPlatesDisplayIsOutOfDate(SSX* ctx, int) { ctx->platesStale = 1; }

SSX* KvGetSSTaskInfo(int task) {
  // A task the module started names its context by uid; others hold the pointer.
  if (const int32_t uid = KvGetTaskSSXUid(task)) {
    SSX* ctx = nullptr;
    return SSGetSSXFromUid(uid, &ctx) == 0 ? ctx : nullptr;
  }
  return static_cast<SSX*>(KvGetTaskSSXData(task));
}

void ssGetUserName(SSX*, char* out, int size) {
  if (size <= 0) return;
  const char* user = Agetuser();
  std::snprintf(out, size_t(size), "%s", user ? user : "");
}

void (*SSStatusShownHook)(SSX* ctx) = nullptr;

void SSStatusMessage(SSX* ctx, const char* text) {
  if (char* buf = ctx->structStrs[SSSTR_MESSAGE]) std::snprintf(buf, SS_STRUCT_STR_SIZE, "%s", text ? text : "");
  if (SSStatusShownHook) SSStatusShownHook(ctx);
}

void infomsg(SSX* ctx, int number, const char* text) {
  char head[SS_STRUCT_STR_SIZE] = {};
  Get_String(number, head, sizeof head);
  char line[2 * SS_STRUCT_STR_SIZE];
  std::snprintf(line, sizeof line, "%s %s", head, text ? text : "");
  SSStatusMessage(ctx, line);
}
