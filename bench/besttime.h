// The best wall-clock time of a few runs of a piece of work, in seconds.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

inline double bestOf(int runs, const std::function<void()>& f) {
  double best = 1e30;
  for (int i = 0; i < runs; i++) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}
