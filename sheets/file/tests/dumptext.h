// Test helpers: a document's dump text through the kept write buffer, and a text's
// logical lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dumpwrite.h"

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
