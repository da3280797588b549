// Safe replacement: the target holds the old bytes or all the new ones, never a mix,
// and no temporary file stays behind.
#include "kvsafefile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct SafeFile : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("kvsafe-" + std::to_string(getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  size_t Entries() const { return size_t(std::distance(fs::directory_iterator(dir), {})); }
};

TEST_F(SafeFile, ReplacesWholeWithTheGivenMode) {
  const fs::path target = dir / "doc";
  std::ofstream(target) << "old";
  KvReplaceResult r = KvSafeReplaceFileBytes(target.string(), 0640, "new text", 8);
  EXPECT_EQ(r.stage, KV_REPLACE_OK);
  EXPECT_EQ(Slurp(target), "new text");
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(SafeFile, AFailingWriterLeavesTheOldBytesAndNoTemporary) {
  const fs::path target = dir / "doc";
  std::ofstream(target) << "old";
  KvReplaceResult r = KvSafeReplaceFile(target.string(), 0644, [](FILE* f) {
    std::fputs("partial", f);
    errno = ENOSPC;
    return 1;
  });
  EXPECT_EQ(r.stage, KV_REPLACE_WRITE);
  EXPECT_EQ(r.err, ENOSPC);
  EXPECT_EQ(r.writeStatus, 1);
  EXPECT_EQ(Slurp(target), "old");
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(SafeFile, AMissingDirectoryFailsAtCreation) {
  KvReplaceResult r = KvSafeReplaceFileBytes((dir / "no" / "doc").string(), 0644, "x", 1);
  EXPECT_EQ(r.stage, KV_REPLACE_CREATE);
  EXPECT_EQ(r.err, ENOENT);
  EXPECT_EQ(KvDirectoryOf("doc"), ".");
  EXPECT_EQ(KvDirectoryOf("/doc"), "/");
  EXPECT_EQ(KvDirectoryOf("a/b/doc"), "a/b");
}

}  // namespace
