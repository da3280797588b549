// What the layout benches share: the suite's fonts, a document read into a new
// instance with the read timed, the generated documents, and the mixed
// document's pages laid into urects.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "fmurect.h"
#include "fmutils.h"
#include "fontlayer.h"
#include "suitedirs.h"
#include "wpapp.h"
#include "wpbead.h"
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

// The paragraphs on letter-size pages in Times 12, each paragraph's second half in
// Helvetica 12: the faces most documents mix.
inline std::string BenchTimesHelveticaDocument(const std::vector<std::string>& paras) {
  std::string s = "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<Globals levelIndent:0 hyphMethod:4>\n"
                  "<start_styles>\n<style \"Normal\" face:\"Times\" size:12 no-hyphenate >\n<end_styles>\n<start_flow>\n";
  for (const std::string& p : paras) {
    const size_t half = p.rfind(' ', p.size() / 2) + 1;
    s += "<text \"" + p.substr(0, half) + "\">\n<text \"" + p.substr(half) + "\" face:\"Helvetica\" size:12 >\n";
    s += "<para \"Normal\">\n";
  }
  s += "<section  pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000 topMargin:1000 bottomMargin:1000 "
       "bindingMargin:0 sectNumFmt:-1 pageNumFmt:0>\n<end_flow>\n<end_document>\n*END RIVAD\n";
  return s;
}

// The column and page height of the mixed document's urects.
constexpr int kBenchColumn = 6500, kBenchPageHeight = 9000;

// A Dedir document of paragraphs in mixed faces and sizes with tabs, every 25th a
// table row of three cells.
inline std::string BenchMixedDocument(int paragraphs) {
  static const char* const words[] = {"layout", "of", "the", "generated", "document", "with", "words", "in",
                                      "several", "faces", "and", "sizes", "tabs", "between", "columns", "text"};
  std::string s = "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<Globals levelIndent:500 hyphMethod:4>\n"
                  "<start_styles>\n<style \"Normal\" face:\"Times\" size:12 hyphenate >\n<style \"Body\" parent "
                  "\"Normal\" leftIndent:360 >\n<end_styles>\n<start_flow>\n";
  unsigned r = 1;
  auto next = [&] { return (r = r * 1103515245u + 12345u) >> 16; };
  for (int i = 0; i < paragraphs; ++i) {
    if (i % 25 == 24) {
      // A table row of three cells.
      s += "<row_start>\n";
      for (int c = 0; c < 3; ++c) {
        s += "<text \"cell " + std::to_string(i) + " " + words[next() % 16] + " " + words[next() % 16] + "\">\n";
        s += "<para \"Normal\">\n";
        s += c == 2 ? "<cell_end lastCellInRow >\n" : "<cell_end >\n";
      }
      continue;
    }
    std::string t;
    for (int w = 0; w < 60; ++w) t += std::string(words[next() % 16]) + (w % 17 == 16 ? "\\t" : " ");
    // Split at a space, never inside an escape.
    const size_t half = t.rfind(' ', t.size() / 2) + 1;
    s += "<text \"" + t.substr(0, half) + "\">\n";
    s += i % 3 ? "<text \"" + t.substr(half) + "\" face:\"Helvetica\" size:10 >\n"
               : "<text \"" + t.substr(half) + "\" bold italic >\n";
    s += i % 2 ? "<para \"Body\">\n" : "<para \"Normal\" justifyFull >\n";
  }
  s += "<section  pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000 topMargin:1000 bottomMargin:1000 "
       "bindingMargin:0 sectNumFmt:-1 pageNumFmt:0>\n<end_flow>\n<end_document>\n*END RIVAD\n";
  return s;
}

// Lays the flow from start into the page's rect: plain urects down the column, and
// a row of cell urects side by side where a table row starts. The end location.
inline WpLoc BenchLayPage(WPX* wp, FmPage* page, WpLoc start) {
  FmRect* r = FmFirstFlowRect(wp, page);
  if (!r) r = FmAddFlowRects(wp, page, 1);
  FmDestroyURects(wp, r, 0, r->numURects);
  r->x = r->y = 1000;
  r->width = kBenchColumn;
  r->height = kBenchPageHeight;
  r->start = start;
  int y = 0;
  WpLoc at = start;
  while (y < kBenchPageHeight) {
    const bool row = WpClassOf(wp, at.bead) == ED_ROW_START;
    const int cells = row ? 3 : 1;
    int tallest = 0, status = FM_MORE;
    for (int c = 0; c < cells; ++c) {
      FmURect* u = FmInsertURects(wp, r, r->numURects, 1);
      u->flags = uint8_t((row ? FM_CELL_URECT : FM_PLAIN_URECT) | FM_URECT_DIRTY);
      u->x = r->x + c * (kBenchColumn / cells);
      u->y = r->y + y;
      u->width = kBenchColumn / cells;
      u->height = row ? kBenchPageHeight : kBenchPageHeight - y;
      status = FmFormatURect(wp, u);
      tallest = std::max(tallest, u->heightUsed);
      if (row) u->height = u->heightUsed;
      at = u->end;
    }
    y += tallest;
    if (status == FM_DOC_END || status == FM_MORE || !at.bead || tallest == 0) break;
  }
  r->end = at;
  return at;
}
