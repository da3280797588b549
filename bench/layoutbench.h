// What the layout benches share: the suite's fonts, and a document read into a
// new instance with the read timed.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "fontlayer.h"
#include "suitedirs.h"
#include "wpapp.h"
#include "wpread.h"

inline double BenchSeconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

inline bool BenchInitFonts(const char* program) {
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  int flag = 0;
  if (kvtInitFonts(&flag) == 1) return true;
  std::fprintf(stderr, "%s: the font map could not be read\n", program);
  return false;
}

// The instance, with the read's time kept in *best when it is the shortest; null
// with a message when the text does not read.
inline WPX* BenchReadTimed(const char* program, const std::string& text, double* best) {
  WPX* wp = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  const auto t0 = std::chrono::steady_clock::now();
  if (WpReadDocBuffer(wp, &info, text.c_str()) != 0) {
    std::fprintf(stderr, "%s: %s\n", program, info.errorText.c_str());
    return nullptr;
  }
  *best = std::min(*best, BenchSeconds(t0));
  return wp;
}
