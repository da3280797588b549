// Characters around locations, the word around a location, the spaces after a
// selection and the plain text of a range, on documents built through the model.
#include <gtest/gtest.h>

#include <cstring>

#include "editfixture.h"
#include "wpcompile.h"
#include "wpnames.h"
#include "wpwords.h"

namespace {

// Builds short paragraphs just after the start of the flow and checks character walks, word
// ranges, trailing-space selection and raw text against locations counted by hand. A location is a
// bead index and an offset in that bead, so a test keeps the index of its first inserted bead and
// counts on from there. Ranges end one past the last character they take, and an equal start and
// end means nothing was found. The expected values depend on the order of insertion: another bead
// in a list shifts the indexes after it.
class WordsTest : public EditTest {
protected:
  int at() const { return wp->flowStart + 1; }
  // The flags stand in another order here than in the call: lookBack comes before
  // lettersAndDigits, while EdGetRangeOfWord takes it after. A call ending in false, false, true
  // therefore asks for letters and digits.
  WpRange word(WpLoc loc, bool trailing = false, bool lookBack = false, bool lettersAndDigits = false) {
    WpRange r{};
    EdGetRangeOfWord(wp, loc, trailing, lettersAndDigits, lookBack, &r);
    return r;
  }
};

void expectRange(WpRange r, WpLoc start, WpLoc end, const char* what) {
  EXPECT_EQ(r.start.bead, start.bead) << what;
  EXPECT_EQ(r.start.offset, start.offset) << what;
  EXPECT_EQ(r.end.bead, end.bead) << what;
  EXPECT_EQ(r.end.offset, end.offset) << what;
}

TEST_F(WordsTest, WordsFollowTheDelimiterSetOfTheEditor) {
  const int t = at();
  addParagraph(t, "a@b.c");
  expectRange(word({t, 0}), {t, 0}, {t, 1}, "normal set");
  expectRange(word({t, 2}), {t, 2}, {t, 3}, "inside");
  wp->mailEditor = true;
  expectRange(word({t, 0}), {t, 0}, {t, 3}, "mail editor");
  wp->mailEditor = false;
  // Letters-and-digits mode: "@" is no letter.
  expectRange(word({t, 0}, false, false, true), {t, 0}, {t, 1}, "letters");
  for (int c : {int('>'), int('_'), int('~'), int('|'), 0xe9}) EXPECT_TRUE(WpInWord(wp, c, false, WpWordDelimiters)) << c;
  for (int c : {0, int('@'), int('-'), int('+'), int('\t')}) EXPECT_FALSE(WpInWord(wp, c, false, WpWordDelimiters)) << c;
  EXPECT_EQ(std::strlen(WpWordDelimiters), 31u);
  EXPECT_EQ(std::strlen(WpMailWordDelimiters), 28u);
  EXPECT_TRUE(WpInWord(wp, 0xe9, true, WpWordDelimiters));
}

TEST_F(WordsTest, SpacesLookBackAndMarkers) {
  const int t = at();
  addParagraph(t, "ab   cd");
  expectRange(word({t, 3}), {t, 3}, {t, 3}, "space");
  // Offset 2 is the first blank, right behind "ab". Without looking back a blank gives an empty
  // range, as at offset 3 above; with it the word that ends there is taken.
  expectRange(word({t, 2}, false, true), {t, 0}, {t, 2}, "look back");
  expectRange(word({t, 0}, true), {t, 0}, {t, 5}, "trailing spaces");
  expectRange(word({t, 5}), {t, 5}, {t, 7}, "second word");
  // A marker between two TEXT beads does not end the word; a paragraph end does.
  const int u = t + 2;
  // The paragraph above took beads t and t + 1. Here "xy" is u, the marker u + 1, "zw" u + 2, the
  // paragraph end u + 3 and "next" u + 4.
  insert(u, {text("xy"), bead(ED_MARKER), text("zw"), bead(ED_PARAGRAPH), text("next"), bead(ED_PARAGRAPH)});
  expectRange(word({u, 1}), {u, 0}, {u + 2, 2}, "across marker");
  expectRange(word({u + 2, 1}), {u, 0}, {u + 2, 2}, "from after marker");
  expectRange(word({u + 4, 0}), {u + 4, 0}, {u + 4, 4}, "after paragraph end");
}

TEST_F(WordsTest, CharacterWalksPassMarkersAndHyphenFieldsAndStopAtOthers) {
  const int t = at();
  insert(t, {text("ab"), field(18), text("-"), bead(ED_FIELD_SPLIT), bead(ED_FIELD_END), bead(ED_MARKER),
             text("c"), field(1), text("date"), bead(ED_FIELD_SPLIT), text("1"), bead(ED_FIELD_END),
             bead(ED_PARAGRAPH)});
  WpLoc loc{t, 1};
  EXPECT_EQ(EdGetCharAtLocation(wp, loc), 'b');
  EXPECT_EQ(WpGetCharAtNextLocation(wp, &loc), 'c');
  EXPECT_EQ(loc.bead, t + 6);
  // The field after "c" stops the walk with 0, yet the location has moved past "c": the step back
  // then gives "c" again and not "b".
  EXPECT_EQ(WpGetCharAtNextLocation(wp, &loc), 0);
  EXPECT_EQ(WpGetCharAtPrevLocation(wp, &loc), 'c');
  EXPECT_EQ(WpGetCharAtPrevLocation(wp, &loc), 'b');
  EXPECT_EQ(loc.bead, t);
  EXPECT_EQ(EdGetCharAtLocation(wp, {t + 5, 0}), 0);
  EXPECT_EQ(WpIsWhitespace(wp, '\n') + WpIsWhitespace(wp, '\t') + WpIsWhitespace(wp, ' '), 3);
  EXPECT_EQ(WpIsWhitespace(wp, 'x'), 0);
}

TEST_F(WordsTest, TrailingSpacesOfASelection) {
  const int t = at();
  addParagraph(t, "ab   cd");
  // In "ab   cd" the blanks are offsets 2 to 4, so a selection over them ends at 5 and one without
  // them at 2.
  struct Case {
    WpLoc start, end;
    bool include;
    int expected;
  } cases[] = {
      {{t, 0}, {t, 2}, true, 5},   // over the three spaces
      {{t, 0}, {t, 5}, false, 2},  // back before them
      {{t, 3}, {t, 5}, false, 3},  // not before the selection's start
      {{t, 0}, {t, 1}, true, 1},   // no space to take
  };
  for (const Case& c : cases) {
    wp->selStart = c.start;
    wp->selEnd = c.end;
    WpSelectTrailingSpaces(wp, c.include);
    EXPECT_EQ(wp->selEnd.bead, t);
    EXPECT_EQ(wp->selEnd.offset, c.expected) << c.end.offset << " " << c.include;
    EXPECT_EQ(wp->savedSelection.end.offset, wp->selEnd.offset);
  }
}

const char* symbolEncoding(const char* face) {
  return std::strstr(face, "ymbol") || std::strstr(face, "Cyril") ? "symbolic" : "iso8859-1";
}

TEST_F(WordsTest, PlainTextOfFieldsEndsAndFaces) {
  const int t = at();
  insert(t, {text("x "), field(1), text("date"), bead(ED_FIELD_SPLIT), text("42"), bead(ED_FIELD_END),
             text("tail"), bead(ED_PARAGRAPH)});
  const WpRange all{{t, 0}, {t + 7, 1}};
  EXPECT_EQ(edGetRawText(wp, all, true, false), "x 42tail ");
  EXPECT_EQ(edGetRawText(wp, all, false, false), "x datetail ");
  EXPECT_EQ(edGetRawTextNewliner(wp, all, true, false, true), "x 42tail\n");
  // An end offset of 0 takes nothing of its bead.
  EXPECT_EQ(edGetRawText(wp, {{t, 0}, {t + 6, 0}}, true, false), "x 42");

  // Characters outside the standard encoding become one blank per run.
  WpFontEncodingNameHook = symbolEncoding;
  auto* sym = text("pq");
  sym->attrs->text.v.face = WpFontName(wp, "WordsTestSymbol");
  sym->attrs->text.textMask = WP_TM_FACE;
  auto* cyr = text("r");
  cyr->attrs->text.v.face = WpFontName(wp, "WordsTestCyril");
  cyr->attrs->text.textMask = WP_TM_FACE;
  // The eight beads inserted above fill t to t + 7.
  const int u = t + 8;
  insert(u, {text("a"), sym, cyr, text("b"), bead(ED_PARAGRAPH)});
  std::string codes;
  EXPECT_EQ(WpGetRawTextFaceArray(wp, {{u, 0}, {u + 3, 1}}, true, false, false, &codes), "apqrb");
  // Codes number the faces as they turn up, one code per character: "a" and "b" share 1, both
  // letters of "pq" have 2 and "r" has 3.
  EXPECT_EQ(codes, std::string("\1\2\2\3\1"));
  EXPECT_EQ(WpGetRawTextLatin(wp, {{u, 0}, {u + 3, 1}}, true, false), "a b");
  EXPECT_EQ(WpGetRawTextLatin(wp, {{u + 1, 0}, {u + 2, 1}}, true, false), " ");
  // A field's value keeps its codes in their place between the text around it.
  auto* symValue = text("s");
  symValue->attrs->text.v.face = WpFontName(wp, "WordsTestSymbol");
  symValue->attrs->text.textMask = WP_TM_FACE;
  const int v = u + 5;
  insert(v, {text("aa"), field(1), text("date"), bead(ED_FIELD_SPLIT), symValue, bead(ED_FIELD_END), text("b"),
             bead(ED_PARAGRAPH)});
  codes.clear();
  EXPECT_EQ(WpGetRawTextFaceArray(wp, {{v, 0}, {v + 7, 1}}, true, false, false, &codes), "aasb ");
  EXPECT_EQ(codes, std::string("\1\1\2\1\1"));
  // The memo keeps the first answer for a face.
  WpFontEncodingNameHook = nullptr;
  EXPECT_EQ(WpCachedFontIsStandardEncoding(wp, WpFontName(wp, "WordsTestSymbol")), 0);
  // With the hook gone, the uncached question answers 1 for the same name, so the 0 above can come
  // from nothing but the memo.
  EXPECT_EQ(WpFontIsStandardEncoding(wp, "WordsTestSymbol"), 1);
}

}  // namespace
