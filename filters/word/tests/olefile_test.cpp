// The compound-file glue as a program uses it, with no host callback table bound:
// files wrapped in a Macintosh header, the slot limit, scratch files, and opening
// a file that is not there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "commandoutput.h"
#include "filecontents.h"
#include "olefile.h"
#include "oleaccess.h"

namespace fs = std::filesystem;

namespace {

const std::string kDoc = std::string(KV_TEST_DATA) + "/textflow.doc";

class OleProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ofShlibFuncInfo none[OF_HOST_CALLBACK_COUNT] = {};
    LoadOleExportFuncsC(none);
    OleUseProgramKit();
    dir = fs::temp_directory_path() / ("olefile" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The compound file behind an AppleSingle header of `count` entries: an entry
  // of identifier 9, then the data fork at offset 300.
  std::string wrapped(uint16_t count) {
    std::string h(300, '\0');
    const uint8_t head[] = {0x00, 0x05, 0x16, 0x00, 0x00, 0x02, 0x00, 0x00};
    std::memcpy(h.data(), head, sizeof head);
    h[24] = char(count >> 8), h[25] = char(count & 0xFF);
    h[26 + 3] = 9;                                  // first entry: identifier 9
    h[38 + 3] = 1;                                  // second: the data fork
    h[38 + 6] = char(300 >> 8), h[38 + 7] = char(300 & 0xFF);
    const std::string path = (dir / ("wrapped" + std::to_string(count))).string();
    std::ofstream(path, std::ios::binary) << h << FileContents(kDoc);
    return path;
  }
  static std::string readAll(OleHandle* h) {
    std::string s(OleGetStreamSize(h), '\0');
    EXPECT_EQ(int(s.size()), ReadOle_NR(h, uint32_t(s.size()), s.data()));
    return s;
  }
  fs::path dir;
};

TEST_F(OleProgram, DataForkAt300ReadsAsOlefileReadsThePlainFile) {
  const std::string expected = CommandOutput("/usr/bin/python3 -c \"import olefile,sys\n"
                                             "sys.stdout.buffer.write(olefile.OleFileIO(sys.argv[1])"
                                             ".openstream('1Table').read())\" " + kDoc);
  ASSERT_FALSE(expected.empty());
  OleHandle* h = OpenOle(wrapped(2).c_str(), 0, "1Table");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(readAll(h), expected);
  EXPECT_EQ(CloseStream(h), 1);
  // One entry: no data fork among them, so the file is read from byte 0, where no
  // compound file starts; a count of 0x8000 is negative.
  EXPECT_EQ(OpenOle(wrapped(1).c_str(), 0, "1Table"), nullptr);
  EXPECT_EQ(OpenOle(wrapped(0x8000).c_str(), 0, "1Table"), nullptr);
}

TEST_F(OleProgram, TwentyFirstHandleRefused) {
  OleHandle* h = OpenOle(kDoc.c_str(), 0, "WordDocument");
  ASSERT_NE(h, nullptr);
  std::vector<OleHandle*> more;
  for (int i = 1; i < OLE_MAX_STREAMS; i++) {
    more.push_back(OpenOleStream(h, "1Table"));
    ASSERT_NE(more.back(), nullptr) << i;
  }
  EXPECT_EQ(OpenOleStream(h, "1Table"), nullptr);
  for (OleHandle* m : more) CloseStream(m);
  CloseStream(h);
}

TEST_F(OleProgram, MissingFileIsNotCreated) {
  const fs::path missing = dir / "missing.doc";
  EXPECT_EQ(OpenOle(missing.string().c_str(), 0, "WordDocument"), nullptr);
  EXPECT_EQ(OpenOle(missing.string().c_str(), 1, "WordDocument"), nullptr);
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(OleProgram, ScratchFilesAreNumberedAndRemoved) {
  setenv("TMPDIR", dir.string().c_str(), 1);
  auto* a = new CFileILB(nullptr);
  auto* b = new CFileILB(nullptr);
  ASSERT_TRUE(a->ok() && b->ok());
  const std::string na = a->name(), nb = b->name();
  EXPECT_NE(na, nb);
  EXPECT_EQ(fs::path(na).parent_path(), dir);
  EXPECT_EQ(fs::path(na).filename().string().rfind("dft", 0), 0u);
  EXPECT_TRUE(fs::exists(na) && fs::exists(nb));
  a->Release();
  b->Release();
  unsetenv("TMPDIR");
  EXPECT_FALSE(fs::exists(na));
  EXPECT_FALSE(fs::exists(nb));
}

TEST_F(OleProgram, ClassIdentifierByFirstStream) {
  struct Case {
    const char* stream;
    const char* clsid;
  };
  for (const Case& c : {Case{"PowerPoint Document", "64818D10-4F9B-11CF-86EA-00AA00B929E8"},
                        Case{"Book", "00020810-0000-0000-C000-000000000046"}, Case{"Word6Doc", ""}}) {
    const std::string path = (dir / "made.cfb").string();
    OleHandle* h = CreateOle(path.c_str(), c.stream);
    ASSERT_NE(h, nullptr) << c.stream;
    WriteOle(h, 3, "abc");
    CloseStream(h);
    EXPECT_EQ(CommandOutput("/usr/bin/python3 -c \"import olefile,sys\nprint(olefile.OleFileIO(sys.argv[1]).root.clsid,"
                            " end='')\" " + path),
              c.clsid)
        << c.stream;
  }
}

}  // namespace
