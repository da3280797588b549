/*
 * Keeps a set of profile keys per task number; registrations add to it, and a lookup creates no
 * entry for an unknown task.
 */
#include "kvprofwatch.h"

#include <map>
#include <set>

#include "kvtasks.h"

namespace {
std::map<int, std::set<int>>& watched() {
  static std::map<int, std::set<int>> m;
  return m;
}
}  // namespace

void KvProfileInterest(const int* keys) {
  std::set<int>& mine = watched()[RuveMyPid()];
  for (const int* k = keys; k && *k; ++k) mine.insert(*k);
}

bool KvProfileWatched(int task, int key) {
  auto it = watched().find(task);
  return it != watched().end() && it->second.count(key) != 0;
}
