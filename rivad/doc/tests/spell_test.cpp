// Spelling over ranges against hunspell's own list of the misspelled words.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "commandoutput.h"
#include "edspell.h"
#include "editfixture.h"
#include "wpcopy.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpwords.h"

namespace {

class Spell : public EditDirTest {
protected:
  // The lines as paragraphs in front of the main flow's last paragraph.
  void load(const std::string& text) {
    std::istringstream in(text);
    std::vector<EdBead*> beads;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) beads.push_back(this->text(line.c_str()));
      beads.push_back(bead(ED_PARAGRAPH));
    }
    insert(wp->flowStart + 1, beads);
  }
  WpRange flow() { return {{wp->flowStart + 1, 0}, {wp->flowEnd - 1, 0}}; }
  // Every misspelling of the range in turn.
  std::vector<std::string> misspelled(WpRange range) {
    std::vector<std::string> out;
    for (int k = 0; k < 100000; ++k) {
      int errors = 0;
      WpLoc next{};
      if (SpCheckRange(wp, range, nullptr, 1, 0, &errors, &next) != 0 || errors == 0) break;
      out.push_back(edGetRawText(wp, {wp->selStart, wp->selEnd}, true, false));
      if (!next.bead) break;
      range.start = next;
    }
    return out;
  }
};

TEST_F(Spell, RangeChecksListWhatHunspellLists) {
  std::ifstream gpl("/usr/share/common-licenses/GPL-3");
  if (!gpl) GTEST_SKIP() << "no GPL text";
  std::string text((std::istreambuf_iterator<char>(gpl)), {});
  // Misspellings put in.
  for (auto [from, to] : {std::pair{"software", "sofware"}, {"License", "Lisence"}, {"program", "progam"}}) {
    for (size_t at = 0, n = 0; (at = text.find(from, at)) != std::string::npos && n < 5; at += 7, ++n)
      text.replace(at, std::strlen(from), to);
  }
  load(text);
  const std::string file = path("text.txt");
  std::ofstream(file) << wpGetRawText(wp, wp->beads, wp->flowStart + 1, wp->flowEnd - 1);
  std::istringstream listed(CommandOutput("hunspell -l -d en_US " + file));
  std::vector<std::string> expected;
  for (std::string w; std::getline(listed, w);) expected.push_back(w);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(misspelled(flow()), expected);
}

// A word begun before the range is not reported; one begun inside and ended
// after it is; a paragraph marked not to be checked is passed over.
TEST_F(Spell, RangeEdgesAndUncheckedParagraphs) {
  load("Thiss is wrongg\nfine text\nbadd words\n");
  const int first = wp->flowStart + 1;
  EXPECT_EQ(misspelled({{first, 2}, {first, 13}}), (std::vector<std::string>{"wrongg"}));
  EXPECT_EQ(misspelled({{first, 9}, {first, 11}}), (std::vector<std::string>{"wrongg"}));
  const int badPara = EdSearchForBeadType(wp, first + 4, ED_PARAGRAPH);
  auto* p = static_cast<EdParagraphBead*>(edCopyBead(wp, wp->beads[badPara]));
  p->attrs->para.v.paraFlags |= WP_PF_NOSPELL;
  p->attrs->para.paraMask |= WP_PM_NOSPELL;
  edReplaceBead(wp, badPara, p);
  EXPECT_EQ(misspelled(flow()), (std::vector<std::string>{"Thiss", "wrongg"}));
}

}  // namespace
