/*
 * Counts the notices sent per code and keeps the latest path, empty when the sender gave none;
 * both live in heap objects that are never destroyed, so a call during program exit still finds
 * them.
 */
#include "kvfsnotice.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {
std::map<int, int>& counts() {
  static auto* m = new std::map<int, int>;
  return *m;
}
std::string& lastPath() {
  static auto* s = new std::string;
  return *s;
}
}  // namespace

void FSPokeAll(const char* path, int code) {
  ++counts()[code];
  lastPath() = path ? path : "";
  if (const char* log = std::getenv("KV_HOST_LOG"); log && *log)
    std::fprintf(stderr, "kvhost: file notice %d: %s\n", code, lastPath().c_str());
}

int KvFileNoticeCount(int code) {
  // Uses find rather than indexing, so asking about an unseen code adds no entry.
  auto it = counts().find(code);
  return it == counts().end() ? 0 : it->second;
}

const char* KvLastFileNoticePath() { return lastPath().c_str(); }
