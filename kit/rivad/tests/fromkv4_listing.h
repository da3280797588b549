// fromkv4 run as a program in a scratch directory, its stream listed by tocode,
// and the checks on the listing that its tests share.
#pragma once

#include <algorithm>
#include <sstream>

#include "../../framework/tests/prog_util.h"

struct Listing {
  int status = 0;
  std::string err;
  std::vector<std::string> lines;  // the listing without its first line (the file name)
  std::string text;
};

// Converts a Dedir document with fromkv4 in d and lists the stream with tocode.
inline Listing convertIn(const ScratchDir& d, const std::string& doc) {
  writeFile(d.file("in.kw"), doc);
  Listing l;
  KitRun r = runKit("fromkv4", {"in.kw", "out.vif"}, d.path);
  l.status = r.status;
  l.err = r.err;
  if (!std::filesystem::exists(d.file("out.vif"))) return l;
  KitRun t = runKit("tocode", {"out.vif", "out.txt"}, d.path);
  EXPECT_EQ(t.status, 0) << t.err;
  std::istringstream in(readFile(d.file("out.txt")));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    l.lines.push_back(line);
    l.text += line + "\n";
  }
  return l;
}

inline Listing convert(const std::string& doc) {
  ScratchDir d;
  return convertIn(d, doc);
}

// Whether `want` occurs in `lines` in this order (other lines between allowed).
inline ::testing::AssertionResult inOrder(const Listing& l, const std::vector<std::string>& want) {
  size_t i = 0;
  for (const std::string& line : l.lines)
    if (i < want.size() && line == want[i]) ++i;
  if (i == want.size()) return ::testing::AssertionSuccess();
  // The listing from the stream's first paragraph start.
  size_t from = l.text.find("{PARSTART");
  return ::testing::AssertionFailure() << "missing from here: " << want[i] << "\n"
                                       << l.text.substr(from == std::string::npos ? 0 : from);
}

inline bool has(const Listing& l, const std::string& line) {
  return std::find(l.lines.begin(), l.lines.end(), line) != l.lines.end();
}
