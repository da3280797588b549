// The kvhost program on real files: writing a data file and reading it back through
// the built-ins, failed writes that must leave the old file whole (run as an ordinary
// user, so that permissions count), and the program's error reports.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "hostfiles.h"
#include "kvdatatext.h"
#include "stg.h"

namespace fs = std::filesystem;

namespace {

// What a finished run left: its exit status, or -1 if it did not exit by itself, and all it wrote
// to both outputs.
struct Outcome {
  int status;
  std::string out, err;
};

// Keeps two directories. dir_ holds the files the program works on, and its permissions are part
// of the tests; io_ holds arguments and captured output, so these do not disturb the count made by
// Files.
class KvhostProgram : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kvhostXXXXXX";
    dir_ = mkdtemp(tmpl);
    // mkdtemp makes the directory for its owner alone, while the program may run as another user
    // who must create files in it.
    chmod(dir_.c_str(), 0777);
    // Placed beside dir_ and not inside it.
    io_ = dir_ + ".io";
    fs::create_directory(io_);
  }
  void TearDown() override {
    // A test may leave the directory read-only, and its files could then not be removed by an
    // ordinary owner.
    chmod(dir_.c_str(), 0700);
    fs::remove_all(dir_);
    fs::remove_all(io_);
  }

  // Writes a value as a data file readable by everyone.
  std::string ArgFile(const char* name, KelData value) {
    char* text;
    int length;
    KelWriteDataToBuf(value, &text, &length);
    std::string path = io_ + "/" + name;
    std::ofstream(path) << std::string(text, size_t(length));
    // Destroys the buffer that text points into, so the file has to be written first.
    KelDestroyDataBuf();
    KvFreeData(value);
    // The program may run as another user, who needs to pass through the directory and read the
    // file but not to write there.
    chmod(io_.c_str(), 0755);
    chmod(path.c_str(), 0644);
    return path;
  }

  // Runs kvhost with the arguments, as an ordinary user when the test runs as root,
  // optionally with a limit on the size of files it writes and settings ("NAME=value")
  // added to its environment.
  Outcome Kvhost(std::vector<std::string> args, rlim_t fileSizeLimit = RLIM_INFINITY,
                 std::vector<std::string> env = {}) {
    std::string program = std::string(KV_BIN_DIR) + "/kvhost";
    std::string outPath = io_ + "/stdout", errPath = io_ + "/stderr";
    std::vector<char*> argv{program.data()};
    // The pointers lead into args, a by-value parameter that stays unchanged up to execv.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      // Opened before the user is changed, because io_ cannot be written by the ordinary user. The
      // open descriptors keep working after that.
      int out = open(outPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0666);
      int err = open(errPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0666);
      dup2(out, 1);
      dup2(err, 2);
      if (fileSizeLimit != RLIM_INFINITY) {
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        rlimit limit{fileSizeLimit, fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      // The group goes first: once the user is no longer root, the group could not be changed.
      // Status 99 tells a failure here from 98, a program that could not be started.
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
      for (std::string& e : env) putenv(e.data());
      execv(program.c_str(), argv.data());
      // Reached only when execv fails. _exit leaves without running the test program's own exit
      // handlers in the child.
      _exit(98);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(outPath), ReadAll(errPath)};
  }

  size_t Files() const { return size_t(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())); }

  std::string dir_, io_;
};

// Six elements of different kinds, with a newline and a backslash in one text and 61 binary bytes.
// A new value is built on each call because ArgFile frees the one it is given.
KelData SampleValue() {
  return Arr({KvMakeIntData(1), Str("a"), KV_NULL, KvMakeFloatData(2.5), Str("line\nbreak \\"),
              KvMakeBinaryData(61, "0123456789012345678901234567890123456789012345678901234567890")});
}

TEST_F(KvhostProgram, WritesAndReadsBackADataFile) {
  std::string target = dir_ + "/saved.kd";
  KelData options = Arr({Arr({Str("made by a test")}), KvMakeIntData(2), KvMakeIntData(1),
                         Arr({KvMakeIntData(1), KvMakeIntData(500), KvMakeIntData(210)})});
  Outcome write = Kvhost({"call", "KelbWriteDataFile",
                      ArgFile("write.kd", Arr({Str(target), SampleValue(), options}))});
  ASSERT_EQ(write.status, 0) << write.err;
  // A dash is the written form of a null result.
  EXPECT_EQ(write.out, "-\n");
  std::string items = ReadAll(target);
  // The note from the options becomes the ** line after the header, and @6 is the number of
  // elements in the sample.
  EXPECT_EQ(items.rfind("*BEGIN KELARRAY VERSION=500/320 ENCODING=7BIT\n** made by a test\n@6\n", 0), 0u)
      << items;
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, mode_t(0664));

  Outcome read = Kvhost({"call", "KelbReadDataFile", ArgFile("read.kd", Arr({Str(target)}))});
  ASSERT_EQ(read.status, 0) << read.err;
  KelData sample = SampleValue();
  char* text;
  int length;
  KelWriteDataToBuf(sample, &text, &length);
  // The program must print exactly what the writer linked into this test makes of an equal value.
  EXPECT_EQ(read.out, std::string(text, size_t(length)));
  KelDestroyDataBuf();
  KvFreeData(sample);
}

TEST_F(KvhostProgram, FailedWritesLeaveTheOldFileWhole) {
  struct Case {
    const char* what;
    // Modes given to the directory and the old file before the run.
    mode_t dirMode, fileMode;
    rlim_t sizeLimit;
    int code;
  } cases[] = {
      {"read-only target", 0777, 0444, RLIM_INFINITY, SuiteCode(EACCES)},
      {"disk limit reached", 0777, 0666, 100, 10252 + EFBIG},
  };
  const std::string old = "*BEGIN KELARRAY VERSION=500/320 ENCODING=7BIT\n#1\n*END KELARRAY\n";
  for (const Case& c : cases) {
    std::string target = dir_ + "/keep.kd";
    chmod(dir_.c_str(), 0777);
    // The file of the round before may be read-only and could then not be opened for writing
    // again.
    fs::remove(target);
    std::ofstream(target) << old;
    // Set only after the old content is written, since 0444 would stop an ordinary user from
    // writing it.
    chmod(target.c_str(), c.fileMode);
    chmod(dir_.c_str(), c.dirMode);
    KelData big = KvMakeBinaryData(6000, nullptr);
    Outcome r = Kvhost({"call", "KelbWriteDataFile", ArgFile("args.kd", Arr({Str(target), big}))}, c.sizeLimit);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    // Compares only the part before the first colon, the word "error" and the number.
    EXPECT_EQ(r.err.substr(0, r.err.find(':')), "error " + std::to_string(c.code)) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(target), std::string::npos) << r.err;
    EXPECT_EQ(ReadAll(target), old) << c.what;
    EXPECT_EQ(Files(), 1u) << c.what;  // no temporary file left
  }
}

// Opening the file for writing succeeds there, so the save writes it in place.
TEST_F(KvhostProgram, AWritableFileInAReadOnlyDirectoryIsWrittenInPlace) {
  std::string target = dir_ + "/keep.kd";
  std::ofstream(target) << "*BEGIN KELARRAY VERSION=500/320 ENCODING=7BIT\n#1\n*END KELARRAY\n";
  chmod(target.c_str(), 0666);
  // With this mode the program can create no new file beside the target.
  chmod(dir_.c_str(), 0555);
  struct stat before, after;
  ASSERT_EQ(stat(target.c_str(), &before), 0);
  Outcome r = Kvhost({"call", "KelbWriteDataFile", ArgFile("args.kd", Arr({Str(target), KvMakeIntData(2)}))});
  EXPECT_EQ(r.status, 0) << r.err;
  // No options were passed, and the file then holds the bare value without header or end line.
  EXPECT_EQ(ReadAll(target), "#2\n");
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  // The same inode shows that the existing file was overwritten and not replaced by another.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(Files(), 1u);
}

TEST_F(KvhostProgram, ReportsMacroErrorsAndBadUse) {
  Outcome notArray = Kvhost({"call", "KelbArraySize", ArgFile("a.kd", Arr({Str("x")}))});
  EXPECT_EQ(notArray.status, 1);
  EXPECT_EQ(notArray.err.substr(0, 11), "error 4116:");

  std::string bad = io_ + "/bad.kd";
  // Announces three elements and gives one.
  std::ofstream(bad) << "@3\n#1\n";
  chmod(bad.c_str(), 0644);
  Outcome malformed = Kvhost({"call", "KelbIsNull", bad});
  EXPECT_EQ(malformed.status, 1);
  EXPECT_EQ(malformed.err, "error 4135: Not Kel data: " + bad + "\n");

  Outcome noArgs = Kvhost({"call", "KelbIsNull"});
  EXPECT_EQ(noArgs.status, 0);
  EXPECT_EQ(noArgs.out, "#-1\n");

  // Status 2 stands for a wrong command line or an unknown name, while an error raised by a
  // built-in gives 1.
  EXPECT_EQ(Kvhost({"call", "NoSuchBuiltin"}).status, 2);
  EXPECT_EQ(Kvhost({"run"}).status, 2);
}

TEST_F(KvhostProgram, RunsAFilterWithItsCallbackTable) {
  std::string in = dir_ + "/in.txt", out = dir_ + "/out.txt";
  std::ofstream(in) << "plain bytes";
  Outcome o = Kvhost({"filter", "-fs", "1", "-lang", "3", "-langdir", "/lang/dir", "-font", "Helv=Arial", "-obj",
                      "2", "-formula", "0", KV_FAKE_FILTER, in, out});
  EXPECT_EQ(0, o.status) << o.err;
  EXPECT_EQ("fake filter " + in + "\nReading bytes read 128\nfont Helv -> Arial\n"
            "fs 1 lang 3 obj 2 formula 0 langdir /lang/dir\nnarrow -1\nslides 0 widened 3 233\n",
            o.out);
  EXPECT_EQ(in + ": compound file error 0x00000030: fake stream missing\n", o.err);
  EXPECT_EQ("plain bytes", ReadAll(out));

  // Defaults, no status reports, and the stream of a compound file made by the kit.
  std::string cfb = dir_ + "/in.cfb";
  // Widens the path byte by byte, which is right for its plain ASCII characters.
  std::u16string w(cfb.begin(), cfb.end());
  IStorage* root = nullptr;
  ASSERT_EQ(S_OK, StgCreateDocfile(w.c_str(), STGM_READWRITE, 0, &root));
  IStream* s = nullptr;
  root->CreateStream(u"Data", STGM_READWRITE, 0, 0, &s);
  // The 15 characters of the text without the closing NUL.
  s->Write("from the stream", 15, nullptr);
  // The stream is let go before the commit, and the root before the program opens the file.
  s->Release();
  root->Commit(0);
  root->Release();
  chmod(cfb.c_str(), 0644);
  // By default a formula with a function the spreadsheet lacks keeps its last value.
  o = Kvhost({"filter", "-nostatus", KV_FAKE_FILTER, cfb, out});
  // Without options the filter sees fs 0, lang 1, obj 1 and formula 1, and the line on bytes read
  // is gone.
  EXPECT_EQ(0, o.status) << o.err;
  EXPECT_EQ("fake filter " + cfb + "\nfont Helv kept\nfs 0 lang 1 obj 1 formula 1 langdir none\nnarrow -1\n"
            "slides 0 widened 3 233\n",
            o.out);
  EXPECT_EQ("from the stream", ReadAll(out));
}

TEST_F(KvhostProgram, AFilterThatFailsFailsTheProgram) {
  std::string in = dir_ + "/fail.txt";
  std::ofstream(in) << "x";
  Outcome o = Kvhost({"filter", KV_FAKE_FILTER, in, dir_ + "/out"});
  EXPECT_EQ(1, o.status);
  EXPECT_EQ("fake Error: asked to fail\nkvhost: kvfake_main returned -1\n", o.err);
  o = Kvhost({"filter", KV_FAKE_FILTER, dir_ + "/in", "/no/such/dir/out"});
  EXPECT_EQ(1, o.status);
  EXPECT_EQ("fake Error: cannot write the output\nkvhost: kvfake_main returned 5\n", o.err);
  o = Kvhost({"filter", dir_ + "/libnone.so", "a", "b"});
  EXPECT_EQ(1, o.status);
  EXPECT_NE(std::string::npos, o.err.find("cannot load")) << o.err;
  // In turn: no operands, two where three are needed, an option without its value, and an unknown
  // option.
  for (auto bad : std::vector<std::vector<std::string>>{{"filter"}, {"filter", "a", "b"}, {"filter", "-fs"},
                                                        {"filter", "-what", "1", "l", "a", "b"}}) {
    o = Kvhost(bad);
    EXPECT_EQ(2, o.status);
    EXPECT_NE(std::string::npos, o.err.find("usage: kvhost filter")) << o.err;
  }
}

// A filter run and a call that opens no window map no toolkit: the display half of
// the host is loaded only for a name that only it holds (the prompts, which without
// a display still answer as before). The dynamic loader names each library it maps.
TEST_F(KvhostProgram, OnlyTheCallsThatNeedTheDisplayHalfMapIt) {
  std::string in = dir_ + "/in.txt";
  std::ofstream(in) << "plain bytes";
  struct Case {
    std::vector<std::string> args;
    // Whether the run is expected to map the display library. It is tested both ways, so an
    // unneeded load fails as well.
    bool display;
    int status;
    // Null where the output is not compared.
    const char* out;
  } cases[] = {
      {{"filter", "-nostatus", KV_FAKE_FILTER, in, dir_ + "/out.txt"}, false, 0, nullptr},
      {{"call", "KelbIsNull"}, false, 0, "#-1\n"},
      {{"call", "YES_NO_PROMPT@"}, true, 0, "#0\n"},
  };
  for (const Case& c : cases) {
    // The loader writes its report to standard error, which is why the library names are looked
    // for in o.err. The empty DISPLAY makes the prompt answer without a window.
    const Outcome o = Kvhost(c.args, RLIM_INFINITY, {"LD_DEBUG=files", "DISPLAY="});
    const std::string what = c.args[0] + " " + c.args[1];
    EXPECT_EQ(o.status, c.status) << what << ": " << o.err;
    if (c.out) {
      EXPECT_EQ(o.out, c.out) << what;
    }
    EXPECT_NE(o.err.find("file=libkvhost.so "), std::string::npos) << what;
    EXPECT_EQ(o.err.find("libkvhostdisplay.so") != std::string::npos, c.display) << what;
    EXPECT_EQ(o.err.find("file=libgtk-x11-2.0.so") != std::string::npos, c.display) << what;
  }
}

}  // namespace
