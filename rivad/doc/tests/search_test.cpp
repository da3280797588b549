// Pattern search, replace and case changes, on the GNU GPL as one paragraph a line
// and on small documents: counts against grep, replace-all against sed.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "commandoutput.h"
#include "editfixture.h"
#include "wpcompile.h"
#include "wpcopy.h"
#include "wpfldstruct.h"
#include "wpnotice.h"
#include "wpwords.h"
#include "wpnav.h"
#include "wpmatch.h"
#include "wpnames.h"
#include "wpput.h"
#include "wpundo.h"

namespace {

const char* const kGpl = "/usr/share/common-licenses/GPL-3";

class Search : public EditTest {
protected:
  // The file's lines as paragraphs in front of the main flow's last paragraph.
  bool loadLines(const char* path) {
    std::ifstream in(path);
    if (!in) return false;
    std::vector<EdBead*> beads;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) beads.push_back(text(line.c_str()));
      beads.push_back(bead(ED_PARAGRAPH));
    }
    insert(wp->flowStart + 1, beads);
    return true;
  }
  std::string flowText() { return wpGetRawText(wp, wp->beads, wp->flowStart + 1, wp->flowEnd - 1); }
  int countForward(const char* pattern, bool caseSensitive) {
    wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
    int n = 0;
    while (EdTextSearch(wp, pattern, caseSensitive, true, nullptr, nullptr, true) && n < 100000) {
      ++n;
      if (WpLocEqualToLoc(wp, wp->selStart, wp->selEnd) && !EdNextVisibleLoc(wp, &wp->selEnd)) break;
      wp->selStart = wp->selEnd;
    }
    return n;
  }
  std::string selected() {
    return edGetRawTextNewliner(wp, {wp->selStart, wp->selEnd}, true, false, true);
  }
};

TEST_F(Search, CountsAgreeWithGrep) {
  if (!loadLines(kGpl)) GTEST_SKIP() << "no " << kGpl;
  for (const char* s : {"the", "License", "program", "GNU General Public", "of the", "Foundation,", "zzzz"}) {
    for (bool cs : {true, false}) {
      const std::string grep = std::string("grep -o -F ") + (cs ? "" : "-i ") + "'" + s + "' " + kGpl + " | wc -l";
      EXPECT_EQ(countForward(s, cs), std::stoi(CommandOutput(grep))) << s << (cs ? " case" : " any case");
    }
  }
}

TEST_F(Search, ReplaceAllAgreesWithSed) {
  if (!loadLines(kGpl)) GTEST_SKIP() << "no " << kGpl;
  wp->undoRecording = true;
  const struct { const char* from; const char* to; } cases[] = {{"License", "Licence"}, {"the", "THE"},
                                                                 {"program", "p"}};
  for (const auto& c : cases) {
    ASSERT_EQ(WpReplaceAll(wp, c.from, true, c.to, false), 1) << c.from;
    // sed of the text as it stood before this replacement: the earlier rows came first.
    static std::string sedScript;
    sedScript += std::string(" -e 's/") + c.from + "/" + c.to + "/g'";
    EXPECT_EQ(flowText(), CommandOutput("sed" + sedScript + " " + kGpl) + "\n") << c.from;
  }
  ASSERT_FALSE(undoSteps().empty());
  EXPECT_EQ(undoSteps().back(), "Replace All");
  EXPECT_EQ(WpReplaceAll(wp, "absent text", true, "x", false), 0);
}

// Patterns as rows: the text, the pattern, case-sensitive, what the first
// forward search from the start selects.
TEST_F(Search, PatternsFindWhatTheyName) {
  addParagraph(wp->flowStart + 1, "Half-baked Ideas, and more words");
  const struct { const char* pattern; bool cs; const char* found; } rows[] = {
      {"\\<\\*\\>", false, "Half"},          // the first whole word; "-" ends it
      {"\\<half-\\*\\>", false, "Half-baked"}, // a hyphen in the text joins words
      {"ideas", false, "Ideas"},
      {"ideas", true, ""},
      {"\\<mo\\?e\\>", false, "more"},
      {"words\\p", false, "words\n"},
      {"\\[Half", true, "Half"},
      {"\\<and\\>", true, "and"},
      {"\\|Lff|", true, ""},                 // a character by code not present
      {"\\|Q|", true, ""},                   // a malformed escape adds nothing
  };
  for (const auto& r : rows) {
    wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
    const int found = EdTextSearch(wp, r.pattern, r.cs, true, nullptr, nullptr, true);
    EXPECT_EQ(found ? selected() : "", r.found) << r.pattern;
  }
  // Each word in turn.
  wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
  std::vector<std::string> words;
  while (WpFindAnyWord(wp, true)) {
    words.push_back(selected());
    wp->selStart = wp->selEnd;
  }
  EXPECT_EQ(words, (std::vector<std::string>{"Half", "baked", "Ideas", "and", "more", "words"}));
}

// A field of a kind is found and selected whole; a style's paragraph likewise.
TEST_F(Search, FieldsAndStyles) {
  int at = addParagraph(wp->flowStart + 1, "before ");
  auto* fs = field(EdFieldTypeFromName(wp, "hyper_target"));
  auto* end = bead(ED_FIELD_END);
  insert(at - 1, {fs, end});
  wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
  ASSERT_EQ(EdTextSearch(wp, "\\|Fhyper_target|", true, true, nullptr, nullptr, true), 1);
  EXPECT_EQ(wp->selStart.bead, at - 1);
  EXPECT_EQ(wp->selStart.offset, 0);
  // The end at the end of the field's last bead.
  EXPECT_EQ(wp->selEnd.bead, at);
  EXPECT_EQ(wp->selEnd.offset, edBeadEnd(wp, at));
}

// Filters: a word is found only where its attributes pass; a pattern of no
// element finds whole runs that pass; a paragraph filter selects paragraphs by
// their resolved attributes; a page-number field is passed whole.
TEST_F(Search, AttributeFiltersAndRunsOfAttributes) {
  auto bold = [this](const char* s) {
    EdTextBead* t = text(s);
    t->attrs->text.v.textFlags = WP_TF_BOLD;
    t->attrs->text.textMask = WP_TM_BOLD;
    return t;
  };
  auto centred = static_cast<EdParagraphBead*>(bead(ED_PARAGRAPH));
  centred->attrs->para.v.paraFlags = static_cast<uint16_t>(1u << 3);  // justification 1, centred
  centred->attrs->para.paraMask = WP_PM_JUSTIFY;
  auto* page = field(19);
  insert(wp->flowStart + 1, {text("plain word "), bold("word"), bold(" and more"), text(" end"), bead(ED_PARAGRAPH),
                             text("word "), page, text("word"), bead(ED_FIELD_END), centred});
  WpTextFilter boldOnly{};
  boldOnly.attrs.textFlags = WP_TF_BOLD;
  boldOnly.flags = WP_TM_BOLD;
  auto finds = [&](const char* pattern, const WpParaFilter* pf, const WpTextFilter* tf) {
    std::vector<std::string> out;
    wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
    while (out.size() < 10 && EdTextSearch(wp, pattern, false, true, pf, tf, true)) {
      out.push_back(selected());
      wp->selStart = wp->selEnd;
    }
    return out;
  };
  EXPECT_EQ(finds("word", nullptr, nullptr), (std::vector<std::string>{"word", "word", "word"}))
      << "the page number's text is not searched";
  EXPECT_EQ(finds("word", nullptr, &boldOnly), (std::vector<std::string>{"word"}));
  EXPECT_EQ(finds("", nullptr, &boldOnly), (std::vector<std::string>{"word and more"})) << "one run of both beads";
  WpTextFilter none{};
  EXPECT_EQ(finds("", nullptr, &none), std::vector<std::string>{}) << "a filter of no flag is none";
  WpParaFilter centre{};
  centre.attrs.paraFlags = static_cast<uint16_t>(1u << 3);
  centre.flags = WP_PM_JUSTIFY;
  EXPECT_EQ(finds("word", &centre, nullptr), (std::vector<std::string>{"word"}));
  // Backward from the end, the bold run is taken whole.
  wp->selStart = wp->selEnd = {wp->flowEnd - 1, 0};
  ASSERT_EQ(EdTextSearch(wp, "", false, false, nullptr, &boldOnly, true), 1);
  EXPECT_EQ(selected(), "word and more");
}

// In form mode a search passes over locked cells.
TEST_F(Search, FormModePassesOverLockedCells) {
  std::vector<EdBead*> cells = row({"needle one", "needle two"});
  auto* first = static_cast<EdCellEndBead*>(cells[2]);
  first->cellFlags |= ED_CELL_LOCKED;
  insert(wp->flowStart + 1, cells);
  for (bool form : {false, true}) {
    wp->formMode = form;
    wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
    ASSERT_EQ(EdTextSearch(wp, "needle", true, true, nullptr, nullptr, true), 1);
    EXPECT_EQ(EdBeadText(WpBead<EdTextBead>(wp, wp->selStart.bead)), std::string(form ? "needle two" : "needle one"));
  }
  wp->formMode = false;
}

// From the main flow a forward search goes on into the header of the first
// section before the footnote referred to after it, and from the header on to
// the footnote; a header both odd and even pages use is searched once.
TEST_F(Search, SearchGoesOnIntoHeadersAndFootnotesInReadingOrder) {
  int at = addParagraph(wp->flowStart + 1, "main text");
  auto* section = static_cast<EdSectionBead*>(bead(ED_SECTION));
  for (int v : {int(WP_HF_ODD_HEADER), int(WP_HF_EVEN_HEADER)}) {
    section->hdrFtrMode[v] = v == WP_HF_ODD_HEADER ? 1 : 2;
    std::strcpy(section->hdrFtrName[v], "_KV_HF_1");
  }
  at = insert(at, {section});
  auto* ref = field(4);
  std::strcpy(ref->footnoteName, "1");
  auto* split = bead(ED_FIELD_SPLIT);
  auto* end = bead(ED_FIELD_END);
  EdSetFieldLevel(split, 1);
  EdSetFieldLevel(end, 1);
  at = insert(at, {text("more "), ref, split, end, bead(ED_PARAGRAPH)});
  auto body = [&](int startClass, const char* name) {
    auto* start = static_cast<EdNamedStartBead*>(bead(startClass));
    std::strcpy(start->name, name);
    insert(wp->flowEnd + 1, {start, text("needle here"), bead(ED_PARAGRAPH), bead(startClass + 1)});
  };
  body(ED_FOOTNOTE_START, "1");
  body(ED_HDRFTR_START, "_KV_HF_1");
  auto regionOf = [&](int bead) {
    for (int i = bead; i > wp->flowEnd; --i)
      if (WpClassOf(wp, i) == ED_HDRFTR_START || WpClassOf(wp, i) == ED_FOOTNOTE_START) return WpClassOf(wp, i);
    return 0;
  };
  wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
  std::vector<int> found;
  while (EdTextSearch(wp, "needle", true, true, nullptr, nullptr, false) && found.size() < 5) {
    found.push_back(regionOf(wp->selStart.bead));
    wp->selStart = wp->selEnd;
  }
  EXPECT_EQ(found, (std::vector<int>{ED_HDRFTR_START, ED_FOOTNOTE_START}));
  EXPECT_EQ(EdTextSearch(wp, "needle", true, true, nullptr, nullptr, true), 0) << "the current flow only";
}

// Replacing follows the case of what it replaces under match case; the case
// cycle goes lower, upper, initial capitals, lower.
TEST_F(Search, ReplaceCaseAndShiftCase) {
  addParagraph(wp->flowStart + 1, "HELLO World there");
  const int t = wp->flowStart + 1;
  wp->selStart = {t, 0};
  wp->selEnd = {t, 5};
  EdTextReplace(wp, "bye", true);
  EXPECT_EQ(flowTexts(), "BYE World there");
  wp->selStart = {t, 4};
  wp->selEnd = {t, 9};
  EdTextReplace(wp, "big moon", true);
  EXPECT_EQ(flowTexts(), "BYE Big Moon there");
  wp->selStart = {t, 0};
  wp->selEnd = {t, 3};
  EdTextReplace(wp, "a\\pb", false);
  EXPECT_EQ(flowTexts(), "a|b| Big Moon there");
  // "\c" with other text is refused and changes nothing.
  WpUiNotesOf(wp).errorBoxes.clear();
  wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
  EdTextReplace(wp, "x\\c", false);
  EXPECT_EQ(WpUiNotesOf(wp).errorBoxes.size(), 1u);
  EXPECT_EQ(flowTexts(), "a|b| Big Moon there");
  int word = EdSearchForBeadType(wp, wp->flowStart, ED_TEXT);
  for (int k = 0; k < 2; ++k) word = EdSearchForBeadType(wp, word + 1, ED_TEXT);
  std::vector<std::string> cycle;
  for (int k = 0; k < 3; ++k) {
    WpShiftCase(wp, {{word, 13}, {word, 13}});
    cycle.push_back(texts(word, word));
  }
  EXPECT_EQ(cycle, (std::vector<std::string>{" Big Moon THERE", " Big Moon There", " Big Moon there"}));
}

// Matches inside a protected field are passed over by replace-all.
TEST_F(Search, ReplaceAllSkipsProtectedFields) {
  int at = addParagraph(wp->flowStart + 1, "cat ");
  auto* fs = field(EdFieldTypeFromName(wp, "hyper_target"));
  EdTextBead* value = text("cat");
  EdSetFieldLevel(value, 1);
  auto* split = bead(ED_FIELD_SPLIT);
  EdSetFieldLevel(split, 1);
  auto* end = bead(ED_FIELD_END);
  EdSetFieldLevel(end, 1);
  insert(at - 1, {fs, split, value, end});
  ASSERT_EQ(WpReplaceAll(wp, "cat", true, "dog", false), 1);
  EXPECT_EQ(flowTexts(), "dog |cat");
}

}  // namespace
