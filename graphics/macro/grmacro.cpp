#include "grmacro.h"

#include <cstdint>

#include "kvvalue.h"
#include "sshost.h"

void grDestroyInsetData(GE*, void* insetData) {
  if (!insetData) return;
  const auto data = reinterpret_cast<KelData>(insetData);
  uintptr_t result = 0;
  KelCallByName("gr_kill_ins$", &result, 1, data);
  KvFreeData(result);
  KvFreeData(data);
}
