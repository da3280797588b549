// Headers and footers of every kind through every text writer and back through
// its reader, slot by slot: each text comes back inside a header or footer of
// the kind written, and in no other, or the run says what it left out or
// wrote as another kind (24).
#include <regex>
#include <set>

#include "kitwriters.h"

namespace {

using kitwriters::Writer;

const char* const kNames[9] = {"", "Everyhead", "Everyfoot", "Evenhead", "Evenfoot",
                               "Oddhead", "Oddfoot", "Firsthead", "Firstfoot"};

std::string hofStream(const std::vector<int>& kinds) {
  std::string s = vifHead(0x16) + "Start\r";
  for (int k : kinds)
    s += vifByte(0xA0, k) + vifByte(0xA1, k) + kNames[k] + std::string(" words\r") + vifByte(0xA1, 0);
  return s + "Body text\r";
}

// The kind of the header or footer group that holds the text in a listing at
// or after `from`: 0 outside any, -1 when the text is not there.
int kindHolding(const std::string& listing, const std::string& text, size_t from = 0) {
  const size_t at = listing.find(text, from);
  if (at == std::string::npos) return -1;
  const size_t group = listing.rfind("{HOFCONT  = #", at);
  return group == std::string::npos ? 0 : std::stoi(listing.substr(group + 13));
}

// The kinds of every group that holds the text.
std::set<int> kindsHolding(const std::string& listing, const std::string& text) {
  std::set<int> kinds;
  for (size_t at = listing.find(text); at != std::string::npos; at = listing.find(text, at + 1))
    kinds.insert(kindHolding(listing, text, at));
  return kinds;
}

TEST(HofKinds, EveryWriterGivesEachKindBackInItsSlot) {
  // The orders fromww6 and the kit's other readers give, every page's kinds
  // alone, before and after the odd and even ones, the first page's, and one
  // side's alone with nothing on the other side.
  const std::vector<std::vector<int>> orders = {{3, 5, 4, 6},       {5, 3, 6, 4}, {1, 2},
                                                {1, 3, 5, 2, 4, 6}, {3, 5, 1, 4, 6, 2}, {7, 1, 8, 2},
                                                {1, 3, 5, 7, 2, 4, 6, 8}, {5},  {3},
                                                {6},                {4},          {5, 4},
                                                {3, 6}};
  for (const Writer& w : kitwriters::textWriters()) {
    if (!w.reader) continue;  // a format whose kinds only its bytes tell
    for (const auto& kinds : orders) {
      std::string order;
      for (int k : kinds) order += std::to_string(k);
      SCOPED_TRACE(std::string(w.name) + " kinds " + order);
      ScratchDir d;
      writeFile(d.file("in.vif"), hofStream(kinds));
      KitRun r = runKit(w.name, {"in.vif", "out.doc"}, d.path);
      ASSERT_TRUE(r.status == 0 || r.status == 24) << r.out << r.err;
      ASSERT_EQ(runKit(w.reader, {"out.doc", "back.vif"}, d.path).status, 0);
      ASSERT_EQ(runKit("tocode", {"back.vif", "back.txt"}, d.path).status, 0);
      const std::string back = readFile(d.file("back.txt"));
      EXPECT_EQ(kindHolding(back, "Body text"), 0) << back;
      bool sides = false;
      for (int k : kinds) sides = sides || (k >= 3 && k <= 6);
      for (int k : kinds) {
        const std::set<int> got = kindsHolding(back, kNames[k]);
        // Left out, or a first page's written as every page's, and said.
        if (r.status == 24 && (got.empty() || (k >= 7 && got == std::set<int>{k - 6}))) continue;
        // Beside left and right pages' own, one of every page stands in both.
        const std::set<int> want = k <= 2 && sides && w.pagesBySide ? std::set<int>{k + 2, k + 4} : std::set<int>{k};
        EXPECT_EQ(got, want) << kNames[k] << "\n" << back;
      }
    }
  }
}

// Two sections, the first with a header of its own and no footer, the second
// with a header and a footer and another page (as m4_sections.doc has them):
// the later section's footer never stands in the earlier one. The writers whose
// readers give each section's headers and footers where the section begins;
// the Interleaf, MIF and DCA documents keep theirs apart from the text.
TEST(HofKinds, EachSectionKeepsItsOwn) {
  auto group = [](int kind, const std::string& text) {
    return vifByte(0xA0, kind) + vifByte(0xA1, kind) + text + "\r" + vifByte(0xA1, 0);
  };
  const std::string stream = vifHead(0x16) + vifByte(0xDB, 1) + group(1, "Portrait header words") + vifByte(0xDB, 0) +
                             "Portrait body words\r" + vifByte(0xDB, 1) + group(1, "Landscape header words") +
                             group(2, "Landscape footer words") + vifRecord(0x61, std::string("\xF8\x2A", 2)) +
                             vifRecord(0x60, std::string("\x34\x21", 2)) + vifByte(0xDB, 0) + "Landscape body words\r";
  for (const Writer& w : kitwriters::textWriters()) {
    const std::string name = w.name;
    if (!w.reader || name == "todca" || name.rfind("toil", 0) == 0 || name.rfind("tofr", 0) == 0 || name == "toiw")
      continue;
    SCOPED_TRACE(name);
    ScratchDir d;
    writeFile(d.file("in.vif"), stream);
    KitRun r = runKit(w.name, {"in.vif", "out.doc"}, d.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_EQ(runKit(w.reader, {"out.doc", "back.vif"}, d.path).status, 0);
    ASSERT_EQ(runKit("tocode", {"back.vif", "back.txt"}, d.path).status, 0);
    const std::string back = readFile(d.file("back.txt"));
    EXPECT_TRUE(holdsInOrder(back, {"Portrait header words", "Portrait body words", "Landscape header words",
                                    "Landscape footer words", "Landscape body words"}));
    EXPECT_GT(back.find("Landscape footer words"), back.find("Portrait body words")) << back;
    for (const char* text : {"Portrait header words", "Landscape header words"})
      EXPECT_EQ(kindsHolding(back, text), std::set<int>{1}) << text << "\n" << back;
    EXPECT_EQ(kindsHolding(back, "Landscape footer words"), std::set<int>{2}) << back;
  }
}

}  // namespace
