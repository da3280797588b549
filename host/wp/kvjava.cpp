// The in-process notice list of the remote display client.
#include "kvjava.h"

namespace {

std::vector<KvJavaNotice>& notices() {
  static std::vector<KvJavaNotice> list;
  return list;
}

}  // namespace

void KvJavaNotifier(void* wpx, int number, KelData value) { notices().push_back({wpx, number, value, false}); }
void KvJavaUnQueuedNotifier(void* wpx, int number, KelData value) { notices().push_back({wpx, number, value, true}); }
const std::vector<KvJavaNotice>& KvJavaNotices() { return notices(); }
void KvJavaClearNotices() {
  for (KvJavaNotice& n : notices())
    if (n.value) KvFreeData(n.value);
  notices().clear();
}
