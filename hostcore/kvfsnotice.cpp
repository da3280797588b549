#include "kvfsnotice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "kvmsgq.h"
#include "kvtasks.h"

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
  // The code and the path, NUL-terminated; a path too long for a message is not sent.
  std::string message(sizeof(int32_t), '\0');
  const int32_t word = code;
  std::memcpy(message.data(), &word, sizeof word);
  message += lastPath();
  message.push_back('\0');
  if (message.size() > KV_MES_MAX) return;
  const int self = THIMpid();
  for (int pid = 0; pid < MAX_PIDS; ++pid) {
    const KvTask* t = TaskInfo(pid);
    if (!t || pid == self) continue;
    const int32_t k = t->appKind;
    if (k == 105 || k == 117 || k == 185 || k == 208 || k == 211) KvSendMes(pid, KV_MES_APP, message.data(), message.size());
  }
}

int ACgetEvent(const void* data, size_t length, int32_t* kind, const char** fileName) {
  if (!data || length <= sizeof(int32_t)) return 0;
  const char* bytes = static_cast<const char*>(data);
  // The path must end inside the message.
  if (!std::memchr(bytes + sizeof(int32_t), '\0', length - sizeof(int32_t))) return 0;
  std::memcpy(kind, bytes, sizeof *kind);
  *fileName = bytes + sizeof(int32_t);
  return 1;
}

int KvFileNoticeCount(int code) {
  auto it = counts().find(code);
  return it == counts().end() ? 0 : it->second;
}

const char* KvLastFileNoticePath() { return lastPath().c_str(); }
