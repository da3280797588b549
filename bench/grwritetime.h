// The best of a few timed runs of grWrite writing a document to memory, for the
// benches that set the writer beside other work.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>

#include "cvtstate.h"
#include "gedoc.h"
#include "kgwrite.h"

// Seconds of the fastest of `rounds` writes, the byte count in *written; a negative
// value when grWrite fails.
inline double timeGrWrite(GE* ge, CvtState* st, size_t* written, int rounds = 3) {
  double best = 1e9;
  for (int round = 0; round < rounds; round++) {
    cvtInitAttrs(ge, &st->curAttrs);
    st->curLayer = 0;
    uint8_t* out = nullptr;
    int length = 0;
    const auto t0 = std::chrono::steady_clock::now();
    if (grWrite(ge, st, &out, &length) != 0) {
      std::fprintf(stderr, "grWrite failed\n");
      return -1;
    }
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    *written = size_t(length);
    gfree(ge, out);
    st->outStart = st->outPos = st->outEnd = nullptr;
  }
  return best;
}
