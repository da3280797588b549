// A text no one here wrote (the GNU GPL version 3 as the system installs it, read
// as plain text, a paragraph a line) taken through a script of table, join, style,
// marker and section edits: the document is legal after every step, its text
// survives the edits that should keep it, and what is written reads back the same.
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "corefixture.h"
#include "wpbead.h"
#include "wplegal.h"
#include "wpnav.h"
#include "wpsecn.h"
#include "wptable.h"
#include "wpundo.h"
#include "wputils.h"

namespace {

const char* const kText = "/usr/share/common-licenses/GPL-3";

class ScriptTest : public CoreTest {
protected:
  // The characters of the main flow's text beads other than white space.
  std::string ink() {
    std::string s;
    for (int i = wp->flowStart; i < wp->flowEnd; ++i)
      if (WpClassOf(wp, i) == ED_TEXT)
        for (const char* c = EdBeadText(WpBead<EdTextBead>(wp, i)); *c; ++c)
          if (!std::isspace((unsigned char)*c)) s += *c;
    return s;
  }
  // The first TEXT bead of the flow from `from` on whose text holds the piece.
  int textWith(const std::string& piece, int from = 0) {
    for (int i = std::max(from, wp->flowStart); i < wp->flowEnd; ++i)
      if (WpClassOf(wp, i) == ED_TEXT && std::string(EdBeadText(WpBead<EdTextBead>(wp, i))).find(piece) != std::string::npos)
        return i;
    ADD_FAILURE() << "no text with " << piece;
    return 0;
  }
  std::string textAt(int i) { return EdBeadText(WpBead<EdTextBead>(wp, i)); }
};

TEST_F(ScriptTest, EditsOfAForeignTextKeepItLegalAndWriteBack) {
  ASSERT_EQ(readPath(kText), 0) << info.errorText;
  wp->undoRecording = true;
  ASSERT_EQ(WpVerifyDocumentStructure(wp, true), 0);
  ASSERT_EQ(problems(), "");
  const std::string original = ink();
  ASSERT_GT(original.size(), 20000u);

  const std::string line = " Copyright (C) 2007 Free Software Foundation, Inc. <https://fsf.org/>";
  struct Step {
    const char* what;
    std::function<void()> run;
    bool keepsText = true;  // the flow's characters other than white space stay
  };
  const std::vector<Step> steps = {
      {"selection kept around the edits",
       [&] {
         int t = textWith("Preamble");
         int at = int(textAt(t).find("Preamble"));
         wp->selStart = {t, at + 2};
         wp->selEnd = {t, at + 6};
         WpPreserveCurrentSelection(wp, "script");
       }},
      {"a line made into a row at its commas",
       [&] {
         int t = textWith("Copyright (C) 2007");
         ASSERT_EQ(textAt(t), line);
         WpMakeRow(wp, {{t, 0}, {t + 1, 1}}, ',', 0);
         EXPECT_EQ(shape(t, t + 6), "[ Copyright (C) 2007 Free Software FoundationP|Inc. <https://fsf.org/>P]");
       },
       false},
      {"the row split and merged", [&] {
         int row = EdSearchForBeadType(wp, wp->flowStart, ED_ROW_START);
         WpSplitRow(wp, row + 1, nullptr, false);
         EXPECT_EQ(WpNumCellsInRow(wp, row), 1);
         WpMergeRow(wp, row);
         EXPECT_EQ(WpNumCellsInRow(wp, row), 2);
       },
       false},
      {"cells swapped and back", [&] {
         int row = EdSearchForBeadType(wp, wp->flowStart, ED_ROW_START);
         WpSwapCells(wp, row + 1, 1, row + 4, 1);
         EXPECT_EQ(textAt(row + 1), "Inc. <https://fsf.org/>");
         WpSwapCells(wp, row + 1, 1, row + 4, 1);
       },
       false},
      {"a copy of a cell inserted and deleted", [&] {
         int row = EdSearchForBeadType(wp, wp->flowStart, ED_ROW_START);
         EdBead* cell[] = {edCopyBead(wp, wp->beads[row + 1]), edCopyBead(wp, wp->beads[row + 2]),
                           edCopyBead(wp, wp->beads[row + 3]), nullptr};
         WpInsertCells(wp, {row + 4, 0}, cell, 0, 0, false, nullptr);
         EXPECT_EQ(WpNumCellsInRow(wp, row), 3);
         WpDeleteCell(wp, row + 7);
         EXPECT_EQ(WpNumCellsInRow(wp, row), 2);
       },
       false},
      {"the row back into the line", [&] {
         int row = EdSearchForBeadType(wp, wp->flowStart, ED_ROW_START);
         WpRemoveRow(wp, row, ", ");
         EXPECT_EQ(shape(row, row + 3), line + "P");
       }},
      {"the preamble's paragraphs joined", [&] {
         int from = textWith("The GNU General Public License is a free");
         int to = textWith("software and other kinds of works.", from);
         wp->selStart = {from, 0};
         wp->selEnd = {to + 1, 1};
         WpJoin(wp);
         EXPECT_EQ(textAt(from) + textAt(from + 1),
                   "  The GNU General Public License is a free, copyleft license for software and other kinds of works.");
       }},
      {"a style applied to the flow", [&] {
         wp->selStart = {wp->flowStart + 1, 0};
         wp->selEnd = {wp->flowEnd - 2, 1};
         WpSetParaStyleFromName(wp, "", true);
       }},
      {"page setup, columns and an own header", [&] {
         int s = EdSearchBackForBeadType(wp, wp->flowEnd, ED_SECTION);
         EdSectionBead settings = *WpBead<EdSectionBead>(wp, s);
         settings.columns = 2;
         settings.gutterWidth = 360;
         settings.leftMargin = 1000;
         settings.hdrFtrMode[WP_HF_ODD_HEADER] = WP_HF_ODD_OWN;
         WpUpdateColumnInfo(wp, s, &settings);
         WpUpdatePageSetupInfo(wp, s, &settings);
         WpUpdateHdrFtrInfo(wp, s, &settings);
         WpUpdateHdrFtrInheritance(wp, 0);
         EXPECT_TRUE(WpNameIsHdrFtr(wp, WpBead<EdSectionBead>(wp, s)->hdrFtrName[WP_HF_ODD_HEADER]));
       }},
      {"the selection restored", [&] {
         WpRestoreCurrentSelection(wp, "script");
         EXPECT_EQ(textAt(wp->selStart.bead).substr(size_t(wp->selStart.offset), 4), "eamb");
       }},
  };
  const std::string before = writtenTwice();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Each step is one undo step, as its command would make it.
    WpUndoStart(wp, step.what);
    step.run();
    WpUndoEnd(wp, step.what);
    ASSERT_EQ(problems(), "");
    if (step.keepsText) {
      EXPECT_TRUE(ink() == original) << "the text changed";
    }
  }
  std::string written = writtenTwice();
  EXPECT_NE(written.find("columns:2"), std::string::npos);
  // Undoing every step gives back the document as read, redoing them the edited one,
  // legal all the way.
  int undone = 0;
  while (wp->canUndo) {
    ASSERT_EQ(WpUndo(wp), 0);
    ++undone;
    ASSERT_EQ(problems(), "") << "after undo " << undone;
  }
  EXPECT_EQ(undone, int(steps.size()));
  EXPECT_TRUE(writtenTwice() == before) << "undo all";
  while (wp->canRedo) {
    ASSERT_EQ(WpRedo(wp), 0);
    ASSERT_EQ(problems(), "");
  }
  EXPECT_TRUE(writtenTwice() == written) << "redo all";
}

}  // namespace
