#include "kvmessagebox.h"

#include <cstdio>
#include <cstring>

namespace {
int shown = 0;
}

void SuperMessage(const char* text) {
  ++shown;
  std::fprintf(stderr, "%s\n", text ? text : "");
}

int KvMessageBoxCount() { return shown; }

KvUserAlerts& KvUserAlertHooks() {
  static KvUserAlerts hooks;
  return hooks;
}

int KvMakeBackupFile(const char* path, char* out, size_t size) {
  if (!path || !*path || !out) return -1;
  const int n = std::snprintf(out, size, "%s.bak", path);
  return n < 0 || size_t(n) >= size ? -1 : 0;
}
