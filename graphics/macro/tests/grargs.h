// Macro argument arrays written out in tests.
#pragma once

#include <initializer_list>

#include "kvvalue.h"

// A new array holding the values (which it takes).
inline KelData arr(std::initializer_list<KelData> items) {
  KelData a = KvMakeArray(int(items.size()));
  int i = 0;
  for (KelData v : items) KvAddDataToArray(a, i++, v);
  return a;
}
