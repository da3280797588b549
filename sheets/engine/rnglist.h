// The ranges a macro names in one text ("A1..B3,C:D4" and the like): each range read
// with the location prompt, its corners put in order.
#pragma once

#include "ssx.h"

struct SSRngList {
  int count;
  Rng* ranges;
};

// A new list of the text's ranges, read until the first item that is no range; an
// empty list when the text names none. Freed with ssFreeRngList.
SSRngList* ssConRngStr(SSX* ctx, const char* text);
void ssFreeRngList(SSRngList* list);
