// Autospell in a window: the red marks lie exactly under the words hunspell finds
// misspelled in the shown text, a word split by a bold change is reported once
// with marks on both parts, and switching autospell off takes the marks away.
#include "screenfixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <sstream>

#include "dsautospell.h"
#include "dscoords.h"
#include "dsfit.h"

namespace {

bool red(Rgb c) { return c.r > 200 && c.g < 80 && c.b < 80; }

struct Mark {
  FmGob* gob;
  int first, last;
};

}  // namespace

class AutospellTest : public ScreenTest {
 protected:
  std::vector<Mark> marks() {
    std::vector<Mark> out;
    EachCachedGob(wp, [&](FmGob& g) {
      for (int i = 0; i < g.numMisspells; ++i) out.push_back({&g, g.misspells[2 * i], g.misspells[2 * i + 1]});
      return false;
    });
    return out;
  }
  // The marked words: a mark that ends its gob joins one that starts the next.
  std::vector<std::string> markedWords() {
    std::vector<std::string> words;
    bool open = false;
    for (const Mark& m : marks()) {
      const std::string piece = std::string(m.gob->text).substr(size_t(m.first), size_t(m.last - m.first + 1));
      if (open && m.first == 0) words.back() += piece;
      else words.push_back(piece);
      open = m.last == int(std::strlen(m.gob->text)) - 1;
    }
    return words;
  }
  // The columns of the window that hold red pixels.
  static std::set<int> redColumns(const Picture& p) {
    std::set<int> out;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (red(p.at(x, y))) out.insert(x);
    return out;
  }
};

TEST_F(AutospellTest, MarksLieUnderTheWordsHunspellLists) {
  const std::string plain = "Thiss line has a wrod and a misspelledd word.";
  readFlow("<text \"Thiss line has a wrod and a misspe\">\n<text \"lledd\" bold>\n<text \" word.\">\n<para \"Normal\">\n",
           "", kLetter);
  show();
  ds().autospell = true;
  DsSpellcheckNeeded(wp);
  const Picture shown = grab();
  std::vector<std::string> expected;
  std::istringstream listed(run("echo '" + plain + "' | hunspell -l -d en_US"));
  for (std::string w; listed >> w;) expected.push_back(w);
  ASSERT_EQ(expected.size(), 3u);
  EXPECT_EQ(markedWords(), expected);
  // The split word has marks on both of its gobs.
  EXPECT_EQ(marks().size(), 4u);
  // Red exactly under the marked characters.
  std::set<int> under;
  for (const Mark& m : marks()) {
    int x, y;
    DsScreenPosOfGob(wp, m.gob, &x, &y);
    const int x0 = x + DsGobCharsWidth(wp, m.gob, 0, m.first), w = DsGobCharsWidth(wp, m.gob, m.first, m.last - m.first + 1);
    for (int c = x0; c < x0 + w; ++c) under.insert(c);
  }
  EXPECT_EQ(redColumns(shown), under);

  ds().autospell = false;
  const Picture off = redraw();
  EXPECT_TRUE(marks().empty());
  EXPECT_TRUE(redColumns(off).empty());
}

TEST_F(AutospellTest, TheCounterWrapsToOne) {
  readFlow(para("word"), "", kLetter);
  show();
  ds().spellCounter = 2147483647;
  EXPECT_EQ(DsBumpSpellcheckCounter(wp), 2147483647);
  EXPECT_EQ(ds().spellCounter, 1);
}

// Without the mark's picture the words are still found, and nothing is painted.
TEST_F(AutospellTest, WithoutTheMarkPictureNothingIsPainted) {
  readFlow(para("A wrod here."), "", kLetter);
  show();
  char* suite = RuveCorvexDir;
  const std::string empty = ::testing::TempDir() + "nomark_" + std::to_string(getpid());
  mkdir(empty.c_str(), 0700);
  RuveCorvexDir = const_cast<char*>(empty.c_str());
  ds().autospell = true;
  DsSpellcheckNeeded(wp);
  const Picture shown = grab();
  RuveCorvexDir = suite;
  rmdir(empty.c_str());
  EXPECT_EQ(markedWords(), std::vector<std::string>{"wrod"});
  EXPECT_TRUE(redColumns(shown).empty());
}
