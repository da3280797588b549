/*
 * Wraps the task's file layer for read-only opens and counts redraw requests per context.
 */
#include "uifiles.h"

#include <map>

#include "kvhostsvc.h"

namespace {

// Display requests by document (the stand-in draws nothing).
int& Requests(SSX* ctx) {
  static std::map<const SSX*, int> requests;
  // Registered once, on first use: a freed context's count is erased, so a later context at the
  // same address starts from zero.
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { requests.erase(c); }), true);
  return requests[ctx];
}

}  // namespace

FILE* SSReadOnlyfopen(SSX*, const char* path, int* lock) {
  // Cleared first, so a failed open reports no lock.
  if (lock) *lock = 0;
  if (!path || !*path) return nullptr;
  FILE* f = AFTaskfopen(path, "r");
  if (f && lock) *lock = AFTaskHasLock(path) ? 1 : 0;
  return f;
}

void SSReadOnlyfclose(SSX*, const char*, FILE* file) {
  if (file) AFfclose(file);
}

void SSRequestDisplayUpdate(SSX* ctx) { ++Requests(ctx); }
int SSDisplayUpdateRequests(SSX* ctx) { return Requests(ctx); }
