// The thing a library tool places.
#include "geshapeedit.h"

#include "gedoc.h"

thing* udoThing(GE* ge) {
  const int k = ge->tool - 14;
  if (k < 0 || k >= ge->libCount || k >= ge->udoCount || !ge->udos) return nullptr;
  return ge->udos[k].obj;
}
