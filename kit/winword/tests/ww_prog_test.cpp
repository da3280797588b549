// fromww6 and fromww run as programs: Word documents that wwbuild.h writes go
// through the driver into the stream that tocode lists, into WordPerfect 5.1 that
// libwpd reads back and into the suite's own documents; antiword, LibreOffice and
// AbiWord read the same documents, and their texts must agree with ours. Then the
// refusals, the edge cases of the properties, long stories and bad input.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "kit_test_util.h"
#include "prog_util.h"
#include "wp5_test_util.h"
#include "wwbuild.h"
#include "stg.h"
#include "wwcompound.h"

namespace {

using wwb::sprm;
using wwb::sprm16;

// The non-empty lines of a text without a byte-order mark.
std::vector<std::string> textLines(const std::string& text) {
  std::vector<std::string> out = trimmedLines(text);
  for (std::string& l : out)
    if (l.compare(0, 3, "\xef\xbb\xbf") == 0) l.erase(0, 3);
  return out;
}

// Whether each wanted piece follows the one before it in the text.
::testing::AssertionResult inOrder(const std::string& text, const std::vector<std::string>& want) {
  size_t at = 0;
  for (const std::string& w : want) {
    size_t f = text.find(w, at);
    if (f == std::string::npos) return ::testing::AssertionFailure() << "not found in order: " << w << "\n" << text;
    at = f + w.size();
  }
  return ::testing::AssertionSuccess();
}

struct Result {
  int status;
  std::string listing, err, msg;
};

// A document through the driver (module, then tocode); compound: as Word stores it.
Result listing(const wwb::Bytes& doc, bool compound = true, const char* module = "fromww6") {
  KitChain c({module, "tocode"});
  std::string src = c.d.file("in.doc");
  if (compound) EXPECT_TRUE(wwb::WriteCompound(src, doc));
  else writeFile(src, doc);
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", module, "-om", "tocode", "-o", "out.txt", "in.doc"}, c.d.path);
  return {r.status, readFile(c.d.file("out.txt")), r.out + r.err, ""};
}

// The module alone, as the driver starts it: its status and the message file.
Result direct(const std::string& path, const char* module = "fromww6") {
  ScratchDir d;
  std::string src = d.file("in.doc");
  std::filesystem::copy_file(path, src);
  KitRun r = runKit(module, {src, d.file("out.vif"), "0"}, d.path);
  return {r.status, "", r.out + r.err, readFile(d.file("vdErrMsg.333"))};
}

// A letter with most of what the readers carry: styles, runs, a tab, a footnote,
// a header and a footer, and fields.
wwb::Doc letter() {
  wwb::Doc d;
  wwb::StyleDef h;
  h.name = "heading 1";
  h.sti = 1;
  h.base = 0;
  h.papx = sprm16(21, 240) + sprm(5, {1});     // space before, centred
  h.chpx = sprm(85, {1}) + sprm16(99, 32);      // bold, 16 pt
  d.styles.push_back(h);
  d.section(sprm(153, {0x0A}));                  // an odd header and an odd footer
  d.headerStory("Letter head");
  d.headerStory("Page foot");
  d.line("Quarterly report", 1);
  d.para();
  d.text("Sales rose in ");
  d.text("Europe", sprm(85, {1}));
  d.text(" and in ");
  d.text("Asia", sprm(86, {1}) + sprm(94, {1}));
  d.text(".");
  d.note("Figures are unaudited.");
  d.end();
  d.line("North\tSouth", 0, sprm(15, {6, 0, 1, 0xA0, 0x05, 0}));  // a tab stop at 1440
  d.line("Closing words");
  return d;
}

TEST(Fromww6, StreamHeadAndStyles) {
  Result r = listing(letter().build());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(inOrder(r.listing, {"{IPROGNUM = #41}", "{DEFUNITS = #7}", "{FONTUNIT = #4}", "{GRPHUNIT = #2}",
                                  "{PAGEHIGH = 15840}", "{SUPPORT  = #2}", "{SUPPORT  = #6}", "{SUPPORT  = #3}",
                                  "{SUPPORT  = #0}", "{MVERSION = \"3.5.09.01.99\"}", "{PAGEPROP = #27}",
                                  "{FORMDEF  = \"Normal\"}", "{FORMDEF  = #0}", "{FORMDEF  = \"heading 1\"}",
                                  "{BEGBLSPC = 240}", "{ALIGNTYP = #2}", "{FONTSIZE = 1600}", "{FONTATTR = #2}",
                                  "{FORMDEF  = #0}", "{FORMCALL = \"heading 1\"}", "Quarterly report"}));
  EXPECT_TRUE(inOrder(r.listing, {"{HOFDEF   = #5}", "{HOFCONT  = #5}", "Letter head", "{HOFCONT  = #0}",
                                  "{HOFDEF   = #6}", "{HOFCONT  = #6}", "Page foot", "{HOFCONT  = #0}",
                                  "Sales rose in", "{FONTATTR = #2}", "Europe", "{FONTATTR = #1}",
                                  "{UNDERSCR = #1}", "Asia", "{FTNREFER = 1}", "{FTNCONT  = 1}",
                                  "{FTNNUMB  = #2}", "{FTNPOSIT = #0}", "Figures are unaudited.", "{FTNCONT  = #0}",
                                  "{TABLEFT  = 1440}", "North", "{TABLEFT  = 1440}", "South", "Closing words"}));
}

// The main text as each reader gives it: the paragraphs that carry words.
std::vector<std::string> mainParas(const std::string& text) {
  std::vector<std::string> out;
  for (std::string l : textLines(text)) {
    for (char& c : l)
      if (c == '\t') c = ' ';
    std::string squeezed;
    for (char c : l)
      if (!(c == ' ' && !squeezed.empty() && squeezed.back() == ' ')) squeezed += c;
    for (const char* want : {"Quarterly report", "Sales rose in Europe and in Asia.", "North South", "Closing words"})
      if (squeezed.compare(0, strlen(want), want) == 0) out.push_back(want);
  }
  return out;
}

TEST(Fromww6, ReadersWeDidNotWriteAgreeWithOurs) {
  if (!onPath("antiword") || !onPath("wpd2text") || !onPath("soffice") || !onPath("abiword"))
    GTEST_SKIP() << "readers missing: scripts/install-deps";
  KitChain c({"fromww6", "towp5", "tokv4"});
  ASSERT_TRUE(wwb::WriteCompound(c.d.file("letter.doc"), letter().build()));
  const std::vector<std::string> want = {"Quarterly report", "Sales rose in Europe and in Asia.", "North South",
                                         "Closing words"};
  KitRun anti = runProgram("/usr/bin/antiword", {"letter.doc"}, c.d.path);
  ASSERT_EQ(anti.status, 0) << anti.err;
  EXPECT_EQ(mainParas(anti.out), want) << anti.out;
  EXPECT_NE(anti.out.find("Figures are unaudited."), std::string::npos) << anti.out;
  KitRun lo = runProgram("/usr/bin/soffice",
                         {"-env:UserInstallation=file://" + c.d.file("profile"), "--headless", "--convert-to",
                          "txt:Text", "letter.doc"},
                         c.d.path);
  ASSERT_EQ(lo.status, 0) << lo.err;
  EXPECT_EQ(mainParas(readFile(c.d.file("letter.txt"))), want) << readFile(c.d.file("letter.txt"));
  KitRun abi = runProgram("/usr/bin/abiword", {"--to=txt", "-o", "abi.txt", "letter.doc"}, c.d.path);
  ASSERT_EQ(abi.status, 0) << abi.err;
  EXPECT_EQ(mainParas(readFile(c.d.file("abi.txt"))), want) << readFile(c.d.file("abi.txt"));

  KitRun wp = runKit("convdriver", {"-p", c.mods, "-im", "fromww6", "-om", "towp5", "-ov", "51", "-o", "letter.wp",
                                    "letter.doc"}, c.d.path);
  ASSERT_EQ(wp.status, 0) << wp.out << wp.err;
  KitRun wpd = runProgram("/usr/bin/wpd2text", {"letter.wp"}, c.d.path);
  ASSERT_EQ(wpd.status, 0) << wpd.err;
  EXPECT_EQ(mainParas(wpd.out), want) << wpd.out;
  EXPECT_NE(wpd.out.find("Figures are unaudited."), std::string::npos) << wpd.out;

  KitRun kw = runKit("convdriver", {"-p", c.mods, "-im", "fromww6", "-om", "tokv4", "-o", "letter.kw", "letter.doc"},
                     c.d.path);
  ASSERT_EQ(kw.status, 0) << kw.out << kw.err;
  KitRun plain = runKit("plaindoc", {"-o", "-p", "letter.kw", "out.txt"}, c.d.path);
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(mainParas(readFile(c.d.file("out.txt"))), want) << readFile(c.d.file("out.txt"));
}

// Saves that are not Word 6 documents: the message (number 8) beside the source
// and status 24, or a plain 8.
TEST(Fromww6, RefusesOtherSaves) {
  ScratchDir d;
  wwb::Doc fast = letter();
  fast.fastSaved = true;
  ASSERT_TRUE(wwb::WriteCompound(d.file("fast.doc"), fast.build()));
  // A Word 6 stream in a container without a Word stream of that name.
  wwb::Bytes plain = letter().build();
  {
    std::u16string name;
    for (char ch : d.file("other.doc")) name.push_back(char16_t(uint8_t(ch)));
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root), S_OK);
    IStream* s = nullptr;
    ASSERT_EQ(root->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s), S_OK);
    uint32_t n = 0;
    s->Write(plain.data(), uint32_t(plain.size()), &n);
    s->Release();
    root->Commit(0);
    root->Release();
  }
  writeFile(d.file("plain.doc"), plain);
  struct Case {
    std::string file;
    const char* module;
    int status;
    std::string msg;
  } cases[] = {
      {std::string(KV_TEST_DATA) + "/word97.doc", "fromww6", 24, "8\nThis is a WordWin 97 file, not a Word 6/7 file."},
      {std::string(KV_TEST_DATA) + "/refused.rtf", "fromww6", 24, "8\nThis is an RTF file, not a Word 6/7 file."},
      {d.file("fast.doc"), "fromww6", 24, "8\nDocument has been Fast-Saved.  Must be Full-Saved before filtering."},
      {d.file("other.doc"), "fromww6", 24, "8\nDocument is not a WW6/7 file, or is corrupted."},
      {std::string(KV_TEST_DATA) + "/refused.docx", "fromww6", 8, ""},
      {std::string(KV_TEST_DATA) + "/refused.txt", "fromww6", 8, ""},
      {d.file("plain.doc"), "fromww", 8, ""},
  };
  for (const Case& c : cases) {
    Result r = direct(c.file, c.module);
    EXPECT_EQ(r.status, c.status) << c.file << r.err;
    EXPECT_EQ(r.msg, c.msg) << c.file;
  }
}

// A plain Word 6 file, also behind a 512-byte prefix that repeats the FIB mark.
TEST(Fromww6, PlainFilesAndPrefix) {
  wwb::Bytes doc = letter().build();
  wwb::Bytes prefixed = doc.substr(0, 512) + doc;
  for (const wwb::Bytes& b : {doc, prefixed}) {
    Result r = listing(b, false);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(inOrder(r.listing, {"Letter head", "Quarterly report", "Figures are unaudited.", "Closing words"}));
  }
}

}  // namespace
