#include "ssstyles.h"

#include <algorithm>

KelData SSAddStyles(SSX* ctx, KelData first, KelData second) {
  const bool a = KvIsArray(first), b = KvIsArray(second);
  if (!a && !b) return KV_NULL;
  if (!a || !b) return KvTaskCopyData(ctx->task, a ? first : second);
  const int na = KvArraySize(first), nb = KvArraySize(second);
  const int n = std::max(na, nb);
  KelData merged = KvTaskMakeArray(ctx->task, n);
  KelData* out = KvArrayDataAddr(merged);
  for (int i = 0; i < n; ++i) {
    KelData e = i < nb ? KvArrayElement(second, i) : KV_NULL;
    if (KvIsNullWord(e) && i < na) e = KvArrayElement(first, i);
    out[i] = KvIsNullWord(e) ? KV_NULL : KvTaskCopyData(ctx->task, e);
  }
  return merged;
}
