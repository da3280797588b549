// Font metrics for layout: the font table, widths against ghostscript's reading of
// the same URW fonts, characters that fit a width, and fitting text with hyphenation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "../../../sdk/tests/commandoutput.h"
#include "dsfonts.h"
#include "fmutils.h"
#include "fontlayer.h"
#include "layoutfixture.h"
#include "kvfontsetup.h"
#include "kvtext.h"
#include "lingu.h"
#include "wpbead.h"
#include "wpread.h"
#include "wptext.h"

namespace {

WpTextAttrs attrsOf(WPX* wp, const char* face, int size, uint16_t flags = 0) {
  WpTextAttrs a{};
  a.face = DsGetFontNamePtr(wp, face);
  a.size = int16_t(size);
  a.textFlags = flags;
  return a;
}

}  // namespace

TEST_F(LayoutTest, TheTableIgnoresItsOwnMarkAndTheTag) {
  WpTextAttrs a = attrsOf(wp, "Times", 12);
  const int dex = WpFindAttsInTable(wp, &a);
  EXPECT_EQ(dex, 1);
  WpTextAttrs b = a;
  b.textFlags |= WP_TF_INTABLE;
  b.tag = "link";
  EXPECT_EQ(WpFindAttsInTable(wp, &b), dex);
  b.textFlags |= WP_TF_BOLD;
  EXPECT_EQ(WpFindAttsInTable(wp, &b), 2);
  EXPECT_TRUE(FmAttrsOfDex(wp, 2)->textFlags & WP_TF_INTABLE);
}

TEST_F(LayoutTest, WidthsMatchGhostscriptOnTheSameFonts) {
  struct Face {
    const char* face;
    uint16_t flags;
    const char* ps;
  } faces[] = {
      {"Times", 0, "Times-Roman"},         {"Times", WP_TF_BOLD, "Times-Bold"},
      {"Times", WP_TF_ITALIC, "Times-Italic"}, {"Helvetica", 0, "Helvetica"},
      {"Helvetica", WP_TF_BOLD, "Helvetica-Bold"}, {"Helvetica", WP_TF_ITALIC, "Helvetica-Oblique"},
      {"Courier", 0, "Courier"},            {"Courier", WP_TF_BOLD, "Courier-Bold"},
      {"Courier", WP_TF_ITALIC, "Courier-Oblique"},
  };
  const std::string text = "The quick brown fox, jumping (WAVY) over 1,234 lazy dogs!";
  for (const Face& f : faces)
    for (int size : {10, 12}) {
      SCOPED_TRACE(std::string(f.ps) + " " + std::to_string(size));
      WpTextAttrs a = attrsOf(wp, f.face, size, f.flags);
      const int dex = WpFindAttsInTable(wp, &a);
      const int ours = FmWidthOfString(wp, text.c_str(), int(text.size()), dex);
      const std::string gs = CommandOutput("gs -q -dNODISPLAY -dNOSAFER -c '/" + std::string(f.ps) + " findfont " +
                                           std::to_string(size) + " scalefont setfont (" + text +
                                           ") stringwidth pop == quit'");
      ASSERT_FALSE(gs.empty());
      const double mils = std::atof(gs.c_str()) * 1000 / 72;
      EXPECT_NEAR(ours, mils, double(text.size()));
      int ascent = 0;
      EXPECT_GT(FmFontHeight(wp, &a, dex, &ascent), ascent);
      EXPECT_GT(ascent, 0);
    }
}

TEST_F(LayoutTest, ThreeHundredDpiUnitsBecomeMils) {
  wp->emulate21 = true;
  WpTextAttrs a = attrsOf(wp, "Courier", 12);
  const int dex = WpFindAttsInTable(wp, &a);
  TargetFontMetrics* m = DsTargetMetricsFromDex(wp, dex);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->resolution, 300);
  // A Courier character at 12 points is 30 units of 1/300 inch: 100 mils.
  EXPECT_EQ(FmWidthOfString(wp, "m", 1, dex), (30 * 10 + 2) / 3);
  EXPECT_EQ(WpIs21BaseSet(wp, "Courier", 12), 1);
  EXPECT_EQ(WpIs21BaseSet(wp, "Courier", 11), 0);
  EXPECT_EQ(WpIs21BaseSet(wp, "Arial", 12), 0);
}

TEST_F(LayoutTest, CharactersThatFitAndTheirBreak) {
  WpTextAttrs a = attrsOf(wp, "Courier", 12, WP_TF_HYPHENATE);
  const int dex = WpFindAttsInTable(wp, &a);  // every character 100 mils wide
  struct Case {
    const char* text;
    int width, fit, breakCount, breakWidth;
  } cases[] = {
      {"abc def", 450, 4, 3, 300},        // stops in the word after the space
      {"abc def", 700, 7, 7, 700},        // all of it; the last character is a break
      {"ab-cdef", 450, 4, 3, 300},        // a hyphen breaks when the set hyphenates
      {"abc   def", 450, 4, 3, 300},      // the break is at the first space of a run
      {"abc   def", 550, 5, 3, 300},      // also when the run itself does not fit
      {"  ab", 150, 1, 0, 0},             // a run the text starts with breaks at 0
      {"abcdefg", 450, 4, 0, 0},          // no break before the character that does not fit
      {"abc-def", 350, 3, 0, 0},          // a hyphen that does not fit breaks nothing
      {"a-b cd-ef", 750, 7, 7, 700},      // the last hyphen that fits, after a space
      {"", 450, 0, 0, 0},
      // Longer texts, counted in blocks of characters of the face's one width,
      // with a character of another kind before the end, at the end and past it.
      {"abcdefghij klmnopqrstuvwxyz", 1850, 18, 10, 1000},
      {"abcdefghij kl\xe9nopqrstuvwxyz", 1850, 18, 10, 1000},
      {"abcdefghij klmnopq\xe9stuvwxyz", 1850, 18, 10, 1000},
      {"abcdefghij klmnopqrstuv\x01xyz", 1850, 18, 10, 1000},
      {"abcdefghijklmnopqrst", 2000, 20, 20, 2000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    int count = -1, width = -1;
    EXPECT_EQ(FmHowManyCharsFitWidth(wp, k.text, int(std::strlen(k.text)), k.width, dex, &count, &width), k.fit);
    EXPECT_EQ(count, k.breakCount);
    EXPECT_EQ(width, k.breakWidth);
  }
}

// The layout's word test takes a word ending at a text bead's edge as ending there
// when the neighbouring text bead has a blank at that edge; at every character it
// answers as the editor's own word boundaries do.
TEST_F(LayoutTest, WordsAtABeadsEdgeAreTheEditorsWords) {
  const char* const splits[][2] = {
      {"alpha beta ", "gamma delta"},  // the blank before the edge
      {"alpha beta", " gamma delta"},  // the blank after it
      {"alpha be", "ta gamma"},        // a word across the edge
      {"alpha", "  "},                 // a bead of blanks only
      {" ", "beta"},
  };
  for (const auto& split : splits) {
    SCOPED_TRACE(std::string(split[0]) + "|" + split[1]);
    readFlow("<text \"" + std::string(split[0]) + "\">\n<text \"" + split[1] + "\" bold>\n<para \"Normal\">\n");
    for (int b = wp->flowStart + 1; b < wp->flowEnd; ++b) {
      if (WpClassOf(wp, b) != ED_TEXT) continue;
      const int n = int(std::strlen(EdBeadText(WpBead<EdTextBead>(wp, b))));
      for (int o = 0; o < n; ++o) {
        SCOPED_TRACE(std::to_string(b) + "," + std::to_string(o));
        WpRange ours{{b, o}, {}}, editors{{b, o}, {}};
        FmWordBoundaries(wp, &ours);
        WpGetWordBoundaries(wp, &editors, 0);
        EXPECT_EQ(ours.start.bead, editors.start.bead);
        EXPECT_EQ(ours.start.offset, editors.start.offset);
        EXPECT_EQ(ours.end.bead, editors.end.bead);
        EXPECT_EQ(ours.end.offset, editors.end.offset);
      }
    }
  }
}

// Word separators are the blanks and the punctuation; the macro editor keeps '@',
// '#' and '$' inside its words, and no letter, digit, high character or the end
// of a text separates.
TEST_F(LayoutTest, WordSeparators) {
  for (int c : {' ', '\t', '\n', '.', ',', '!', '?', '"', '\'', '`', '<', '/', '\\', ':', ';', '%', '^', '&', '*',
                '(', ')', '[', ']', '{', '}', '-', '=', '+'}) {
    SCOPED_TRACE(c);
    EXPECT_TRUE(FmIsWordSeparator(wp, c));
  }
  for (int c : std::initializer_list<int>{0, 'a', 'Z', '0', '_', '>', '~', '|', 0xE9, 0xFF, 256 + 'a'}) {
    SCOPED_TRACE(c);
    EXPECT_FALSE(FmIsWordSeparator(wp, c));
  }
  for (int c : {'@', '#', '$'}) {
    SCOPED_TRACE(c);
    wp->macroEditor = false;
    EXPECT_TRUE(FmIsWordSeparator(wp, c));
    wp->macroEditor = true;
    EXPECT_FALSE(FmIsWordSeparator(wp, c));
  }
  wp->macroEditor = false;
}

TEST(Hyphenation, PointsEqualPyphenOnTheSamePatterns) {
  const char* words[] = {"hyphenation", "representative", "international", "communication", "extraordinary",
                         "responsibility", "characteristically", "misunderstanding"};
  for (const char* w : words) {
    int n = 0;
    unsigned char* points = nullptr;
    ASSERT_EQ(SpHyphenateWord(w, 1, nullptr, 1, 2, &n, &points), 0) << w;
    std::string ours;
    for (size_t i = 0; i < std::strlen(w); ++i) {
      ours += w[i];
      if (pub_sahypref(points[i]) == 4) ours += '-';
      EXPECT_EQ(pub_sahyspcl(points[i]), 0);
    }
    const std::string theirs = CommandOutput(
        std::string("/usr/bin/python3 -c \"import pyphen; print(pyphen.Pyphen(filename='") +
        SpHyphenPatternFile(1) + "', left=2, right=3).inserted('" + w + "'), end='')\"");
    EXPECT_EQ(ours, theirs) << w;
  }
  int n = 0;
  unsigned char* points = nullptr;
  EXPECT_NE(SpHyphenateWord("Wort", 7, nullptr, 1, 2, &n, &points), 0);  // no patterns for it
}

class FitTest : public LayoutTest {
protected:
  // Fits the text of the flow's first text bead into width as a word alone on its line.
  std::pair<std::string, int> fit(const std::string& word, int width, int wordAlone = 1) {
    readFlow(para(word, "face:\"Courier\" size:12 hyphenate"));
    tabsFor('~');
    const int b = wp->flowStart + 1;
    int count = 0, hyphenated = 0;
    char* s = FmBeadTextFitWidth(wp, EdBeadText(static_cast<EdTextBead*>(wp->beads[b])), width, {b, 0}, wordAlone, 1,
                                 &count, &hyphenated);
    std::string out = s;
    FmFree(wp, s);
    WpCleanDocStruct(wp);
    return {out, hyphenated};
  }
};

TEST_F(FitTest, WhereTextBreaksInAWidth) {
  // Courier: 100 mils a character, so 1550 mils hold 15 characters, 14 with a hyphen.
  const std::string word = "representativerepresentative";  // 28 letters
  int n = 0;
  unsigned char* points = nullptr;
  ASSERT_EQ(SpHyphenateWord(word.c_str(), 1, nullptr, 1, 2, &n, &points), 0);
  int lastPoint = 0;
  for (int i = 1; i < 14; ++i)
    if (pub_sahypref(points[i - 1]) == 4) lastPoint = i;
  ASSERT_GT(lastPoint, 0);
  ASSERT_LT(lastPoint, 14);
  struct Case {
    std::string text;
    int wordAlone;
    std::string placed;
    int hyphenated;
  } cases[] = {
      {word, 1, word.substr(0, size_t(lastPoint)) + "-", 1},           // at the last pattern point that fits
      {std::string(33, 'x') + "", 1, std::string(14, 'x') + "-", 1},   // no points: broken where it fits
      {"representativerepresentativerep", 1, "", 1},                   // 31 letters still hyphenate (checked below)
      {"hyphenationhyphenationhyphenatio", 1, "", 1},                  // 32 letters
      {"hyphenationhyphenationhyphenation", 1, std::string("hyphenationhyp") + "-", 1},  // 33: never at a point
      {"abc~defghijklmnopqrst", 1, "abc", 0},                          // a tab ends the fitted text
      {"abc defghijklmnopqrstuvwxyz", 0, "abc defghi-", 1},            // not alone: hyphenated past the zone
      {"abcdefghijkl mnopqrstuvwxyz", 0, "abcdefghijkl ", 0},          // the gap is within the zone: no hyphen
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    const auto [placed, hyphenated] = fit(k.text, 1550, k.wordAlone);
    if (k.placed.empty() && k.hyphenated) {
      // A word of at most 32 letters breaks at a pattern point, before the forced place.
      ASSERT_FALSE(placed.empty());
      EXPECT_EQ(placed.back(), '-');
      EXPECT_LT(placed.size(), 15u);
      EXPECT_NE(placed, k.text.substr(0, 14) + "-");
    } else {
      EXPECT_EQ(placed, k.placed);
    }
    EXPECT_EQ(hyphenated, k.hyphenated);
  }
}

TEST_F(LayoutTest, ScreenMeasuresUnderADisplay) {
  if (!std::getenv("DISPLAY") || !KvHostFontSetup() || !Dpy) GTEST_SKIP() << "no display";
  wp->milsNum = 1000;
  wp->pixNum = 75;  // the 75-dpi screen fonts at 100 percent
  WpTextAttrs a = attrsOf(wp, "Times", 12);
  const int dex = WpFindAttsInTable(wp, &a);
  const char* text = "Screen text of some length";
  const int n = int(std::strlen(text));
  const int px = DsWidthOfString(wp, text, n, dex);
  ASSERT_GT(px, 0);
  int ascent = 0;
  EXPECT_GT(DsFontHeight(wp, dex, &ascent), ascent);
  // Screen text in mils stays near the printer width of the same text.
  EXPECT_NEAR(DsMilWidthOfWString(wp, text, n, dex), FmWidthOfString(wp, text, n, dex),
              FmWidthOfString(wp, text, n, dex) / 8.0);
  EXPECT_EQ(DsTextOffsetFromXOffset(wp, text, n, 0, dex), 0);
  EXPECT_EQ(DsTextOffsetFromXOffset(wp, text, n, px + 5, dex), n);
}
