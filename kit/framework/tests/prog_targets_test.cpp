// What the kit's programs do to the file they are told to write: a device or a
// FIFO is written and stays what it was, a link stays a link, a file that exists
// is replaced only by a good run (and keeps its mode and group), a file the user
// may not write is refused, and nothing is left behind in the target's folder or
// in the temporary directory. Each row runs every program that writes a target
// through the framework: the output modules and the copy filters.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <functional>

#include "prog_util.h"

namespace {

constexpr uid_t kNobody = 65534;

struct Prog {
  const char* name;
  const char* option;  // position 4
};
const Prog kProgs[] = {{"tokv4", "d420"}, {"towp5", "50"},     {"towp6", "70"},     {"tocode", ""},
                       {"fromvif", "0"},  {"cpagein", "437"}, {"cpageout", "437"}, {"fontswap", ""}};

std::string stream() { return vifHead() + vifByte(0xD6, 0) + "Hellotarget\r"; }

// The output of a run: every program carries the text over (the writers also
// name the target and the time, so outputs of two runs differ).
bool wrote(const std::string& out) { return out.find("Hellotarget") != std::string::npos; }

struct Place {
  ScratchDir d;
  std::string tmp;
  Place() {
    tmp = d.file("tmp");
    std::filesystem::create_directory(tmp);
    writeFile(d.file("in.vif"), stream());
  }
  KitRun run(const Prog& p, const std::string& source, const std::string& target, uid_t as = uid_t(-1)) const {
    std::vector<std::string> args = {source, target, "1"};
    if (*p.option) args.push_back(p.option);
    return runKit(p.name, args, d.path, {"TMPDIR=" + tmp}, as);
  }
  // The files of the scratch folder, without the temporary directory.
  std::vector<std::string> files() const {
    std::vector<std::string> n = dirNames(d.path);
    std::erase(n, "tmp");
    return n;
  }
};

struct stat statOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

using Names = std::vector<std::string>;

TEST(Targets, EveryKindOfTargetForEveryProgram) {
  const bool root = geteuid() == 0;
  for (const Prog& p : kProgs) {
    SCOPED_TRACE(p.name);
    Place pl;
    // A good run onto a new name.
    KitRun r = pl.run(p, "in.vif", "new.out");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(wrote(readFile(pl.d.file("new.out"))));
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(statOf(pl.d.file("new.out")).st_mode & 07777, 0666 & ~mask);
    std::filesystem::remove(pl.d.file("new.out"));

    Place* at = nullptr;  // the row's own scratch folder
    struct Row {
      const char* what;
      bool needsRoot;
      std::function<void()> test;
    } rows[] = {
        {"character device", true,
         [&] {
           std::string dev = at->d.file("null");
           ASSERT_EQ(mknod(dev.c_str(), S_IFCHR | 0620, makedev(1, 3)), 0);
           chmod(dev.c_str(), 0620);
           EXPECT_EQ(at->run(p, "in.vif", dev).status, 0);
           struct stat st = statOf(dev);
           EXPECT_TRUE(S_ISCHR(st.st_mode));
           EXPECT_EQ(st.st_mode & 07777, 0620u);
           EXPECT_EQ(st.st_rdev, makedev(1, 3));
           EXPECT_EQ(at->files(), (Names{"in.vif", "null"}));
         }},
        {"FIFO with a reader", false,
         [&] {
           std::string fifo = at->d.file("fifo"), got = at->d.file("got");
           ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
           pid_t reader = readFifoInto(fifo, got);
           KitRun run = at->run(p, "in.vif", fifo);
           // A program that never opened the FIFO leaves the reader waiting: an
           // open of our own ends its wait.
           int unblock = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
           if (unblock >= 0) close(unblock);
           waitpid(reader, nullptr, 0);
           EXPECT_EQ(run.status, 0) << run.err;
           EXPECT_TRUE(wrote(readFile(got)));
           EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
         }},
        {"link to a file", false,
         [&] {
           writeFile(at->d.file("file.out"), "old");
           std::filesystem::create_symlink("file.out", at->d.file("link"));
           EXPECT_EQ(at->run(p, "in.vif", "link").status, 0);
           EXPECT_EQ(std::filesystem::read_symlink(at->d.file("link")), "file.out");
           EXPECT_TRUE(wrote(readFile(at->d.file("file.out"))));
           EXPECT_EQ(at->files(), (Names{"file.out", "in.vif", "link"}));
         }},
        {"dangling link", false,
         [&] {
           std::filesystem::create_symlink("made.out", at->d.file("dangling"));
           EXPECT_EQ(at->run(p, "in.vif", "dangling").status, 0);
           EXPECT_TRUE(std::filesystem::is_symlink(at->d.file("dangling")));
           EXPECT_TRUE(wrote(readFile(at->d.file("made.out"))));
         }},
        {"existing file keeps its mode and group", true,
         [&] {
           std::string old = at->d.file("old.out");
           writeFile(old, "old");
           ASSERT_EQ(chmod(old.c_str(), 0640), 0);
           ASSERT_EQ(chown(old.c_str(), uid_t(-1), gid_t(kNobody)), 0);
           EXPECT_EQ(at->run(p, "in.vif", "old.out").status, 0);
           EXPECT_TRUE(wrote(readFile(old)));
           struct stat st = statOf(old);
           EXPECT_EQ(st.st_mode & 07777, 0640u);
           EXPECT_EQ(st.st_gid, gid_t(kNobody));
           EXPECT_EQ(at->files(), (Names{"in.vif", "old.out"}));
         }},
        {"failing module keeps the old content", false,
         [&] {
           // A directory as the source: opened, then every read fails.
           std::filesystem::create_directory(at->d.file("src"));
           writeFile(at->d.file("old.out"), "old");
           EXPECT_NE(at->run(p, "src", "old.out").status, 0);
           EXPECT_EQ(readFile(at->d.file("old.out")), "old");
           EXPECT_EQ(at->files(), (Names{"in.vif", "old.out", "src"}));
         }},
        {"read-only file of an ordinary user", true,
         [&] {
           std::string ro = at->d.file("ro.out");
           writeFile(ro, "old");
           ASSERT_EQ(chmod(ro.c_str(), 0444), 0);
           for (const std::string& f : {at->d.path, at->tmp, ro, at->d.file("in.vif")})
             ASSERT_EQ(chown(f.c_str(), kNobody, gid_t(kNobody)), 0);
           KitRun run = at->run(p, "in.vif", "ro.out", kNobody);
           EXPECT_NE(run.status, 0);
           EXPECT_NE(run.err.find("Error trying to create target file."), std::string::npos) << run.err;
           EXPECT_EQ(readFile(ro), "old");
           EXPECT_EQ(statOf(ro).st_mode & 07777, 0444u);
           EXPECT_EQ(at->files(), (Names{"in.vif", "ro.out"}));
         }},
        {"file in a folder an ordinary user may not write", true,
         [&] {
           // The file is written in place: the folder takes no new file.
           std::string ro = at->d.file("ro"), kept = ro + "/keep.out";
           std::filesystem::create_directory(ro);
           writeFile(kept, "old");
           ASSERT_EQ(chmod(kept.c_str(), 0666), 0);
           for (const std::string& f : {at->d.path, at->tmp, ro, kept, at->d.file("in.vif")})
             ASSERT_EQ(chown(f.c_str(), kNobody, gid_t(kNobody)), 0);
           ASSERT_EQ(chmod(ro.c_str(), 0555), 0);
           KitRun run = at->run(p, "in.vif", "ro/keep.out", kNobody);
           EXPECT_EQ(run.status, 0) << run.err;
           EXPECT_TRUE(wrote(readFile(kept)));
           EXPECT_EQ(dirNames(ro), Names{"keep.out"});
           // A run that fails leaves it as it was.
           writeFile(kept, "old");
           std::filesystem::create_directory(at->d.file("src"));
           EXPECT_NE(at->run(p, "src", "ro/keep.out", kNobody).status, 0);
           EXPECT_EQ(readFile(kept), "old");
         }},
        {"second hard link and another owner's file", true,
         [&] {
           // Both are written in place: a rename would part the links, or
           // give the file to the user.
           writeFile(at->d.file("a.out"), "old");
           ASSERT_EQ(link(at->d.file("a.out").c_str(), at->d.file("b.out").c_str()), 0);
           EXPECT_EQ(at->run(p, "in.vif", "b.out").status, 0);
           EXPECT_TRUE(wrote(readFile(at->d.file("a.out"))));
           EXPECT_EQ(statOf(at->d.file("b.out")).st_nlink, 2u);
           std::string theirs = at->d.file("theirs.out");
           writeFile(theirs, "old");
           ASSERT_EQ(chmod(theirs.c_str(), 0666), 0);
           for (const std::string& f : {at->d.path, at->tmp, at->d.file("in.vif")})
             ASSERT_EQ(chown(f.c_str(), kNobody, gid_t(kNobody)), 0);
           KitRun run = at->run(p, "in.vif", "theirs.out", kNobody);
           EXPECT_EQ(run.status, 0) << run.err;
           EXPECT_TRUE(wrote(readFile(theirs)));
           EXPECT_EQ(statOf(theirs).st_uid, 0u);
         }},
        {"new name in a folder that takes none, or in none", true,
         [&] {
           std::string ro = at->d.file("ro");
           std::filesystem::create_directory(ro);
           for (const std::string& f : {at->d.path, at->tmp, ro, at->d.file("in.vif")})
             ASSERT_EQ(chown(f.c_str(), kNobody, gid_t(kNobody)), 0);
           ASSERT_EQ(chmod(ro.c_str(), 0555), 0);
           struct {
             const char* target;
             const char* reason;
           } cases[] = {{"ro/new.out", "Reason:Permission denied."}, {"nowhere/new.out", "Reason:No such file or directory."}};
           for (const auto& c : cases) {
             SCOPED_TRACE(c.target);
             KitRun run = at->run(p, "in.vif", c.target, kNobody);
             EXPECT_EQ(run.status, 3) << run.err;
             EXPECT_NE(run.err.find("Error trying to create target file.\n\tName:" + std::string(c.target) + ".\n\t" +
                                    c.reason),
                       std::string::npos)
                 << run.err;
           }
           EXPECT_EQ(dirNames(ro), Names{});
           EXPECT_EQ(at->files(), (Names{"in.vif", "ro"}));
         }},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      if (row.needsRoot && !root) continue;  // mknod, chown and a second user need root
      Place fresh;
      at = &fresh;
      row.test();
      EXPECT_EQ(dirNames(fresh.tmp), Names{});
    }
  }
}

// A target that cannot take the whole output: /dev/full, and a file past the size
// the run may write (the program started with a file-size limit). The run ends with the write error; the
// device stays a device, a new name gets no file and an existing file keeps its
// content, and no temporary file or block set aside is left. A pipe on standard
// output, named /dev/stdout, takes the whole output.
TEST(Targets, FullTargetsFailWithTheWriteErrorAndAPipeTakesAll) {
  std::string big = vifHead() + vifByte(0xD6, 0) + "Hellotarget\r";
  for (int i = 0; i < 3000; ++i) big += "a paragraph of words long enough that the output is far larger than the limit\r";
  auto limited = [](const Place& pl, const Prog& p, const std::string& target) {
    std::vector<std::string> args = {"-c", "ulimit -f 128 && exec \"$0\" \"$@\"", binDir() + "/" + p.name,
                                     "big.vif", target, "1"};
    if (*p.option) args.push_back(p.option);
    return runProgram("/bin/sh", args, pl.d.path, {"TMPDIR=" + pl.tmp});
  };
  for (const Prog& p : kProgs) {
    SCOPED_TRACE(p.name);
    Place pl;
    writeFile(pl.d.file("big.vif"), big);
    KitRun full = pl.run(p, "big.vif", "/dev/full");
    EXPECT_NE(full.status, 0);
    EXPECT_NE(full.err.find("problem while writing target file"), std::string::npos) << full.err;
    EXPECT_TRUE(S_ISCHR(statOf("/dev/full").st_mode));

    KitRun fresh = limited(pl, p, "new.out");
    EXPECT_NE(fresh.status, 0);
    EXPECT_NE(fresh.err.find("problem while writing target file"), std::string::npos) << fresh.err;
    writeFile(pl.d.file("old.out"), "old");
    KitRun old = limited(pl, p, "old.out");
    EXPECT_NE(old.status, 0);
    EXPECT_NE(old.err.find("problem while writing target file"), std::string::npos) << old.err;
    EXPECT_EQ(readFile(pl.d.file("old.out")), "old");
    EXPECT_EQ(pl.files(), (Names{"big.vif", "in.vif", "old.out"}));
    EXPECT_EQ(dirNames(pl.tmp), Names{});

    std::vector<std::string> args = {"-c", "\"$0\" \"$@\" | cat", binDir() + "/" + p.name, "big.vif", "/dev/stdout", "1"};
    if (*p.option) args.push_back(p.option);
    KitRun piped = runProgram("/bin/sh", args, pl.d.path, {"TMPDIR=" + pl.tmp});
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(wrote(piped.out));
    EXPECT_GT(piped.out.size(), 128u * 1024);
    EXPECT_EQ(pl.files(), (Names{"big.vif", "in.vif", "old.out"}));
  }
}

// With its messages on, a program writing its document to standard output (no
// target name, or /dev/stdout) puts none of them into it: they go to standard
// error, and the document begins and ends as a named target's does.
TEST(Targets, ADocumentOnStandardOutputTakesNoMessages) {
  for (const Prog& p : kProgs) {
    SCOPED_TRACE(p.name);
    Place pl;
    KitRun named = pl.run(p, "in.vif", "named.out");
    ASSERT_EQ(named.status, 0) << named.err;
    const std::string want = readFile(pl.d.file("named.out"));
    ASSERT_TRUE(wrote(want));
    ASSERT_GT(want.size(), 8u);
    for (const char* target : {"", "/dev/stdout"}) {
      SCOPED_TRACE(target);
      KitRun r = pl.run(p, "in.vif", target);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(wrote(r.out));
      EXPECT_EQ(r.out.find("Translating"), std::string::npos);
      EXPECT_EQ(r.out.find("finished."), std::string::npos);
      EXPECT_EQ(r.out.substr(0, 8), want.substr(0, 8));
      EXPECT_EQ(r.out.substr(r.out.size() - 8), want.substr(want.size() - 8));
      EXPECT_NE(r.err.find("Translating from in.vif to"), std::string::npos) << r.err;
    }
  }
}

// A run that writes nothing leaves an existing target as it was and makes no file
// for a new name (the skeleton's program copying an empty source).
TEST(Targets, EmptyResultCreatesAndReplacesNothing) {
  Place pl;
  writeFile(pl.d.file("empty"), "");
  writeFile(pl.d.file("old.out"), "old");
  for (const char* target : {"old.out", "new.out"}) {
    SCOPED_TRACE(target);
    KitRun r = runProgram(std::string(KV_BIN_DIR) + "/kit_testprog", {"empty", target, "0"}, pl.d.path,
                          {"TMPDIR=" + pl.tmp, "KIT_ACTION=copy"});
    EXPECT_EQ(r.status, 0) << r.err;
  }
  EXPECT_EQ(readFile(pl.d.file("old.out")), "old");
  EXPECT_EQ(pl.files(), (Names{"empty", "in.vif", "old.out"}));
  EXPECT_EQ(dirNames(pl.tmp), Names{});
}

// The driver hands its target to the output module as it is: a device stays a
// device, and the chain leaves nothing in the target's folder or in TMPDIR.
TEST(Targets, DriverChainOntoADevice) {
  if (geteuid() != 0) GTEST_SKIP() << "mknod needs root";
  Place pl;
  KitChain chain({"fromvif", "tokv4", "towp5", "towp6"});
  std::string dev = pl.d.file("null");
  ASSERT_EQ(mknod(dev.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  for (const char* out : {"tokv4", "towp5", "towp6"}) {
    SCOPED_TRACE(out);
    KitRun r = runKit("convdriver", {"-p", chain.mods, "-im", "fromvif", "-om", out, "-o", dev, "in.vif"}, pl.d.path,
                      {"TMPDIR=" + pl.tmp});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(S_ISCHR(statOf(dev).st_mode));
    EXPECT_EQ(pl.files(), (Names{"in.vif", "null"}));
    EXPECT_EQ(dirNames(pl.tmp), Names{});
  }
}

}  // namespace
