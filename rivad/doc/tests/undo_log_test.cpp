// The undo log in its scratch file: steps and their records, typing gathered into
// one step, undo and redo back to the same beads and cursor, merged steps, the
// failures and the file's own safety.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "editfixture.h"
#include "ofruntime.h"
#include "wpbead.h"
#include "wpdelete.h"
#include "wpnotice.h"
#include "wpput.h"
#include "wptop.h"
#include "wpundo.h"
#include "wputils.h"

namespace {

class UndoLogTest : public EditTest {
protected:
  void SetUp() override {
    EditTest::SetUp();
    para = addParagraph(wp->flowStart + 1, "hello world") - 2;
    WpUndoActivate(wp, true);
  }
  void TearDown() override {
    UPSetNumVal(WP_UNDO_LIMIT_PROFILE, 0);
    EditTest::TearDown();
  }
  // The number of records of a kind in the log.
  int records(uint32_t kind) {
    int n = 0;
    for (const UndoEntry& e : undoEntries(wp)) n += e.kind == kind;
    return n;
  }
  int para = 0;  // the text bead of the paragraph
};

TEST_F(UndoLogTest, KeystrokesInOneBeadAreOneTypingStepWithOneRecordPerBead) {
  wp->selStart = wp->selEnd = {para, 5};
  for (char c : std::string("0123456789")) WPInsertWCharAtCursor(wp, c, false);
  EXPECT_EQ(flowTexts(), "hello0123456789 world");
  EXPECT_TRUE(wp->typingStepOpen);
  EXPECT_EQ(WpUiNotesOf(wp).undoMenu, "Undo Typing");
  int u, r, d;
  char *ul, *rl;
  WpUndoStatus(wp, &u, &ul, &r, &rl, &d);
  EXPECT_STREQ(ul, "Typing");
  EXPECT_EQ(d, 1);
  TaskFree(0, ul);
  // Typing elsewhere closes the step and opens a second one.
  int other = addParagraph(wp->flowEnd - 1, "far") - 2;
  wp->selStart = wp->selEnd = {other, 3};
  WPInsertWCharAtCursor(wp, '!', false);
  edUndoEndTypingEdit(wp);
  EXPECT_EQ(undoSteps(), (std::vector<std::string>{"Typing", "Typing"}));
  EXPECT_EQ(wp->undoCount, 2);
  // Each step saved its text bead once however often it changed.
  EXPECT_EQ(records(WP_UNDO_CHANGE), 2);
  EXPECT_EQ(WpUndo(wp), 0);
  EXPECT_EQ(WpUndo(wp), 0);
  EXPECT_EQ(texts(para, para), "hello world");
}

TEST_F(UndoLogTest, UndoAndRedoRestoreTheBeadsAndTheCursor) {
  const std::string before = dump();
  wp->selStart = {para, 2};
  wp->selEnd = {para, 8};
  WpDelete(wp);
  WpInsertWTextAtCursor(wp, "XY", false, false);
  WpInsertParagraph(wp);
  edUndoEndTypingEdit(wp);
  const std::string after = dump();
  const WpLoc cursorAfter = wp->selStart;
  ASSERT_EQ(flowTexts(), "heXY|rld");
  EXPECT_EQ(WpUndo(wp), 0);  // the typing, Enter included
  EXPECT_EQ(WpUndo(wp), 0);  // the deletion
  EXPECT_EQ(dump(), before);
  // The cursor stands where it stood when the deletion began.
  EXPECT_EQ(wp->selStart.bead, para);
  EXPECT_EQ(wp->selStart.offset, 2);
  EXPECT_EQ(WpUiNotesOf(wp).redoMenu, "Redo Delete");
  // The menus read the same texts from the session variables.
  auto session = [&](const char* name) {
    KelData v = WpGetSessionVar(wp, name);
    std::string out = v ? std::string(KvStrFromDataPtr(v)) : "(none)";
    WpFreeSessionVar(wp, v);
    return out;
  };
  EXPECT_EQ(session("RedoStr$"), "Redo Delete");
  EXPECT_EQ(session("UndoStr$"), "Undo");
  EXPECT_EQ(WpUndo(wp), WP_UNDO_NOTHING);
  EXPECT_EQ(WpRedo(wp), 0);
  EXPECT_EQ(WpRedo(wp), 0);
  EXPECT_EQ(dump(), after);
  EXPECT_EQ(wp->selStart.bead, cursorAfter.bead);
  EXPECT_EQ(wp->selStart.offset, cursorAfter.offset);
  EXPECT_EQ(WpRedo(wp), WP_REDO_NOTHING);
  EXPECT_EQ(WpUiNotesOf(wp).undoMenu, "Undo Typing");
  EXPECT_EQ(session("UndoStr$"), "Undo Typing");
  // Undo again, then a new edit: nothing is left to redo.
  EXPECT_EQ(WpUndo(wp), 0);
  WpUndoStart(wp, "Other");
  edReplaceBead(wp, para, text("other"));
  WpUndoEnd(wp, "Other");
  EXPECT_FALSE(wp->canRedo);
  EXPECT_EQ(WpUiNotesOf(wp).redoMenu, "Redo");
  EXPECT_EQ(WpRedo(wp), WP_REDO_NOTHING);
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(UndoLogTest, AMergedStepIsUndoneWithTheOneBeforeIt) {
  const std::string before = dump();
  WpUndoStart(wp, "First");
  edReplaceBead(wp, para, text("one"));
  edReplaceBead(wp, para, text("two"));  // the same bead in the same step: no record
  WpUndoEnd(wp, "First");
  WpUndoStartMerge(wp, "Second");
  edReplaceBead(wp, para, text("three"));  // another step: recorded again
  WpUndoEnd(wp, "Second");
  EXPECT_EQ(records(WP_UNDO_CHANGE), 2);
  EXPECT_EQ(wp->undoCount, 1);
  int u, r, d;
  char *ul, *rl;
  WpUndoStatus(wp, &u, &ul, &r, &rl, &d);
  EXPECT_STREQ(ul, "First");
  EXPECT_EQ(rl, nullptr);
  TaskFree(0, ul);
  EXPECT_EQ(WpUndo(wp), 0);
  EXPECT_EQ(dump(), before);
  EXPECT_FALSE(wp->canUndo);
}

TEST_F(UndoLogTest, FailuresClearTheLog) {
  // An undo while a step is open.
  WpUndoStart(wp, "Open");
  edReplaceBead(wp, para, text("x"));
  WpUndoEnd(wp, "Open");
  WpUndoStart(wp, "Still open");
  EXPECT_EQ(WpUndo(wp), WP_UNDO_STEP_OPEN);
  EXPECT_EQ(wp->undoFileHandle, nullptr);
  EXPECT_FALSE(wp->canUndo);
  EXPECT_EQ(wp->undoDepth, 0);
  // A change with no step open: the error box, and the change is made.
  edReplaceBead(wp, para, text("y"));
  ASSERT_EQ(WpUiNotesOf(wp).errorBoxes.size(), 1u);
  EXPECT_EQ(WpUiNotesOf(wp).errorBoxes[0],
            "Document edits must be nested between WP_UNDO_START@ and WP_UNDO_END@");
  EXPECT_EQ(texts(para, para), "y");
  EXPECT_EQ(WpUndo(wp), WP_UNDO_NOTHING);
  // A log past the profile's limit (1 KB) is emptied when the next step opens.
  UPSetNumVal(WP_UNDO_LIMIT_PROFILE, 1);
  for (const char* t : {"", "small"}) {  // the second saves the long text
    WpUndoStart(wp, "Big");
    edReplaceBead(wp, para, text(*t ? t : std::string(1200, 'z').c_str()));
    WpUndoEnd(wp, "Big");
  }
  EXPECT_GT(wp->undoPos, 1024);
  WpUiNotesOf(wp).bells = 0;
  WpUndoStart(wp, "Next");
  EXPECT_EQ(WpUiNotesOf(wp).bells, 2);
  ASSERT_FALSE(WpUiNotesOf(wp).tempStatus.empty());
  EXPECT_EQ(WpUiNotesOf(wp).tempStatus.back(), "UNDO file too large; emptied");
  WpUndoEnd(wp, "Next");
  EXPECT_EQ(undoSteps(), std::vector<std::string>{"Next"});
  UPSetNumVal(WP_UNDO_LIMIT_PROFILE, 0);

  // A write that fails inside nested steps: message 19460, the log cleared; the
  // steps still close, the outermost reporting it again, and recording resumes.
  WpUiNotesOf(wp).infoMessages.clear();
  WpUndoStart(wp, "Outer");
  WpUndoStart(wp, "Inner");
  std::fclose(wp->undoFileHandle);
  wp->undoFileHandle = std::fopen(wp->undoFilePath, "r");
  edReplaceBead(wp, para, text("lost"));
  EXPECT_TRUE(wp->undoFailed);
  WpUndoEnd(wp, "Inner");
  WpUndoEnd(wp, "Outer");
  EXPECT_EQ(WpUiNotesOf(wp).infoMessages, (std::vector<int>{WP_UNDO_MSG_FAILED, WP_UNDO_MSG_FAILED}));
  EXPECT_FALSE(wp->undoFailed);
  EXPECT_EQ(wp->undoDepth, 0);
  WpUndoStart(wp, "Again");
  edReplaceBead(wp, para, text("kept"));
  WpUndoEnd(wp, "Again");
  EXPECT_EQ(WpUndo(wp), 0);
  EXPECT_EQ(texts(para, para), "lost");
}

TEST_F(UndoLogTest, TheFileIsTheInstancesOwnAndGoesWithTheLog) {
  const std::string dir = std::filesystem::temp_directory_path() / ("undo-test-" + std::to_string(getpid()));
  std::filesystem::create_directory(dir);
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", dir.c_str(), 1);
  WpUndoStart(wp, "Step");
  ASSERT_NE(wp->undoFilePath, nullptr);
  const std::string path = wp->undoFilePath;
  EXPECT_EQ(path.rfind(dir + "/wp", 0), 0u) << path;
  EXPECT_EQ(path.substr(path.size() - 4), ".und");
  struct stat st{};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  WpUndoEnd(wp, "Step");
  WpUndoClear(wp);
  EXPECT_FALSE(std::filesystem::exists(path));

  // A file that cannot be made: message 19457, the step goes unrecorded, and
  // message 19460 when it closes.
  setenv("TMPDIR", (dir + "/missing").c_str(), 1);
  WpUndoStart(wp, "Unrecorded");
  edReplaceBead(wp, para, text("u"));
  WpUndoEnd(wp, "Unrecorded");
  EXPECT_EQ(WpUiNotesOf(wp).infoMessages, (std::vector<int>{WP_UNDO_MSG_NO_FILE, WP_UNDO_MSG_FAILED}));
  EXPECT_FALSE(wp->undoFailed);
  EXPECT_EQ(WpUndo(wp), WP_UNDO_NOTHING);
  if (old) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
  std::filesystem::remove_all(dir);
}

}  // namespace
