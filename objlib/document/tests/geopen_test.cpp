// Opening documents written by the codec: the round trip, the file lock as another
// process sees it, the error codes (each releasing the lock), the compound document
// through a store double, and its print-format member.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "cmaps.h"
#include "cvtpage.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "cvt_text.h"
#include "filecontents.h"
#include "gecodecdoc.h"
#include "gedoc.h"
#include "getemplate.h"
#include "geopen.h"
#include "geshell.h"
#include "kgwrite.h"
#include "mlread.h"

namespace {

// A small drawing as the codec writes it.
std::string sampleDocument() {
  GE ge{};
  CvtState st;
  mlInit(&ge, &st);
  ResetGEstate(&ge);
  cvtAppendPage(&ge, &st, &ge.defAttr);
  CvtRect(&ge, &st, 100, 200, 1100, 900);
  CvtLine(&ge, &st, 0, 0, 4000, 3000);
  mlCleanupCvt(&ge, &st);
  const std::string text = geWritten(&ge);
  mlFreeDocument(&ge);
  // The form a document read by the codec is written in.
  GE again{};
  // The text is read and written once more, because a document built by hand need not come out in
  // the same form as one that was read. Tests can then compare the result byte for byte.
  geReadBack(text, &again);
  std::string settled = geWritten(&again);
  mlFreeDocument(&again);
  return settled;
}

// Gives each test a directory named after the process and one path in it. Every document from
// fresh() is listed in opened, and TearDown frees those, with any locks they hold, before it
// removes the directory.
class OpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("geopen." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    path = (dir / "doc.kg").string();
  }
  void TearDown() override {
    for (GE* g : opened) grFreeGraphic(g);
    std::filesystem::remove_all(dir);
  }
  void put(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // The path is copied into the document's memory, since the document frees it. A test that frees
  // the result itself must also take it off the list, or TearDown would free it twice.
  GE* fresh(uint8_t flags = 0, int task = 0) {
    GE* ge = grMainInit(task, 1, 1);
    ge->fileRec.path = static_cast<char*>(gloc(ge, path.size() + 1));
    std::memcpy(ge->fileRec.path, path.c_str(), path.size() + 1);
    ge->fileRec.flags = flags;
    opened.push_back(ge);
    return ge;
  }
  // Whether a second opener (another task) gets reading only; it lets go at once.
  bool secondOpenerReadsOnly() {
    // Task 7 plays the second opener inside this same process. fresh() has just put it last on the
    // list, so pop_back removes exactly this one.
    GE* ge = fresh(0, 7);
    EXPECT_EQ(GEOpenDoc(ge, &ge->fileRec, 0), 0);
    const bool readOnly = ge->fileRec.flags & kGeFileReadOnly;
    opened.pop_back();
    grFreeGraphic(ge);
    return readOnly;
  }
  // 1 when another process finds the file locked.
  int lockedForAnotherProcess() {
    return inAnotherProcess([this] {
      // The child opens the file anew, so its flock competes with the lock the parent holds, even
      // though it inherited the parent's descriptors. It answers 100 if the file cannot be opened,
      // and a lock it does get ends with the child.
      const int fd = open(path.c_str(), O_RDONLY);
      return fd < 0 ? 100 : flock(fd, LOCK_EX | LOCK_NB) != 0 ? 1 : 0;
    });
  }
  template <class F>
  int inAnotherProcess(F body) {
    // Buffered output is flushed before the fork, or both processes could print it.
    std::fflush(nullptr);
    const pid_t child = fork();
    // _exit leaves without running exit handlers or the destructors of the test process copied
    // into the child.
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal gives -1, which no caller takes for locked or unlocked.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path dir;
  std::string path;
  std::vector<GE*> opened;
};

TEST_F(OpenTest, ReadsACodecDocumentBackByteForByteHoldingTheLock) {
  const std::string text = sampleDocument();
  put(text);
  GE* ge = fresh();
  ASSERT_EQ(GEOpenDoc(ge, &ge->fileRec, 0), 0);
  EXPECT_EQ(geWritten(ge), text);
  EXPECT_EQ(ge->fileRec.flags & (kGeFileExists | kGeFileReadOnly), kGeFileExists);
  EXPECT_TRUE(ge->fileRec.modFlags & kGeLockHeld);
  EXPECT_EQ(ge->fileRec.revision, A_CURRENT_VERSION);
  EXPECT_EQ(lockedForAnotherProcess(), 1);
  EXPECT_TRUE(secondOpenerReadsOnly());
  grFreeGraphic(ge);
  // The document was just freed by hand, so the list is emptied to keep TearDown from freeing it
  // again.
  opened.clear();
  EXPECT_EQ(lockedForAnotherProcess(), 0) << "the lock went with the graphic";
  EXPECT_FALSE(secondOpenerReadsOnly());
}

TEST_F(OpenTest, ReadOnlyAndUnlockedOpeningsTakeNoWriteLock) {
  put(sampleDocument());
  for (uint8_t flags : {kGeFileReadOnly, kGeFileNoLock}) {
    GE* ge = fresh(flags);
    ASSERT_EQ(GEOpenDoc(ge, &ge->fileRec, 0), 0);
    // The first document is still open during the second pass, so neither of them may hold a lock.
    EXPECT_EQ(lockedForAnotherProcess(), 0) << int(flags);
  }
}

TEST_F(OpenTest, ErrorsReleaseTheLock) {
  // Most rows stop before the body is read and give one of the opening codes. "cut short" has an
  // acceptable header, so the codec starts reading, and its own kGrReadError comes back unchanged.
  struct Case {
    const char* name;
    const char* text;  // null: no file
    uint8_t flags;
    int code;
  } const cases[] = {
      {"missing, read-only", nullptr, kGeFileReadOnly, kGeOpenMissingReadOnly},
      {"exists, new asked", "*BEGIN GRAPHICS VERSION=500/420\n", kGeFileNew, kGeOpenExistsForNew},
      {"empty first line", "\n*START GRAPHICS\n", 0, kGeOpenEmptyOrMember},
      {"another kind", "*BEGIN RIVAD VERSION=500/420\n*END RIVAD\n", 0, kGeOpenWrongKind},
      {"star line, no header", "*NOTHING\n", 0, kGeOpenWrongKind},
      {"older revision, no filter", "*BEGIN GRAPHICS VERSION=500/900/500\n*END GRAPHICS\n", 0, kGeOpenWrongKind},
      {"cut short", "*BEGIN GRAPHICS VERSION=500/420\nPICTURE\n", 0, kGrReadError},
      {"no store for a compound document", "\x7f\x01 compound", 0, kGeOpenEmptyOrMember},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts without a file, so a row with null text really finds none.
    std::filesystem::remove(path);
    if (c.text) put(c.text);
    GE* ge = fresh(c.flags);
    EXPECT_EQ(GEOpenDoc(ge, &ge->fileRec, 0), c.code);
    EXPECT_FALSE(ge->fileRec.modFlags & kGeLockHeld);
    // Without a file the child could not open anything and would answer 100, so the lock is asked
    // about just when there is one.
    if (c.text) {
      EXPECT_EQ(lockedForAnotherProcess(), 0);
    }
  }
}

TEST_F(OpenTest, AMissingFileGivesAFreshDocument) {
  GE* ge = fresh(kGeFileNew);
  ASSERT_EQ(GEOpenDoc(ge, &ge->fileRec, 0), 0);
  // The request for a new file is used up by the opening, and the file still does not exist, so
  // both bits are clear and there is nothing to lock.
  EXPECT_EQ(ge->fileRec.flags & (kGeFileNew | kGeFileExists), 0);
  EXPECT_EQ(ge->pageCount, 1);
  EXPECT_FALSE(ge->fileRec.modFlags & kGeLockHeld);
}

TEST_F(OpenTest, ALibraryOpensReadOnlyAndAMissingOneAddsNothing) {
  put(sampleDocument());
  GE* ge = fresh();
  reInitGe(ge);
  EXPECT_EQ(xLibrary(ge, path.c_str()), 0);
  EXPECT_EQ(lockedForAnotherProcess(), 0) << "read-only: no lock left";
  EXPECT_EQ(xLibrary(ge, nullptr), 0);
  EXPECT_EQ(xLibrary(ge, (dir / "none").c_str()), kGeOpenMissingReadOnly);
  EXPECT_EQ(ge->udoCount, 0);
}

// A template file written by the codec gives its Template to a drawing; merged into a
// presentation it adds to the Template there.
TEST_F(OpenTest, ATemplateFileIsLoadedOrMerged) {
  GE* source = grMainInit(0, 1, 1);
  reInitGe(source);
  grCreateTemplate(source);
  // A marker value: finding 3 in this slot after loading shows that the Template came from the
  // file and not from the defaults.
  source->tmpl->masters[0].scheme.colors[4] = 3;
  put(geWritten(source));
  grFreeGraphic(source);
  GE* ge = fresh();
  reInitGe(ge);
  EXPECT_EQ(xTemplate(ge, (dir / "none").c_str(), 0), kGeOpenMissingReadOnly);
  EXPECT_EQ(ge->tmpl, nullptr);
  ASSERT_EQ(xTemplate(ge, path.c_str(), 0), 0);
  EXPECT_EQ(lockedForAnotherProcess(), 0) << "read-only: no lock left";
  ASSERT_NE(ge->tmpl, nullptr);
  EXPECT_EQ(ge->docKind, 2);
  EXPECT_EQ(ge->tmpl->masters[0].scheme.colors[4], 3);
  // The bit as it was before the merge; it is used just in the message of a failure.
  const uint32_t turned = ge->printInfo.flags & 0x10;
  ASSERT_EQ(xTemplate(ge, path.c_str(), 1), 0);
  EXPECT_EQ(ge->printInfo.flags & 0x10, 0x10u) << "merged: " << turned;
  GE* blank = fresh();
  reInitGe(blank);
  EXPECT_EQ(xTemplate(blank, nullptr, 0), 0);
  EXPECT_NE(blank->tmpl, nullptr) << "the default Template";
}

TEST_F(OpenTest, AccessFromTheFileModeBits) {
  put("x");
  struct Case {
    // Access is 0 for none, 1 for reading and 2 for writing. Mode 0620 gives the group 2 although
    // it may not read, so the write bit alone decides.
    mode_t mode;
    int group, other;
  } const cases[] = {{0600, 0, 0}, {0644, 1, 1}, {0664, 2, 1}, {0666, 2, 2}, {0620, 2, 0}};
  GE* ge = fresh();
  for (const Case& c : cases) {
    chmod(path.c_str(), c.mode);
    GEGetAccess(ge, path.c_str());
    EXPECT_EQ(ge->fileRec.groupAccess, c.group) << std::oct << c.mode;
    EXPECT_EQ(ge->fileRec.otherAccess, c.other) << std::oct << c.mode;
  }
  // The last row left the group at 2, so a sum of 0 shows that a missing file clears both fields.
  GEGetAccess(ge, (dir / "none").c_str());
  EXPECT_EQ(ge->fileRec.groupAccess + ge->fileRec.otherAccess, 0);
}

// A compound document store serving members from memory.
std::map<std::string, std::string> members;
bool memberOpenFails = false;
// Answers the document name "doc", the prefix of member names such as "doc/1.gc". The handle is
// the address of the map, but the other functions ignore it and use the map directly.
void* storeOpen(const char*, int, char* name, int size) {
  std::snprintf(name, size_t(size), "doc");
  return &members;
}
int storeHas(void*, const char* m) { return members.count(m) != 0; }
FILE* storeOpenMember(void*, const char* m) {
  // Lets a test have a member that is listed by storeHas and still cannot be opened.
  if (memberOpenFails) return nullptr;
  std::string& body = members[m];
  // fmemopen may refuse a size of 0, so an empty member is served as an empty temporary file.
  // Otherwise the stream reads the string in place, so the map must not change while it is open.
  return body.empty() ? std::tmpfile() : fmemopen(body.data(), body.size(), "r");
}
void storeCloseMember(void*, FILE* f) { std::fclose(f); }
void storeClose(void*) {}
const GeCompoundStore kDouble{storeOpen, storeHas, storeOpenMember, storeCloseMember, storeClose};

// Puts the in-memory store in place of the current one and restores that afterwards. The base
// SetUp runs first because put() needs its path, and the two globals are reset because they
// outlive a test. The file on disk just has to exist; the members come from the map.
class CompoundTest : public OpenTest {
 protected:
  void SetUp() override {
    OpenTest::SetUp();
    members.clear();
    memberOpenFails = false;
    before = geSetCompoundStore(&kDouble);
    put("compound");
  }
  void TearDown() override {
    geSetCompoundStore(before);
    OpenTest::TearDown();
  }
  const GeCompoundStore* before = nullptr;
};

// The codec's error for a member comes back added to kGeOpenSystemBase, while for a plain file it
// comes back as it is. The row with both members gives 1.bc a text the codec rejects, so success
// proves that 1.gc was chosen.
TEST_F(CompoundTest, TheGraphicMemberIsReadFirstFromGcThenBc) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> members;
    bool openFails;
    int code;
  } const cases[] = {
      {"both: 1.gc read (1.bc would not read)", {{"doc/1.gc", ""}, {"doc/1.bc", "*END RIVAD\n"}}, false, 0},
      {"1.bc alone, zero length", {{"doc/1.bc", ""}}, false, 0},
      {"neither", {{"doc/1.pfa", ""}}, false, kGeOpenNoGraphicMember},
      {"member cannot be opened", {{"doc/1.gc", ""}}, true, kGeOpenEmptyOrMember},
      {"the codec rejects the text", {{"doc/1.gc", "*END RIVAD\n"}}, false, kGeOpenSystemBase + kGrReadError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    members = c.members;
    memberOpenFails = c.openFails;
    GE* ge = fresh();
    EXPECT_EQ(GEOpenDoc(ge, &ge->fileRec, 0), c.code);
    // The text record is empty after success and failure alike, so no caller is left with a
    // pointer to the member's text.
    EXPECT_EQ(ge->fileRec.text, nullptr);
    EXPECT_EQ(ge->fileRec.textLen, 0);
    if (c.code == 0) {
      EXPECT_EQ(ge->fileRec.revision, 210);
    }
    // The lock stays with the document exactly when the opening succeeded.
    EXPECT_EQ(bool(ge->fileRec.modFlags & kGeLockHeld), c.code == 0);
  }
}

// Builds the fixed lines of a section in the order the reader expects. The two distances carry the
// page type, 100 and 200 more than it, so a height read back tells which section filled a record:
// type 2 gives 102 and 202. The caller appends the text lines that the two counts announce.
std::string section(int pageType, int headerLines, int footerLines) {
  char s[400];
  std::snprintf(s, sizeof s,
                "pageType %d\nlMargin 1\nrMargin 2\ntMargin 3\nbMargin 4\nhDistance %d\nfDistance %d\nrevBars 0\n"
                "dAtt 0\nmControl 0\nHlineCount %d\nFlineCount %d\n",
                pageType, 100 + pageType, 200 + pageType, headerLines, footerLines);
  return s;
}

TEST_F(CompoundTest, ThePrintFormatMemberFillsTheHeaderAndFooterPages) {
  // A tag line is followed by a line with its text. Both sections go to the first page record, so
  // what the first one puts there must be gone at the end.
  members = {{"doc/1.gc", ""},
             {"doc/1.pfa", "printFormatRev 1\n" + section(6, 1, 2) + "HleftText 0 0\nTitle\nFrightText 1 10000000\n" +
                               "Page #p\nHcentText 12 0\nskipped\n" + section(2, 1, 0) + "HrightText 0 0\nlast"}};
  GE* ge = fresh();
  ASSERT_EQ(GEOpenDoc(ge, &ge->fileRec, 0), 0);
  const HdrFtr& set = ge->printInfo.hdrFtr;
  const HdrFtrPage& first = set.pages[0];
  EXPECT_EQ(set.flags & 0x03, 0x01) << "type 6 sets bit 0, type 2 nothing";
  // Type 2 came last and filled the first page record again.
  EXPECT_EQ(first.headerHeight, 102);
  EXPECT_EQ(first.footerHeight, 202);
  ASSERT_EQ(first.headerCount, 1);
  EXPECT_EQ(first.footerCount, 0);
  // Slot 0 held "Title" from the type 6 section; it is null now because the type 2 section names
  // just the right-hand text, which is slot 2.
  EXPECT_EQ(first.headers[0].slots[0].text, nullptr);
  ASSERT_NE(first.headers[0].slots[2].text, nullptr);
  EXPECT_STREQ(first.headers[0].slots[2].text, "las") << "a last line without a line end loses a character";
  // The tag's attribute word was 0, which gives the defaults: font 0, size 120000, colour 1 and no
  // flags.
  const HdrFtrSlot& zero = first.headers[0].slots[2];
  EXPECT_EQ(zero.attr[0], 0);
  EXPECT_EQ(zero.attr[1], 120000);
  EXPECT_EQ(zero.attr[2], 1);
  EXPECT_EQ(zero.attr[3], 0);
}

TEST_F(CompoundTest, ASectionEndingAfterItsFixedLinesIsDroppedAndAMalformedMemberKeepsWhatCameBefore) {
  struct Case {
    const char* name;
    std::string text;
    int result;
    int pageTwoHeight;  // pages[1], type 4
    int pageFourHeight; // pages[3], type 0
  } const cases[] = {
      {"last section ends after FlineCount", "printFormatRev 1\n" + section(4, 0, 0) + section(0, 0, 0), 0, 104, 0},
      {"missing fixed line", "printFormatRev 1\n" + section(4, 0, 0) + "pageType 0\nlMargin 1\n", 1, 104, 0},
      {"tag without its text", "printFormatRev 1\n" + section(4, 0, 0) + section(0, 1, 0) + "HleftText 0 0\n", 1,
       104, 0},
      {"no revision line", section(4, 0, 0), 1, 0, 0},
  };
  // Type 4 fills pages[1], giving 104, and type 0 would fill pages[3]. A section is stored when it
  // is complete, so the bad second one leaves 0 there while the first stays. Ending right after
  // the fixed lines is not an error, but a missing line is.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    members = {{"doc/1.pfa", c.text}};
    GE* ge = fresh();
    // The reader is called directly here, with the map as the store's handle and "doc" as the name
    // the store would have given.
    EXPECT_EQ(GEOpenRev2HdrFtr(ge, &members, "doc"), c.result);
    EXPECT_EQ(ge->printInfo.hdrFtr.pages[1].headerHeight, c.pageTwoHeight);
    EXPECT_EQ(ge->printInfo.hdrFtr.pages[3].headerHeight, c.pageFourHeight);
    EXPECT_EQ(members.count("doc/1.pfa"), 1u) << "the member stays in the document";
  }
  members.clear();
  EXPECT_EQ(GEOpenRev2HdrFtr(fresh(), &members, "doc"), 0) << "no member";
}

TEST_F(OpenTest, AttributeWordsDecode) {
  GE* ge = fresh();
  // Colours are looked up by name in map 0 below, so the document must have its default map first.
  ASSERT_EQ(reInitGe(ge), 0);
  // Each row sets one field of the word and leaves the others 0, so the remaining results must be
  // the defaults. The size field 9 gives 240000, while 3 gives the same 120000 as 0.
  struct Case {
    uint32_t word;
    const char* font;  // null: index 0
    int size;
    const char* colour;  // null: 1
    int flags;
  } const cases[] = {
      {0x00000000u, nullptr, 120000, nullptr, 0},
      {0x00000003u, nullptr, 120000, nullptr, 0x01},
      {0x000000C0u, nullptr, 120000, nullptr, 0x02},
      {1u << 2, nullptr, 120000, nullptr, 0x08},
      {5u << 2, nullptr, 120000, nullptr, 0x0C},
      {14u << 2, nullptr, 120000, nullptr, 0x14},
      {10u << 2, nullptr, 120000, nullptr, 0x30},
      {9u << 19, nullptr, 240000, nullptr, 0},
      {3u << 19, nullptr, 120000, nullptr, 0},
      {0x06000000u, "Symbol", 120000, nullptr, 0},
      {0x08000000u, "Helvetica", 120000, nullptr, 0},
      {0x02000000u, "Times", 120000, nullptr, 0},
      {0x40000000u, nullptr, 120000, "Red", 0},
      {0xF0000000u, nullptr, 120000, "Blue 75", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    HdrFtrSlot slot{};
    slot.attr[3] = 0x40;  // a bit above the six the word sets stays
    setHdrFtrTextAttrs(ge, &slot, c.word);
    // The font is looked up after the decoding, so the index is that of the entry the decoding
    // used.
    EXPECT_EQ(slot.attr[0], c.font ? GetFontIndex(ge, c.font) : 0);
    EXPECT_EQ(slot.attr[1], c.size);
    EXPECT_EQ(slot.attr[2], c.colour ? getColormapEntryByName(ge, &ge->cmaps[0], c.colour) : 1);
    // The word replaces the low six bits and keeps the rest: 10 in the style field gives 0x30, so
    // the result is 0x70.
    EXPECT_EQ(slot.attr[3], 0x40 | c.flags);
  }
}

}  // namespace
