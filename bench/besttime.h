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

// The best time of `work` over `runs` runs, each on a fresh object from `make`; `done` sees the object after each
// run (to read what the work left) and frees it.
template <class T>
double bestOnFresh(int runs, const std::function<T*()>& make, const std::function<void(T*)>& work,
                   const std::function<void(T*)>& done) {
  double best = 1e30;
  for (int run = 0; run < runs; ++run) {
    T* object = make();
    best = std::min(best, bestOf(1, [&] { work(object); }));
    done(object);
  }
  return best;
}
