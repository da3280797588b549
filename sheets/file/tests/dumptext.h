// Test helpers: a document's dump text through the kept write buffer, and a text's
// logical lines.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cellput.h"
#include "dumpread.h"
#include "dumpwrite.h"
#include "funcs.h"
#include "objtable.h"
#include "sheetdoc.h"
#include "sheetstore.h"

// A document with the vocabulary loaded, which takes typed entries and dump texts.
struct DumpDoc {
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  DumpDoc() { ssLoadVocabulary(ctx); }
  int load(const std::string& text) {
    ssSetReadText(ctx, text.data(), text.size());
    return LoadPellum(ctx, nullptr, 0, 0, 0);
  }
  CellObj* typed(int col, int row, int sheet, const char* text) {
    ctx->curWin->openCell = Coord{row, int16_t(col), int16_t(sheet)};
    EXPECT_NE(LoadCell(ctx, text), 0u) << text;
    return cell(col, row, sheet);
  }
  CellObj* cell(int col, int row, int sheet = 0) { return CellPtr(ctx, GetCell(ctx, col, row, sheet)); }
  int kind(int col, int row) {
    const CellObj* c = cell(col, row);
    return c ? c->kind : -1;
  }
  std::vector<std::string> errors() { return ssDumpReader().errors; }
};

inline std::string keptDump(SSX* ctx, int mode = SS_DUMP_NORMAL, int encrypt = 0) {
  SSDumpWriter& w = ssDumpWriter();
  w.keepBuffer = true;
  EXPECT_EQ(DumpPellum(ctx, 5.0, nullptr, mode, SS_DUMP_LINE_LENGTH, encrypt), 0);
  w.keepBuffer = false;
  std::string text(w.buffer.data, size_t(w.buffer.length));
  ssFreeWriteBuf(ctx, &w.buffer);
  return text;
}

inline std::vector<std::string> dumpLines(const std::string& text) {
  std::vector<std::string> out;
  SSDumpText in;
  in.data = text.data();
  in.length = text.size();
  std::string line;
  while (ssNextDumpLine(&in, line) == 1) out.push_back(line);
  return out;
}

// A fixture of tests/data as it stands.
inline std::string readFixture(const char* name) {
  std::ifstream in(std::string(KV_TEST_DATA) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Formula numbers are object ids of the writing document, which a reader's document
// need not share: the texts are compared with the numbers counted in order instead.
inline std::string renumbered(const std::string& text) {
  static const std::regex number(R"((Formula: |\. [^\n]*  )(\d+)\n)");
  std::map<std::string, int> seen;
  std::string out;
  auto last = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it) {
    const auto& m = *it;
    out.append(last, m[2].first);
    const auto [pos, added] = seen.emplace(m[2].str(), int(seen.size()));
    out.append(1, '#').append(std::to_string(pos->second)).append(1, '\n');
    last = m[0].second;
  }
  out.append(last, text.cend());
  return out;
}

// A logical line as the writer folds it at the line length of 80.
inline std::string folded(const std::string& line) {
  const size_t L = 80;
  if (line.size() < L) return line + "\n";
  std::string out = line.substr(0, L) + "\n";
  size_t p = L;
  for (; line.size() - p >= L - 1; p += L - 1) out += " " + line.substr(p, L - 1) + "\n";
  return out + " " + line.substr(p) + "\n";
}
