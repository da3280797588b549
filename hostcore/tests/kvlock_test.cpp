// Task locks: a lock guards its own file, not the other files of its directory, and
// follows a document's new version renamed over the locked name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kvhostsvc.h"

namespace {

namespace fs = std::filesystem;

struct Dir {
  std::string path;
  Dir() {
    char name[] = "/tmp/kvlockXXXXXX";
    path = mkdtemp(name);
  }
  ~Dir() { fs::remove_all(path); }
  std::string file(const std::string& n, const std::string& text = "x") const {
    const std::string p = path + "/" + n;
    std::ofstream(p) << text;
    return p;
  }
};

// Whether another holder (a descriptor of its own, as another process has) can lock
// the file the path names now.
bool othersCanLock(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool got = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return got;
}

TEST(TaskLock, GuardsItsFileOnly) {
  Dir d;
  const std::string a = d.file("a.kw"), b = d.file("b.kw");
  // Another process holds a: b in the same directory is still free.
  const int other = open(a.c_str(), O_RDONLY);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_NE(AFTaskLockFile(a.c_str()), 0);
  EXPECT_FALSE(AFTaskHasLock(a.c_str()));
  ASSERT_EQ(AFTaskLockFile(b.c_str()), 0);
  EXPECT_FALSE(othersCanLock(b));
  EXPECT_NE(AFTaskLockFile(b.c_str()), 0) << "locked twice";
  close(other);
  AFTaskUnlockFile(b.c_str());
  EXPECT_TRUE(othersCanLock(b));
  // The same file under two names is held once and freed with its last name.
  const std::string link = d.path + "/link.kw";
  fs::create_symlink(a, link);
  ASSERT_EQ(AFTaskLockFile(a.c_str()), 0);
  ASSERT_EQ(AFTaskLockFile(link.c_str()), 0);
  AFTaskUnlockFile(a.c_str());
  EXPECT_FALSE(othersCanLock(a));
  AFTaskUnlockFile(link.c_str());
  EXPECT_TRUE(othersCanLock(a));
}

TEST(TaskLock, FollowsANewVersionAndANewFile) {
  Dir d;
  const std::string doc = d.file("doc.kw", "old");
  ASSERT_EQ(AFTaskLockFile(doc.c_str()), 0);
  // A new version renamed over the name: free until the lock moves to it.
  fs::rename(d.file("new.tmp", "new"), doc);
  EXPECT_TRUE(othersCanLock(doc));
  EXPECT_EQ(AFTaskRelockFile(doc.c_str()), 0);
  EXPECT_FALSE(othersCanLock(doc));
  EXPECT_EQ(AFTaskRelockFile(doc.c_str()), 0) << "nothing to move";
  // Another process took the new version first: refused, the old lock kept.
  fs::rename(d.file("newer.tmp", "newer"), doc);
  const int other = open(doc.c_str(), O_RDONLY);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_NE(AFTaskRelockFile(doc.c_str()), 0);
  EXPECT_TRUE(AFTaskHasLock(doc.c_str()));
  close(other);
  AFTaskUnlockFile(doc.c_str());

  // A missing path is held by name; written, its file is locked.
  const std::string fresh = d.path + "/fresh.kw";
  ASSERT_EQ(AFTaskLockFile(fresh.c_str()), 0);
  EXPECT_TRUE(AFTaskHasLock(fresh.c_str()));
  d.file("fresh.kw");
  ASSERT_EQ(AFTaskRelockFile(fresh.c_str()), 0);
  EXPECT_FALSE(othersCanLock(fresh));
  AFTaskUnlockFile(fresh.c_str());
  EXPECT_TRUE(othersCanLock(fresh));
}

}  // namespace
