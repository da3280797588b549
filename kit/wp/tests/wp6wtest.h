// Helpers of the WordPerfect 6 writer's tests that run its parts in the test's
// process: what a part writes, caught on a scratch channel.
#pragma once

#include <cstdio>
#include <string>

#include "om.h"
#include "wp6w.h"

// The bytes written on a scratch channel by `write`.
template <class F>
std::string written(F write) {
  Om_SetOutFile(WP6_CH_ROWS, nullptr);
  write();
  FILE* f = Om_GetOutFile(WP6_CH_ROWS);
  std::string out;
  if (f) {
    fflush(f);
    rewind(f);
    for (int c; (c = fgetc(f)) != EOF;) out += char(c);
  }
  Om_RemoveOutFile(WP6_CH_ROWS, nullptr);
  return out;
}
