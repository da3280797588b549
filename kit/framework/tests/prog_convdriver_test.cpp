// The converter driver run as a program over real modules (the kit's programs,
// and small shell scripts standing in for modules that fail in given ways): the
// chain and its listing, target names, command-line messages, error reports,
// response files, the error lock, the modules' environment and the clean-up.
#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <thread>

#include "prog_util.h"
#include "vif.h"

namespace {

// A working directory with a module directory holding the kit's programs; scripts
// may be added as further modules.
struct DriverDir {
  ScratchDir d;
  std::string mods, tmp;  // tmp: the TMPDIR of the runs
  DriverDir() {
    mods = d.file("mods");
    tmp = d.file("tmp");
    std::filesystem::create_directory(mods);
    std::filesystem::create_directory(tmp);
    for (const char* p : {"fromvif", "tocode", "cpagein", "cpageout", "fontswap"})
      std::filesystem::create_symlink(binDir() + "/" + p, mods + "/" + p);
  }
  void script(const std::string& name, const std::string& body) const {
    std::string path = mods + "/" + name;
    writeFile(path, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0755);
  }
  std::string file(const std::string& name) const { return d.file(name); }
  KitRun drive(std::vector<std::string> args, std::vector<std::string> env = {}) const {
    args.insert(args.begin(), {"-p", mods});
    env.insert(env.begin(), "TMPDIR=" + tmp);
    return runKit("convdriver", args, d.path, env);
  }
  // The files of the working directory, without the module and temporary directories.
  std::vector<std::string> files() const {
    std::vector<std::string> n = dirNames(d.path);
    std::erase(n, "mods");
    std::erase(n, "tmp");
    return n;
  }
  // What the runs left in the temporary directory.
  std::vector<std::string> temps() const { return dirNames(tmp); }
};

// The listing of a fixture as tocode writes it for `target`.
std::string listingOf(const std::string& fixture, const std::string& target) {
  std::string expected = readFile(progData(fixture + ".txt"));
  return "{Bramble Verdane Code File: " + target + "}" + expected.substr(expected.find('\n'));
}

// What follows the first line (the header with the date) of a message.
std::string afterHeader(const std::string& err) { return err.substr(std::min(err.size(), err.find('\n') + 1)); }

TEST(Driver, RunsFromVifThenTocode) {
  DriverDir dd;
  std::filesystem::copy_file(progData("examples.vif"), dd.file("a.vif"));
  KitRun r = dd.drive({"-im", "fromvif", "-om", "tocode", "a.vif"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(readFile(dd.file("a.vif.doc")), listingOf("examples", dd.file("a.vif.doc")));
  EXPECT_EQ(dd.files(), (std::vector<std::string>{"a.vif", "a.vif.doc"}));  // no temporary file left
  EXPECT_EQ(dd.temps(), std::vector<std::string>{});
}

TEST(Driver, NamesTargetsAfterTheSwitches) {
  struct Case {
    std::vector<std::string> args;
    std::string source, target;
  };
  const Case cases[] = {
      {{}, "a.wp", "a.wp.doc"},
      {{"-op", "out", "-os", "txt"}, "in/a.wp", "out/a.wp.txt"},
      {{"-op", "out"}, "a.wp", "out/a.wp"},
      {{"-os", ".lst"}, "a.wp", "a.wp.lst"},
      {{"-o", "a.wp"}, "a.wp", "a.wp.doc"},  // the source is never overwritten
      {{"-o./b.txt"}, "a.wp", "b.txt"},
      {{"-o", "sub/../c.txt"}, "a.wp", "c.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    DriverDir dd;
    std::filesystem::create_directories(dd.file("in"));
    std::filesystem::create_directories(dd.file("out"));
    writeFile(dd.file(c.source), vifHead());
    std::vector<std::string> args = {"-im", "fromvif", "-om", "tocode"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(c.source);
    EXPECT_EQ(dd.drive(args).status, 0);
    EXPECT_NE(readFile(dd.file(c.target)).find("{IPROGNUM = #5: VolksWriter}"), std::string::npos);
    EXPECT_EQ(readFile(dd.file(c.source)), vifHead());
  }
  // -o names the next source's target only.
  DriverDir dd;
  writeFile(dd.file("a.wp"), vifHead());
  writeFile(dd.file("b.wp"), vifHead());
  EXPECT_EQ(dd.drive({"-im", "fromvif", "-om", "tocode", "-o", "x.txt", "a.wp", "b.wp"}).status, 0);
  EXPECT_EQ(dd.files(), (std::vector<std::string>{"a.wp", "b.wp", "b.wp.doc", "x.txt"}));
}

TEST(Driver, CommandLineMessages) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, ""},
      {{"-oc", "852"}, "  code page \"852\" is invalid, 437 used.\n"},
      {{"-ic"}, "  code page \"1\" is invalid, 437 used.\n"},
      {{"-om", "tofr", "-ov", "9"}, "  unknown version \"9\" used anyway.\n"},
      {{"-om", "tofr", "-OV", "2.0"}, ""},
      {{"-im", "tocode"}, "  \"tocode\" is not an in-module, ignored.\n"},
      {{"-om", "fromvif"}, "  \"fromvif\" is not an out-module, ignored.\n"},
      {{"-im", "fromzz"}, "  unknown in-module \"fromzz\" used anyway.\n"},
      {{"-omtozz"}, "  unknown out-module \"tozz\" used anyway.\n"},
      {{"-zz"}, "  switch \"-zz\" is unknown\n"},
      {{"-zz", "foo", "-x", "0"}, "  switch \"-zz foo\" is unknown\n"},
      {{"-om"}, "  switch \"-om\" is missing its argument\n"},
      {{"-im", "../bin/sh"}, "  module name \"../bin/sh\" refused.\n"},
      {{"-om", "/bin/sh"}, "  module name \"/bin/sh\" refused.\n"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    DriverDir dd;
    KitRun r = dd.drive(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.rfind("convdriver: error in command line on ", 0), 0u) << r.err;
    EXPECT_EQ(afterHeader(r.err), message + "  no files processed.\n");
  }
  DriverDir dd;
  KitRun v = dd.drive({"-v", "a.wp"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "Verdane version is 3.5.09.01.99.\n");
}

TEST(Driver, FailingModuleEndsTheRunWithItsError) {
  DriverDir dd;
  writeFile(dd.file("bad.wp"), "not a stream");
  KitRun r = dd.drive({"-im", "fromvif", "-om", "tocode", "bad.wp"});
  EXPECT_EQ(r.status, VD_ERR_TYPE);
  EXPECT_EQ(r.err.rfind("convdriver: error while translating on ", 0), 0u) << r.err;
  EXPECT_EQ(afterHeader(r.err), "  from " + dd.file("bad.wp") + "\n  to " + dd.file("bad.wp.doc") +
                                    "\n  program \"fromvif\" terminated with error 8,\n"
                                    "  source file type is not as specified; try a different type.\n"
                                    "  Child pathname was " + dd.mods + "/fromvif.\n");
  EXPECT_EQ(dd.files(), std::vector<std::string>{"bad.wp"});
}

// A target folder that takes no new file: an existing target there is written in
// place; a new one, or one in a folder that is not there, is refused with the
// module's error 3, the name and the reason, where its report found no folder.
TEST(Driver, TargetFolderThatTakesNoNewFile) {
  if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
  DriverDir dd;
  std::filesystem::copy_file(progData("examples.vif"), dd.file("a.vif"));
  const std::string out = dd.file("out");
  std::filesystem::create_directory(out);
  writeFile(out + "/keep.doc", "old");
  chmod((out + "/keep.doc").c_str(), 0666);
  for (const std::string& f : {dd.d.path, dd.tmp, out, out + "/keep.doc", dd.file("a.vif")})
    ASSERT_EQ(chown(f.c_str(), 65534, 65534), 0);
  chmod(out.c_str(), 0555);
  auto drive = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"-p", dd.mods, "-im", "fromvif", "-om", "tocode"});
    return runKit("convdriver", args, dd.d.path, {"TMPDIR=" + dd.tmp}, 65534);
  };
  KitRun kept = drive({"-o", "out/keep.doc", "a.vif"});
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(readFile(out + "/keep.doc"), listingOf("examples", dd.file("out/keep.doc")));
  struct {
    const char* dir;
    const char* reason;
  } cases[] = {{"out", "Permission denied"}, {"nowhere", "No such file or directory"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    KitRun r = drive({"-op", c.dir, "a.vif"});
    EXPECT_EQ(r.status, VD_ERR_OPEN_DST);
    EXPECT_NE(r.err.find(" program \"tocode\" terminated with error 3.\nError trying to create target file.\n   Name:" +
                         dd.file(c.dir) + "/a.vif.\n   Reason:" + c.reason + ".\n"),
              std::string::npos)
        << r.err;
  }
  EXPECT_EQ(dirNames(out), std::vector<std::string>{"keep.doc"});
  EXPECT_EQ(dd.files(), (std::vector<std::string>{"a.vif", "out"}));
  EXPECT_EQ(dd.temps(), std::vector<std::string>{});
}

// A target named as another source file of the run, converted before or after it,
// gets the suffix as a target named as its own source does: no source is
// replaced, where the first conversion wrote over the second's source.
TEST(Driver, NoTargetTakesTheNameOfASourceOfTheRun) {
  DriverDir dd;
  for (const char* name : {"a.vif", "b.vif"}) std::filesystem::copy_file(progData("examples.vif"), dd.file(name));
  const std::string source = readFile(dd.file("a.vif"));
  for (const auto& args : {std::vector<std::string>{"-im", "fromvif", "-om", "tocode", "-o", "b.vif", "a.vif", "b.vif"},
                           std::vector<std::string>{"-im", "fromvif", "-om", "tocode", "a.vif", "-o", "a.vif", "b.vif"}}) {
    KitRun r = dd.drive(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dd.file("a.vif")), source);
    EXPECT_EQ(readFile(dd.file("b.vif")), source);
  }
  EXPECT_EQ(readFile(dd.file("b.vif.doc")), listingOf("examples", dd.file("b.vif.doc")));
  EXPECT_EQ(readFile(dd.file("a.vif.doc")), listingOf("examples", dd.file("a.vif.doc")));
}

// A file of the driver's own that it cannot make (its folder in the temporary
// directory) is named with the system's reason, where the report named only the
// target, which was never tried.
TEST(Driver, ItsOwnFolderThatCannotBeMadeIsNamed) {
  DriverDir dd;
  std::filesystem::copy_file(progData("examples.vif"), dd.file("a.vif"));
  const std::string nowhere = dd.file("nowhere");
  KitRun r = runKit("convdriver", {"-p", dd.mods, "-im", "fromvif", "-om", "tocode", "a.vif"}, dd.d.path,
                    {"TMPDIR=" + nowhere});
  EXPECT_EQ(r.status, VD_ERR_OPEN_DST);
  EXPECT_NE(r.err.find("  target file could not be opened for writing.\n  " + nowhere + ": No such file or directory.\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(dd.files(), std::vector<std::string>{"a.vif"});
}

// A module that is not among the modules is named; without -im the input module
// is the default one, which the message names with the switch.
TEST(Driver, AModuleThatIsNotThereIsNamed) {
  DriverDir dd;
  std::filesystem::copy_file(progData("examples.vif"), dd.file("a.vif"));
  KitRun r = dd.drive({"-om", "tocode", "a.vif"});
  EXPECT_EQ(r.status, VD_ERR_EXEC);
  EXPECT_NE(r.err.find("  The module \"fromascii\" is not there: it is the input module when none is given; give "
                       "the source's with -im.\n"),
            std::string::npos)
      << r.err;
  r = dd.drive({"-im", "fromvif", "-om", "tozz", "a.vif"});
  EXPECT_EQ(r.status, VD_ERR_EXEC);
  EXPECT_NE(r.err.find("  The module \"tozz\" is not there.\n"), std::string::npos) << r.err;
  EXPECT_EQ(dd.files(), std::vector<std::string>{"a.vif"});
}

// Modules that end in the ways a module can: their code and text reach the caller.
TEST(Driver, ModuleEndingsAndReports) {
  const std::string copy = "cp \"$1\" \"$2\"";
  const std::string report = "m=\"$(dirname \"$1\")/vdErrMsg.333\"; ";
  struct Case {
    const char* what;
    std::string body;
    int status;
    std::string fragment;
    bool target;
  };
  const Case cases[] = {
      {"report with a code", report + "printf '5\\nthe reason why' > \"$m\"; exit 24", 5,
       " program \"fromzz\" terminated with error 5.\nthe reason why\n", false},
      {"report only", report + "printf '0\\nnote this' > \"$m\"; " + copy + "; exit 24", 0,
       "REPORT from program \"fromzz\":\n\nnote this\n", true},
      {"status 24 without its file", "exit 24", 24,
       "  program \"fromzz\" terminated with error 24,\n Unknown: Error File incomplete or not found\n", false},
      {"killed by a signal", "kill -TERM $$", 18,
       "  program \"fromzz\" terminated with error 18, signal 15.\n"
       "  child terminated by signal without dumping core.\n",
       false},
      {"asks for the Word 6 reader", "exit 28", 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DriverDir dd;
    dd.script("fromzz", c.body);
    dd.script("fromww6", copy);
    std::filesystem::copy_file(progData("examples.vif"), dd.file("a.vif"));
    KitRun r = dd.drive({"-im", "fromzz", "-om", "tocode", "a.vif"});
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
    if (!c.fragment.empty()) {
      EXPECT_NE(r.err.find("  Child pathname was " + dd.mods + "/fromzz.\n"), std::string::npos);
    }
    EXPECT_EQ(std::filesystem::exists(dd.file("a.vif.doc")), c.target);
    EXPECT_FALSE(std::filesystem::exists(dd.file("vdErrMsg.333")));
    EXPECT_EQ(dd.files().size(), c.target ? 2u : 1u);
    EXPECT_EQ(dd.temps(), std::vector<std::string>{});
  }
  DriverDir dd;
  std::filesystem::copy_file(progData("examples.vif"), dd.file("a.vif"));
  KitRun r = dd.drive({"-im", "fromvif", "-om", "toslate", "a.vif"});  // in the table, not delivered
  EXPECT_EQ(r.status, VD_ERR_EXEC);
  EXPECT_NE(r.err.find("  exec of child failed, insufficient memory or program not found.\n"), std::string::npos);
}

TEST(Driver, CodePageFiltersJoinTheChainOfDosModules) {
  DriverDir dd;
  dd.script("fromwp", "cp \"$1\" \"$2\"");
  dd.script("towp", "cp \"$1\" \"$2\"");
  writeFile(dd.file("a.wp"), vifHead() + "\xE0");
  ASSERT_EQ(dd.drive({"-im", "fromwp", "-om", "tocode", "a.wp"}).status, 0);
  EXPECT_NE(readFile(dd.file("a.wp.doc")).find("{SPECIALC = \"alpha\"}"), std::string::npos);
  ASSERT_EQ(dd.drive({"-im", "fromwp", "-ic", "850", "-om", "tocode", "a.wp"}).status, 0);
  EXPECT_NE(readFile(dd.file("a.wp.doc")).find("{SPECIALC = \"Oacute\"}"), std::string::npos);
  writeFile(dd.file("e.vif"), vifHead() + vifString(SPECIALC, "eacute"));
  ASSERT_EQ(dd.drive({"-im", "fromvif", "-om", "towp", "e.vif"}).status, 0);
  EXPECT_EQ(readFile(dd.file("e.vif.doc")), vifHead() + "\x82");
}

TEST(Driver, ResponseFileGivesEachModuleACommandFile) {
  DriverDir dd;
  // The module notes how it was started and what its command file held.
  dd.script("fromzz",
            "log=\"$(dirname \"$0\")/../args.log\"; echo \"$# $1\" > \"$log\"; f=\"${1#@}\"; cat \"$f\" >> \"$log\"; "
            "cp \"$(sed -n 1p \"$f\")\" \"$(sed -n 2p \"$f\")\"");
  std::filesystem::copy_file(progData("examples.vif"), dd.file("a.vif"));
  writeFile(dd.file("resp"), "-p\n  " + dd.mods + "  \n\n-im\nfromzz\n-om\ntocode\na.vif\n");
  KitRun r = runKit("convdriver", {"@resp"}, dd.d.path, {"TMPDIR=" + dd.tmp});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(dd.file("a.vif.doc")), listingOf("examples", dd.file("a.vif.doc")));
  std::string log = readFile(dd.file("args.log"));
  std::string cmd = log.substr(3, log.find('\n') - 3);
  // The command file lies in the conversion's own directory in TMPDIR.
  std::string own = cmd.substr(0, cmd.rfind('/'));
  EXPECT_EQ(own.substr(0, dd.tmp.size() + 4), dd.tmp + "/vdf");
  EXPECT_EQ(log.substr(0, 3), "1 @");
  EXPECT_EQ(cmd.substr(own.size(), 6), "/vdtmp");
  EXPECT_EQ(cmd.substr(cmd.size() - 4), ".cmd");
  std::string rest = log.substr(log.find('\n') + 1);
  EXPECT_EQ(rest.substr(0, rest.find('\n')), dd.file("a.vif"));
  // Display 0, the option "1" (an unknown module is of family 0, tocode of 6), the
  // reserved position, the temporary directory.
  EXPECT_NE(rest.find("\n0\n1\n0\n" + own + "\n"), std::string::npos) << rest;
  EXPECT_FALSE(std::filesystem::exists(cmd));
  EXPECT_EQ(dd.files(), (std::vector<std::string>{"a.vif", "a.vif.doc", "args.log", "resp"}));
  EXPECT_EQ(dd.temps(), std::vector<std::string>{});
}

TEST(Driver, ErrorLockReportsIntoTheLockFile) {
  DriverDir dd;
  writeFile(dd.file("bad.wp"), "not a stream");
  KitRun r = dd.drive({"-l", "-im", "fromvif", "-om", "tocode", "bad.wp"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::string lock = readFile(dd.file("Verdane.Error"));
  EXPECT_NE(lock.find("Verdane Error: output module " + dd.mods + "/fromvif,\n"), std::string::npos) << lock;
  EXPECT_NE(lock.find("  (8) source file type is not as specified; try a different type.\n"), std::string::npos);
  EXPECT_EQ(dd.files(), (std::vector<std::string>{"Verdane.Error", "bad.wp"}));
  // While the lock file is there nothing is converted, and the run still ends with 0.
  std::filesystem::copy_file(progData("examples.vif"), dd.file("a.vif"));
  EXPECT_EQ(dd.drive({"-l", "-im", "fromvif", "-om", "tocode", "a.vif"}).status, 0);
  EXPECT_FALSE(std::filesystem::exists(dd.file("a.vif.doc")));
  EXPECT_EQ(readFile(dd.file("Verdane.Error")), lock);
}

TEST(Driver, ModulesSeeOnlyTheModuleDirectoryAddedToTheLibraryPath) {
  const std::pair<std::string, std::string> cases[] = {
      {"LD_LIBRARY_PATH", ""}, {"LD_LIBRARY_PATH=", ""}, {"LD_LIBRARY_PATH=/opt/lib", ":/opt/lib"}};
  for (const auto& [env, after] : cases) {
    SCOPED_TRACE(env);
    DriverDir dd;
    dd.script("fromzz", "echo \"$LD_LIBRARY_PATH\" > \"$(dirname \"$0\")/../ld.log\"; cp \"$1\" \"$2\"");
    std::filesystem::copy_file(progData("examples.vif"), dd.file("a.vif"));
    // Without -om the output module is VDOUTMOD's.
    EXPECT_EQ(dd.drive({"-im", "fromzz", "a.vif"}, {env, "VDOUTMOD=tocode"}).status, 0);
    EXPECT_EQ(readFile(dd.file("ld.log")), dd.mods + after + "\n");
    EXPECT_EQ(readFile(dd.file("a.vif.doc")), listingOf("examples", dd.file("a.vif.doc")));
  }
}

TEST(Driver, RemovesOnlyTheSideFilesOfItsOwnRun) {
  DriverDir dd;
  dd.script("fromil", "cp \"$1\" \"$2\"; echo x > \"$6/vdimage.1\"; echo x > \"$6/vdimage.2\"");
  dd.script("tofr", "cp \"$1\" \"$2\"");
  writeFile(dd.file("vdimage.7"), "someone else's");
  writeFile(dd.file("vdimage.notes"), "someone else's");
  writeFile(dd.file("a.il"), vifHead());
  EXPECT_EQ(dd.drive({"-im", "fromil", "-om", "tofr", "a.il"}).status, 0);
  EXPECT_EQ(dd.files(), (std::vector<std::string>{"a.il", "a.il.doc", "vdimage.7", "vdimage.notes"}));
  EXPECT_EQ(dd.temps(), std::vector<std::string>{});
}

TEST(Driver, FontFilterInTheChain) {
  DriverDir dd;
  writeFile(dd.file("a.vif"), vifHead() + vifString(FONTNAME, "Times") + "ab");
  KitRun r = dd.drive({"-ff", dd.file("none.map"), "-im", "fromvif", "-om", "tocode", "a.vif"});
  EXPECT_EQ(r.status, VD_ERR_FONTTABLE);
  EXPECT_NE(r.err.find("  program \"fontswap\" terminated with error 21,\n"
                       "  error in Font Conversion Table, fonts unchanged.\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(readFile(dd.file("a.vif.doc")).find("{FONTNAME = \"Times\"}"), std::string::npos);
  EXPECT_EQ(dd.drive({"-fd", "-im", "fromvif", "-om", "tocode", "a.vif"}).status, 0);
  EXPECT_NE(readFile(dd.file("a.vif.doc")).find("{FONTNAME = \"Times\"}\n[FONT Times]ab\n"), std::string::npos);
}

TEST(Driver, TerminationStopsTheModuleAndCleansUp) {
  DriverDir dd;
  dd.script("fromzz", "touch \"$6/mine\" \"$(dirname \"$0\")/../started\"; exec sleep 30");
  writeFile(dd.file("a.vif"), vifHead());
  std::string driver = binDir() + "/convdriver";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dd.d.path.c_str()) != 0) _exit(127);
    setenv("TMPDIR", dd.tmp.c_str(), 1);
    execl(driver.c_str(), driver.c_str(), "-p", dd.mods.c_str(), "-im", "fromzz", "-om", "tocode", "a.vif",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 500 && !std::filesystem::exists(dd.file("started")); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(std::filesystem::exists(dd.file("started")));
  auto t0 = std::chrono::steady_clock::now();
  kill(pid, SIGTERM);
  int st = 0;
  waitpid(pid, &st, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  EXPECT_EQ(dd.files(), (std::vector<std::string>{"a.vif", "started"}));
  EXPECT_EQ(dd.temps(), std::vector<std::string>{});
}

}  // namespace
