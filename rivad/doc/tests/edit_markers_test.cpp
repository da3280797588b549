// Selection markers and tags across edits, session variables, and the structure
// check's repairs of read documents.
#include <string>
#include <vector>

#include "corefixture.h"
#include "kvvalue.h"
#include "wpbead.h"
#include "wpmarks.h"
#include "wpnav.h"
#include "wpput.h"
#include "wputils.h"

namespace {

// Marks a range in three ways and checks that it can be found again: marker beads in the flow,
// named marks used as tags, and markers for the footnotes and headers a selection brings with it.
// Other tests set, list and delete session variables, and run the structure check first without
// repair and then with it on faulty documents. Bead positions go stale once beads are inserted or
// removed, so the tests look ranges up again after an edit. The flow pictures show a marker as
// "m", a paragraph mark as "P" and the section as "S".
const std::string kSection = "<section pageWidth:12240 pageHeight:15840>\n";

class MarkerTest : public CoreTest {
protected:
  // Searches the whole document from bead 1, not just the flow, and gives the first bead with
  // exactly this text. A miss is recorded as a failure but the test runs on with 0, which is never
  // a match.
  int textBead(const std::string& t) {
    for (int i = 1; i < wp->numBeads; ++i)
      if (WpClassOf(wp, i) == ED_TEXT && t == EdBeadText(WpBead<EdTextBead>(wp, i))) return i;
    ADD_FAILURE() << "no text " << t;
    return 0;
  }
  // The characters of a range.
  std::string textOf(WpRange r) {
    std::string s;
    for (int i = r.start.bead; i <= r.end.bead; ++i) {
      if (WpClassOf(wp, i) != ED_TEXT) continue;
      std::string t = EdBeadText(WpBead<EdTextBead>(wp, i));
      // The start offset counts only in the first bead and the end offset, which is exclusive,
      // only in the last. With both in one bead, 2 and 5 in "abcdefgh" give "cde". The start must
      // not lie behind the end, as the difference is unsigned.
      size_t from = i == r.start.bead ? size_t(r.start.offset) : 0;
      size_t to = i == r.end.bead ? size_t(r.end.offset) : t.size();
      s += t.substr(from, to - from);
    }
    return s;
  }
};

TEST_F(MarkerTest, PreservedSelectionsComeBackAcrossEdits) {
  struct Case {
    const char* what;
    int from, to;      // offsets into "abcdefgh"
    std::string flow;  // with the markers in
    std::string text;
  };
  // Markers are beads of their own, so the text is split around them: offsets 2 and 5 give ab,
  // marker, cde, marker, fgh. An empty range puts two markers side by side.
  const std::vector<Case> cases = {
      {"inside one bead", 2, 5, "abmcdemfghPS", "cde"},
      {"empty", 3, 3, "abcmmdefghPS", ""},
      {"to the bead's end", 2, 8, "abmcdefghmPS", "cdefgh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load(doc("<text \"abcdefgh\">\n<para \"Normal\">\n" + kSection));
    int t = textBead("abcdefgh");
    wp->selStart = {t, c.from};
    wp->selEnd = {t, c.to};
    WpPreserveCurrentSelection(wp, "sel");
    EXPECT_EQ(flow(), c.flow);
    // The markers stay out of the saved document.
    EXPECT_EQ(write().find("marker"), std::string::npos);
    // An edit in front of the range moves it.
    edInsertSomeBeads(wp, wp->flowStart + 1, std::vector<EdBead*>{EDBeadAllocMbText(wp, "new"), nullptr}.data());
    WpRange got;
    ASSERT_TRUE(WpGetSelectionMarkers(wp, "sel", 0, &got));
    EXPECT_EQ(textOf(got), c.text);
    WpRestoreCurrentSelection(wp, "sel");
    EXPECT_EQ(textOf({wp->selStart, wp->selEnd}), c.text);
    // Restoring uses the markers up: none is left in the flow and the name is no longer found.
    // Neither "abcdefgh" nor "new" has an m, so any m seen would be a marker.
    EXPECT_EQ(flow().find('m'), std::string::npos);
    EXPECT_FALSE(WpGetSelectionMarkers(wp, "sel", 0, &got));
    EXPECT_EQ(problems(), "");
  }
}

TEST_F(MarkerTest, TagsEndAtTheNextBeadAndComeBackAtTheBeadsEnd) {
  load(doc("<text \"ab\">\n<text \"cd\" bold>\n<para \"Normal\">\n" + kSection));
  int ab = textBead("ab");
  wp->selStart = {ab, 1};
  wp->selEnd = {ab, 2};
  WpTagCurrentSelection(wp, "t");
  // The selection ends at offset 2, the end of "ab", but the mark is kept as offset 0 of the next
  // bead. Reading the tag turns it back into offset 2 of "ab".
  EXPECT_EQ(WpGetNamedMark(wp, "t.=.E0")->loc.bead, ab + 1);
  EXPECT_EQ(WpGetNamedMark(wp, "t.=.E0")->loc.offset, 0);
  WpRange r;
  ASSERT_TRUE(WpGetSelectionTags(wp, "t", 0, false, &r));
  EXPECT_EQ(r.end.bead, ab);
  EXPECT_EQ(r.end.offset, 2);
  // A second range under the same name, with index 1, shows that deleting by name removes the
  // marks of both.
  WpSetTags(wp, "t", 1, {{ab, 0}, {ab, 1}});
  WpDeleteTags(wp, "t");
  EXPECT_EQ(WpGetNumNamedMarks(wp), 0);
  EXPECT_FALSE(WpGetSelectionTags(wp, "t", 0, true, &r));
}

TEST_F(MarkerTest, FootnotesAndHeadersOfASelectionAreMarkedOnce) {
  load(doc("<text \"a\">\n<start_field fieldType:4 botPage footnote \"fn1\">\n<text \"n\">\n<field_value>\n"
           "<text \"1\">\n<end_field>\n<para \"Normal\">\n"
           "<section pageWidth:12240 pageHeight:15840 oddHeader:Normal \"_KV_HF_1\" evenHeader:Normal \"_KV_HF_1\">\n",
           "<style \"Normal\">\n",
           "<start_footnote \"fn1\">\n<text \"note\">\n<para \"Normal\">\n<end_footnote>\n"
           "<start_hdrftr \"_KV_HF_1\">\n<text \"head\">\n<para \"Normal\">\n<end_hdrftr>\n"));
  wp->selStart = {wp->flowStart + 1, 0};
  // Counted from flowStart: "a" is 1, the field runs from 2 to 6 and the paragraph mark is 7. The
  // section at 8 is outside the selection, yet the header it names is marked too.
  wp->selEnd = {wp->flowStart + 7, 1};  // through the footnote field and the last paragraph mark
  WpSetSelectionMarkers(wp, "m", 0, 0, true, true);
  WpRange r;
  // Index 1 holds the footnote and index 2 the header; each range lies outside the main flow.
  ASSERT_TRUE(WpGetSelectionMarkers(wp, "m", 1, &r));
  EXPECT_EQ(shape(r.start.bead, r.end.bead), "#26noteP#27");
  ASSERT_TRUE(WpGetSelectionMarkers(wp, "m", 2, &r));
  EXPECT_EQ(shape(r.start.bead, r.end.bead), "#28headP#29");
  // The header named twice is marked once.
  EXPECT_FALSE(WpGetSelectionMarkers(wp, "m", 3, &r));
  EXPECT_EQ(problems(), "");
  WpDeleteSelectionMarkers(wp, "m");
  EXPECT_EQ(shape(1, wp->numBeads - 1).find('m'), std::string::npos);
}

TEST_F(MarkerTest, SessionVariables) {
  load(doc("<text \"a\">\n<para \"Normal\">\n" + kSection, "<style \"Normal\">\n",
           "<start_vars>\n<variable \"Doc\" 1>\n<variable \"Set=\" 2>\n<end_vars>\n"));
  // The document's own variables do not count as session variables, so there is no list at all
  // here, not an empty one.
  EXPECT_EQ(WpGetSessionVarNames(wp, false), nullptr);
  KelData one = KvMakeIntData(1), two = KvMakeIntData(2);
  WpClearActionItems(wp);
  // Many names, so that buckets are shared.
  for (int k = 0; k < 3000; ++k) WpSetSessionVar(wp, std::string(1, 'v').append(std::to_string(k)).c_str(), one);
  // Each new name queues one action item. Setting v7 again below queues nothing until a field is
  // said to use it; from then on even the same value, 2 over 2, queues one.
  EXPECT_EQ(WpPendingActionItems(wp).size(), 3000u);
  WpClearActionItems(wp);
  WpSetSessionVar(wp, "v7", two);
  EXPECT_TRUE(WpPendingActionItems(wp).empty());
  WpSetSessionVarField(wp, "v7", true);
  WpSetSessionVar(wp, "v7", two);
  ASSERT_EQ(WpPendingActionItems(wp).size(), 1u);
  EXPECT_EQ(WpPendingActionItems(wp)[0].kind, WP_ACT_DOCVAR);
  EXPECT_EQ(WpPendingActionItems(wp)[0].name, "v7");
  // Takes out the 1500 even names, so the odd ones must still be found in buckets that lost
  // entries. Deleting v0 a second time reports false.
  for (int k = 0; k < 3000; k += 2) EXPECT_TRUE(WpDeleteSessionVar(wp, std::string(1, 'v').append(std::to_string(k)).c_str()));
  EXPECT_FALSE(WpDeleteSessionVar(wp, "v0"));
  for (int k = 1; k < 3000; k += 2) {
    KelData v = WpGetSessionVar(wp, std::string(1, 'v').append(std::to_string(k)).c_str());
    ASSERT_NE(v, KV_NULL) << k;
    // v7 is the one name that was overwritten with 2. The value read is handed back with
    // WpFreeSessionVar on each pass.
    EXPECT_EQ(KvIntFromDataPtr(v), k == 7 ? 2 : 1);
    WpFreeSessionVar(wp, v);
  }
  EXPECT_EQ(WpGetSessionVar(wp, "v0"), KV_NULL);
  WpDeleteAllSessionVars(wp);
  WpSetSessionVar(wp, "x=", one);
  WpSetSessionVar(wp, "y", one);
  // The list ends with a null pointer. Its names are copied into strings before the list is freed,
  // so the result can outlive it.
  auto names = [&](const char** list) {
    std::vector<std::string> out;
    for (const char** n = list; n && *n; ++n) out.push_back(*n);
    WpFreeNameList(wp, list);
    return out;
  };
  // With the flag, names that end in "=" are left out: "x=" is skipped here and "Set=" among the
  // document's variables.
  EXPECT_EQ(names(WpGetSessionVarNames(wp, true)), std::vector<std::string>{"y"});
  EXPECT_EQ(names(WpGetSessionVarNames(wp, false)).size(), 2u);
  EXPECT_EQ(names(WpGetDocVarNames(wp, true)), std::vector<std::string>{"Doc"});
  EXPECT_EQ(names(WpGetDocVarNames(wp, false)), (std::vector<std::string>{"Doc", "Set="}));
  // The test still owns both values after setting thousands of variables from them, so it frees
  // them itself.
  KvFreeData(one);
  KvFreeData(two);
}


// Documents the reader lets through with the faults the check repairs.
TEST_F(MarkerTest, TheStructureCheckRepairsReadDocuments) {
  struct Case {
    const char* what;
    std::string document;
    std::string flow;  // after repair
    std::string report;  // of the check without repair
  };
  // In the second case the mark after x stands in front of the row and must not count as the
  // cell's own. In the third a lost parent style is reported as well as a lost paragraph style, in
  // document order.
  const std::vector<Case> cases = {
      {"cell without a paragraph mark",
       doc("<row_start>\n<text \"a\">\n<cell_end>\n<text \"b\">\n<para \"Normal\">\n<cell_end lastCellInRow>\n"
           "<text \"z\">\n<para \"Normal\">\n" + kSection),
       "[aP|bP]zPS", "cell requires final Paragraph bead\ncannot repair document."},
      {"first cell after a paragraph",
       doc("<text \"x\">\n<para \"Normal\">\n<row_start>\n<text \"a\">\n<cell_end lastCellInRow>\n" + kSection),
       "xP[aP]S", "cell requires final Paragraph bead\ncannot repair document."},
      {"unknown styles", doc("<text \"a\">\n<para \"Gone\">\n" + kSection, "<style \"Normal\">\n<style \"Kid\" parent \"Lost\">\n"),
       "aPS", "missing definition for style: Lost;\nmissing definition for style: Gone;\ncannot repair document."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load(c.document);
    std::string report;
    // Without repair the check only reports: the legality check below still finds the faults. The
    // repairing call then returns 0, and a further check without repair confirms that nothing is
    // left to mend.
    EXPECT_EQ(WpVerifyDocumentStructure(wp, false, &report), WP_VERIFY_FAILED);
    EXPECT_EQ(report, c.report);
    EXPECT_EQ(WpEditEffectsOf(wp).lastErrorBox, WP_VERIFY_FAILED);
    EXPECT_NE(problems(), "");
    EXPECT_EQ(WpVerifyDocumentStructure(wp, true, &report), 0);
    EXPECT_EQ(flow(), c.flow);
    EXPECT_EQ(problems(), "");
    EXPECT_EQ(WpVerifyDocumentStructure(wp, false), 0);
    writtenTwice();
  }
}

// A flow may end with a table: the last cell's mark ends it, and the check adds nothing.
TEST_F(MarkerTest, TheStructureCheckLeavesAFlowEndingWithATable) {
  load(doc("<text \"x\">\n<para \"Normal\">\n<row_start>\n<text \"a\">\n<para \"Normal\">\n"
           "<cell_end lastCellInRow>\n" + kSection));
  EXPECT_EQ(WpVerifyDocumentStructure(wp, false), 0);
  // The repairing call must not add a paragraph between the row and the section; the flow below is
  // as it was loaded.
  EXPECT_EQ(WpVerifyDocumentStructure(wp, true), 0);
  EXPECT_EQ(flow(), "xP[aP]S");
}

// Faults no reader lets through, made by hand in a read document.
TEST_F(MarkerTest, TheStructureCheckAddsAMissingSectionAndReportsAMissingFlow) {
  load(doc("<text \"a\">\n<para \"Normal\">\n" + kSection));
  int section = wp->flowEnd - 1;
  edDeleteBead(wp, section);
  // Removing the section moves the flow's end one bead forward and the repair moves it back, so
  // flowEnd is looked up again after both.
  wp->flowEnd = EdSearchForBeadType(wp, 1, ED_FLOW_END);
  EXPECT_EQ(WpVerifyDocumentStructure(wp, true), 0);
  wp->flowEnd = EdSearchForBeadType(wp, 1, ED_FLOW_END);
  EXPECT_EQ(flow(), "aPS");
  EXPECT_EQ(problems(), "");

  // Without FLOW_START: reported, 99, and the other repairs made.
  EdBead* flowStart = wp->beads[wp->flowStart];
  // The column break takes the slot of the flow start, so the number of beads and all other
  // positions stay the same.
  wp->beads[wp->flowStart] = EDBeadAlloc(wp, ED_COLUMN_BREAK);
  std::string report;
  // Even with repair on, a missing flow makes the check fail; a lost section, by contrast, was put
  // back above.
  EXPECT_EQ(WpVerifyDocumentStructure(wp, true, &report), WP_VERIFY_FAILED);
  EXPECT_EQ(report, "missing flow;\ncannot repair document.");
  EdFreeBead(wp, wp->beads[wp->flowStart]);
  wp->beads[wp->flowStart] = flowStart;
}

}  // namespace
