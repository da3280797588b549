// Equation layout: symbols and their spacing, piles and their alignments, the
// template rules, measured with the Times and Symbol metrics of the font layer;
// and equations in a laid-out document.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "../../../sdk/tests/commandoutput.h"
#include "dsfonts.h"
#include "eqnfixture.h"
#include "fmdump.h"
#include "wpdump.h"
#include "wpnames.h"

namespace {

// The characters go between the quotes as they are. One statement with several characters still
// lays out as one gob per character, which is why the tests can look for "a" after writing "a=b".
std::string sym(const std::string& chars) { return "<tmpl symbol \"" + chars + "\" >\n"; }
// Used for a template's parts as well as for a whole equation; each piece ends in a line feed, so
// pieces can simply be joined.
std::string group(const std::string& inner) { return "<eqn_begin>\n" + inner + "<eqn_end>\n"; }
std::string eqn(const std::string& inner) { return group(inner); }

// The tests write an equation as text, lay it out with lay(), and look up gobs in the tree by
// their text or their code. Expected positions are computed from widthOf() and heightOf(), which
// ask the font layer for the same metrics the layout uses, so few absolute sizes are fixed here.
// The tree belongs to the equation bead and each lay() reads a new equation, so gob pointers are
// looked up again after every call.
class EqnLayout : public EqnTest {
protected:
  // Lays out an equation statement's body; the root pile.
  EqnLine* lay(const std::string& body) {
    readEquation(body);
    EqnFormatBead(wp, eb);
    return eq()->tree;
  }
  // The text is measured through an entry of the attribute table, so face, size and slant must
  // match what the layout chose: letters in the default style are italic, digits and Symbol
  // characters are not.
  int widthOf(const char* face, int size, bool italic, const char* text) {
    WpTextAttrs a{};
    a.face = WpFontName(wp, face);
    a.size = int16_t(size);
    a.textFlags = italic ? WP_TF_ITALIC : 0;
    return FmWidthOfString(wp, text, int(std::strlen(text)), WpFindAttsInTable(wp, &a));
  }
  int heightOf(const char* face, int size, int* ascent = nullptr) {
    WpTextAttrs a{};
    a.face = WpFontName(wp, face);
    a.size = int16_t(size);
    return FmFontHeight(wp, nullptr, WpFindAttsInTable(wp, &a), ascent);
  }
  // The line's gob showing the text.
  static const FmGob* gobOf(const EqnLine* l, const char* text) {
    // Only the pile's own lines are searched, not the templates' slots. Parts of a fraction or a
    // script are found all the same, because a line's gobs include those of the templates in it.
    // The whole text has to match, the first match wins, and null means that there is none.
    for (; l; l = l->next)
      for (int i = 0; i < l->numGobs; ++i)
        if (l->gobs[i].text && std::strcmp(l->gobs[i].text, text) == 0) return &l->gobs[i];
    return nullptr;
  }
  static const FmGob* gobCode(const EqnLine* l, int code, int nth = 0) {
    for (; l; l = l->next)
      for (int i = 0; i < l->numGobs; ++i)
        if (l->gobs[i].eqnCode == code && nth-- == 0) return &l->gobs[i];
    return nullptr;
  }
};

}  // namespace

TEST_F(EqnLayout, AnEmptyEquationIsTwoMarkersTheSecondAnEmptyBox) {
  EqnLine* l = lay(eqn(""));
  ASSERT_EQ(l->numGobs, 2);
  EXPECT_EQ(l->gobs[0].eqnCode, 0);
  EXPECT_EQ(l->gobs[0].width, 0);
  EXPECT_EQ(l->gobs[1].eqnCode, EQN_CODE_EMPTY);
  // The box is as wide as two spaces in Symbol at the equation's full size of 12 points, and the
  // pile takes its whole width from it, the opening marker having none.
  EXPECT_EQ(l->gobs[1].width, 2 * widthOf("Symbol", 12, false, " "));
  EXPECT_EQ(FmAttrsOfDex(wp, l->gobs[1].attrDex)->face, WpFontName(wp, "Symbol"));
  EXPECT_EQ(EqnPileWidth(wp, l), l->gobs[1].width);
  EXPECT_EQ(EqnPileNumGobs(wp, l), 2);
}

TEST_F(EqnLayout, RelationsAndOperatorsAreSpacedByTheirWidth) {
  struct Case {
    const char* op;
    int code;
    bool equalsLike;
  } cases[] = {{"=", 256 + EQN_SYM_EQUALS, true}, {"+", 256 + EQN_SYM_BINARY, false}};
  for (const Case& c : cases) {
    EqnLine* l = lay(eqn(sym(std::string("a") + c.op + "b")));
    const FmGob* a = gobOf(l, "a");
    const FmGob* op = gobOf(l, c.op);
    const FmGob* b = gobOf(l, "b");
    ASSERT_TRUE(a && op && b);
    EXPECT_EQ(op->eqnCode, c.code);
    const int w = widthOf("Symbol", 12, false, c.op);
    EXPECT_EQ(a->width, widthOf("Times", 12, true, "a"));
    // The gob's width includes the space after the sign but not the space before it. With w = 100,
    // "=" starts 50 after "a", is 150 wide and puts "b" at 200; "+" starts 25 after, is 125 wide
    // and puts "b" at 150.
    EXPECT_EQ(op->width, c.equalsLike ? w + w / 2 : w + w / 4) << c.op;
    EXPECT_EQ(op->x - (a->x + a->width), c.equalsLike ? w / 2 : w / 4) << c.op;
    EXPECT_EQ(b->x - (a->x + a->width), c.equalsLike ? 2 * w : w + w / 2) << c.op;
  }
}

TEST_F(EqnLayout, PilesAlignTheirLines) {
  const std::string brk = "<tmpl eqn_break>\n";
  struct Case {
    const char* align;
    std::string lines;
    const char* point;  // each line's text whose x is to agree, or "" for right edges
  } cases[] = {
      {"rightAlign", sym("a") + brk + sym("bbb") + brk + sym("cc"), ""},
      {"equalsAlign", sym("a=b") + brk + sym("ccc=d"), "="},
      {"decimalAlign", sym("3.5") + brk + sym("12.25"), "."},
  };
  for (const Case& c : cases) {
    EqnLine* l = lay("<eqn_begin pileAlign:" + std::string(c.align) + " >\n" + c.lines + "<eqn_end>\n");
    std::vector<int> at;
    for (EqnLine* k = l; k; k = k->next) {
      if (!*c.point) {
        // A right-aligned pile has no common character to look for, so the lines' right edges are
        // compared instead.
        at.push_back(k->x + k->width);
        continue;
      }
      for (int i = 0; i < k->numGobs; ++i)
        if (k->gobs[i].text && !std::strcmp(k->gobs[i].text, c.point)) at.push_back(k->gobs[i].x);
    }
    // Guards the loop below, which would pass without checking anything if no line held the
    // character.
    ASSERT_GE(at.size(), 2u) << c.align;
    for (int v : at) EXPECT_EQ(v, at[0]) << c.align;
  }
  // A line without "=" is shifted by the whole reference; "12" aligns its end with a point.
  EqnLine* l = lay("<eqn_begin pileAlign:equalsAlign >\n" + sym("aa=b") + brk + sym("c") + "<eqn_end>\n");
  EXPECT_EQ(l->next->x, eqnXposOfTmpl(wp, l, EQN_SYMBOL, EQN_SYM_EQUALS, '=') - l->x);
  l = lay("<eqn_begin pileAlign:decimalAlign >\n" + sym("3.5") + brk + sym("12") + "<eqn_end>\n");
  EXPECT_EQ(l->x + widthOf("Times", 12, false, "3"), l->next->x + widthOf("Times", 12, false, "12"));
}

TEST_F(EqnLayout, LineSpaceSetsTheGapBetweenLines) {
  const std::string lines = sym("a") + "<tmpl eqn_break>\n" + sym("b");
  EqnLine* l = lay(eqn(lines));
  const int h = heightOf("Times", 12);
  EXPECT_EQ(l->next->y - (l->y + l->height), h / 2);  // the default -150
  l = lay("lineSpace:-100 " + eqn(lines));
  // A negative line space is a percentage of the line height: -100 sets the lines edge to edge,
  // and the default -150 leaves half a height between them.
  EXPECT_EQ(l->next->y, l->y + l->height);
  l = lay("lineSpace:18 " + eqn(lines));
  // A positive line space is in points from top to top: 18 points are 18 * 1000 / 72 = 250 mils,
  // and the gap is what the line's own height leaves of that.
  EXPECT_EQ(l->next->y - (l->y + l->height), 250 - h);
}

TEST_F(EqnLayout, ASquareRootIsAHundredTallerAndOneSeventyFiveWider) {
  EqnLine* l = lay(eqn("<tmpl sqrt>\n" + group(sym("x"))));
  // Index 1 holds the equation's first template. A root keeps its content in slotB.
  const EqnTemplate& root = l->templates[1];
  ASSERT_EQ(root.type, EQN_ROOT);
  // Of the extra 175, the sign takes 100, as checked below, which leaves 75 for the rest.
  EXPECT_EQ(root.width, EqnPileWidth(wp, root.slotB) + 175);
  EXPECT_EQ(root.height, EqnPileHeight(wp, root.slotB) + 100);
  const FmGob* sign = gobCode(l, 1280);
  ASSERT_NE(sign, nullptr);
  EXPECT_EQ(sign->width, 100);
  EXPECT_EQ(sign->height, EqnPileHeight(wp, root.slotB) + 100);
}

TEST_F(EqnLayout, FractionBarsDependOnTheirLevel) {
  struct Case {
    const char* kind;
    int code, thickness, gap, partSize;
  } cases[] = {{"over", 1024, 6, 0, 12}, {"divide", 1025, 8, 10, 8}};
  // The two kinds differ in more than the bar: "over" keeps its parts at the full 12 points and
  // sets them against the bar, while "divide" shrinks them to 8 and leaves 10 on each side.
  for (const Case& c : cases) {
    EqnLine* l = lay(eqn(std::string("<tmpl ") + c.kind + ">\n" + group(sym("a")) + group(sym("b"))));
    const FmGob* bar = gobCode(l, c.code);
    const FmGob* a = gobOf(l, "a");
    const FmGob* b = gobOf(l, "b");
    ASSERT_TRUE(bar && a && b) << c.kind;
    EXPECT_EQ(bar->height, c.thickness);
    EXPECT_EQ(FmAttrsOfDex(wp, a->attrDex)->size, c.partSize);
    const EqnTemplate& f = l->templates[1];
    // With parts of 200 each, "over" comes to 6 + 0 + 400 = 406; with parts of 130, "divide" comes
    // to 8 + 20 + 260 = 288.
    EXPECT_EQ(f.height, c.thickness + 2 * c.gap + EqnPileHeight(wp, f.slotA) + EqnPileHeight(wp, f.slotB));
    // The bar follows the wider part and reaches 20 beyond its width in all.
    EXPECT_EQ(bar->width, std::max(EqnPileWidth(wp, f.slotA), EqnPileWidth(wp, f.slotB)) + 20);
  }
}

TEST_F(EqnLayout, ASuperscriptSitsFortyPercentUp) {
  EqnLine* l = lay(eqn(sym("x") + "<tmpl sup>\n" + group(sym("2"))));
  const FmGob* x = gobOf(l, "x");
  const FmGob* two = gobOf(l, "2");
  ASSERT_TRUE(x && two);
  EXPECT_EQ(FmAttrsOfDex(wp, two->attrDex)->size, 8);
  // y + ascent is a gob's baseline, and y grows downwards, so the difference is how far the script
  // is raised. The tolerance of 1 covers rounding to whole mils.
  EXPECT_NEAR((x->y + x->ascent) - (two->y + two->ascent), 0.4 * x->height, 1);
  EXPECT_EQ(two->x, x->x + x->width);
  // A left script takes the symbol after it as its base.
  l = lay(eqn("<tmpl ltsup>\n" + group(sym("2")) + sym("x")));
  x = gobOf(l, "x");
  two = gobOf(l, "2");
  EXPECT_NEAR((x->y + x->ascent) - (two->y + two->ascent), 0.4 * x->height, 1);
  EXPECT_LT(two->x, x->x);
}

TEST_F(EqnLayout, IntegralLimitsBesideSumLimitsCentred) {
  // The parts are given in a fixed order: the body first, then the upper limit, then the lower
  // one.
  EqnLine* l = lay(eqn("<tmpl intsubsup>\n" + group(sym("f")) + group(sym("b")) + group(sym("a"))));
  const FmGob* glyph = gobOf(l, "\xF2");
  const FmGob* up = gobOf(l, "b");
  const FmGob* down = gobOf(l, "a");
  ASSERT_TRUE(glyph && up && down);
  EXPECT_EQ(FmAttrsOfDex(wp, glyph->attrDex)->size, 24);
  // Limits beside the sign start exactly at its right edge, and only their heights tell them
  // apart.
  EXPECT_EQ(up->x, glyph->x + glyph->width);
  EXPECT_EQ(down->x, glyph->x + glyph->width);
  EXPECT_LT(up->y, down->y);
  l = lay(eqn("<tmpl sumupdn>\n" + group(sym("f")) + group(sym("n")) + group(sym("i"))));
  glyph = gobOf(l, "\xE5");
  up = gobOf(l, "n");
  down = gobOf(l, "i");
  ASSERT_TRUE(glyph && up && down);
  // Centres are compared in halves as doubles, so an odd width does not lose half a mil before the
  // tolerance applies.
  EXPECT_NEAR(up->x + up->width / 2.0, glyph->x + glyph->width / 2.0, 1);
  EXPECT_NEAR(down->x + down->width / 2.0, glyph->x + glyph->width / 2.0, 1);
  EXPECT_LE(up->y + up->height, glyph->y);
  EXPECT_GE(down->y, glyph->y + glyph->height);
  l = lay(eqn("<tmpl thint>\n" + group(sym("f"))));
  // The triple integral is one gob whose text repeats the glyph three times, not three gobs.
  EXPECT_NE(gobOf(l, "\xF2\xF2\xF2"), nullptr);
}

TEST_F(EqnLayout, FencesAreOneGlyphOrPieces) {
  std::string six;
  // Breaks go between the lines only; one after the last would add an empty seventh line to the
  // pile.
  for (int i = 0; i < 6; ++i) six += sym("x") + (i < 5 ? "<tmpl eqn_break>\n" : "");
  EqnLine* l = lay(eqn("<tmpl paren>\n" + group(sym("x"))));
  const FmGob* left = gobCode(l, 512 + 1);
  const FmGob* right = gobCode(l, 512 + 2);
  ASSERT_TRUE(left && right);
  EXPECT_STREQ(left->text, "(");
  EXPECT_STREQ(right->text, ")");
  // The drawing tells the two forms of a fence apart by these fields: a single glyph has the
  // font's ascent, while a fence built from pieces, as around the six lines below, has an ascent
  // equal to its height.
  EXPECT_NE(left->ascent, left->height);
  // The tokens are open, fence, open, x, close, close: six in all, so the right bracket maps to
  // token 4, the one that closes the content.
  EXPECT_EQ(right->start.offset, eq()->numToks - 2);  // the content's closing token
  l = lay(eqn("<tmpl paren>\n" + group(six)));
  left = gobCode(l, 512 + 1);
  ASSERT_NE(left, nullptr);
  EXPECT_STREQ(left->text, "\xE6");
  EXPECT_EQ(left->ascent, left->height);
  // Above 18 points a glyph keeps the width of the 18-point one.
  for (int lines = 2; lines <= 3; ++lines) {
    std::string pile;
    for (int i = 0; i < lines; ++i) pile += sym("x") + (i + 1 < lines ? "<tmpl eqn_break>\n" : "");
    l = lay(eqn("<tmpl bracket>\n" + group(pile)));
    left = gobCode(l, 512 + 7);
    ASSERT_NE(left, nullptr);
    const int size = FmAttrsOfDex(wp, left->attrDex)->size;
    // Which size the layout picks depends on the font's metrics, so a bracket that is not
    // condensed, or that is built from pieces, is passed over.
    if (size <= 18 || left->ascent == left->height) continue;
    // At 24 points, for example, the factor is 180000 / 24 = 7500 of 10000, three quarters of the
    // glyph's own width. The width is multiplied before it is divided, to keep the precision.
    EXPECT_EQ(left->width, widthOf("Symbol", size, false, "[") * (180000 / size) / 10000) << size;
  }
  // "dblvert" is twice as wide as "vert"; "bracketParen" shows "[" and ")" as wide as "[".
  const int vert = lay(eqn("<tmpl vert>\n" + group(sym("x"))))->templates[1].width;
  const int dbl = lay(eqn("<tmpl dblvert>\n" + group(sym("x"))))->templates[1].width;
  const int content = EqnPileWidth(wp, eq()->tree->templates[1].slotA);
  // Both equations hold the same "x", so the content's width, read from the second, serves for
  // both, and what remains is the width of the two fences. The first tree's width was saved as a
  // number before the second layout.
  EXPECT_EQ(dbl - content, 2 * (vert - content));
  l = lay(eqn("<tmpl bracketParen>\n" + group(sym("x"))));
  left = gobCode(l, 512 + 7);
  right = gobCode(l, 512 + 2);
  ASSERT_TRUE(left && right);
  EXPECT_STREQ(left->text, "[");
  EXPECT_STREQ(right->text, ")");
  EXPECT_EQ(right->width, left->width);
  // An empty overbar is as wide as its empty box.
  l = lay(eqn("<tmpl overbar>\n" + group("")));
  const FmGob* bar = gobCode(l, 512 + 15);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->width, 2 * widthOf("Symbol", 12, false, " "));
}

TEST_F(EqnLayout, AMatrixAlignsItsColumnsOnEquals) {
  // The cells are listed row by row: "a=b" and "cc=d" are the first row, "xxx=y" and "z=w" the
  // second.
  EqnLine* l = lay(eqn("<tmpl matrix matrixRows:2 matrixCols:2 matrixColAlign:equalsAlign>\n" + group(sym("a=b")) +
                       group(sym("cc=d")) + group(sym("xxx=y")) + group(sym("z=w"))));
  std::vector<const FmGob*> eqs;
  for (int i = 0; i < l->numGobs; ++i)
    if (l->gobs[i].text && !std::strcmp(l->gobs[i].text, "=")) eqs.push_back(&l->gobs[i]);
  ASSERT_EQ(eqs.size(), 4u);
  // The gobs come in the order of the cells, so entries 0 and 2 share the first column, 1 and 3
  // the second. The parts left of each "=" differ in width, so the signs agree only if the column
  // is aligned on them.
  EXPECT_EQ(eqs[0]->x, eqs[2]->x);
  EXPECT_EQ(eqs[1]->x, eqs[3]->x);
  EXPECT_LT(eqs[0]->y, eqs[2]->y);
}

TEST_F(EqnLayout, AnArrowWithALabelAboveReachesTwoHundredBeyondIt) {
  EqnLine* l = lay(eqn("<tmpl rtarrowup>\n" + group(sym("x"))));
  const FmGob* arrow = gobCode(l, 2048 + 4);
  const FmGob* x = gobOf(l, "x");
  ASSERT_TRUE(arrow && x);
  // The arrow reaches 200 past the label on each side, hence 400 in all.
  EXPECT_EQ(arrow->width, x->width + 400);
  EXPECT_EQ(x->x - arrow->x, 200);
  const int f = heightOf("Symbol", 12);
  EXPECT_EQ(arrow->height, f);
  // Below the label by the gap less half the arrow font.
  const EqnTemplate& t = l->templates[1];
  // With a label and an arrow font both 200 high, the height is 200 + 30 - 100 + 200 = 330. The
  // arrow's box starts 130 down and so overlaps the label's box by 70, the upper half of an
  // arrow's box being mostly blank.
  EXPECT_EQ(t.height, EqnPileHeight(wp, t.slotA) + 30 - f / 2 + f);
  // The template is placed so that its axis falls on the line's axis; the arrow fills the last f
  // of its height.
  EXPECT_EQ(arrow->y, l->axis - t.axis + t.height - f);
}

// The glyph widths the layout uses are those ghostscript reads from the same fonts.
TEST_F(EqnLayout, GlyphWidthsAgreeWithGhostscript) {
  struct Case {
    const char* face;
    const char* ps;
    int size;
    const char* text;
    const char* psText;
  } cases[] = {{"Symbol", "Symbol", 24, "\xE5", "\\345"}, {"Symbol", "Symbol", 24, "\xF2", "\\362"},
               {"Symbol", "Symbol", 12, "=", "="},       {"Symbol", "Symbol", 18, "(", "\\("},
               {"Symbol", "Symbol", 12, "\xBE", "\\276"}, {"Times", "Times-Roman", 12, "x", "x"}};
  for (const Case& c : cases) {
    // stringwidth leaves x and y on the stack; pop drops the y, and == prints the width in points.
    const std::string gs = CommandOutput("gs -q -dNODISPLAY -dNOSAFER -c '/" + std::string(c.ps) + " findfont " +
                                         std::to_string(c.size) + " scalefont setfont (" + c.psText +
                                         ") stringwidth pop == quit'");
    // Without output, as when gs cannot be run, atof would give 0 and the failure would look like
    // a wrong width.
    ASSERT_FALSE(gs.empty());
    // Points become mils at 1000 / 72; one mil of tolerance covers the layout's whole-number
    // widths.
    EXPECT_NEAR(widthOf(c.face, c.size, false, c.text), std::atof(gs.c_str()) * 1000 / 72, 1.0) << c.psText;
  }
}

TEST_F(EqnLayout, ADocumentLinePlacesAWholeEquationAsOneGob) {
  readFlow("<text \"a \" >\n<equation <eqn_begin>\n<tmpl over>\n<eqn_begin>\n<tmpl symbol \"x\" >\n<eqn_end>\n"
           "<eqn_begin>\n<tmpl symbol \"y\" >\n<eqn_end>\n<eqn_end>\n>\n<text \" b\" >\n<para \"Normal\">\n");
  FmURect* u = layOut(6500);
  ASSERT_GE(u->numLines, 1);
  const FmGob* g = nullptr;
  for (int i = 0; i < u->lines[0].numGobs; ++i)
    if (u->lines[0].gobs[i].kind == FM_EQN) g = &u->lines[0].gobs[i];
  ASSERT_NE(g, nullptr);
  int b = 0;
  // Stops at the first equation bead; b stays 0 when there is none.
  for (int i = 1; i < wp->numBeads && !b; ++i)
    if (wp->beads[i]->beadClass == ED_EQUATION) b = i;
  const EqnLine* tree = WpBead<EdEquationBead>(wp, b)->tree;
  EXPECT_EQ(g->eqnCode, EQN_CODE_WHOLE);
  EXPECT_EQ(g->width, EqnPileWidth(wp, tree));
  // Only the width has to match exactly; the gob, and the line with it, may be taller than the
  // pile.
  EXPECT_GE(g->height, EqnPileHeight(wp, tree));
  EXPECT_EQ(g->start.bead, b);
  EXPECT_GE(u->lines[0].height, EqnPileHeight(wp, tree));
  // FmTestDoc takes no arguments and works on the document set here, which is reset afterwards so
  // that the dump layer does not keep pointing at it.
  WpDumpSetWPX(wp);
  EXPECT_EQ(FmTestDoc(), 0);
  WpDumpResetWPX();
}

// A template with fewer sub-equations than it takes, or none: the read names it,
// and the parts it has, and the items around it, are laid out, a missing part an
// empty box. (A plain arrow is given no sub-equation by a hand-written file.)
TEST_F(EqnLayout, ATemplateLackingPartsIsNamedAndLaidOutWithThePartsItHas) {
  struct Case {
    const char* what;
    std::string tokens;  // between the equation's own begin and end
    const char* named;
    const char* texts;   // the characters laid out
  };
  const std::vector<Case> cases = {
      {"a sum with two of its three parts",
       "<tmpl sumupdn>\n<eqn_begin>\n<tmpl symbol \"f\" >\n<eqn_end>\n<eqn_begin>\n<tmpl symbol \"n\" >\n<eqn_end>\n",
       "\"sumupdn\"", "fn"},
      {"a right arrow ending the equation with none", "<tmpl symbol \"x\" >\n<tmpl rtarrow >\n", "\"rtarrow\"", "x"},
      {"a fraction and an arrow, each without its parts, between symbols",
       "<tmpl symbol \"p\" >\n<tmpl over >\n<tmpl symbol \"q\" >\n<tmpl ltarrow >\n<tmpl symbol \"r\" >\n",
       "\"over\", \"ltarrow\"", "pqr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, so that the message found below comes from this read and not an
    // earlier one.
    info.errorText.clear();
    readFlow("<text \"a \" >\n<equation <eqn_begin>\n" + c.tokens + "<eqn_end>\n>\n<text \" b\" >\n<para \"Normal\">\n");
    // The search runs from the colon before the list to the semicolon after it, so a further
    // template named by mistake would fail the test too.
    EXPECT_NE(info.errorText.find(std::string(": Equation templates without all their parts: ") + c.named + ";"),
              std::string::npos)
        << info.errorText;
    int b = 0;
    for (int i = 1; i < wp->numBeads && !b; ++i)
      if (wp->beads[i]->beadClass == ED_EQUATION) b = i;
    // Fatal, because the lines below would otherwise take bead 0 for an equation.
    ASSERT_TRUE(b);
    EdEquationBead* e = WpBead<EdEquationBead>(wp, b);
    // The missing parts have been made up for by the time the read returns: the bead's tokens
    // already nest properly before any layout.
    EXPECT_TRUE(eqnTokensWellFormed(EdEqnTokens(e), e->numToks));
    FmURect* u = layOut(6500);
    ASSERT_GE(u->numLines, 1);
    // The tree is taken from the bead after the layout, which is what builds it.
    const EqnLine* tree = WpBead<EdEquationBead>(wp, b)->tree;
    ASSERT_NE(tree, nullptr);
    EXPECT_GT(EqnPileWidth(wp, tree), 0);
    std::string texts;
    for (const EqnLine* l = tree; l; l = l->next)
      for (int i = 0; i < l->numGobs; ++i)
        if (l->gobs[i].text) texts += l->gobs[i].text;
    // Each character has to appear somewhere; their order is not checked, since gobs need not
    // follow the reading order.
    for (const char* t = c.texts; *t; ++t) EXPECT_NE(texts.find(*t), std::string::npos) << *t << " in " << texts;
  }
}

TEST_F(EqnLayout, EquationModeCopiesThePileGobsIntoTheLine) {
  readEquation(eqn(sym("a") + "<tmpl eqn_break>\n" + sym("b")));
  FmURect* u = layOut(6500);
  ASSERT_GE(u->numLines, 1);
  const FmLine& line = u->lines[0];
  int eqnGobs = 0;
  const FmGob* a = nullptr;
  const FmGob* b = nullptr;
  for (int i = 0; i < line.numGobs; ++i) {
    const FmGob& g = line.gobs[i];
    if (g.kind != FM_EQN) continue;
    ++eqnGobs;
    if (g.text && !std::strcmp(g.text, "a")) a = &g;
    if (g.text && !std::strcmp(g.text, "b")) b = &g;
  }
  // Here the line holds every gob of the pile, where a document line would hold one gob for the
  // whole equation.
  EXPECT_EQ(eqnGobs, EqnPileNumGobs(wp, eq()->tree));
  ASSERT_TRUE(a && b);
  EXPECT_GT(b->y, a->y);
  // The copied gobs are in the same coordinates as the line, so both rows can be checked directly
  // against its top and bottom.
  EXPECT_GE(a->y, line.y);
  EXPECT_LE(b->y + b->height, line.y + line.height);
}
