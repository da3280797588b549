// Safe replacement: the target holds the old bytes or all the new ones, never a mix,
// and no temporary file stays behind. The save changes nothing that opening the target
// for writing would not: links, devices, FIFOs, owners and permissions are checked on
// real files, as root and as an ordinary user.
#include "kvsafefile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct stat Stat(const fs::path& p) {
  struct stat st{};
  EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
  return st;
}

// The save of "new text" through the callback, and one whose writer fails part way.
KvReplaceResult SaveNew(const fs::path& target, mode_t mode = 0644) {
  return KvSafeReplaceFile(target.string(), mode, [](FILE* f) { return std::fputs("new text", f) < 0; });
}
KvReplaceResult SaveFailing(const fs::path& target) {
  return KvSafeReplaceFile(target.string(), 0644, [](FILE* f) {
    std::fputs("partial", f);
    errno = ENOSPC;
    return 1;
  });
}

bool Root() { return geteuid() == 0; }
const passwd* Nobody() { return getpwnam("nobody"); }

struct SafeFile : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("kvsafe-" + std::to_string(getpid()));
  void SetUp() override {
    fs::create_directories(dir);
    Give(dir);
  }
  void TearDown() override {
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (!e.is_symlink() && e.is_directory()) chmod(e.path().c_str(), 0755);
    fs::remove_all(dir);
  }
  std::set<std::string> Entries(const fs::path& in = {}) const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(in.empty() ? dir : in)) names.insert(e.path().filename());
    return names;
  }
  fs::path File(const std::string& name, const std::string& bytes, mode_t mode = 0644) {
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << bytes;
    chmod(p.c_str(), mode);
    return p;
  }
  // Hands a path to the ordinary user the test runs as (see AsOrdinaryUser).
  static void Give(const fs::path& p) {
    if (Root()) {
      ASSERT_EQ(lchown(p.c_str(), Nobody()->pw_uid, Nobody()->pw_gid), 0);
    }
  }
  // Runs the save as an ordinary user: in this process when it is one, else in a child
  // that gives up root for nobody.
  static KvReplaceResult AsOrdinaryUser(const std::function<KvReplaceResult()>& save) {
    if (!Root()) return save();
    const passwd* user = Nobody();
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {KV_REPLACE_WRITE, errno, -1};
    const pid_t child = fork();
    if (child == 0) {
      KvReplaceResult r{KV_REPLACE_WRITE, EPERM, -1};
      if (setgroups(0, nullptr) == 0 && setgid(user->pw_gid) == 0 && setuid(user->pw_uid) == 0) r = save();
      _exit(write(pipeFds[1], &r, sizeof r) == sizeof r ? 0 : 1);
    }
    close(pipeFds[1]);
    KvReplaceResult r{KV_REPLACE_WRITE, -1, -1};
    if (read(pipeFds[0], &r, sizeof r) != sizeof r) r.err = -1;
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return r;
  }
};

// One file reached by its name, another path, a hard link or a symbolic link is the
// same file; a copy with the same bytes, a missing file, a device and no name are not.
// Two outputs of one run are one target when they reach one file, or name one that
// is not there yet; an output's refusal is found without changing it.
TEST_F(SafeFile, SameTargetAndOutputRefusal) {
  const fs::path doc = File("doc", "text");
  fs::create_directories(dir / "sub");
  EXPECT_TRUE(KvSameTarget(doc.c_str(), (dir / "sub/../doc").c_str()));
  EXPECT_TRUE(KvSameTarget((dir / "new").c_str(), (dir / "sub/../new").c_str()));
  EXPECT_FALSE(KvSameTarget((dir / "new").c_str(), (dir / "new2").c_str()));
  EXPECT_FALSE(KvSameTarget((dir / "new").c_str(), ""));
  EXPECT_EQ(KvOutputRefusal(doc.c_str()), 0);
  EXPECT_EQ(KvOutputRefusal((dir / "new").c_str()), 0);
  EXPECT_FALSE(fs::exists(dir / "new"));
  EXPECT_EQ(KvOutputRefusal((dir / "none/new").c_str()), ENOENT);
  EXPECT_EQ(KvOutputRefusal((dir / "sub").c_str()), EISDIR);
  EXPECT_EQ(Slurp(doc), "text");
  chmod(doc.c_str(), 0600);
  EXPECT_EQ(KvTargetMode(doc.string()), mode_t(0600));
  EXPECT_EQ(KvTargetMode((dir / "new").string()), KvNewFileMode());
}

TEST_F(SafeFile, SameFileComparesFilesNotNames) {
  const fs::path doc = File("doc", "text");
  File("copy", "text");
  fs::create_directories(dir / "sub");
  fs::create_hard_link(doc, dir / "hard");
  fs::create_symlink("doc", dir / "soft");
  fs::create_symlink("gone", dir / "dangling");
  const struct {
    std::string other;
    bool same;
  } cases[] = {
      {(dir / "doc").string(), true},        {(dir / "sub/../doc").string(), true},
      {(dir / "hard").string(), true},       {(dir / "soft").string(), true},
      {(dir / "copy").string(), false},      {(dir / "missing").string(), false},
      {(dir / "dangling").string(), false},  {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KvSameFile(doc.c_str(), c.other.c_str()), c.same) << c.other;
    EXPECT_EQ(KvSameFile(c.other.c_str(), doc.c_str()), c.same) << c.other;
  }
  EXPECT_FALSE(KvSameFile(nullptr, doc.c_str()));
  EXPECT_FALSE(KvSameFile((dir / "missing").c_str(), (dir / "missing").c_str()));
  // A device is read and written without the one undoing the other.
  EXPECT_FALSE(KvSameFile("/dev/null", "/dev/null"));
}

TEST_F(SafeFile, ReplacesWholeWithTheGivenMode) {
  const fs::path target = File("doc", "old");
  KvReplaceResult r = KvSafeReplaceFileBytes(target.string(), 0640, "new text", 8);
  EXPECT_EQ(r.stage, KV_REPLACE_OK);
  EXPECT_EQ(Slurp(target), "new text");
  EXPECT_EQ(Stat(target).st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), std::set<std::string>{"doc"});
}

TEST_F(SafeFile, AFailingWriterLeavesTheOldBytesAndNoTemporary) {
  const fs::path target = File("doc", "old");
  KvReplaceResult r = SaveFailing(target);
  EXPECT_EQ(r.stage, KV_REPLACE_WRITE);
  EXPECT_EQ(r.err, ENOSPC);
  EXPECT_EQ(r.writeStatus, 1);
  EXPECT_EQ(Slurp(target), "old");
  EXPECT_EQ(Entries(), std::set<std::string>{"doc"});
}

// A large content reaches the new file whole however it is written, its blocks sent
// back to the disk on the way; a file size limit met part way fails the write with
// its error and leaves the old file as it was.
TEST_F(SafeFile, LargeContentIsWrittenWholeOrNotAtAll) {
  const fs::path target = File("doc", "old");
  std::string content;
  for (size_t n = 0; content.size() < (9u << 20) + 12345; ++n) content += std::to_string(n * 7919) + (n % 13 ? ' ' : '\n');
  auto save = [&] {
    return KvSafeReplaceFile(target.string(), 0640, [&](FILE* f) {
      // Pieces of every size from a byte to over a megabyte.
      for (size_t at = 0, k = 1; at < content.size(); at += k, k = k * 3 % 1500007 + 1)
        if (std::fwrite(content.data() + at, 1, std::min(k, content.size() - at), f) == 0) return 1;
      return 0;
    });
  };
  EXPECT_EQ(save().stage, KV_REPLACE_OK);
  EXPECT_EQ(Slurp(target), content);
  EXPECT_EQ(Stat(target).st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), std::set<std::string>{"doc"});

  File("doc", "old");
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const sighandler_t handler = signal(SIGXFSZ, SIG_IGN);
  rlimit limit = saved;
  limit.rlim_cur = 6u << 20;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  KvReplaceResult cut = save();
  // The content in one piece: the system takes part of it, then refuses the rest.
  KvReplaceResult whole = KvSafeReplaceFileBytes(target.string(), 0640, content.data(), content.size());
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, handler);
  for (const KvReplaceResult& r : {cut, whole}) {
    EXPECT_EQ(r.stage, KV_REPLACE_WRITE);
    EXPECT_EQ(r.err, EFBIG);
  }
  EXPECT_EQ(Slurp(target), "old");
  EXPECT_EQ(Entries(), std::set<std::string>{"doc"});
}

TEST_F(SafeFile, AMissingDirectoryFailsAtCreation) {
  KvReplaceResult r = KvSafeReplaceFileBytes((dir / "no" / "doc").string(), 0644, "x", 1);
  EXPECT_EQ(r.stage, KV_REPLACE_CREATE);
  EXPECT_EQ(r.err, ENOENT);
  EXPECT_EQ(KvDirectoryOf("doc"), ".");
  EXPECT_EQ(KvDirectoryOf("/doc"), "/");
  EXPECT_EQ(KvDirectoryOf("a/b/doc"), "a/b");
}

// A FIFO and a device take the bytes, as opening them for writing does; a socket and a
// directory refuse with opening's error. None is replaced, none changes its mode.
TEST_F(SafeFile, TargetsThatAreNotRegularFilesAreWrittenNeverReplaced) {
  const fs::path fifo = dir / "fifo", device = dir / "null", socketPath = dir / "socket", sub = dir / "sub";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const bool haveDevice = Root() && mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  fs::create_directory(sub);
  // The FIFO's reader is there before the save, so the save's open does not wait.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::set<std::string> before = Entries();

  struct Case {
    fs::path target;
    mode_t type;
    KvReplaceStage stage;
    int err;
  } cases[] = {
      {fifo, S_IFIFO, KV_REPLACE_OK, 0},
      {device, S_IFCHR, KV_REPLACE_OK, 0},
      {socketPath, S_IFSOCK, KV_REPLACE_OPEN, ENXIO},
      {sub, S_IFDIR, KV_REPLACE_OPEN, EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.filename());
    if (c.target == device && !haveDevice) continue;  // only root makes device nodes
    const struct stat old = Stat(c.target);
    KvReplaceResult r = SaveNew(c.target, 0666);
    EXPECT_EQ(r.stage, c.stage);
    EXPECT_EQ(r.err, c.err);
    const struct stat now = Stat(c.target);
    EXPECT_EQ(now.st_mode & S_IFMT, c.type);
    EXPECT_EQ(now.st_ino, old.st_ino);
    EXPECT_EQ(now.st_mode, old.st_mode);
    EXPECT_EQ(now.st_rdev, old.st_rdev);
  }
  char got[64] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 8);
  EXPECT_STREQ(got, "new text");
  EXPECT_EQ(Entries(), before);
  close(reader);
  close(listener);
}

// Saving through a link writes the file it names and keeps the link; a dangling link
// gets its file made.
TEST_F(SafeFile, SymbolicLinksStayAndTheirFilesAreWritten) {
  const fs::path real = File("real", "old", 0600);
  fs::create_symlink("real", dir / "toReal");
  fs::create_symlink(dir / "toReal", dir / "chain");
  fs::create_symlink("made", dir / "dangling");
  fs::create_symlink("dangling", dir / "toDangling");
  fs::create_symlink("loopB", dir / "loopA");
  fs::create_symlink("loopA", dir / "loopB");
  struct Case {
    const char* link;
    const char* file;  // what it reaches
    KvReplaceStage stage;
    int err;
  } cases[] = {
      {"toReal", "real", KV_REPLACE_OK, 0},
      {"chain", "real", KV_REPLACE_OK, 0},
      {"dangling", "made", KV_REPLACE_OK, 0},
      {"toDangling", "made", KV_REPLACE_OK, 0},
      {"loopA", nullptr, KV_REPLACE_OPEN, ELOOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    if (c.file && std::string(c.file) == "made") fs::remove(dir / "made");
    std::ofstream(real) << "old";
    KvReplaceResult r = SaveNew(dir / c.link, 0640);
    EXPECT_EQ(r.stage, c.stage);
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(fs::is_symlink(dir / c.link));
    if (c.file) {
      EXPECT_EQ(Slurp(dir / c.file), "new text");
      EXPECT_EQ(Stat(dir / c.file).st_mode, mode_t(S_IFREG | 0640));
    }
    EXPECT_EQ(Slurp(real), c.file && std::string(c.file) == "real" ? "new text" : "old");
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"real", "made", "toReal", "chain", "dangling", "toDangling",
                                              "loopA", "loopB"}));
}

// A file with other links is written in place after its whole content is made: every
// name shows the new bytes, or the old ones when the writer fails.
TEST_F(SafeFile, AFileWithOtherLinksIsWrittenInPlace) {
  const fs::path target = File("doc", "old content, longer than the new");
  fs::create_hard_link(target, dir / "twin");
  const ino_t inode = Stat(target).st_ino;

  KvReplaceResult failing = SaveFailing(target);
  EXPECT_EQ(failing.stage, KV_REPLACE_WRITE);
  EXPECT_EQ(failing.err, ENOSPC);
  EXPECT_EQ(Slurp(dir / "twin"), "old content, longer than the new");

  EXPECT_EQ(SaveNew(target, 0600).stage, KV_REPLACE_OK);
  EXPECT_EQ(Slurp(dir / "twin"), "new text");
  EXPECT_EQ(Stat(target).st_ino, inode);
  EXPECT_EQ(Stat(target).st_nlink, 2u);
  EXPECT_EQ(Stat(target).st_mode & 07777, 0600u);

  EXPECT_EQ(KvSafeReplaceFileBytes(target.string(), 0600, "bytes", 5).stage, KV_REPLACE_OK);
  EXPECT_EQ(Slurp(dir / "twin"), "bytes");

  // A file that takes only part of the content gets its old bytes back.
  const std::string big(4096, 'b');
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const sighandler_t handler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  KvReplaceResult cut = KvSafeReplaceFileBytes(target.string(), 0600, big.data(), big.size());
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, handler);
  EXPECT_EQ(cut.stage, KV_REPLACE_WRITE);
  EXPECT_EQ(cut.err, EFBIG);
  EXPECT_EQ(Slurp(dir / "twin"), "bytes");
  EXPECT_EQ(Entries(), (std::set<std::string>{"doc", "twin"}));
}

// A writer that goes back over what it wrote (a header filled in last) gets, in
// place, the bytes a new file would hold: the patch and everything after it, for
// the streamed save and for the save through a callback.
TEST_F(SafeFile, AnInPlaceSaveKeepsWhatASeekBackWritesOver) {
  const fs::path target = File("doc", "old");
  fs::create_hard_link(target, dir / "twin");
  const auto patchAfter = [](FILE* f) {
    return std::fputs("......body", f) < 0 || std::fflush(f) != 0 || std::fseek(f, 0, SEEK_SET) != 0 ||
                   std::fputs("head", f) < 0 || std::fseek(f, 2, SEEK_END) != 0 || std::fputs("!", f) < 0
               ? 1
               : 0;
  };
  const std::string want = std::string("head..body") + std::string(2, '\0') + "!";
  KvSafeWriter w;
  ASSERT_EQ(KvSafeBegin(target.string(), 0644, &w).stage, KV_REPLACE_OK);
  ASSERT_EQ(patchAfter(w.stream), 0);
  ASSERT_EQ(KvSafeCommit(&w).stage, KV_REPLACE_OK);
  EXPECT_EQ(Slurp(dir / "twin"), want);
  EXPECT_EQ(KvSafeReplaceFile(target.string(), 0644, [](FILE* f) { return std::fputs("x", f) < 0; }).stage,
            KV_REPLACE_OK);
  EXPECT_EQ(KvSafeReplaceFile(target.string(), 0644, patchAfter).stage, KV_REPLACE_OK);
  EXPECT_EQ(Slurp(dir / "twin"), want);
  EXPECT_EQ(Entries(), (std::set<std::string>{"doc", "twin"}));
}

// What an ordinary user may do: a read-only file is refused with opening's error; a
// writable file in a read-only directory is written in place; a file whose group the
// new file could not take (set up by root only) is written in place and keeps it.
TEST_F(SafeFile, AnOrdinaryUserGetsWhatOpeningForWritingGives) {
  const fs::path locked = dir / "locked";
  fs::create_directory(locked);
  Give(locked);
  struct Case {
    const char* what;
    fs::path target;
    bool exists;
    mode_t mode;
    KvReplaceStage stage;
    int err;
    const char* content;
  } cases[] = {
      {"read-only file", dir / "readonly", true, 0444, KV_REPLACE_OPEN, EACCES, "old"},
      {"file in a read-only directory", locked / "doc", true, 0644, KV_REPLACE_OK, 0, "new text"},
      {"new file in a read-only directory", locked / "new", false, 0644, KV_REPLACE_CREATE, EACCES, nullptr},
      {"file of a group not the user's", dir / "rootgroup", true, 0664, KV_REPLACE_OK, 0, "new text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool foreignGroup = c.target.filename() == "rootgroup";
    if (foreignGroup && !Root()) continue;
    if (c.exists) {
      std::ofstream(c.target) << "old";
      Give(c.target);
      if (foreignGroup) {
        ASSERT_EQ(chown(c.target.c_str(), Nobody()->pw_uid, 0), 0);
      }
      chmod(c.target.c_str(), c.mode);
    }
    chmod(locked.c_str(), 0555);
    struct stat old{};
    if (c.exists) old = Stat(c.target);
    KvReplaceResult r = AsOrdinaryUser([&] { return SaveNew(c.target, c.mode); });
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(r.stage, c.stage);
    EXPECT_EQ(r.err, c.err);
    if (!c.exists) {
      EXPECT_FALSE(fs::exists(c.target));
      continue;
    }
    EXPECT_EQ(Slurp(c.target), c.content);
    const struct stat now = Stat(c.target);
    EXPECT_EQ(now.st_ino, old.st_ino);
    EXPECT_EQ(now.st_mode, old.st_mode);
    EXPECT_EQ(now.st_gid, old.st_gid);
  }
  EXPECT_EQ(Entries(locked), std::set<std::string>{"doc"});
}

// Root keeps root's rights and keeps every file's owner and group.
TEST_F(SafeFile, RootWritesAnyFileAndKeepsItsOwnerAndGroup) {
  if (!Root()) GTEST_SKIP() << "needs root to own files for others";
  const uid_t user = Nobody()->pw_uid;
  const gid_t group = Nobody()->pw_gid;
  struct Case {
    const char* what;
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool sameInode;  // written in place
  } cases[] = {
      {"read-only file", 0, 0, 0444, false},
      {"root's file of another group", 0, group, 0640, false},
      {"another user's file", user, group, 0600, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = File("doc", "old", c.mode);
    ASSERT_EQ(chown(target.c_str(), c.owner, c.group), 0);
    const ino_t inode = Stat(target).st_ino;
    if (c.sameInode) {
      EXPECT_EQ(SaveFailing(target).stage, KV_REPLACE_WRITE);
      EXPECT_EQ(Slurp(target), "old");
    }
    EXPECT_EQ(SaveNew(target, c.mode).stage, KV_REPLACE_OK);
    EXPECT_EQ(Slurp(target), "new text");
    const struct stat now = Stat(target);
    EXPECT_EQ(now.st_uid, c.owner);
    EXPECT_EQ(now.st_gid, c.group);
    EXPECT_EQ(now.st_mode & 07777, c.mode);
    EXPECT_EQ(now.st_ino == inode, c.sameInode);
    EXPECT_EQ(Entries(), std::set<std::string>{"doc"});
    fs::remove(target);
  }
}

}  // namespace

namespace {

// The streamed save: a commit puts what went to the stream in the target's place (a
// rename, or in place for a file with other links), an abort leaves the target as it
// was and no new file; a FIFO is written directly as the bytes come. A save that does
// not wait for the disk swaps the new file with an existing target and removes the
// old one: nothing of it is left beside the target.
TEST_F(SafeFile, AStreamedSaveCommitsOrLeavesTheTargetAsItWas) {
  for (const bool durable : {true, false}) {
    SCOPED_TRACE(durable ? "durable" : "not durable");
    File("doc", "old");
    fs::remove(dir / "new");
    fs::remove(dir / "twin");
    fs::create_hard_link(File("linked", "old"), dir / "twin");
    const std::string anew = durable ? "new text" : "newer text";
    for (const char* name : {"doc", "linked", "new"}) {
      SCOPED_TRACE(name);
      const std::string path = (dir / name).string();
      const bool existed = fs::exists(path);
      KvSafeWriter w;
      ASSERT_EQ(KvSafeBegin(path, 0640, &w, durable).stage, KV_REPLACE_OK);
      std::fputs("half", w.stream);
      KvSafeAbort(&w);
      EXPECT_EQ(fs::exists(path), existed);
      if (existed) {
        EXPECT_EQ(Slurp(path), "old");
      }
      ASSERT_EQ(KvSafeBegin(path, 0640, &w, durable).stage, KV_REPLACE_OK);
      std::fputs(anew.c_str(), w.stream);
      EXPECT_EQ(KvSafeCommit(&w).stage, KV_REPLACE_OK);
      EXPECT_EQ(Slurp(path), anew);
      EXPECT_EQ(Stat(path).st_mode & 07777, 0640u);
    }
    EXPECT_EQ(Slurp(dir / "twin"), anew);
    EXPECT_EQ(Entries(), (std::set<std::string>{"doc", "linked", "new", "twin"}));
  }

  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t reader = fork();
  if (reader == 0) {
    const std::string got = Slurp(fifo);
    _exit(got == "through" ? 0 : 1);
  }
  KvSafeWriter w;
  if (KvSafeBegin(fifo.string(), 0640, &w).stage != KV_REPLACE_OK) {
    kill(reader, SIGKILL);
    waitpid(reader, nullptr, 0);
    FAIL() << "the FIFO was not opened";
  }
  EXPECT_TRUE(w.direct);
  std::fputs("through", w.stream);
  EXPECT_EQ(KvSafeCommit(&w).stage, KV_REPLACE_OK);
  int status = 0;
  waitpid(reader, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(S_ISFIFO(Stat(fifo).st_mode));
}

// The outputs of one run take their places together: one that the disk refuses at
// its flush leaves every target as it was, the new ones not made and no temporary.
TEST_F(SafeFile, OutputsCommittedTogetherAllTakeTheirPlacesOrNone) {
  for (const bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "one fails" : "all whole");
    File("doc", "old");
    fs::remove(dir / "new");
    fs::remove(dir / "twin");
    fs::create_hard_link(File("linked", "old"), dir / "twin");
    const char* names[] = {"doc", "linked", "new"};
    KvSafeWriter writers[3];
    KvSafeWriter* all[3];
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(KvSafeBegin((dir / names[i]).string(), 0640, &writers[i]).stage, KV_REPLACE_OK);
      std::fputs("new text", writers[i].stream);
      all[i] = &writers[i];
    }
    // The last one's disk is full: its flush fails after the others were whole.
    if (fails) {
      const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
      ASSERT_GE(full, 0);
      ASSERT_GE(dup2(full, fileno(writers[2].stream)), 0);
      close(full);
    }
    size_t failedAt = 9;
    const KvReplaceResult r = KvSafeCommitAll(all, 3, &failedAt);
    if (fails) {
      EXPECT_EQ(r.stage, KV_REPLACE_WRITE);
      EXPECT_EQ(r.err, ENOSPC);
      EXPECT_EQ(failedAt, 2u);
      EXPECT_EQ(Slurp(dir / "doc"), "old");
      EXPECT_EQ(Slurp(dir / "twin"), "old");
      EXPECT_EQ(Entries(), (std::set<std::string>{"doc", "linked", "twin"}));
    } else {
      EXPECT_EQ(r.stage, KV_REPLACE_OK);
      for (const char* name : {"doc", "twin", "new"}) EXPECT_EQ(Slurp(dir / name), "new text") << name;
      EXPECT_EQ(Entries(), (std::set<std::string>{"doc", "linked", "new", "twin"}));
    }
  }
}

// A copy replaces its target once whole: onto itself it keeps the file, onto a file
// with other links it writes in place, and from a file that is not there it fails
// with the target left as it was.
TEST_F(SafeFile, ACopyReplacesItsTargetWhole) {
  const fs::path doc = File("doc", "the text");
  EXPECT_EQ(KvSafeCopyFile(doc.string(), doc.string()), 0);
  EXPECT_EQ(Slurp(doc), "the text");
  fs::create_hard_link(File("linked", "old", 0600), dir / "twin");
  EXPECT_EQ(KvSafeCopyFile(doc.string(), (dir / "linked").string()), 0);
  EXPECT_EQ(Slurp(dir / "twin"), "the text");
  EXPECT_EQ(Stat(dir / "twin").st_mode & 07777, 0600u);
  EXPECT_EQ(KvSafeCopyFile((dir / "missing").string(), doc.string()), ENOENT);
  EXPECT_EQ(Slurp(doc), "the text");
  EXPECT_EQ(Entries(), (std::set<std::string>{"doc", "linked", "twin"}));
}

}  // namespace
