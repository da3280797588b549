/*
 * Compares the profile value exactly, so an unset one or "yes" gives 0.
 */
#include "kvcolorstate.h"

#include <cstring>

#include "ofruntime.h"

int KelbColorState() {
  const char* v = UPbyName("kvColorState");
  return v && std::strcmp(v, "1") == 0 ? 1 : 0;
}
