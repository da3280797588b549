/*
 * Reads ranges off a text through ReadPrompt, which also moves the read position on, and gathers
 * them in a vector until their number is known and the list's array can be allocated.
 */
#include "rnglist.h"

#include <vector>

#include "refparse.h"
#include "ssutil.h"

SSRngList* ssConRngStr(SSX* ctx, const char* text) {
  std::vector<Rng> found;
  const char* p = text ? text : "";
  Rng r{};
  while (*p && ReadPrompt(ctx, 0, p, &r, &p) == PROMPT_OK) {
    ssVfySwapRange(&r);
    found.push_back(r);
  }
  auto* list = new SSRngList{int(found.size()), nullptr};
  if (!found.empty()) {
    list->ranges = new Rng[found.size()];
    for (size_t i = 0; i < found.size(); ++i) list->ranges[i] = found[i];
  }
  return list;
}

void ssFreeRngList(SSRngList* list) {
  if (!list) return;
  delete[] list->ranges;
  delete list;
}
