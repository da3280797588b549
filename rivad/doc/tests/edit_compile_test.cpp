// Field compilation: the method text split into arguments, the kind and the options
// stored in the FIELD_START, recompilation of what a field keeps, nested fields in
// a method, and the undo steps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editfixture.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpgloss.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpput.h"
#include "wpundo.h"

namespace {

// Each test puts a field of some method text into the flow, compiles it and reads the result from
// the FIELD_START. That bead is looked up again after the compile, through the index
// EdCompileField returns, instead of using the pointer that was inserted.
class CompileTest : public EditTest {
protected:
  // A field of the method text with an empty value inserted in the main flow.
  int addField(const char* method, EdFieldStartBead* start = nullptr) {
    // New fields go to the very front of the flow, so the latest one is first and the earlier ones
    // move back.
    int at = wp->flowStart + 1;
    std::vector<EdBead*> beads{start ? start : field(0)};
    // An empty method gets no text bead, so the FIELD_SPLIT follows the FIELD_START directly. The
    // FIELD_END is then at + 2 instead of at + 3.
    if (*method) beads.push_back(text(method));
    beads.push_back(bead(ED_FIELD_SPLIT));
    beads.push_back(bead(ED_FIELD_END));
    insert(at, beads);
    return at;
  }
  EdFieldStartBead* compiled(const char* method) { return WpBead<EdFieldStartBead>(wp, EdCompileField(wp, addField(method))); }
  static std::vector<std::string> args(const EdFieldStartBead* f) {
    std::vector<std::string> out;
    for (int k = 0; k < f->numArgs; ++k) out.push_back(EdFieldArg(f, k));
    return out;
  }
  using Args = std::vector<std::string>;
};

// The cases cover where an argument ends. An opening quote in the middle of a word starts a new
// argument, a backslash keeps a quote as a character, and a lone backslash at the end is dropped.
// An unclosed quote takes the rest of the text with its double blanks, and "" counts as an empty
// argument.
TEST_F(CompileTest, MethodTextSplitsIntoArguments) {
  std::string words;
  for (int k = 1; k <= 25; ++k) words.append(1, 'w').append(std::to_string(k)).append(1, ' ');
  Args twenty;
  // The method has 25 words but only the first 20 are kept; the rest are dropped without failing
  // the compile.
  for (int k = 1; k <= 20; ++k) twenty.push_back(std::string(1, 'w').append(std::to_string(k)));
  struct Case {
    std::string method;
    Args args;
  } cases[] = {
      {"series \"two words\" -level 2", {"series", "two words", "-level", "2"}},
      {"  glossary\t\t  a   b ", {"glossary", "a", "b"}},
      {"plain \"\" x", {"plain", "", "x"}},
      {"plain a\"b c\"d", {"plain", "a", "b c", "d"}},
      {"plain a\\\"b", {"plain", "a\"b"}},
      {"plain \"q\\\"uote\" end\\", {"plain", "q\"uote", "end"}},
      {"plain \"open rest  of it", {"plain", "open rest  of it"}},
      {words, twenty},
      {"   ", {}},
  };
  for (const Case& c : cases) {
    EdFieldStartBead* f = compiled(c.method.c_str());
    EXPECT_EQ(args(f), c.args) << c.method;
  }
}

// Names are matched with their case, so "number" is 3 but "Number" is 0, the kind that empty and
// unknown names also get.
TEST_F(CompileTest, KeywordsGiveTheKind) {
  struct Case {
    const char* name;
    int type;
  } cases[] = {{"number", 3}, {"series", 3}, {"Number", 0}, {"-", 18}, {"make_TOC", 14},
               {"html_tag", 27}, {"plain", 29}, {"", 0}, {"nonsense", 0}};
  for (const Case& c : cases) EXPECT_EQ(EdFieldTypeFromName(wp, c.name), c.type) << c.name;
  EXPECT_EQ(compiled("xref a -pageBottom")->fieldType, 10);
  // The kind comes from the first argument alone: with an option in front, "date" is not taken as
  // the keyword.
  EXPECT_EQ(compiled("-noEval date")->fieldType, 0);
}

// "-readEval" and "-saveOutOfDate" set the same bit. "-preserveVal" is kept in word2 and not in
// fieldFlags, so it has a column of its own and is masked out of the other bits there.
TEST_F(CompileTest, GeneralOptionsSetTheirFlags) {
  struct Case {
    const char* method;
    uint8_t flags;
    uint32_t preserve;
  } cases[] = {
      {"date -readEval", ED_FLD_BIT3, 0},
      {"date -saveOutOfDate -printEval", ED_FLD_BIT3 | ED_FLD_PRINT_EVAL, 0},
      {"-noEval date", ED_FLD_NO_EVAL, 0},
      {"date -saveEval -emptyValue -preserveVal", ED_FLD_SAVE_EVAL | ED_FLD_EMPTY_VALUE, ED_FLD_PRESERVE_VAL},
  };
  for (const Case& c : cases) {
    EdFieldStartBead* f = compiled(c.method);
    EXPECT_EQ(f->fieldFlags, c.flags) << c.method;
    EXPECT_EQ(f->word2 & ED_FLD_PRESERVE_VAL, c.preserve) << c.method;
  }
  EdFieldStartBead* styled = compiled("date -textStyle Heading");
  // Equal style names give the same pointer, so comparing pointers is enough. An option that ends
  // the method without its value leaves the style null.
  EXPECT_EQ(styled->fieldStyle, WpStyleName(wp, "Heading"));
  EXPECT_EQ(compiled("date -textStyle")->fieldStyle, nullptr);
}

// "FootnoteEndDoc$" is stored as "Endnote$" whether it comes from "number" or from "-series". Only
// "-endDoc" also changes footnoteKind: "footnote -series FootnoteEndDoc$" gets the same series
// name but keeps kind 0. With "-text" the series name is empty.
TEST_F(CompileTest, SeriesAndFootnotesNameTheirSeries) {
  struct Case {
    const char* method;
    const char* series;
    int endDoc;
  } cases[] = {
      {"series fig", "fig", 0},
      {"number FootnoteEndDoc$", "Endnote$", 0},
      {"footnote -endDoc", "Endnote$", 1},
      {"footnote", "Footnote$", 0},
      {"footnote -series FootnoteEndDoc$", "Endnote$", 0},
      {"footnote -text x", "", 0},
  };
  for (const Case& c : cases) {
    EdFieldStartBead* f = compiled(c.method);
    EXPECT_STREQ(f->seriesName, c.series) << c.method;
    EXPECT_STREQ(f->compiledName, c.series) << c.method;
    // Kind 4 is the footnote; for the other methods the endDoc column is not checked.
    if (f->fieldType == 4) {
      EXPECT_EQ(f->footnoteKind, c.endDoc) << c.method;
    }
  }
  // Series fields and footnote marks are not numbered until series execution
  // numbers them: a mark taken as numbered showed 1 whatever its place.
  for (const char* method : {"series fig", "footnote", "footnote -series Footnote$"}) {
    EdFieldStartBead* s = compiled(method);
    EXPECT_EQ(s->block[WP_SER_LEVEL], -1) << method;
    for (int k = 0; k < 10; ++k) EXPECT_EQ(s->block[WP_SER_COUNTERS + k], -1) << method;
  }
}

// A plain "macro" reacts to a double click by default, "macro_string" does when the option asks
// for it, and "if_macro" does not by default.
TEST_F(CompileTest, KindSettings) {
  EXPECT_EQ(compiled("xref a -pageTop")->block[WP_FLD_PAGE_BASED], 1);
  EXPECT_EQ(compiled("xref a")->block[WP_FLD_PAGE_BASED], 0);
  EXPECT_EQ(compiled("xref_source a -live")->block[WP_FLD_LIVE], 1);
  EXPECT_EQ(compiled("macro m")->block[WP_FLD_DOUBLE_CLICK], 1);
  EXPECT_EQ(compiled("macro_string m -doubleClick")->block[WP_FLD_DOUBLE_CLICK], 1);
  EXPECT_EQ(compiled("if_macro m")->block[WP_FLD_DOUBLE_CLICK], 0);
  EXPECT_EQ(compiled("glossary Sig")->blockName, WpGlossaryName(wp, "Sig"));

  EdFieldStartBead* merge = field(15);
  // No option in "merge name" gives the column, so the compile has to carry the 4 over from the
  // old FIELD_START.
  merge->block[WP_FLD_MERGE_COLUMN] = 4;
  int at = addField("merge name", merge);
  EXPECT_EQ(WpBead<EdFieldStartBead>(wp, EdCompileField(wp, at))->block[WP_FLD_MERGE_COLUMN], 4);
}

TEST_F(CompileTest, InsetOptions) {
  EdFieldStartBead* old = field(6);
  // The date and the in-use flag have no option in the method either; they must survive from the
  // start bead that was there before.
  old->block[WP_INSET_DATE] = 1234;
  old->fieldFlags2 = ED_FLD2_IN_USE;
  int at = addField("link \"/tmp/a.doc\" -type SS -docType 203 -cvt conv -app HELP_DISPLAY_x -view V1 "
                    "-ssRange -clipMode clipToFit -xscale 0.5 -yoffset 7",
                    old);
  auto* f = WpBead<EdFieldStartBead>(wp, EdCompileField(wp, at));
  EXPECT_EQ(f->fieldType, 6);
  EXPECT_EQ(f->block[WP_INSET_DATE], 1234);
  EXPECT_EQ(f->block[WP_INSET_APP_TYPE], 3);
  EXPECT_EQ(f->block[WP_INSET_DOC_TYPE], 203);
  EXPECT_STREQ(f->inset.cvtName, "conv");
  EXPECT_STREQ(f->inset.viewName, "V1");
  EXPECT_EQ(f->inset.ssMode, 1);
  EXPECT_EQ(f->inset.clipMode, 1);
  EXPECT_EQ(f->inset.xScale, 0.5);
  // Options that are not given show their defaults: a scale of 1.0 and a source height of -1.
  EXPECT_EQ(f->inset.yScale, 1.0);
  EXPECT_EQ(f->inset.yOffset, 7);
  EXPECT_EQ(f->inset.srcHeight, -1);
  // The equality also shows that "-xscale", "-clipMode" and "-ssRange" add no flag here, while
  // "-yoffset" does.
  EXPECT_EQ(f->inset.insetFlags, WP_INSET_YOFFSET | WP_INSET_HELP_DISPLAY);
  EXPECT_EQ(f->fieldFlags2, ED_FLD2_IN_USE);

  EdFieldStartBead* more =
      compiled("link b -srcWidth 30 -proportional -shrinkToFit -htmlImg \" \" -cvtcmd -picture");
  EXPECT_EQ(more->inset.srcWidth, 30);
  // "-cvtcmd" takes "-picture" as its value; the blank image URL sets nothing.
  EXPECT_EQ(more->inset.insetFlags, WP_INSET_SRC_WIDTH | WP_INSET_PROPORTIONAL);
  EXPECT_EQ(more->fieldFlags2, 1u << 2);
  EXPECT_TRUE(compiled("link b -htmlImg x.png")->inset.insetFlags & WP_INSET_HTML_IMG);

  // "-type GR" alone marks the inset as a picture, without "-picture". The "-xscale" at the end
  // has no value, so the scale stays 1.0.
  EdFieldStartBead* picture = compiled("local_inset obj -type GR -xscale");
  EXPECT_EQ(picture->block[WP_INSET_APP_TYPE], 2);
  EXPECT_TRUE(picture->fieldFlags2 & ED_FLD2_PICTURE);
  EXPECT_EQ(picture->block[WP_INSET_DOC_TYPE], -1);
  EXPECT_EQ(picture->inset.xScale, 1.0);
}

TEST_F(CompileTest, EntryFields) {
  int at = addField("entry name -maxChars 12 -case 6 -locked -underline -promptText \"Your name\" -minWidth 1440");
  // START, one text bead, SPLIT and END: the method is a single text bead, so the end is three
  // beads on.
  int end = at + 3;
  auto* f = WpBead<EdFieldStartBead>(wp, EdCompileField(wp, at));
  EXPECT_EQ(f->entryNames[WP_ENTRY_TAG], WpTagName(wp, "name"));
  EXPECT_EQ(f->entryNames[WP_ENTRY_PROMPT_TEXT], WpTagName(wp, "Your name"));
  EXPECT_EQ(f->entryNames[WP_ENTRY_ENTER_MACRO], nullptr);
  EXPECT_EQ(f->block[WP_FLD_MAX_CHARS], 12);
  // The value is 21, from 1 + 4 + 16: the 6 given to "-case" is stored as 2 in the bits from 3 up,
  // not as 6.
  EXPECT_EQ(f->entryFlags, 1u | 4u | 2u << 3);
  auto* e = WpBead<EdFieldEndBead>(wp, end);
  ASSERT_EQ(e->beadClass, ED_FIELD_END);
  // The minimum width is kept in the FIELD_END, so compiling an entry field changes both ends of
  // it.
  EXPECT_EQ(e->word, 1440u);
  EXPECT_TRUE(e->flags & ED_ENTRY_FIELD_END);

  // A numeric option without its number gives 0, and a width that was not asked for leaves the
  // end's word at 0.
  EdFieldStartBead* bare = compiled("entry name -maxChars");
  EXPECT_EQ(bare->block[WP_FLD_MAX_CHARS], 0);
  EXPECT_EQ(WpBead<EdFieldEndBead>(wp, wp->flowStart + 4)->word, 0u);
}

TEST_F(CompileTest, RecompilingKeepsStateButNotRemovedOptions) {
  EdFieldStartBead* old = field(3);
  // The first two flags are state and must outlive the compile. The third stands for an option
  // that "date" does not have, so it must go, as must the style set below.
  old->fieldFlags = ED_FLD_EDITABLE | ED_FLD_OUTDATED | ED_FLD_NO_EVAL;
  std::strcpy(old->footnoteName, "fn1");
  EdBead* kept[2] = {text("kept"), nullptr};
  // The saved value is a copy with beads of its own, so the bead made here is freed at once and
  // the field keeps the copy.
  old->savedValue = WpCopyBeadArray(wp, kept);
  EdFreeBead(wp, kept[0]);
  old->fieldStyle = WpStyleName(wp, "Heading");
  int at = addField("date", old);
  auto* f = WpBead<EdFieldStartBead>(wp, EdCompileField(wp, at));
  EXPECT_EQ(f->fieldFlags, ED_FLD_EDITABLE | ED_FLD_OUTDATED);
  EXPECT_STREQ(f->footnoteName, "fn1");
  ASSERT_NE(f->savedValue, nullptr);
  EXPECT_STREQ(EdBeadText(static_cast<EdTextBead*>(f->savedValue[0])), "kept");
  EXPECT_EQ(f->fieldStyle, nullptr);

  // A method that became empty leaves the field protected, up to date and kind 0.
  f->fieldFlags = ED_FLD_EDITABLE | ED_FLD_OUTDATED;
  // Removes the only method bead, leaving the FIELD_SPLIT right after the FIELD_START.
  edDeleteBead(wp, at + 1);
  f = WpBead<EdFieldStartBead>(wp, EdCompileField(wp, at));
  EXPECT_EQ(f->fieldType, 0);
  EXPECT_EQ(f->numArgs, 0);
  EXPECT_EQ(f->fieldFlags, 0);
}

// A field read with a kind its method does not name (a footnote reference with no
// method, a date field whose text is its own) keeps its kind and settings however
// often it is compiled.
TEST_F(CompileTest, AReadKindThatNoMethodNamesIsKept) {
  // These kinds came with the bead and were never named by a method, unlike the field in the test
  // above, which was compiled from "date" and falls to kind 0 when its text goes.
  struct Case {
    const char* method;
    int kind;
  } cases[] = {{"", 4}, {"PAGE", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    EdFieldStartBead* read = field(c.kind);
    read->fieldFlags = ED_FLD_EDITABLE;
    read->footnoteKind = 1;
    std::strcpy(read->footnoteName, "fn1");
    int at = addField(c.method, read);
    // The second round compiles what the first one produced, so a setting lost or altered by a
    // compile would show.
    for (int round = 0; round < 2; ++round) {
      at = EdCompileField(wp, at);
      const auto* f = WpBead<EdFieldStartBead>(wp, at);
      EXPECT_EQ(f->fieldType, c.kind);
      EXPECT_EQ(f->fieldFlags, ED_FLD_EDITABLE);
      EXPECT_EQ(f->footnoteKind, 1);
      EXPECT_STREQ(f->footnoteName, "fn1");
    }
  }
}

TEST_F(CompileTest, MethodSpansBeadsAndNestedFieldsGiveTheirValue) {
  int at = wp->flowStart + 1;
  // The nested field gives its value "Sig" and not its method "plain". The paragraph mark
  // separates two words as a blank does, so "Heading" becomes the value of "-textStyle".
  insert(at, {field(0), text("glossary "), field(29), text("plain"), bead(ED_FIELD_SPLIT), text("Sig"),
              bead(ED_FIELD_END), text(" -textStyle"), bead(ED_PARAGRAPH), text("Heading"),
              bead(ED_FIELD_SPLIT), bead(ED_FIELD_END)});
  auto* f = WpBead<EdFieldStartBead>(wp, EdCompileField(wp, at));
  EXPECT_EQ(args(f), (Args{"glossary", "Sig", "-textStyle", "Heading"}));
  std::string faces;
  // The range ends at offset 7 of the "Heading" bead, just past its last character. The mark comes
  // out as a newline, and faces gets one byte for each character of the text.
  std::string plain = WpGetRawTextFaceArray(wp, {{at + 1, 0}, {at + 9, 7}}, true, false, true, &faces);
  EXPECT_EQ(plain, "glossary Sig -textStyle\nHeading");
  EXPECT_EQ(faces, std::string(plain.size(), 1));
  // The end offset is exclusive: 2 to 5 of "glossary " is "oss".
  EXPECT_EQ(WpGetRawTextFaceArray(wp, {{at + 1, 2}, {at + 1, 5}}, false, false, false, nullptr), "oss");
}

TEST_F(CompileTest, SymbolFacesInTextOptionsAreLiteral) {
  // Quotes drawn in a symbol face stay characters of a "-dtext" text.
  const char text[] = "footnote -dtext \"a\"b\" \"c\"";
  unsigned char faces[sizeof text] = {};
  for (size_t i = 0; i < sizeof text; ++i) faces[i] = 1;
  // Index 16 is the opening quote, 17 the "a" and 18 the quote after it. In face 1 that quote
  // would close the argument after "a"; in face 2 it is kept, and the one at 20 closes it.
  faces[18] = 2;  // the quote after "a"
  int at = addField("");
  // The text and its faces are passed in, so the field's own method can be empty. Both arrays run
  // in parallel, one face for each character.
  EdCompileWFieldStr(wp, at, text, faces);
  EXPECT_EQ(args(WpBead<EdFieldStartBead>(wp, at)), (Args{"footnote", "-dtext", "a\"b", "c"}));
}

TEST_F(CompileTest, CompilingIsOneUndoStep) {
  addField("date");
  addField("series fig");
  // Drops what was logged before, so the first entry is the start of the compile step.
  WpUndoClear(wp);
  wp->undoRecording = true;
  WpCompileAllFields(wp);
  std::vector<UndoEntry> log = undoEntries(wp);
  // At least a step start, one change for each of the two fields and a step end.
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log.front().kind, WP_UNDO_STEP_START);
  EXPECT_EQ(log.front().label, "Compile All Fields");
  EXPECT_EQ(log.back().kind, WP_UNDO_STEP_END);
  // The two fields' compiles are inside the one step: both fields changed.
  int changes = 0;
  for (const UndoEntry& r : log) {
    EXPECT_EQ(r.step, log.front().step);
    changes += r.kind == WP_UNDO_CHANGE;
  }
  EXPECT_GE(changes, 2);
  // The series field was added last and is therefore first in the flow.
  EXPECT_EQ(WpBead<EdFieldStartBead>(wp, wp->flowStart + 1)->fieldType, 3);
  // Only the place of the series' queued renumbering is marked.
  ASSERT_EQ(WpGetNumNamedMarks(wp), 1);
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the name open.
  EXPECT_EQ(std::string(WpGetNamedMarkNum(wp, 0)->name).rfind("$$AL-", 0), 0u);
  EXPECT_EQ(structureProblems(), "");
}

}  // namespace
