// The field, named-mark, navigation, location, selection and paste built-ins on a
// real document in the word processor's task: a date field as GNU date writes the
// same moment, protection, the named marks, jump targets, index entries, sections and
// glossary ranges, line and paragraph ranges, selecting, moving and copying, the
// errors and the view-only guard that leave the document as it was, and kvhost call.
#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dsmain.h"
#include "fmmain.h"
#include "wpbead.h"
#include "wpcalltest.h"
#include "wpevaluators.h"
#include "wplink.h"
#include "wpundo.h"
#include "wpnav.h"

namespace {

using namespace wpcalltest;

// A paragraph with a jump target, a glossary of one text, two sections, an index
// entry, a second jump target of another name and one more of the first.
const char kDoc[] =
    "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\">\n"
    "<start_glossary \"G\">\n<text \"glossary text\">\n<end_glossary>\n<end_styles>\n"
    "<start_flow>\n<text \"Alpha beta gamma\">\n"
    "<start_field>\n<text \"hyper_target t1\">\n<field_value>\n<end_field>\n<para \"Normal\">\n"
    "<para \"Normal\">\n<para \"Normal\">\n"
    "<section pageWidth:12240 pageHeight:15840>\n"
    "<text \"Second part\">\n"
    "<start_field>\n<text \"index Widgets\">\n<field_value>\n<end_field>\n"
    "<start_field>\n<text \"hyper_target t2\">\n<field_value>\n<end_field>\n<para \"Normal\">\n"
    "<start_field>\n<text \"hyper_target t1\">\n<field_value>\n<end_field>\n"
    "<text \"Last words\">\n<para \"Normal\">\n"
    "<section pageWidth:12240 pageHeight:15840>\n<end_flow>\n<end_document>\n*END RIVAD\n";

std::string writeDoc(const Dir& d, const char* text = kDoc) { return writeDocText(d, text); }

std::vector<int> beadsOf(WPX* wp, int cls) {
  std::vector<int> v;
  for (int i = 1; i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == cls) v.push_back(i);
  return v;
}
int textBead(WPX* wp, const std::string& text) {
  for (int i = 1; i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == ED_TEXT && EdBeadText(WpBead<EdTextBead>(wp, i)) == text) return i;
  return 0;
}
// The FIELD_START whose method is the text.
int fieldOf(WPX* wp, const std::string& method, int nth = 0) {
  for (int i = 1; i + 1 < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == ED_FIELD_START && WpClassOf(wp, i + 1) == ED_TEXT &&
        EdBeadText(WpBead<EdTextBead>(wp, i + 1)) == method && nth-- == 0)
      return i;
  return 0;
}
// The texts of a field's value.
std::string valueOf(WPX* wp, int f) {
  std::string s;
  for (int i = EdSearchForFieldSplit(wp, f) + 1; i < EdSearchForFieldEnd(wp, f); ++i)
    if (WpClassOf(wp, i) == ED_TEXT) s += EdBeadText(WpBead<EdTextBead>(wp, i));
  return s;
}

// The texts of the main flow, "|" between beads.
std::string flowText(WPX* wp) {
  std::string s;
  for (int i = wp->flowStart; i < wp->flowEnd; ++i)
    if (WpClassOf(wp, i) == ED_TEXT) s += std::string(EdBeadText(WpBead<EdTextBead>(wp, i))) + "|";
  return s;
}

KelData loc(int bead, int offset) { return ints({bead, offset}); }
KelData range(int b1, int o1, int b2, int o2) {
  KelData r = KvMakeArray(2);
  r = KvWriteArray(r, 0, loc(b1, o1));
  return KvWriteArray(r, 1, loc(b2, o2));
}
int num(const Outcome& o) { return KvIntFromDataPtr(o.result); }
std::vector<int> rangeInts(KelData r) {
  std::vector<int> v;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) v.push_back(KvIntFromArray(KvArrayElement(r, i), j));
  return v;
}
// A mark's macro form as text: "name bead offset", "- - -" for three nulls.
std::string markText(KelData m) {
  if (!KvIsArray(m) || KvArraySize(m) != 3) return "not a mark";
  std::string s;
  for (int i = 0; i < 3; ++i) {
    const KelData e = KvArrayElement(m, i);
    s += (i ? " " : "") + (KvIsNullWord(e) ? std::string("-")
                           : KvIsString(e) ? std::string(KvStrPtrFromDataPtr(e))
                                           : std::to_string(KvIntFromDataPtr(e)));
  }
  return s;
}

std::time_t fixedClock() { return 1700000000; }

std::string gnuDate(std::time_t t, const std::string& pattern) {
  std::string out = sh("date -d @" + std::to_string(t) + " +" + q(pattern)).out;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(WpFieldBuiltins, DateFieldAsGnuDateAndProtection) {
  Dir d;
  auto* old = WpFieldClockHook;
  WpFieldClockHook = fixedClock;
  ASSERT_EQ(probed(writeDoc(d), [&](WPX* wp) {
    wp->undoRecording = true;
    const char* patterns[] = {"%A, %d %B %Y", "%Y-%m-%d %H:%M:%S", "%j %a %e %p"};
    // One field after another from the middle of the last text.
    wp->selStart = wp->selEnd = {textBead(wp, "Last words"), 4};
    for (const char* p : patterns) {
      const Outcome o = doIt(wp, 2329, {str((std::string("date -format \"") + p + "\"").c_str())});
      ASSERT_EQ(o.code, 0) << o.text;
      const int f = num(o);
      ASSERT_EQ(WpClassOf(wp, f), ED_FIELD_START) << p;
      EXPECT_EQ(valueOf(wp, f), gnuDate(fixedClock(), p)) << p;
      EXPECT_EQ(wp->undoDepth, 0);
      // Protection as the macro sees it: protect, query, unprotect, query.
      EXPECT_EQ(doIt(wp, 2278, {KvMakeIntData(f), KvMakeIntData(1)}).code, 0);
      EXPECT_EQ(num(doIt(wp, 2279, {KvMakeIntData(f)})), -1);
      EXPECT_EQ(doIt(wp, 2278, {KvMakeIntData(f), KvMakeIntData(0)}).code, 0);
      EXPECT_EQ(num(doIt(wp, 2279, {KvMakeIntData(f)})), 0);
    }
    // Replacing a selection: the selected text goes, the field stands in its place.
    const int alpha = textBead(wp, "Alpha beta gamma");
    wp->selStart = {alpha, 6};
    wp->selEnd = {alpha, 10};
    const int f = num(doIt(wp, 2329, {str("date -format %Y")}));
    EXPECT_EQ(valueOf(wp, f), gnuDate(fixedClock(), "%Y"));
    EXPECT_EQ(textBead(wp, "Alpha beta gamma"), 0);
    EXPECT_NE(saved(wp).find("\"Alpha \""), std::string::npos);
    // Keeping and dropping the value's attribute edits are one step each.
    const int32_t steps = wp->undoCount;
    wp->selStart = wp->selEnd = {f + 1, 0};
    EXPECT_EQ(doIt(wp, 2473).code, 0);
    EXPECT_EQ(doIt(wp, 2474).code, 0);
    EXPECT_EQ(wp->undoDepth, 0);
    EXPECT_LE(wp->undoCount, steps + 2);
  }), 0);
  WpFieldClockHook = old;
}

TEST(WpFieldBuiltins, ErrorsAndViewOnlyLeaveTheDocumentAsItWas) {
  Dir d;
  ASSERT_EQ(probed(writeDoc(d), [&](WPX* wp) {
    wp->undoRecording = true;
    const std::string before = saved(wp);
    const int alpha = textBead(wp, "Alpha beta gamma");
    const int past = wp->numBeads;
    const CallCase cases[] = {
        {2278, {KvMakeIntData(0), KvMakeIntData(1)}, 4135, "Field Start bead required", "WP_PROTECT_FIELD@"},
        {2278, {KvMakeIntData(alpha), KvMakeIntData(1)}, 4135, "Field Start bead required", "WP_PROTECT_FIELD@"},
        {2278, {KvMakeIntData(-7), KvMakeIntData(0)}, 4135, "Field Start bead required", "WP_PROTECT_FIELD@"},
        {2278, {KvMakeIntData(past), KvMakeIntData(1)}, 19486, "", "WP_PROTECT_FIELD@"},
        {2279, {KvMakeIntData(0)}, 4135, "Field Start bead required", "WP_PROTECT_QUERY@"},
        {2279, {KvMakeIntData(alpha)}, 4135, "Field Start bead required", "WP_PROTECT_QUERY@"},
        {2279, {KvMakeIntData(past + 100)}, 19486, "", "WP_PROTECT_QUERY@"},
    };
    const int32_t steps = wp->undoCount;
    for (const CallCase& c : cases) {
      const Outcome o = doIt(wp, c.code, c.args);
      EXPECT_EQ(o.code, c.error) << c.code;
      EXPECT_EQ(o.text, c.text) << c.code;
      EXPECT_EQ(o.detail, c.detail) << c.code;
      EXPECT_EQ(wp->undoDepth, 0) << c.code;
    }
    EXPECT_EQ(wp->undoCount, steps);
    EXPECT_EQ(saved(wp), before);

    // Each guarded code of the two families refuses a view-only document by name.
    wp->viewOnly = true;
    const int guarded[] = {2269, 2270, 2278, 2307, 2329, 2395};
    for (int code : guarded) {
      const WpKelName* name = WpKelNameOf(code);
      ASSERT_TRUE(name && name->guarded) << code;
      const Outcome o = doIt(wp, code, {KvMakeIntData(fieldOf(wp, "hyper_target t1")), KvMakeIntData(1)});
      EXPECT_EQ(o.code, 19480) << code;
      EXPECT_EQ(o.detail, name->name);
    }
    // The query changes nothing, so it answers a view-only document.
    EXPECT_EQ(doIt(wp, 2279, {KvMakeIntData(fieldOf(wp, "hyper_target t1"))}).code, 0);
    wp->viewOnly = false;
    EXPECT_EQ(saved(wp), before);
  }), 0);
}

TEST(WpFieldBuiltins, NamedMarks) {
  Dir d;
  ASSERT_EQ(probed(writeDoc(d), [&](WPX* wp) {
    const int alpha = textBead(wp, "Alpha beta gamma"), last = textBead(wp, "Last words");
    const Outcome none = doIt(wp, 2325);
    ASSERT_TRUE(KvIsArray(none.result));
    EXPECT_EQ(KvArraySize(none.result), 0) << "no marks: an empty array";
    EXPECT_EQ(num(doIt(wp, 2327)), 0);
    EXPECT_EQ(markText(doIt(wp, 2323, {str("nowhere")}).result), "- - -");

    doIt(wp, 2321, {str("first"), KvMakeIntData(alpha), KvMakeIntData(6)});
    doIt(wp, 2321, {str("second"), KvMakeIntData(last), KvMakeIntData(2)});
    // A place past the bead array is held at the last bead's end.
    doIt(wp, 2321, {str("far"), KvMakeIntData(wp->numBeads + 50), KvMakeIntData(9)});
    EXPECT_EQ(num(doIt(wp, 2327)), 3);
    EXPECT_EQ(markText(doIt(wp, 2323, {str("first")}).result), "first " + std::to_string(alpha) + " 6");
    const std::string far = markText(doIt(wp, 2323, {str("far")}).result);
    EXPECT_EQ(far, "far " + std::to_string(wp->numBeads - 1) + " " +
                       std::to_string(edBeadEnd(wp, wp->numBeads - 1)));
    // By number in list order, the same as the whole list; sorting keeps the order.
    std::vector<std::string> byNumber;
    for (int i = 0; i < 3; ++i) byNumber.push_back(markText(doIt(wp, 2324, {KvMakeIntData(i)}).result));
    EXPECT_EQ(doIt(wp, 2326).result, KV_NULL);
    const Outcome all = doIt(wp, 2325);
    ASSERT_EQ(KvArraySize(all.result), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(markText(KvArrayElement(all.result, i)), byNumber[size_t(i)]);
    EXPECT_EQ(markText(doIt(wp, 2324, {KvMakeIntData(3)}).result), "- - -");
    EXPECT_EQ(markText(doIt(wp, 2324, {KvMakeIntData(-1)}).result), "- - -");
    // Adding a name again moves its mark; deleting it leaves the others.
    doIt(wp, 2321, {str("first"), KvMakeIntData(alpha), KvMakeIntData(1)});
    EXPECT_EQ(num(doIt(wp, 2327)), 3);
    EXPECT_EQ(markText(doIt(wp, 2323, {str("first")}).result), "first " + std::to_string(alpha) + " 1");
    doIt(wp, 2322, {str("first")});
    EXPECT_EQ(num(doIt(wp, 2327)), 2);
    EXPECT_EQ(markText(doIt(wp, 2323, {str("first")}).result), "- - -");
    // A mark follows an edit before it: a field inserted at the start of the flow.
    const std::string second = markText(doIt(wp, 2323, {str("second")}).result);
    wp->selStart = wp->selEnd = {alpha, 0};
    doIt(wp, 2329, {str("date")});
    EXPECT_NE(markText(doIt(wp, 2323, {str("second")}).result), second);
    const int moved = textBead(wp, "Last words");
    EXPECT_EQ(markText(doIt(wp, 2323, {str("second")}).result), "second " + std::to_string(moved) + " 2");
  }), 0);
}

TEST(WpFieldBuiltins, TargetsIndexSectionsAndGlossaries) {
  Dir d;
  ASSERT_EQ(probed(writeDoc(d), [&](WPX* wp) {
    const int t1 = fieldOf(wp, "hyper_target t1"), t2 = fieldOf(wp, "hyper_target t2");
    const int t1b = fieldOf(wp, "hyper_target t1", 1);
    ASSERT_TRUE(t1 && t2 && t1b && t1 < t2 && t2 < t1b);
    const int end = wp->numBeads - 1;
    struct Case {
      int code, from;
      const char* name;
      int found;
    } cases[] = {
        {2390, 0, "t1", t1},        {2390, t1, "t1", t1b},     {2390, t1b, "t1", 0},   {2390, 0, "t2", t2},
        {2391, end, "t1", t1b},     {2391, t1b, "t1", t1},     {2391, t1, "t1", 0},    {2390, 0, "none", 0},
        {2390, end + 10, "t1", 0},  {2391, -3, "t1", 0},
    };
    for (const Case& c : cases)
      EXPECT_EQ(num(doIt(wp, c.code, {KvMakeIntData(c.from), str(c.name)})), c.found) << c.code << " " << c.from;
    const Outcome names = doIt(wp, 2382);
    ASSERT_TRUE(KvIsArray(names.result));
    EXPECT_GE(KvArraySize(names.result), 2);
    // The model's field steps find nothing.
    EXPECT_EQ(num(doIt(wp, 2261, {str("x")})), 0);
    EXPECT_EQ(num(doIt(wp, 2262, {str("x")})), 0);

    // The index entry and the sections move the cursor.
    EXPECT_EQ(num(doIt(wp, 2478, {str("Widgets")})), -1);
    const int index = fieldOf(wp, "index Widgets");
    EXPECT_GE(wp->selStart.bead, index - 1);
    EXPECT_LE(wp->selStart.bead, index + 3);
    EXPECT_EQ(num(doIt(wp, 2478, {str("Gadgets")})), 0);
    wp->selStart = wp->selEnd = {textBead(wp, "Alpha beta gamma"), 0};
    EXPECT_EQ(num(doIt(wp, 2429)), -1);
    const WpLoc afterNext = wp->selStart;
    EXPECT_GT(afterNext.bead, textBead(wp, "Alpha beta gamma"));
    EXPECT_EQ(num(doIt(wp, 2430)), -1);
    EXPECT_LT(wp->selStart.bead, afterNext.bead);

    // Glossary ranges: the one text bead alone, or with its two markers; a name of
    // no glossary gives the all-zero range.
    const int g = beadsOf(wp, ED_GLOSSARY_START)[0];
    const int text = g + 1;
    EXPECT_EQ(rangeInts(doIt(wp, 2389, {str("G"), KvMakeIntData(0)}).result),
              (std::vector<int>{text, 0, text, edBeadEnd(wp, text)}));
    EXPECT_EQ(rangeInts(doIt(wp, 2389, {str("G"), KvMakeIntData(1)}).result),
              (std::vector<int>{g, 0, g + 2, edBeadEnd(wp, g + 2)}));
    EXPECT_EQ(rangeInts(doIt(wp, 2389, {str("H"), KvMakeIntData(1)}).result), (std::vector<int>{0, 0, 0, 0}));
  }), 0);
}

TEST(WpClipBuiltins, LinesParagraphsAndSelections) {
  Dir d;
  ASSERT_EQ(probed(writeDoc(d), [&](WPX* wp) {
    FmFormatDoc(wp);
    const int alpha = textBead(wp, "Alpha beta gamma");
    const std::vector<int> paras = beadsOf(wp, ED_PARAGRAPH);
    const int firstPara = paras[0], emptyPara = paras[1];
    ASSERT_EQ(emptyPara, firstPara + 1);
    // The cursor's paragraph, from anywhere inside it.
    wp->selStart = wp->selEnd = {alpha, 7};
    EXPECT_EQ(rangeInts(doIt(wp, 2263).result), (std::vector<int>{alpha, 0, firstPara, edBeadEnd(wp, firstPara)}));
    // A formatted line with and without its paragraph mark; a line of only the mark
    // trimmed is empty at its start.
    const std::vector<int> whole = rangeInts(doIt(wp, 2287, {loc(alpha, 3), KvMakeIntData(0)}).result);
    EXPECT_EQ(whole[0], alpha);
    EXPECT_EQ(whole[2], firstPara);
    const std::vector<int> trimmed = rangeInts(doIt(wp, 2287, {loc(alpha, 3), KvMakeIntData(1)}).result);
    EXPECT_EQ(trimmed[0], alpha);
    EXPECT_LT(trimmed[2], firstPara);
    EXPECT_EQ(trimmed[3], edBeadEnd(wp, trimmed[2]));
    EXPECT_EQ(rangeInts(doIt(wp, 2287, {loc(emptyPara, 0), KvMakeIntData(1)}).result),
              (std::vector<int>{emptyPara, 0, emptyPara, 0}));
    EXPECT_EQ(rangeInts(doIt(wp, 2288, {loc(alpha, 4)}).result), (std::vector<int>{alpha, 4, alpha, 4}));
    // No window was drawn: no screen range, no line under the cursor spot.
    EXPECT_EQ(rangeInts(doIt(wp, 2289).result), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(doIt(wp, 2281, {KV_NULL, KvMakeIntData(1)}).code, 0);

    // To the paragraph's start (staying there when already there) and to its mark.
    struct Step {
      WpLoc from;
      int code;
      WpLoc to;
    } steps[] = {
        {{alpha, 9}, 2290, {alpha, 0}},
        {{alpha, 0}, 2290, {alpha, 0}},
        {{alpha, 9}, 2291, {firstPara, 0}},
    };
    for (const Step& s : steps) {
      wp->selStart = wp->selEnd = s.from;
      EXPECT_EQ(doIt(wp, s.code).code, 0);
      EXPECT_EQ(wp->selStart.bead, s.to.bead) << s.code;
      EXPECT_EQ(wp->selStart.offset, s.to.offset) << s.code;
      EXPECT_EQ(wp->selEnd.bead, s.to.bead) << s.code;
    }
    EXPECT_EQ(num(doIt(wp, 2352)), -1) << "the cursor is in the main flow";

    // Selecting as text with a cell-block width, as an object, and end first.
    doIt(wp, 2425, {range(alpha, 0, alpha, 5), KvMakeIntData(3)});
    EXPECT_EQ(wp->selStart.offset, 0);
    EXPECT_EQ(wp->selEnd.offset, 5);
    EXPECT_EQ(wp->selColumns, 3);
    EXPECT_EQ(wp->stickyX, -1);
    EXPECT_FALSE(wp->display && wp->display->objSelected);
    doIt(wp, 2426, {range(alpha, 5, alpha, 1)});
    EXPECT_EQ(wp->selStart.offset, 1);
    EXPECT_EQ(wp->selEnd.offset, 5);
    EXPECT_EQ(wp->selColumns, 0);
    if (wp->display) {
      EXPECT_TRUE(wp->display->objSelected);
    }
    doIt(wp, 2425, {range(alpha, 0, wp->numBeads + 9, 99), KvMakeIntData(0)});
    EXPECT_LT(wp->selEnd.bead, wp->numBeads);
    // Scrolling to the cursor and to a place formats up to its page and changes nothing.
    const std::string before = saved(wp);
    EXPECT_EQ(doIt(wp, 2277).code, 0);
    EXPECT_EQ(doIt(wp, 2424, {loc(textBead(wp, "Last words"), 2)}).code, 0);
    EXPECT_EQ(doIt(wp, 2424, {loc(wp->numBeads + 3, 0)}).code, 0);
    EXPECT_EQ(saved(wp), before);
  }), 0);
}

TEST(WpClipBuiltins, MoveOrCopyIsOneUndoStep) {
  Dir d;
  ASSERT_EQ(probed(writeDoc(d), [&](WPX* wp) {
    wp->undoRecording = true;
    const std::string before = saved(wp);
    const int alpha = textBead(wp, "Alpha beta gamma");
    const int last = textBead(wp, "Last words");
    // Copy "beta" before "words": the result is where the copy lies.
    const int32_t steps = wp->undoCount;
    Outcome o = doIt(wp, 2395, {range(alpha, 6, alpha, 10), KvMakeIntData(0), loc(last, 5)});
    ASSERT_EQ(o.code, 0) << o.text;
    EXPECT_EQ(wp->undoCount, steps + 1);
    EXPECT_EQ(wp->undoDepth, 0);
    const std::vector<int> r = rangeInts(o.result);
    std::string copied;
    for (int b = r[0]; b <= r[2]; ++b)
      if (WpClassOf(wp, b) == ED_TEXT) {
        const std::string s = EdBeadText(WpBead<EdTextBead>(wp, b));
        copied += s.substr(size_t(b == r[0] ? r[1] : 0), size_t((b == r[2] ? r[3] : int(s.size())) - (b == r[0] ? r[1] : 0)));
      }
    EXPECT_EQ(copied, "beta");
    EXPECT_NE(flowText(wp).find("Alpha beta gamma|"), std::string::npos) << "a copy leaves the source";
    // Moving takes it from the source.
    o = doIt(wp, 2395, {range(alpha, 0, alpha, 6), KvMakeIntData(1), loc(textBead(wp, "Second part"), 0)});
    ASSERT_EQ(o.code, 0) << o.text;
    const std::string moved = flowText(wp);
    EXPECT_EQ(moved.find("Alpha beta gamma"), std::string::npos);
    EXPECT_NE(moved.find("Alpha "), std::string::npos);
    EXPECT_NE(moved.find("beta gamma"), std::string::npos);
    // Two undos give the document back.
    EXPECT_EQ(WpUndo(wp), 0);
    EXPECT_EQ(WpUndo(wp), 0);
    EXPECT_EQ(saved(wp), before);
    // Material never moves with a flow's markers, across flows or into itself.
    const int a = textBead(wp, "Alpha beta gamma"), glossary = textBead(wp, "glossary text");
    const CallCase refused[] = {
        {2395, {range(1, 0, a, 3), KvMakeIntData(1), loc(textBead(wp, "Last words"), 0)}, 19486, "", "WP_MOVE_OR_COPY@"},
        {2395, {range(glossary, 0, a, 3), KvMakeIntData(0), loc(a, 0)}, 19486, "", "WP_MOVE_OR_COPY@"},
        {2395, {range(a, 0, a, 3), KvMakeIntData(0), loc(wp->flowEnd, 0)}, 19486, "", "WP_MOVE_OR_COPY@"},
        {2395, {range(a, 0, a, 10), KvMakeIntData(1), loc(a, 5)}, 19486, "", "WP_MOVE_OR_COPY@"},
    };
    for (const CallCase& c : refused) {
      const Outcome o = doIt(wp, c.code, c.args);
      EXPECT_EQ(o.code, c.error);
      EXPECT_EQ(o.detail, c.detail);
      EXPECT_EQ(wp->undoDepth, 0);
    }
    EXPECT_EQ(saved(wp), before);
  }), 0);
}

// kvhost call on a letter: the field inserted by name is saved with its method and
// the value GNU date writes for the day; a bead that is no field start fails with
// the built-in's error and leaves the file as it was.
TEST(WpCallProgram, InsertFieldAndProtectByName) {
  Dir d;
  const std::string doc = d.file("letter.kw");
  {
    std::ofstream(doc) << kDoc;
  }
  argFile(d.file("field.kel"), KvAddStrToArray(KvMakeArray(0), 0, "date -format %Y-%m-%d"));
  const std::string today = gnuDate(std::time(nullptr), "%Y-%m-%d");
  Ran r = call(doc, "WP_INSERT_FIELD@ " + q(d.file("field.kel")) + " + WP_SAVE$");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string text = slurp(doc);
  EXPECT_NE(text.find("date -format %Y-%m-%d"), std::string::npos) << text;
  EXPECT_NE(text.find("\"" + today + "\""), std::string::npos) << text;
  argFile(d.file("bead.kel"), KvAddIntToArray(KvAddIntToArray(KvMakeArray(0), 0, 3), 1, 1));
  Ran e = call(doc, "WP_PROTECT_FIELD@ " + q(d.file("bead.kel")) + " + WP_SAVE$");
  EXPECT_EQ(e.status, 1) << e.out;
  EXPECT_NE(e.out.find("error 4135"), std::string::npos) << e.out;
  EXPECT_EQ(slurp(doc), text);
}

// A field saved and read back is out of date; the module evaluates it when the
// document is saved again, so every later save works and shows the variable's value.
TEST(WpCallProgram, AReopenedFieldIsEvaluatedBySave) {
  Dir d;
  const std::string doc = d.file("letter.kw");
  std::ofstream(doc) << kDoc;
  argFile(d.file("field.kel"), KvAddStrToArray(KvMakeArray(0), 0, "var_string \"Author$\""));
  Ran r = call(doc, "-save " + q(d.file("q.kw")) + " WP_INSERT_FIELD@ " + q(d.file("field.kel")));
  ASSERT_EQ(r.status, 0) << r.out;
  // Built-in 2372 sets the document variable.
  KelData set = KvAddIntToArray(KvMakeArray(0), 0, 2372);
  set = KvAddDataToArray(set, 1, KV_NULL);
  set = KvAddArrayToArray(set, 2, KvAddStrToArray(KvAddStrToArray(KvMakeArray(0), 0, "Author$"), 1, "Ann Writer"));
  argFile(d.file("set.kel"), set);
  for (int round = 0; round < 2; ++round) {
    Ran again = call(d.file("q.kw"), "KelbWpxCall " + q(d.file("set.kel")) + " + WP_SAVE$");
    ASSERT_EQ(again.status, 0) << round << again.out;
  }
  const std::string text = slurp(d.file("q.kw"));
  EXPECT_NE(text.find("<text \"Ann Writer\">"), std::string::npos) << text;
}

}  // namespace
