/*
 * Opens files through the task's file layer and keeps, for each context, its last status text and
 * display request count.
 */
#include "uifiles.h"

#include <map>

#include "kvhostsvc.h"

namespace {

struct WindowState {
  std::string status;
  int updates = 0;
};

// Creates an empty entry on first use; map entries stay put, so returned references survive later
// insertions.
WindowState& State(SSX* ctx) {
  static std::map<const SSX*, WindowState> states;
  return states[ctx];
}

}  // namespace

FILE* SSReadOnlyfopen(SSX*, const char* path, int* lock) {
  // Cleared before the early returns, so an empty path or failed open reports 0.
  if (lock) *lock = 0;
  if (!path || !*path) return nullptr;
  FILE* f = AFTaskfopen(path, "r");
  if (f && lock) *lock = AFTaskHasLock(path) ? 1 : 0;
  return f;
}

void SSReadOnlyfclose(SSX*, const char*, FILE* file) {
  if (file) AFfclose(file);
}

void SSStatusMessage(SSX* ctx, const char* text) { State(ctx).status = text ? text : ""; }
void SSUpdateStatusMessage(SSX* ctx, const char* text) { SSStatusMessage(ctx, text); }
const std::string& SSStatusText(SSX* ctx) { return State(ctx).status; }

void SSRequestDisplayUpdate(SSX* ctx) { ++State(ctx).updates; }
int SSDisplayUpdateRequests(SSX* ctx) { return State(ctx).updates; }
