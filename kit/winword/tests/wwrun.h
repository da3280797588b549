// The Word readers' documents through the driver into tocode's listing.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit_test_util.h"
#include "prog_util.h"
#include "wwbuild.h"
#include "wwcompound.h"

struct Result {
  int status;
  std::string listing, err, msg;
};

// A document through the driver (module, then tocode); compound: as Word stores it.
inline Result listing(const wwb::Bytes& doc, bool compound = true, const char* module = "fromww6") {
  KitChain c({module, "tocode"});
  std::string src = c.d.file("in.doc");
  if (compound) {
    EXPECT_TRUE(wwb::WriteCompound(src, doc));
  } else {
    writeFile(src, doc);
  }
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", module, "-om", "tocode", "-o", "out.txt", "in.doc"}, c.d.path);
  return {r.status, readFile(c.d.file("out.txt")), r.out + r.err, ""};
}

// Whether each wanted piece follows the one before it in the text.
inline ::testing::AssertionResult inOrder(const std::string& text, const std::vector<std::string>& want) {
  size_t at = 0;
  for (const std::string& w : want) {
    size_t f = text.find(w, at);
    if (f == std::string::npos) return ::testing::AssertionFailure() << "not found in order: " << w << "\n" << text;
    at = f + w.size();
  }
  return ::testing::AssertionSuccess();
}
