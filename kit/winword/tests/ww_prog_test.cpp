// fromww6 and fromww run as programs: Word documents that wwbuild.h writes go
// through the driver into the stream that tocode lists, into WordPerfect 5.1 that
// libwpd reads back and into the suite's own documents; antiword, LibreOffice and
// AbiWord read the same documents, and their texts must agree with ours. Then the
// refusals, the edge cases of the properties, long stories and bad input.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "kit_test_util.h"
#include "prog_util.h"
#include "wp5_test_util.h"
#include "wwbuild.h"
#include "stg.h"
#include "wwcompound.h"
#include "wwrun.h"

namespace {

using wwb::sprm;
using wwb::sprm16;

// The non-empty lines of a text without a byte-order mark.
std::vector<std::string> textLines(const std::string& text) {
  return trimmedLines(text.compare(0, 3, "\xef\xbb\xbf") == 0 ? text.substr(3) : text);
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
  // Without facing pages the odd header and footer are those of every page.
  EXPECT_TRUE(inOrder(r.listing, {"{HOFDEF   = #1}", "{HOFCONT  = #1}", "Letter head", "{HOFCONT  = #0}",
                                  "{HOFDEF   = #2}", "{HOFCONT  = #2}", "Page foot", "{HOFCONT  = #0}",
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

// A section's outline numbering (sprm 133): upper Roman on level 1, upper
// letters on level 2, a full stop after each.
wwb::Bytes outlineSprm() {
  wwb::Bytes olst(212, '\0');
  for (int l = 0; l < 9; l++) {
    olst[size_t(16 * l)] = char(l == 0 ? 1 : l == 1 ? 3 : 0);
    olst[size_t(16 * l + 2)] = 1;
    olst[size_t(16 * l + 10)] = 1;
    olst[size_t(148 + l)] = '.';
  }
  return wwb::Bytes(1, char(133)) + char(212) + olst;
}

// A paragraph's own number (sprm 12, an ANLD) at level 10, or its bullet at 11.
wwb::Bytes numbered(int level, int nfc, int text) {
  wwb::Bytes anld(52, '\0');
  anld[0] = char(nfc);
  anld[2] = level == 10 ? 1 : 0;  // one character after the number
  anld[10] = 1;                   // start at 1
  anld[20] = char(text);
  return wwb::Bytes(1, char(12)) + char(52) + anld + sprm(13, {level});
}

// The row-end paragraph of a row of two cells, 1 and 1.5 inches wide, with
// further properties after its definition.
void endRowOfTwo(wwb::Doc& d, const wwb::Bytes& more = "") {
  wwb::Bytes def = wwb::Bytes(1, 2) + wwb::Bytes("\0\0\xa0\x05\x40\x0b", 6) + wwb::Bytes(20, '\0');
  wwb::Bytes tdef(1, char(190));
  wwb::add16(tdef, uint32_t(def.size() + 1));
  d.para(0, sprm(24, {1}) + sprm(25, {1}) + tdef + def + more);
  d.text("\x07");
}

// A row whose first cell holds more paragraphs than a row's look ahead keeps,
// cycling through three alignments, and what the listing holds in order.
void longCell(wwb::Doc& d, int paragraphs) {
  for (int i = 0; i < paragraphs; i++) {
    d.para(0, sprm(24, {1}) + sprm(5, {i % 3 + 1}));
    d.text(std::string(1, 'p').append(std::to_string(i)).append(i + 1 == paragraphs ? "\x07" : "\r"));
  }
  d.para(0, sprm(24, {1}));
  d.text("last\x07");
  endRowOfTwo(d);
  d.line("after");
}
std::vector<std::string> longCellListing(int paragraphs) {
  static const char* const kAlign[] = {"{ALIGNTYP = #2}", "{ALIGNTYP = #1}", "{ALIGNTYP = #3}"};
  std::vector<std::string> want = {"{TBLOBJ   = #1}", "{TBLROW   = #1}"};
  for (int i = 0; i < paragraphs; i++) want.insert(want.end(), {kAlign[i % 3], std::string(1, 'p').append(std::to_string(i)).append(1, '\n')});
  want.insert(want.end(), {"last", "{TBLROW   = #0}", "after"});
  return want;
}

// One edge case: the document, the status, the pieces the listing holds in order
// and a piece it must not hold.
struct Edge {
  const char* name;
  std::function<void(wwb::Doc&)> build;
  std::vector<std::string> want;
  std::string absent = "";
  int status = 0;
};

wwb::StyleDef style(const std::string& name, int base, const wwb::Bytes& chpx = "", const wwb::Bytes& papx = "") {
  wwb::StyleDef s;
  s.name = name;
  s.base = base;
  s.chpx = chpx;
  s.papx = papx;
  return s;
}

const Edge kEdges[] = {
    {"StyleOnHigherBaseComesAfterIt",
     [](wwb::Doc& d) {
       d.styles.push_back(style("Child", 2, sprm(86, {1})));
       d.styles.push_back(style("Parent", 0, sprm(85, {1})));
       d.line("text", 1);
     },
     {"{FORMDEF  = \"Parent\"}", "{FORMDEF  = #0}", "{FORMDEF  = \"Child\"}", "{FONTATTR = #3}"}},
    {"StylesBasedOnEachOtherStop",
     [](wwb::Doc& d) {
       d.styles.push_back(style("A", 2));
       d.styles.push_back(style("B", 1));
       d.line("text");
     },
     {}, "{FORMDEF  = \"A\"}", 4},
    {"FontPrefixesAndLongNames",
     [](wwb::Doc& d) {
       d.fonts = {"ITC Garamond", "CG Times", std::string(50, 'x')};
       d.line("a", 0, "", sprm(93, {0, 0}));
       d.line("b", 0, "", sprm(93, {1, 0}));
       d.line("c", 0, "", sprm(93, {2, 0}));
       d.line("d", 0, "", sprm(93, {70, 0}));
     },
     {"{FONTNAME = \"Garamond\"}", "a", "{FONTNAME = \"Times\"}", "b", "{FONTNAME = \"" + std::string(39, 'x') + "\"}",
      "c", "{FONTNAME = #70}", "d"}},
    {"InvertedBoldOnBoldStyleIsPlain",
     [](wwb::Doc& d) {
       d.styles.push_back(style("Strong", 0, sprm(85, {1})));
       d.line("plain", 1, "", sprm(85, {129}));
     },
     {"{FORMCALL = \"Strong\"}", "{FONTATTR = #0}", "plain"}},
    {"SameExceptionsOverOtherStylesOrLongerGiveTheirOwnLook",
     [](wwb::Doc& d) {
       d.styles.push_back(style("Strong", 0, sprm(85, {1})));
       d.line("bolder", 0, "", sprm(85, {129}));
       d.line("plainer", 1, "", sprm(85, {129}));
       d.line("bold again", 0, "", sprm(85, {129}));
       // Sixteen bytes of exceptions, more than a look's key holds.
       d.line("long", 0, "", sprm(85, {129}) + sprm(86, {1}) + sprm(87, {1}) + sprm(98, {6}) + sprm(94, {1}) +
                               sprm(90, {0}) + sprm(91, {0}) + sprm(92, {0}));
       d.line("short", 0, "", sprm(85, {129}) + sprm(86, {1}));
     },
     {"{FORMCALL = \"Normal\"}", "{FONTATTR = #2}\n{FONTATTR = #2}", "bolder", "{FORMCALL = \"Strong\"}",
      "{FONTATTR = #0}\n{FONTATTR = #0}", "plainer", "{FORMCALL = \"Normal\"}", "{FONTATTR = #2}\n{FONTATTR = #2}",
      "bold again", "{FONTATTR = #2}\n{FONTATTR = #3}\n{STRIKOUT = #45}\n{UNDERSCR = #1}\n{COLOR    = TEXT_ index = 012}",
      "long", "{FONTATTR = #2}\n{FONTATTR = #3}\n{STRIKOUT = #0}\n{UNDERSCR = #0}\n{COLOR    = TEXT_ index = 000}",
      "short"}},
    {"UnderlineOfTheSameKindIsWrittenOnceAndAgainAfterPlainText",
     [](wwb::Doc& d) {
       d.para();
       d.text("u1", sprm(94, {1}));
       d.text("u2", sprm(94, {1}));
       d.text("p");
       d.text("u3", sprm(94, {1}));
       d.end();
     },
     {"{UNDERSCR = #1}\n{COLOR    = TEXT_ index = 000}\n{SUPERSUB = #0}", "u1",
      "{STRIKOUT = #0}\n{COLOR    = TEXT_ index = 000}\n{SUPERSUB = #0}\nu2", "{UNDERSCR = #0}", "p",
      "{UNDERSCR = #1}\n{COLOR    = TEXT_ index = 000}\n{SUPERSUB = #0}\nu3"}},
    {"ColourAfterUnderlineKeepsIt",
     [](wwb::Doc& d) { d.line("red", 0, "", sprm(94, {1}) + sprm(98, {6})); },
     {"{UNDERSCR = #1}", "{COLOR    = TEXT_ index = 012}", "red"}},
    {"SizeOfZeroInSizePosKeepsTheSize",
     [](wwb::Doc& d) { d.line("same", 0, "", sprm(95, {0, 0, 0})); },
     {"{FONTSIZE = 1200}", "same"}, "{FONTSIZE = 0}"},
    {"HiddenTextClosesOnce",
     [](wwb::Doc& d) {
       d.para();
       d.text("seen ");
       d.text("unseen", sprm(92, {1}));
       d.text(" again");
       d.text(" more");
       d.end();
     },
     {"seen", "{HIDE_BLK = #2}", "unseen", "{HIDE_BLK = #0}", "again", "more"}},
    {"HiddenMagentaTagIsOneRecord",
     [](wwb::Doc& d) {
       d.para();
       d.text("<b>", sprm(92, {1}) + sprm(98, {5}));
       d.text("bold");
       d.end();
     },
     {"{HTML_TAG = \"<b>\"}", "bold"}},
    {"MergeResultBetweenGuillemetsIsLeftOut",
     [](wwb::Doc& d) {
       d.para();
       d.text("Dear \xabName\xbb, hello");
       d.end();
     },
     {"Dear", ", hello"}, "Name"},
    {"OutlineNumbersOfTheSection",
     [](wwb::Doc& d) {
       d.section(outlineSprm());
       d.line("Intro", 0, sprm(13, {1}));
       d.line("Scope", 0, sprm(13, {2}));
       d.line("Goals", 0, sprm(13, {1}));
       d.line("Aims", 0, sprm(13, {2}));
     },
     {"{ANUMDEF  = \"LevelNum\"}", "{ANUMLEV  = #1}\n{ANUMDIS  = #2}\n{ANUMSYM  = #1}\n{ANUMPRE  = NULL}\n{ANUMSUF  = \".\"}",
      "{ANUMSYM  = #3}", "{ANUMDEF  = #0}", "{ANUMBER  = \"LevelNum\"}", "{ANUMSET  = 1}", "I.", "{ANUMBER  = #0}",
      "Intro", "{ANUMLEV  = #2}", "A.", "Scope", "II.", "Goals", "{ANUMLEV  = #2}", "A.", "Aims"}},
    {"OutlineNumbersOfTheStyles",
     [](wwb::Doc& d) {
       // Heading styles that number their own levels: upper-case roman numbers,
       // then upper-case letters, each followed by a full stop; the section
       // gives no outline numbering.
       auto level = [](int lvl, int nfc) {
         wwb::Bytes anld(52, '\0');
         anld[0] = char(nfc);
         anld[2] = 1;
         anld[10] = 1;
         anld[20] = '.';
         return wwb::Bytes(1, char(12)) + char(52) + anld + sprm(13, {lvl});
       };
       d.styles.push_back(style("heading 1", 0, "", level(1, 1)));
       d.styles.push_back(style("heading 2", 0, "", level(2, 3)));
       d.line("Intro", 1);
       d.line("Scope", 2);
       d.line("Goals", 1);
     },
     {"{ANUMDEF  = \"LevelNum\"}", "{ANUMLEV  = #1}", "{ANUMSYM  = #1}", "{ANUMSUF  = \".\"}", "{ANUMLEV  = #2}",
      "{ANUMSYM  = #3}", "{ANUMDEF  = #0}", "I.", "Intro", "A.", "Scope", "II.", "Goals"}},
    {"NumberedAndBulletedParagraphs",
     [](wwb::Doc& d) {
       d.line("first", 0, numbered(10, 0, '.'));
       d.line("second", 0, numbered(10, 0, '.'));
       d.line("dot", 0, numbered(11, 0, 0xB7));
     },
     {"{ANUMDEF  = \"ParaNum0\"}", "{ANUMSUF  = \".\"}", "{ANUMDEF  = #0}", "{ANUMBER  = \"ParaNum0\"}",
      "{ANUMSET  = 1}", "1.", "{ANUMBER  = #0}", "first", "{ANUMBER  = \"ParaNum0\"}", "2.", "second",
      "{SPECIALC = \"bullet\"}", "dot"}},
    {"PositionedParagraphsAreFramed",
     [](wwb::Doc& d) {
       d.line("boxed", 0, sprm(29, {0x80}) + sprm16(26, 2880) + sprm16(27, 720));  // page-relative, 2 in across
       d.line("plain");
       d.line("side", 0, sprm(29, {0x80}) + sprm16(26, -4));                        // centred on the page
       d.line("after");
     },
     {"{FRAMETYP = \"textbox\"}", "{GRPOINT  = X:2000, Y:500}", "{GRSIZE   = X:5250, Y:5225}", "{CALLOUT  = #2}",
      "{HYPHMODE = #1}", "boxed", "{CALLOUT  = #0}\n{GROUPTYP = #0}\n{FRAMETYP = #0}", "plain",
      "{FRAMETYP = \"sidehead\"}", "{GRPOINT  = X:0, Y:0}", "{HYPHMODE = #0}", "side", "{FRAMETYP = #0}", "after"}},
    {"MacintoshQuotesBecomeWindowsOnes",
     [](wwb::Doc& d) {
       d.line("\xd2q\xd3", 0, "", sprm(73, {1, 0, 1}));
       d.line("\xd2", 0);
     },
     {"{SPECIALC = \"quotedblleft\"}", "q", "{SPECIALC = \"quotedblright\"}", "{SPECIALC = \"Ograve\"}"}},
    {"SymbolFontTextIsNamed",
     [](wwb::Doc& d) { d.line("a", 0, "", sprm(93, {1, 0})); },
     {"{FONTNAME = \"Symbol\"}", "{SPECIALC = \"alpha\"}"}},
    {"RightAndDecimalTabsMeasureTheirField",
     [](wwb::Doc& d) {
       // A right stop at 2880 and a decimal stop at 5760: the field after each
       // tab runs to the next tab or the paragraph's end.
       d.line("a\tprice\t12.50", 0, sprm(15, {8, 0, 2, 0x40, 0x0B, 0x80, 0x16, 2, 3}));
     },
     {"a", "{TABWIDTH = 576}", "{TABRIGHT = 2880}", "price", "{TABRIGHT = #0}", "{TABWIDTH = 288}",
      "{TABDECIM = 5760}", "12.50", "{TABDECIM = #0}"}},
    {"TabAddedAtAnExistingStopReplacesIt",
     [](wwb::Doc& d) {
       // Two stops added, then one at the same place as right-aligned.
       d.line("x\ty", 0, sprm(15, {8, 0, 2, 0xA0, 0x05, 0x40, 0x0B, 0, 0}) + sprm(15, {5, 0, 1, 0xA0, 0x05, 2}));
     },
     {"{TABRIGHT = 1440}\n{TABFILL  = #0}\n{TABLEFT  = 2880}", "x", "{TABRIGHT = 1440}", "y"},
     "{TABRIGHT = 1440}\n{TABFILL  = #0}\n{TABLEFT  = 1440}"},
    {"NotesNumberedAcrossKinds",
     [](wwb::Doc& d) {
       d.para();
       d.text("one");
       d.note("first");
       d.text(" two");
       d.note("second");
       d.text(" three");
       d.note("third", true);
       d.end();
     },
     {"{FTNREFER = 1}", "first", "{FTNREFER = 2}", "second", "{FTNREFER = 3}", "{FTNPOSIT = #2}", "third"}},
    {"SectionDefaultsWithoutSepx",
     [](wwb::Doc& d) { d.line("page"); },
     {"{PAGEWIDE = 12240}", "{PAGEHIGH = 15840}", "{LMARGIN  = 1800}", "{RMARGIN  = 10440}", "{TMARGIN  = 1440}",
      "{BMARGIN  = 14400}", "{ALIGNTYP = #12}", "page"},
     "{PAGBREAK"},
    {"LandscapeColumnsAndHeaderMargin",
     [](wwb::Doc& d) {
       d.section(sprm(162, {1}) + sprm16(164, 15840) + sprm16(165, 12240) + sprm16(144, 1) + sprm16(145, 720) +
                 sprm16(168, 720) + sprm(153, {0x13}));
       d.headerStory("even");
       d.headerStory("odd");
       d.headerStory("first");
       d.line("body");
     },
     {"{PAGEWIDE = 15840}", "{PAGEHIGH = 12240}", "{TMARGIN  = 1440}", "{ALIGNTYP = #13}", "{HOFDEF   = #3}",
      "even", "{HOFDEF   = #1}", "odd", "{HOFDEF   = #7}", "first", "{COLDEF   = #1}", "{COLPOSIT = 0}",
      "{COLWIDTH = 5400}", "{COLDEF   = #2}", "{COLPOSIT = 6120}", "{PCOLUMN  = 2}", "{SECTION  = #0}",
      "{COLCONT  = #1}", "body", "{COLCONT  = #0}"}},
    {"SecondSectionBreaksThePageContinuousDoesNot",
     [](wwb::Doc& d) {
       d.line("one");
       d.section(sprm(142, {2}));
       d.line("two");
       d.section(sprm(142, {0}));
       d.line("three");
     },
     {"one", "{SECTION  = #1}", "{PAGBREAK = #0}", "two", "{ALIGNTYP = #12}", "three"}},
    {"MirroredMargins",
     [](wwb::Doc& d) {
       d.mirrorMargins = true;
       d.line("m");
     },
     {"{LMARGIN  = 1800}", "{IN_MARG  = 1800}", "{RMARGIN  = 10440}", "{OUT_MARG = 10440}"}},
    {"DateAndTimePictures",
     [](wwb::Doc& d) {
       d.para();
       d.field(31, " DATE \\@ \"d MMMM, yyyy\" ", "1 May, 1996");
       d.field(32, " TIME \\@ \"M/d/yy h:mm AM/PM\" ", "x");
       d.field(32, " TIME \\@ \"HH.mm\" ", "x");
       d.field(31, " DATE ", "x");
       d.field(33, " PAGE ", "3");
       d.end();
     },
     {"{DATESEP  = #47}", "{DATEFORM = #11}", "{MERGTYPE = #1}", "{DATESEP  = #47}", "{DATEFORM = #6}",
      "{MERGTYPE = #1}", " ", "{TIMESEP  = #58}", "{TIMEFORM = #4}", "{MERGTYPE = #2}", "{TIMESEP  = #46}",
      "{TIMEFORM = #2}", "{MERGTYPE = #2}", "{MERGTYPE = #1}", "{MERGTYPE = #0}"},
     "1 May"},
    {"ReferencesIndexAndMerge",
     [](wwb::Doc& d) {
       d.para();
       d.field(3, " REF intro ", "Introduction");
       d.field(37, " PAGEREF intro ", "4");
       d.field(4, " XE \"Main\\:x:Sub\" ", "");
       d.field(12, " SEQ Figure ", "7");
       d.field(59, " MERGEFIELD Name ", "\xabName\xbb");
       d.end();
     },
     {"{X_REF    = \"intro\"}", "{X_REF    = #3}", "{X_REF    = #8}", "{XREFCONT = #1}", "Introduction",
      "{XREFCONT = #0}", "{X_REF    = #0}", "{X_REF    = \"intro\"}", "{X_REF    = #13}", "{INDEXTOK",
      "Main:x", "{INDEXTOK", "Sub", "{INDEXTOK = #0}", "7", "{DATABASE = \"\xabName\xbb\"}"}},
    // A result that holds a field: the nested field, then the rest of the outer
    // result (it was left out after the nested field).
    {"NestedFieldInAResultKeepsTheRestOfIt",
     [](wwb::Doc& d) {
       d.para();
       d.field(12, " SEQ Figure ", "Seven\x13 SEQ Table \x14" "Nine\x15 tail of the result");
       d.end();
     },
     {"Seven", "Nine", " tail of the result"}},
    {"SymbolFieldSwitchesSizeAndBack",
     [](wwb::Doc& d) {
       d.para();
       d.text("x");
       d.field(57, " SYMBOL 183 \\f \"Symbol\" \\s 14 ", "");
       d.end();
     },
     {"x", "{FONTSIZE = 1400}", "{SPECIALC = \"bullet\"}", "{FONTSIZE = 1200}", "{CR$$$$$$}"}},
    {"TableRowsRulesAndMerges",
     [](wwb::Doc& d) {
       uint16_t single = 2 | 1 << 3, dbl = 1 | 3 << 3;
       wwb::Doc::Cell a{"a", {single, single, single, single}, 0}, b{"b", {dbl, 0, dbl, 0}, 0}, c{"c", {}, 0};
       d.row({a, b, c}, {0, 1440, 2880, 4320});
       d.row({a, b, c}, {0, 1440, 2880, 4320});
       wwb::Doc::Cell m1{"m", {}, 1}, m2{"", {}, 2};
       d.row({m1, m2, m2, c}, {100, 1440, 2880, 4320, 5000});
       d.line("after");
     },
     {"{TBLOBJ   = #1}", "{RULEDRAW = 12}\n{RULETYPE = #2}\n{RULETYPE = #7}", "{RULEDRAW = 0}\n{RULETYPE = #4}\n{RULETYPE = #6}",
      "{TBLWIDE  = 1008}", "{TBLWIDE  = 1008}", "{TBLWIDE  = 1008}", "{TBLPROP  = #7}", "{TBLROW   = #1}",
      "{TBLCELL  = #1}", "{TBLFILL  = #1}", "a", "{TBLCELL  = #0}", "{TBLCELL  = #1}",
      "{RULEDRAW = 6}\n{RULETYPE = #2}\n{RULETYPE = #8}", "b", "c", "{TBLROW   = #0}", "{TBLPROP  = #7}",
      "{TBLROW   = #1}", "a", "{TBLROW   = #0}", "{TBLOBJ   = #0}", "{TBLOBJ   = #1}", "{LBLKIND  = 100}",
      "{STRADCOL = #3}", "m", "{TBLCELL  = #1}\n{STRADCOL = #0}\n{TBLRULE  = #1}\n{RULEDRAW = 0}", "c",
      "{TBLOBJ   = #0}", "after"}},
    {"HeadingRowHeightAndShading",
     [](wwb::Doc& d) {
       // A heading row 0.5 inch high, its first cell grey on white (pattern 4), then shading sprm 191.
       wwb::Bytes shd = wwb::Bytes(1, char(191)) + char(4);
       wwb::add16(shd, 15 | 8 << 5 | 4 << 10);
       wwb::add16(shd, 0);
       d.row({{"head", {}, 0}, {"more", {}, 0}}, {0, 1440, 2880}, wwb::kMain, sprm(186, {1}) + sprm16(189, 720));
       // The shading follows the table definition in the row-end paragraph.
       d.para(0, sprm(24, {1}));
       d.text("body\x07");
       d.para(0, sprm(24, {1}));
       d.text("cell\x07");
       endRowOfTwo(d, shd);
     },
     {"{TBLPROP  = #5}", "{TBLROW   = #1}", "{TBLHIGH  = 500}", "{TBLPROP  = #4}", "head", "{TBLPROP  = #7}",
      "{TBLROW   = #1}", "{TBLFILL  = #1}\n{COLOR    = FILL_ index = 008}\n{COLOR    = BKRND index = 015}\n{PATTERN  = #15}",
      "body"}},
    {"FootnoteInACellKeepsTheTable",
     [](wwb::Doc& d) {
       d.para(0, sprm(24, {1}));
       d.text("cell");
       d.note("in cell");
       d.text("\x07");
       d.para(0, sprm(24, {1}));
       d.text("next\x07");
       endRowOfTwo(d);
       d.line("after");
     },
     {"{TBLOBJ   = #1}", "{TBLROW   = #1}", "cell", "{FTNCONT  = 1}", "in cell", "{FTNCONT  = #0}",
      "{TBLCELL  = #0}", "next", "{TBLROW   = #0}", "{TBLOBJ   = #0}", "after"}},
    {"CellParagraphsKeepTheirOwnLooks",
     [](wwb::Doc& d) {
       // The row is read ahead for its definition: each cell paragraph is still
       // written with its own alignment, a cell of two paragraphs included, the
       // second reached inside a merge field's result that is left out.
       const wwb::Bytes inTable = sprm(24, {1});
       d.para(0, inTable + sprm(5, {1}));
       d.text("centred\x07");
       d.para(0, inTable + sprm(5, {2}));
       d.text("right\xabName");
       d.end();
       d.para(0, inTable + sprm(5, {3}));
       d.text("\xbbjustified\x07");
       endRowOfTwo(d);
       d.line("after");
     },
     {"{TBLOBJ   = #1}", "{TBLROW   = #1}", "{ALIGNTYP = #2}", "centred", "{TBLCELL  = #1}", "{ALIGNTYP = #1}",
      "right", "{ALIGNTYP = #3}", "justified", "{TBLROW   = #0}", "{ALIGNTYP = #0}", "after"}},
    // Paragraphs of one style without sprms, after one with its own spacing, after a
    // row end (read ahead), after a row and after another style's: each has its
    // style's properties.
    {"ParagraphsOfAStyleAfterOthersHaveTheirStyles",
     [](wwb::Doc& d) {
       const int spaced = int(d.styles.size()), cell = spaced + 1;
       d.styles.push_back(style("Spaced", 0, "", sprm16(21, 120)));
       d.styles.push_back(style("Cell", 0, "", sprm(24, {1})));  // in a table
       d.line("pOne");
       d.line("pTwo", 0, sprm16(21, 360));
       d.line("pThree");
       d.line("pFour");
       for (const char* text : {"cOne\x07", "cTwo\x07"}) {
         d.para(cell);
         d.text(text);
         endRowOfTwo(d);
       }
       d.line("pAfter");
       d.line("pFive", spaced);
       d.line("pSix");
     },
     {"{BEGBLSPC = 0}", "pOne", "{BEGBLSPC = 360}", "pTwo", "{BEGBLSPC = 0}", "pThree", "{BEGBLSPC = 0}", "pFour",
      "{TBLOBJ   = #1}", "{TBLROW   = #1}", "cOne", "{TBLROW   = #0}", "{TBLROW   = #1}", "cTwo", "{TBLROW   = #0}",
      "{TBLOBJ   = #0}", "{BEGBLSPC = 0}", "pAfter", "{BEGBLSPC = 120}", "pFive", "{BEGBLSPC = 0}", "pSix"}},
    {"ACellOfManyParagraphsKeepsTheirLooks", [](wwb::Doc& d) { longCell(d, 70); }, longCellListing(70)},
    {"AutonumberFieldsDefineTheirStreamOnce",
     [](wwb::Doc& d) {
       d.para();
       d.field(53, " AUTONUMLGL ", "", wwb::kMain, false);
       d.text(" first");
       d.end();
       d.para();
       d.field(53, " AUTONUMLGL ", "", wwb::kMain, false);
       d.text(" second");
       d.end();
     },
     {"{ANUMDEF  = \"AutoNum\"}", "{ANUMLEV  = #1}\n{ANUMDIS  = #1}\n{ANUMSYM  = #0}\n{ANUMPRE  = NULL}",
      "{ANUMLEV  = #2}\n{ANUMDIS  = #1}\n{ANUMSYM  = #0}\n{ANUMPRE  = \".\"}", "{ANUMDEF  = #0}", "{PARSTART = #0}",
      "{ANUMBER  = \"AutoNum\"}", "{ANUMLEV  = #1}", "{ANUMSET  = 1}", "{ANUMVAL  = #1}", "1", "{ANUMVAL  = #0}",
      "{ANUMBER  = #0}", "first", "{ANUMBER  = \"AutoNum\"}", "{ANUMLEV  = #1}\n{ANUMVAL  = #1}\n2", "second"}},
    {"TocEntriesAndBookmarks",
     [](wwb::Doc& d) {
       d.para();
       d.bookmark("intro");
       d.bookmark("start");
       d.text("Intro text");
       d.field(9, " TC Intro \\l 2 \\n ", "", wwb::kMain, false);
       d.field(9, " TC Intro \\l 2 ", "", wwb::kMain, false);
       d.end();
     },
     {"{X_REF    = \"intro\"}", "{X_REF    = #1}", "{X_REF    = #0}", "{X_REF    = \"start\"}", "Intro text",
      "{TOC_MARK = #1}", "{TOC_MARK = -30670}", "{TOC_MARK = #128}", "Intro", "{TOC_MARK = #0}", "{TOC_MARK = #1}",
      "{TOC_MARK = -22478}"}},
};

void PrintTo(const Edge& e, std::ostream* os) { *os << e.name; }

class Edges : public ::testing::TestWithParam<Edge> {};

TEST_P(Edges, Listing) {
  const Edge& e = GetParam();
  wwb::Doc d;
  e.build(d);
  Result r = listing(d.build());
  ASSERT_EQ(r.status, e.status) << r.err << r.listing;
  if (!e.want.empty()) {
    EXPECT_TRUE(inOrder(r.listing, e.want));
  }
  if (!e.absent.empty()) {
    EXPECT_EQ(r.listing.find(e.absent), std::string::npos) << r.listing;
  }
}

INSTANTIATE_TEST_SUITE_P(Fromww6, Edges, ::testing::ValuesIn(kEdges),
                         [](const ::testing::TestParamInfo<Edge>& i) { return std::string(i.param.name); });

// A note's paragraph writes its own tab stops, and the note's end sets the
// paragraph's back: a paragraph after it with the same stops as the note's
// writes them, not the ones the note's end set back.
TEST(Fromww6, TabStopsAfterANoteAreTheParagraphsOwn) {
  wwb::Doc d;
  d.para(0, sprm(15, {6, 0, 1, 0xE8, 0x03, 0}));  // a stop at 1000
  d.text("a\tb");
  d.note("note");
  d.end();
  d.line("after\tc");
  Result r = listing(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  const size_t noteEnd = r.listing.find("{FTNCONT  = #0}");
  ASSERT_NE(noteEnd, std::string::npos) << r.listing;
  const std::string rest = r.listing.substr(noteEnd);
  EXPECT_EQ(rest.find("{TABLEFT  = 1000}"), std::string::npos) << rest;
  EXPECT_TRUE(inOrder(rest, {"{TABDEF   = #1}", "{TABLEFT  = 720}", "{TABDEF   = #0}", "after", "c"}));
}

// Stories longer than 64 KB and a note after 16 MB of text: each whole, in place.
TEST(Fromww6, LongStoriesStayWholeInPlace) {
  wwb::Doc d;
  std::string longNote, longHead;
  for (int i = 0; i < 7000; i++) longNote += "note" + std::to_string(i % 10) + "xyzab";
  for (int i = 0; i < 7000; i++) longHead += "head" + std::to_string(i % 10) + "qrstu";
  d.section(sprm(153, {0x02}));
  d.headerStory(longHead + "HEADEND");
  std::string para(999, 'm');
  for (int i = 0; i < 16800; i++) d.line(para);
  d.para();
  d.text("before");
  d.note(longNote + "NOTEEND");
  d.text("after");
  d.end();
  ScratchDir dir;
  ASSERT_TRUE(wwb::WriteCompound(dir.file("big.doc"), d.build()));
  KitRun r = runKit("fromww6", {dir.file("big.doc"), dir.file("big.vif"), "0"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string vif = readFile(dir.file("big.vif"));
  size_t head = vif.find(longHead.substr(0, 4000)), headEnd = vif.find("HEADEND");
  size_t before = vif.find("before"), note = vif.find(longNote.substr(0, 4000)), noteEnd = vif.find("NOTEEND"),
         after = vif.find("after");
  ASSERT_NE(head, std::string::npos);
  ASSERT_NE(note, std::string::npos);
  EXPECT_LT(head, headEnd);
  EXPECT_LT(headEnd, vif.find(para));
  EXPECT_GT(before, size_t(16000000));
  EXPECT_LT(before, note);
  EXPECT_LT(note, noteEnd);
  EXPECT_LT(noteEnd, after);
  // Every character of both stories arrives (the text bytes between the records).
  auto count = [&](const std::string& word, size_t from, size_t to) {
    size_t n = 0;
    for (size_t at = vif.find(word, from); at != std::string::npos && at < to; at = vif.find(word, at + 1)) n++;
    return n;
  };
  EXPECT_EQ(count("xyzab", note, noteEnd), 7000u);
  EXPECT_EQ(count("qrstu", head, headEnd), 7000u);
}

// Documents past 32 MB put their formatting pages beyond what a 16-bit page number
// reaches: both readers find them there, so the last paragraphs keep their style
// and their bold word, and the text comes out once, not repeated.
TEST(Fromww6, FormattingPagesPast32MegabytesAreFound) {
  for (bool word2 : {false, true}) {
    SCOPED_TRACE(word2 ? "fromww" : "fromww6");
    wwb::Doc d;
    d.ofWord2(word2);
    wwb::StyleDef h;
    h.name = "Heading";
    h.base = 0;
    h.chpx = word2 ? wwb::Bytes("\x01", 1) : sprm(85, {1});
    d.styles.push_back(h);
    const wwb::Bytes italic = word2 ? wwb::Bytes("\x02", 1) : sprm(86, {1});
    // A run change in every line fills formatting pages all along the text.
    std::string filler(990, 'w');
    for (int i = 0; i < 35000; i++) d.line(filler, 0, "", i % 2 ? italic : wwb::Bytes());
    d.line("Closing heading", 1);
    ScratchDir dir;
    std::string src = dir.file("big.doc");
    if (word2) writeFile(src, d.build());
    else ASSERT_TRUE(wwb::WriteCompound(src, d.build()));
    ASSERT_GT(std::filesystem::file_size(src), uintmax_t(33) << 20);
    KitRun r = runKit(word2 ? "fromww" : "fromww6", {src, dir.file("big.vif"), "0"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_LT(std::filesystem::file_size(dir.file("big.vif")), std::filesystem::file_size(src) * 2);
    std::filesystem::remove(src);
    std::string vif = readFile(dir.file("big.vif"));
    size_t n = 0;
    for (size_t at = vif.find(filler); at != std::string::npos; at = vif.find(filler, at + filler.size())) n++;
    EXPECT_EQ(n, 35000u);
    // The last paragraph is the heading's: its style is called just before it.
    size_t last = vif.rfind("Closing heading"), call = vif.rfind("Heading", last - 1);
    ASSERT_NE(last, std::string::npos);
    ASSERT_NE(call, std::string::npos);
    EXPECT_GT(call, vif.rfind(filler)) << "the last paragraph lost its style";
  }
}

// The runs of a document's formatting pages, read as the text reaches each page:
// a note read from the end of the text and the paragraphs after it keep their
// looks, and a bin table that lists its pages out of text order (or one page
// twice) converts as the one in order does.
TEST(Fromww6, FormattingPagesInAnyOrder) {
  wwb::Doc d;
  const wwb::Bytes italic = sprm(86, {1});
  for (int i = 0; i < 400; i++) {
    d.line("line " + std::to_string(i), 0, "", i % 2 ? italic : wwb::Bytes());
    if (i == 150) {
      d.para();
      d.text("anchor");
      d.note("the note");
      d.text("after", sprm(85, {1}));
      d.end();
    }
  }
  const wwb::Bytes doc = d.build();
  auto le32 = [&doc](size_t at) {
    return uint32_t(uint8_t(doc[at])) | uint32_t(uint8_t(doc[at + 1])) << 8 | uint32_t(uint8_t(doc[at + 2])) << 16 |
           uint32_t(uint8_t(doc[at + 3])) << 24;
  };
  // The character bin table: n + 1 positions, then n page numbers.
  const size_t fc = le32(0xB8), lcb = le32(0xBC), n = (lcb - 4) / 6;
  ASSERT_GE(n, 4u) << "the runs fill several pages";
  const size_t pns = fc + 4 * (n + 1);
  wwb::Bytes reversed = doc, repeated = doc;
  for (size_t i = 0; i < n; i++) reversed.replace(pns + 2 * i, 2, doc, pns + 2 * (n - 1 - i), 2);
  repeated.replace(pns + 2, 2, doc, pns, 2);  // the first page listed again in place of the second

  auto convert = [](const wwb::Bytes& b) {
    ScratchDir dir;
    writeFile(dir.file("in.doc"), b);
    KitRun r = runKit("fromww6", {dir.file("in.doc"), dir.file("out.vif"), "0"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    return readFile(dir.file("out.vif"));
  };
  const std::string ordered = convert(doc);
  EXPECT_EQ(convert(reversed), ordered);
  Result r = listing(doc, false);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(inOrder(r.listing, {"line 150", "anchor", "the note", "after", "line 151", "line 399"}));
  // The first page twice: the second's text has no runs of its own and keeps
  // the style's look; all of the text still comes out.
  const std::string twice = convert(repeated);
  EXPECT_NE(twice.find("line 399"), std::string::npos);
}

// A paragraph's runs are read in one pass up to what ends it or starts inside
// it: the looks of runs that follow each other in a paragraph (many, over the
// ends of formatting pages), and of those after a field, a note, a section
// break and a paragraph's end, are each their own and the text comes once.
TEST(Fromww6, RunsOfAParagraphKeepTheirLooksWhateverEndsThem) {
  wwb::Doc d;
  const wwb::Bytes bold = sprm(85, {1});
  std::vector<std::string> want;
  int n = 0;
  // A word of its own look: bold at every third word, else plain.
  auto word = [&](wwb::Doc& doc) {
    const bool b = n % 3 == 1;
    const std::string w = "w" + std::to_string(n++) + " ";
    doc.text(w, b ? bold : wwb::Bytes());
    want.push_back(b ? "{FONTATTR = #2}" : "{FONTATTR = #0}");
    want.push_back(w);
  };
  d.para();
  for (int i = 0; i < 300; i++) word(d);  // more runs than a formatting page holds
  d.end();
  for (int k = 0; k < 4; k++) {
    d.para();
    word(d);
    word(d);
    switch (k) {
      case 0: d.field(33, " PAGE ", "1"), want.push_back("{MERGTYPE = #0}"); break;
      case 1: d.note("the note"), want.insert(want.end(), {"the note", "{FTNCONT  = #0}"}); break;
      case 2: d.section(sprm(142, {2})), want.push_back("{SECTION  = #1}"); break;
      case 3: d.end(), d.para(); break;  // the paragraph's end after a run
    }
    word(d);
    if (k == 1) want.insert(want.end() - 1, "{PARSTART = #0}");  // the text after a note starts as a paragraph does
    word(d);
    d.end();
  }
  // A run in a symbol font between plain ones: its letters are named, the
  // next run's are text again.
  d.para();
  word(d);
  d.text("a", sprm(93, {1, 0}));
  want.insert(want.end(), {"{FONTNAME = \"Symbol\"}", "{SPECIALC = \"alpha\"}"});
  word(d);
  // A note just before the paragraph's mark: the mark follows the note's end
  // with no paragraph start between them.
  word(d);
  d.note("last note");
  d.end();
  Result r = listing(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(inOrder(r.listing, want));
  const size_t noteEnd = r.listing.find("{FTNCONT  = #0}", r.listing.find("last note"));
  ASSERT_NE(noteEnd, std::string::npos);
  const std::string tail = r.listing.substr(noteEnd, r.listing.find("{CR$$$$$$}", noteEnd) - noteEnd);
  EXPECT_EQ(tail.find("{PARSTART"), std::string::npos) << tail;
  for (int i = 0; i < n; i++) {
    const std::string w = "w" + std::to_string(i) + " ";
    EXPECT_EQ(r.listing.find(w, r.listing.find(w) + 1), std::string::npos) << w << " twice";
  }
}

// Runs of one look (a long name, every attribute) after runs of another and
// after itself: each run's first attribute record carries the italic state of
// the run before, the second its own.
TEST(Fromww6, RunsOfOneLookCarryTheItalicBefore) {
  wwb::Doc d;
  d.fonts = {"Times", std::string(50, 'x')};
  const wwb::Bytes look = sprm(93, {1, 0}) + sprm(94, {3}) + sprm(98, {6}) + sprm16(99, 28);
  const wwb::Bytes italic = look + sprm(86, {1});
  d.para();
  d.text("i1 ", italic);
  d.text("p1 ", look);
  d.text("i2 ", italic);
  d.text("i3 ", italic);
  d.text("p2 ", look);
  d.text("p3 ", look);
  d.end();
  Result r = listing(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::pair<const char*, const char*> kWant[] = {
      {"i1 ", "#0 #1"}, {"p1 ", "#1 #0"}, {"i2 ", "#0 #1"}, {"i3 ", "#1 #1"}, {"p2 ", "#1 #0"}, {"p3 ", "#0 #0"}};
  size_t from = 0;
  for (const auto& [text, attrs] : kWant) {
    const size_t at = r.listing.find(text, from);
    ASSERT_NE(at, std::string::npos) << text;
    std::vector<std::string> got;  // the values of the records since the run before
    for (size_t f = r.listing.find("{FONTATTR = ", from); f < at; f = r.listing.find("{FONTATTR = ", f + 1))
      got.push_back(r.listing.substr(f + 12, r.listing.find('}', f) - f - 12));
    ASSERT_GE(got.size(), 2u) << text;
    EXPECT_EQ(got[got.size() - 2] + " " + got.back(), attrs) << text;
    from = at;
  }
}

// A run without exceptions has its paragraph style's look, kept from the last
// such run while no other look was made: among runs of more sizes than looks
// are kept, and in paragraphs of two styles, each plain run keeps its own.
TEST(Fromww6, RunsWithoutExceptionsKeepTheirStylesLook) {
  wwb::Doc d;
  d.styles.push_back(style("Strong", 0, sprm(85, {1})));
  std::vector<std::string> want;
  for (int i = 0; i < 100; i++) {
    const std::string attr = i % 2 ? "{FONTATTR = #2}" : "{FONTATTR = #0}", n = std::to_string(i);
    d.para(i % 2);
    d.text("p" + n + " ");
    d.text("s" + n + " ", sprm16(99, 30 + i));  // a size of its own
    d.text("q" + n + " ");
    d.end();
    const std::string size = "{FONTSIZE = " + std::to_string(50 * (30 + i)) + "}";
    want.insert(want.end(),
                {"{FONTSIZE = 1200}", attr, "p" + n + " ", size, "s" + n + " ", "{FONTSIZE = 1200}", attr, "q" + n + " "});
  }
  Result r = listing(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(inOrder(r.listing, want));
}

// A size whose run's exceptions end inside its 16-bit value is not applied: the
// run keeps its style's size, where the low byte alone once made it 24 points.
TEST(Fromww6, ASizeItsGroupCutsShortIsNotApplied) {
  wwb::Doc d;
  d.para();
  d.text("whole ", sprm16(99, 28));
  d.text("cut ", sprm(99, {48}));
  d.end();
  Result r = listing(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(inOrder(r.listing, {"{FONTSIZE = 1400}", "whole ", "{FONTSIZE = 1200}", "cut "})) << r.listing;
  EXPECT_EQ(r.listing.find("{FONTSIZE = 2400}"), std::string::npos) << r.listing;
}

// A document of either generation whose font table names `fonts` faces, "Face k".
wwb::Doc withFonts(bool word2, int fonts) {
  wwb::Doc d;
  d.ofWord2(word2);
  d.fonts.clear();
  for (int k = 0; k < fonts; k++) d.fonts.push_back("Face " + std::to_string(k));
  return d;
}

// A run in a font numbered past 255 names that font, not the one its low byte
// gives, in both generations; a font number its group cuts short is not applied
// and the run keeps its style's font.
TEST(Fromww6, FontsNumberedPast255KeepTheirNames) {
  struct Case {
    bool word2;
    wwb::Bytes chpx;
    std::vector<std::string> want;
    std::string absent;
  };
  const wwb::Bytes cut = sprm(85, {1}) + sprm(93, {44});
  const Case cases[] = {
      {false, sprm16(93, 300), {"{FONTNAME = \"Face 300\"}", "far"}, "{FONTNAME = \"Face 44\"}"},
      {false, cut, {"{FONTATTR = #2}", "far"}, "{FONTNAME = \"Face 44\"}"},
      // Word 2's CHPX: its font flag and the 16-bit font number at byte 4.
      {true, wwb::Bytes("\x00\x00\x02\x00\x2C\x01", 6), {"{FONTNAME = \"Face 300\"}", "far"}, "#44"},
  };
  for (const Case& c : cases) {
    wwb::Doc d = withFonts(c.word2, 301);
    d.line("near");
    d.line("far", 0, "", c.chpx);
    Result r = listing(d.build(), !c.word2, c.word2 ? "fromww" : "fromww6");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(inOrder(r.listing, c.want)) << r.listing;
    EXPECT_EQ(r.listing.find(c.absent), std::string::npos) << r.listing;
  }
}

// A run in a font numbered past 255 that the table does not name (past its end,
// or named empty) is written in the document's default font, and the run says
// so: the stream's one-byte number would name another font (300 as 44). A font
// below 256 the table does not name keeps its number.
TEST(Fromww6, FontsPast255TheTableDoesNotNameTakeTheDefault) {
  const std::string note =
      "A run is in a font numbered past 255 that the font table does not name: it is written in the document's "
      "default font.";
  struct Case {
    const char* name;
    bool word2;
    int fonts;  // faces in the table, "Face k"; the last named empty when negative
    wwb::Bytes chpx;
    std::string want, absent;
    bool noted;
  };
  const Case cases[] = {
      {"past the table", false, 3, sprm16(93, 300), "{FONTNAME = \"Face 0\"}", "#44", true},
      {"named empty", false, -301, sprm16(93, 300), "{FONTNAME = \"Face 0\"}", "#44", true},
      {"below 256", false, 3, sprm16(93, 200), "{FONTNAME = #200}", "#44", false},
      {"Word 2, past the table", true, 3, wwb::Bytes("\x00\x00\x02\x00\x2C\x01", 6), "{FONTNAME = \"Times\"}",
       "#44", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wwb::Doc d = withFonts(c.word2, std::abs(c.fonts));
    if (c.fonts < 0) d.fonts.back().clear();
    d.line("near", 0, "", c.word2 ? wwb::Bytes("\x00\x00\x02\x00\x01\x00", 6) : sprm16(93, 1));
    d.line("far", 0, "", c.chpx);
    Result r = listing(d.build(), !c.word2, c.word2 ? "fromww" : "fromww6");
    ASSERT_EQ(r.status, 0) << r.err;
    // The run's own font record, the last before its text.
    const size_t far = r.listing.find("\nfar\n");
    ASSERT_NE(far, std::string::npos) << r.listing;
    const size_t font = r.listing.rfind("{FONTNAME = ", far);
    ASSERT_NE(font, std::string::npos) << r.listing;
    EXPECT_EQ(r.listing.substr(font, r.listing.find('\n', font) - font), c.want) << r.listing;
    EXPECT_EQ(r.listing.find(c.absent), std::string::npos) << r.listing;
    EXPECT_EQ(r.err.find(note) != std::string::npos, c.noted) << r.err;
  }
}

// Damaged documents: cut, with lying FIB fields, with broken formatting pages or
// container chains. Every run ends with one of the kit's codes, never a fault.
TEST(Fromww6, BadInputEndsWithAnErrorCode) {
  wwb::Bytes good = letter().build();
  std::vector<wwb::Bytes> bad;
  for (size_t n = 0; n < good.size(); n += 211) bad.push_back(good.substr(0, n));
  for (size_t field = 0x18; field < 0x1E2; field += 4)
    for (uint32_t v : {0xFFFFFFF0u, 0x7FFFFFFFu, uint32_t(good.size() - 1), 0u}) {
      wwb::Bytes b = good;
      wwb::put32(b, field, v);
      bad.push_back(b);
    }
  for (size_t page = 512; page + 512 <= good.size(); page += 512) {
    wwb::Bytes b = good;
    b[page + 511] = char(0xFF);
    bad.push_back(b);
    b = good;
    for (size_t k = page; k < page + 511; k++) b[k] = char(0xF7);
    bad.push_back(b);
  }
  ScratchDir d;
  ASSERT_TRUE(wwb::WriteCompound(d.file("c.doc"), good));
  wwb::Bytes container = readFile(d.file("c.doc"));
  for (size_t at : {size_t(0x2C), size_t(0x30), size_t(0x3C), size_t(0x4C), size_t(512), size_t(516), size_t(520)}) {
    wwb::Bytes b = container;
    wwb::put32(b, at, 1);  // a sector table or chain that loops onto itself
    bad.push_back(b);
    b = container;
    wwb::put32(b, at, 0x7FFFFFF0);
    bad.push_back(b);
  }
  int i = 0;
  for (const wwb::Bytes& b : bad) {
    for (const char* module : {"fromww6", "fromww"}) {
      std::string src = d.file("bad" + std::to_string(i) + ".doc");
      writeFile(src, b);
      KitRun r = runKit(module, {src, d.file("out.vif"), "0"}, d.path);
      EXPECT_TRUE(r.status == 0 || r.status == 4 || r.status == 8 || r.status == 9 || r.status == 24)
          << module << " case " << i << " status " << r.status << r.err;
      std::filesystem::remove(d.file("vdErrMsg.333"));
    }
    i++;
  }
}

// A table as antiword, LibreOffice and libwpd (after towp5) read it: the cells in
// order, the rows apart.
TEST(Fromww6, TablesReadBackByOthers) {
  if (!onPath("antiword") || !onPath("wpd2text") || !onPath("soffice")) GTEST_SKIP() << "readers missing";
  wwb::Doc d;
  d.line("before");
  d.row({{"north", {}, 0}, {"south", {}, 0}}, {0, 2880, 5760});
  d.row({{"east", {}, 0}, {"west", {}, 0}}, {0, 2880, 5760});
  d.line("after");
  KitChain c({"fromww6", "towp5"});
  ASSERT_TRUE(wwb::WriteCompound(c.d.file("t.doc"), d.build()));
  auto cells = [](const std::string& text) {
    std::string out;
    for (const std::string& l : textLines(text))
      for (const char* w : {"before", "north", "south", "east", "west", "after"})
        if (l.find(w) != std::string::npos) out += std::string(w) + " ";
    return out;
  };
  const std::string want = "before north south east west after ";
  KitRun anti = runProgram("/usr/bin/antiword", {"t.doc"}, c.d.path);
  EXPECT_EQ(cells(anti.out), want) << anti.out;
  EXPECT_TRUE(inOrder(anti.out, {"|north", "|south", "|\n", "|east", "|west"})) << anti.out;
  runProgram("/usr/bin/soffice", {"-env:UserInstallation=file://" + c.d.file("profile"), "--headless",
                                  "--convert-to", "txt:Text", "t.doc"}, c.d.path);
  EXPECT_EQ(cells(readFile(c.d.file("t.txt"))), want) << readFile(c.d.file("t.txt"));
  KitRun wp = runKit("convdriver", {"-p", c.mods, "-im", "fromww6", "-om", "towp5", "-ov", "51", "-o", "t.wp", "t.doc"},
                     c.d.path);
  ASSERT_EQ(wp.status, 0) << wp.out << wp.err;
  KitRun wpd = runProgram("/usr/bin/wpd2text", {"t.wp"}, c.d.path);
  EXPECT_EQ(cells(wpd.out), want) << wpd.out;
}

// A Word 2 memo: a based-on style, runs, a tab, a footnote, a header and a
// field; fromww reads it, also behind a 128-byte prefix, and antiword and
// LibreOffice read the same text.
wwb::Doc memo() {
  wwb::Doc d;
  d.ofWord2();
  wwb::StyleDef h;
  h.name = "Title";
  h.base = 0;
  h.papx = sprm16(21, 240);                 // space before
  h.chpx = wwb::Bytes("\x01\x00\x04\x00\x00\x00\x20\x00", 8);  // bold, 16 pt
  d.styles.push_back(h);
  d.section(sprm(128, {0x02}));             // an odd header
  d.headerStory("Memo head");
  d.line("Weekly memo", 1);
  d.para();
  d.text("Orders rose in ");
  d.text("May", wwb::Bytes("\x02", 1));    // italic
  d.text(".");
  d.note("Counted twice.");
  d.end();
  d.para();
  d.text("Page ");
  d.field(33, " PAGE ", "1");
  d.end();
  d.line("Left\tRight");
  return d;
}

TEST(Fromww, ReadsWord2AsOthersDo) {
  if (!onPath("antiword") || !onPath("wpd2text") || !onPath("soffice")) GTEST_SKIP() << "readers missing";
  KitChain c({"fromww", "towp5", "tocode"});
  writeFile(c.d.file("memo.doc"), memo().build());
  const std::vector<std::string> want = {"Weekly memo", "Orders rose in May.", "Left Right"};
  auto paras = [&](const std::string& text) {
    std::vector<std::string> out;
    for (std::string l : textLines(text)) {
      std::replace(l.begin(), l.end(), '\t', ' ');
      l.erase(std::unique(l.begin(), l.end(), [](char a, char b) { return a == ' ' && b == ' '; }), l.end());
      for (const std::string& w : want)
        if (l.compare(0, w.size(), w) == 0) out.push_back(w);
    }
    return out;
  };
  KitRun anti = runProgram("/usr/bin/antiword", {"memo.doc"}, c.d.path);
  EXPECT_EQ(paras(anti.out), want) << anti.out;
  runProgram("/usr/bin/soffice", {"-env:UserInstallation=file://" + c.d.file("profile"), "--headless",
                                  "--convert-to", "txt:Text", "memo.doc"}, c.d.path);
  EXPECT_EQ(paras(readFile(c.d.file("memo.txt"))), want) << readFile(c.d.file("memo.txt"));
  KitRun wp = runKit("convdriver", {"-p", c.mods, "-im", "fromww", "-om", "towp5", "-ov", "51", "-o", "memo.wp",
                                    "memo.doc"}, c.d.path);
  ASSERT_EQ(wp.status, 0) << wp.out << wp.err;
  KitRun wpd = runProgram("/usr/bin/wpd2text", {"memo.wp"}, c.d.path);
  EXPECT_EQ(paras(wpd.out), want) << wpd.out;
  EXPECT_NE(wpd.out.find("Counted twice."), std::string::npos) << wpd.out;
}

TEST(Fromww, TwoCarriageReturnsInARowAreNoWord2Text) {
  wwb::Doc d = memo();
  d.para();
  d.text("broken\r\r\n");
  Result r = listing(d.build(), false, "fromww");
  EXPECT_EQ(r.status, 8) << r.err;
}

TEST(Fromww, ListingAndPrefix) {
  wwb::Bytes doc = memo().build();
  for (const wwb::Bytes& b : {doc, std::string(128, 'p') + doc}) {
    Result r = listing(b, false, "fromww");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(inOrder(r.listing, {"{IPROGNUM = #33: WordWindows}", "{FORMDEF  = \"Normal\"}", "{FORMDEF  = \"Title\"}",
                                    "{BEGBLSPC = 240}", "{FONTSIZE = 1600}", "{FONTATTR = #2}", "{FORMDEF  = #0}",
                                    "{HOFDEF   = #1}", "Memo head", "{HOFCONT  = #0}", "{FORMCALL = \"Title\"}",
                                    "Weekly memo", "{CR$$$$$$}", "Orders rose in", "{FONTATTR = #1}", "May",
                                    "{FTNREFER = 1}", "Counted twice.", "{FTNCONT  = #0}", "Page",
                                    "{MERGTYPE = #0}", "{TABLEFT  = 720}", "Left", "Right"}));
    EXPECT_EQ(r.listing.find("MVERSION"), std::string::npos);
  }
}

// LibreOffice's reading of a landscape document (its styles, page, header,
// footer, note and table grid, as xmllint finds them in the ODT it saves) and
// what our stream carries of the same document.
TEST(Fromww6, OdtShowsWhatOurStreamCarries) {
  if (!onPath("soffice") || !onPath("xmllint") || !onPath("unzip")) GTEST_SKIP() << "readers missing";
  wwb::Doc d = letter();
  d.section(sprm(162, {1}) + sprm16(164, 15840) + sprm16(165, 12240) + sprm(153, {0x0A}));
  d.headerStory("Wide head");
  d.headerStory("Wide foot");
  d.row({{"alpha", {}, 0}, {"beta", {}, 0}, {"gamma", {}, 0}}, {0, 2000, 4000, 6000});
  d.line("End");
  wwb::Bytes doc = d.build();
  ScratchDir dir;
  ASSERT_TRUE(wwb::WriteCompound(dir.file("wide.doc"), doc));
  KitRun lo = runProgram("/usr/bin/soffice", {"-env:UserInstallation=file://" + dir.file("profile"), "--headless",
                                              "--convert-to", "odt", "wide.doc"}, dir.path);
  ASSERT_EQ(lo.status, 0) << lo.err;
  runProgram("/usr/bin/unzip", {"-o", "wide.odt", "styles.xml", "content.xml"}, dir.path);
  auto xpath = [&](const std::string& file, const std::string& query) {
    std::string out = runProgram("/usr/bin/xmllint", {"--xpath", query, file}, dir.path).out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  };
  EXPECT_NE(xpath("styles.xml", "string(//*[local-name()='style'][@*[local-name()='display-name']='Heading 1']/@*[local-name()='display-name'])"),
            "");
  std::string pages = xpath("styles.xml", "//*[local-name()='page-layout-properties']/@*[local-name()='print-orientation']");
  EXPECT_NE(pages.find("landscape"), std::string::npos) << pages;
  std::string masters = xpath("styles.xml", "string(//*[local-name()='master-styles'])");
  EXPECT_NE(masters.find("Letter head"), std::string::npos) << masters;
  EXPECT_NE(masters.find("Page foot"), std::string::npos) << masters;
  std::string notes = xpath("content.xml", "string(//*[local-name()='note-body'])");
  EXPECT_NE(notes.find("Figures are unaudited."), std::string::npos) << notes;
  std::string cells = xpath("content.xml", "string(//*[local-name()='table'][1]/*[local-name()='table-row'][1])");
  EXPECT_EQ(cells, "alphabetagamma");
  std::string grid = xpath("content.xml", "count(//*[local-name()='table'][1]/*[local-name()='table-row'][1]/*[local-name()='table-cell'])");
  EXPECT_EQ(grid, "3");

  Result r = listing(doc);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(inOrder(r.listing, {"{FORMDEF  = \"heading 1\"}", "{HOFDEF   = #1}", "Letter head", "{HOFDEF   = #2}",
                                  "Page foot", "{FTNREFER = 1}", "Figures are unaudited.", "{PAGEWIDE = 15840}",
                                  "{PAGEHIGH = 12240}", "{ALIGNTYP = #13}", "Wide head", "{TBLOBJ   = #1}",
                                  "{TBLCOL   = #3}", "alpha", "beta", "gamma", "{TBLOBJ   = #0}", "End"}));
}

// Our compound files as libgsf's gsf lists and extracts them: one stream named
// WordDocument holding the document; a container that gsf createole makes of
// the plain file (the stream named after the file) is refused, not guessed at.
TEST(Fromww6, CompoundFilesAsGsfSeesThem) {
  if (!onPath("gsf")) GTEST_SKIP() << "gsf missing: scripts/install-deps";
  ScratchDir d;
  wwb::Bytes doc = letter().build();
  ASSERT_TRUE(wwb::WriteCompound(d.file("c.doc"), doc));
  KitRun list = runProgram("/usr/bin/gsf", {"list", "c.doc"}, d.path);
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_NE(list.out.find(std::to_string(doc.size()) + " WordDocument"), std::string::npos) << list.out;
  KitRun cat = runProgram("/usr/bin/gsf", {"cat", "c.doc", "WordDocument"}, d.path);
  EXPECT_EQ(cat.out, doc);
  writeFile(d.file("plain.doc"), doc);
  KitRun made = runProgram("/usr/bin/gsf", {"createole", "other.doc", "plain.doc"}, d.path);
  ASSERT_EQ(made.status, 0) << made.err;
  Result r = direct(d.file("other.doc"));
  EXPECT_EQ(r.status, 24);
  EXPECT_EQ(r.msg, "8\nDocument is not a WW6/7 file, or is corrupted.");
}

// LibreOffice numbers the outline-numbered paragraphs as we do.
TEST(Fromww6, OutlineNumbersAsLibreOfficeReadsThem) {
  if (!onPath("soffice")) GTEST_SKIP() << "LibreOffice missing: scripts/install-deps";
  wwb::Doc d;
  d.section(outlineSprm());
  d.line("Intro", 0, sprm(13, {1}));
  d.line("Scope", 0, sprm(13, {2}));
  d.line("Goals", 0, sprm(13, {1}));
  ScratchDir dir;
  ASSERT_TRUE(wwb::WriteCompound(dir.file("o.doc"), d.build()));
  runProgram("/usr/bin/soffice", {"-env:UserInstallation=file://" + dir.file("profile"), "--headless", "--convert-to",
                                  "txt:Text", "o.doc"}, dir.path);
  EXPECT_EQ(textLines(readFile(dir.file("o.txt"))), (std::vector<std::string>{"I Intro", "A Scope", "II Goals"}));
  Result r = listing(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(inOrder(r.listing, {"I.", "Intro", "A.", "Scope", "II.", "Goals"}));
}

}  // namespace

namespace {

// A Word 2 table (sprm 154 row definitions in the row-end paragraphs): fromww
// writes its rows and cells as LibreOffice reads them, the columns 7/10 of their
// width in twips and the first cell's borders as rules.
TEST(Fromww, TablesAsLibreOfficeReadsThem) {
  if (!onPath("soffice") || !onPath("xmllint") || !onPath("unzip")) GTEST_SKIP() << "readers missing";
  wwb::Doc d;
  d.ofWord2();
  d.line("before");
  d.row({{"north", {0x0009, 0x0009, 0x0009, 0x0009}, 0}, {"south", {}, 0}}, {0, 1440, 4320});
  d.row({{"east", {}, 0}, {"west", {}, 0}}, {0, 1440, 4320});
  d.line("after");
  wwb::Bytes doc = d.build();
  ScratchDir dir;
  writeFile(dir.file("t.doc"), doc);
  KitRun lo = runProgram("/usr/bin/soffice", {"-env:UserInstallation=file://" + dir.file("profile"), "--headless",
                                              "--convert-to", "odt", "t.doc"}, dir.path);
  ASSERT_EQ(lo.status, 0) << lo.err;
  runProgram("/usr/bin/unzip", {"-o", "t.odt", "content.xml"}, dir.path);
  auto xpath = [&](const std::string& query) {
    std::string out = runProgram("/usr/bin/xmllint", {"--xpath", query, "content.xml"}, dir.path).out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  };
  EXPECT_EQ(xpath("string(//*[local-name()='table'][1]/*[local-name()='table-row'][1])"), "northsouth");
  EXPECT_EQ(xpath("string(//*[local-name()='table'][1]/*[local-name()='table-row'][2])"), "eastwest");
  Result r = listing(doc, false, "fromww");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(inOrder(r.listing, {"before", "{TBLOBJ   = #1}", "{RULEDRAW = ", "{TBLCOL   = #1}", "{TBLWIDE  = 1008}",
                                  "{TBLCOL   = #2}", "{TBLWIDE  = 2016}", "{TBLROW   = #1}", "north", "{TBLCELL  = #0}",
                                  "south", "{TBLROW   = #0}", "{TBLROW   = #1}", "east", "west", "{TBLROW   = #0}",
                                  "{TBLOBJ   = #0}", "after"}));
}

}  // namespace
