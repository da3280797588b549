// A first-page header and footer through the writers whose format has no slot
// for the first page alone: each is written as one of every page, with a note,
// and the writer's own reader finds its text in a header or footer, never in
// the body; the Interleaf writers give it the format's first-page slot.
#include "prog_util.h"

namespace {

// The stream of first-page-header.vif: a paragraph, then a first-page header,
// a header of every page and a first-page footer, then the body's text.
std::string firstPageStream() {
  auto group = [](int kind, const std::string& text) {
    return vifByte(0xA0, kind) + vifByte(0xA1, kind) + text + vifByte(0xA1, 0);
  };
  return vifHead(0x16) + "Start\r" + group(7, "First page header") + group(1, "Every page header") +
         group(8, "First page footer") + "Body text\r";
}

// Whether the text stands inside a header or footer group of the listing: the
// last group record before it opens one.
bool inHofGroup(const std::string& listing, const std::string& text) {
  const size_t at = listing.find(text);
  if (at == std::string::npos) return false;
  const size_t group = listing.rfind("{HOFCONT  = #", at);
  return group != std::string::npos && listing.compare(group, 15, "{HOFCONT  = #0}") != 0;
}

TEST(FirstPageHeaders, EveryWriterKeepsTheirTextInAHeaderOrFooter) {
  struct Case {
    const char *writer, *reader;
    int status;  // 24: written as one of every page, with the note
  } cases[] = {{"todca", "fromdca", 24}, {"towp", "fromwp", 24},  {"towp5", "fromwp5", 24},
               {"towp6", "fromwp6", 24}, {"toil5", "fromil5", 0}, {"toil", "fromil", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writer);
    ScratchDir d;
    writeFile(d.file("in.vif"), firstPageStream());
    KitRun w = runKit(c.writer, {"in.vif", "out.doc"}, d.path);
    EXPECT_EQ(w.status, c.status) << w.err;
    if (c.status == 24) {
      EXPECT_NE(w.err.find("A first-page header was written as a header of every page"), std::string::npos) << w.err;
      EXPECT_NE(w.err.find("A first-page footer was written as a footer of every page"), std::string::npos) << w.err;
    }
    ASSERT_EQ(runKit(c.reader, {"out.doc", "back.vif"}, d.path).status, 0);
    ASSERT_EQ(runKit("tocode", {"back.vif", "back.txt"}, d.path).status, 0);
    const std::string back = readFile(d.file("back.txt"));
    for (const char* t : {"First page header", "Every page header", "First page footer"})
      EXPECT_TRUE(inHofGroup(back, t)) << t << "\n" << back;
    EXPECT_FALSE(inHofGroup(back, "Body text")) << back;
    EXPECT_FALSE(inHofGroup(back, "Start")) << back;
  }
}

// first-after-odd-even-k7-toww6.doc read by fromww6 gives the headers in this
// order: even, odd, then the first page's. Where the format has no place left
// for the first page's, it is left out with a note, never written in the odd
// (or even) one's place; the odd and even ones stay. The Interleaf writers keep
// all three in their own slots.
TEST(FirstPageHeaders, AFirstPageHeaderAfterTheOddAndEvenOnesTakesNoOtherPlace) {
  auto group = [](int kind, const std::string& text) {
    return vifByte(0xA0, kind) + vifByte(0xA1, kind) + text + vifByte(0xA1, 0);
  };
  const std::string stream = vifHead(0x16) + "Start\r" + group(3, "Even header words") + group(5, "Odd header words") +
                             group(7, "First header words") + "Body text\r";
  struct Case {
    const char *writer, *reader;
    bool leftOut;
  } cases[] = {{"todca", "fromdca", true}, {"towp", "fromwp", true},   {"towp5", "fromwp5", true},
               {"towp6", "fromwp6", true}, {"toil5", "fromil5", false}, {"toil", "fromil", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writer);
    ScratchDir d;
    writeFile(d.file("in.vif"), stream);
    KitRun w = runKit(c.writer, {"in.vif", "out.doc"}, d.path);
    EXPECT_EQ(w.status, c.leftOut ? 24 : 0) << w.err;
    EXPECT_EQ(w.err.find("A first-page header was left out: the format has no place for it beside the document's "
                         "other headers.") != std::string::npos,
              c.leftOut)
        << w.err;
    EXPECT_EQ(w.err.find("A first-page header was written as a header of every page"), std::string::npos) << w.err;
    ASSERT_EQ(runKit(c.reader, {"out.doc", "back.vif"}, d.path).status, 0);
    ASSERT_EQ(runKit("tocode", {"back.vif", "back.txt"}, d.path).status, 0);
    const std::string back = readFile(d.file("back.txt"));
    for (const char* t : {"Even header words", "Odd header words"}) EXPECT_TRUE(inHofGroup(back, t)) << t << "\n" << back;
    if (c.leftOut) EXPECT_EQ(back.find("First header words"), std::string::npos) << back;
    else EXPECT_TRUE(inHofGroup(back, "First header words")) << back;
    EXPECT_FALSE(inHofGroup(back, "Body text")) << back;
  }
}

}  // namespace
