// The built-ins of settings: the selection's flagged text and paragraph attributes,
// page setup, columns and numbering of sections, inserting sections and frames,
// justification, styles, colours and glossaries, on documents read from their text;
// and a document built and printed through kvhost call.
#include <gtest/gtest.h>

#include "layoutfixture.h"
#include "wpcalltest.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dsmain.h"
#include "fmmain.h"
#include "kvdatafile.h"

#include "kvhostsvc.h"
#include "kvvalue.h"
#include "wpaction.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpcall.h"
#include "wpkelbead.h"
#include "wpcompile.h"
#include "wpkelget.h"
#include "wplegal.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpresolve.h"
#include "wpsecn.h"
#include "wpundo.h"

namespace {

using wpcalltest::Outcome;

KelData str(const std::string& s) { return KvMakeStrData(int(s.size()), s.c_str()); }
KelData ints(std::initializer_list<int> v) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (int x : v) a = KvAddIntToArray(a, i++, x);
  return a;
}
// An array with only the given elements present.
KelData sparse(int n, std::initializer_list<std::pair<int, KelData>> v) {
  KelData a = KvMakeArray(n);
  for (const auto& [i, e] : v) a = KvWriteArray(a, i, e);
  return a;
}
KelData flags(int n, std::initializer_list<int> on) {
  KelData a = KvMakeArray(n);
  for (int i = 0; i < n; ++i) a = KvWriteArray(a, i, KvMakeIntData(0));
  for (int i : on) a = KvWriteArray(a, i, KvMakeIntData(-1));
  return a;
}
KelData at(KelData a, int i) { return KvIsArray(a) && i < KvArraySize(a) ? KvArrayElement(a, i) : KV_NULL; }
bool has(KelData a, int i) { return !KvIsNullWord(at(a, i)); }

const std::string kSection =
    "<section  next_page pageWidth:12240 pageHeight:15840 leftMargin:1440 rightMargin:1440 topMargin:1440 "
    "bottomMargin:1440 bindingMargin:0 sectNumFmt:-1 sectPageSep:\"\" pageNumFmt:0>\n";

class SetTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    WpInstallActionList();
  }
  void TearDown() override {
    for (KelData v : owned_) KvFreeData(v);
    LayoutTest::TearDown();
  }
  void read(const std::string& flow, const std::string& styles = "", const std::string& last = "") {
    readFlow(flow, styles, last);
    wp->undoRecording = true;
    cursor(first(ED_PARAGRAPH), 0);
  }
  // The built-in's error, or code 0 with its result (freed with the fixture).
  Outcome doIt(int code, std::vector<KelData> args = {}) {
    const Outcome o = wpcalltest::doIt(wp, code, args);
    owned_.push_back(o.result);
    for (KelData a : args) owned_.push_back(a);
    return o;
  }
  // A value freed with the fixture.
  KelData own(KelData v) {
    owned_.push_back(v);
    return v;
  }
  KelData result(int code, std::vector<KelData> args = {}) {
    const Outcome o = doIt(code, std::move(args));
    EXPECT_EQ(o.code, 0) << code << ": " << o.text << " " << o.detail;
    return o.result;
  }
  int nth(int cls, int n) const {
    for (int i = 1; i < wp->numBeads; ++i)
      if (WpClassOf(wp, i) == cls && n-- == 0) return i;
    return 0;
  }
  int first(int cls) const { return nth(cls, 0); }
  // A new empty instance; the values the test holds stay.
  void fresh() {
    LayoutTest::TearDown();
    LayoutTest::SetUp();
  }
  void cursor(int bead, int offset) { wp->selStart = wp->selEnd = {bead, offset}; }
  void select(int from, int to) {
    wp->selStart = {from, 0};
    wp->selEnd = {to, 0};
  }
  EdSectionBead* section(int n) { return WpBead<EdSectionBead>(wp, nth(ED_SECTION, n)); }
  EdParagraphBead* paragraph(int n) { return WpBead<EdParagraphBead>(wp, nth(ED_PARAGRAPH, n)); }
  std::vector<EdBead*> beads() const { return {wp->beads, wp->beads + wp->numBeads}; }
  // The first complaint of the document checker, "" for a legal document.
  std::string illegal() {
    int count = 0;
    char** lines = nullptr;
    WpCheckDocumentLegality(wp, 1, true, 0, nullptr, &count, &lines);
    const std::string first = count > 0 && lines && lines[0] ? lines[0] : "";
    WpFreeLegalityLines(wp, lines);
    return first;
  }

 private:
  std::vector<KelData> owned_;
};

KelData triple(KelData setFlags, KelData inheritFlags, KelData attrs) {
  KelData a = KvMakeArray(3);
  a = KvWriteArray(a, 0, setFlags);
  a = KvWriteArray(a, 1, inheritFlags);
  return KvWriteArray(a, 2, attrs);
}

// Three sections of one paragraph each, the middle one landscape.
std::string threeSections() {
  return para("one") + kSection + para("two") +
         "<section next_page landscape pageWidth:15840 pageHeight:12240 leftMargin:1440 rightMargin:1440 "
         "topMargin:1440 bottomMargin:1440 sectNumFmt:-1 sectPageSep:\"\" pageNumFmt:0>\n" +
         para("three");
}

TEST_F(SetTest, FlaggedParagraphAttributes) {
  read("<text \"a\">\n<para \"Normal\" leftIndent:720>\n<text \"b\">\n<para \"Normal\" leftIndent:1440>\n" +
       para("c"));
  const int a = nth(ED_PARAGRAPH, 0), b = nth(ED_PARAGRAPH, 1), c = nth(ED_PARAGRAPH, 2);
  // Left indents that differ: the element is absent and its agreement flag clear;
  // what they share (the right indent) is present.
  select(a - 1, b);
  KelData v = WpKelGetFlaggedParaAttrs(wp);
  EXPECT_FALSE(has(at(v, 2), 8));
  EXPECT_EQ(KvIntFromArray(at(v, 0), 8), 0);
  EXPECT_TRUE(has(at(v, 2), 9));
  EXPECT_EQ(KvIntFromArray(at(v, 0), 9), -1);
  KvFreeData(v);

  struct Case {
    const char* what;
    int para;
    KelData value;
    bool local;        // the paragraph sets the left indent itself afterwards
    int32_t indent;    // the resolved left indent afterwards
  };
  const Case cases[] = {
      {"a bit both set and inherited: inherited, its value ignored", a,
       triple(flags(17, {8}), flags(17, {8}), sparse(17, {{8, KvMakeIntData(3000)}})), false, 0},
      {"a value equal to the resolved one stays inherited", c,
       triple(flags(17, {8}), flags(17, {}), sparse(17, {{8, KvMakeIntData(0)}})), false, 0},
      {"a new value is local", c,
       triple(flags(17, {8}), flags(17, {}), sparse(17, {{8, KvMakeIntData(500)}})), true, 500},
      {"a flag without its value changes nothing", b,
       triple(flags(17, {8}), flags(17, {}), sparse(17, {})), true, 1440},
  };
  for (const Case& k : cases) {
    cursor(k.para, 0);
    WpKelSetFlaggedParaAttrs(wp, k.value);
    KvFreeData(k.value);
    const auto* p = WpBead<EdParagraphBead>(wp, k.para);
    EXPECT_EQ(bool(p->attrs->para.paraMask & WP_PM_LEFTINDENT), k.local) << k.what;
    WpParaAttrs r{};
    WpResolveParaAttrs(wp, &r, k.para);
    EXPECT_EQ(r.leftIndent, k.indent) << k.what;
  }
}

TEST_F(SetTest, FlaggedTextAttributesAgreeAndApply) {
  read("<text \"bold\" bold>\n<text \"plain\">\n<para \"Normal\">\n");
  const int boldText = first(ED_TEXT), plainText = boldText + 1;
  select(boldText, plainText + 1);
  KelData v = WpKelGetFlaggedTextAttrs(wp);
  EXPECT_EQ(KvIntFromArray(at(v, 0), 0), 0) << "bold differs";
  EXPECT_FALSE(has(at(v, 2), 0));
  EXPECT_EQ(KvIntFromArray(at(v, 0), 10), -1) << "the size agrees";
  EXPECT_EQ(KvIntFromArray(at(v, 2), 10), 12);
  KvFreeData(v);
  // Italic applied to both; bold in both masks made inherited everywhere.
  KelData set = triple(flags(12, {0, 1}), flags(12, {0}), sparse(12, {{0, KvMakeIntData(-1)}, {1, KvMakeIntData(-1)}}));
  WpKelSetFlaggedTextAttrs(wp, set);
  KvFreeData(set);
  for (int i = 1; i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_TEXT) continue;
    WpTextAttrs t{};
    WpResolveTextAttrs(wp, &t, i);
    EXPECT_TRUE(t.textFlags & WP_TF_ITALIC) << i;
    EXPECT_FALSE(t.textFlags & WP_TF_BOLD) << i;
  }
}

TEST_F(SetTest, OutlineLevelQueuesTheSeriesOfTheParagraphs) {
  read("<start_field>\n<text \"series fig\">\n<field_value>\n<text \"1\">\n<end_field>\n<text \"a\">\n<para \"Normal\">\n" +
       para("b"));
  auto queued = [&] {
    int n = 0;
    for (const WpActionItem& i : WpPendingActionItems(wp)) n += i.kind == WP_ACT_SERIES;
    return n;
  };
  WpCompileAllFields(wp);
  ASSERT_STREQ(WpBead<EdFieldStartBead>(wp, first(ED_FIELD_START))->seriesName, "fig");
  WpClearActionItems(wp);
  cursor(first(ED_TEXT), 0);
  KelData level = triple(flags(17, {13}), flags(17, {}), sparse(17, {{13, KvMakeIntData(2)}}));
  WpKelSetFlaggedParaAttrs(wp, level);
  EXPECT_EQ(paragraph(0)->attrs->para.v.level, 2);
  EXPECT_EQ(queued(), 1);
  // Another attribute queues nothing.
  WpClearActionItems(wp);
  KelData indent = triple(flags(17, {9}), flags(17, {}), sparse(17, {{9, KvMakeIntData(100)}}));
  WpKelSetFlaggedParaAttrs(wp, indent);
  EXPECT_EQ(queued(), 0);
  KvFreeData(level);
  KvFreeData(indent);
}

TEST_F(SetTest, PageSetupAndColumnsOfTheSelectedSections) {
  read(threeSections());
  const int s0 = nth(ED_SECTION, 0), s2 = nth(ED_SECTION, 2);
  select(first(ED_TEXT), nth(ED_TEXT, 2));
  // Orientations that differ: element 0 absent, the rest agree.
  KelData setup = result(2466);
  ASSERT_TRUE(KvIsArray(setup));
  EXPECT_FALSE(has(setup, 0));
  EXPECT_FALSE(has(setup, 1)) << "widths differ too";
  EXPECT_EQ(KvIntFromArray(setup, 3), 1440);
  // Only the given elements change, in every section, as one undo step.
  const int32_t steps = wp->undoCount;
  EXPECT_EQ(doIt(2467, {sparse(12, {{3, KvMakeIntData(720)}, {11, KvMakeIntData(1)}})}).code, 0);
  EXPECT_EQ(wp->undoCount, steps + 1);
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(section(n)->leftMargin, 720) << n;
    EXPECT_EQ(section(n)->duplex, 1) << n;
    EXPECT_EQ(section(n)->rightMargin, 1440) << n;
    EXPECT_EQ(section(n)->orientation, n == 1 ? 1 : 0) << n;
  }
  EXPECT_EQ(WpUndo(wp), 0);
  for (int n = 0; n < 3; ++n) EXPECT_EQ(section(n)->leftMargin, 1440) << n;
  select(first(ED_TEXT), nth(ED_TEXT, 2));
  // Columns: a null argument keeps that setting.
  EXPECT_EQ(doIt(2469, {KvMakeIntData(2), KV_NULL}).code, 0);
  KelData columns = result(2468);
  EXPECT_EQ(KvIntFromArray(columns, 0), 2);
  EXPECT_EQ(KvIntFromArray(columns, 1), 0);
  EXPECT_EQ(doIt(2336, {KvMakeIntData(s0), KV_NULL, KvMakeIntData(360)}).code, 0);
  KelData one = result(2335, {KvMakeIntData(s0)});
  EXPECT_EQ(KvIntFromArray(one, 0), 2);
  EXPECT_EQ(KvIntFromArray(one, 1), 360);
  KelData mixed = result(2468);
  EXPECT_TRUE(has(mixed, 0));
  EXPECT_FALSE(has(mixed, 1)) << "gutters differ";
  // By index: all twelve elements; setting one section.
  EXPECT_EQ(doIt(2334, {sparse(2, {{0, KvMakeIntData(s2)}, {1, sparse(12, {{2, KvMakeIntData(20000)}})}})}).code, 0);
  KelData last = result(2333, {KvMakeIntData(s2)});
  ASSERT_EQ(KvArraySize(last), 12);
  EXPECT_EQ(KvIntFromArray(last, 2), 20000);
  EXPECT_EQ(KvIntFromArray(last, 0), 0);
  EXPECT_EQ(section(0)->pageHeight, 15840);
  // Settings too wide for the page: the gutter shrinks so that each column keeps a
  // width, with no sum overflowing.
  EXPECT_EQ(doIt(2469, {KvMakeIntData(720), KvMakeIntData(2147483647)}).code, 0);
  EXPECT_EQ(section(0)->columns, 720);
  EXPECT_EQ(section(0)->gutterWidth, 0);
  // No section governs a selection outside the main flow.
  cursor(first(ED_STYLE), 0);
  EXPECT_EQ(result(2466), KV_NULL);
  EXPECT_EQ(result(2468), KV_NULL);
}

TEST_F(SetTest, SectionIndexesThatNameNoSectionFailAndChangeNothing) {
  read(threeSections());
  const int para0 = first(ED_PARAGRAPH);
  const std::vector<EdBead*> before = beads();
  const int32_t steps = wp->undoCount;
  struct Case {
    int code;
    int index;
  };
  for (const Case& c : {Case{2331, 0}, Case{2333, -1}, Case{2335, para0}, Case{2333, wp->numBeads},
                        Case{2334, para0}, Case{2336, 0}}) {
    std::vector<KelData> args;
    if (c.code == 2334) args = {sparse(2, {{0, KvMakeIntData(c.index)}, {1, sparse(12, {{1, KvMakeIntData(1)}})}})};
    else if (c.code == 2336) args = {KvMakeIntData(c.index), KvMakeIntData(3), KvMakeIntData(10)};
    else args = {KvMakeIntData(c.index)};
    const Outcome o = doIt(c.code, args);
    EXPECT_EQ(o.code, 4135) << c.code << " " << c.index;
    EXPECT_EQ(o.text, "Not a section") << c.code;
    EXPECT_EQ(o.detail, std::to_string(c.index)) << c.code;
  }
  EXPECT_EQ(beads(), before);
  EXPECT_EQ(wp->undoDepth, 0);
  EXPECT_EQ(wp->undoCount, steps);
}

TEST_F(SetTest, HeaderFooterInfoOfASection) {
  read(para("one") + kSection);
  const int s = first(ED_SECTION);
  KelData info = result(2331, {KvMakeIntData(s)});
  ASSERT_EQ(KvArraySize(info), 16);
  EXPECT_EQ(KvIntFromArray(info, 0), 0);
  EXPECT_STREQ(KvStrPtrFromArray(info, 8), "");
  // The cursor lies before the section: its odd header becomes none.
  cursor(first(ED_TEXT), 0);
  KelData change = sparse(2, {{0, KvMakeIntData(s)}, {1, sparse(16, {{0, KvMakeIntData(WP_HF_ODD_NONE)}})}});
  EXPECT_EQ(doIt(2332, {change}).code, 0);
  EXPECT_EQ(section(0)->hdrFtrMode[0], WP_HF_ODD_NONE);
}

TEST_F(SetTest, PageNumbering) {
  read(threeSections());
  select(first(ED_TEXT), nth(ED_TEXT, 2));
  auto numbering = [](int pageFormat, const std::string& separator) {
    KelData a = KvMakeArray(7);
    a = KvWriteArray(a, 0, KvMakeIntData(pageFormat));
    a = KvWriteArray(a, 1, KvMakeIntData(-1));
    a = KvWriteArray(a, 2, KvMakeIntData(5));
    a = KvWriteArray(a, 3, str(separator));
    a = KvWriteArray(a, 4, KvMakeIntData(1));
    a = KvWriteArray(a, 5, KvMakeIntData(2));
    return KvWriteArray(a, 6, KvMakeIntData(7));
  };
  // -1 leaves every section and records no step.
  const std::vector<EdBead*> before = beads();
  const int32_t steps = wp->undoCount;
  EXPECT_EQ(doIt(2385, {numbering(-1, "x")}).code, 0);
  EXPECT_EQ(beads(), before);
  EXPECT_EQ(wp->undoCount, steps);
  // Over three sections: all three, the separator cut to 30 characters.
  const std::string forty(40, 's');
  EXPECT_EQ(doIt(2385, {numbering(3, forty)}).code, 0);
  EXPECT_EQ(wp->undoCount, steps + 1);
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(section(n)->pageNumFmt, 3) << n;
    EXPECT_EQ(section(n)->pageNumCtl, 1) << n;
    EXPECT_EQ(std::string(section(n)->sectPageSep), forty.substr(0, 30)) << n;
    EXPECT_EQ(section(n)->sectNumVal, 7) << n;
  }
  KelData got = result(2386);
  ASSERT_EQ(KvArraySize(got), 7);
  EXPECT_EQ(KvIntFromArray(got, 0), 3);
  EXPECT_EQ(KvIntFromArray(got, 1), -1);
  EXPECT_EQ(KvIntFromArray(got, 2), 5);
  EXPECT_EQ(std::string(KvStrPtrFromArray(got, 3)), forty.substr(0, 30));
  EXPECT_EQ(KvIntFromArray(got, 5), 2);
}

TEST_F(SetTest, InsertingSectionsBreaksAndFrames) {
  read(para("one") + para("two"));
  const int second = nth(ED_TEXT, 1);
  cursor(second, 0);
  KelData bead = WpBeadForKel(wp, first(ED_SECTION));
  // A location of bead index 0 means the selection's start.
  const Outcome inserted = doIt(2418, {bead, WpKelLocationArray(wp, {0, 0})});
  ASSERT_EQ(inserted.code, 0) << inserted.text;
  EXPECT_EQ(KvIntFromDataPtr(inserted.result), second);
  EXPECT_EQ(WpClassOf(wp, second), ED_SECTION);
  // What is no section bead, or a location past the beads, inserts nothing.
  std::vector<EdBead*> before = beads();
  const Outcome notSection = doIt(2418, {WpBeadForKel(wp, first(ED_TEXT)), WpKelLocationArray(wp, {0, 0})});
  EXPECT_EQ(notSection.code, 4135);
  EXPECT_EQ(notSection.text, "Not a section");
  const Outcome past = doIt(2418, {WpBeadForKel(wp, second), WpKelLocationArray(wp, {wp->numBeads, 0})});
  EXPECT_EQ(past.code, 19486);
  EXPECT_EQ(past.detail, "WP_INSERT_SECTION@");
  EXPECT_EQ(beads(), before);
  // A frame: error 1 for no attributes, nothing changed.
  const Outcome empty = doIt(2338, {KvMakeArray(0)});
  EXPECT_EQ(empty.code, 1);
  EXPECT_EQ(empty.text, "Frame attributes not specified");
  EXPECT_EQ(beads(), before);
  EXPECT_EQ(wp->undoDepth, 0);
  // Outside a frame 2379 changes nothing but records its step.
  cursor(first(ED_TEXT), 0);
  EXPECT_EQ(result(2340), KV_NULL);
  const int32_t steps = wp->undoCount;
  EXPECT_EQ(doIt(2379, {KvMakeIntData(2000)}).code, 0);
  EXPECT_EQ(beads(), before);
  EXPECT_EQ(wp->undoCount, steps + 1);
  // A frame around the cursor's paragraph, then placed and sized.
  KelData frame = ints({0, 0, 0, 1000, 0, 0, 500, 1, 3000, 0, 0, 50, 50, 50, 50});
  EXPECT_EQ(doIt(2338, {frame}).code, 0);
  KelData info = result(2340);
  ASSERT_TRUE(KvIsArray(info));
  EXPECT_EQ(KvIntFromArray(info, 8), 3000);
  EXPECT_EQ(doIt(2379, {KvMakeIntData(2000)}).code, 0);
  EXPECT_EQ(doIt(2380, {KvMakeIntData(4000)}).code, 0);
  info = result(2340);
  EXPECT_EQ(KvIntFromArray(info, 3), 2000);
  EXPECT_EQ(KvIntFromArray(info, 1), 0);
  EXPECT_EQ(KvIntFromArray(info, 8), 4000);
  // A page break of the kind given, a column break, and the page-number texts.
  cursor(nth(ED_TEXT, 1), 0);
  const int breakAt = KvIntFromDataPtr(result(2341, {KvMakeIntData(1)}));
  ASSERT_EQ(WpClassOf(wp, breakAt), ED_PAGE_BREAK);
  EXPECT_EQ(WpBead<EdPageBreakBead>(wp, breakAt)->kind, 1);
  EXPECT_STREQ(KvStrPtrFromDataPtr(result(2419, {WpKelLocationArray(wp, {wp->numBeads + 5, 0})})), "???");
  KelData parts = result(2420, {WpKelLocationArray(wp, {wp->numBeads + 5, 0})});
  ASSERT_EQ(KvArraySize(parts), 3);
  EXPECT_STREQ(KvStrPtrFromArray(parts, 2), "");
}

TEST_F(SetTest, JustificationStylesAndTextSettings) {
  read(para("one") + para("two") + para("three"),
       "<style \"Heading\" parent \"Normal\" bold>\n");
  auto justification = [&](int n) { return (paragraph(n)->attrs->para.v.paraFlags & WP_PF_JUSTIFY) >> 3; };
  struct Case {
    int code, justification;
    bool selection;
  };
  for (const Case& c : {Case{2316, 1, false}, Case{2315, 2, true}, Case{2314, 0, true}, Case{2317, 3, false}}) {
    if (c.selection) select(first(ED_TEXT), nth(ED_TEXT, 1));
    else cursor(first(ED_TEXT), 1);
    const int32_t steps = wp->undoCount;
    EXPECT_EQ(doIt(c.code).code, 0) << c.code;
    EXPECT_EQ(wp->undoCount, steps + 1) << c.code;
    EXPECT_EQ(justification(0), c.justification) << c.code;
    EXPECT_EQ(justification(1), c.selection ? c.justification : 0) << c.code;
    EXPECT_EQ(justification(2), 0) << c.code;
  }
  // Styles: the index of a name, 0 for none; the tabs of a bead that is no style are
  // an empty array; applying one.
  const int heading = KvIntFromDataPtr(result(2480, {str("Heading")}));
  EXPECT_EQ(WpClassOf(wp, heading), ED_STYLE);
  EXPECT_EQ(KvIntFromDataPtr(result(2480, {str("Missing")})), 0);
  KelData noTabs = result(2479, {KvMakeIntData(first(ED_TEXT))});
  ASSERT_TRUE(KvIsArray(noTabs));
  EXPECT_EQ(KvArraySize(noTabs), 0);
  EXPECT_TRUE(KvIsArray(result(2479, {KvMakeIntData(heading)})));
  cursor(nth(ED_TEXT, 2), 0);
  EXPECT_EQ(doIt(2477, {str("Heading")}).code, 0);
  EXPECT_STREQ(KvStrPtrFromDataPtr(own(WpKelGetStyleOfSelected(wp))), "Heading");
  EXPECT_EQ(WpKelGetStyle(wp, own(str("Missing"))), KV_NULL);
  // Paragraph settings of the cursor, set and reset.
  EXPECT_EQ(doIt(2354, {sparse(17, {{7, KvMakeIntData(250)}})}).code, 0);
  EXPECT_EQ(KvIntFromArray(result(2353), 7), 250);
  EXPECT_EQ(doIt(2355, {flags(17, {7})}).code, 0);
  EXPECT_FALSE(paragraph(2)->attrs->para.paraMask & WP_PM_FIRSTINDENT);
  // Text settings of a selection, and their reset.
  select(first(ED_TEXT), first(ED_TEXT) + 1);
  EXPECT_EQ(doIt(2350, {sparse(12, {{1, KvMakeIntData(-1)}})}).code, 0);
  EXPECT_EQ(KvIntFromArray(result(2349), 1), -1);
  EXPECT_EQ(doIt(2351).code, 0);
  EXPECT_EQ(KvIntFromArray(result(2349), 1), 0);
  EXPECT_EQ(KvIntFromDataPtr(result(2481)), 0);
  // Borders of the cursor's paragraph: a top line set, read back, one step.
  cursor(first(ED_TEXT), 0);
  KelData line = KvMakeArray(3);
  line = KvWriteArray(line, 0, KvMakeIntData(20));
  line = KvWriteArray(line, 1, KvMakeIntData(0));
  line = KvWriteArray(line, 2, str("Black"));
  const int32_t steps = wp->undoCount;
  EXPECT_EQ(doIt(2370, {sparse(10, {{0, line}})}).code, 0);
  EXPECT_EQ(wp->undoCount, steps + 1);
  KelData borders = result(2369);
  ASSERT_TRUE(has(borders, 0));
  EXPECT_EQ(KvIntFromArray(at(borders, 0), 0), 20);
}

TEST_F(SetTest, ColoursAndGlossaries) {
  read(para("one two"));
  auto colour = [](const char* name, int c, int m, int y, int k) {
    KelData a = KvMakeArray(5);
    a = KvWriteArray(a, 0, str(name));
    for (int i = 0; i < 4; ++i) a = KvWriteArray(a, i + 1, KvMakeIntData(std::vector<int>{c, m, y, k}[size_t(i)]));
    return a;
  };
  auto find = [&](const char* name) { return WpGetColorFromName(wp, WpColorName(wp, name)); };
  EXPECT_EQ(doIt(2376, {colour("Sea", 10, 20, 30, 40)}).code, 0);
  ASSERT_TRUE(find("Sea"));
  // Components outside 0 to 255 leave the colour as it is.
  for (int bad : {256, -1}) {
    EXPECT_EQ(doIt(2375, {str("Sea"), colour("Sea", bad, 0, 0, 0)}).code, 0);
    EXPECT_EQ(find("Sea")->c, 10) << bad;
  }
  EXPECT_EQ(doIt(2375, {str("Sea"), colour("Sea", 1, 2, 3, 4)}).code, 0);
  EXPECT_EQ(find("Sea")->k, 4);
  KelData table = result(2373);
  EXPECT_TRUE(KvIsArray(table));
  EXPECT_EQ(doIt(2377, {str("Sea")}).code, 0);
  EXPECT_FALSE(find("Sea"));
  // Glossaries: refused without a selection or with a block of cells, unchanged.
  cursor(first(ED_TEXT), 0);
  std::vector<EdBead*> before = beads();
  Outcome nothing = doIt(2344, {str("G")});
  EXPECT_EQ(nothing.code, 4135);
  EXPECT_EQ(nothing.text, "Nothing selected");
  EXPECT_EQ(nothing.detail, "WP_CREATE_GLOSSARY@");
  EXPECT_EQ(KvIntFromDataPtr(result(2347)), 0);
  wp->selStart = {first(ED_TEXT), 0};
  wp->selEnd = {first(ED_TEXT), 3};
  wp->selColumns = 2;
  Outcome cells = doIt(2344, {str("G")});
  EXPECT_EQ(cells.text, "Individual cells cannot be placed in a glossary");
  wp->selColumns = 0;
  EXPECT_EQ(beads(), before);
  EXPECT_EQ(KvIntFromDataPtr(result(2347)), -1);
  EXPECT_EQ(doIt(2344, {str("G")}).code, 0);
  EXPECT_EQ(doIt(2345, {str("H"), str("from a string")}).code, 0);
  KelData names = result(2346);
  ASSERT_EQ(KvArraySize(names), 2);
  EXPECT_STREQ(KvStrPtrFromArray(names, 0), "G");
  EXPECT_STREQ(KvStrPtrFromArray(names, 1), "H");
  EXPECT_EQ(doIt(2348, {str("G")}).code, 0);
  EXPECT_EQ(KvArraySize(result(2346)), 1);
  // Copying no names still is one step "Copy".
  const int32_t steps = wp->undoCount;
  EXPECT_EQ(doIt(2283, {KvMakeArray(0)}).code, 0);
  EXPECT_EQ(wp->undoCount, steps + 1);
  EXPECT_EQ(doIt(2284, {KvAddStrToArray(KvMakeArray(0), 0, "H")}).code, 0);
  // An empty glossary text and an empty footnote text leave no empty text bead.
  EXPECT_EQ(doIt(2345, {str("E"), str("")}).code, 0);
  EXPECT_EQ(illegal(), "");
  cursor(first(ED_TEXT), 0);
  EXPECT_EQ(doIt(2343, {str("")}).code, 0);
  EXPECT_EQ(illegal(), "");
  // The document's fonts are among the families.
  KelData families = result(2465);
  bool times = false;
  for (int i = 0; i < KvArraySize(families); ++i) times |= std::string(KvStrPtrFromArray(families, i)) == "Times";
  EXPECT_TRUE(times);
}

TEST_F(SetTest, ListsOfGlossariesSeriesTargetsAndSources) {
  auto field = [](const std::string& method) {
    return "<start_field>\n<text \"" + method + "\">\n<field_value>\n<text \"v\">\n<end_field>\n";
  };
  read(field("hyper_target top") + field("glossary G") + field("xref_source src") + field("glossary G") +
           field("hyper_target bottom") + "<para \"Normal\">\n",
       "<series \"S\" 0 0 0 0 0 0 0 0 0 0>\n<start_glossary \"G\">\n<text \"g\">\n<end_glossary>\n");
  WpCompileAllFields(wp);
  KelData glossaries = result(2346);
  ASSERT_EQ(KvArraySize(glossaries), 1);
  EXPECT_STREQ(KvStrPtrFromArray(glossaries, 0), "G");
  KelData hyper = WpKelGetHyperTargetNames(wp);
  ASSERT_EQ(KvArraySize(hyper), 2);
  EXPECT_STREQ(KvStrPtrFromArray(hyper, 0), "top");
  EXPECT_STREQ(KvStrPtrFromArray(hyper, 1), "bottom");
  KelData sources = WpKelGetXrefSourceNames(wp);
  ASSERT_EQ(KvArraySize(sources), 1);
  EXPECT_STREQ(KvStrPtrFromArray(sources, 0), "src");
  // The glossary fields of the flow name G twice: it is listed once.
  KelData refs = WpGetKelGlossaryRefs(wp, own(WpKelRangeArray(wp, {{wp->flowStart, 0}, {wp->numBeads - 1, 0}})));
  ASSERT_EQ(KvArraySize(refs), 1);
  EXPECT_STREQ(KvStrPtrFromArray(refs, 0), "G");
  KelData series = WpKelListSeries(wp);
  ASSERT_EQ(KvArraySize(series), 1);
  EXPECT_STREQ(KvStrPtrFromArray(KvArrayElement(series, 0), 0), "S");
  EXPECT_EQ(KvArraySize(KvArrayElement(KvArrayElement(series, 0), 4)), 10);
  for (KelData v : {hyper, sources, refs, series}) KvFreeData(v);
}

// ---- a document built by kvhost call, printed -----------------------------------------------

// One call of the build: a registered name and its arguments (made afresh for each run).
struct Call {
  std::string name;
  std::function<KelData()> args;
};

// The calls as kvhost call runs them on the document, each with its argument file.
Ran runCalls(const wpcalltest::Dir& d, const std::string& doc, const std::vector<Call>& calls) {
  std::string line;
  for (size_t i = 0; i < calls.size(); ++i) {
    const std::string file = d.file(std::string(1, 'a').append(std::to_string(i)) + ".kel");
    wpcalltest::argFile(file, calls[i].args ? calls[i].args() : KvMakeArray(0));
    line += (i ? " + " : "") + calls[i].name + " " + q(file);
  }
  return wpcalltest::call(doc, line);
}

// The first code registered under a name, as the registry calls it.
const WpKelName* named(const std::string& name) {
  int n = 0;
  const WpKelName* names = WpKelNames(&n);
  for (int i = 0; i < n; ++i)
    if (name == names[i].name) return &names[i];
  return nullptr;
}

KelData args(std::initializer_list<KelData> v) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (KelData x : v) a = KvAddDataToArray(a, i++, x);
  return a;
}

TEST_F(SetTest, ADocumentBuiltByCallsPrintsItsColumnsAndPages) {
  wpcalltest::Dir d;
  const std::string doc = d.file("doc.kw");
  {
    // Plain paragraphs and a style to give; column lines enough to fill the first
    // column and go on in the second.
    std::string flow;
    for (const char* t : {"Styled heading", "Left line", "Centred line", "Right line",
                          "Full paragraph with words enough to run over several lines of the page, so that "
                          "the spaces between its words are widened to reach the right margin on each line but "
                          "the last one",
                          "Framed words", "Words with a footnote", "Table place", "Page two words"})
      flow += para(t);
    for (int i = 0; i < 120; ++i) flow += para("Column line " + std::to_string(i));
    std::ofstream(doc) << "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n"
                          "<style \"Normal\" face:\"Times\" size:12>\n<style \"Heading\" parent \"Normal\" bold "
                          "size:18>\n<end_styles>\n<start_flow>\n"
                       << flow << kSection << "<end_flow>\n<end_document>\n*END RIVAD\n";
  }
  // Where the calls will put things, from the document as read here. The calls go
  // from the end of the flow to its start, so that the places above stay.
  WpReadInfo readInfo;
  ASSERT_EQ(WpReadDocFile(doc.c_str(), wp, &readInfo), 0);
  auto textBead = [&](const std::string& t) {
    for (int i = 1; i < wp->numBeads; ++i)
      if (WpClassOf(wp, i) == ED_TEXT && std::string(EdBeadText(WpBead<EdTextBead>(wp, i))).rfind(t, 0) == 0) return i;
    return 0;
  };
  const int lastSection = first(ED_SECTION), columns = textBead("Column line 0");
  ASSERT_TRUE(columns && lastSection);
  KelData sectionArray = WpBeadForKel(wp, lastSection);
  auto section = [&] { return KvCopyData(sectionArray); };
  // The built-ins without a name, or whose name another code holds, go by number.
  auto byNumber = [](int code, std::vector<KelData> a = {}) -> Call {
    return {"KelbWpxCall", [code, a] {
              KelData list = KvMakeArray(0);
              for (size_t i = 0; i < a.size(); ++i) list = KvAddDataToArray(list, int(i), KvCopyData(a[i]));
              return args({KvMakeIntData(code), KV_NULL, list});
            }};
  };
  auto at = [&](const std::string& t, int offset = 0) {
    const int b = textBead(t);
    return own(args({WpKelRangeArray(wp, {{b, offset}, {b, offset}}), KvMakeIntData(0)}));
  };
  const int framed = textBead("Framed words"), tablePlace = textBead("Table place");
  // A table of three rows, the first a heading row, of cells 2000 mils wide: its
  // beads as macro arrays, from the same table read here.
  fresh();
  std::string table;
  for (const char* row : {"Name|Kind|Size", "apple|fruit|3", "kale|leaf|12"}) {
    table += std::string("<row_start") + (row[0] == 'N' ? " heading" : "") + ">\n";
    std::istringstream cells(row);
    int k = 0;
    for (std::string cell; std::getline(cells, cell, '|'); ++k)
      table += "<text \"" + cell + "\">\n<para \"Normal\">\n<cell_end width:2000" + (k == 2 ? " lastCellInRow" : "") + ">\n";
  }
  readFlow(table + para("after"));
  KelData rows = KvMakeArray(0);
  for (int i = first(ED_ROW_START), n = 0; i && i <= nth(ED_CELL_END, 8); ++i)
    rows = KvAddDataToArray(rows, n++, WpBeadForKel(wp, i));
  own(rows);
  fresh();
  ASSERT_EQ(WpReadDocFile(doc.c_str(), wp, &readInfo), 0);
  const std::vector<Call> calls = {
      // A section of one column ends before the column lines; the last gets two.
      {"WP_INSERT_SECTION@", [&] { return args({section(), WpKelLocationArray(wp, {columns, 0})}); }},
      {"WP_SET_COLUMN_INFO@", [&] { return args({KvMakeIntData(lastSection + 1), KvMakeIntData(2), KvMakeIntData(360)}); }},
      byNumber(2335, {own(KvMakeIntData(lastSection + 1))}),
      byNumber(2150, {KvArrayElement(at("Page two"), 0), KvMakeIntData(0)}),
      {"WP_INSERT_PAGE_BREAK@", [] { return args({KvMakeIntData(0)}); }},
      {"WP_INSERT_ROWS@", [&] { return args({WpKelLocationArray(wp, {tablePlace, 0}), KvCopyData(rows), KvMakeIntData(0)}); }},
      byNumber(2150, {KvArrayElement(at("Words with a footnote", 21), 0), KvMakeIntData(0)}),
      {"WP_INSERT_FOOTNOTE@", [] { return args({str("footnote")}); }},
      byNumber(2150, {own(WpKelRangeArray(wp, {{framed, 0}, {framed + 1, 0}})), KvMakeIntData(0)}),
      {"WP_APPLY_FRAME@", [] { return args({ints({0, 0, 0, 1000, 0, 0, 0, 1, 4000, 0, 0, 50, 50, 50, 50})}); }},
      byNumber(2150, {KvArrayElement(at("Full paragraph"), 0), KvMakeIntData(0)}),
      {"WP_JUSTIFY_FULL@", nullptr},
      byNumber(2150, {KvArrayElement(at("Right line"), 0), KvMakeIntData(0)}),
      {"WP_JUSTIFY_RIGHT@", nullptr},
      byNumber(2150, {KvArrayElement(at("Centred line"), 0), KvMakeIntData(0)}),
      byNumber(2315),
      byNumber(2150, {KvArrayElement(at("Left line"), 0), KvMakeIntData(0)}),
      {"WP_JUSTIFY_LEFT@", nullptr},
      byNumber(2150, {KvArrayElement(at("Styled heading"), 0), KvMakeIntData(0)}),
      byNumber(2477, {own(str("Heading"))}),
      {"WP_SAVE$", nullptr},
  };
  const Ran built = runCalls(d, doc, calls);
  ASSERT_EQ(built.status, 0) << built.out;
  EXPECT_NE(built.out.find("@2\n#2\n#360\n"), std::string::npos) << built.out;
  const std::string saved = slurp(doc);
  for (const char* item : {"columns:2", "justifyRight", "justifyCenter", "justifyFull", "<page_break", "\"Heading\">",
                           "width:4000", "<row_start heading", "width:2000"})
    EXPECT_NE(saved.find(item), std::string::npos) << item << "\n" << saved.substr(0, 3000);

  // Printed: the two columns side by side on the page the layout gives.
  const std::string ps = d.file("out.ps"), pdf = d.file("out.pdf");
  const Ran printed = sh("env -u DISPLAY TMPDIR=" + q(d.path) + " KVHOME=" + q(KV_TEXTFONTS_SUITE) + " " +
                         wpcalltest::kBin + "/kvhost run libwords -B -v " + q(doc) + " -P -file " + q(ps));
  ASSERT_EQ(printed.status, 0) << printed.out;
  ASSERT_EQ(sh("ps2pdf " + q(ps) + " " + q(pdf)).status, 0);
  const Ran text = sh("pdftotext -layout " + q(pdf) + " -");
  bool sideBySide = false;
  std::istringstream lines(text.out);
  for (std::string l; std::getline(lines, l);) {
    const size_t left = l.find("Column line ");
    sideBySide |= left != std::string::npos && l.find("Column line ", left + 12) != std::string::npos;
  }
  EXPECT_TRUE(sideBySide) << text.out;
  // Left, centred and right lines stand further and further right; the break puts
  // the words after it on the next page; the style's bold face is printed.
  auto column = [&](const std::string& t) {
    const size_t at = text.out.find(t);
    return at == std::string::npos ? std::string::npos : at - text.out.rfind('\n', at) - 1;
  };
  EXPECT_GT(column("Centred line"), column("Left line") + 20) << text.out;
  EXPECT_GT(column("Right line"), column("Centred line") + 20) << text.out;
  EXPECT_NE(text.out.find('\f', text.out.find("Words with a footnote")), std::string::npos);
  EXPECT_LT(text.out.find('\f', text.out.find("Words with a footnote")), text.out.find("Page two words"));
  EXPECT_NE(sh("pdffonts " + q(pdf)).out.find("Bold"), std::string::npos);
  // The table's cells stand in rows, left to right.
  for (const std::vector<std::string>& row : std::vector<std::vector<std::string>>{
           {"Name", "Kind", "Size"}, {"apple", "fruit", "3"}, {"kale", "leaf", "12"}}) {
    const size_t a = text.out.find(row[0] + " ");
    ASSERT_NE(a, std::string::npos) << row[0] << "\n" << text.out;
    const std::string line = text.out.substr(a, text.out.find('\n', a) - a);
    const size_t b = line.find(row[1], row[0].size());
    EXPECT_NE(b, std::string::npos) << line;
    EXPECT_NE(line.find(row[2], b == std::string::npos ? 0 : b + row[1].size()), std::string::npos) << line;
  }
  fresh();
  ASSERT_EQ(WpReadDocFile(doc.c_str(), wp, &readInfo), 0);
  DsInitWpInstance(wp, 0, 0, 8500, 11000);
  FmInit(wp);
  FmFormatDoc(wp);
  const Ran info = sh("pdfinfo " + q(pdf));
  ASSERT_NE(info.out.find("Pages:"), std::string::npos) << info.out;
  EXPECT_EQ(std::atoi(info.out.c_str() + info.out.find("Pages:") + 6), wp->numPages);

  // The same calls on the document made view-only: each guarded one refuses with its
  // name, and the file stays as it was.
  fresh();
  ASSERT_EQ(WpReadDocFile(doc.c_str(), wp, &readInfo), 0);
  wp->viewOnly = true;
  wp->undoRecording = true;
  int refused = 0;
  for (const Call& c : calls) {
    KelData a = c.args ? c.args() : KvMakeArray(0);
    // By number the code and its arguments are the call's own elements.
    const bool byNumber = c.name == "KelbWpxCall";
    const WpKelName* n = byNumber ? WpKelNameOf(KvIntFromArray(a, 0)) : named(c.name);
    ASSERT_TRUE(byNumber || n) << c.name;
    KelData listed = byNumber ? KvArrayElement(a, 2) : a;
    std::vector<KelData> list;
    for (int i = 0; i < KvArraySize(listed) && i < 5; ++i) list.push_back(KvCopyData(KvArrayElement(listed, i)));
    KvFreeData(a);
    // What changes nothing (reading, saving) is not asked of the view-only document.
    if (!n || !n->guarded) {
      for (KelData v : list) KvFreeData(v);
      continue;
    }
    const Outcome o = doIt(n->code, list);
    EXPECT_EQ(o.code, 19480) << n->name;
    EXPECT_EQ(o.detail, n->name);
    ++refused;
  }
  EXPECT_GE(refused, 4);
  EXPECT_FALSE(wp->modified);
  EXPECT_EQ(slurp(doc), saved);
  KvFreeData(sectionArray);
}

TEST_F(SetTest, ViewOnlyRefusesEachGuardedCodeOfTheseFamiliesWithItsName) {
  read(threeSections());
  wp->viewOnly = true;
  const std::vector<EdBead*> before = beads();
  int refused = 0;
  int n = 0;
  const WpKelName* names = WpKelNames(&n);
  for (int i = 0; i < n; ++i) {
    const int code = names[i].code;
    const bool mine = (code >= 2314 && code <= 2386) || code == 2418 || code == 2467 || code == 2469 || code == 2477;
    if (!mine || !names[i].guarded) continue;
    const Outcome o = doIt(code, {ints({1}), ints({2}), ints({3})});
    EXPECT_EQ(o.code, 19480) << code;
    EXPECT_EQ(o.detail, names[i].name);
    ++refused;
  }
  EXPECT_GE(refused, 30);
  EXPECT_EQ(beads(), before);
  EXPECT_FALSE(wp->modified);
}

}  // namespace
