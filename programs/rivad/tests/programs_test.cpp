// docresave and docsample run as programs: documents in the current revision come
// out as they went in, the sample reads back, and a missing, unreadable, malformed
// or revision-2 input gives its message and status and leaves no output file. Outputs
// that are FIFOs, devices, links or read-only files are written or refused as opening
// them for writing would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const std::string kDocData = KV_DOC_DATA;

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct Outcome {
  int status;
  std::string err;
};

const std::string kHeader = "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n";

// A document of the current revision with the given statements in its main flow.
std::string withFlow(const std::string& flow) {
  return kHeader + "<Corvex Dedir>\n<start_styles>\n<style \"Normal\">\n<end_styles>\n<start_flow>\n" + flow +
         "<para \"Normal\">\n<end_flow>\n<end_document>\n*END RIVAD\n";
}

class Programs : public ::testing::Test {
protected:
  std::string dir;
  void SetUp() override {
    char t[] = "/tmp/docprogsXXXXXX";
    dir = mkdtemp(t);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // prefix, when given, runs the program through another program (setpriv).
  Outcome run(const std::string& program, const std::string& args, const std::string& prefix = "") {
    std::string err = dir + "/stderr";
    std::string cmd = prefix + std::string(KV_BIN_DIR) + "/" + program + " " + args + " 2>" + err;
    int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(err)};
  }
  std::string file(const std::string& name, const std::string& bytes) {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  bool exists(const std::string& name) { return std::filesystem::exists(dir + "/" + name); }
};

TEST_F(Programs, ResaveKeepsDocumentsOfTheCurrentRevision) {
  for (const char* fixture : {"rich.kw", "resaved.kw", "bodies.kw"}) {
    SCOPED_TRACE(fixture);
    std::string in = kDocData + "/" + fixture;
    Outcome r = run("docresave", in + " " + dir + "/out.kw");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(dir + "/out.kw"), slurp(in));
  }
}

TEST_F(Programs, TheSampleReadsBackAndSettlesAfterOneResave) {
  Outcome made = run("docsample", dir + "/sample.kw");
  ASSERT_EQ(made.status, 0) << made.err;
  std::string sample = slurp(dir + "/sample.kw");
  EXPECT_NE(sample.find("<text \"This sample document was written by docsample for "), std::string::npos);
  EXPECT_NE(sample.find("<text \"docsample\" face:\"Courier\" >"), std::string::npos) << sample;
  // Resaving settles the style to the reader's full form once; after that a
  // resave changes nothing.
  Outcome once = run("docresave", dir + "/sample.kw " + dir + "/once.kw");
  ASSERT_EQ(once.status, 0) << once.err;
  Outcome twice = run("docresave", dir + "/once.kw " + dir + "/twice.kw");
  EXPECT_EQ(twice.status, 0) << twice.err;
  EXPECT_EQ(slurp(dir + "/twice.kw"), slurp(dir + "/once.kw"));
}

TEST_F(Programs, BadInputsGiveTheirMessageAndStatusAndNoOutput) {
  std::string truncated = slurp(kDocData + "/resaved.kw");
  truncated.resize(truncated.find("<end_flow>"));
  struct Case {
    const char* what;
    std::string input;
    int status;
    const char* message;
  } cases[] = {
      {"missing", dir + "/none.kw", 2, "File not found"},
      {"unreadable", kDocData + "/resaved.kw/inside", 1, "ErrnoErr called\n"},
      {"malformed", file("bad.kw", truncated), 1, "line "},
      {"bad token", file("tok.kw", "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<Globals a\"b>\n"),
       1, "line 3: Quote in illegal place."},
      {"revision 2", file("rev2.kw", "22787917558746413706 0 6\nold\nold\nold\n"), 1, "WpConvertRev2File called"},
      // Damage among the first tokens is a reading error, not a cue to read the
      // document as plain text.
      {"folded line without its blank", file("fold.kw", kHeader + "<Corvex \\\nDedir>\n"), 1,
       "line 3: Line continuation must start with space"},
      {"comment ending in a backslash", file("comment.kw", kHeader + "** note \\\n<Corvex Dedir>\n"), 1,
       "line 3: Line continuation must start with space"},
      {"carriage return in the signature", file("cr.kw", kHeader + "<Corvex\rDedir>\n"), 1,
       "line 2: Illegal character '\\'"},
      {"directory", dir, 1, "Is a directory"},
      // A NUL byte neither ends its line nor slips into the data.
      {"NUL in a statement", file("nul.kw", kHeader + std::string("<Corvex Dedir>\n<start_styles\0>\n", 31)), 1,
       "line 3: Illegal NUL character"},
      {"NUL in hexadecimal data", file("nulhex.kw", withFlow("<object \"o\">\n<start_data binary>\n" +
                                                            std::string("41\0" "42\n", 6) + "<end_data>\n")),
       1, "Illegal NUL character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome r = run("docresave", c.input + " " + dir + "/out.kw");
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(exists("out.kw"));
  }
}

// Tokens that are no keyword keep codes of their own: a text whose first word is a
// keyword is still plain text, and a float is never taken for a keyword.
TEST_F(Programs, KeywordsAndOtherTokensNeverShareACode) {
  for (const char* word : {"end_footnote", "produp", "horizontalMargin"}) {
    SCOPED_TRACE(word);
    Outcome r = run("docresave", file("t.txt", std::string(word) + " and more\n") + " " + dir + "/out.kw");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(slurp(dir + "/out.kw").find(std::string("<text \"") + word + " and more\">"), std::string::npos);
  }
  Outcome r = run("docresave", file("f.kw", withFlow("<para \"Normal\" 2.5:77 >\n")) + " " + dir + "/out.kw");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(slurp(dir + "/out.kw").find("horizontalMargin:77"), std::string::npos);
  std::filesystem::remove(dir + "/out.kw");
  r = run("docresave", file("s.kw", withFlow("<picture \"p\" xScale:horizontalMargin>\n")) + " " + dir + "/out.kw");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Float required here"), std::string::npos) << r.err;
  EXPECT_FALSE(exists("out.kw"));
}

TEST_F(Programs, AnUnreadableDocumentStopsAtTheHostsErrorStub) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  std::string in = file("locked.kw", slurp(kDocData + "/resaved.kw"));
  chmod(in.c_str(), 0);
  Outcome r = run("docresave", in + " " + dir + "/out.kw");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ErrnoErr called\n");
  EXPECT_FALSE(exists("out.kw"));
}

// The output is written as opening it for writing would write it: a FIFO and a device
// take the document and stay what they are, a dangling link gets its file, and a
// read-only file is refused for an ordinary user (root runs the save as nobody).
TEST_F(Programs, ResaveWritesItsOutputAsOpeningItForWritingWould) {
  const std::string in = kDocData + "/resaved.kw", document = slurp(in);
  const std::string fifo = dir + "/fifo", device = dir + "/null", link = dir + "/link.kw";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const bool haveDevice = geteuid() == 0 && mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  std::filesystem::create_symlink("made.kw", link);
  std::string readonly = file("readonly.kw", "old");
  chmod(readonly.c_str(), 0444);
  std::string asUser;
  if (geteuid() == 0) {
    chmod(dir.c_str(), 0755);
    ASSERT_EQ(std::system(("chown nobody:nogroup " + dir + " " + readonly).c_str()), 0);
    asUser = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
  }
  // The document fits the FIFO's buffer, so its reader can wait until the program ends.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Outcome toFifo = run("docresave", in + " " + fifo);
  EXPECT_EQ(toFifo.status, 0) << toFifo.err;
  std::string got(document.size() + 1, '\0');
  got.resize(size_t(std::max<ssize_t>(read(reader, got.data(), got.size()), 0)));
  close(reader);
  EXPECT_EQ(got, document);
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));

  if (haveDevice) {
    Outcome toDevice = run("docresave", in + " " + device);
    EXPECT_EQ(toDevice.status, 0) << toDevice.err;
    EXPECT_TRUE(std::filesystem::is_character_file(device));
  }

  Outcome throughLink = run("docresave", in + " " + link);
  EXPECT_EQ(throughLink.status, 0) << throughLink.err;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(slurp(dir + "/made.kw"), document);

  Outcome refused = run("docresave", in + " " + readonly, asUser);
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.err.find("cannot write " + readonly + ": Permission denied"), std::string::npos)
      << refused.err;
  EXPECT_EQ(slurp(readonly), "old");
}

}  // namespace
