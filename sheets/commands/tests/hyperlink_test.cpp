// Cell hyperlinks: lookups by range and by cell, overlapping links, changes in place,
// the round trip through the dump and an address reaching the launch macro unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dumptext.h"
#include "hyperlink.h"
#include "kvvalue.h"
#include "shared.h"
#include "sshost.h"
#include "zarray.h"

namespace {

// Takes column before row, as in a cell address, whereas Rng stores rows first and a sheet after
// each column. rng(2, 4, 2, 4) is C5 on the first sheet.
Rng rng(int col1, int row1, int col2, int row2) { return Rng{row1, row2, int16_t(col1), 0, int16_t(col2), 0}; }

void add(SSX* ctx, Rng r, const char* address) { addWebLinkToRange(ctx, &r, address); }

// A miss comes back as "(none)", so hits and misses can be compared in the same way.
std::string linkOf(SSX* ctx, Rng r) {
  HyperlinkRec out{};
  if (!getWebLinkForRange(ctx, &r, &out)) return "(none)";
  return StrText(ctx, out.address);
}

// The links cover A1..B2 and B2..C3, so B2 lies in both and the one added earlier wins.
TEST(Hyperlinks, ARangeFindsTheFirstLinkThatHoldsIt) {
  DumpDoc d;
  SSX* ctx = d.ctx;
  add(ctx, rng(0, 0, 1, 1), "http://first");
  add(ctx, rng(1, 1, 2, 2), "http://second");
  add(ctx, rng(5, 5, 5, 5), "");   // not stored
  EXPECT_EQ(zSizeArray(ctx, ctx->doc->hyperlinks), 2);
  EXPECT_EQ(linkOf(ctx, rng(1, 1, 1, 1)), "http://first");
  EXPECT_EQ(linkOf(ctx, rng(0, 0, 0, 1)), "http://first");
  // A1..C1 overlaps the first link but sticks out of it by a column, and a link must hold the
  // whole range.
  EXPECT_EQ(linkOf(ctx, rng(0, 0, 2, 0)), "(none)");
  const char* at = nullptr;
  EXPECT_EQ(checkCellForWebLinkAddr(ctx, 2, 2, 0, &at), 1);
  EXPECT_STREQ(at, "http://second");
  EXPECT_EQ(checkCellForWebLinkAddr(ctx, 2, 2, 1, &at), 0);   // another sheet
  // A miss resets the pointer, which still held the address of the hit before.
  EXPECT_EQ(at, nullptr);

  const Coord b2{1, 1, 0};
  EXPECT_EQ(changeWebLinkForCell(ctx, &b2, "http://changed"), 1);
  const auto* first = static_cast<const HyperlinkRec*>(ReadArrayP(ctx, ctx->doc->hyperlinks, 0));
  EXPECT_STREQ(StrText(ctx, first->address), "http://changed");   // in its place
  // Deleting takes one link at a time, the first that holds the cell. That uncovers the second
  // link, the next call removes it, and a third finds nothing.
  EXPECT_EQ(delWebLinkFromCell(ctx, &b2), 1);
  EXPECT_EQ(linkOf(ctx, rng(1, 1, 1, 1)), "http://second");
  EXPECT_EQ(delWebLinkFromCell(ctx, &b2), 1);
  EXPECT_EQ(delWebLinkFromCell(ctx, &b2), 0);
}

TEST(Hyperlinks, TheTableGoesThroughTheDump) {
  DumpDoc d;
  add(d.ctx, rng(0, 0, 1, 1), "http://a.example/x?y=1");
  // Coord is row, column, sheet, so this is C5, the cell looked up below as rng(2, 4, 2, 4).
  const Coord c5{4, 2, 0};
  addWebLinkToCell(d.ctx, &c5, "mailto:someone");
  const std::string text = keptDump(d.ctx);
  DumpDoc back;
  ASSERT_EQ(back.load(text), 0);
  EXPECT_EQ(linkOf(back.ctx, rng(1, 1, 1, 1)), "http://a.example/x?y=1");
  EXPECT_EQ(linkOf(back.ctx, rng(2, 4, 2, 4)), "mailto:someone");
  EXPECT_EQ(keptDump(back.ctx).find("Range Hyperlink Table Start"), text.find("Range Hyperlink Table Start"));
  // Each link holds its own reference: deleting one frees nothing another holds.
  EXPECT_EQ(delWebLinkFromCell(back.ctx, &c5), 1);
  EXPECT_EQ(linkOf(back.ctx, rng(0, 0, 0, 0)), "http://a.example/x?y=1");
}

TEST(Hyperlinks, AnAddressReachesTheLaunchMacroAsOneArgument) {
  // Static, so that the lambda below can reach it without a capture. It is cleared because it
  // outlives a single run of the test.
  static std::vector<std::string> seen;
  seen.clear();
  KelInterpreter before = KelSetInterpreter([](const char* name, uintptr_t*, uintptr_t args) {
    seen.push_back(name);
    seen.push_back(std::to_string(KvArraySize(args)));
    seen.push_back(KvStrPtrFromArray(args, 0));
    return 0;
  });
  DumpDoc d;
  // Quotes, a semicolon, a backslash and a macro call: text that would break out of a string
  // literal if the address were spliced into macro source.
  const char* address = "http://x/\"a\";b\\\"); ss_quit@(\"";
  EXPECT_EQ(ssOpenWebLinkAddress(d.ctx, address), 0);
  // An empty address also returns 0 but launches nothing: one call records three strings, and
  // three is the total expected below.
  EXPECT_EQ(ssOpenWebLinkAddress(d.ctx, ""), 0);
  // Put back before the first ASSERT, which could leave the test early with the recording
  // interpreter still installed.
  KelSetInterpreter(before);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "ss_launch_html_link@");
  EXPECT_EQ(seen[1], "1");
  EXPECT_EQ(seen[2], address);
}

}  // namespace
