// Reading whole graphics text documents: headers and versions, the "*" lines, the
// defaults of sections a document leaves out, and documents that end too early.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cvtfixture.h"
#include "mlintok.h"
#include "mlread.h"

namespace {

// The last two digits of VERSION are the minor version: 420 is read as 4 and 20.
const char kHeader[] = "*BEGIN GRAPHICS VERSION=420 ENCODING=7BIT\n";
const char kTrailer[] = "*END GRAPHICS\n";

// Reads documents from memory into ge and keeps the diagnostics as text. Tests compare that text
// whole, so an extra message fails them as much as a missing one.
class ReadTest : public CvtTest {
 protected:
  // The document's parts are released before the base class takes down what it set up.
  void TearDown() override {
    mlFreeDocument(&ge);
    CvtTest::TearDown();
  }
  // Reads text as a document in memory; standard error is kept in errors.
  int read(const std::string& text, int stop = 0) { return readDocument(text, errors, stop); }
  std::string errors;
};

TEST_F(ReadTest, HeaderAndTrailerAloneGiveTheDefaults) {
  ASSERT_EQ(read(std::string(kHeader) + kTrailer), 0);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(st->majorVersion, 4);
  EXPECT_EQ(st->minorVersion, 20);
  EXPECT_EQ(st->fileInfo.version, 420);
  EXPECT_EQ(st->fileInfo.encoding, 1);
  // A document without any sections still gets one page, a colormap and one face, while the other
  // lists stay empty.
  EXPECT_EQ(ge.pageCount, 1);
  EXPECT_EQ(ge.curPage, 0);
  EXPECT_NE(ge.cmaps, nullptr);
  ASSERT_EQ(ge.fontCount, 1);
  EXPECT_STREQ(ge.fonts[0], "Times");
  EXPECT_EQ(ge.callbackCount, 0);
  EXPECT_EQ(ge.fillCount, 0);
  EXPECT_EQ(ge.styleCount, 0);
  EXPECT_EQ(ge.tagCount, 0);
  EXPECT_EQ(ge.udoCount, 0);
}

TEST_F(ReadTest, OldVersionLineSetsVersionsAndDrawingArea) {
  // A bad line is reported, but the read still returns 0. An integer part too large to hold gives
  // major 0 and keeps the minor 5; a real that overflows gives 0 for both. With the number left
  // out, the first word is taken in its place and draws #20, so the words after it stand one place
  // early and draw #2 each.
  struct Case {
    const char* line;
    int major, minor;
    const char* errors;
  } cases[] = {
      {"VERSION 1.1 PELLUM GRAPHICS EDITOR\n", 1, 1, ""},
      {"VERSION 2.0 TARNISH GRAPHICS EDITOR\n", 2, 0, ""},
      {"VERSION 2.0 OTHER GRAPHICS EDITOR\n", 2, 0, "Err #2; line 1: `OTHER'\n"},
      {"VERSION 44444444444442.5 PELLUM GRAPHICS EDITOR\n", 0, 5, ""},
      {"VERSION 2.5e+990 PELLUM GRAPHICS EDITOR\n", 0, 0, ""},
      {"VERSION PELLUM GRAPHICS EDITOR\n", 0, 0, "Err #20; line 1: `PELLUM'\nErr #2; line 1: `GRAPHICS'\nErr #2; line 1: `EDITOR'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(read(std::string(c.line) + kTrailer), 0);
    EXPECT_EQ(st->majorVersion, c.major);
    EXPECT_EQ(st->minorVersion, c.minor);
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(ge.pageCount, 1);
    ASSERT_EQ(ge.fontCount, 1);
    EXPECT_STREQ(ge.fonts[0], "Times");
    EXPECT_EQ(ge.printInfo.pageWidth, 33000);
    EXPECT_EQ(ge.printInfo.pageHeight, 35000);
    // Expected as offsets from the margins, so the check does not depend on the margins' own
    // defaults.
    EXPECT_EQ(ge.pageOriginX, ge.printInfo.margins[0] + 59750);
    EXPECT_EQ(ge.scrollPosY, ge.printInfo.margins[1] + 58000);
  }
}

TEST_F(ReadTest, StarLinesFillAnnotationsLinksAndHooks) {
  // A hook is split at blanks into key and value, with the blanks around them dropped. One without
  // a value, like "lonely", adds no entry, and an unknown star word such as REMARK passes without
  // a diagnostic.
  const std::string doc = std::string(kHeader) +
                          "** \"Subject\" Budget\n"
                          "*LINK report.kv\n"
                          "*HOOK   open  macro1 \n"
                          "*HOOK lonely\n"
                          "*REMARK anything at all\n" +
                          kTrailer;
  ASSERT_EQ(read(doc), 0);
  ASSERT_EQ(ge.commentCount, 1);
  EXPECT_STREQ(ge.comments[0].key, "Subject");
  EXPECT_STREQ(ge.comments[0].value, "Budget");
  ASSERT_EQ(ge.linkCount, 1);
  EXPECT_STREQ(ge.links[0].name, "report.kv");
  ASSERT_EQ(ge.hookCount, 1);
  EXPECT_STREQ(ge.hooks[0].key, "open");
  EXPECT_STREQ(ge.hooks[0].value, "macro1");
  // The header, five star lines and the trailer make 7; the line break after the trailer is not
  // counted.
  EXPECT_EQ(st->lineNumber, 7);
}

TEST_F(ReadTest, HyperlinkGroupsAreReadAndDropped) {
  // The section ends at its END whatever word follows; the faces after it are read.
  const std::string doc = std::string(kHeader) +
                          "HYPERLINKS\nHLINK <\"http://a.example/\" 1 2>\nHLINK <\"b\" 3>\nEND HLINK\n"
                          "FONT \"Courier\" END FONT\n" +
                          kTrailer;
  ASSERT_EQ(read(doc), 0);
  EXPECT_EQ(errors, "");
  // Nothing but this flag is checked for the links. The face read after the section shows that
  // skipping ended at the right place, and that a FONT section replaces the default "Times".
  EXPECT_TRUE(cvtTest(st, kSeenHyperlinks));
  ASSERT_EQ(ge.fontCount, 1);
  EXPECT_STREQ(ge.fonts[0], "Courier");
}

TEST_F(ReadTest, EmbeddedDocumentsAreKeptWhole) {
  // The inner GRAPHICS pair nests inside the embedded document. Its "*END GRAPHICS" must end
  // neither the embedded text nor the reading of the outer document.
  const std::string embedded =
      "*BEGIN RIVAD VERSION=500/420 ENCODING=7BIT\n"
      "text\n"
      "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n"
      "*END GRAPHICS\n"
      "more\n"
      "*END RIVAD\n";
  ASSERT_EQ(read(std::string(kHeader) + embedded + kTrailer), 0);
  ASSERT_EQ(ge.embedCount, 1);
  EXPECT_EQ(ge.embeds[0].link.name, embedded);
  // The size includes the closing zero byte, hence the 1 added to the length of the text.
  EXPECT_EQ(ge.embeds[0].words[1], int(embedded.size() + 1));
  EXPECT_EQ(st->fileInfo.version, 420);  // the second header did not replace the first
}

TEST_F(ReadTest, ReadingStopsAtTheTrailer) {
  // If the text after the trailer were read, WOBBLE would leave a diagnostic in errors.
  ASSERT_EQ(read(std::string(kHeader) + kTrailer + "WOBBLE <1 2>"), 0);
  EXPECT_EQ(errors, "");
}

TEST_F(ReadTest, BadEndingsAreReadErrors) {
  // The last case has its trailer and fails all the same: a known attribute keyword outside any
  // section is an error, whereas an unknown word there is only skipped.
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"no trailer", std::string(kHeader)},
      {"trailer of another kind", std::string(kHeader) + "*END RIVAD\n"},
      {"cut in a string", std::string(kHeader) + "\"never closed"},
      {"cut in a group", std::string(kHeader) + "PICTURE <1 2"},
      {"empty", ""},
      {"cut annotation", std::string(kHeader) + "** \"Subject\""},
      {"stray attribute keyword", std::string(kHeader) + "LINE_COLOR 3\n" + kTrailer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(c.text), kGrReadError);
  }
}

TEST_F(ReadTest, OldDocumentsAndTheStopFlagEndAfterTheFirstPicture) {
  // Nothing after the first PICTURE is read: neither the unknown word nor the
  // missing trailer matters.
  const std::string rest = "PICTURE\nEND PICTURE\nWOBBLE 1\n";
  // Version 2.0 stops after the first picture by itself; the newer header needs the stop argument
  // for that.
  EXPECT_EQ(read("VERSION 2.0 PELLUM GRAPHICS EDITOR\n" + rest), 0);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(read(std::string(kHeader) + rest, 1), 0);
  EXPECT_EQ(errors, "");
  // The same text without the stop argument is read on and fails for want of a trailer, which
  // shows that the two reads above did stop early.
  EXPECT_EQ(read(std::string(kHeader) + rest), kGrReadError);
}

TEST_F(ReadTest, UnknownTopLevelSectionsAreSkippedWithADiagnostic) {
  const std::string doc = std::string(kHeader) + "WOBBLE 1 2 END WOBBLE\n" + kTrailer;
  ASSERT_EQ(read(doc), 0);
  // One message for the whole section: the numbers and "END WOBBLE" are skipped along with the
  // word, and the read succeeds.
  EXPECT_EQ(errors, "Err #7; line 2: `WOBBLE'\n");
}

TEST_F(ReadTest, FilesThatDoNotOpenGiveTheirError) {
  std::strcpy(st->nameBuf, "/nonexistent/dir/doc.kg");
  // The name is kept in the session's own buffer, and fileName only points to it.
  st->fileName = st->nameBuf;
  // The system's error number is added to a fixed base, so the caller can tell why the open
  // failed.
  EXPECT_EQ(grRead(&ge, st, nullptr, 0), 10252 + ENOENT);
}

TEST_F(ReadTest, FilesAreReadAndClosed) {
  const std::string path = ::testing::TempDir() + "mlread_test.kg";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs((std::string(kHeader) + "** \"Subject\" Budget\n" + kTrailer).c_str(), f);
  // Closed before reading, so that the buffered text has reached the file.
  std::fclose(f);
  std::strcpy(st->nameBuf, path.c_str());
  st->fileName = st->nameBuf;
  ASSERT_EQ(grRead(&ge, st, nullptr, 0), 0);
  EXPECT_EQ(ge.commentCount, 1);
  // A null pointer after a successful read shows that grRead gave up the file it opened.
  EXPECT_EQ(st->file, nullptr);
}

}  // namespace
