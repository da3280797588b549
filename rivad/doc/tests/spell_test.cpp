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
#include "wptext.h"
#include "wputils.h"
#include "wpcompile.h"
#include "wpnames.h"
#include "wpwords.h"

namespace {

const char* symbolEncoding(const char* face) { return std::strstr(face, "Symbol") ? "symbolic" : "iso8859-1"; }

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
  // A text bead in a face without the standard encoding.
  EdTextBead* symbol(const char* s) {
    EdTextBead* t = text(s);
    t->attrs->text.v.face = WpFontName(wp, "SpellTestSymbol");
    t->attrs->text.textMask = WP_TM_FACE;
    return t;
  }
  // What hunspell lists for the text, one word a line.
  std::vector<std::string> hunspellList(const std::string& text) {
    const std::string file = path("hun.txt");
    std::ofstream(file) << text;
    std::istringstream listed(CommandOutput("hunspell -l -d en_US " + file));
    std::vector<std::string> out;
    for (std::string w; std::getline(listed, w);) out.push_back(w);
    return out;
  }
  // Every misspelling of the range in turn.
  std::vector<std::string> misspelled(WpRange range, int mask = 0) {
    std::vector<std::string> out;
    for (int k = 0; k < 100000; ++k) {
      int errors = 0;
      WpLoc next{};
      if (SpCheckRange(wp, range, nullptr, 1, mask, &errors, &next) != 0 || errors == 0) break;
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

// The licence with its quotes written doubled (``so'') and symbol-face runs
// after words ("|" around them below): the report is still hunspell's list of the
// text a reader sees, symbol runs read as blanks.
TEST_F(Spell, RealTextWithDoubledQuotesAndSymbolFaces) {
  std::ifstream gpl("/usr/share/common-licenses/GPL-3");
  if (!gpl) GTEST_SKIP() << "no GPL text";
  std::string text((std::istreambuf_iterator<char>(gpl)), {});
  for (size_t at = 0, n = 0; (at = text.find('"', at)) != std::string::npos; ++n)
    text.replace(at, 1, n % 2 ? "''" : "``");
  for (auto [from, to] : {std::pair{"software", "sofware|zq|"}, {"the ", "the|ab| "}, {"License", "Lisence"}}) {
    for (size_t at = 0, n = 0; (at = text.find(from, at)) != std::string::npos && n < 9; at += std::strlen(to), ++n)
      text.replace(at, std::strlen(from), to);
  }
  WpFontEncodingNameHook = symbolEncoding;
  std::istringstream in(text);
  std::vector<EdBead*> beads;
  std::string seen;
  for (std::string line; std::getline(in, line);) {
    std::istringstream parts(line);
    bool sym = false;
    for (std::string part; std::getline(parts, part, '|'); sym = !sym) {
      if (!part.empty()) beads.push_back(sym ? symbol(part.c_str()) : this->text(part.c_str()));
      seen += sym ? std::string(part.size(), ' ') : part;
    }
    beads.push_back(bead(ED_PARAGRAPH));
    seen += '\n';
  }
  insert(wp->flowStart + 1, beads);
  const std::vector<std::string> expected = hunspellList(seen);
  ASSERT_GE(expected.size(), 18u);
  EXPECT_EQ(misspelled(flow()), expected);
  WpFontEncodingNameHook = nullptr;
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

// Words inside date, time, number, footnote and footnote-body fields count only
// when the error mask asks for their kind; other fields' words always count.
TEST_F(Spell, TheErrorMaskChoosesTheFieldsWhoseWordsCount) {
  struct Case {
    int type, bit;
  };
  for (const Case& c : {Case{1, 8}, Case{2, 9}, Case{3, 16}, Case{4, 16}, Case{5, 16}, Case{9, -1}}) {
    SCOPED_TRACE(c.type);
    TearDown();
    SetUp();
    insert(wp->flowStart + 1, {text("Fine "), fieldWith(c.type, {"kind"}), bead(ED_FIELD_SPLIT), text("Decembr"),
                               bead(ED_FIELD_END), text(" wrongg"), bead(ED_PARAGRAPH)});
    const std::vector<std::string> both{"Decembr", "wrongg"};
    EXPECT_EQ(misspelled(flow()), c.bit < 0 ? both : std::vector<std::string>{"wrongg"});
    if (c.bit >= 0) {
      EXPECT_EQ(misspelled(flow(), 1 << c.bit), both);
    }
  }
}

// Characters in symbol faces never join the words around them, doubled quotes
// stand apart from the word they enclose, and with field codes shown a check
// of a method keeps to it (an index entry's colon separating words) while one of
// the text reads the methods and not the values.
TEST_F(Spell, SymbolFacesDoubledQuotesAndShownFieldCodes) {
  WpFontEncodingNameHook = symbolEncoding;
  const int first = wp->flowStart + 1;
  insert(first, {text("The good"), symbol("qz"), text(" mesage ``quoteed'' and ''closd'' text."), bead(ED_PARAGRAPH),
                 text("Next "), symbol("ab"), text("rightt here"), bead(ED_PARAGRAPH)});
  // What a reader sees: the symbol characters are no letters.
  const std::vector<std::string> listed =
      hunspellList("The good   mesage ``quoteed'' and ''closd'' text.\nNext   rightt here\n");
  ASSERT_EQ(listed, (std::vector<std::string>{"mesage", "quoteed", "closd", "rightt"}));
  EXPECT_EQ(misspelled(flow()), listed) << "the selections hold the words alone, no quote";

  TearDown();
  SetUp();
  WpFontEncodingNameHook = symbolEncoding;
  const int f = wp->flowStart + 1;
  insert(f, {text("Some wrongg "), fieldWith(12, {"index"}), text("index Misspeld:entry"), bead(ED_FIELD_SPLIT),
             text("Valuee"), bead(ED_FIELD_END), text(" aftr"), bead(ED_PARAGRAPH)});
  wp->showFieldMethods = true;
  EXPECT_EQ(misspelled({{f + 2, 6}, {f + 2, 20}}), (std::vector<std::string>{"Misspeld"}))
      << "from the method: its words only";
  EXPECT_EQ(misspelled(flow()), (std::vector<std::string>{"wrongg", "Misspeld", "aftr"}))
      << "from the text: methods read, values not";
  wp->showFieldMethods = false;
  EXPECT_EQ(misspelled(flow()), (std::vector<std::string>{"wrongg", "Valuee", "aftr"}));
  WpFontEncodingNameHook = nullptr;
}

// Visible characters forward and back: symbol characters passed and reported,
// markers and optional hyphens passed silently, a paragraph mark reported, a page
// break read as a space; without reporting, the first other bead ends the step.
TEST_F(Spell, VisibleCharacterSteps) {
  WpFontEncodingNameHook = symbolEncoding;
  const int f = wp->flowStart + 1;
  EdFieldStartBead* hyphen = fieldWith(18, {"-"});
  insert(f, {text("ab"), symbol("s"), bead(ED_MARKER), hyphen, text("-"), bead(ED_FIELD_SPLIT), bead(ED_FIELD_END),
             text("c"), bead(ED_PARAGRAPH), bead(ED_PAGE_BREAK), text("d"), bead(ED_PARAGRAPH)});
  struct Step {
    int c, symbol, nonText, para;
  };
  auto walk = [&](WpLoc loc, bool forward, bool skip, bool report) {
    std::vector<Step> out;
    for (int k = 0; k < 20; ++k) {
      Step s{};
      int standard = 0;
      s.c = forward ? WpGetNextVisibleChar(wp, &loc, skip, report, true, &s.symbol, &s.nonText, &s.para, &standard)
                    : WpGetPrevVisibleChar(wp, &loc, skip, report, true, &s.symbol, &s.nonText, &s.para, &standard);
      if (!s.c) break;
      out.push_back(s);
    }
    return out;
  };
  auto chars = [](const std::vector<Step>& steps) {
    std::string out;
    for (const Step& s : steps) out += char(s.c);
    return out;
  };
  // (The flow's own last paragraph and section follow.)
  const std::vector<Step> forward = walk({f, 0}, true, true, true);
  EXPECT_EQ(chars(forward).substr(0, 4), "bc d");
  ASSERT_GE(forward.size(), 4u);
  EXPECT_EQ(forward[1].symbol, 1) << "c: the symbol passed";
  EXPECT_EQ(forward[1].nonText, 0) << "the marker and the hyphen field silently";
  EXPECT_EQ(forward[2].para, 1) << "the page break after a paragraph mark";
  EXPECT_EQ(chars(walk({f, 0}, true, false, true)).substr(0, 5), "bsc d") << "symbols kept";
  EXPECT_EQ(chars(walk({f, 0}, true, true, false)), "bc") << "the paragraph mark ends it";
  EXPECT_EQ(chars(walk({f + 10, 0}, false, true, true)), " cba") << "back to the flow's start";
  int standard = 1;
  WpLoc at{f + 1, 0};
  EXPECT_EQ(WpCharAndFaceAtLoc(wp, at, &standard), 's');
  EXPECT_EQ(standard, 0);
  EXPECT_EQ(WpCharAndFaceAtLoc(wp, {f, 1}, &standard), 'b');
  EXPECT_EQ(standard, 1);
  EXPECT_EQ(WpCharAndFaceAtLoc(wp, {f + 8, 0}, &standard), 0) << "a paragraph mark";
  WpFontEncodingNameHook = nullptr;
}

// The dictionary list follows the session's variables only when "NewDicts@" asks
// for it again; otherwise the list built last stays.
TEST_F(Spell, TheDictionaryListIsKeptUntilItIsAskedForAgain) {
  auto list = [&] {
    const char** dicts = nullptr;
    int language = 0;
    WpGetDictsAndLanguage(wp, &dicts, &language);
    std::vector<std::string> out;
    for (const char** d = dicts; d && *d; ++d) out.push_back(*d);
    return out;
  };
  auto set = [&](const char* name, KelData value) {
    WpSetSessionVar(wp, name, value);
    KvFreeData(value);
  };
  KelData custom = KvAddStrToArray(KvAddStrToArray(KvAddStrToArray(KvMakeArray(0), 0, "medical"), 1, ""), 2, "law");
  set("CustomDicts@", custom);
  set("DefaultDict@", KvMakeStrData(-1, "american"));
  set("SkipDict@", KvMakeStrData(-1, ""));
  EXPECT_EQ(list(), (std::vector<std::string>{"medical", "law", "american"})) << "no NewDicts@: built";
  KelData flag = WpGetSessionVar(wp, "NewDicts@");
  ASSERT_TRUE(flag && KvIsNumber(flag));
  EXPECT_EQ(KvIntFromDataPtr(flag), 0);
  WpFreeSessionVar(wp, flag);
  set("SkipDict@", KvMakeStrData(-1, "names"));
  EXPECT_EQ(list(), (std::vector<std::string>{"medical", "law", "american"})) << "NewDicts@ 0: kept";
  set("NewDicts@", KvMakeIntData(1));
  EXPECT_EQ(list(), (std::vector<std::string>{"medical", "law", "american", "names"}));
  WpDeleteAllSessionVars(wp);
  set("NewDicts@", KvMakeIntData(0));
  EXPECT_EQ(list(), std::vector<std::string>{}) << "nothing built yet: an empty list";
}

// The simple check takes the run of text beads from the range's first one: right
// text answers 1, a misspelling 0 with its word selected; a run ends at any other
// bead. Plain stepping goes offset by offset and off both ends to bead 0.
TEST_F(Spell, TheSimpleCheckAndPlainStepping) {
  const int first = wp->flowStart + 1;
  insert(first, {bead(ED_PARAGRAPH), text("Good "), text("wordz here"), bead(ED_PARAGRAPH), text("Nicee")});
  EXPECT_EQ(SpCheckSimple(wp, {{first, 0}, {first + 4, 0}}), 0);
  EXPECT_EQ(edGetRawText(wp, {wp->selStart, wp->selEnd}, true, false), "wordz");
  wp->selStart = wp->selEnd = {first, 0};
  EXPECT_EQ(SpCheckSimple(wp, {{first, 0}, {first + 1, 0}}), 1) << "the run stops at the range's end bead";
  EXPECT_EQ(SpCheckSimple(wp, {{first + 3, 0}, {first + 4, 0}}), 0) << "from the first text bead on";
  EXPECT_EQ(edGetRawText(wp, {wp->selStart, wp->selEnd}, true, false), "Nicee");

  WpLoc loc{first + 1, 3};
  WpNextLoc(wp, &loc);
  EXPECT_EQ(loc.bead, first + 1);
  EXPECT_EQ(loc.offset, 4);
  WpNextLoc(wp, &loc);
  EXPECT_EQ(loc.bead, first + 2);
  EXPECT_EQ(loc.offset, 0);
  WpPrevLoc(wp, &loc);
  EXPECT_EQ(loc.bead, first + 1);
  EXPECT_EQ(loc.offset, 4);
  loc = {wp->numBeads - 1, 0};
  WpNextLoc(wp, &loc);
  EXPECT_EQ(loc.bead, 0);
  loc = {1, 0};
  WpPrevLoc(wp, &loc);
  EXPECT_EQ(loc.bead, 0);
}

}  // namespace
