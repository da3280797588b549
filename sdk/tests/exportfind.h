// A module export table's row by name, by binary search in byte order as the host
// looks it up; null when no row has the name. The table ends with a null name.
#pragma once

#include <cstring>

template <class Entry>
const Entry* FindExport(const Entry* table, const char* name) {
  int n = 0;
  while (table[n].name) n++;
  int lo = 0, hi = n - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = std::strcmp(table[mid].name, name);
    if (c == 0) return &table[mid];
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return nullptr;
}
