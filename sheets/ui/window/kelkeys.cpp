/*
 * Passes integer key codes to the installed hook; other codes, or no hook, do nothing.
 */
#include "kelkeys.h"

SSLogicalKeyFn SSLogicalKeyHook = nullptr;

KelData SSKelLogicalKey(SSX* ctx, KelData code, KelData flags) {
  if (!KvIsInt(code)) return KV_NULL;
  const int bits = KvIsInt(flags) ? KvIntFromDataPtr(flags) : 0;
  if (SSLogicalKeyHook) SSLogicalKeyHook(ctx, KvIntFromDataPtr(code), bits & 1);
  return KV_NULL;
}
