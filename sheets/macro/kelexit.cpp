#include "kelexit.h"

#include <cstdint>
#include <cstring>

#include "docpos.h"
#include "marks.h"
#include "objgeom.h"
#include "ssframe.h"
#include "ssloop.h"

namespace {

// Takes the current window (not the first) out of the context's window table.
void closeWindow(SSX* ctx) {
  const int w = ctx->curWinIndex;
  ssTrimWinObjs(ctx, &ctx->wins[w], 0);
  std::memmove(&ctx->wins[w], &ctx->wins[w + 1], size_t(ctx->nWins - w - 1) * sizeof(SSWin));
  --ctx->nWins;
  for (int i = w; i < 3; ++i) ctx->hostWindows[i] = ctx->hostWindows[i + 1];
  ctx->hostWindows[3] = 0;
  ctx->curWinIndex = 0;
  ctx->curWin = &ctx->wins[0];
  ctx->kelSavedWin = 0;
}

}  // namespace

int SSKelExit(SSX* ctx) {
  if (ctx->nWins > 1 && ctx->curWinIndex > 0) {
    closeWindow(ctx);
    ssLoopState(ctx).stop = false;
    for (int w = 0; w < ctx->nWins; ++w) UpdateWinTitle(ctx, w, ctx->nWins == 1 ? 1 : 0);
    DspMarked(ctx);
    ssLoopState(ctx).displayDirty = true;
    return 0;
  }
  ssLoopState(ctx).stop = true;
  return 1;
}

int SSTalkToKel(SSX* ctx, const void* message, size_t length) {
  int32_t code = 0;
  if (length >= sizeof code) std::memcpy(&code, message, sizeof code);
  if (code == 1106) SSKelExit(ctx);
  // The remote client's flush request comes as a message of its own.
  if (code == 3002 && SSRemoteFlushHook) SSRemoteFlushHook(ctx);
  return code;
}
