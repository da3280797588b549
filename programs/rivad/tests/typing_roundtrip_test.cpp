// Editing real documents: a text no one here wrote, typed line by line into an
// empty document, comes back whole through plaindoc; and a script of edits on the
// document plaindoc makes of it is undone to the very bytes of the original's
// write and redone to those of the edited one, every step leaving a document that
// reads back to the same write.
#include <string>
#include <vector>

#include "kvstubs.h"
#include "programrun.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpdelete.h"
#include "wphost.h"
#include "wpinsert.h"
#include "wpmarks.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpread.h"
#include "wpnames.h"
#include "wpstyles.h"
#include "wptop.h"
#include "wpundo.h"
#include "wpwrite.h"

namespace {

const char* const kText = "/usr/share/common-licenses/GPL-3";

class EditRoundTrip : public ProgramTest {
protected:
  void SetUp() override {
    ProgramTest::SetUp();
    KvServeHostTempFiles();
    wp = KvStandaloneInstance();
  }
  void TearDown() override {
    KvFreeStandaloneInstance(wp);
    ProgramTest::TearDown();
  }

 public:  // the edit script's steps use these
  std::string written() {
    std::string out;
    EXPECT_EQ(WpWriteDocToBuffer(wp, &info.file, &out, false), 0);
    return out;
  }
  // The write of the document read back from its own write, which must agree.
  std::string reread(const std::string& bytes) {
    WPX* again = KvStandaloneInstance();
    WpReadInfo i2;
    std::string out;
    if (WpReadDocBuffer(again, &i2, bytes.c_str()) == 0) WpWriteDocToBuffer(again, &i2.file, &out, false);
    KvFreeStandaloneInstance(again);
    return out;
  }
  void cursor(int bead, int offset) { WpSetUnaryCursor(wp, bead, offset, false); }
  // The first bead of the n-th paragraph of the main flow.
  int paraStart(int n) { return WpFindFirstBeadOfPara(wp, EdGetNthParaBead(wp, n)); }
  WPX* wp = nullptr;
  WpReadInfo info;
};

TEST_F(EditRoundTrip, ATextTypedLineByLineComesBackWhole) {
  const std::string text = Slurp(kText);
  ASSERT_FALSE(text.empty()) << kText;
  WpMinimumDoc(wp, &info);
  const std::string empty = written();
  WpUndoActivate(wp, true);
  cursor(wp->flowStart + 1, 0);
  size_t from = 0;
  for (bool firstLine = true; from < text.size(); firstLine = false) {
    size_t nl = text.find('\n', from);
    std::string line = text.substr(from, nl - from);
    if (!firstLine) WpInsertParagraph(wp);
    WpInsertWTextAtCursor(wp, line.c_str(), false, false);
    from = nl + 1;
  }
  const std::string doc = write("typed.kw", written());
  ASSERT_EQ(run(std::string(KV_BIN_DIR) + "/plaindoc -o -p " + doc + " " + dir + "/back.txt"), 0);
  EXPECT_TRUE(Slurp(dir + "/back.txt") == text) << "the typed text differs";
  // Each line typed after an Enter is a step of its own (the cursor left the bead
  // typing began in); undoing them all leaves the empty document.
  while (WpUndo(wp) == 0) {
  }
  EXPECT_TRUE(written() == empty);
}

TEST_F(EditRoundTrip, UndoAllAndRedoAllGiveTheWritesBack) {
  const std::string doc = dir + "/gpl.kw";
  ASSERT_EQ(run(std::string(KV_BIN_DIR) + "/plaindoc -p " + kText + " " + doc), 0);
  ASSERT_EQ(WpReadDocFile(doc.c_str(), wp, &info), 0) << info.errorText;
  const std::string original = written();
  WpUndoActivate(wp, true);
  struct Step {
    const char* what;
    void (*edit)(EditRoundTrip*);
    const char* shows = nullptr;  // a statement the write holds afterwards
  } steps[] = {
      {"typing in a paragraph", [](EditRoundTrip* t) {
         t->cursor(t->paraStart(3), 5);
         WpInsertWTextAtCursor(t->wp, "Hello, world", false, false);
       }},
      {"Enter", [](EditRoundTrip* t) { WpInsertParagraph(t->wp); }},
      {"Backspace joining the paragraphs again, then a character",
       [](EditRoundTrip* t) {
         WpEraseBackward(t->wp);
         WpEraseBackward(t->wp);
       }},
      {"Delete", [](EditRoundTrip* t) {
         t->cursor(t->paraStart(4), 0);
         WpDeleteChar(t->wp);
         WpDeleteChar(t->wp);
       }},
      {"a selection over three paragraphs", [](EditRoundTrip* t) {
         t->wp->selStart = {t->paraStart(6), 3};
         t->wp->selEnd = {t->paraStart(9), 2};
         WpDelete(t->wp);
       }},
      {"a table, typed into", [](EditRoundTrip* t) {
         WpLoc at{t->paraStart(10), 0};
         WpInsertTable(t->wp, 2, 3, 2000, 0, 0, 80, 80, 0, 0, &at);
         int cell = EdSearchForBeadType(t->wp, at.bead, ED_ROW_START) + 1;
         t->cursor(cell, 0);
         WpInsertWTextAtCursor(t->wp, "cell", false, false);
       }},
      {"a new style applied to a paragraph", [](EditRoundTrip* t) {
         auto* quote = static_cast<EdStyleBead*>(EDBeadAlloc(t->wp, ED_STYLE));  // the document's once inserted
         quote->attrs->styleName = WpStyleName(t->wp, "Quote");
         quote->attrs->parentName = WpStyleName(t->wp, "Normal");
         quote->attrs->text.v.textFlags |= WP_TF_ITALIC;
         quote->attrs->text.textMask |= WP_TM_ITALIC;
         WpInsertStyle(t->wp, quote, nullptr, false, false);
         WpApplyStyleToPara(t->wp, EdGetNthParaBead(t->wp, 11), EdFindStyleByName(t->wp, "Quote"),
                            WpBead<EdStyleBead>(t->wp, EdFindStyleByName(t->wp, "Normal")), false, 0);
       },
       "<para \"Quote\""},
      {"a section of two columns", [](EditRoundTrip* t) {
         auto* section = static_cast<EdSectionBead*>(edCopyBead(t->wp, t->wp->beads[t->wp->flowEnd - 1]));
         section->columns = 2;
         WpLoc at{t->paraStart(13), 0};
         WpInsertSectionBead(t->wp, section, &at);
       },
       "columns:2"},
      {"a page break", [](EditRoundTrip* t) {
         t->cursor(t->paraStart(12), 4);
         EdPageBreakBead model{};
         WpInsertPageBreak(t->wp, &model);
       }},
      {"the last paragraph's text", [](EditRoundTrip* t) {
         int last = EdTrySearchBackForBeadType(t->wp, t->wp->flowEnd - 1, ED_PARAGRAPH, t->wp->flowStart);
         t->wp->selStart = {WpFindFirstBeadOfPara(t->wp, last), 1};
         t->wp->selEnd = {t->wp->flowEnd - 1, 1};
         WpDelete(t->wp);
       }},
      {"everything, then typing", [](EditRoundTrip* t) {
         WpSelectAll(t->wp);
         WpDelete(t->wp);
         WpInsertWTextAtCursor(t->wp, "gone", false, false);
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.edit(this);
    const std::string now = written();
    if (s.shows) {
      EXPECT_NE(now.find(s.shows), std::string::npos) << s.shows;
    }
    EXPECT_TRUE(reread(now) == now) << "the edited document does not read back to its write";
  }
  edUndoEndTypingEdit(wp);
  const std::string edited = written();
  ASSERT_NE(edited, original);
  int undone = 0;
  while (WpUndo(wp) == 0) ++undone;
  EXPECT_GE(undone, 10);
  EXPECT_TRUE(written() == original) << "undo all differs from the original";
  int redone = 0;
  while (WpRedo(wp) == 0) ++redone;
  EXPECT_EQ(redone, undone);
  EXPECT_TRUE(written() == edited) << "redo all differs from the edited document";
}

}  // namespace
