// The equation model: trees built from token arrays, function names, legal
// offsets, styles, damaged arrays, and documents of every template saved and read
// back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "wpapp.h"
#include "eqnfixture.h"
#include "wpbead.h"
#include "wpnames.h"
#include "wpput.h"
#include "wpread.h"
#include "wpundo.h"

namespace {

// A statement with several characters reads back as one entry per character: "sinx" becomes four.
std::string sym(const std::string& chars, const std::string& attrs = "") {
  return "<tmpl symbol \"" + chars + "\" " + attrs + ">\n";
}
const char* kB = "<eqn_begin>\n";
const char* kE = "<eqn_end>\n";

// Every token reached once, in order, by walking the tree.
void walk(const EqnLine* pile, std::vector<const EqnToken*>* seen) {
  // A template's own token is recorded before the walk descends into its slots and then its cells
  // row by row, because that is their order in the token array.
  for (const EqnLine* l = pile; l; l = l->next)
    for (int i = 0; i < l->numTemplates; ++i) {
      const EqnTemplate& t = l->templates[i];
      // A line after a break starts with a marker of the token that follows.
      if (!(l->prev && i == 0)) seen->push_back(t.firstTok);
      // Slots in token order (a root's radicand comes before its index).
      std::vector<const EqnLine*> slots;
      for (const EqnLine* s : {t.slotA, t.slotB, t.slotC})
        if (s) slots.push_back(s);
      // All tokens of an equation lie in one array, so comparing the addresses of the slots' first
      // tokens gives token order. This needs each slot line to have at least its opening marker at
      // templates[0].
      std::sort(slots.begin(), slots.end(),
                [](const EqnLine* a, const EqnLine* b) { return a->templates[0].firstTok < b->templates[0].firstTok; });
      for (const EqnLine* s : slots) walk(s, seen);
      for (int r = 0; r < t.rows && t.cells; ++r)
        for (int c = 0; c < t.cols; ++c) walk(t.cells[r][c], seen);
    }
}

}  // namespace

TEST_F(EqnTest, AnEmptyEquationIsOneLineOfTwoMarkersWithOneLegalOffset) {
  emptyEquation();
  EqnLine* l = tree();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->next, nullptr);
  ASSERT_EQ(l->numTemplates, 2);
  EXPECT_EQ(l->templates[0].type, 0);
  EXPECT_EQ(l->templates[1].subtype, 1);
  // Offset 1, between the begin and the end token, is the one place for the cursor, so smaller and
  // larger offsets are all pulled to it.
  for (int off : {-3, 0, 1, 2, 9}) EXPECT_EQ(EqnLegalizeOffset(wp, eb, off), 1) << off;
  EXPECT_EQ(EqnNextLegalOffset(wp, eb, 1), 2);  // leaves the bead
  EXPECT_EQ(EqnPrevLegalOffset(wp, eb, 1), 1);
}

TEST_F(EqnTest, LegalOffsetsSkipBeginTokens) {
  // ( a <4.0> ( b ) ( c ) )
  readEquation(std::string(kB) + sym("a") + "<tmpl over>\n" + kB + sym("b") + kE + kB + sym("c") + kE + kE);
  ASSERT_EQ(shape(), "(a<4.0>(b)(c))");
  // The tokens are numbered 0 to 9, with begins at 0, 3 and 6, where the cursor may not stand.
  // Next from 2 therefore passes 3 and gives 4, and next from 5 gives 7. EqnPrevTmplOffset from 9
  // steps over the whole fraction, both slots included, to its token at 2.
  struct Case {
    int (*fn)(WPX*, int, int);
    int in, out;
  } cases[] = {
      {EqnLegalizeOffset, 0, 1},  {EqnLegalizeOffset, 3, 4},  {EqnLegalizeOffset, 10, 9},
      {EqnLegalizeOffset, 5, 5},  {EqnNextLegalOffset, 2, 4}, {EqnNextLegalOffset, 5, 7},
      {EqnNextLegalOffset, 9, 10}, {EqnPrevLegalOffset, 7, 5}, {EqnPrevLegalOffset, 4, 2},
      {EqnPrevLegalOffset, 1, 1}, {EqnPrevTmplOffset, 9, 2},  {EqnPrevTmplOffset, 2, 1},
      {EqnPrevTmplOffset, 5, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(c.fn(wp, eb, c.in), c.out) << c.in;
}

TEST_F(EqnTest, LineBreaksDivideAPileIntoLines) {
  readEquation(std::string(kB) + sym("a") + "<tmpl eqn_break>\n" + sym("b") + kE);
  EqnLine* l = tree();
  ASSERT_NE(l->next, nullptr);
  // Opening marker, a, closing marker: the break shows up as the closing marker, not as an entry
  // of type EQN_BREAK. That marker has subtype 0 after content and 1 when the line is empty, as in
  // the second half of this test.
  ASSERT_EQ(l->numTemplates, 3);
  EXPECT_EQ(l->templates[2].type, 0);
  EXPECT_EQ(l->templates[2].subtype, 0);
  EqnLine* second = l->next;
  EXPECT_EQ(second->prev, l);
  EXPECT_EQ(second->templates[0].type, 0);
  EXPECT_EQ(second->templates[0].firstTok->text[0], 'b');
  // Token 3 is b, after the begin, a and the break, so the search that starts at the first line
  // must move on to the second.
  EXPECT_EQ(eqnEquationOfTok(wp, l, toks() + 3), second);

  // A break at the start: an empty first line.
  readEquation(std::string(kB) + "<tmpl eqn_break>\n" + sym("b") + kE);
  l = tree();
  ASSERT_EQ(l->numTemplates, 2);
  EXPECT_EQ(l->templates[1].subtype, 1);
}

TEST_F(EqnTest, FunctionNamesAreRecognisedOnPlainMathLetters) {
  // In "sinh" the longer name wins over the "sin" inside it. Case counts, a name must be complete,
  // and one letter with its own attribute or another style keeps the whole run italic.
  struct Case {
    std::string body;
    std::string upright;  // per letter: u upright name letter, w the name's last, i italic
  } cases[] = {
      {sym("sinx"), "uuwi"},
      {sym("sinh"), "uuuw"},
      {sym("si"), "ii"},
      {sym("Sin"), "iii"},
      {sym("cosx"), "uuwi"},
      {sym("s", "bold") + sym("in"), "iii"},
      {"<tmpl \"Other\" symbol \"s\" >\n" + sym("in"), "iii"},
  };
  for (const Case& c : cases) {
    readEquation(std::string(kB) + c.body + kE);
    EqnLine* l = tree();
    std::string got;
    // The bounds leave out the markers that open and close the line.
    for (int i = 1; i + 1 < l->numTemplates; ++i) {
      const EqnTemplate& t = l->templates[i];
      // Recognition changes the tree and not the tokens: the italic bit is set in the entry's mask
      // while the token's own mask still lacks it.
      const bool madeUpright = (t.attrFlags & WP_TM_ITALIC) && !(t.firstTok->attrFlags & WP_TM_ITALIC);
      got += t.subtype == EQN_SYM_WORD ? 'w' : madeUpright ? 'u' : 'i';
    }
    EXPECT_EQ(got, c.upright) << c.body;
  }
}

TEST_F(EqnTest, APlainArrowLeavesTwoEmptyMarkersInItsLine) {
  emptyEquation();
  EqnInsertTemplate(wp, EQN_ARROW, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(shape(), "(<8.0>())");
  EqnLine* l = tree();
  // Five entries for five tokens: the opening marker, the arrow, the begin and end of its empty
  // slot, and the closing marker.
  ASSERT_EQ(l->numTemplates, 5);
  for (int i : {2, 3}) EXPECT_EQ(l->templates[i].type, 0);
  // The line was fetched before formatting, so the widths must be written into this same tree and
  // not into a rebuilt one.
  EqnFormatBead(wp, eb);
  EXPECT_EQ(l->templates[2].width, 0);
  EXPECT_EQ(l->templates[3].width, 0);
}

TEST_F(EqnTest, TheStyleTableHoldsEightNamesAndNeverRedefinesMath) {
  emptyEquation();
  const EqnStyle before = eq()->styles[0];
  WpTextAttrs bold{};
  bold.textFlags = WP_TF_BOLD;
  bold.size = 30;
  // EXPECT_EQ compares the addresses of two const char pointers, so the call has to return the
  // very pointer that EqnHashName gives for the name.
  EXPECT_EQ(EqnDefineStyle(wp, eq(), "Math", &bold, WP_TM_BOLD), EqnHashName(wp, "Math"));
  EXPECT_EQ(std::memcmp(&before, &eq()->styles[0], sizeof before), 0);
  EXPECT_EQ(EqnDefineStyle(wp, eq(), "", &bold, WP_TM_BOLD), nullptr);
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::string(1, 'V').append(std::to_string(i));
    // Entries 0 and 1 are already taken, so these six names fill 2 to 7. With a null equation the
    // definition still lands in the one that holds the cursor. The size bit is dropped from the
    // mask.
    const char* name = EqnDefineStyle(wp, nullptr, n.c_str(), &bold, WP_TM_BOLD | WP_TM_SIZE);
    ASSERT_EQ(name, EqnHashName(wp, n.c_str()));
    EXPECT_EQ(eq()->styles[2 + i].attrs.size, 0);  // sizes come from the equation's level
    EXPECT_EQ(eq()->styles[2 + i].attrFlags, WP_TM_BOLD);
  }
  // The table is full by now: a name it already holds can still be redefined, while a new one gets
  // null.
  EXPECT_EQ(EqnDefineStyle(wp, eq(), "V0", &bold, WP_TM_ITALIC), EqnHashName(wp, "V0"));  // redefined in place
  EXPECT_EQ(EqnDefineStyle(wp, eq(), "Ninth", &bold, WP_TM_BOLD), nullptr);
  // A name that is not in the table falls back to Math, entry 0.
  EXPECT_EQ(EqnStyleName(wp, "Ninth"), EqnHashName(wp, "Math"));
  EXPECT_EQ(EqnStyleName(wp, "V3"), EqnHashName(wp, "V3"));
  EXPECT_EQ(EqnGetStyleEntry(wp, "Unknown", nullptr), &eq()->styles[0]);
}

TEST_F(EqnTest, DamagedArraysGetNoTreeAndLayOutEmpty) {
  auto tok = [](uint32_t kind, uint32_t type = 0, uint32_t subtype = 0) {
    EqnToken t{};
    t.kind = kind;
    t.type = type;
    t.subtype = subtype;
    return t;
  };
  EqnToken matrix = tok(EQN_TMPL, EQN_MATRIX);
  // The matrix claims 9 by 9 cells, 81 in all, but a single begin and end pair follows it.
  matrix.text[0] = matrix.text[1] = 9;
  std::vector<EqnToken> deep;
  // 300 fences, each inside the slot of the one before, then an innermost pair: 301 begins and 301
  // ends. The begins and ends balance, so it is the depth that gets this array refused.
  for (int i = 0; i < 300; ++i) {
    deep.push_back(tok(EQN_BEGIN));
    deep.push_back(tok(EQN_TMPL, EQN_FENCE));
  }
  deep.push_back(tok(EQN_BEGIN));
  for (int i = 0; i < 301; ++i) deep.push_back(tok(EQN_END));
  const std::vector<EqnToken> cases[] = {
      {tok(EQN_END), tok(EQN_BEGIN), tok(EQN_END)},                  // an end without its begin
      {tok(EQN_BEGIN), tok(EQN_TMPL, EQN_FRACTION), tok(EQN_END)},    // a template without its slots
      {tok(EQN_BEGIN), matrix, tok(EQN_BEGIN), tok(EQN_END), tok(EQN_END)},  // cells beyond the tokens
      {tok(EQN_BEGIN), tok(EQN_BEGIN), tok(EQN_END)},                 // never closed
      {tok(EQN_BEGIN), tok(7)},                                       // no such kind
      deep,                                                           // nested past any editor's making
  };
  emptyEquation();
  for (const auto& c : cases) {
    auto* damaged = static_cast<EdEquationBead*>(edCopyBead(wp, eq()));
    damaged->numToks = int(c.size());
    // Normalizing returns the bead to go on with, sized for the new numToks. The token address is
    // therefore taken from the result, and the copy comes after this call.
    damaged = edNormalizeEquationBeadSize(wp, damaged);
    std::memcpy(static_cast<void*>(EdEqnTokens(damaged)), c.data(), c.size() * sizeof(EqnToken));
    edReplaceBead(wp, eb, damaged);
    EXPECT_EQ(tree(), nullptr) << c.size();
    EqnFormatBead(wp, eb);
    EXPECT_EQ(EqnPileWidth(wp, eq()->tree), 0);
    // Without a tree the offset is still held inside the bead, at the last token.
    EXPECT_EQ(EqnLegalizeOffset(wp, eb, eq()->numToks + 5), eq()->numToks - 1);
    // Both ends of the range lie outside the legal offsets. No result is checked here: the call
    // only has to return on a bead without a tree.
    WpRange r{{eb, 0}, {eb, eq()->numToks}};
    EqnLegalizeRange(wp, &r);
    cursor(1, eq()->numToks - 1);
    EXPECT_EQ(EqnGetPileAlignType(wp), -1);
    EXPECT_EQ(EqnGetMatrixTokofCursor(wp), nullptr);
  }
}

// Every template made by the editing operations: saved, read back and saved again
// gives the same bytes; each tree reaches every token once, in order.
TEST_F(EqnTest, EveryTemplateRoundTripsThroughTheWriterAndReader) {
  emptyEquation();
  struct T {
    int type, subtype, value, cols;
  } items[] = {{EQN_SYMBOL, 0, 'x', 0},   {EQN_SYMBOL, 4, 250, 0},   {EQN_SYMBOL, 4, 0, 0},
               {EQN_SYMBOL, 2, 0xB3, 0},  {EQN_SYMBOL, 10, 'a', 0},  {EQN_BREAK, 0, 0, 0},
               {EQN_MATRIX, 0, 2, 3}};
  for (const T& t : items) EqnInsertTemplate(wp, t.type, t.subtype, t.value, t.cols, 1, 3, 1, 0);
  // The loops run through the subtypes of each template type, since each subtype has to survive
  // the save by itself.
  for (int s = 0; s < 30; ++s) EqnInsertTemplate(wp, EQN_FENCE, s, 0, 0, 0, 0, 0, 0);
  for (int type : {EQN_FRACTION, EQN_ROOT})
    for (int s = 0; s < 5; ++s) EqnInsertTemplate(wp, type, s, 0, 0, 0, 0, 0, 0);
  for (int s = 0; s < 9; ++s) EqnInsertTemplate(wp, EQN_SCRIPT, s, 0, 0, 0, 0, 0, 0);
  for (int s = 0; s < 63; ++s) EqnInsertTemplate(wp, EQN_LARGEOP, s, 0, 0, 0, 0, 0, 0);
  for (int s = 0; s < 9; ++s) EqnInsertTemplate(wp, EQN_ARROW, s, 0, 0, 0, 0, 0, 0);
  EqnInsertText(wp, "y=2");
  toks()[1].xnudge = 7;
  toks()[1].ynudge = -3;
  const std::string first = saved();
  // Two saves would also agree if both left a template out, so the text is searched for a few of
  // the names.
  EXPECT_NE(first.find("tmpl bracketParen"), std::string::npos);
  EXPECT_NE(first.find("scriptsubsup"), std::string::npos);
  EXPECT_NE(first.find("alignMarker"), std::string::npos);

  WPX* again = WpAllocGlobalStuct(0, 0);
  WpReadInfo ri;
  ASSERT_EQ(WpReadDocBuffer(again, &ri, first.c_str()), 0) << ri.errorText;
  // The fixture's helpers work on wp and eb, so the reread document is swapped in, and its
  // equation looked up, before saving and walking it.
  std::swap(wp, again);
  int b = 0;
  for (int i = 1; i < wp->numBeads && !b; ++i)
    if (wp->beads[i]->beadClass == ED_EQUATION) b = i;
  eb = b;
  const std::string second = saved();
  std::vector<const EqnToken*> seen;
  walk(tree(), &seen);
  // The first document goes back into wp for the fixture, and again holds the reread one until it
  // is freed at the end, because seen points into its tokens.
  std::swap(wp, again);
  // The save stamps the time of writing: the second save may fall in the next second.
  auto unstamped = [](std::string t) {
    // The statement is cut up to its newline, which stays, so the other lines still have to match.
    const size_t at = t.find("<variable \"UpdateDate$\"");
    if (at != std::string::npos) t.erase(at, t.find('\n', at) - at);
    return t;
  };
  EXPECT_EQ(unstamped(first), unstamped(second));
  // The count is asserted first, which keeps the index below within the array. Equal addresses at
  // each index then prove that no token was missed, repeated or out of order.
  ASSERT_EQ(int(seen.size()), WpBead<EdEquationBead>(again, b)->numToks);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], EdEqnTokens(WpBead<EdEquationBead>(again, b)) + i);
  WpFreeGlobalStruct(again);
}
