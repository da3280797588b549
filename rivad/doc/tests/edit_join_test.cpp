// Joining paragraphs (the seams, the separator spaces of profile value 7418, breaks
// and rows) and paragraph styles applied by name and deleted when unused, on read
// documents that stay legal and write back the same.
#include <string>
#include <vector>

#include "corefixture.h"
#include "fmrefs.h"
#include "editfixture.h"
#include "ofruntime.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wputils.h"

namespace {

// Each test loads a small document written as text, runs an edit on it and compares the beads that
// are left with what it expects, often as a short picture of the flow. The shared steps sit in
// JoinTest: selectFlow reads positions from the loaded document, so it must come after load, and
// legalAndWritten closes a case by checking the result and writing it out. Positions are counted
// from flowStart, so the order of the lines passed to doc matters.
const std::string kSection = "<section pageWidth:12240 pageHeight:15840>\n";
const std::string kStyles = "<style \"Normal\">\n<style \"Heading\" parent \"Normal\" bold>\n";

// The text goes between the quotes as it is, so it must hold no quote itself. One call gives two
// beads, the text and its paragraph mark, and the positions counted below rely on that.
std::string para(const std::string& text, const char* style = "Normal") {
  return "<text \"" + text + "\">\n<para \"" + style + "\">\n";
}

class JoinTest : public CoreTest {
protected:
  void TearDown() override {
    // The value is set without naming a document, so it is cleared here to keep the last case's
    // "3" out of later tests.
    UPSetByCode(7418, nullptr);
    CoreTest::TearDown();
  }
  void selectFlow() {
    wp->selStart = {wp->flowStart + 1, 0};
    // Offset 1 puts the end behind the last paragraph mark; the section bead after it stays
    // outside the selection.
    int last = EdSearchBackForBeadType(wp, wp->flowEnd, ED_PARAGRAPH);
    wp->selEnd = {last, 1};
  }
  const char* styleOf(int para) { return WpBead<EdParagraphBead>(wp, para)->attrs->styleName; }
  void legalAndWritten() {
    EXPECT_EQ(problems(), "");
    writtenTwice();
  }
};

TEST_F(JoinTest, SeamsLoseTheirWhiteSpaceAndTakeTheProfileSpaces) {
  struct Case {
    const char* profile;
    std::string flow;
  };
  // "a " and " b" meet with white space on both sides. It goes first, then the profile's spaces
  // come in: "3" gives three, "0" none, and "-2" the same single space as no value.
  const std::vector<Case> cases = {
      {nullptr, "a |b |cPS"}, {"-2", "a |b |cPS"}, {"0", "a|b|cPS"}, {"3", "a   |b   |cPS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile ? c.profile : "unset");
    UPSetByCode(7418, c.profile);
    // The page break stands between the second and third paragraphs; the expected flows have no
    // bead for it, so the join must take it out.
    load(doc(para("a ", "Heading") + para(" b") + "<page_break>\n" + para("c") + kSection, kStyles));
    selectFlow();
    WpJoin(wp);
    std::string f = flow();
    // Text beads are shown joined by "|" to make the seams visible.
    std::string shown;
    for (int i = wp->flowStart + 1; i < wp->flowEnd; ++i) {
      if (WpClassOf(wp, i) == ED_TEXT && i > wp->flowStart + 1 && WpClassOf(wp, i - 1) == ED_TEXT) shown += '|';
      shown += shape(i, i);
    }
    EXPECT_EQ(shown, c.flow);
    // The joined paragraph keeps the first one's style.
    EXPECT_STREQ(styleOf(EdSearchForBeadType(wp, wp->flowStart, ED_PARAGRAPH)), "Heading");
    legalAndWritten();
  }
}

TEST_F(JoinTest, RowsInTheSelectionJoinCellByCell) {
  load(doc(para("x1") + para("x2") + "<row_start>\n" + para("a1") + para("a2") + "<cell_end>\n" + para("b") +
           "<cell_end lastCellInRow>\n" + para("y1") + para("y2") + kSection));
  selectFlow();
  WpJoin(wp);
  // No join crosses a row or cell edge: x1 and x2 join before the row, a1 and a2 inside their
  // cell, y1 and y2 behind the row.
  EXPECT_EQ(flow(), "x1 x2P[a1 a2P|bP]y1 y2PS");
  legalAndWritten();

  // A cell selection joins inside each selected cell only.
  load(doc(para("x1") + para("x2") + "<row_start>\n" + para("a1") + para("a2") + "<cell_end>\n" + para("b1") +
           para("b2") + "<cell_end lastCellInRow>\n" + kSection));
  int a1 = EdSearchForBeadType(wp, wp->flowStart, ED_ROW_START) + 1;
  wp->selStart = {a1, 0};
  wp->selEnd = {a1, 1};
  // Both ends lie in the bead of a1. The column count turns this into a cell selection, so a2 is
  // joined as well although the offsets do not reach it.
  wp->selColumns = 1;
  WpJoin(wp);
  EXPECT_EQ(flow(), "x1Px2P[a1 a2P|b1Pb2P]S");
  legalAndWritten();
}

TEST_F(JoinTest, StylesAppliedByNameOrReappliedInOneStep) {
  load(doc(para("a") + "<text \"b\">\n<para \"Heading\" leftIndent:720>\n" + para("c") + kSection, kStyles));
  selectFlow();
  // Attributes the layout worked out for the text are dropped: they came from the old style.
  const int aText = wp->flowStart + 1;
  ASSERT_EQ(WpClassOf(wp, aText), ED_TEXT);
  *FmBeadAttrDexSlot(wp, aText) = 7;
  WpSetParaStyleFromName(wp, "Heading", false);
  // The slot was set to 7 by hand, so a 0 here shows that the call cleared it.
  EXPECT_EQ(*FmBeadAttrDexSlot(wp, aText), 0u);
  // The search gives 0 when no paragraph is left, which ends the loop; a hit is at least p + 1 and
  // so never 0.
  for (int p = wp->flowStart; (p = EdTrySearchForBeadType(wp, p + 1, ED_PARAGRAPH, wp->flowEnd));)
    EXPECT_STREQ(styleOf(p), "Heading");
  // Beads +1 and +2 are "a" and its mark, so a search from +3 finds the mark of "b", the one with
  // its own indent. Without the flag that indent outlives the new style.
  int b = EdTrySearchForBeadType(wp, wp->flowStart + 3, ED_PARAGRAPH, wp->flowEnd);
  ASSERT_TRUE(WpBead<EdParagraphBead>(wp, b)->attrs->para.paraMask & WP_PM_LEFTINDENT);
  // No name: each paragraph's own style again; with the flag, local settings go.
  WpSetParaStyleFromName(wp, "", true);
  EXPECT_FALSE(WpBead<EdParagraphBead>(wp, b)->attrs->para.paraMask & WP_PM_LEFTINDENT);
  EXPECT_EQ(undoStepsOf(wp), (std::vector<std::string>{"Apply Style", "Apply Style"}));
  // An unknown name must leave no undo step: the count stays at the two from before.
  WpSetParaStyleFromName(wp, "NoSuchStyle", false);
  EXPECT_EQ(undoStepsOf(wp).size(), 2u);
  legalAndWritten();
}

TEST_F(JoinTest, UnusedStylesGoButParentsAndFieldStylesStay) {
  load(doc(para("a", "Used") + "<start_field fieldType:1>\n<text \"page -textStyle FieldStyle\">\n<field_value>\n"
                                "<text \"1\">\n<end_field>\n<para \"Normal\">\n" + kSection,
           "<style \"Normal\">\n<style \"Parent\" parent \"Normal\">\n<style \"Used\" parent \"Parent\" nextStyle "
           "\"NextOnly\">\n<style \"NextOnly\">\n<style \"FieldStyle\">\n<style \"Orphan\" parent \"Parent\">\n"));
  // FieldStyle is named only inside the field's text, so the fields are compiled before unused
  // styles are looked for.
  WpCompileAllFields(wp);
  WpDeleteUnusedStyles(wp);
  std::vector<std::string> styles;
  for (int i = 1; i < wp->flowStart; ++i)
    if (WpClassOf(wp, i) == ED_STYLE) styles.push_back(WpBead<EdStyleBead>(wp, i)->attrs->styleName);
  // Parent stays because Used is based on it. NextOnly goes, since being named as a next style is
  // no use, and Orphan goes although its parent stays.
  EXPECT_EQ(styles, (std::vector<std::string>{"Normal", "Parent", "Used", "FieldStyle"}));
  EXPECT_EQ(problems(), "");
  writtenTwice();
}

}  // namespace
