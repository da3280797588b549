// What the layout benches share: the suite's fonts, and a document read into a
// new instance with the read timed.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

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

// n generated paragraphs of 60 words each, the same in every run.
inline std::vector<std::string> BenchParagraphs(int n) {
  static const char* const words[] = {"layout", "of", "the", "generated", "document", "with", "words", "in",
                                      "several", "pages", "and", "lines", "that", "between", "columns", "text"};
  unsigned r = 1;
  auto next = [&] { return (r = r * 1103515245u + 12345u) >> 16; };
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    std::string t;
    for (int w = 0; w < 60; ++w) t += std::string(words[next() % 16]) + " ";
    out.push_back(t);
  }
  return out;
}

// A Dedir document of the paragraphs in Courier 12 on letter-size pages.
inline std::string BenchDocument(const std::vector<std::string>& paras) {
  std::string s = "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<Globals levelIndent:0 hyphMethod:4>\n"
                  "<start_styles>\n<style \"Normal\" face:\"Courier\" size:12 no-hyphenate lineSpacingMode2:5 "
                  "lineSpacingCountHeight:166 >\n<end_styles>\n<start_flow>\n";
  for (const std::string& p : paras) s += "<text \"" + p + "\">\n<para \"Normal\">\n";
  s += "<section  pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000 topMargin:1000 bottomMargin:1000 "
       "bindingMargin:0 sectNumFmt:-1 pageNumFmt:0>\n<end_flow>\n<end_document>\n*END RIVAD\n";
  return s;
}
