// The path helpers of the shared library on real directory trees made for each
// test: splitting, cleaning, resolving chains of symbolic links (and cycles of
// them), and finding a program's directory along PATH or from the current one.
#include "pathutil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class PathUtil : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/pathutilXXXXXX";
    // The tree's own path has its links resolved, so expectations can be exact.
    root_ = fs::canonical(mkdtemp(tmpl)).string();
    oldCwd_ = fs::current_path().string();
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
  }
  void TearDown() override {
    KvNoSymbolicFileLinks = 0;
    setenv("PATH", oldPath_.c_str(), 1);
    fs::current_path(oldCwd_);
    KvSetCDirForPathEvaluation();
    fs::remove_all(root_);
  }
  std::string At(const std::string& rel) const { return root_ + "/" + rel; }
  void Executable(const std::string& rel) {
    fs::create_directories(fs::path(At(rel)).parent_path());
    std::ofstream(At(rel)) << "#!/bin/sh\n";
    chmod(At(rel).c_str(), 0755);
  }
  void Link(const std::string& target, const std::string& rel) {
    fs::create_directories(fs::path(At(rel)).parent_path());
    ASSERT_EQ(symlink(target.c_str(), At(rel).c_str()), 0);
  }
  // KvFindFileDir's answer, or "<none>".
  static std::string FoundDir(const std::string& name) {
    char* dir = nullptr;
    if (!KvFindFileDir(name.c_str(), &dir)) return "<none>";
    std::string s = dir;
    std::free(dir);
    return s;
  }
  static std::string Absolute(const std::string& in, int last = 0) {
    char out[KV_PATH_BUF];
    return AbsolutifyPathname(out, in.c_str(), last) ? out : "<failed>";
  }
  std::string root_, oldCwd_, oldPath_;
};

TEST_F(PathUtil, ParsePathSplitsAtTheLastSlash) {
  struct {
    const char *path, *dir, *base;
  } cases[] = {
      {"prog", "", "prog"}, {"/prog", "/", "prog"}, {"/a/b/prog", "/a/b", "prog"}, {"a/", "a", ""}, {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    char dir[KV_PATH_BUF], base[KV_PATH_BUF];
    ParsePath(c.path, dir, base);
    EXPECT_STREQ(dir, c.dir);
    EXPECT_STREQ(base, c.base);
    // The directory may be written over the path itself.
    char inPlace[KV_PATH_BUF];
    std::snprintf(inPlace, sizeof inPlace, "%s", c.path);
    ParsePath(inPlace, inPlace, base);
    EXPECT_STREQ(inPlace, c.dir);
    EXPECT_STREQ(base, c.base);
  }
}

TEST_F(PathUtil, AbsolutifyCleansDotsAndSlashes) {
  // None of these names exists, so no link is involved.
  const std::string r = "/kvpathutil-none";
  struct {
    std::string in, out;
  } cases[] = {
      {r + "/a/./b//c/../d", r + "/a/b/d"},
      {"/../x", "/x"},
      {"/../../x/..y", "/x/..y"},
      {r + "/a/...", r + "/a/..."},
      {r + "/a/b/.", r + "/a/b/."},
      {r + "/a/b/..", r + "/a/b/.."},
      {r + "/a/b///", r + "/a/b"},
      {"///", "/"},
      {"/", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(Absolute(c.in), c.out) << c.in;
  char same[KV_PATH_BUF] = "/kvpathutil-none/./q";
  ASSERT_EQ(AbsolutifyPathname(same, same, 1), 1);
  EXPECT_STREQ(same, "/kvpathutil-none/q");
}

TEST_F(PathUtil, RelativePathsUseTheCapturedDirectory) {
  fs::current_path(root_);
  ASSERT_EQ(KvSetCDirForPathEvaluation(), 0);
  EXPECT_EQ(Absolute("x/./y"), At("x/y"));
  // Captured once: a later change of directory counts only after a new capture.
  fs::create_directory(At("sub"));
  fs::current_path(At("sub"));
  EXPECT_EQ(Absolute("z"), At("z"));
  ASSERT_EQ(KvSetCDirForPathEvaluation(), 0);
  EXPECT_EQ(Absolute("z"), At("sub/z"));
}

TEST_F(PathUtil, LinksInEveryComponentAreFollowed) {
  Executable("real/bin/prog");
  Link(At("real"), "abs");         // absolute link text
  Link("real/bin", "rel");         // relative: replaces the last component
  Link("../real/bin/prog", "real/up");  // relative with ".."
  Link("abs/bin/", "slashed");     // trailing "/" of a link text is dropped
  struct {
    std::string in;
    int last;
    std::string out;
  } cases[] = {
      {At("abs/bin/prog"), 0, At("real/bin/prog")},
      {At("rel/prog"), 1, At("real/bin/prog")},
      {At("real/up"), 1, At("real/bin/prog")},
      {At("real/up"), 0, At("real/up")},
      {At("slashed/prog"), 0, At("real/bin/prog")},
  };
  for (const auto& c : cases) EXPECT_EQ(Absolute(c.in, c.last), c.out) << c.in;

  char buffer[KV_PATH_BUF];
  std::snprintf(buffer, sizeof buffer, "%s", At("rel").c_str());
  EXPECT_EQ(ExpandLink(buffer), 1);
  EXPECT_EQ(std::string(buffer), At("real/bin"));
  EXPECT_EQ(ExpandLink(buffer), 0);

  KvNoSymbolicFileLinks = 1;
  EXPECT_EQ(Absolute(At("abs/./bin//prog"), 1), At("abs/bin/prog"));
  std::snprintf(buffer, sizeof buffer, "%s", At("rel").c_str());
  EXPECT_EQ(ExpandLink(buffer), 0);
}

TEST_F(PathUtil, ACycleOfLinksEnds) {
  Link(At("b"), "a");
  Link(At("a"), "b");
  char out[KV_PATH_BUF];
  errno = 0;
  EXPECT_EQ(TruePath(out, At("a/x").c_str(), 1), 0);
  EXPECT_EQ(errno, ELOOP);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(FoundDir(At("a")), "<none>");
}

TEST_F(PathUtil, TooLongAResultFails) {
  std::string longName(600, 'n');
  Link(At(longName), "l1");
  Link(At("l1") + "/" + longName, "l2");
  char out[KV_PATH_BUF];
  errno = 0;
  EXPECT_EQ(AbsolutifyPathname(out, (At("l2") + "/x").c_str(), 0), 0);
  EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST_F(PathUtil, FileExistsMeansAnExecutableNonDirectory) {
  Executable("tool");
  std::ofstream(At("plain")) << "x";
  fs::create_directory(At("dir"));
  EXPECT_EQ(KvFileExists(At("tool").c_str()), 1);
  EXPECT_EQ(KvFileExists(At("plain").c_str()), 0);
  EXPECT_EQ(KvFileExists(At("dir").c_str()), 0);
  EXPECT_EQ(KvFileExists(At("none").c_str()), 0);
}

TEST_F(PathUtil, FindsAProgramAlongPathThroughLinks) {
  Executable("realroot/bin/tool");
  Link(At("realroot"), "alias");
  Link(At("alias/bin/tool"), "pathdir/tool");
  fs::create_directory(At("empty"));
  setenv("PATH", (At("empty") + ":" + At("pathdir")).c_str(), 1);
  EXPECT_EQ(FoundDir("tool"), At("realroot/bin"));
  // An empty element ends the search; the current directory is still tried.
  setenv("PATH", (":" + At("pathdir")).c_str(), 1);
  EXPECT_EQ(FoundDir("tool"), "<none>");
  fs::current_path(At("realroot/bin"));
  ASSERT_EQ(KvSetCDirForPathEvaluation(), 0);
  EXPECT_EQ(FoundDir("tool"), At("realroot/bin"));
}

TEST_F(PathUtil, NamesThatStartWithSlashOrDotAreTakenAsTheyStand) {
  fs::current_path(root_);
  ASSERT_EQ(KvSetCDirForPathEvaluation(), 0);
  setenv("PATH", "/nonexistent", 1);
  EXPECT_EQ(FoundDir("./not-there"), root_);
  EXPECT_EQ(FoundDir("../x/prog"), fs::path(root_).parent_path().string() + "/x");
  EXPECT_EQ(FoundDir("/kvpathutil-none/dir/prog"), "/kvpathutil-none/dir");
  EXPECT_EQ(FoundDir("/prog"), "/");
  EXPECT_EQ(FoundDir("not-anywhere"), "<none>");
  char* untouched = reinterpret_cast<char*>(this);
  EXPECT_EQ(KvFindFileDir("not-anywhere", &untouched), 0);
  EXPECT_EQ(untouched, reinterpret_cast<char*>(this));
}

TEST_F(PathUtil, WhereAmIEndsTheProcessWhenNotFound) {
  Executable("bin/me");
  setenv("PATH", At("bin").c_str(), 1);
  char* dir = WhereAmI("me");
  EXPECT_EQ(std::string(dir), At("bin"));
  std::free(dir);
  std::string out = At("stdout.txt");
  EXPECT_EXIT(
      {
        std::freopen(out.c_str(), "w", stdout);
        WhereAmI("kv-no-such-program");
      },
      ::testing::ExitedWithCode(1), "");
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "Could not find kv-no-such-program in $PATH\n");
}

}  // namespace
