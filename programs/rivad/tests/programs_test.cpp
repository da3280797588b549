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
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kvstubs.h"
#include "programrun.h"
#include "plaintext.h"
#include "wpbead.h"
#include "wpcodepage.h"
#include "wpread.h"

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

// Read and saved unchanged, a document gives its own bytes: a top style without tab
// stops of its own and with no frame (minimal), footnotes and their style, the
// characters 128 to 159.
TEST_F(Programs, ResaveKeepsDocumentsOfTheCurrentRevision) {
  for (const char* fixture :
       {"rich.kw", "resaved.kw", "bodies.kw", "minimal.dedir", "footnotes.dedir", "controls.dedir"}) {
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
  // The skeleton's variables section is there, empty.
  EXPECT_NE(sample.find("<end_flow>\n<start_vars>\n<end_vars>\n<end_document>\n"), std::string::npos) << sample;
  // Resaving settles the style to the reader's full form once; after that a
  // resave changes nothing.
  Outcome once = run("docresave", dir + "/sample.kw " + dir + "/once.kw");
  ASSERT_EQ(once.status, 0) << once.err;
  Outcome twice = run("docresave", dir + "/once.kw " + dir + "/twice.kw");
  EXPECT_EQ(twice.status, 0) << twice.err;
  EXPECT_EQ(slurp(dir + "/twice.kw"), slurp(dir + "/once.kw"));
}

// The programs' profile is the file KV_STANDALONE_PROFILE names: docsample takes the
// owner of its notice from it, and without it (or without the key) the user.
TEST_F(Programs, TheSampleTakesItsOwnerFromTheProfile) {
  std::string profile = file("profile", "docsampleOwner: Ada Lovelace\nother: x\n");
  Outcome made = run("docsample", dir + "/owned.kw", "KV_STANDALONE_PROFILE=" + profile + " ");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(slurp(dir + "/owned.kw").find("for Ada Lovelace."), std::string::npos);
  std::string other = file("other", "other: x\n");
  for (const std::string& env : {"KV_STANDALONE_PROFILE=" + other + " ", std::string("KV_STANDALONE_PROFILE= ")}) {
    made = run("docsample", dir + "/plain.kw", env);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(slurp(dir + "/plain.kw").find("Ada"), std::string::npos) << env;
  }
}

TEST_F(Programs, BadInputsGiveTheirMessageAndStatusAndNoOutput) {
  std::string truncated = slurp(kDocData + "/resaved.kw");
  truncated.resize(truncated.find("<end_flow>"));
  struct Case {
    const char* what;
    std::string input;
    int status;
    const char* message;
    bool named = true;  // the message names the program and the file
  } cases[] = {
      {"missing", dir + "/none.kw", 2, "File not found"},
      {"unreadable", kDocData + "/resaved.kw/inside", 1, "Not a directory"},
      {"malformed", file("bad.kw", truncated), 1, "line "},
      {"bad token", file("tok.kw", "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<Globals a\"b>\n"),
       1, "line 3: Quote in illegal place."},
      {"revision 2", file("rev2.kw", "22787917558746413706 0 6\nold\nold\nold\n"), 1, "WpConvertRev2File called",
       false},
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
      // Read as plain text, a picture would lose its NUL and control bytes.
      {"not text", file("red.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x04", 20)), 1,
       "not a Dedir document, nor text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome r = run("docresave", c.input + " " + dir + "/out.kw");
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    if (c.named) {
      EXPECT_EQ(r.err.rfind("docresave: " + c.input + ": ", 0), 0u) << r.err;
    }
    EXPECT_FALSE(exists("out.kw"));
  }
}

// A text file is resaved as a Dedir document of its lines, but not in its own place,
// nor a file that is not text in its own place: either is left as it was.
TEST_F(Programs, ResaveMakesADocumentOfTextButNeverInTheTextsPlace) {
  const std::string text = file("two.txt", "First line\nSecond line\n");
  Outcome made = run("docresave", text + " " + dir + "/two.kw");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(slurp(dir + "/two.kw").find("<text \"First line\">\n<para \"Normal\">\n<text \"Second line\">"),
            std::string::npos)
      << slurp(dir + "/two.kw");
  const std::string picture = file("red.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  for (const std::string& in : {text, picture}) {
    SCOPED_TRACE(in);
    const std::string before = slurp(in);
    Outcome r = run("docresave", in + " " + in);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("docresave: " + in + ": ", 0), 0u) << r.err;
    EXPECT_EQ(slurp(in), before);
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

TEST_F(Programs, AnUnreadableDocumentEndsWithTheReasonItDidNotOpen) {
  std::string in = file("locked.kw", slurp(kDocData + "/resaved.kw"));
  chmod(in.c_str(), 0);
  // Root reads every file: the program runs as nobody then.
  std::string asUser;
  if (geteuid() == 0) {
    chmod(dir.c_str(), 0777);
    asUser = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
  }
  Outcome r = run("docresave", in + " " + dir + "/out.kw", asUser);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "docresave: " + in + ": Permission denied\n");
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


// ---- plaindoc ---------------------------------------------------------------------

// A Dedir document's main flow, read back with the document library: "T(text)" per
// text bead, "P" per paragraph end, "B" per page break.
std::string flowOf(const std::string& path) {
  KvInstallStandaloneStubs();
  WPX* wp = KvStandaloneInstance();
  WpReadInfo info;
  std::string out;
  if (WpReadDocFile(path.c_str(), wp, &info) != 0) out = "unreadable: " + info.errorText;
  for (int i = wp->flowStart + 1; out.empty() || out[0] != 'u'; ++i) {
    if (i >= wp->flowEnd) break;
    const EdBead* b = wp->beads[i];
    if (b->beadClass == ED_TEXT) {
      // The reader joins neighbouring runs of one look: so do the listings.
      if (out.size() && out.back() == ')') out.pop_back();
      else out += "T(";
      out += std::string(EdBeadText(static_cast<const EdTextBead*>(b))) + ")";
    }
    else if (b->beadClass == ED_PARAGRAPH) out += "P";
    else if (b->beadClass == ED_PAGE_BREAK) out += "B";
  }
  KvFreeStandaloneInstance(wp);
  return out;
}

// Texts of every byte but the line ends, from one byte to a few hundred, read from
// their escaped form and saved read back as they were, and a second save changes
// nothing: the reader's and the writer's runs of plain characters end where the
// escapes, quotes and backslashes are, at whatever place of the run they stand.
TEST_F(Programs, ResaveKeepsTextsOfEveryByteAtEveryLength) {
  std::string bytes;
  for (int b = 1; b < 256; ++b)
    if (b != '\n' && b != '\r') bytes += char(b);
  std::string flow, expected;
  for (size_t length : {1, 15, 16, 17, 31, 32, 33, 64, 65, 200, 1100})
    for (size_t start : {0, 40, 200}) {
      std::string text;
      for (size_t i = 0; i < length; ++i) text += bytes[(start + i) % bytes.size()];
      std::string line = "<text \"";
      for (unsigned char c : text) {
        if (c == '"' || c == '\\') line += {'\\', char(c)};
        else if (c == '^') line += "^^";
        else if (c >= 32 && c < 127) line += char(c);
        else line += {'^', char('a' + (c >> 4)), char('a' + (c & 15))};
      }
      line += "\">";
      // Continued lines of 80 characters, as the writer folds them.
      for (; line.size() > 79; line = std::string(1, ' ').append(line, 79)) flow += line.substr(0, 79) + "\\\n";
      flow += line + "\n<para \"Normal\">\n";
      expected += "T(" + text + ")P";
    }
  const std::string in = file("bytes.kw", withFlow(flow));
  ASSERT_EQ(flowOf(in), expected + "P");
  Outcome once = run("docresave", in + " " + dir + "/once.kw");
  ASSERT_EQ(once.status, 0) << once.err;
  EXPECT_EQ(flowOf(dir + "/once.kw"), expected + "P");
  Outcome twice = run("docresave", dir + "/once.kw " + dir + "/twice.kw");
  ASSERT_EQ(twice.status, 0) << twice.err;
  EXPECT_EQ(slurp(dir + "/twice.kw"), slurp(dir + "/once.kw"));
}

TEST_F(Programs, PlainTextImportMakesParagraphsOfLinesOrOfBlocks) {
  const std::string longLine(5000, 'x');
  struct Case {
    const char* what;
    const char* options;
    std::string text;
    std::string flow;
  } cases[] = {
      {"lines", "", "A\nB\nC\n", "T(A)PT(B)PT(C)P"},
      {"lines without a last newline", "", "A\nB", "T(A)PT(B)P"},
      {"carriage returns", "", "A\r\nB\r\n", "T(A)PT(B)P"},
      {"paragraphs", "-p", "A\nB\n\nC\n", "T(A B )PT(C )P"},
      {"paragraphs trim trailing blanks", "-P", "A  \t\nB\n", "T(A B )P"},
      {"form feed inside a line", "", "abc\fdef\n", "T(abc)PBT(def)P"},
      {"form feed at a line's start", "", "\fxyz\n", "BT(xyz)P"},
      {"5000-character line", "", longLine + "\n", "T(" + longLine + ")P"},
      {"no text", "", "", "P"},
      {"control bytes through the default code page", "", std::string("a\x01\x85z\n", 5), "T(a??z)P"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string in = file("in.txt", c.text);
    Outcome r = run("plaindoc", std::string(c.options) + " " + in);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(flowOf(dir + "/in.kw"), c.flow);
  }
}

// Inside the document a long line is cut at every read of 2047 bytes and every text
// bead of 2000 characters.
TEST_F(Programs, PlainTextImportCutsLongLinesIntoBeads) {
  KvInstallStandaloneStubs();
  WPX* wp = KvStandaloneInstance();
  WpReadInfo info;
  WpMinimumDoc(wp, &info);
  WpReadCodePageFile(nullptr);
  std::string text = std::string(5000, 'x') + "\n";
  FILE* in = fmemopen(text.data(), text.size(), "r");
  ASSERT_TRUE(AscImportText(wp, in, false));
  std::fclose(in);
  std::vector<size_t> sizes;
  int paragraphs = 0;
  for (int i = wp->flowStart + 1; i < wp->flowEnd; ++i) {
    if (wp->beads[i]->beadClass == ED_TEXT) sizes.push_back(std::strlen(EdBeadText(WpBead<EdTextBead>(wp, i))));
    if (wp->beads[i]->beadClass == ED_PARAGRAPH) ++paragraphs;
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{2000, 47, 2000, 47, 906}));
  EXPECT_EQ(paragraphs, 1);
  KvFreeStandaloneInstance(wp);
}

// The import that streams its text through the save writes the same bytes as the
// import into the document followed by the save: across batches, texts joined into
// one statement, form feeds, long lines, and a template whose last paragraph holds
// text of its own (joined with the first imported text).
TEST_F(Programs, StreamedImportWritesWhatTheDocumentWouldSave) {
  std::string many;
  for (int i = 0; i < 9000; ++i) many += "line " + std::to_string(i) + (i % 7 ? "\n" : "\n\n");
  const std::string tmpl = file("tmpl.kw",
                                "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n"
                                "<style \"Normal\" face:\"Times\" size:12>\n<end_styles>\n<start_flow>\n"
                                "<text \"Dear \">\n<para \"Normal\">\n<section pageWidth:8500 pageHeight:11000>\n"
                                "<end_flow>\n<end_document>\n*END RIVAD\n");
  struct Case {
    const char* what;
    std::string text;
    bool paragraphs;
    std::string templ;
  } cases[] = {
      {"lines across batches", many, false, ""},
      {"paragraphs across batches", many, true, ""},
      {"form feeds and a long line", "ab\fcd\n\fx\n" + std::string(5000, 'y') + "\nlast", false, ""},
      {"a template's text", "Sir\nsecond\n", false, tmpl},
      {"a template's text, paragraphs", "Sir\nsecond\n", true, tmpl},
      {"no text into a template", "", false, tmpl},
  };
  KvInstallStandaloneStubs();
  WpReadCodePageFile(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string saved[2];
    for (int streamed = 0; streamed < 2; ++streamed) {
      WPX* wp = KvStandaloneInstance();
      WpReadInfo info;
      if (c.templ.empty())
        WpMinimumDoc(wp, &info);
      else
        ASSERT_EQ(WpReadDocFile(c.templ.c_str(), wp, &info), 0);
      std::string text = c.text, out = dir + "/out" + std::to_string(streamed) + ".kw", message;
      FILE* in = fmemopen(text.data(), text.size(), "r");
      ASSERT_TRUE(in);
      info.file.filePath = out;
      if (streamed) {
        EXPECT_EQ(AscImportTextToFile(wp, in, c.paragraphs, &info.file, out.c_str(), &message), 0) << message;
      } else {
        ASSERT_TRUE(AscImportText(wp, in, c.paragraphs));
        EXPECT_EQ(WpWriteWpDoc2(wp, &info.file, out.c_str(), 0, false, &message), 0) << message;
      }
      std::fclose(in);
      KvFreeStandaloneInstance(wp);
      saved[streamed] = slurp(out);
    }
    EXPECT_GT(saved[0].size(), c.text.size());
    EXPECT_EQ(saved[1], saved[0]);
  }
}

TEST_F(Programs, PlainTextExportWrapsParagraphsOrWritesALineEach) {
  ASSERT_EQ(run("plaindoc", "-p " + file("words.txt", "abcd efgh ijkl\n\nxyz\n")).status, 0);
  const std::string doc = dir + "/words.kw";
  struct Case {
    const char* options;
    const char* text;
  } cases[] = {
      {"-o -l10", "abcd efgh\nijkl\n\nxyz\n"},
      {"-o", "abcd efgh ijkl\n\nxyz\n"},
      {"-O -p", "abcd efgh ijkl \nxyz \n"},
      {"-o -l3", "abc\nd\nefg\nh\nijk\nl\n\nxyz\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    Outcome r = run("plaindoc", std::string(c.options) + " " + doc + " " + dir + "/out.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(dir + "/out.txt"), c.text);
  }
  // Tables: each cell ends with a tab and each row with a newline; a field shows its
  // value, a footnote reference nothing.
  Outcome table = run("plaindoc", "-o -p " + kDocData + "/rich.kw " + dir + "/rich.txt");
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_NE(slurp(dir + "/rich.txt").find("Title\na1\tb1\t\n3\n\n"), std::string::npos) << slurp(dir + "/rich.txt");
  // Without an output name the export drops the extension.
  ASSERT_EQ(run("plaindoc", "-o " + doc).status, 0);
  EXPECT_EQ(slurp(dir + "/words"), "abcd efgh ijkl\n\nxyz\n");
}

TEST_F(Programs, PlainTextNamesItsOutputAfterItsInput) {
  EXPECT_EQ(AscOutputName("notes.txt", false), "notes.kw");
  EXPECT_EQ(AscOutputName("notes.kw", true), "notes");
  EXPECT_EQ(AscOutputName("a.b/notes", false), "a.kw");
  EXPECT_EQ(AscOutputName("notes", false), "notes.kw");
  const int sizes[][2] = {{9, 8}, {11, 10}, {16, 14}, {20, 18}, {22, 24}, {40, 12}, {5, 12}, {6, 6}, {36, 36}, {30, 24}};
  for (const auto& s : sizes) EXPECT_EQ(AscNormalFontSize(s[0]), s[1]) << s[0];
}

// A Latin-1 text in code page 850 comes back byte for byte through a code-page file
// made from the system's own table of that code page.
TEST_F(Programs, PlainTextRoundTripsThroughACodePage) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  std::string bytes = file("all.bin", all);
  ASSERT_EQ(std::system(("iconv -f CP850 -t UTF-16LE " + bytes + " > " + dir + "/all.u16").c_str()), 0);
  const std::string u16 = slurp(dir + "/all.u16");
  ASSERT_EQ(u16.size(), 512u);
  std::string table = "# code page 850\n";
  for (int b = 0; b < 256; ++b) {
    const unsigned u = unsigned(uint8_t(u16[2 * b])) | unsigned(uint8_t(u16[2 * b + 1])) << 8;
    table += std::to_string(b) + ":" + std::to_string(u <= 255 ? u : 0) + "\n";
  }
  const std::string codePage = file("cp850.cp", table);
  file("latin1.txt", "Caf\xe9 na\xefve \xe0 la cr\xe8me br\xfbl\xe9" "e\n\xa3 5 \xb5m \xbd \xc7\xe0 et l\xe0\n");
  ASSERT_EQ(std::system(("iconv -f LATIN1 -t CP850 " + dir + "/latin1.txt > " + dir + "/cp850.txt").c_str()), 0);
  Outcome in = run("plaindoc", "-c " + codePage + " " + dir + "/cp850.txt");
  ASSERT_EQ(in.status, 0) << in.err;
  // Inside, the characters are Latin-1.
  EXPECT_NE(flowOf(dir + "/cp850.kw").find("T(Caf\xe9 na\xefve"), std::string::npos);
  Outcome out = run("plaindoc", "-o -p -c " + codePage + " " + dir + "/cp850.kw " + dir + "/back.txt");
  ASSERT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(slurp(dir + "/back.txt"), slurp(dir + "/cp850.txt"));
  // A code page that does not open gives the default table and says so.
  Outcome missing = run("plaindoc", "-c " + dir + "/none.cp " + dir + "/latin1.txt");
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.err, "Specified CodePage Not in /corvexdir/kvlocal, Used Default\n");
}

TEST_F(Programs, PlainTextErrorsGiveTheirMessageAndStatus) {
  std::string asUser;
  std::string locked = file("locked.kw", slurp(kDocData + "/resaved.kw"));
  chmod(locked.c_str(), 0);
  const std::string lockedText = file("locked.txt", "x\n");
  chmod(lockedText.c_str(), 0);
  if (geteuid() == 0) {
    chmod(dir.c_str(), 0755);
    asUser = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
  }
  const std::string text = file("t.txt", "x\n");
  chmod(text.c_str(), 0644);
  struct Case {
    const char* what;
    std::string args, prefix;
    int status;
    std::string err;
  } cases[] = {
      {"no arguments", "", "", 255, "Usage: plaindoc <infile> [<outfile>] [-c <CodePage>]\n"},
      {"no input", "-o", "", 255, "error: No input file specified [line "},
      {"missing import input", dir + "/none.txt", "", 255, dir + "/none.txt: No such file or directory\n"},
      {"missing export input", "-o " + dir + "/none.kw " + dir + "/o.txt", "", 255,
       dir + "/none.kw: No such file or directory\n"},
      {"missing template", "-t " + dir + "/none.kw " + text + " " + dir + "/o.kw", "", 255,
       dir + "/none.kw: Problem reading template document\n"},
      {"unwritable export output", "-o " + kDocData + "/resaved.kw " + dir + "/no/such/dir", "", 255,
       dir + "/no/such/dir: No such file or directory\n"},
      {"unreadable export input", "-o " + locked + " " + dir + "/o.txt", asUser, 255, locked + ": Permission denied\n"},
      {"unreadable template", "-t " + locked + " " + text + " " + dir + "/o.kw", asUser, 255,
       locked + ": Permission denied\n"},
      {"unreadable import input", lockedText + " " + dir + "/o.kw", asUser, 255, lockedText + ": Permission denied\n"},
      {"revision-2 template", "-t " + file("rev2.kw", "22787917558746413706 0 6\nold\nold\nold\n") + " " + text +
                                  " " + dir + "/o.kw",
       "", 1, "WpConvertRev2File called\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome r = run("plaindoc", c.args, c.prefix);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
  }
  // The usage text lists the modes and names the file written without an output.
  Outcome usage = run("plaindoc", "", "");
  for (const char* part : {"\n  -o ", "\n  -p ", "\n  -l[<n>] ", "followed by \".kw\"", "is replaced"})
    EXPECT_NE(usage.err.find(part), std::string::npos) << part << "\n" << usage.err;
  EXPECT_FALSE(exists("o.kw"));
}

// What a new user gets wrong at the command line, program by program: a missing or
// unreadable input is named with the system's reason, and an option the program
// passes over is named while the run goes on with its status.
TEST_F(Programs, MistakesAtTheCommandLineAreNamed) {
  const std::string doc = kDocData + "/resaved.kw";
  const std::string asUser = AsOtherUser(dir);
  const std::string locked = file("locked.kw", slurp(doc));
  chmod(locked.c_str(), 0);
  ASSERT_EQ(run("tokv", doc + " " + dir + "/old").status, 0);
  const std::string old = dir + "/old.kw", lockedOld = file("lockedold.kw", slurp(old));
  chmod(lockedOld.c_str(), 0);
  ASSERT_EQ(run("docxml", doc + " " + dir + "/in.xml").status, 0);
  const std::string none = dir + "/none.kw", out = dir + "/out";
  const std::string unknown = "unknown option -Z, ignored\n";
  struct Case {
    const char* program;
    std::string args, prefix;
    int status;
    std::string err;
  } cases[] = {
      {"tokv", locked + " " + out, asUser, 100, "*** FATAL: Input file '" + locked + "': Permission denied\n"},
      {"tokv", none + " " + out, "", 100, "*** FATAL: Input file '" + none + "' does not exist\n"},
      {"plaindoc", "-Z -o " + doc + " " + out + ".txt", "", 0, unknown},
      {"xmldoc", dir + "/in.xml " + out + ".kw -Z", "", 0, unknown},
      {"dochtml", doc + " " + out + ".html -Z", "", 0, unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    Outcome r = run(c.program, c.args, c.prefix);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  // docrevup writes its messages to standard output, the first line of which its
  // caller shows: the number's text, the file and the reason on that line.
  struct Revup {
    std::string args, prefix;
    int status;
    std::string out;
  } revups[] = {
      {none + " " + out + ".kw", "", 2, "Could not open input file. " + none + ": No such file or directory\n"},
      {lockedOld + " " + out + ".kw", asUser, 2, "Could not open input file. " + lockedOld + ": Permission denied\n"},
      {old + " " + out + ".kw -Z", "", 0, ""},
  };
  for (const Revup& c : revups) {
    SCOPED_TRACE("docrevup " + c.args);
    Outcome r = run("docrevup", c.args + " >" + dir + "/stdout", c.prefix);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(slurp(dir + "/stdout"), c.out);
    EXPECT_EQ(r.err, c.status ? "" : unknown);
  }
}

// A text wrapped in a Macintosh header is read from its data fork.
TEST_F(Programs, PlainTextImportSkipsAMacintoshHeader) {
  std::string header("\x00\x05\x16\x07" "\x00\x02\x00\x00" "________________" "\x00\x02", 26);
  auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  header += be32(9) + be32(100) + be32(4) + be32(1) + be32(60) + be32(6);
  header.resize(60, '#');
  Outcome r = run("plaindoc", file("mac.txt", header + "hello\n") + " " + dir + "/mac.kw");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(flowOf(dir + "/mac.kw"), "T(hello)P");
}

}  // namespace
