// Whole documents: the header and ender, the pages with their objects, colour maps
// and fonts when they are not the defaults, memory and file output alike, and the
// errors of a file that cannot be written.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "cmaps.h"
#include "gedoc.h"
#include "kgwrite.h"
#include "kgwritefixture.h"

namespace {

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class KgDoc : public KgWriteTest {
 protected:
  int toFile(const std::string& path) {
    cvtInitAttrs(&ge, &st->curAttrs);
    std::strcpy(st->nameBuf, path.c_str());
    st->fileName = st->nameBuf;
    return grWrite(&ge, st, nullptr, nullptr);
  }
  std::string dir = ::testing::TempDir();
};

const char kHeader[] = "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\n";
// A new document's session, and the slide style a constructed page has.
const char kSession[] = "SESSION\n WIN_SIZE <7500 5500>\n REZ <0 1000 1000 -60250 -58500>\nEND SESSION\n\n";
const char kSlideInfo[] = "SLIDE_INFO\n SLIDE_STYLE <0 0 1>\nEND SLIDE_INFO\n";
const std::string kLead = std::string(kHeader) + kSession + kSlideInfo;

TEST_F(KgDoc, EmptyDrawingIsHeaderPictureAndEnder) {
  const std::string text = toMemory();
  EXPECT_EQ(text, kLead + "PICTURE\nEND PICTURE\n\n*END GRAPHICS\n");
}

TEST_F(KgDoc, ObjectsOfThePageAndTheMemoryAndFileFormsAgree) {
  ASSERT_EQ(CvtRect(&ge, st, 0, 0, 100, 50), 0);
  st->curPart->attr.w[TA_THICKNESS] = 3;
  ASSERT_EQ(CvtLine(&ge, st, 0, 0, 10, 10), 0);
  const std::string text = toMemory();
  EXPECT_EQ(text, kLead +
                      "PICTURE\n"
                      ".RECT AT (0,0)\n"
                      " THICKNESS 3\n"
                      " PNTS (0,0)(100,0)(100,50)(0,50)(0,0)\n"
                      ".LINE AT (0,0)\n"
                      " THICKNESS 1\n"
                      " PNTS (0,0)(10,10)\n"
                      "END PICTURE\n\n*END GRAPHICS\n");
  const std::string path = dir + "kgdoc_same.kg";
  ASSERT_EQ(toFile(path), 0);
  EXPECT_EQ(fileText(path), text);
  std::remove(path.c_str());
}

TEST_F(KgDoc, ColourMapsAndFontsOnlyWhenNotTheDefaults) {
  // The fixture's document has the default map and no fonts.
  EXPECT_EQ(toMemory().find("COLORMAP"), std::string::npos);
  ASSERT_GE(CvtAddFont(&ge, nullptr, "Times"), 0);
  EXPECT_EQ(toMemory().find("FONT"), std::string::npos);
  ASSERT_GE(CvtAddFont(&ge, nullptr, "Courier"), 0);
  EXPECT_NE(toMemory().find("FONT\n\"Times\"\n\"Courier\"\nEND FONT\n\n"), std::string::npos);
  ASSERT_GT(ge.cmapCount, 0);
  ASSERT_GT(ge.cmaps[0].count, 2);
  ge.cmaps[0].entries[1].cyan = 7;
  ge.cmaps[0].entries[1].key |= kColorTransparent;
  const std::string text = toMemory();
  const size_t at = text.find("COLORMAP\n<");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(text.find(" 7 ", at), std::string::npos);
  EXPECT_NE(text.find("END COLORMAP\n\n"), std::string::npos);
}

TEST_F(KgDoc, EncryptedDocumentsPadTheBodyTo64Bytes) {
  for (int objects = 0; objects < 3; objects++) {
    st->fileInfo.encrypted = 1;
    const std::string text = toMemory();
    const size_t body = text.find('\n') + 1;
    EXPECT_EQ(text.substr(0, body), "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT ENCRYPTED=ON\n");
    EXPECT_EQ((text.size() - body) % 64, 0u) << text;
    EXPECT_EQ(text.back(), '\n');
    ASSERT_EQ(CvtLine(&ge, st, 0, 0, 10, objects), 0);
  }
  st->fileInfo.encrypted = 0;
  EXPECT_EQ(toMemory().substr(toMemory().size() - 14), "*END GRAPHICS\n");
}

TEST_F(KgDoc, StdoutIsStandardOutput) {
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(toFile("stdout"), 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, toMemory());
}

TEST_F(KgDoc, FailedWritesReportAndKeepTheOldFile) {
  EXPECT_EQ(toFile("/nonexistent-dir/x.kg"), kGrWriteNoFile);
  EXPECT_EQ(toFile("/dev/full"), kGrWriteFailed);
  // A file size limit makes the new content fail part way: the old bytes stay.
  const std::string path = dir + "kgdoc_old.kg";
  { std::ofstream(path) << "old bytes"; }
  for (int i = 0; i < 50; i++) ASSERT_EQ(CvtLine(&ge, st, 0, 0, 10, i), 0);
  auto* old = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &small);
  const int status = toFile(path);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old);
  EXPECT_EQ(status, kGrWriteFailed);
  EXPECT_EQ(fileText(path), "old bytes");
  std::remove(path.c_str());
  // A directory that takes no new file: the old document stays as it was.
  if (geteuid() != 0) {
    const std::string locked = dir + "kgdoc_locked";
    mkdir(locked.c_str(), 0755);
    const std::string lockedPath = locked + "/old.kg";
    { std::ofstream(lockedPath) << "old bytes"; }
    chmod(locked.c_str(), 0555);
    chmod(lockedPath.c_str(), 0444);
    EXPECT_NE(toFile(lockedPath), 0);
    EXPECT_EQ(fileText(lockedPath), "old bytes");
    chmod(locked.c_str(), 0755);
    std::remove(lockedPath.c_str());
    rmdir(locked.c_str());
  }
  // A file system that takes no new file whoever writes, root too.
  const std::string kernel = "/proc/version", before = fileText(kernel);
  ASSERT_FALSE(before.empty());
  EXPECT_NE(toFile(kernel), 0);
  EXPECT_EQ(fileText(kernel), before);
}

}  // namespace
