// The line formatter on documents read from their text: breaks, pilcrows, tabs,
// justification, spacing, borders and change bars.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dsfonts.h"
#include "fmline.h"
#include "fmtabs.h"
#include "fmutils.h"
#include "layoutfixture.h"
#include "wpbead.h"

namespace {

const char* kCourier = "face:\"Courier\" size:12";  // 100 mils a character

int countKind(const FmLine& l, int kind) {
  int n = 0;
  for (int g = 0; g < l.numGobs; ++g) n += l.gobs[g].kind == kind;
  return n;
}

const FmGob* findKind(const FmLine& l, int kind) {
  for (int g = 0; g < l.numGobs; ++g)
    if (l.gobs[g].kind == kind) return &l.gobs[g];
  return nullptr;
}

}  // namespace

// Tabs and newlines are written as their escapes in a file; the tests put them in
// place of a marker character after reading.
void LayoutTest::tabsFor(char marker, char c) {
  for (int i = 1; i < wp->numBeads; ++i)
    if (wp->beads[i]->beadClass == ED_TEXT)
      for (char* t = EdBeadText(static_cast<EdTextBead*>(wp->beads[i])); *t; ++t)
        if (*t == marker) *t = c;
}

TEST_F(LayoutTest, AnEmptyParagraphIsOnePilcrowAcrossTheLine) {
  readFlow("<para \"Normal\">\n");
  int st = 0;
  FmURect* u = layOut(6500, 100000000, &st);
  EXPECT_EQ(st, FM_DOC_END);
  ASSERT_EQ(u->numLines, 1);
  ASSERT_EQ(u->lines[0].numGobs, 1);
  EXPECT_EQ(u->lines[0].gobs[0].kind, FM_PILCRO);
  EXPECT_EQ(u->lines[0].gobs[0].width, 6500);
  EXPECT_GT(u->lines[0].height, 0);
}

TEST_F(LayoutTest, CourierBreaksAtTheLastSpaceThatFits) {
  // 20 words of 4 letters and a space: 13 fit 6500 mils exactly, the spaces after
  // the break stay on the line.
  std::string words;
  for (int i = 0; i < 20; ++i) words += "abcd ";
  words.pop_back();
  readFlow(para(words, kCourier));
  FmURect* u = layOut(6500);
  const auto texts = lineTexts(u);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].size(), 65u);
  EXPECT_EQ(texts[0].back(), ' ');
  EXPECT_EQ(u->lines[0].status, FM_MORE);
  EXPECT_EQ(u->lines[1].start.offset, 65);
  EXPECT_EQ(u->lines[1].status, FM_DOC_END);
  EXPECT_EQ(countKind(u->lines[1], FM_PILCRO), 1);
  for (int i = 0; i < u->numLines; ++i) {
    int right = 0;
    for (int g = 0; g < u->lines[i].numGobs; ++g)
      if (u->lines[i].gobs[g].kind == FM_TEXT) right = u->lines[i].gobs[g].x + u->lines[i].gobs[g].width;
    EXPECT_LE(right, u->x + u->width);
  }
}

TEST_F(LayoutTest, ALongWordAloneBreaksWhereItFits) {
  // No spaces and no hyphenation in the set: the word breaks with a hyphen added.
  readFlow(para(std::string(90, 'x'), std::string(kCourier) + " no-hyphenate"));
  FmURect* u = layOut(6500);
  const auto texts = lineTexts(u);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], std::string(64, 'x') + "-");
  EXPECT_EQ(FmLineHasHyphenation(wp, &u->lines[0]), 1);
  EXPECT_EQ(texts[1], std::string(26, 'x'));
}

TEST_F(LayoutTest, HyphenationBreaksAtAPatternPointOutsideTheParagraphsZone) {
  // "representative" (re-p-re-sen-ta-tive) cannot fit after the first words. The
  // paragraph's hyphenation zone (750 mils by default) keeps a word whole when the
  // gap the plain break leaves is no wider.
  struct Case {
    const char* text;
    const char *first, *second;
  } cases[] = {
      // A gap of 10 characters (1000 mils): "represen" and the hyphen fill 64 of
      // the 65; "representa-" would not fit.
      {"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk representative",
       "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk represen-", "tative"},
      // A gap of 5 characters (500 mils) lies inside the zone: no hyphen.
      {"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll representative",
       "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll ", "representative"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    readFlow(para(c.text, kCourier));
    FmURect* u = layOut(6500);
    const auto texts = lineTexts(u);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], c.first);
    EXPECT_EQ(texts[1], c.second);
  }
}

TEST_F(LayoutTest, EachParagraphOfAUrectHyphenatesByItsOwnZone) {
  // The 500-mil gap lies outside a 400-mil zone and inside the default 750: in one
  // urect the paragraphs alternate, each hyphenating as its own zone tells.
  const std::string text = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll representative";
  auto zoned = [&](const char* zone) {
    return "<text \"" + text + "\" " + kCourier + ">\n<para \"Normal\" " + zone + ">\n";
  };
  readFlow(zoned("hyphZone:400") + zoned("") + zoned("hyphZone:400") + zoned(""));
  FmURect* u = layOut(6500);
  const auto texts = lineTexts(u);
  ASSERT_EQ(texts.size(), 8u);
  for (int p = 0; p < 4; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(texts[size_t(2 * p)].back(), p % 2 ? ' ' : '-');
  }
}

TEST_F(LayoutTest, TabsGoToTheNextDefaultStop) {
  // A tab at 500 goes to 1000; one at 0 goes to 500.
  readFlow(para("abcde~x", kCourier) + para("~y", kCourier));
  tabsFor('~');
  FmURect* u = layOut(6500);
  ASSERT_EQ(u->numLines, 2);
  const FmGob* t1 = findKind(u->lines[0], FM_LEFT_TAB);
  ASSERT_NE(t1, nullptr);
  EXPECT_EQ(t1->x - u->lines[0].x, 500);
  EXPECT_EQ(t1->width, 500);
  const FmGob* t2 = findKind(u->lines[1], FM_LEFT_TAB);
  ASSERT_NE(t2, nullptr);
  EXPECT_EQ(t2->width, 500);
}

TEST_F(LayoutTest, RightCentreAndDecimalTabs) {
  // A right tab followed by text wider than its distance gets width 0.
  FmLine* l = firstLineOf(para("ab", kCourier), 6500);
  FmGob* tab = FmInsertGobs(wp, l, 0, 3);
  tab[0].kind = FM_RIGHT_TAB;
  tab[0].width = 300;
  tab[1].kind = FM_TEXT;
  tab[1].width = 500;
  FmAdjustTabSpace(wp, l, nullptr, 0, 500, 6000);
  EXPECT_EQ(l->gobs[0].width, 0);
  // Decimal: the text before the full stop ends at the stop.
  l->gobs[0].kind = FM_DECIMAL_TAB;
  l->gobs[0].width = 1000;
  l->gobs[0].tabStop = static_cast<WpTabStop*>(FmAlloc(wp, sizeof(WpTabStop)));
  l->gobs[0].tabStop->decimalChar = '.';
  l->gobs[1].text = FmStrdup(wp, "12.50");
  l->gobs[1].attrDex = l->gobs[3].attrDex;  // Courier 12
  l->gobs[1].x = 0;
  FmAdjustTabSpace(wp, l, &l->gobs[2], 0, 500, 6000);
  EXPECT_EQ(l->gobs[0].width, 800);
  EXPECT_EQ(l->gobs[1].x, 800);
}

TEST_F(LayoutTest, FullJustificationSharesTheSlackAmongSpaces) {
  FmLine* l = firstLineOf(para("ab", kCourier), 6500);
  FmDestroyGobs(wp, l, 0, l->numGobs);
  FmGob* g = FmInsertGobs(wp, l, 0, 1);
  g->kind = FM_TEXT;
  g->text = FmStrdup(wp, "aa bb  cc");
  g->attrDex = 1;
  g->width = 900;
  g->start = {1, 0};
  g->end = {1, 9};
  WpParaAttrs pa{};
  pa.paraFlags = 3 << 3;  // full
  FmJustifyGobs(wp, l, &pa, 7);
  ASSERT_EQ(l->numGobs, 3);
  EXPECT_STREQ(l->gobs[0].text, "aa ");
  EXPECT_STREQ(l->gobs[1].text, "bb  ");
  EXPECT_STREQ(l->gobs[2].text, "cc");
  EXPECT_EQ(l->gobs[1].x - (l->gobs[0].x + 300), 4);  // the first run widened by 4
  EXPECT_EQ(l->gobs[2].x - (l->gobs[1].x + 400), 3);  // the second by 3
  EXPECT_EQ(l->gobs[1].start.offset, 3);
}

TEST_F(LayoutTest, FullJustificationPiecesKeepTheirTexts) {
  FmLine* l = firstLineOf(para("ab", kCourier), 6500);
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  };
  const std::vector<Case> cases = {
      {"aa bb  cc", {"aa ", "bb  ", "cc"}},
      {" aa", {" ", "aa"}},
      {"aa  ", {"aa  "}},
      {"a b c d e ", {"a ", "b ", "c ", "d ", "e "}},
      // Texts of sixteen characters and more: words starting at the edges of the
      // sixteens they are looked at in, the last of which overlaps the one before.
      {"abcdefghijklmn opqrs", {"abcdefghijklmn ", "opqrs"}},
      {"abcdefghijklmno pqrstuvwxyzabcdef gh", {"abcdefghijklmno ", "pqrstuvwxyzabcdef ", "gh"}},
      {"a234567890123456789012345678901 b", {"a234567890123456789012345678901 ", "b"}},
      {"   abcdefghijklmnopq", {"   ", "abcdefghijklmnopq"}},
      {"abcdefghijklmnopqrstuvwxyz      ", {"abcdefghijklmnopqrstuvwxyz      "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FmDestroyGobs(wp, l, 0, l->numGobs);
    // Two text gobs side by side: both split in one pass.
    for (int k = 0; k < 2; ++k) {
      FmGob* g = FmInsertGobs(wp, l, k, 1);
      g->kind = FM_TEXT;
      g->text = FmStrdup(wp, c.text);
      g->attrDex = 1;
      g->width = FmWidthOfString(wp, c.text, int(std::strlen(c.text)), 1);
      g->start = {1, 0};
      g->end = {1, int(std::strlen(c.text))};
    }
    l->gobs[1].x = l->gobs[0].width;
    WpParaAttrs pa{};
    pa.paraFlags = 3 << 3;  // full
    FmJustifyGobs(wp, l, &pa, 100);
    std::vector<std::string> expected = c.pieces;
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    auto texts = [](const FmLine* line) {
      std::vector<std::string> out;
      for (int i = 0; i < line->numGobs; ++i) out.emplace_back(line->gobs[i].text);
      return out;
    };
    ASSERT_EQ(texts(l), expected);
    // A copy of the line owns its texts: the original cleaned, the copy reads on.
    FmLine copy{};
    FmCopyLine(wp, l, &copy);
    FmDestroyGobs(wp, l, 0, l->numGobs);
    EXPECT_EQ(texts(&copy), expected);
    // A piece split again gets a block of its own.
    FmSplitTrailingSpacesFromGob(wp, &copy.gobs[copy.numGobs - 1]);
    FmSplitGobAtSpace(wp, &copy, 0);
    FmCleanLine(wp, &copy);
  }
}

TEST_F(LayoutTest, FullJustificationPassesByTrailingSpaces) {
  // Gobs laid side by side in Courier 12 (100 mils a character); a null text is a
  // right border 50 wide. The trailing spaces, over one gob or more, neither widen
  // nor take a share, and a line's first gob of spaces alone is never passed by.
  FmLine* l = firstLineOf(para("ab", kCourier), 6500);
  struct Piece {
    const char* text;
    int x, width;
  };
  struct Case {
    std::vector<const char*> gobs;
    int slack;
    std::vector<Piece> pieces;
  };
  const std::vector<Case> cases = {
      {{"a b ", "c"}, 7, {{"a ", 0, 204}, {"b ", 204, 203}, {"c", 407, 100}}},
      {{"aa bb"}, 10, {{"aa ", 0, 310}, {"bb", 310, 200}}},
      {{"aa bb ", "  "}, 10, {{"aa ", 0, 610}, {"bb ", 610, 300}, {"  ", 910, 200}}},
      {{"a b ", nullptr}, 10, {{"a ", 0, 310}, {"b ", 310, 200}, {nullptr, 400, 50}}},
      {{"  ", "  "}, 11, {{"  ", 0, 206}, {"  ", 206, 200}}},
      {{"aa "}, 10, {{"aa ", 0, 300}}},
      {{"aa ", "  "}, 10, {{"aa ", 0, 300}, {"  ", 300, 200}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gobs[0]) + "|" + (c.gobs.size() > 1 && c.gobs[1] ? c.gobs[1] : ""));
    FmDestroyGobs(wp, l, 0, l->numGobs);
    int x = 0;
    for (const char* text : c.gobs) {
      FmGob* g = FmInsertGobs(wp, l, l->numGobs, 1);
      g->x = x;
      if (!text) {
        g->kind = FM_RIGHT_BRDR;
        g->width = 50;
        continue;
      }
      const int n = int(std::strlen(text));
      g->kind = FM_TEXT;
      g->text = FmStrdup(wp, text);
      g->attrDex = 1;
      g->width = FmWidthOfString(wp, text, n, 1);
      g->start = {1, 0};
      g->end = {1, n};
      x += g->width;
    }
    WpParaAttrs pa{};
    pa.paraFlags = 3 << 3;  // full
    FmJustifyGobs(wp, l, &pa, c.slack);
    ASSERT_EQ(l->numGobs, int(c.pieces.size()));
    for (int i = 0; i < l->numGobs; ++i) {
      const FmGob& g = l->gobs[i];
      EXPECT_EQ(g.text ? std::string(g.text) : "", c.pieces[i].text ? c.pieces[i].text : "") << i;
      EXPECT_EQ(g.x, c.pieces[i].x) << i;
      EXPECT_EQ(g.width, c.pieces[i].width) << i;
      EXPECT_EQ(g.gobFlags & FM_GOB_STRETCHABLE, 0) << i;
    }
  }
}

TEST_F(LayoutTest, FullJustificationSparesTheLastLine) {
  std::string words;
  for (int i = 0; i < 16; ++i) words += "abc ";
  readFlow("<text \"" + words + "end\" face:\"Courier\" size:12>\n<para \"Normal\" justifyFull>\n");
  FmURect* u = layOut(6500);
  ASSERT_EQ(u->numLines, 2);
  // The first line (16 words, 64 characters) reaches the right edge.
  const FmLine& first = u->lines[0];
  const FmGob& last = first.gobs[first.numGobs - 1];
  std::string t = last.text;
  EXPECT_EQ(t, "abc ");
  // Its letters end at the right edge: the slack and the trailing space went to the
  // 15 inner spaces.
  EXPECT_EQ(last.x + 300, u->x + 6500);
  // The last line holds the pilcrow: not justified, its gobs stay packed.
  const FmLine& second = u->lines[1];
  ASSERT_NE(findKind(second, FM_PILCRO), nullptr);
  EXPECT_EQ(second.gobs[0].x, u->x);
  EXPECT_EQ(std::string(second.gobs[0].text), "end");
  EXPECT_EQ(findKind(second, FM_PILCRO)->x + findKind(second, FM_PILCRO)->width, u->x + u->width);
}

TEST_F(LayoutTest, TheLeftAlignedPilcrowReachesTheEdge) {
  readFlow(para("abc", kCourier));
  FmURect* u = layOut(6500);
  const FmGob* pil = findKind(u->lines[0], FM_PILCRO);
  ASSERT_NE(pil, nullptr);
  EXPECT_EQ(pil->x + pil->width, u->x + u->width);
}

TEST_F(LayoutTest, LineHeightsBySpacingMode) {
  struct Case {
    const char* spacing;
    int expected;  // with A + D of Courier 12 as base
  } cases[] = {
      {"lineSpacingMode2:4 lineSpacingCountHeight:400", -1},  // at least 400: the larger of 400 and A + D
      {"lineSpacingMode2:5 lineSpacingCountHeight:250", 250},
      {"lineSpacingMode2:6 lineSpacingCountHeight:2000", -2},  // double
  };
  int single = 0;
  {
    readFlow(para("abc", kCourier));
    single = layOut(6500)->lines[0].height;
    WpCleanDocStruct(wp);
  }
  ASSERT_GT(single, 0);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.spacing);
    readFlow("<text \"abc\" face:\"Courier\" size:12>\n<para \"Normal\" " + std::string(k.spacing) + ">\n");
    const int h = layOut(6500)->lines[0].height;
    if (k.expected == -1) EXPECT_EQ(h, std::max(400, single));
    else if (k.expected == -2) EXPECT_EQ(h, 2 * single);
    else EXPECT_EQ(h, k.expected);
    WpCleanDocStruct(wp);
  }
}

TEST_F(LayoutTest, AFrameBeforeAParagraphIsQueuedAndAnchored) {
  readFlow("<text \"framed\">\n<para \"Normal\" xpos:2000 ypos:3000 width:1500>\n" + para("body", kCourier));
  FmURect* u = layOut(6500);
  ASSERT_EQ(u->numLines, 1);
  const FmLine& l = u->lines[0];
  const FmGob* anchor = findKind(l, FM_FRAME_ANCH);
  ASSERT_NE(anchor, nullptr);
  EXPECT_EQ(anchor->x + anchor->width, l.x);  // just left of the text
  EXPECT_EQ(anchor->width, (14 * 1000 + 95) / 96);
  EXPECT_EQ(anchor->start.bead, wp->flowStart + 1);
  ASSERT_EQ(wp->numWorkItems, 1);
  EXPECT_EQ(wp->workItems[0].kind, 1);
  EXPECT_EQ(wp->workItems[0].bead, wp->flowStart + 2);
  EXPECT_EQ(std::string(lineTexts(u)[0]), "body");
  EXPECT_TRUE(l.flags & FM_LINE_QUEUED);
}

// Right alignment puts the text's end at the edge and the pilcrow, at its least
// width, beyond it; centred text leaves the pilcrow the half of the room after it.
TEST_F(LayoutTest, AlignedLinesAndTheirPilcrows) {
  struct Case {
    const char* align;
    int textX;  // where "abc" (300 mils) starts, from the urect's left edge
    int pilcrowWidth;
  } cases[] = {
      {"justifyRight", 6500 - 300, 111},
      {"justifyCenter", (6500 - 300) / 2, (6500 - 300) / 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.align);
    readFlow("<text \"abc\" face:\"Courier\" size:12>\n<para \"Normal\" " + std::string(k.align) + ">\n");
    FmURect* u = layOut(6500);
    const FmLine& l = u->lines[0];
    EXPECT_EQ(l.gobs[0].x - u->x, k.textX);
    const FmGob* pil = findKind(l, FM_PILCRO);
    ASSERT_NE(pil, nullptr);
    EXPECT_EQ(pil->width, k.pilcrowWidth);
    EXPECT_EQ(pil->x, l.gobs[0].x + 300);
    WpCleanDocStruct(wp);
  }
}

// Paragraphs of alike records share their resolved attributes during a layout:
// each first line still stands at its own paragraph's indent when more kinds of
// paragraph follow one another than are kept, and when two differ only in style.
TEST_F(LayoutTest, EachParagraphStandsAtItsOwnIndentAmongManyKinds) {
  const int indents[] = {0, 100, 200, 300, 400, 500};
  std::string flow;
  std::vector<int> expected;
  for (int round = 0; round < 2; ++round) {
    for (int indent : indents) {
      flow += "<text \"x\" " + std::string(kCourier) + ">\n<para \"Normal\" firstIndent:" + std::to_string(indent) + ">\n";
      expected.push_back(indent);
    }
    flow += "<text \"x\" " + std::string(kCourier) + ">\n<para \"Wide\">\n";
    expected.push_back(1000);
    flow += "<text \"x\" " + std::string(kCourier) + ">\n<para \"Normal\">\n";
    expected.push_back(0);
  }
  readFlow(flow, "<style \"Wide\" parent \"Normal\" firstIndent:1000 >\n");
  const FmURect* u = layOut(5000);
  ASSERT_EQ(u->numLines, int(expected.size()));
  for (int i = 0; i < u->numLines; ++i) {
    SCOPED_TRACE(i);
    ASSERT_GT(u->lines[i].numGobs, 0);
    EXPECT_EQ(u->lines[i].gobs[0].x - u->x, expected[size_t(i)]);
  }
}

// A change bar goes in the margin of every line of a changed justified paragraph,
// and leaves the line's text where it stands without it: tabs, the pieces the
// slack is shared among, and the pilcrow of the last line.
TEST_F(LayoutTest, ChangeBarsOnJustifiedLinesMoveNothing) {
  std::string text = "a~b";
  for (int i = 0; i < 40; ++i) text += " w" + std::to_string(i) + (i % 9 == 4 ? "~t" : "");
  auto layout = [&](int state, int* bars) {
    TearDown();
    SetUp();
    readFlow("<text \"" + text + "\" " + kCourier + ">\n<para \"Normal\" justifyFull>\n");
    tabsFor('~');
    for (int b = wp->flowStart; b < wp->flowEnd; ++b)
      if (WpClassOf(wp, b) == ED_TEXT) wp->beads[b]->flags |= uint16_t(state << ED_CHANGE_SHIFT);
    const FmURect* u = layOut(6500);
    std::vector<std::string> out;
    *bars = 0;
    for (int i = 0; i < u->numLines; ++i) {
      std::string s;
      for (int g = 0; g < u->lines[i].numGobs; ++g) {
        const FmGob& gob = u->lines[i].gobs[g];
        if (gob.kind == FM_CHNG_ADD) {
          ++*bars;
          continue;
        }
        s += std::to_string(gob.kind) + "@" + std::to_string(gob.x) + "+" + std::to_string(gob.width) + ":" +
             (gob.text ? gob.text : "") + " ";
      }
      out.push_back(s);
    }
    return out;
  };
  int bars = 0;
  const std::vector<std::string> plain = layout(0, &bars);
  ASSERT_GE(plain.size(), 3u);
  EXPECT_EQ(bars, 0);
  EXPECT_EQ(layout(1, &bars), plain);
  EXPECT_EQ(bars, int(plain.size()));
}
