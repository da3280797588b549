// A target the program may not replace by a new file (a second hard link,
// another owner's file, a file in a folder the user may not write) is written
// in place: every program that writes a target through the framework gives it
// the same bytes as a target of a new name, whole, with the same status.
#include <sys/stat.h>

#include <functional>

#include "prog_util.h"

namespace {

constexpr uid_t kNobody = 65534;

struct Prog {
  const char* name;
  const char* option;  // position 4
};
// The kit's output modules that write their target (toiff and towmf write only
// side files of new names) and the stream filters.
const Prog kWriters[] = {{"todca", ""},   {"tofr", ""},     {"tofr5", ""},    {"toil", ""},     {"toil5", ""},
                         {"toiw", ""},    {"tokv4", "d420"}, {"tomsw", ""},    {"towp", ""},     {"towp5", "50"},
                         {"towp6", "70"}, {"toww2", ""},    {"toww6", ""},    {"tocode", ""},   {"fromvif", ""},
                         {"cpagein", "437"}, {"cpageout", "437"}, {"fontswap", ""}};

KitRun runWriter(const Prog& p, const std::string& dir, uid_t as = uid_t(-1)) {
  std::vector<std::string> args = {"in.vif", "t.out", "0"};
  if (*p.option) args.push_back(p.option);
  return runKit(p.name, args, dir, {}, as);
}

TEST(InPlaceTargets, EveryWriterWritesTheBytesOfANewFile) {
  const std::string stream = readFile(progData("wp6text.vif"));
  const bool root = geteuid() == 0;
  struct Way {
    const char* what;
    bool needsRoot;
    uid_t as;
    std::function<void(const ScratchDir&)> prepare;
  } ways[] = {
      {"second hard link", false, uid_t(-1),
       [](const ScratchDir& d) {
         writeFile(d.file("t.out"), "old\n");
         ASSERT_EQ(link(d.file("t.out").c_str(), d.file("b.out").c_str()), 0);
       }},
      {"another owner's file", true, uid_t(-1),
       [](const ScratchDir& d) {
         writeFile(d.file("t.out"), "old\n");
         ASSERT_EQ(chown(d.file("t.out").c_str(), kNobody, kNobody), 0);
       }},
      {"folder the user may not write", true, kNobody,
       [](const ScratchDir& d) {
         writeFile(d.file("t.out"), "old\n");
         ASSERT_EQ(chown(d.file("t.out").c_str(), kNobody, kNobody), 0);
         ASSERT_EQ(chmod(d.path.c_str(), 0755), 0);
       }},
  };
  for (const Prog& p : kWriters) {
    SCOPED_TRACE(p.name);
    for (const Way& w : ways) {
      if (w.needsRoot && !root) continue;
      SCOPED_TRACE(w.what);
      // The writers that name the time may cross a second between the runs: the
      // pair is run again then.
      std::string fresh, placed;
      KitRun a{}, b{};
      for (int attempt = 0; attempt < 3 && (attempt == 0 || fresh != placed); ++attempt) {
        ScratchDir n, i;
        writeFile(n.file("in.vif"), stream);
        writeFile(i.file("in.vif"), stream);
        // The new name in a folder the same user may write.
        if (w.as != uid_t(-1)) chmod(n.path.c_str(), 0777);
        a = runWriter(p, n.path, w.as);
        w.prepare(i);
        b = runWriter(p, i.path, w.as);
        fresh = readFile(n.file("t.out"));
        placed = readFile(i.file("t.out"));
      }
      if (w.as != uid_t(-1) && std::string(p.name) == "tomsw") {
        // Its style sheet is a new file beside the target, which such a folder
        // refuses: the run fails and the target stays as it was.
        EXPECT_EQ(b.status, 3) << b.err;
        EXPECT_EQ(placed, "old\n");
        continue;
      }
      EXPECT_EQ(b.status, a.status) << b.err;
      ASSERT_FALSE(fresh.empty()) << a.err;
      EXPECT_EQ(placed.size(), fresh.size());
      EXPECT_TRUE(placed == fresh);
    }
  }
}

}  // namespace
