// Field evaluation on read documents: the value each kind of field makes, error
// values, text styles and kept edits, tables shrunk to their column, dates and
// times as GNU date writes them, and evaluated documents that stay legal and read
// back to the same bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <functional>
#include <ctime>
#include <string>
#include <vector>

#include "commandoutput.h"
#include "corefixture.h"
#include "kvtaskmem.h"
#include "kvvalue.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpevaluators.h"
#include "wpexecute.h"
#include "wpnumber.h"
#include "wpfield.h"
#include "wpgloss.h"
#include "wpkelbeads.h"
#include "wpkeldata.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wpput.h"
#include "wputils.h"
#include "wpmacrofield.h"
#include "wpnames.h"
#include "wpvars.h"

namespace {

constexpr std::time_t kClock = 1700000000;  // 2023-11-14 22:13:20 UTC
// Installed as the clock of field evaluation, this makes date and time values repeatable; the same
// number is passed to GNU date for comparison.
std::time_t fixedClock() { return kClock; }

// A field with its method and a value in the flow, ended by a paragraph.
std::string field(const std::string& method, const std::string& value = "old") {
  // The method is written inside a quoted text, so its own quotes and backslashes need a backslash
  // in front: if_var "on" is written as if_var \"on\".
  std::string quoted;
  for (char c : method) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  // The field comes out as start, method text, split, value and end, followed by a paragraph mark.
  // With an empty value there is no TEXT between split and end.
  return "<start_field>\n<text \"" + quoted + "\">\n<field_value>\n" +
         (value.empty() ? "" : "<text \"" + value + "\">\n") + "<end_field>\n<para \"Normal\">\n";
}

const std::string kSection = "<section pageWidth:12240 pageHeight:15840>\n";
const std::string kVars = "<start_vars>\n<end_vars>\n";

// The macro hook is a plain function without an object to keep state in, so what it observes goes
// into these globals. They outlive a test, so a test that adds to the clicks has to clear them
// first.
std::string gClicks;
int gButtonFileMode = 0;
std::string gButtonFile;

// The macros of the macro-text fields, answered natively.
int interpreter(WPX* wp, const char* name, const KelData* args, int count, KelData* result) {
  // A macro answers by setting the result and returning 0; a name not handled below returns 5 with
  // an array describing the failure. The result's type matters as much as its value: fields are
  // tested with macros that return the wrong one.
  const std::string n = name;
  if (n == "Yes" || n == "No") *result = KvMakeBoolData(n == "Yes");
  else if (n == "Structure" || n == "Partial") {
    // An embedded object's bead, or a field without its split.
    std::vector<int> classes = n == "Structure" ? std::vector<int>{ED_OBJECT} : std::vector<int>{ED_FIELD_START, ED_TEXT, ED_FIELD_END};
    *result = KvMakeArray(0);
    // Each bead is an array holding just its class number. "Structure" offers an object bead and
    // "Partial" a field without its split; both must be turned down by macro_beads.
    for (size_t i = 0; i < classes.size(); ++i)
      *result = KvAddArrayToArray(*result, int(i), KvAddIntToArray(KvMakeArray(1), 0, classes[i]));
  } else if (n == "Go") {
    // A click: the parameters, then the field's index.
    gClicks += std::to_string(count) + ":" + KvStrPtrFromDataPtr(args[0]) + ";";
    *result = KvMakeIntData(0);
  } else if (n == "Vanish") {
    // Deletes the field that called it (its index is the last argument).
    const int f = KvIntFromDataPtr(args[count - 1]);
    // The count includes both the FIELD_START and the FIELD_END, hence the plus one. The paragraph
    // mark behind the field stays.
    edDeleteSomeBeads(wp, f, EdSearchForFieldEnd(wp, f) - f + 1);
    *result = KvMakeStrData(1, "x");
  }
  else if (n == "Word") *result = KvMakeStrData(5, "hello");
  else if (n == "Empty") *result = KvMakeStrData(0, "");
  else if (n == "Num") *result = KvMakeIntData(3);
  else if (n == "WP_CREATE_BUTTON$" && count == 7) {
    // Draws "label width italic" into the file the field made, noting its mode.
    const char* path = KvStrPtrFromDataPtr(args[0]);
    // The mode is read before the file is opened for writing, so it is the one the field gave the
    // file. A missing file is noted as -1.
    struct stat st {};
    gButtonFileMode = stat(path, &st) == 0 ? int(st.st_mode & 0777) : -1;
    gButtonFile = path;
    KelData attrs = args[5];
    // The content spells out what reached the macro, so the test can check label, width and text
    // attributes by reading the object's data. Element 10 follows the style's size (20 for "Big")
    // and element 1 its italic.
    const std::string picture = std::string(KvStrPtrFromDataPtr(args[1])) + " " +
                                std::to_string(KvIntFromDataPtr(args[6])) + " " +
                                std::to_string(KvIntFromArray(attrs, 10)) +
                                (KvIntFromArray(attrs, 1) ? " italic" : "");
    FILE* out = std::fopen(path, "wb");
    std::fputs(picture.c_str(), out);
    std::fclose(out);
    *result = KvMakeIntData(1);
  }
  else if (n == "WP_CREATE_TOC@" || n == "WP_CREATE_INDEX@" || n == "Beads") {
    // Beads in their macro-array form: a bold text, a paragraph, a nested page
    // number field for the contents, and an element naming no bead class.
    auto bead = [](std::vector<KelData> elements) {
      // A zero in the list leaves that slot of the array unset, which is how the nested field
      // start below skips from its class to its sixth element.
      KelData b = KvMakeArray(int(elements.size()));
      for (size_t i = 0; i < elements.size(); ++i)
        if (elements[i]) b = KvAddDataToArray(b, int(i), elements[i]);
      return b;
    };
    auto str = [](const char* t) { return KvMakeStrData(int(std::strlen(t)), t); };
    KelData bold = KvAddIntToArray(KvMakeArray(12), 0, -1);
    // The last element names a class that does not exist. The expected value "b|P" shows that it
    // has to be passed over without failing the whole list.
    std::vector<KelData> beads = {
        bead({KvMakeIntData(ED_TEXT), KvMakeIntData(0), str(n == "Beads" ? "b" : n.c_str()), bold,
              KvAddIntToArray(KvMakeArray(12), 0, -1)}),
        bead({KvMakeIntData(ED_PARAGRAPH)}), bead({KvMakeIntData(99)})};
    // The four extra beads form a complete field inside the contents, which lets the test see what
    // happens to a field arriving as part of another one's value.
    if (n == "WP_CREATE_TOC@")
      for (int cls : {ED_FIELD_START, ED_TEXT, ED_FIELD_SPLIT, ED_FIELD_END})
        beads.push_back(cls == ED_FIELD_START ? bead({KvMakeIntData(cls), 0, 0, 0, 0, KvMakeIntData(19)})
                        : cls == ED_TEXT      ? bead({KvMakeIntData(cls), 0, str("page_number")})
                                              : bead({KvMakeIntData(cls)}));
    *result = KvMakeArray(0);
    for (size_t i = 0; i < beads.size(); ++i) *result = KvAddDataToArray(*result, int(i), beads[i]);
  }
  else if (n == "Words" && count == 2) {
    // A user number format: its number and format.
    const std::string t = std::string(1, 'n').append(std::to_string(KvIntFromDataPtr(args[0]))) + "u" +
                          std::to_string(KvIntFromDataPtr(args[1]));
    *result = KvMakeStrData(int(t.size()), t.c_str());
  }
  else if (n == "Echo") {
    // The parameters come first, then the field's index.
    const char* p = count == 2 && KvIsString(args[0]) ? KvStrPtrFromDataPtr(args[0]) : "none";
    *result = KvMakeStrData(int(std::strlen(p)), p);
  } else {
    // The failure is an array of a message and a name. A field shows it as "Broken: went wrong",
    // while a click shows the code 5 as well.
    KelData a = KvAddStrToArray(KvMakeArray(2), 0, "went wrong");
    *result = KvAddStrToArray(a, 1, n.c_str());
    return 5;
  }
  return 0;
}

// The hooks are global, so they are put in place before a test and taken out after it. Tests load
// fields written by field(), evaluate them and read back the text between split and end.
class FieldEvalTest : public CoreTest {
protected:
  void SetUp() override {
    CoreTest::SetUp();
    WpFieldClockHook = fixedClock;
    // The hook found here is kept so that TearDown can put it back; the clock and macro hooks are
    // simply cleared.
    security = WpMacroSecurityForbiddenHook;
    // "Bad" is the one forbidden name. The fields that name it must fail with 19489 although the
    // interpreter would have answered them.
    WpMacroSecurityForbiddenHook = [](const char* name) { return int(std::strcmp(name, "Bad") == 0); };
    WpFieldMacroHook = interpreter;
  }
  void TearDown() override {
    WpFieldClockHook = nullptr;
    WpFieldMacroHook = nullptr;
    WpMacroSecurityForbiddenHook = security;
    CoreTest::TearDown();
  }
  struct Case {
    std::string method, value;
  };
  // Loads one field per case, then a section, with the styles and variables,
  // lets prepare set the document up, evaluates every field and checks each value.
  void expectValues(const std::vector<Case>& cases, const std::string& styles = "<style \"Normal\">\n",
                    const std::function<void()>& prepare = [] {}) {
    std::string flow;
    for (const Case& c : cases) flow += field(c.method);
    load(doc(flow + kSection, styles, kVars));
    // This comes after the load, since it works on the loaded document, and before the evaluation,
    // which needs the variables, objects and modes it sets.
    prepare();
    evaluateAll();
    std::vector<int> f = fields();
    // The sizes must agree before the loop uses k on both lists.
    ASSERT_EQ(f.size(), cases.size());
    for (size_t k = 0; k < cases.size(); ++k) EXPECT_EQ(value(f[k]), cases[k].value) << cases[k].method;
    EXPECT_EQ(problems(), "");
  }
  int (*security)(const char*) = nullptr;
  // The FIELD_STARTs of the main flow at nesting level 1.
  std::vector<int> fields() {
    // Fields nested in a value are left out, so entry k stays the k-th field the test wrote even
    // when a value such as a table of contents brings a field of its own.
    std::vector<int> out;
    for (int i = wp->flowStart; i < wp->flowEnd; ++i)
      if (WpClassOf(wp, i) == ED_FIELD_START && EdFieldLevel(wp->beads[i]) == 1) out.push_back(i);
    return out;
  }
  // The texts of the field's value beads, "|" between them.
  std::string value(int f) {
    std::string s;
    // The value lies strictly between split and end. Beads that are not text are shown by shape(),
    // and as a CELL_END is itself drawn as "|", a cell's end between two beads reads "|||".
    const int split = EdSearchForFieldSplit(wp, f), end = EdSearchForFieldEnd(wp, f);
    for (int i = split + 1; i < end; ++i) {
      if (!s.empty()) s += "|";
      s += WpClassOf(wp, i) == ED_TEXT ? EdBeadText(WpBead<EdTextBead>(wp, i)) : shape(i, i);
    }
    return s;
  }
  EdTextBead* firstValueText(int f) {
    const int split = EdSearchForFieldSplit(wp, f), end = EdSearchForFieldEnd(wp, f);
    for (int i = split + 1; i < end; ++i)
      if (WpClassOf(wp, i) == ED_TEXT) return WpBead<EdTextBead>(wp, i);
    // A field may have no text in its value, so callers check for null before they look at the
    // attributes.
    return nullptr;
  }
  // Values change length as fields are evaluated: each one is found again.
  void evaluateAll() {
    for (size_t k = 0; k < fields().size(); ++k) EdEvaluateField(wp, fields()[k]);
  }
  // The value is freed here once the variable is set, so the caller gives it up and must not use
  // it again.
  void setVar(const char* name, KelData v) {
    WpSetDocVar(wp, name, v);
    KvFreeData(v);
  }
};

// The text a field shows when the error has no name to go with it; with one, the name takes the
// place of "ERROR", as in "nope: Error 19464".
std::string err(int code) { return "ERROR: Error " + std::to_string(code); }

TEST_F(FieldEvalTest, EachKindMakesItsValue) {
  // Several cases differ in one detail: of two -text options the last wins, an option without its
  // argument is an error, and if_var needs its variable in quotes. A missing variable counts as
  // off and shows nothing, while a missing glossary or cross-reference target is an error that
  // names it.
  struct Case {
    std::string method, value;
  } cases[] = {
      {"merge name", "[Merge 'name']"},
      {"merge", err(19461)},
      {"page_number", "???"},
      {"page_count", "0"},
      {"index entry", ""},
      {"-", ""},
      {"var_string half", "2.500000"},
      {"var_string count", "7"},
      {"var_string word", "words"},
      {"var_string missing", ""},
      {"if_var \"on\"   two words", "two words"},
      {"if_var \"off\" two words", ""},
      {"if_var \"missing\" two words", ""},
      {"if_var on two words", err(19463)},
      {"macro run -text first -text second", "second"},
      {"macro run", err(19461)},
      {"macro run -text", err(19472)},
      {"macro run -iconButton x", err(19463)},
      {"macro run -glossary G", "kept"},
      {"macro run -glossary nope", "nope: Error 19464"},
      {"glossary G", "kept"},
      {"glossary nope", "nope: Error 19464"},
      {"hyper_target t", ""},
      {"hyper_target t -text shown", "shown"},
      {"hyper_target t -text", err(19472)},
      {"xref src", "source"},
      {"xref nothere", "nothere: Error 19471"},
      {"xref", err(19461)},
      {"xref src -pageTop", "???"},
      {"date -format", err(19474)},
      {"date -textStyle", err(19472)},
      {"date -textStyle NoSuch -format %Y", "2023"},
      {"date 1 -emptyValue -format", ""},
      {"html_tag -text <b>", ""},
      {"nonsense", err(19456)},
      {"-noEval date", "old"},
  };
  // The source comes first so that the xref cases have a target. It also shifts the fields by one
  // against the table, hence the k + 1 below.
  std::string flow = field("xref_source src", "source");
  for (const Case& c : cases) flow += field(c.method);
  load(doc(flow + kSection, "<style \"Normal\">\n<start_glossary \"G\">\n<text \"kept\">\n<end_glossary>\n",
           kVars));
  // The three variables cover the types var_string turns into text: 2.5 is written with six
  // decimals, 7 without any, and the string as it is.
  setVar("half", KvMakeFloatData(2.5));
  setVar("count", KvMakeIntData(7));
  setVar("word", KvMakeStrData(5, "words"));
  setVar("on", KvMakeIntData(1));
  setVar("off", KvMakeIntData(0));
  evaluateAll();
  std::vector<int> f = fields();
  ASSERT_EQ(f.size(), std::size(cases) + 1);
  for (size_t k = 0; k < std::size(cases); ++k) {
    const int at = f[k + 1];
    EXPECT_EQ(value(at), cases[k].value) << cases[k].method;
    const auto* start = WpBead<EdFieldStartBead>(wp, at);
    // The flag must be gone after failures too, and also for the field that asked not to be
    // evaluated and kept "old".
    EXPECT_FALSE(start->fieldFlags & ED_FLD_OUTDATED) << cases[k].method;
    // Whether a case is a failure is read off its expected text: both "ERROR: Error 19461" and
    // "nope: Error 19464" contain "Error " with a small r.
    const bool isError = cases[k].value.find("Error ") != std::string::npos;
    EXPECT_EQ(bool(start->fieldFlags & ED_FLD_ERROR), isError) << cases[k].method;
    if (isError) {
      EdTextBead* t = firstValueText(at);
      ASSERT_TRUE(t);
      EXPECT_TRUE(t->attrs->text.textMask & WP_TM_BOLD);
    }
  }
  // A failure belongs in the field's value; nothing of it may stay on the instance after the last
  // field.
  EXPECT_EQ(wp->errorText[0], 0);
  EXPECT_EQ(wp->errorContext[0], 0);
  EXPECT_EQ(problems(), "");
}

TEST_F(FieldEvalTest, MacroTextFieldsCallTheirMacroWhenAllowed) {
  // "Num" and "Word" run but return a type their field cannot use, which gives 19463. "Echo"
  // without -pass receives just the field's index, so its count is 1 and it answers "none".
  expectValues({
      {"if_macro \"Yes\" shown text", "shown text"},
      {"if_macro \"No\" shown text", ""},
      {"if_macro \"Word\" shown text", err(19463)},
      {"macro_string Word", "hello"},
      {"macro_string Empty", ""},
      {"macro_string Num", err(19463)},
      {"macro_string Echo -pass one", "one"},
      {"macro_string Echo", "none"},
      {"macro_string Broken", "Broken: went wrong"},
      {"macro_string Bad", err(19489)},
      {"macro_string", err(19461)},
  });
}

TEST_F(FieldEvalTest, MacrosMakeContentTablesAndTags) {
  expectValues(
      {
          {"macro_beads Beads", "b|P"},
          {"macro_beads Num", err(19463)},
          {"macro_beads Bad", err(19489)},
          {"macro_beads Structure", err(19463)},
          {"macro_beads Partial", err(19463)},
          {"make_TOC", "WP_CREATE_TOC@|P|{|page_number|:|}"},
          {"make_index", "WP_CREATE_INDEX@|P"},
          {"var_string list", "one|P|[|a|P|||b|P|||P|]"},
          {"html_tag -text <b>", "<b>"},
          {"html_tag -text", err(19472)},
          {"html_tag -other x", err(19461)},
          {"html_tag", err(19461)},
      },
      "<style \"Normal\">\n", [&] {
        // The variable is a list whose first element is a text and whose second is an array of
        // three. The text becomes a paragraph and the inner array a table row, where the empty
        // third string leaves a cell holding nothing but its mark.
        KelData row = KvAddStrToArray(KvAddStrToArray(KvAddStrToArray(KvMakeArray(3), 0, "a"), 1, "b"), 2, "");
        setVar("list", KvAddArrayToArray(KvAddStrToArray(KvMakeArray(2), 0, "one"), 1, row));
        wp->htmlMode = 1;
        wp->viewHtmlTags = true;
      });
  std::vector<int> f = fields();
  EXPECT_TRUE(firstValueText(f[0])->attrs->text.v.textFlags & WP_TF_BOLD);
  // The contents' nested field waits for idle time; the index put the cursor after its field.
  const int nested = EdSearchForFieldSplit(wp, f[5]) + 3;
  // The contents' value starts with a text and a paragraph mark, so the nested FIELD_START is the
  // third bead after the split.
  ASSERT_EQ(WpClassOf(wp, nested), ED_FIELD_START);
  EXPECT_TRUE(WpBead<EdFieldStartBead>(wp, nested)->fieldFlags & ED_FLD_OUTDATED);
  EXPECT_TRUE(wp->fieldsNeedEval);
  // The positions were fetched after all the evaluations, so they are current here. f[6] is the
  // make_index field.
  EXPECT_EQ(wp->selStart.bead, EdSearchForFieldEnd(wp, f[6]) + 1);
  // Three cells in 7500 mils (no layout rect): 2500 each, margins 100 and 10.
  const int split = EdSearchForFieldSplit(wp, f[7]);
  for (int i = split + 1; i < EdSearchForFieldEnd(wp, f[7]); ++i)
    if (WpClassOf(wp, i) == ED_CELL_END) {
      // The row takes 7500 / 3 = 2500 for a cell, the empty one included.
      EXPECT_EQ(WpBead<EdCellEndBead>(wp, i)->attrs->width, 2500);
      EXPECT_EQ(WpBead<EdCellEndBead>(wp, i)->attrs->rightCellMargin, 10);
    }
  // Outside the HTML editor tags show nothing.
  wp->htmlMode = 0;
  // Field 8 is the html_tag that showed "<b>" above. Evaluating it again with the mode off has to
  // empty its value.
  EdEvaluateField(wp, fields()[8]);
  EXPECT_EQ(value(fields()[8]), "");
}

TEST_F(FieldEvalTest, TextButtonsBecomePicturesOfNewObjects) {
  // Two buttons are drawn and two fail before they draw, so the test counts on exactly object2 and
  // object3 being new. The name object1 is taken beforehand and must be stepped over, not
  // overwritten.
  expectValues(
      {
          {"macro run -textButton Go -buttonWidth 300", "#4"},
          {"macro run -textButton Big -textStyle Big", "#4"},
          {"macro run -textButton Go -buttonWidth", err(19474)},
          {"macro run -textButton Go -textStyle", err(19472)},
      },
      "<style \"Normal\">\n<style \"Big\" italic size:20>\n",
      // A document may already hold the name the counter gives next.
      [&] { WpCreateNewObjectBead(wp, "object1", 200, 1, 4, "keep"); });
  // The lambda sums an object up as its docType, its appType and its raw data. The length is
  // passed along because the data is taken by dataLen and not up to a closing zero.
  auto object = [&](const char* name) {
    const int o = WpObjectBeadFromMbName(wp, name);
    EXPECT_GT(o, 0) << name;
    auto* b = WpBead<EdObjectBead>(wp, o);
    return std::to_string(b->docType) + " " + std::to_string(b->appType) + " " +
           std::string(reinterpret_cast<const char*>(EdBeadData(b)), b->dataLen);
  };
  EXPECT_EQ(object("object1"), "200 1 keep");
  // The macro received the width 300 from the option and the size 14. Without the option, as for
  // object3, the width arrives as 0, and the size 20 and the italic come from the style "Big".
  EXPECT_EQ(object("object2"), "201 2 Go 300 14");
  EXPECT_EQ(object("object3"), "201 2 Big 0 20 italic");
  // The file must be readable and writable by its owner alone from the moment the field makes it.
  EXPECT_EQ(gButtonFileMode, 0600);
  // The host's suffix of graphics files.
  EXPECT_TRUE(gButtonFile.ends_with(".kg")) << gButtonFile;
  struct stat st {};
  // Here stat() has to fail: once the picture is in its object the temporary file should be gone.
  EXPECT_NE(stat(gButtonFile.c_str(), &st), 0) << "the button's file is left behind";
  const int split = EdSearchForFieldSplit(wp, fields()[0]);
  ASSERT_EQ(WpClassOf(wp, split + 1), ED_BITMAP);
  const auto* picture = WpBead<EdBitmapBead>(wp, split + 1);
  EXPECT_TRUE(picture->bitmapFlags2 & ED_BM2_PROPORTIONAL);
  EXPECT_EQ(picture->xScale, 1.0);
  // The picture in the field refers to its data by the object's name, so this ties the bead to the
  // right object.
  EXPECT_STREQ(picture->name, "object2");
}

TEST_F(FieldEvalTest, ArrayRowsShareTheWidthDownToAThousandMils) {
  load(doc(kSection));
  KelData row = KvAddStrToArray(KvAddStrToArray(KvAddStrToArray(KvMakeArray(3), 0, "a"), 1, "b"), 2, "c");
  KelData v = KvAddArrayToArray(KvMakeArray(1), 0, row);
  // The first width gives 6000 / 3 = 2000 for a cell. The second would give 666, which is raised
  // to the minimum of 1000, so the row ends up wider than asked.
  for (auto [width, cell] : {std::pair{6000, 2000}, {2000, 1000}}) {
    EdBead** list = nullptr;
    // Ten beads are the ROW_START and three times text, mark and CELL_END, which puts the cell
    // ends at 3, 6 and 9.
    EXPECT_EQ(WpBeadsFromKELArray(wp, v, width, nullptr, &list), 10);
    EXPECT_EQ(static_cast<EdCellEndBead*>(list[3])->attrs->width, cell);
    EXPECT_TRUE(static_cast<EdCellEndBead*>(list[9])->cellFlags & ED_CELL_LASTINROW);
    EXPECT_FALSE(static_cast<EdCellEndBead*>(list[6])->cellFlags & ED_CELL_LASTINROW);
    // The list is made anew for each width and freed with its beads, while the array itself stays
    // usable for the next round and for the paste below.
    WpFreeValueList(wp, list, true);
  }
  // A lone text gives one TEXT and no paragraph.
  KelData word = KvMakeStrData(4, "word");
  EdBead** list = nullptr;
  EXPECT_EQ(WpBeadsFromKELArray(wp, word, 7500, nullptr, &list), 1);
  EXPECT_EQ(list[0]->beadClass, ED_TEXT);
  WpFreeValueList(wp, list, true);
  KvFreeData(word);
  // Pasted at the cursor of a document not laid out, a text and a row of three
  // cells of the default width's third.
  v = KvAddStrToArray(v, 1, "after");
  wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
  WpPasteKELArray(wp, v);
  KvFreeData(v);
  // Sixteen characters cover the ten of the row and the six of "afterP"; what the document held
  // already follows them.
  EXPECT_EQ(flow().substr(0, 16), "[aP|bP|cP]afterP") << flow();
  for (int i = wp->flowStart; i < wp->flowEnd; ++i)
    if (WpClassOf(wp, i) == ED_CELL_END) {
      EXPECT_EQ(WpBead<EdCellEndBead>(wp, i)->attrs->width, 2500);
    }
  EXPECT_EQ(problems(), "");
}

TEST_F(FieldEvalTest, AFieldItsMacroDeletesIsReported) {
  load(doc("<text \"a\">\n" + field("macro_string Vanish") + "<text \"b\">\n<para \"Normal\">\n" + kSection));
  const int f = fields()[0];
  // The macro removes the field while it is being evaluated, so the index no longer points at it
  // when the macro returns. The evaluation must notice this, drop the returned "x" and report it
  // in a box rather than by its result.
  EXPECT_EQ(EdEvaluateField(wp, f), 0);
  EXPECT_EQ(WpUiNotesOf(wp).errorBoxes, std::vector<std::string>{"Field evaluation deleted field"});
  EXPECT_EQ(flow(), "aPbPS");
  EXPECT_EQ(problems(), "");
}

TEST_F(FieldEvalTest, ADocumentFormValueIsPastedInPlaceOfTheOldOne) {
  load(doc(field("glossary G", "old") + kSection));
  const int f = fields()[0];
  // The list imitates a whole document: a null first entry, a copy of bead 1, the styles, the
  // flow, a copy of the last bead and a closing null. Just the two texts between FLOW_START and
  // FLOW_END may reach the field.
  std::vector<EdBead*> beads{nullptr, edCopyBead(wp, wp->beads[1])};
  for (int cls : {ED_STYLE_START, ED_STYLE_END, ED_FLOW_START}) beads.push_back(EDBeadAlloc(wp, cls));
  beads.push_back(EDBeadAllocMbText(wp, "new"));
  beads.push_back(EDBeadAllocMbText(wp, " value"));
  beads.push_back(EDBeadAlloc(wp, ED_FLOW_END));
  beads.push_back(edCopyBead(wp, wp->beads[wp->numBeads - 1]));
  beads.push_back(nullptr);
  auto** list = static_cast<EdBead**>(TaskAlloc(wp->task, beads.size() * sizeof(EdBead*)));
  std::copy(beads.begin(), beads.end(), list);
  WpPasteFieldValue(wp, f, list);
  // The array belongs to the caller and is freed here after the paste.
  TaskFree(wp->task, list);
  EXPECT_EQ(value(fields()[0]), "new| value");
  EXPECT_EQ(problems(), "");
}

TEST_F(FieldEvalTest, ClickingAMacroFieldRunsItsMacroWhenAllowed) {
  load(doc(field("macro Go -text t -pass p1") + field("macro Bad -text t") + field("macro Broken -text t") +
           field("macro") + kSection));
  evaluateAll();
  // The clicks are cleared after the evaluation so that the string below holds what the clicks
  // alone caused.
  gClicks.clear();
  for (int f : fields()) WpMacroField(wp, f);
  // "2:p1;" is one call with two arguments, the -pass parameter and the field's index. The
  // forbidden macro leaves no click and no box, while the failing one and the one without a name
  // give a box each.
  EXPECT_EQ(gClicks, "2:p1;");
  EXPECT_EQ(WpUiNotesOf(wp).errorBoxes,
            (std::vector<std::string>{"Error 5\nwent wrong\nBroken", "Error 19461"}));
  EXPECT_EQ(wp->errorText[0], 0);
  EXPECT_EQ(problems(), "");
}

TEST_F(FieldEvalTest, AGlossaryKeepsTheDateItWasStoredWith) {
  // The glossary's date field is stored with a text of 1999. Evaluated afresh under the fixed
  // clock it would read "14 November 2023", so the old text shows that it was left alone.
  load(doc(field("glossary G") + kSection,
           "<style \"Normal\">\n<start_glossary \"G\">\n" + field("date 3", "1 May 1999") + field("merge n", "m") +
               "<end_glossary>\n"));
  evaluateAll();
  // The nested merge field is evaluated again; the date keeps its text.
  EXPECT_EQ(flow(), "{glossary G:{date 3:1 May 1999}P{merge n:[Merge 'n']}P}PS");
  EXPECT_EQ(problems(), "");
}

TEST_F(FieldEvalTest, SeriesFieldsShowTheirNumbers) {
  // A series has ten numbers, one format for each level. These nine follow the one written in
  // front of them, so a series of one interesting format needs to state just that.
  const std::string zeros = " 0 0 0 0 0 0 0 0 0";
  expectValues(
      {
          {"series M -level 1 -set 2", "(2)"},
          {"series M -level 2 -set 1", "(2.1)"},
          {"series M -level 3 -set 5", "(<2.1.5>)"},
          {"series M -level 3", "(<2.1.6>)"},
          {"series R -set 1", "I"},
          {"series R -set 3999", "MMMCMXCIX"},
          {"series R -set 4000", "MMMM"},
          {"series r -set 14", "xiv"},
          {"series Nope -level 2 -set 3", "C"},
          {"series Nope -level 3 -set 28", "bb"},  // doubled letters, the profile's default
          {"series H -noDisplay", ""},
          {"series H", "2"},
          {"number H", "3"},
          {"series U -set 7", "n7u3"},
          {"series V", "???"},
          {"series F -set 2", "???"},
      },
      "<style \"Normal\">\n<series \"M\" 0 0 0 0 0 0 0 0 0 0 leader:\"(\" trailer:\")\" multiLevel "
      "sep1:\".\" sep2:\".\" leaders2:\"<\" trailers2:\">\">\n<series \"R\" 3" + zeros +
          ">\n<series \"r\" 4" + zeros + ">\n<series \"H\" 0" + zeros + ">\n<series \"U\" 1003" + zeros +
          ">\n<series \"V\" 1004" + zeros + ">\n<series \"F\" 77" + zeros + ">\n",
      [&] { setVar("UserSeries3", KvAddStrToArray(KvAddStrToArray(KvMakeArray(2), 0, "three"), 1, "Words")); });
}

TEST_F(FieldEvalTest, ASeriesFieldAboveTheTenthLevelFails) {
  load(doc(field("series S") + kSection));
  const int f = fields()[0];
  auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, wp->beads[f]));
  // Levels count from 0 in the block, so with ten formats to a series 10 is the first value out of
  // range. It is written into a copy of the bead, bypassing the method text.
  copy->block[WP_SER_LEVEL] = 10;
  edReplaceBead(wp, f, copy);
  EdBead** value = nullptr;
  EXPECT_EQ(EdEvalNumberField(wp, f, &value), 19463);
  // On failure the out parameter stays null, so there is no list to free.
  EXPECT_EQ(value, nullptr);
}

TEST_F(FieldEvalTest, DatesAndTimesAsGnuDateWritesThem) {
  // The pattern is what GNU date is asked for. The cases include a number without a format of its
  // own: "date 99" is written like plain "date" and "time 6" like plain "time". In "%%%H" the
  // first two signs make one percent sign and %H the hour.
  struct Case {
    std::string method;
    const char* pattern;
  } cases[] = {
      {"date 1", "%B %d, %Y"},  {"date 2", "%b %d, %Y"},     {"date 3", "%d %B %Y"},   {"date 4", "%m/%d/%y"},
      {"date 5", "%A, %B %d, %Y"}, {"date 6", "%d.%m.%Y"},  {"date 7", "%Y-%m-%d"},  {"date 8", "%d/%m/%y"},
      {"date 9", "%d/%m/%Y"},   {"date 10", "%B %Y"},       {"date 11", "%d %b %Y"},  {"date 12", "%A %d %B %Y"},
      {"date 99", "%m/%d/%Y"},  {"date", "%m/%d/%Y"},       {"time 1", "%H:%M"},      {"time 2", "%I:%M %p"},
      {"time 3", "%H:%M:%S"},   {"time 4", "%I:%M:%S %p"},  {"time 5", "%H.%M"},      {"time", "%H:%M:%S"},
      {"time 6", "%H:%M:%S"},   {"date -format \"%j %a %e\"", "%j %a %e"},
      {"time -format %%%H", "%%%H"},
  };
  std::string flow;
  for (const Case& c : cases) flow += field(c.method);
  load(doc(flow + kSection));
  evaluateAll();
  std::vector<int> f = fields();
  ASSERT_EQ(f.size(), std::size(cases));
  for (size_t k = 0; k < std::size(cases); ++k) {
    // LC_ALL=C fixes the names of months and days to English. Without -u GNU date answers in the
    // local time zone, so the fields are compared in local time too.
    std::string expected =
        CommandOutput("LC_ALL=C date -d @" + std::to_string(kClock) + " +'" + cases[k].pattern + "'");
    ASSERT_FALSE(expected.empty()) << "GNU date did not run";
    // The command's output ends in a newline, which the field's value does not have.
    expected.pop_back();
    EXPECT_EQ(value(f[k]), expected) << cases[k].method;
  }
}

TEST_F(FieldEvalTest, EvaluatedFieldsWriteAndReadBackTheSame) {
  load(doc(field("xref_source s", "src") + field("date 3") + field("time 2") + field("merge n") +
           field("var_string v") + field("if_var \"v\" yes it is") + field("xref s") + field("glossary G") +
           field("page_count") + field("macro m -dtext a") + field("date -format") + kSection,
           "<style \"Normal\">\n<start_glossary \"G\">\n<text \"g\">\n<end_glossary>\n", kVars));
  setVar("v", KvMakeIntData(3));
  evaluateAll();
  ASSERT_EQ(problems(), "");
  const std::string first = writtenTwice();
  // The variable is not set again after this load, so it has to come back from the written text,
  // or the fields that use v would change and the texts differ.
  load(first);
  evaluateAll();
  EXPECT_EQ(problems(), "");
  EXPECT_EQ(writtenTwice(), first);
}

// A text button is left out: each evaluation draws its picture into a new object.
TEST_F(FieldEvalTest, EveryKindWritesAndReadsBackTheSame) {
  // The list mixes fields that compute a value, ones that call a macro, ones that fail and one
  // that is not evaluated, so that whatever shape a value takes has to survive the writing.
  const char* methods[] = {
      "xref_source s", "date 3", "time 2", "series S -set 4", "footnote -text *", "glossary G", "xref s",
      "index entry", "make_index", "make_TOC", "merge n", "macro m -text t",
      "hyper_target t -text here", "-", "page_number", "page_count", "if_var \"v\" yes", "if_macro \"Yes\" so",
      "macro_string Word", "macro_beads Beads", "var_string v", "var_string list", "html_tag -text <i>",
      "nonsense", "-noEval date", "date -emptyValue"};
  std::string flow;
  for (const char* m : methods) flow += field(m, "src");
  load(doc(flow + kSection,
           "<style \"Normal\">\n<series \"S\" 3 0 0 0 0 0 0 0 0 0>\n<start_glossary \"G\">\n<text \"g\">\n"
           "<end_glossary>\n",
           kVars));
  setVar("v", KvMakeIntData(3));
  setVar("list", KvAddArrayToArray(KvAddStrToArray(KvMakeArray(2), 0, "one"),
                                   1, KvAddStrToArray(KvAddStrToArray(KvMakeArray(2), 0, "a"), 1, "b")));
  wp->htmlMode = 1;
  wp->viewHtmlTags = true;
  evaluateAll();
  ASSERT_EQ(problems(), "");
  const std::string first = writtenTwice();
  load(first);
  // The modes are set again before the second evaluation: with them off, html_tag would show
  // nothing and the two texts would differ.
  wp->htmlMode = 1;
  wp->viewHtmlTags = true;
  evaluateAll();
  EXPECT_EQ(problems(), "");
  EXPECT_EQ(writtenTwice(), first);
}

TEST_F(FieldEvalTest, SpecialTextsTakeTheirFaceAndFootnoteMarksAreRaised) {
  // The escape is the plain character "4"; it is the -dtext option that gives it the Zapf Dingbats
  // face, as -stext gives Symbol.
  load(doc("<text \"a\">\n" + field("footnote -dtext \x34") + field("macro m -stext b") + kSection));
  evaluateAll();
  std::vector<int> f = fields();
  EdTextBead* mark = firstValueText(f[0]);
  ASSERT_TRUE(mark);
  EXPECT_STREQ(mark->attrs->text.v.face, "Zapf Dingbats");
  // Raising by 3 belongs to the footnote kind and not to the special face: the macro field's
  // symbol below must have no position set.
  EXPECT_EQ(mark->attrs->text.v.position, 3);
  EXPECT_TRUE(mark->attrs->text.textMask & WP_TM_POSITION);
  EdTextBead* symbol = firstValueText(fields()[1]);
  ASSERT_TRUE(symbol);
  EXPECT_STREQ(symbol->attrs->text.v.face, "Symbol");
  EXPECT_FALSE(symbol->attrs->text.textMask & WP_TM_POSITION);
  EXPECT_EQ(problems(), "");
}

TEST_F(FieldEvalTest, TextStyleIsForcedAndBoldEditsAreKept) {
  load(doc(field("date 3 -textStyle Big") + field("date 4") + kSection, "<style \"Normal\">\n<style \"Big\" italic>\n"));
  evaluateAll();
  EdTextBead* styled = firstValueText(fields()[0]);
  ASSERT_TRUE(styled);
  // The mask tells that the text sets italic itself and the flags hold its value, so both have to
  // be right for the style to count as forced.
  EXPECT_TRUE(styled->attrs->text.textMask & WP_TM_ITALIC);
  EXPECT_TRUE(styled->attrs->text.v.textFlags & WP_TF_ITALIC);

  // The user keeps the edits of the second field and makes its whole value bold.
  int f = fields()[1];
  WpPreserveFieldAttrEdits(wp, f);
  // Keeping the edits changes the field's bead and may shift others, so the index is fetched again
  // before the value is reached through it.
  f = fields()[1];
  const int t = EdSearchForFieldSplit(wp, f) + 1;
  // The bead is changed in a copy that then replaces it. Both the flag and its mask bit are set,
  // since the bold has to be found as a difference from the kept value.
  auto* bold = static_cast<EdTextBead*>(WpCopyBeadForChange(wp, t));
  bold->attrs->text.v.textFlags |= WP_TF_BOLD;
  bold->attrs->text.textMask |= WP_TM_BOLD;
  edReplaceBead(wp, t, bold);
  // The evaluation builds a new value for the date; the bold can be on it just because the
  // difference between the kept and the edited value is carried over.
  EdEvaluateField(wp, fields()[1]);
  EdTextBead* again = firstValueText(fields()[1]);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->attrs->text.v.textFlags & WP_TF_BOLD);
  EXPECT_EQ(problems(), "");
}

TEST_F(FieldEvalTest, SelectedFieldsKeepAndDropTheirEdits) {
  load(doc("<text \"a\">\n" + field("date 3") + field("date 4") + field("date 7") + kSection));
  auto kept = [&] {
    std::string s;
    // A field counts as keeping its edits when it holds a saved value, so "kk-" reads as the first
    // two of three.
    for (int f : fields()) s += WpBead<EdFieldStartBead>(wp, f)->savedValue ? "k" : "-";
    return s;
  };
  // The range starts inside the first field's value and ends before the third.
  wp->selStart = {EdSearchForFieldSplit(wp, fields()[0]) + 1, 1};
  wp->selEnd = {fields()[2] - 1, 0};
  WpPreserveSelectedFieldAttrEdits(wp);
  EXPECT_EQ(kept(), "kk-");
  // Clearing drops the saved values of the first two fields. The second starts inside the range
  // and is evaluated to the fixed date; the third lies outside and keeps "old".
  WpClearSelectedFieldAttrEdits(wp);
  EXPECT_EQ(kept(), "---");
  // The fields starting in the range are evaluated again.
  EXPECT_EQ(value(fields()[1]), "11/14/23");
  EXPECT_EQ(value(fields()[2]), "old");
  // Without a selection: the field around the cursor.
  wp->selStart = wp->selEnd = {EdSearchForFieldSplit(wp, fields()[2]) + 1, 0};
  WpPreserveSelectedFieldAttrEdits(wp);
  EXPECT_EQ(kept(), "--k");
  EXPECT_EQ(problems(), "");
}

TEST_F(FieldEvalTest, TheOldValuesFrameGoesOntoTheNewParagraphs) {
  load(doc(""));
  auto paraWith = [&](uint16_t frameType, int32_t width) {
    auto* p = static_cast<EdParagraphBead*>(EDBeadAlloc(wp, ED_PARAGRAPH));
    // Pooled attribute records can be shared between beads, so they are not changed in place: a
    // real copy is taken, the bead's hold on the pooled one is given up, and the changed copy goes
    // back to the pool.
    auto* rec = reinterpret_cast<WpParaRec*>(EdCopyPooledAttrsReally(wp, &p->attrs->h));
    EdFreePooledAttrs(wp, &p->attrs->h);
    rec->frame.frameType = frameType;
    rec->frame.v.width = width;
    p->attrs = reinterpret_cast<WpParaRec*>(EdAddPooledAttrs(wp, &rec->h));
    return static_cast<EdBead*>(p);
  };
  auto list = [&](std::vector<EdBead*> beads) { return WpValueList(wp, beads.data(), int(beads.size())); };
  auto frameOf = [](EdBead* b) { return static_cast<EdParagraphBead*>(b)->attrs->frame; };
  // The paragraphs in "framed" agree on one frame. Those in "mixed" differ in width, so there is
  // no single frame to pass on. The targets in "plain" are one paragraph without a frame and one
  // with another type.
  EdBead** framed = list({paraWith(2, 3000), EDBeadAllocMbText(wp, "x"), paraWith(2, 3000)});
  EdBead** mixed = list({paraWith(2, 3000), paraWith(2, 4000)});
  EdBead** plain = list({EDBeadAllocMbText(wp, "y"), paraWith(0, 0), paraWith(1, 0)});
  // This comes first because it must leave "plain" untouched; the result tells whether anything
  // changed.
  EXPECT_EQ(WpRestoreFrameAttrs(wp, mixed, plain), 0);
  EXPECT_EQ(WpRestoreFrameAttrs(wp, framed, plain), 1);
  EXPECT_EQ(frameOf(plain[1]).frameType, 2);
  EXPECT_EQ(frameOf(plain[2]).v.width, 3000);
  // Already alike: nothing to do.
  EXPECT_EQ(WpRestoreFrameAttrs(wp, framed, plain), 0);
  for (EdBead** l : {framed, mixed, plain}) WpFreeValueList(wp, l, true);
}

TEST_F(FieldEvalTest, ARowWiderThanItsColumnShrinks) {
  load(doc(""));
  EdBead* row = EDBeadAlloc(wp, ED_ROW_START);
  std::vector<EdBead*> beads{row};
  for (int32_t w : {2000, 2000, 4000}) {
    auto* cell = static_cast<EdCellEndBead*>(EDBeadAlloc(wp, ED_CELL_END));
    auto* rec = reinterpret_cast<WpCellRec*>(EdCopyPooledAttrsReally(wp, &cell->attrs->h));
    EdFreePooledAttrs(wp, &cell->attrs->h);
    rec->width = w;
    rec->leftCellMargin = rec->rightCellMargin = 100;
    cell->attrs = reinterpret_cast<WpCellRec*>(EdAddPooledAttrs(wp, &rec->h));
    if (w == 4000) cell->cellFlags |= ED_CELL_LASTINROW;
    beads.push_back(cell);
  }
  EdBead** list = WpValueList(wp, beads.data(), int(beads.size()));
  // The row is 8000 wide and has to fit 4000.
  EXPECT_EQ(WpFieldShrinkRow(wp, list, 0, 4000, false), 3);
  std::vector<int32_t> widths;
  for (int i = 1; i <= 3; ++i) widths.push_back(static_cast<EdCellEndBead*>(list[i])->attrs->width);
  // The margins keep their size and the rest shrinks in proportion. Of 4000, three times 200 go to
  // margins and leave 3400 for the 7400 of content: 1800 * 3400 / 7400 is 827, plus 200 makes
  // 1027, and 3800 becomes 1746, plus 200 makes 1946. Together they are 4000 again.
  EXPECT_EQ(widths, (std::vector<int32_t>{1027, 1027, 1946}));
  // A row that fits is left alone unless forced.
  EXPECT_EQ(WpFieldShrinkRow(wp, list, 0, 9000, false), 3);
  EXPECT_EQ(static_cast<EdCellEndBead*>(list[1])->attrs->width, 1027);
  WpFreeValueList(wp, list, true);
}

TEST_F(FieldEvalTest, TableEditsBetweenTheKeptAndOldValueGoOntoTheNewOne) {
  load(doc(""));
  // A row of two cells, each holding a text and a paragraph mark.
  auto row = [&](int32_t firstWidth, bool bold) {
    // The list is the ROW_START at 0, then text, mark and CELL_END at 1 to 3 for the first cell
    // and at 4 to 6 for the second. The checks below use these indexes.
    std::vector<EdBead*> beads{EDBeadAlloc(wp, ED_ROW_START)};
    for (int c = 0; c < 2; ++c) {
      auto* t = EDBeadAllocMbText(wp, "x");
      // The bold goes on the second cell's text alone, so the test can tell whether an edit lands
      // in the cell it came from.
      if (bold && c == 1) {
        auto* rec = reinterpret_cast<WpTextRec*>(EdCopyPooledAttrsReally(wp, &t->attrs->h));
        EdFreePooledAttrs(wp, &t->attrs->h);
        rec->text.v.textFlags |= WP_TF_BOLD;
        rec->text.textMask |= WP_TM_BOLD;
        t->attrs = EdAddPooled(wp, rec);
      }
      beads.push_back(t);
      beads.push_back(EDBeadAlloc(wp, ED_PARAGRAPH));
      auto* cell = static_cast<EdCellEndBead*>(EDBeadAlloc(wp, ED_CELL_END));
      auto* rec = reinterpret_cast<WpCellRec*>(EdCopyPooledAttrsReally(wp, &cell->attrs->h));
      EdFreePooledAttrs(wp, &cell->attrs->h);
      // The first cell's width is the other difference between the rows; the second stays at 1000.
      rec->width = c == 0 ? firstWidth : 1000;
      cell->attrs = EdAddPooled(wp, rec);
      if (c == 1) cell->cellFlags |= ED_CELL_LASTINROW;
      beads.push_back(cell);
    }
    return WpValueList(wp, beads.data(), int(beads.size()));
  };
  // The value as kept, the same value after the user's edits, and the newly made one. What differs
  // between the first two, the width 1500 and the bold, is what has to appear on the third.
  EdBead** kept = row(1000, false);
  EdBead** old = row(1500, true);
  EdBead** made = row(1000, false);
  EXPECT_EQ(WpRestoreFieldAttrs(wp, kept, old, made), 1);
  EXPECT_EQ(static_cast<EdCellEndBead*>(made[3])->attrs->width, 1500);
  // The second cell did not differ between kept and old, so its width must not change.
  EXPECT_EQ(static_cast<EdCellEndBead*>(made[6])->attrs->width, 1000);
  EXPECT_TRUE(static_cast<EdTextBead*>(made[4])->attrs->text.v.textFlags & WP_TF_BOLD);
  EXPECT_FALSE(static_cast<EdTextBead*>(made[1])->attrs->text.v.textFlags & WP_TF_BOLD);
  // Nothing differs the second time; a value without rows changes nothing.
  EXPECT_EQ(WpRestoreFieldAttrs(wp, kept, old, made), 0);
  // An empty list stands for a new value without a table, which leaves the edits nowhere to go.
  EdBead** plain = WpValueList(wp, nullptr, 0);
  EXPECT_EQ(WpRestoreFieldAttrs(wp, kept, old, plain), 0);
  for (EdBead** l : {kept, old, made, plain}) WpFreeValueList(wp, l, true);
}

}  // namespace
