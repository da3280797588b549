// The document commands on real files: saving stamps the comments and clears the
// modified state, a file made writable again clears read-only, a revert reads the
// saved file back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "gecmds.h"
#include "gefile.h"
#include "getextedit.h"
#include "gesel.h"
#include "geshell.h"
#include "toolsfixture.h"

namespace {

// Each test runs the document commands against a path in its own temporary directory, which
// TearDown removes with its contents. A test that saves first gives the graphic that path with
// grRenameGraphic, because noExitSave writes to the path held in fileRec, and it calls
// grUnlockFile before the directory goes. Results are read from two sides: the bytes on disk
// through text(), and the flags, comments and things held in ge.
class DocumentFile : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    // mkdtemp fills in the six X's in place, so the template has to be a writable array; dir takes
    // its own copy of the result.
    char tmpl[] = "/tmp/gefileXXXXXX";
    dir = mkdtemp(tmpl);
    path = dir + "/doc.kg";
  }
  void TearDown() override {
    ToolsTest::TearDown();
    std::filesystem::remove_all(dir);
  }
  std::string text() {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The pointer leads into ge's own table and is not a copy. Null comes back both for an absent
  // key and for a key whose value is null.
  const char* comment(const char* key) {
    for (int i = 0; i < ge->commentCount; i++)
      if (ge->comments[i].key && std::strcmp(ge->comments[i].key, key) == 0) return ge->comments[i].value;
    return nullptr;
  }
  std::string dir, path;
};

TEST_F(DocumentFile, SaveWritesTheFileAndClearsModified) {
  onPage(box(RECTANGLE, 0, 0, 500, 500));
  ASSERT_EQ(grRenameGraphic(ge, path.c_str(), 0, 0), 0);
  gr_set_doc_modify_flag(ge);
  ASSERT_EQ(noExitSave(ge, 1), 0);
  EXPECT_EQ(text().substr(0, 1), "*");
  EXPECT_NE(text().find("RECT"), std::string::npos);
  EXPECT_FALSE(ge->fileRec.modFlags & kGeModified);
  EXPECT_TRUE(ge->fileRec.modFlags & kGeFileSaved);
  EXPECT_TRUE(ge->fileRec.flags & 0x01);  // exists
  // Saving again unchanged leaves saved-since-opened as it is.
  ge->fileRec.modFlags &= uint8_t(~kGeFileSaved);
  // The saved bit was cleared by hand above, so it could only return if this save of an unmodified
  // document set it.
  ASSERT_EQ(noExitSave(ge, 1), 0);
  EXPECT_FALSE(ge->fileRec.modFlags & kGeFileSaved);
  grUnlockFile(ge, ge->fileRec.path, 0);
}

TEST_F(DocumentFile, TypingInAPresentationGoesOnAfterTheSaveWhereItWas) {
  onPage(box(RECTANGLE, 0, 0, 500, 500));
  thing* text = onPage(box(TEXTBOX, 0, 600, 500, 900));
  ge->docKind = 2;
  ASSERT_EQ(textEditThing(ge, text, 0, 0, 0), text);
  for (char c : std::string("abcd")) insertTextChar(ge, uint16_t(c));
  // Position 3 lies inside the four typed characters, so a cursor reset to the start or pushed to
  // the end by the save would be noticed.
  geSetCursorPos(ge, 3, 3);
  ASSERT_EQ(grRenameGraphic(ge, path.c_str(), 0, 0), 0);
  ASSERT_EQ(noExitSave(ge, 1), 0);
  EXPECT_EQ(ge->activeText, text);
  EXPECT_EQ(ge->textEdit.edit.cursorIndex, 3);
  EXPECT_TRUE(text->flags[0] & F0_SELECTED);
  terminateTextEdit(ge);
  ge->docKind = 0;
  grUnlockFile(ge, ge->fileRec.path, 0);
}

TEST_F(DocumentFile, OnlyTheThreeCommentsByTheirWholeNamesAreStamped) {
  ASSERT_GT(ge->commentCount, 0);
  gfree(ge, ge->comments[0].key);
  gfree(ge, ge->comments[0].value);
  ge->comments[0].key = static_cast<char*>(gloc(ge, 16));
  std::strcpy(ge->comments[0].key, "Revisor ");
  // With no value to begin with, any stamp on this entry shows as a non-null pointer.
  ge->comments[0].value = nullptr;
  geUpdateComments(ge);
  EXPECT_EQ(ge->comments[0].value, nullptr);
  const char* version = comment("Last Modified Version");
  ASSERT_NE(version, nullptr);
  EXPECT_STREQ(version, "5 (1416005)");
}

TEST_F(DocumentFile, ARenameKeepsTheOldPathOnABadName) {
  ASSERT_EQ(grRenameGraphic(ge, path.c_str(), 0, 0), 0);
  // The path ends in a slash, so it names a directory and leaves no file name; the call must fail
  // without touching fileRec.path.
  EXPECT_NE(grRenameGraphic(ge, (dir + "/").c_str(), 0, 0), 0);
  EXPECT_EQ(std::string(ge->fileRec.path), path);
}

TEST_F(DocumentFile, AReadOnlyDocumentSavedAfterItsFileBecameWritableIsWritable) {
  onPage(box(RECTANGLE, 0, 0, 500, 500));
  std::ofstream(path) << "";
  // The file on disk is writable; only the last argument, 1, makes the document read-only, so the
  // two disagree until the save.
  ASSERT_EQ(grRenameGraphic(ge, path.c_str(), 0, 1), 0);
  EXPECT_TRUE(ge->fileRec.flags & kGeFileReadOnly);
  ASSERT_EQ(noExitSave(ge, 1), 0);
  EXPECT_FALSE(ge->fileRec.flags & kGeFileReadOnly);
  grUnlockFile(ge, ge->fileRec.path, 0);
}

TEST_F(DocumentFile, RevertReadsTheSavedFileBack) {
  onPage(box(RECTANGLE, 0, 0, 500, 500));
  ASSERT_EQ(grRenameGraphic(ge, path.c_str(), 0, 0), 0);
  ASSERT_EQ(noExitSave(ge, 1), 0);
  grUnlockFile(ge, ge->fileRec.path, 0);
  onPage(box(ELLIPSE, 0, 0, 500, 500));
  gr_set_doc_modify_flag(ge);
  ASSERT_EQ(noExitNoSave(ge), 0);
  ASSERT_NE(geMembers(ge->paintList), nullptr);
  // The ellipse was added after the save, so a page that was not reloaded would hold two things.
  ASSERT_EQ(geMembers(ge->paintList)->count, 1);
  EXPECT_EQ(geMembers(ge->paintList)->members[0]->kind, RECTANGLE);
  EXPECT_FALSE(ge->fileRec.modFlags & kGeModified);
}

}  // namespace

namespace {

TEST_F(DocumentFile, RevertingAPresentationInTheSlideSorterReturnsToSlides) {
  onPage(box(RECTANGLE, 0, 0, 500, 500));
  ASSERT_EQ(grRenameGraphic(ge, path.c_str(), 0, 0), 0);
  ASSERT_EQ(noExitSave(ge, 1), 0);
  grUnlockFile(ge, ge->fileRec.path, 0);
  // The document becomes a presentation shown in the slide sorter.
  ge->tmpl = static_cast<Template*>(gloc(ge, sizeof(Template)));
  *ge->tmpl = Template{};
  ge->docKind = 2;
  // Without a Template this call does nothing, so tmpl has to be filled in first.
  grSwitchPresentationMode(ge, 3);
  ASSERT_EQ(ge->presView, 3);
  EXPECT_EQ(ge->zoomX, 1000);
  ASSERT_EQ(noExitNoSave(ge), 0);
  EXPECT_EQ(ge->presView, 1);
}

}  // namespace
