// The Word filter library as the host runs it: kvhost filter on Word files made by
// another program, the Dedir document read back as plain text and compared with what
// catdoc and antiword read; refusals; the filter without a display; two conversions
// in one process through the library's own exports.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../../rivad/app/tests/wpscreen.h"
#include "commandoutput.h"
#include "wordvariant.h"
#include "xlt.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = KV_BIN_DIR;
const std::string kLib = KV_KVMSW_LIBRARY;
const std::string kData = KV_TEST_DATA;

struct Outcome {
  int status;
  std::string out, err;
};

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

fs::path scratch() {
  fs::path d = fs::temp_directory_path() / ("kvmsw" + std::to_string(getpid()));
  fs::create_directories(d);
  return d;
}

// The scratch folders go when the test program ends.
struct Cleanup : testing::Environment {
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(scratch(), ignored);
    fs::remove_all(fs::temp_directory_path() / ("w6refuse" + std::to_string(getpid())), ignored);
  }
};
const testing::Environment* const kCleanup = testing::AddGlobalTestEnvironment(new Cleanup);

// Runs a shell command with its two outputs caught.
Outcome run(const std::string& command) {
  fs::path d = scratch();
  std::string cmd = command + " >" + (d / "o").string() + " 2>" + (d / "e").string();
  int raw = std::system(cmd.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(d / "o"), slurp(d / "e")};
}

Outcome convert(const std::string& in, const std::string& out, const std::string& options = "") {
  // A language directory without a glossary: the log line is the untranslated one.
  return run(kBin + "/kvhost filter -nostatus -langdir " + scratch().string() + " " + options + " " + kLib + " " + in + " " +
             out);
}

// The Dedir document as plaindoc writes it out as text.
std::string plainText(const std::string& kw) {
  std::string txt = kw + ".txt";
  EXPECT_EQ(0, run(kBin + "/plaindoc -o " + kw + " " + txt).status);
  return slurp(txt);
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream s(text);
  std::vector<std::string> w;
  for (std::string x; s >> x;) w.push_back(x);
  return w;
}

// UTF-8 as the suite's Latin-1 text: a character beyond Latin-1 has no 8-bit form
// here and becomes "?".
std::string latin1(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    unsigned u = c;
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (n > 1) {
      u = c & (0x3F >> (n - 1));
      for (size_t k = 1; k < n && i + k < utf8.size(); ++k) u = (u << 6) | (utf8[i + k] & 0x3F);
    }
    out += u < 0x100 ? static_cast<char>(u) : '?';
    i += n;
  }
  return out;
}

std::vector<std::string> without(std::vector<std::string> w, const std::string& gone) {
  std::erase(w, gone);
  return w;
}

uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// attrs.doc with the table at the FIB's fc/lcb pair n made to claim far more
// entries than it holds (its first 16-bit count at skip bytes from its start).
template <int n, int skip>
void overcount(std::vector<uint8_t>& word, std::vector<uint8_t>& table) {
  const size_t at = get32(word, 0x9A + 8 * n) + skip;
  table[at] = table[at + 1] = 0xFF;
}

// The main text's field plex with its first mark made an end mark (mark 0), or
// its second mark's CP set to the first one's (mark 1).
template <int mark>
void breakFields(std::vector<uint8_t>& word, std::vector<uint8_t>& table) {
  const uint32_t fc = get32(word, 0x9A + 8 * 16), lcb = get32(word, 0x9A + 8 * 16 + 4);
  const uint32_t count = (lcb - 4) / 6;
  if (mark == 0) {
    uint8_t& ch = table[fc + (count + 1) * 4];
    ch = static_cast<uint8_t>((ch & 0xE0) | 21);
  } else {
    std::copy_n(table.begin() + fc, 4, table.begin() + fc + 4);
  }
}

// The last style of the style sheet with an entry too short for its head.
void cutLastStyle(std::vector<uint8_t>& word, std::vector<uint8_t>& table) {
  auto le16 = [&table](size_t at) { return static_cast<size_t>(table[at] | table[at + 1] << 8); };
  const size_t fc = get32(word, 0x9A + 8 * 1);
  const size_t cstd = le16(fc + 2);
  size_t slot = fc + 2 + le16(fc), last = 0;
  for (size_t i = 0; i < cstd; ++i) {
    if (le16(slot)) last = slot;
    slot += 2 + le16(slot);
  }
  table[last] = 4;
  table[last + 1] = 0;
}

// The last font of the font table with an entry too short for its fixed fields.
void cutLastFont(std::vector<uint8_t>& word, std::vector<uint8_t>& table) {
  const size_t fc = get32(word, 0x9A + 8 * 15);
  const size_t count = static_cast<size_t>(table[fc] | table[fc + 1] << 8);
  size_t font = fc + 4;
  for (size_t i = 0; i + 1 < count; ++i) font += 1 + table[font];
  table[font] = 10;
}

// The first row definition with a cell count its operand cannot hold.
void overcountRowCells(std::vector<uint8_t>& word) {
  const uint8_t sprm[] = {0x08, 0xD6};
  auto at = std::search(word.begin(), word.end(), std::begin(sprm), std::end(sprm));
  if (at != word.end()) at[4] = 200;
}

// textflow.doc with its one piece cut in two inside its second paragraph.
void splitFirstPiece(std::vector<uint8_t>& word, std::vector<uint8_t>& table) {
  auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
  };
  const uint32_t fcClx = get32(word, 0x1A2), lcbClx = get32(word, 0x1A6);
  size_t at = fcClx;
  while (table[at] == 1) at += 3 + (table[at + 1] | table[at + 2] << 8);
  const std::vector<uint8_t> prefix(table.begin() + fcClx, table.begin() + static_cast<long>(at));
  const uint32_t lcb = get32(table, at + 1);
  const size_t plc = at + 5, n = (lcb - 4) / 12;
  std::vector<uint32_t> cps;
  for (size_t i = 0; i <= n; ++i) cps.push_back(get32(table, plc + 4 * i));
  std::vector<std::vector<uint8_t>> pcds;
  for (size_t i = 0; i < n; ++i) {
    const size_t p = plc + 4 * (n + 1) + 8 * i;
    pcds.emplace_back(table.begin() + static_cast<long>(p), table.begin() + static_cast<long>(p) + 8);
  }
  const uint32_t cut = 50;  // inside "Line one", after the first paragraph's 45 characters
  ASSERT_GT(cps[1], cut);
  cps.insert(cps.begin() + 1, cut);
  std::vector<uint8_t> second = pcds[0];
  put32(second, 2, get32(second, 2) + 2 * cut);
  pcds.insert(pcds.begin() + 1, second);
  std::vector<uint8_t> clx = prefix;
  clx.push_back(2);
  clx.resize(clx.size() + 4);
  put32(clx, clx.size() - 4, static_cast<uint32_t>(4 * cps.size() + 8 * pcds.size()));
  for (uint32_t cp : cps) {
    clx.resize(clx.size() + 4);
    put32(clx, clx.size() - 4, cp);
  }
  for (const auto& p : pcds) clx.insert(clx.end(), p.begin(), p.end());
  put32(word, 0x1A2, static_cast<uint32_t>(table.size()));
  put32(word, 0x1A6, static_cast<uint32_t>(clx.size()));
  table.insert(table.end(), clx.begin(), clx.end());
  (void)lcbClx;
}

std::string flowOf(const std::string& kw) {
  std::string doc = slurp(kw);
  size_t a = doc.find("<start_flow>"), b = doc.find("<end_flow>");
  return a == std::string::npos || b == std::string::npos ? "" : doc.substr(a, b - a);
}

TEST(Kvmsw, ConvertsTheTextFlowAsCatdocAndAntiwordReadIt) {
  const fs::path d = scratch();
  const std::string textflow = kData + "/textflow.doc", breaks = kData + "/breaks.doc";
  // catdoc shows hidden text, which the filter leaves out.
  const auto textflowWords = without(words(latin1(CommandOutput("catdoc -d utf-8 " + textflow))), "hidden");
  ASSERT_FALSE(textflowWords.empty());
  const std::string twoPieces = WordVariant("twopieces", nullptr, u"", splitFirstPiece);
  struct {
    std::string name, in;
    std::vector<std::string> expected;
    int pageBreaks;
  } cases[] = {
      {"textflow", textflow, textflowWords, 1},
      {"breaks", breaks, words(CommandOutput("antiword -m 8859-1.txt " + breaks)), 2},
      {"breaks-catdoc", breaks, words(latin1(CommandOutput("catdoc -d utf-8 " + breaks))), 2},
      {"twopieces", twoPieces, textflowWords, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.expected.empty());
    const std::string kw = (d / (c.name + ".kw")).string();
    Outcome o = convert(c.in, kw);
    ASSERT_EQ(0, o.status) << o.err;
    EXPECT_NE(std::string::npos, o.out.find("MS Word filter @(#)Version: ")) << o.out;
    EXPECT_NE(std::string::npos, o.out.find("MS Word filter @(#)Machine: ")) << o.out;
    // The language folder given holds no glossary: said once, with the file tried.
    EXPECT_NE(std::string::npos, o.out.find("Could not load language glossary " + d.string() + "/trLocal.eng; the "
                                            "texts stay in English\n"))
        << o.out;
    const std::string text = plainText(kw);
    EXPECT_EQ(c.expected, words(text));
    EXPECT_EQ(c.pageBreaks, std::count(text.begin(), text.end(), '\f'));
  }
  // The cut leaves the paragraphs as they were: one paragraph over both pieces.
  EXPECT_EQ(plainText((d / "textflow.kw").string()), plainText((d / "twopieces.kw").string()));
  // A tab stays a tab, a line break a line feed, Latin-1 stays, the rest is "?".
  const std::string flow = flowOf((d / "textflow.kw").string());
  EXPECT_NE(std::string::npos, flow.find("with a^ajtab")) << flow;
  EXPECT_NE(std::string::npos, flow.find("Line one\\nline two")) << flow;
  EXPECT_NE(std::string::npos, flow.find("Greek ??? and")) << flow;
}

// The hand-built Word 6 file (word6.py), plain and as the WordDocument stream of a
// compound file: walked directly, without a piece table.
TEST(Kvmsw, AWord6FilePlainAndInACompoundFile) {
  const fs::path d = scratch();
  const std::string plain = kData + "/word6.doc", compound = (d / "word6cfb.doc").string();
  {
    const std::string bytes = slurp(plain);
    std::u16string name(compound.begin(), compound.end());
    IStorage* root = nullptr;
    ASSERT_EQ(S_OK, StgCreateDocfile(name.c_str(), STGM_CREATE | STGM_READWRITE, 0, &root));
    wordvariant::writeStream(root, u"WordDocument", std::vector<uint8_t>(bytes.begin(), bytes.end()));
    root->Commit(0);
    root->Release();
  }
  // What soffice reads in it (the command is beside the fixture), less the hidden run.
  const std::vector<std::string> expected =
      words("First paragraph\twith a tab.\nSecond with a line\nbreak and caf\xe9.\nShown text.\n"
            "Before\fafter the page break.\n");
  // catdoc reads the compound file (antiword finds it too small), hidden run and all.
  const auto catdoc = without(words(latin1(CommandOutput("catdoc -d utf-8 " + compound))), "SECRET");
  EXPECT_EQ(expected, catdoc);
  // Fast-saved: the same text in two pieces, cut inside the second paragraph.
  std::string fast = slurp(plain);
  {
    auto put32 = [&fast](size_t at, uint32_t v) {
      for (int k = 0; k < 4; ++k) fast[at + k] = static_cast<char>(v >> (8 * k));
    };
    const uint32_t ccp = static_cast<uint8_t>(fast[0x34]) | static_cast<uint8_t>(fast[0x35]) << 8;
    const size_t clx = 0x6C0;
    fast[clx] = 2;
    put32(clx + 1, 4 * 3 + 8 * 2);
    put32(clx + 5, 0);
    put32(clx + 9, 40);
    put32(clx + 13, ccp);
    put32(clx + 17 + 2, 0x400);
    put32(clx + 25 + 2, 0x400 + 40);
    put32(0x58 + 8 * 33, clx);
    put32(0x58 + 8 * 33 + 4, 1 + 4 + 28);
    fast[0x0A] |= 0x04;  // fComplex
  }
  const std::string fastPath = (d / "fast6.doc").string();
  std::ofstream(fastPath, std::ios::binary) << fast;
  for (const std::string& in : {plain, compound, fastPath}) {
    SCOPED_TRACE(in);
    const std::string kw = (d / (fs::path(in).filename().string() + ".kw")).string();
    Outcome o = convert(in, kw);
    ASSERT_EQ(0, o.status) << o.err;
    const std::string text = plainText(kw);
    EXPECT_EQ(expected, words(text));
    EXPECT_EQ(1, std::count(text.begin(), text.end(), '\f'));
    EXPECT_NE(std::string::npos, slurp(kw).find("\"Corvexware MS Word 6.0/7.0 import filter\""));
    if (in == fastPath) {
      EXPECT_EQ(plainText((d / "word6.doc.kw").string()), text);
    }
  }
}

// The kit's Word 6 compound file (styles with their sizes, a piece table, a footnote
// whose text plex has no closing position): its body reaches plaindoc as antiword
// reads it, and its footnote the document.
TEST(Kvmsw, AWord6DocumentWithStylesAndAFootnote) {
  const fs::path d = scratch();
  const std::string in = kData + "/../../../../kit/winword/tests/data/letter.doc", kw = (d / "letter.kw").string();
  Outcome o = convert(in, kw);
  ASSERT_EQ(0, o.status) << o.err;
  const std::string doc = slurp(kw);
  EXPECT_EQ(std::string::npos, doc.find("size:0")) << doc;
  EXPECT_NE(std::string::npos, doc.find("A footnote text.")) << doc;
  // antiword's body: the words before its footnote rule, without the note marks.
  std::string theirs = CommandOutput("antiword -m 8859-1.txt " + in);
  theirs = theirs.substr(0, theirs.find("----"));
  for (size_t at; (at = theirs.find("[1]")) != std::string::npos;) theirs.erase(at, 3);
  ASSERT_FALSE(words(theirs).empty());
  EXPECT_EQ(words(theirs), words(plainText(kw)));
}

// Characters of a Word 97 16-bit piece without a Latin-1 form, and Macintosh text of
// a Word 6 file: textflow.doc with its Greek letters replaced, word6.doc marked as
// written on a Macintosh.
TEST(Kvmsw, CharactersWithoutALatin1FormAndMacintoshText) {
  const fs::path d = scratch();
  const std::string special = WordVariant("special", [](std::vector<uint8_t>& b) {
    const uint8_t greek[] = {0xB1, 0x03, 0xB2, 0x03, 0xB3, 0x03};  // U+03B1 U+03B2 U+03B3
    auto at = std::search(b.begin(), b.end(), std::begin(greek), std::end(greek));
    if (at == b.end()) return;
    const uint8_t now[] = {0x13, 0x20, 0xB7, 0xF0, 0x85, 0x00};  // U+2013 U+F0B7 U+0085
    std::copy(std::begin(now), std::end(now), at);
  });
  std::string mac = slurp(kData + "/word6.doc");
  mac[0x12] = 1;  // envr: a Macintosh
  const size_t cafe = mac.find("caf\xe9.");
  mac[cafe] = '\xde';     // "fi"
  mac[cafe + 4] = '\xd2';  // two grave accents
  const std::string macPath = (d / "mac6.doc").string();
  std::ofstream(macPath, std::ios::binary) << mac;
  struct {
    std::string in, expected;
  } cases[] = {{special, "Greek -\xb7... and"}, {macPath, "line\nbreak and fiaf\xc8``"}};
  for (const auto& c : cases) {
    const std::string kw = c.in + ".kw";
    ASSERT_EQ(0, convert(c.in, kw).status);
    EXPECT_NE(std::string::npos, plainText(kw).find(c.expected)) << plainText(kw);
  }
}

// Facing pages are the Dedir document's only with mirror margins too.
void setDop(std::vector<uint8_t>& word, std::vector<uint8_t>& table, bool mirror) {
  const uint32_t fcDop = word[0x192] | word[0x193] << 8 | word[0x194] << 16 | uint32_t(word[0x195]) << 24;
  table[fcDop] |= 0x01;
  if (mirror) table[fcDop + 6] |= 0x20;
}

TEST(Kvmsw, FacingPagesWithMirrorMarginsOnly) {
  const fs::path d = scratch();
  const std::string facing = WordVariant("facing", nullptr, u"", [](std::vector<uint8_t>& w, std::vector<uint8_t>& t) {
    setDop(w, t, false);
  });
  const std::string mirrored = WordVariant("mirrored", nullptr, u"", [](std::vector<uint8_t>& w, std::vector<uint8_t>& t) {
    setDop(w, t, true);
  });
  for (const auto& [in, set] : {std::pair{facing, false}, std::pair{mirrored, true}}) {
    const std::string kw = in + ".kw";
    ASSERT_EQ(0, convert(in, kw).status);
    const std::string doc = slurp(kw);
    const std::string globals = doc.substr(doc.find("<Globals"), doc.find(">", doc.find("<Globals")) - doc.find("<Globals"));
    EXPECT_EQ(set, globals.find("facingPages") != std::string::npos) << globals;
  }
}

TEST(Kvmsw, AnEmptyDocumentIsTheMinimalDocument) {
  const std::string kw = (scratch() / "empty.kw").string();
  ASSERT_EQ(0, convert(kData + "/empty.doc", kw).status);
  const std::string doc = slurp(kw);
  std::string flow = flowOf(kw);
  // The flow holds the one empty paragraph and its section, nothing else.
  EXPECT_TRUE(words(plainText(kw)).empty()) << plainText(kw);
  EXPECT_NE(std::string::npos, flow.find("<para \"Normal\" justifyLeft >\n<section ")) << flow;
  EXPECT_EQ(std::string::npos, flow.find("<text")) << flow;
  size_t colours = 0;
  for (size_t at = doc.find("<color "); at != std::string::npos; at = doc.find("<color ", at + 1)) ++colours;
  EXPECT_EQ(17u, colours);
  for (const char* part : {"<start_styles>", "<end_styles>", "<start_vars>", "<end_vars>", "<end_document>",
                           "\"Creator$\" \"Corvexware MS Word 8.0 import filter\"",
                           "\"VersionFilter$\" \"libkvmsw.so\""})
    EXPECT_NE(std::string::npos, doc.find(part)) << part;
}

TEST(Kvmsw, RefusalsReportAndReturnTheirStatus) {
  const fs::path d = scratch();
  const std::string garbage = (d / "garbage.doc").string();
  std::ofstream(garbage) << "this is not a Word file at all";
  struct {
    std::string name, in, options, out;
    int status;
    std::string message;
  } cases[] = {
      {"garbage", garbage, "", "", -1, "libkvmsw.so Error: the file is not a valid OLE format."},
      {"missing", (d / "none.doc").string(), "", "", -1, "Could not Open Input File"},
      {"wident", WordVariant("wident", [](std::vector<uint8_t>& b) { b[0] = 0xDB; }), "", "", -1,
       "Unrecognized version of Word detected"},
      {"encrypted", WordVariant("encrypted", [](std::vector<uint8_t>& b) { b[0x0B] |= 1; }), "", "", -1,
       "password protected"},
      {"fastsaved", WordVariant("fast", [](std::vector<uint8_t>& b) { b[0x0A] |= 4; }), "-fs 1", "", 9, ""},
      {"notable", WordVariant("notable", nullptr, u"1Table"), "", "", -1, "can't open Table stream"},
      {"cut64", WordVariant("cut64", [](std::vector<uint8_t>& b) { b.resize(64); }), "", "", -1, "Confused"},
      {"cut600", WordVariant("cut600", [](std::vector<uint8_t>& b) { b.resize(600); }), "", "", -1, "Confused"},
      {"cut1200", WordVariant("cut1200", [](std::vector<uint8_t>& b) { b.resize(1200); }), "", "", -1, "Confused"},
      {"unwritable", kData + "/textflow.doc", "", "/no/such/dir/x.kw", 10254, "/no/such"},
      // Counts of the style sheet, the font table and the section table that do not
      // fit their tables.
      {"styles", WordVariant("styles", nullptr, u"", overcount<1, 2>, kData + "/attrs.doc"), "", "", -1,
       "Confused: style sheet"},
      {"fonts", WordVariant("fonts", nullptr, u"", overcount<15, 0>, kData + "/attrs.doc"), "", "", -1,
       "W6ReadFontTable: count of bytes mismatch"},
      // A style, a font and a row definition whose fields their entries cut short.
      {"shortstyle", WordVariant("shortstyle", nullptr, u"", cutLastStyle, kData + "/attrs.doc"), "", "", -1,
       "Confused: style sheet"},
      {"shortfont", WordVariant("shortfont", nullptr, u"", cutLastFont, kData + "/attrs.doc"), "", "", -1,
       "Confused: font table"},
      {"rowcells", WordVariant("rowcells", overcountRowCells, u"", nullptr, kData + "/attrs.doc"), "", "", -1,
       "Confused"},
      {"sections", WordVariant("sections", [](std::vector<uint8_t>& b) { ++b[0x9A + 8 * 6 + 4]; }, u"", nullptr,
                               kData + "/attrs.doc"),
       "", "", -1, "ReadSedTable: SED table size error"},
      // A header plex that is no whole number of CPs, a field plex of no whole
      // number of entries.
      {"headers", WordVariant("headers", [](std::vector<uint8_t>& b) { ++b[0x9A + 8 * 11 + 4]; }, u"", nullptr,
                              kData + "/notes.doc"),
       "", "", -1, "ReadHdrFtrTable: table size error"},
      {"fields", WordVariant("fields", [](std::vector<uint8_t>& b) { ++b[0x9A + 8 * 16 + 4]; }, u"", nullptr,
                             kData + "/notes.doc"),
       "", "", -1, "ReadFldTable: iMac error"},
      // A field whose begin mark the plex calls an end mark; a field whose next mark
      // the plex puts at its own begin mark.
      {"fieldmark", WordVariant("fieldmark", nullptr, u"", breakFields<0>, kData + "/fields.doc"), "", "", -1,
       "BeginReadField: improper boundary"},
      {"fieldorder", WordVariant("fieldorder", nullptr, u"", breakFields<1>, kData + "/fields.doc"), "", "", -1,
       "W6ReadFieldInstr: cp out of field range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = c.out.empty() ? (d / (c.name + ".kw")).string() : c.out;
    Outcome o = convert(c.in, out, c.options);
    EXPECT_EQ(1, o.status);
    EXPECT_NE(std::string::npos, o.err.find("kvmsw_main returned " + std::to_string(c.status))) << o.err;
    EXPECT_NE(std::string::npos, o.err.find(c.message)) << o.err;
    EXPECT_FALSE(fs::exists(out));
    if (c.status == 9) {
      EXPECT_NE(std::string::npos, o.out.find("Aborting import of fast save document")) << o.out;
    }
  }
  // Converting a fast-saved document is the host's choice.
  Outcome fast = convert(WordVariant("fast", [](std::vector<uint8_t>& b) { b[0x0A] |= 4; }),
                         (d / "fast.kw").string(), "-fs 0");
  EXPECT_EQ(0, fast.status) << fast.err;
  EXPECT_NE(std::string::npos, slurp(d / "fast.kw").find("import filter (doc fast-saved)"));
}

// A table whose paragraphs lost their table properties (sprmPFInTable and
// sprmPFTtp made an unknown sprm in the disk pages): the cell marks end plain
// paragraphs, never raw characters, and the run reports the mismatch and fails
// after writing what it read. A stream zeroed in its second half fails as well.
TEST(Kvmsw, FormattingThatDoesNotMatchTheTextIsReported) {
  const fs::path d = scratch();
  const std::string untabled = WordVariant("untabled", [](std::vector<uint8_t>& b) {
    const uint32_t fcMac = uint32_t(b[0x1C]) | uint32_t(b[0x1D]) << 8 | uint32_t(b[0x1E]) << 16 | uint32_t(b[0x1F]) << 24;
    for (size_t i = fcMac; i + 3 <= b.size(); ++i)
      if ((b[i] == 0x16 || b[i] == 0x17) && b[i + 1] == 0x24 && b[i + 2] == 1) b[i] = 0x00;
  }, u"", nullptr, kData + "/attrs.doc");
  const std::string kw = (d / "untabled.kw").string();
  Outcome o = convert(untabled, kw);
  EXPECT_EQ(1, o.status);
  EXPECT_NE(std::string::npos, o.err.find("kvmsw_main returned -1")) << o.err;
  EXPECT_NE(std::string::npos, o.err.find("formatting does not match its text")) << o.err;
  ASSERT_TRUE(fs::exists(kw));
  EXPECT_EQ(std::string::npos, slurp(kw).find('\x07'));
  const std::string zeroed = WordVariant("zeroed", [](std::vector<uint8_t>& b) {
    std::fill(b.begin() + static_cast<long>(b.size() / 2), b.end(), 0);
  }, u"", nullptr, kData + "/attrs.doc");
  EXPECT_EQ(1, convert(zeroed, (d / "zeroed.kw").string()).status);
}

// A table whose paragraphs' formatting pages were zeroed (the WordDocument
// stream's second half): its text is covered by no paragraph run and its cell
// marks by no row. The run says so and fails, writing every cell's words apart;
// the intact file converts whole, with antiword's words.
TEST(Kvmsw, TextThatNoParagraphRunCoversIsReported) {
  const fs::path d = scratch();
  std::string theirs = CommandOutput("antiword -m 8859-1.txt " + kData + "/w4_table.doc");
  std::erase(theirs, '|');
  ASSERT_EQ(35u, words(theirs).size()) << theirs;
  const std::string whole = (d / "whole.kw").string(), zeroed = (d / "zeroed.kw").string();
  Outcome o = convert(kData + "/w4_table.doc", whole);
  ASSERT_EQ(0, o.status) << o.err;
  EXPECT_EQ(words(theirs), words(plainText(whole)));
  o = convert(kData + "/w4_table.zeroed-half.doc", zeroed);
  EXPECT_EQ(1, o.status);
  EXPECT_NE(std::string::npos, o.err.find("formatting does not match its text; the part read is written")) << o.err;
  ASSERT_TRUE(fs::exists(zeroed));
  EXPECT_EQ(words(theirs), words(plainText(zeroed)));
  EXPECT_EQ(std::string::npos, slurp(zeroed).find("^ah"));
}

// attrs.doc's formatting pages moved past 32 MiB of its WordDocument stream, the
// bin tables naming them by the low 16 bits of their numbers, as LibreOffice
// writes a document that long.
void pagesPast32MiB(std::vector<uint8_t>& word, std::vector<uint8_t>& table) {
  constexpr size_t kPage = 512, kFar = 0x10000;
  std::vector<std::vector<uint8_t>> moved;
  for (int n : {12, 13}) {
    const uint32_t fc = get32(word, 0x9A + 8 * n), lcb = get32(word, 0x9A + 8 * n + 4), count = (lcb - 4) / 8;
    for (uint32_t i = 0; i < count; ++i) {
      const size_t at = fc + 4 * (count + 1) + 4 * i, pn = get32(table, at);
      moved.emplace_back(word.begin() + long(pn * kPage), word.begin() + long((pn + 1) * kPage));
      const uint32_t far = uint32_t(kFar + moved.size() - 1);
      for (int k = 0; k < 4; ++k) table[at + size_t(k)] = k < 2 ? uint8_t(far >> (8 * k)) : 0;
    }
  }
  word.resize(kFar * kPage, 0);
  for (const auto& page : moved) word.insert(word.end(), page.begin(), page.end());
}

TEST(Kvmsw, FormattingPagesPast32MiBAreFound) {
  const fs::path d = scratch();
  const std::string far = WordVariant("far", nullptr, u"", pagesPast32MiB, kData + "/attrs.doc");
  ASSERT_GT(fs::file_size(far), 32u << 20);
  const std::string near = (d / "near.kw").string(), moved = (d / "far.kw").string();
  ASSERT_EQ(0, convert(kData + "/attrs.doc", near).status);
  Outcome o = convert(far, moved);
  ASSERT_EQ(0, o.status) << o.err;
  ASSERT_FALSE(flowOf(near).empty());
  EXPECT_EQ(flowOf(near), flowOf(moved));
}

// The character pages of drawtext.doc cut short before the text-box story, so the
// story that a shape's text box reads ends the conversion: the box and the drawing's
// shape list are freed on the way out (valgrind finds no block lost).
void cutCharactersBeforeTheBoxes(std::vector<uint8_t>& w, std::vector<uint8_t>& t) {
  auto u32 = [](const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
  };
  const uint32_t base = u32(w, 0x4C) + u32(w, 0x50) + u32(w, 0x54) + u32(w, 0x5C) + u32(w, 0x60);
  size_t p = u32(w, 0x1A2);
  while (t[p] == 1) p += 3 + (t[p + 1] | t[p + 2] << 8);
  const uint32_t n = (u32(t, p + 1) - 4) / 12;
  const uint32_t fc = u32(t, p + 5 + 4 * (n + 1) + 2);  // the first piece holds the story
  const uint32_t cut = fc & 0x40000000u ? (fc & ~0x40000000u) / 2 + base : fc + 2 * base;
  const uint32_t bins = u32(w, 0xFA), count = (u32(w, 0xFE) - 4) / 8;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t page = size_t(u32(t, bins + 4 * (count + 1) + 4 * i)) * 512;
    for (uint32_t k = 0; k <= w[page + 511]; ++k)
      if (u32(w, page + 4 * k) > cut)
        for (int b = 0; b < 4; ++b) w[page + 4 * k + b] = uint8_t(cut >> (8 * b));
  }
}

TEST(Kvmsw, ADrawingThatEndsTheConversionLeavesNothingAllocated) {
  if (access("/usr/bin/valgrind", X_OK) != 0) GTEST_SKIP() << "no valgrind";
#if defined(__SANITIZE_ADDRESS__)
  // The address checker's build runs under its own leak check, which valgrind cannot.
  GTEST_SKIP() << "valgrind does not run the address checker's build";
#endif
  const fs::path d = scratch();
  const std::string cut = WordVariant("cutboxes", nullptr, u"", cutCharactersBeforeTheBoxes, kData + "/drawtext.doc");
  Outcome o = run("/usr/bin/valgrind --leak-check=full --errors-for-leak-kinds=definite --error-exitcode=99 " + kBin +
                  "/kvhost filter -nostatus " + kLib + " " + cut + " " + (d / "cutboxes.kw").string());
  EXPECT_EQ(1, o.status) << o.err;
  EXPECT_NE(std::string::npos, o.err.find("FindTfc: could not find text run begin")) << o.err;
  EXPECT_NE(std::string::npos, o.err.find("definitely lost: 0 bytes")) << o.err;
}

TEST(Kvmsw, WithoutADisplayTheTwoLinesAreWrittenAndTextStillConverts) {
  const fs::path d = scratch();
  Outcome none = run("env -u DISPLAY " + kBin + "/kvhost filter -nostatus " + kLib + " " + kData +
                     "/textflow.doc " + (d / "nodisplay.kw").string());
  ASSERT_EQ(0, none.status) << none.err;
  EXPECT_NE(std::string::npos, none.err.find("Could not open X display \"\"\n"
                                             "The connection is required for font access.\n"))
      << none.err;
  if (const char* display = std::getenv("DISPLAY"); display && *display) {
    Outcome with = convert(kData + "/textflow.doc", (d / "display.kw").string(),
                           "-sysdir " + std::string(KV_TEXTFONTS_SUITE));
    ASSERT_EQ(0, with.status) << with.err;
    EXPECT_EQ(std::string::npos, with.err.find("Could not open X display")) << with.err;
    EXPECT_EQ(plainText((d / "nodisplay.kw").string()), plainText((d / "display.kw").string()));
  }
}

// The caller's side, in this process.
std::vector<std::string> logged, reported;
void onLog(const char* line) { logged.push_back(line); }
void onError(int code, const char* text) { reported.push_back(std::to_string(code) + " " + text); }
int widen(char16_t* dst, const char* src, int count) {
  int i = 0;
  for (; i < count && src[i]; ++i) dst[i] = static_cast<unsigned char>(src[i]);
  return i;
}
int narrow(char* dst, const char16_t* src, int count) {
  int i = 0;
  for (; i < count && src[i]; ++i) {
    if (src[i] >= 256) return -1;
    dst[i] = static_cast<char>(src[i]);
  }
  return i;
}
int length(const char16_t* s) {
  int n = 0;
  while (s[n]) ++n;
  return n;
}

TEST(Kvmsw, TwoConversionsInOneProcessThroughTheTwoExports) {
  const std::string exports = CommandOutput("nm -D --defined-only " + kLib + " | awk '{print $3}' | sort");
  EXPECT_EQ("FileHasKeyValue\nkvmsw_main\n", exports);

  void* lib = dlopen(kLib.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  ASSERT_NE(nullptr, lib) << dlerror();
  typedef int (*Entry)(const char16_t*, const char16_t*, const ofShlibFuncInfo*);
  auto entry = reinterpret_cast<Entry>(dlsym(lib, "kvmsw_main"));
  ASSERT_NE(nullptr, entry);
  // Only what the text flow reaches; the missing status report is an empty answer.
  ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT] = {};
  table[0].func = reinterpret_cast<OleGenericFunc>(&onError);
  table[2].func = reinterpret_cast<OleGenericFunc>(&onLog);
  table[15].func = reinterpret_cast<OleGenericFunc>(&StgOpenStorage);
  table[16].func = reinterpret_cast<OleGenericFunc>(&StgCreateDocfile);
  table[17].func = reinterpret_cast<OleGenericFunc>(&widen);
  table[18].func = reinterpret_cast<OleGenericFunc>(&narrow);
  table[19].func = reinterpret_cast<OleGenericFunc>(&length);
  const fs::path d = scratch();
  auto u16 = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };
  const std::string first = (d / "first.kw").string(), second = (d / "second.kw").string();
  EXPECT_EQ(0, entry(u16(kData + "/textflow.doc").c_str(), u16(first).c_str(), table)) << reported.front();
  EXPECT_EQ(0, entry(u16(kData + "/breaks.doc").c_str(), u16(second).c_str(), table)) << reported.front();
  // textflow.doc's Greek letters have no form in the suite's set: the run says so.
  ASSERT_EQ(1u, reported.size());
  EXPECT_EQ(0u, reported[0].find("-1 libkvmsw.so Note: 8 characters ")) << reported[0];
  reported.clear();
  EXPECT_EQ(-1, entry(u16(kData + "/none.doc").c_str(), u16((d / "third.kw").string()).c_str(), table));
  EXPECT_EQ(std::vector<std::string>{"-1 libkvmsw.so Error: Could not Open Input File " + kData +
                                     "/none.doc: No such file or directory\n"},
            reported);
  // A path the caller cannot narrow is refused, not cut.
  EXPECT_EQ(-1, entry(u"\u0416.doc", u16((d / "fourth.kw").string()).c_str(), table));
  ASSERT_EQ(2u, reported.size());
  EXPECT_EQ("-1 libkvmsw.so Error: a path cannot be converted\n", reported[1]);
  // Empty paths convert to empty paths, which open nothing.
  EXPECT_EQ(-1, entry(u"", u"", table));
  ASSERT_EQ(3u, reported.size());
  EXPECT_EQ(reported[2], "-1 libkvmsw.so Error: Could not Open Input File : No such file or directory\n");
  // Each call logs the version lines again, and the two documents are each their own.
  EXPECT_EQ(5, std::count_if(logged.begin(), logged.end(), [](const std::string& l) {
              return l.rfind("MS Word filter @(#)Version: ", 0) == 0;
            }));
  EXPECT_EQ(words(plainText(first)), without(words(latin1(CommandOutput("catdoc -d utf-8 " + kData + "/textflow.doc"))), "hidden"));
  EXPECT_EQ(words(plainText(second)), words(CommandOutput("antiword -m 8859-1.txt " + kData + "/breaks.doc")));

  typedef int (*HasKey)(const char*, const char*, const char*);
  auto hasKey = reinterpret_cast<HasKey>(dlsym(lib, "FileHasKeyValue"));
  ASSERT_NE(nullptr, hasKey);
  const std::string keys = (d / "keys.txt").string();
  std::ofstream(keys) << "Lang en\nlang  fr\nname\tx y\nsize 12 extra\n";
  struct {
    const char *key, *value;
    int found;
  } rows[] = {{"lang", "fr", 1}, {"lang", "en", 0}, {"Lang", "en", 1}, {"size", "12", 1},
              {"name\tx", "y", 1}, {"name", "x", 0}, {"fr", "", 0}};
  for (const auto& r : rows) EXPECT_EQ(r.found, hasKey(keys.c_str(), r.key, r.value)) << r.key << " " << r.value;
  EXPECT_EQ(0, hasKey((d / "none.txt").c_str(), "lang", "en"));
  dlclose(lib);
}

}  // namespace

namespace {

// What xmllint finds in a file: every value of the attributes an expression names,
// or one text for an expression that gives a text or a number.
std::vector<std::string> xpathValues(const std::string& file, const std::string& expr) {
  const std::string out = CommandOutput("xmllint --xpath '" + expr + "' " + file + " 2>/dev/null");
  std::vector<std::string> v;
  for (size_t at = out.find("=\""); at != std::string::npos; at = out.find("=\"", at + 1)) {
    const size_t end = out.find('"', at + 2);
    v.push_back(out.substr(at + 2, end - at - 2));
    at = end;
  }
  return v;
}
std::string xpathText(const std::string& file, const std::string& expr) {
  return CommandOutput("xmllint --xpath '" + expr + "' " + file + " 2>/dev/null");
}

// The attribute of soffice's flat XML by its local name.
std::string lo(const std::string& name) { return "@*[local-name()=\"" + name + "\"]"; }
std::string loElement(const std::string& name) { return "*[local-name()=\"" + name + "\"]"; }

// soffice's reading of a file, converted in a profile of the test's own.
std::string sofficeAs(const std::string& in, const std::string& format, const std::string& extension) {
  const fs::path d = scratch() / "soffice";
  run("soffice -env:UserInstallation=file://" + (scratch() / "profile").string() + " --headless --convert-to " +
      format + " --outdir " + d.string() + " " + in);
  return (d / (fs::path(in).stem().string() + "." + extension)).string();
}

// Inches as soffice writes them ("1.25in"), in mils.
int mils(const std::string& inches) { return static_cast<int>(std::lround(std::stod(inches) * 1000)); }

// The Dedir document of the fixture name.doc, which converts with status 0.
std::string convertedFixture(const std::string& name) {
  const std::string kw = (scratch() / (name + ".kw")).string();
  Outcome o = convert(kData + "/" + name + ".doc", kw);
  EXPECT_EQ(0, o.status) << o.err;
  return slurp(kw);
}

size_t countOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

// A row of seven cells, whose definition soffice puts in the Data stream, and a
// paragraph of 35,000 characters in one run: each converts whole into a document
// that docresave reads back, with antiword's words.
TEST(Kvmsw, WideTablesAndLongParagraphsConvertWhole) {
  const fs::path d = scratch();
  for (const std::string name : {"table7cols", "longpara35k"}) {
    SCOPED_TRACE(name);
    const std::string in = kData + "/" + name + ".doc", kw = (d / (name + ".kw")).string();
    std::string theirs = CommandOutput("antiword -m 8859-1.txt " + in);
    std::erase(theirs, '|');
    Outcome o = convert(in, kw);
    ASSERT_EQ(0, o.status) << o.err;
    Outcome back = run(kBin + "/docresave " + kw + " " + kw + ".again");
    EXPECT_EQ(0, back.status) << back.err;
    EXPECT_EQ(words(theirs), words(plainText(kw)));
  }
  const std::string table = slurp(d / "table7cols.kw");
  EXPECT_EQ(14u, countOf(table, "<cell_end"));
  EXPECT_EQ(2u, countOf(table, "lastCellInRow"));
  // Every cell has soffice's inner margins, 0.1 cm (57 twips) on each side, which
  // its rows give as their cells' default.
  EXPECT_EQ(14u, countOf(table, "leftCellMargin:40 rightCellMargin:40 topCellMargin:40"));
}

// Characters the suite's set cannot hold become "?", as many as catdoc reads
// beyond Latin-1 (but the euro sign, which the suite has), and a comment is left
// out: the run names both and succeeds. The trade mark sign and the bullet, which
// the suite has only in the Symbol face, are written in that face.
TEST(Kvmsw, ReplacedCharactersAndCommentsAreNamedAndSymbolsKeepTheirFace) {
  const fs::path d = scratch();
  const std::string utf8 = CommandOutput("catdoc -d utf-8 " + kData + "/nonlatin.doc");
  size_t beyond = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0xC4 && !(c == 0xE2 && utf8.compare(i, 3, "\xE2\x82\xAC") == 0)) ++beyond;  // a lead byte past U+00FF
  }
  ASSERT_GT(beyond, 50u);
  const struct { std::string name, note; } cases[] = {
      {"nonlatin", std::to_string(beyond) + " characters the suite's character set cannot hold are written as \"?\""},
      {"comment", "1 comments are left out"},
      {"chars", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = convert(kData + "/" + c.name + ".doc", (d / (c.name + ".kw")).string());
    EXPECT_EQ(0, o.status) << o.err;
    EXPECT_EQ(c.note.empty() ? std::string() : "libkvmsw.so Note: " + c.note + "\n", o.err);
  }
  const std::string chars = slurp(d / "chars.kw");
  EXPECT_NE(std::string::npos, chars.find("trade\">\n<text \"^ne\" face:\"Symbol\" >")) << chars;
  EXPECT_NE(std::string::npos, chars.find("bullet \">\n<text \"^lh\" face:\"Symbol\" >")) << chars;
}

// The first section's distances of the header and footer from the page's edges
// are the document's header and footer margins: where soffice puts them (its
// page's top and bottom margins, 2 cm, with the header and footer inside them).
TEST(Kvmsw, HeaderAndFooterMarginsAreTheFirstSections) {
  const std::string doc = convertedFixture("hdrftr");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(doc, m, std::regex("headerMargin:([0-9]+) footerMargin:([0-9]+)"))) << doc;
  const int twoCm = static_cast<int>(std::lround(2 / 2.54 * 1000));
  EXPECT_NEAR(twoCm, std::stoi(m[1]), 1);
  EXPECT_NEAR(twoCm, std::stoi(m[2]), 1);
}

// soffice files its headings in an outline list: a heading, with no indent of
// its own, starts at the margin as in soffice's reading, where every heading had
// a first-line indent of half an inch.
TEST(Kvmsw, ListParagraphsWithoutAnIndentOfTheirOwnKeepTheirStyles) {
  const std::string doc = convertedFixture("headings");
  const std::regex heading("<para \"Heading [0-9]\"[^>]*>");
  size_t headings = 0;
  for (auto it = std::sregex_iterator(doc.begin(), doc.end(), heading); it != std::sregex_iterator(); ++it) {
    ++headings;
    EXPECT_EQ(std::string::npos, it->str().find("firstIndent:")) << it->str();
  }
  EXPECT_GE(headings, 3u);
}

// Styles, sections and a table of a document soffice made, against soffice's own
// reading of the same file: style names and parents, page sizes and margins,
// columns, rows, cells and cell widths; the text against catdoc and antiword.
TEST(Kvmsw, StylesSectionsAndTablesAsSofficeReadsThem) {
  const fs::path d = scratch();
  const std::string in = kData + "/attrs.doc", kw = (d / "attrs.kw").string(), xml = (d / "attrs.xml").string();
  Outcome o = convert(in, kw, "-font Arial=Helvetica");
  ASSERT_EQ(0, o.status) << o.err;
  ASSERT_EQ(0, run(kBin + "/docxml " + kw + " " + xml).status);
  const std::string fodt = sofficeAs(in, "fodt", "fodt");
  ASSERT_TRUE(fs::exists(fodt));

  // Every style with a parent has it in soffice's reading too (soffice names two
  // built-in styles its own way).
  auto loName = [](std::string n) { return n == "Normal" ? "Standard" : n == "Body Text" ? "Text body" : n; };
  auto loStyle = [&](const std::string& n) {
    return "//" + loElement("styles") + "/" + loElement("style") + "[" + lo("family") + "=\"paragraph\"][" +
           lo("display-name") + "=\"" + n + "\" or " + lo("name") + "=\"" + n + "\"]";
  };
  const std::vector<std::string> names = xpathValues(xml, "//styles/style/@name");
  int withParents = 0;
  for (const std::string& n : names) {
    const std::vector<std::string> parent = xpathValues(xml, "//styles/style[@name=\"" + n + "\"]/@parent");
    if (parent.empty() || parent[0].empty()) continue;
    SCOPED_TRACE(n);
    ++withParents;
    const std::vector<std::string> loParent = xpathValues(fodt, loStyle(loName(n)) + "/" + lo("parent-style-name"));
    ASSERT_EQ(1u, loParent.size());
    const std::vector<std::string> shown = xpathValues(fodt, loStyle(loParent[0]) + "/" + lo("display-name"));
    EXPECT_EQ(loName(parent[0]), shown.empty() ? loParent[0] : shown[0]);
  }
  EXPECT_GE(withParents, 5);
  EXPECT_EQ((std::vector<std::string>{"Body"}), xpathValues(xml, "//styles/style[@name=\"Heading 1\"]/@nextStyle"));

  // Pages: soffice gives a landscape page its turned size; the section keeps the
  // sheet's and says landscape.
  const std::string layouts = "//" + loElement("page-layout-properties") + "[" + lo("page-width") + "]";
  const std::vector<std::string> widths = xpathValues(fodt, layouts + "/" + lo("page-width")),
                                 heights = xpathValues(fodt, layouts + "/" + lo("page-height"));
  ASSERT_EQ(2u, widths.size());
  const std::vector<std::string> landscape = xpathValues(xml, "//section/@layout");
  EXPECT_EQ(std::vector<std::string>{"landscape"}, landscape);
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    const std::string sec = "(//section)[" + std::to_string(k) + "]";
    auto one = [&](const std::string& a) {
      const std::vector<std::string> v = xpathValues(xml, sec + "/@" + a);
      return v.empty() ? -1 : std::stoi(v[0]);
    };
    const int w = mils(widths[static_cast<size_t>(k - 1)]), h = mils(heights[static_cast<size_t>(k - 1)]);
    EXPECT_EQ(k == 2 ? h : w, one("pageWidth"));
    EXPECT_EQ(k == 2 ? w : h, one("pageHeight"));
    const std::string props = "(" + layouts + ")[" + std::to_string(k) + "]/";
    for (const char* m : {"margin-left", "margin-right", "margin-top", "margin-bottom"}) {
      std::string dedir = std::string(m).substr(7) + "Margin";
      EXPECT_EQ(mils(xpathValues(fodt, props + lo(m))[0]), one(dedir)) << m;
    }
    const std::vector<std::string> cols = xpathValues(fodt, props + loElement("columns") + "/" + lo("column-count"));
    EXPECT_EQ(cols.empty() ? -1 : std::stoi(cols[0]), one("numColumns"));
  }

  // The table: as many rows and cells as soffice reads, the full row's widths those
  // of soffice's columns, and as many row and cell beads as its HTML has rows and
  // cells.
  const std::string html = slurp(sofficeAs(in, "html", "html"));
  // The document's statements with their continued lines joined.
  std::string doc = slurp(kw);
  for (size_t at = doc.find("\\\n "); at != std::string::npos; at = doc.find("\\\n ", at)) doc.erase(at, 3);
  EXPECT_EQ(xpathText(fodt, "count(//" + loElement("table-row") + ")"), xpathText(xml, "count(//row)"));
  EXPECT_EQ(xpathText(fodt, "count(//" + loElement("table-cell") + ")"), xpathText(xml, "count(//row/cell)"));
  EXPECT_EQ(countOf(html, "<tr"), countOf(doc, "<row_start"));
  EXPECT_EQ(countOf(html, "<td"), countOf(doc, "<cell_end"));
  std::vector<int> loWidths, cellWidths;
  for (const std::string& c : xpathValues(fodt, "//" + loElement("style") + "[" + lo("family") + "=\"table-column\"]//" +
                                                    lo("column-width")))
    loWidths.push_back(mils(c));
  for (const std::string& c : xpathValues(xml, "//row[2]/cell/@width")) cellWidths.push_back(std::stoi(c));
  EXPECT_EQ(loWidths, cellWidths);
  EXPECT_EQ((std::vector<std::string>{"exact", "min"}), xpathValues(xml, "//row/@heightType"));

  // The faces: only Arial is substituted.
  const std::string flow = doc.substr(doc.find("<start_flow>"));
  EXPECT_NE(std::string::npos, flow.find("<text \"Arial\" face:\"Helvetica\" >")) << flow;
  EXPECT_NE(std::string::npos, flow.find("face:\"Zyxwv Mono\"")) << flow;
  EXPECT_NE(std::string::npos, doc.find("face:\"Times New Roman\"")) << doc;
  EXPECT_NE(std::string::npos, doc.find("face:\"Courier New\"")) << doc;
  // A run in a character style has the style's face, the one soffice reads.
  const std::vector<std::string> codeStyle =
      xpathValues(fodt, "//" + loElement("span") + "[.=\"styled code\"]/" + lo("style-name"));
  ASSERT_EQ(1u, codeStyle.size());
  const std::vector<std::string> codeFace =
      xpathValues(fodt, "//" + loElement("style") + "[" + lo("name") + "=\"" + codeStyle[0] + "\"]/" +
                            loElement("text-properties") + "/" + lo("font-name"));
  ASSERT_EQ(1u, codeFace.size());
  EXPECT_EQ(codeFace, xpathValues(xml, "//T[.=\"styled code\"]/@face"));
  for (const char* attribute : {"<text \"bold\" bold >", "<text \"italic\" italic >", "<text \"under\" underline >",
                                "<text \"double\" double-underline >", "<text \"words only\" word-underline >",
                                "<text \"big\" size:18 >", "<text \"red\" color:\"Red\" >",
                                "<text \"up\" position:3 >", "<text \"down\" position:-3 >", " lowercase >"})
    EXPECT_NE(std::string::npos, flow.find(attribute)) << attribute;

  // The text, cell separators aside, as catdoc and antiword read it: small
  // capitals are written in capitals, hidden text is left out.
  auto lower = [](std::vector<std::string> w) {
    for (std::string& x : w)
      for (char& c : x) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return w;
  };
  const auto ours = lower(words(plainText(kw)));
  EXPECT_EQ(without(lower(words(latin1(CommandOutput("catdoc -d utf-8 " + in)))), "hidden"), ours);
  // antiword draws the cells' edges as "|".
  std::string antiword = CommandOutput("antiword -m 8859-1.txt " + in);
  std::replace(antiword.begin(), antiword.end(), '|', ' ');
  EXPECT_EQ(without(lower(words(antiword)), "hidden"), ours);
}

// A bold character style under a run that switches bold off, and a Word 97
// paragraph mark with the last run's italic 16-point text: the run's sprms go over
// the style, and the paragraph bead carries its mark's attributes, as soffice reads
// them.
TEST(Kvmsw, CharacterStylesAndParagraphMarksAsSofficeReadsThem) {
  const fs::path d = scratch();
  const std::string in = kData + "/paramark.doc", kw = (d / "paramark.kw").string(),
                    xml = (d / "paramark.xml").string();
  Outcome o = convert(in, kw);
  ASSERT_EQ(0, o.status) << o.err;
  ASSERT_EQ(0, run(kBin + "/docxml " + kw + " " + xml).status);
  const std::string fodt = sofficeAs(in, "fodt", "fodt");
  // The weight soffice gives a span through its style and its own properties.
  auto loWeight = [&](const std::string& text) {
    std::vector<std::string> styles =
        xpathValues(fodt, "//" + loElement("span") + "[.=\"" + text + "\"]/ancestor-or-self::" + loElement("span") +
                              "/" + lo("style-name"));
    std::string weight;
    for (const std::string& n : styles) {
      const std::vector<std::string> w =
          xpathValues(fodt, "//" + loElement("style") + "[" + lo("name") + "=\"" + n + "\"]/" +
                                loElement("text-properties") + "/" + lo("font-weight"));
      if (!w.empty()) weight = w[0];
    }
    return weight;
  };
  ASSERT_EQ("bold", loWeight("code"));
  ASSERT_EQ("normal", loWeight("light code"));
  EXPECT_EQ(std::vector<std::string>{"true"}, xpathValues(xml, "//T[.=\"code\"]/@bold"));
  EXPECT_EQ(std::vector<std::string>{"false"}, xpathValues(xml, "//T[.=\"light code\"]/@bold"));
  // The paragraph's automatic style in soffice's reading, against the bead.
  const std::vector<std::string> paraStyle =
      xpathValues(fodt, "//" + loElement("p") + "[.=\"Large italic paragraph.\"]/" + lo("style-name"));
  ASSERT_EQ(1u, paraStyle.size());
  const std::string props =
      "//" + loElement("style") + "[" + lo("name") + "=\"" + paraStyle[0] + "\"]/" + loElement("text-properties") + "/";
  ASSERT_EQ(std::vector<std::string>{"italic"}, xpathValues(fodt, props + lo("font-style")));
  const std::string bead = "//P[T=\"Large italic paragraph.\"]/";
  EXPECT_EQ(std::vector<std::string>{"true"}, xpathValues(xml, bead + "@italic"));
  const std::vector<std::string> size = xpathValues(fodt, props + lo("font-size"));
  ASSERT_EQ(1u, size.size());
  EXPECT_EQ(std::vector<std::string>{std::to_string(std::stoi(size[0]))}, xpathValues(xml, bead + "@size"));
  // A mark without properties gives its bead none.
  EXPECT_EQ(std::vector<std::string>{}, xpathValues(xml, "//P[T=\"code\"]/@bold"));
}

// Built-in styles take their US names on a host whose language is 1, else the
// names the file stores.
TEST(Kvmsw, BuiltInStyleNamesFollowTheHostsLanguage) {
  struct {
    const char* lang;
    const char* name;
    const char* log;
  } cases[] = {{"1", "<style \"Body Text\"", "Using US based style names"},
               {"2", "<style \"Text Body\"", "Using stored style names"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    const std::string kw = (scratch() / ("lang" + std::string(c.lang) + ".kw")).string();
    Outcome o = convert(kData + "/attrs.doc", kw, std::string("-lang ") + c.lang);
    ASSERT_EQ(0, o.status) << o.err;
    EXPECT_NE(std::string::npos, slurp(kw).find(c.name));
    EXPECT_NE(std::string::npos, slurp(kw).find("<style \"Heading 1\" parent \"Normal\""));
    EXPECT_NE(std::string::npos, o.out.find(c.log)) << o.out;
  }
}

namespace {

// An XPath answer without its closing newlines.
std::string xpathValue(const std::string& file, const std::string& expr) {
  std::string v = xpathText(file, expr);
  while (!v.empty() && v.back() == '\n') v.pop_back();
  return v;
}

// A fixture converted (kw) and its Dedir document as XML.
void readOurs(const std::string& name, std::string* kw, std::string* xml) {
  *kw = (scratch() / (name + ".kw")).string();
  *xml = (scratch() / (name + ".xml")).string();
  Outcome o = convert(kData + "/" + name + ".doc", *kw);
  ASSERT_EQ(0, o.status) << o.err;
  ASSERT_EQ(0, run(kBin + "/docxml " + *kw + " " + *xml).status);
}

// The same, and soffice's flat XML of the fixture.
void readBoth(const std::string& name, std::string* kw, std::string* xml, std::string* fodt) {
  ASSERT_NO_FATAL_FAILURE(readOurs(name, kw, xml));
  *fodt = sofficeAs(kData + "/" + name + ".doc", "fodt", "fodt");
  ASSERT_TRUE(fs::exists(*fodt));
}

// Text without digits or blanks: field results stay as the file holds them,
// where soffice counts pages again.
std::string lettersOf(const std::string& text) {
  std::string s;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && !std::isspace(static_cast<unsigned char>(c))) s += c;
  return s;
}

}  // namespace

// Footnotes, an endnote and both sections' headers and footers of a document
// soffice made, against soffice's own reading of the same file.
TEST(Kvmsw, NotesHeadersAndFootersAsSofficeReadsThem) {
  const fs::path d = scratch();
  const std::string in = kData + "/notes.doc";
  std::string kw, xml, fodt;
  readBoth("notes", &kw, &xml, &fodt);
  ASSERT_FALSE(HasFatalFailure());
  const auto value = xpathValue;

  // References in text order: the values, the kinds, each body's text.
  const std::vector<std::string> refs = xpathValues(xml, "//flow//field[@fieldType=\"footnote\"]/@footnoteRef");
  EXPECT_EQ((std::vector<std::string>{"1", "2", "*", "4"}), refs);
  EXPECT_EQ((std::vector<std::string>{"bottom_of_page", "bottom_of_page", "bottom_of_page", "end_of_document"}),
            xpathValues(xml, "//flow//field[@fieldType=\"footnote\"]/@footnoteLoc"));
  EXPECT_NE(std::string::npos, value(xml, "string(//flow//field[@footnoteRef=\"*\"]/T)").find("-text \"*\""));
  EXPECT_NE(std::string::npos, value(xml, "string(//flow//field[@footnoteRef=\"4\"]/T)").find("footnote -endDoc"));
  // Bodies follow the flow newest first.
  EXPECT_EQ((std::vector<std::string>{"4", "*", "2", "1"}), xpathValues(xml, "/document/footnote/@name"));
  const std::string note = "//" + loElement("note");
  ASSERT_EQ("4", value(fodt, "count(" + note + ")"));
  for (size_t i = 0; i < refs.size(); ++i) {
    SCOPED_TRACE(refs[i]);
    const std::string ours = value(xml, "normalize-space(//footnote[@name=\"" + refs[i] + "\"]/P)");
    const std::string theirs =
        value(fodt, "normalize-space((" + note + ")[" + std::to_string(i + 1) + "]/" + loElement("note-body") + ")");
    EXPECT_FALSE(theirs.empty());
    EXPECT_EQ(theirs, ours);
  }
  EXPECT_EQ("footnote", value(fodt, "string((" + note + ")[3]/" + lo("note-class") + ")"));
  EXPECT_EQ("endnote", value(fodt, "string((" + note + ")[4]/" + lo("note-class") + ")"));

  // Section k's slots name bodies with the texts of soffice's master page k.
  const struct {
    const char* slot;
    const char* element;
  } slots[] = {{"oddHeader", "header"}, {"evenHeader", "header-left"}, {"oddFooter", "footer"},
               {"evenFooter", "footer-left"}};
  for (int k = 1; k <= 2; ++k)
    for (const auto& s : slots) {
      SCOPED_TRACE(std::to_string(k) + " " + s.slot);
      const std::vector<std::string> name =
          xpathValues(xml, "(//flow//section)[" + std::to_string(k) + "]/@" + s.slot);
      ASSERT_EQ(1u, name.size());
      // The text without the fields' method texts.
      const std::string ours = xpathText(xml, "//hdr_ftr[@name=\"" + name[0] + "\"]//T[not(parent::field)]/text()");
      const std::string theirs = value(
          fodt, "string(//" + loElement("master-page") + "[" + std::to_string(k) + "]/" + loElement(s.element) + ")");
      EXPECT_FALSE(lettersOf(theirs).empty());
      EXPECT_EQ(lettersOf(theirs), lettersOf(ours));
    }
  EXPECT_EQ("8", value(xml, "count(/document/hdr_ftr)"));
  // The odd header's page number and the first section's footer's page count (its
  // odd and even footer) are fields.
  EXPECT_EQ("1", value(xml, "count(//hdr_ftr//field[@fieldType=\"page_number\"])"));
  EXPECT_EQ("2", value(xml, "count(//hdr_ftr//field[@fieldType=\"page_count\"])"));

  // The main text is antiword's, without its note marks and the notes it lists
  // after the text.
  std::vector<std::string> main;
  for (std::string w : words(CommandOutput("antiword -m 8859-1.txt " + in))) {
    if (w == "[1]") break;
    for (const std::string mark : {"[?]", "*"})
      for (size_t at; (at = w.find(mark)) != std::string::npos;) w.erase(at, mark.size());
    main.push_back(w);
  }
  EXPECT_EQ(11u, main.size());
  EXPECT_EQ(main, words(plainText(kw)));

  // A footnote text plex one CP short: logged, the footnotes left out, the rest
  // converted.
  const std::string shortNotes = WordVariant("shortnotes", [](std::vector<uint8_t>& b) { b[0x9A + 8 * 3 + 4] -= 4; },
                                             u"", nullptr, in);
  const std::string kw2 = (d / "shortnotes.kw").string(), xml2 = (d / "shortnotes.xml").string();
  Outcome o = convert(shortNotes, kw2);
  ASSERT_EQ(0, o.status) << o.err;
  EXPECT_NE(std::string::npos, o.out.find("Could not read footnote properties")) << o.out;
  ASSERT_EQ(0, run(kBin + "/docxml " + kw2 + " " + xml2).status);
  // The endnote is the only note the counter numbers now.
  EXPECT_EQ(std::vector<std::string>{"1"}, xpathValues(xml2, "//flow//field[@fieldType=\"footnote\"]/@footnoteRef"));
  EXPECT_EQ(std::vector<std::string>{"end_of_document"}, xpathValues(xml2, "//flow//field[@fieldType=\"footnote\"]/@footnoteLoc"));
  EXPECT_EQ(std::vector<std::string>{"1"}, xpathValues(xml2, "/document/footnote/@name"));
  EXPECT_EQ("8", value(xml2, "count(/document/hdr_ftr)"));
}

// The fields of a document soffice made, against soffice's reading of the same
// file and antiword's text; the lists' series against soffice's list levels.
TEST(Kvmsw, FieldsAndListsAsSofficeReadsThem) {
  const std::string in = kData + "/fields.doc";
  std::string kw, xml, fodt;
  readBoth("fields", &kw, &xml, &fodt);
  ASSERT_FALSE(HasFatalFailure());
  const auto value = [](const std::string& file, const std::string& expr) {
    return xpathValue(file, "string(" + expr + ")");
  };
  const auto count = [&value](const std::string& file, const std::string& expr) {
    return value(file, "count(" + expr + ")");
  };
  // Kinds in text order; the page number inside the last hyperlink's result.
  EXPECT_EQ((std::vector<std::string>{"page_number", "page_count", "date", "time", "series", "series", "macro", "macro",
                                      "macro", "macro", "page_number", "footnote", "footnote"}),
            xpathValues(xml, "//flow//field/@fieldType"));
  EXPECT_EQ(count(fodt, "//" + loElement("page-number")), count(xml, "//flow//field[@fieldType=\"page_number\"]"));
  EXPECT_EQ(count(fodt, "//" + loElement("page-count")), count(xml, "//flow//field[@fieldType=\"page_count\"]"));
  EXPECT_EQ("1", count(fodt, "//" + loElement("date")));
  EXPECT_EQ("1", count(fodt, "//" + loElement("time")));
  EXPECT_EQ("date 0 ", value(xml, "//flow//field[@fieldType=\"date\"]/T"));
  // The captions: soffice's sequence name and values.
  const std::string seq = "//" + loElement("sequence");
  ASSERT_EQ("2", count(fodt, seq));
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    const std::string ours = "(//flow//field[@fieldType=\"series\"])[" + std::to_string(k) + "]";
    EXPECT_EQ("series \"" + value(fodt, "(" + seq + ")[" + std::to_string(k) + "]/" + lo("name")) + "\"",
              value(xml, ours + "/T"));
    EXPECT_EQ(value(fodt, "(" + seq + ")[" + std::to_string(k) + "]"), value(xml, "normalize-space(" + ours + "/field_value)"));
  }
  // Each hyperlink's target and bookmark are soffice's address, its result soffice's
  // text of the link.
  const std::string link = "//" + loElement("p") + "/" + loElement("a");
  ASSERT_EQ("4", count(fodt, link));
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const std::string method = value(xml, "(//flow//field[@fieldType=\"macro\"])[" + std::to_string(k) + "]/T");
    std::vector<std::string> pass;
    for (size_t at = method.find("-pass \""); at != std::string::npos; at = method.find("-pass \"", at + 1))
      pass.push_back(method.substr(at + 7, method.find('"', at + 7) - at - 7));
    ASSERT_EQ(2u, pass.size()) << method;
    EXPECT_EQ(value(fodt, "(" + link + ")[" + std::to_string(k) + "]/@*[local-name()=\"href\"]"),
              pass[1] + (pass[0].empty() ? "" : "#" + pass[0]));
    // The value's text without the method of a field inside it.
    EXPECT_EQ(words(value(fodt, "(" + link + ")[" + std::to_string(k) + "]")),
              words(xpathText(xml, "(//flow//field[@fieldType=\"macro\"])[" + std::to_string(k) +
                                       "]/field_value//T[not(parent::field)]/text()")));
  }
  // The text is antiword's, without its note marks and the notes it lists after
  // the text.
  std::vector<std::string> main;
  for (std::string w : words(CommandOutput("antiword -m 8859-1.txt " + in))) {
    if (w.rfind("----", 0) == 0) break;
    for (const std::string mark : {"[1]", "[2]"})
      for (size_t at; (at = w.find(mark)) != std::string::npos;) w.erase(at, mark.size());
    main.push_back(w);
  }
  EXPECT_EQ(main, words(plainText(kw)));

  // Lists: the numbered list's series has soffice's texts around the number, its
  // levels soffice's formats, and its restarting glossary soffice's start value.
  std::string lkw, lxml, lfodt;
  readBoth("lists", &lkw, &lxml, &lfodt);
  ASSERT_FALSE(HasFatalFailure());
  const std::string number = "//" + loElement("list-level-style-number") + "[" + lo("start-value") + "=\"3\"]";
  const std::string series = "(//styles/series[@name=\"MSWList1\"])[1]";
  // In a series of levels the texts are the level's own; the series' own texts,
  // around every level's number, are only the blank after it.
  EXPECT_EQ(value(lfodt, number + "/" + lo("num-prefix")), value(lxml, series + "/seriesElement[@level=\"0\"]/@leader"));
  EXPECT_EQ(value(lfodt, number + "/" + lo("num-suffix")), value(lxml, series + "/seriesElement[@level=\"0\"]/@trailer"));
  EXPECT_EQ("", value(lxml, series + "/@leader"));
  EXPECT_EQ(" ", value(lxml, series + "/@trailer"));
  EXPECT_EQ("1", value(lfodt, number + "/" + lo("num-format")));
  EXPECT_EQ("", value(lxml, series + "/@format0"));  // arabic, the default
  EXPECT_EQ("a", value(lfodt, number + "/../*[" + lo("level") + "=\"2\"]/" + lo("num-format")));
  EXPECT_EQ("2", value(lxml, series + "/@format1"));  // lower-case letters
  EXPECT_NE(std::string::npos,
            value(lxml, "//styles//glossary[@name=\"MSWList1s\"]//field/T")
                .find("-set " + value(lfodt, number + "/" + lo("start-value"))));
}

// Pictures and drawings through the filter library: a picture whose PNG data is
// garbled becomes the placeholder and the rest still converts; with the host
// answering 2 for unknown objects no placeholder appears anywhere.
TEST(Kvmsw, PicturesAndDrawingsAsTheHostAsks) {
  const fs::path d = scratch();
  const std::string bad = (d / "badpicture.doc").string();
  ASSERT_EQ(0, run("/usr/bin/python3 -c \"import olefile, shutil; shutil.copy('" + kData + "/pictures.doc', '" + bad +
                   "'); o = olefile.OleFileIO('" + bad + "', write_mode=True); b = bytearray(o.openstream('Data').read()); "
                   "i = b.index(b'\\\\x89PNG'); b[i:i + 24] = bytes(24); o.write_stream('Data', bytes(b)); o.close()\"")
                   .status);
  // drawings.doc with its first shape container claiming far more bytes than the
  // drawing holds: nothing after it can be found, so the eight drawings are
  // placeholders; the text box (found through its story) and the text stay.
  const std::string badDrawing = (d / "baddrawing.doc").string();
  ASSERT_EQ(0, run("/usr/bin/python3 -c \"import olefile, shutil, struct; shutil.copy('" + kData + "/drawings.doc', '" +
                   badDrawing + "'); o = olefile.OleFileIO('" + badDrawing + "', write_mode=True); "
                   "t = bytearray(o.openstream('1Table').read()); i = t.index(bytes.fromhex('12000af0080000000204')); "
                   "t[i - 4:i] = struct.pack('<I', 0x7fffffff); o.write_stream('1Table', bytes(t)); o.close()\"")
                   .status);
  // A Word 6 file whose drawn object (its character with sprmCFSpec) has no
  // conversion: the placeholder, unless the host drops it.
  const std::string drawn = (d / "drawn6.doc").string();
  ASSERT_EQ(0, run("cd " + kData + " && /usr/bin/python3 -B -c \"from word6 import word6; t = b'A drawing \\x08 here.\\r'; "
                   "open('" + drawn + "', 'wb').write(word6(t, 0x40A, 0x40B, bytes([117, 1])))\"").status);
  const std::string embedded = kData + "/embed.doc";
  struct {
    std::string in, options;
    size_t pictures, placeholders;
  } const cases[] = {{drawn, "", 0, 1}, {drawn, "-obj 2", 0, 0}, {embedded, "", 0, 0}, {embedded, "-obj 2", 0, 0},
                     {bad, "", 4, 1}, {bad, "-obj 2", 4, 0}, {kData + "/pictures.doc", "", 5, 0},
                     {kData + "/drawings.doc", "-obj 2", 8, 0}, {badDrawing, "", 0, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in + " " + c.options);
    const std::string kw = (d / "pictures.kw").string();
    const Outcome o = convert(c.in, kw, c.options);
    ASSERT_EQ(0, o.status) << o.err;
    const std::string doc = slurp(kw);
    EXPECT_EQ(c.pictures, countOf(doc, "<picture "));
    // The embedded objects are converted insets, not pictures.
    EXPECT_EQ(c.pictures + (c.in == embedded ? 2 : 0), countOf(doc, "<object "));
    EXPECT_EQ(c.placeholders, countOf(doc, "Unhandled"));
    EXPECT_EQ(c.in == drawn ? 0u : 1u, countOf(doc, c.in == embedded ? "after the sheet." : "The end."));
    if (c.in == embedded) {
      // soffice writes the objects' EMBED fields without a class: the log names
      // none, and their empty pictures are no picture placeholders.
      EXPECT_EQ(2u, countOf(o.err + o.out, "Found embedded    Object"));
      EXPECT_EQ(c.placeholders, countOf(doc, "  - Unhandled    Object -  "));
    }
  }
}

// The embedded objects go to the host, which converts each in a child host through
// a temporary copy of its storage: the text document becomes a Dedir inset (200)
// holding its text, the sheet a spreadsheet inset (203) holding its cells. An
// object the host finds no filter for (its WordDocument stream renamed), or one
// past the nesting bound, is the placeholder. No temporary file stays behind.
TEST(Kvmsw, EmbeddedObjectsThroughTheHost) {
  const fs::path d = scratch();
  const std::string embedded = kData + "/embed.doc", renamed = (d / "noflt.doc").string();
  ASSERT_EQ(0, run("/usr/bin/python3 -c \"d = bytearray(open('" + embedded + "', 'rb').read()); "
                   "assert d[19200:19224].decode('utf-16-le') == 'WordDocument'; d[19222] = ord('x'); "
                   "open('" + renamed + "', 'wb').write(d)\"").status);
  struct {
    std::string in, env;
    bool text, sheet;
    size_t placeholders;
  } const cases[] = {{embedded, "", true, true, 0}, {renamed, "", false, true, 1},
                     {embedded, "KVHOST_FILTER_DEPTH=4", false, false, 2}};
  const fs::path tmp = d / "tmp";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in + " " + c.env);
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    const std::string kw = (d / "embed.kw").string();
    const Outcome o = run("env TMPDIR=" + tmp.string() + " " + c.env + " " + kBin + "/kvhost filter -nostatus -langdir " +
                          d.string() + " " + kLib + " " + c.in + " " + kw);
    ASSERT_EQ(0, o.status) << o.err;
    const std::string doc = slurp(kw);
    EXPECT_EQ(c.text, countOf(doc, "local_inset object1 -picture") == 1);
    // The field and the object bead.
    EXPECT_EQ(c.text ? 2u : 0u, countOf(doc, "docType:200 appType:1>"));
    EXPECT_EQ(c.text, countOf(doc, "Embedded words here.") == 1);
    EXPECT_EQ(c.sheet, countOf(doc, " -view OLE_VIEW -ssRange -picture") == 1);
    EXPECT_EQ(c.sheet ? 2u : 0u, countOf(doc, "docType:203 appType:3>"));
    EXPECT_EQ(c.sheet, countOf(doc, "A!B1: cell text") == 1);
    EXPECT_EQ(c.placeholders, countOf(doc, "  - Unhandled    Object -  "));
    EXPECT_EQ(2u, countOf(o.out, "Found embedded    Object"));
    EXPECT_TRUE(fs::is_empty(tmp));
  }
}

// shapes.doc holds soffice's drawing objects anchored as characters: a rectangle
// and a group holding a picture, each a SHAPE field whose result is the drawing's
// anchor and a stand-in picture frame with no picture of its own. Each drawing
// comes once, in its paragraph's line, and nothing is reported as unhandled.
TEST(Kvmsw, ShapeFieldsGiveTheirDrawingOnceWhereItStands) {
  const fs::path d = scratch();
  const std::string kw = (d / "shapes.kw").string();
  const Outcome o = convert(kData + "/shapes.doc", kw);
  ASSERT_EQ(0, o.status) << o.err;
  EXPECT_EQ(0u, countOf(o.out + o.err, "unsuccessfully"));
  const std::string doc = slurp(kw);
  EXPECT_EQ(2u, countOf(doc, "<picture "));
  EXPECT_EQ(0u, countOf(doc, "Unhandled"));
  // No frame paragraph cuts the line around the drawing.
  EXPECT_EQ(0u, countOf(doc, "xposColumnRelative"));
  const std::string text = plainText(kw);
  EXPECT_EQ(1u, countOf(text, "Before a rectangle  after it.\n")) << text;
  EXPECT_EQ(1u, countOf(text, "Before a picture  after it.\n")) << text;
  EXPECT_EQ(1u, countOf(text, "The end."));
  // antiword reads the same words, with a mark where each drawing stands.
  const std::string antiword = CommandOutput("antiword -m 8859-1.txt " + kData + "/shapes.doc");
  EXPECT_EQ(2u, countOf(antiword, " [pic] after it."));
  EXPECT_EQ(without(words(antiword), "[pic]"), words(text));
}

// textboxes.doc holds soffice's boxes anchored amid their paragraphs' words: a
// text box anchored as a character (a SHAPE field), a floating text box of two
// paragraphs, a floating rectangle, and boxes in a numbered paragraph and in one
// that starts a page. Each paragraph keeps its words whole, unframed and in
// antiword's order, the number its own; each box's text comes once, framed, after
// the page break, and the rectangle in a frame of its own.
TEST(Kvmsw, TextBeforeAnAnchorStaysInItsParagraph) {
  const fs::path d = scratch();
  const std::string in = kData + "/textboxes.doc", kw = (d / "textboxes.kw").string(),
                    xml = (d / "textboxes.xml").string();
  const Outcome o = convert(in, kw);
  ASSERT_EQ(0, o.status) << o.err;
  EXPECT_EQ(0u, countOf(slurp(kw), "Unhandled"));
  ASSERT_EQ(0, run(kBin + "/docxml " + kw + " " + xml).status);
  const std::vector<std::string> paragraphs = {"Before a box  after it.", "A floating box stands in this paragraph.",
                                               "A floating rectangle stands here.", "Item one ends.",
                                               "A new page begins."},
                                 boxes = {"Box text.", "Float one.", "Float two.", "In the list.", "On page two."};
  auto tagged = [](const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& t : texts) all += "<T>" + t + "</T>\n";
    return all;
  };
  EXPECT_EQ(tagged(paragraphs), xpathText(xml, "//flow/P[not(@frameType)][position() <= 5]/T"));
  EXPECT_EQ(tagged(boxes), xpathText(xml, "//flow/P[@frameType]/T"));
  EXPECT_EQ("1\n", xpathText(xml, "count(//flow/P[@frameType]//picture)"));
  EXPECT_EQ("1\n", xpathText(xml, "count(//flow/P[T=\"Item one ends.\"]/field[@fieldType=\"glossary\"])"));
  EXPECT_EQ("0\n", xpathText(xml, "count(//flow/P[@frameType]/field[@fieldType=\"glossary\"])"));
  // The box in the line takes its room: no text runs under it.
  EXPECT_EQ("flow\n", xpathText(xml, "string(//flow/P[T=\"Box text.\"]/@frameType)"));
  std::string text = plainText(kw);
  EXPECT_EQ(1u, countOf(text, "\fOn page two.\n")) << text;
  for (const std::string& line : paragraphs) EXPECT_EQ(1u, countOf(text, line + "\n")) << line << text;
  // antiword gives the body's words, a mark where the box stands in the line,
  // then after a rule the boxes' words; it leaves out the list's number, which
  // the plain text shows as the window does.
  std::vector<std::string> boxWords;
  for (const std::string& box : boxes) {
    ASSERT_EQ(1u, countOf(text, box + "\n")) << box << text;
    text.erase(text.find(box + "\n"), box.size() + 1);
    for (const std::string& w : words(box)) boxWords.push_back(w);
  }
  const std::vector<std::string> antiword = without(words(CommandOutput("antiword -m 8859-1.txt " + in)), "[pic]");
  const auto rule = std::find_if(antiword.begin(), antiword.end(), [](const std::string& w) { return w.starts_with("---"); });
  ASSERT_NE(antiword.end(), rule);
  EXPECT_EQ(1u, countOf(text, "1. \tItem one ends.\n")) << text;
  EXPECT_EQ(without(words(text), "1."), std::vector<std::string>(antiword.begin(), rule));
  EXPECT_EQ(boxWords, std::vector<std::string>(rule + 1, antiword.end()));
}

TEST(Kvmsw, TextBoxesEndWithTheirLastParagraph) {
  // soffice closes each box's text with one more paragraph mark than its
  // paragraphs hold: it gives no paragraph, while a last paragraph of one letter
  // is the box's own.
  std::string kw, xml, fodt;
  ASSERT_NO_FATAL_FAILURE(readBoth("boxends", &kw, &xml, &fodt));
  EXPECT_EQ("<T>First line.</T>\n<T>A</T>\n<T>B</T>\n<T>Sym box.</T>\n", xpathText(xml, "//flow/P[@frameType]/T"));
  EXPECT_EQ("4\n", xpathText(xml, "count(//flow/P[@frameType])"));
  // soffice reads the same paragraphs back from the boxes.
  std::vector<std::string> theirs;
  for (int k = 1; k <= 5; ++k)
    theirs.push_back(xpathText(fodt, "string((//" + loElement("text-box") + "/" + loElement("p") + ")[" +
                                         std::to_string(k) + "])"));
  EXPECT_EQ((std::vector<std::string>{"First line.\n", "A\n", "B\n", "Sym box.\n", "\n"}), theirs);
  const std::string text = plainText(kw);
  for (const char* line : {"A\n", "B\n", "A box ends in a letter.\n", "Symbols abcd follow.\n"})
    EXPECT_EQ(1u, countOf(text, line)) << line << text;
}

TEST(Kvmsw, SymbolsAfterAnAnchorKeepTheirRunsAttributes) {
  // One special run holds a box's anchor and then two bold symbols: the box's
  // text, written at the anchor, leaves the run's attributes to the symbols.
  std::string kw, xml;
  ASSERT_NO_FATAL_FAILURE(readOurs("boxsymbol", &kw, &xml));
  EXPECT_EQ("<T bold=\"true\" face=\"Symbol\">aa</T>\n",
            xpathText(xml, "//flow/P[T=\"Symbols \"]/T[@face]"));
  EXPECT_EQ("<T>Sym box.</T>\n", xpathText(xml, "//flow/P[@frameType]/T[. = \"Sym box.\"]"));
}

TEST(Kvmsw, ListNumbersAreTheOnesSofficeShows) {
  // Dedir numbers the converted lists when it evaluates their fields: each
  // numbered paragraph, its number and its text, is a line of soffice's text of
  // the file (one dot after "1", the nested level's letter alone).
  for (const std::string name : {"lists", "textboxes"}) {
    std::string kw, xml;
    ASSERT_NO_FATAL_FAILURE(readOurs(name, &kw, &xml));
    const std::string evaluated = kw + ".eval.kw", evaluatedXml = xml + ".eval.xml";
    ASSERT_EQ(0, run("KVHOME=" + std::string(KV_TEXTFONTS_SUITE) + " " + kBin + "/kvhost call -m libwords -v " + kw +
                     " -save " + evaluated + " WP_EVAL_ALL_FIELDS@")
                     .status);
    ASSERT_EQ(0, run(kBin + "/docxml " + evaluated + " " + evaluatedXml).status);
    std::set<std::string> theirs;
    std::istringstream lines(slurp(sofficeAs(kData + "/" + name + ".doc", "txt:Text", "txt")));
    for (std::string line; std::getline(lines, line);) theirs.insert(line.substr(std::min(line.find_first_not_of(' '), line.size())));
    const std::string numbered = "(//flow/P[.//field[@fieldType=\"series\"]])";
    const int count = std::stoi(xpathText(evaluatedXml, "count(" + numbered + ")"));
    EXPECT_EQ(name == "lists" ? 3 : 1, count) << name;
    for (int k = 1; k <= count; ++k) {
      const std::string p = numbered + "[" + std::to_string(k) + "]";
      std::string ours =
          xpathText(evaluatedXml, "concat(string(" + p + "//field[@fieldType=\"series\"]/field_value/T), string(" + p + "/T))");
      if (!ours.empty() && ours.back() == '\n') ours.pop_back();
      EXPECT_TRUE(theirs.count(ours)) << name << ": " << ours;
    }
  }
}

// A picture of a drawing that Word crops (croppic.doc: 0.48 of an 80 by 30 PNG cut
// from its left) keeps the part left: the drawing's picture is 42 pixels wide,
// where the whole picture was squeezed into the frame.
TEST(Kvmsw, CroppedDrawingPicturesKeepThePartLeft) {
  const std::string kw = (scratch() / "croppic.kw").string();
  const Outcome o = convert(kData + "/croppic.doc", kw);
  ASSERT_EQ(0, o.status) << o.err;
  const std::string doc = slurp(kw);
  EXPECT_EQ(1u, countOf(doc, "<picture "));
  EXPECT_EQ(1u, countOf(doc, " WIDTH 42 HEIGHT 30 ")) << doc.substr(doc.find(".IMG"), 200);
}

// Each crop LibreOffice gives a picture (crop9.doc: a 160 by 120 PNG whole, cut
// from its top, right, bottom or left, from all four sides, and with a negative
// crop on every side, which frames it in margins) keeps what LibreOffice shows:
// the cut rasters lose their rows and columns, and the framed one stands smaller
// inside its frame of 2.72 in by 1.98 in, its margins (29 columns and 19 rows each
// side, 0.18 and 0.16 of the picture) left out of its mask, where it was stretched
// over the whole frame.
TEST(Kvmsw, PictureCropsOfEveryKind) {
  const std::string kw = (scratch() / "crop9.kw").string();
  const Outcome o = convert(kData + "/crop9.doc", kw);
  ASSERT_EQ(0, o.status) << o.err;
  const std::string doc = slurp(kw);
  EXPECT_EQ(7u, countOf(doc, "<picture "));
  const struct {
    const char* raster;
    size_t count;
  } kinds[] = {{" WIDTH 160 HEIGHT 120 ", 1}, {" WIDTH 160 HEIGHT 82 ", 2}, {" WIDTH 102 HEIGHT 120 ", 2},
               {" WIDTH 83 HEIGHT 81 ", 1}, {" WIDTH 218 HEIGHT 158 ", 1}};
  for (const auto& k : kinds) EXPECT_EQ(k.count, countOf(doc, k.raster)) << k.raster;
  const size_t framed = doc.find(" WIDTH 218 HEIGHT 158 ");
  ASSERT_NE(framed, std::string::npos);
  const size_t image = doc.rfind(".IMG AT (0,0)", framed);
  ASSERT_NE(image, std::string::npos);
  EXPECT_NE(doc.substr(image, framed - image).find("T_PNTS (0,0)(2719,0)(2719,1980)(0,1980)"), std::string::npos)
      << doc.substr(image, 200);
  EXPECT_LT(doc.find(" MASK ", framed), doc.find("END PICTURE", framed));
}

// A picture LibreOffice turns by a quarter turn in a Word document (turnpic.doc: a
// 2.4 in by 1.6 in picture turned 90 degrees, written with its anchor turned, 1.6 in
// by 2.4 in) stays level in that anchor, as LibreOffice draws the document: the
// shared drawing converter turns a deck's pictures, not the Word filter's.
TEST(Kvmsw, TurnedDrawingPicturesStayLevelInTheirAnchors) {
  const std::string kw = (scratch() / "turnpic.kw").string();
  const Outcome o = convert(kData + "/turnpic.doc", kw);
  ASSERT_EQ(0, o.status) << o.err;
  const std::string doc = slurp(kw);
  EXPECT_EQ(1u, countOf(doc, "<picture "));
  EXPECT_EQ(1u, countOf(doc, " width:1600 height:2400>"));
  EXPECT_EQ(1u, countOf(doc, " T_PNTS (0,0)(1600,0)(1600,2400)(0,2400)(0,0)\n")) << doc.substr(doc.find(".IMG"), 200);
}

// A document whose last paragraph holds only an inline picture: soffice writes no
// character run for the text's last paragraph mark, which then has no properties
// of its own. It converts with its picture, as antiword reads it ("[pic]"): alone,
// after a caption, and after a caption with a footnote under a header.
TEST(Kvmsw, ALastParagraphOfOnePictureConverts) {
  for (const std::string name : {"lastpic", "lastpic-caption", "lastpic-notes"}) {
    SCOPED_TRACE(name);
    const std::string in = kData + "/" + name + ".doc", kw = (scratch() / (name + ".kw")).string();
    ASSERT_NE(std::string::npos, CommandOutput("antiword " + in).find("[pic]"));
    const Outcome o = convert(in, kw);
    ASSERT_EQ(0, o.status) << o.err;
    const std::string doc = slurp(kw);
    EXPECT_EQ(1u, countOf(doc, "<picture ")) << o.err;
    if (name == "lastpic-caption") {
      EXPECT_EQ(1u, countOf(doc, "Figure 1. The caption above it"));
    }
    if (name == "lastpic-notes") {
      for (const char* text : {"Caption of the figure", "Note text", "Header words here"}) EXPECT_EQ(1u, countOf(doc, text)) << text;
    }
  }
}

namespace {

// The words of a text, each with its count.
using WordCount = std::map<std::string, int>;
WordCount counted(const std::string& text) {
  WordCount c;
  for (const std::string& w : words(text)) ++c[w];
  return c;
}

// The words of want that got lacks, as a text ("" when none).
std::string lacking(const WordCount& want, const WordCount& got) {
  std::string gone;
  for (const auto& [w, n] : want) {
    auto it = got.find(w);
    if (const int short_ = n - (it == got.end() ? 0 : it->second); short_ > 0)
      gone += w + (short_ > 1 ? " x" + std::to_string(short_) : "") + " ";
  }
  return gone;
}

WordCount common(const WordCount& a, const WordCount& b) {
  WordCount c;
  for (const auto& [w, n] : a)
    if (auto it = b.find(w); it != b.end()) c[w] = std::min(n, it->second);
  return c;
}

// soffice's text of each of the files, converted in one run, as the suite's
// Latin-1 words; a file soffice cannot read has none.
std::vector<WordCount> sofficeWords(const std::vector<std::string>& files) {
  const fs::path d = scratch() / "soffice-words";
  fs::remove_all(d);
  std::string list;
  for (const std::string& f : files) list += " " + f;
  run("soffice -env:UserInstallation=file://" + (scratch() / "profile").string() +
      " --headless --convert-to 'txt:Text (encoded):UTF8' --outdir " + d.string() + list);
  std::vector<WordCount> got;
  for (const std::string& f : files) {
    std::string text = slurp(d / (fs::path(f).stem().string() + ".txt"));
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    got.push_back(counted(latin1(text)));
  }
  return got;
}

// A fixture's damaged copies: the file cut at 32 lengths, and 32 copies with one
// byte changed each, at places a fixed sequence picks, by one bit or by all eight.
struct DamagedCopy {
  std::string name, bytes;
};
std::vector<DamagedCopy> damagedCopies(const std::string& whole) {
  std::vector<DamagedCopy> copies;
  const size_t n = whole.size();
  for (size_t i = 1; i <= 32; ++i) copies.push_back({"cut" + std::to_string(i * n / 33), whole.substr(0, i * n / 33)});
  uint32_t seed = 0x2545F491;
  for (unsigned i = 0; i < 32; ++i) {
    seed = (seed * 1103515245u + 12345u) & 0x7FFFFFFFu;
    const size_t at = seed % n;
    std::string b = whole;
    b[at] = static_cast<char>(b[at] ^ (i % 2 ? 0xFF : 1 << (i % 8)));
    copies.push_back({"flip" + std::to_string(at), b});
  }
  return copies;
}

// The fixtures the filter's tests convert, each a parameter of the damage table;
// those named "flip" or "zeroed" are damaged already.
std::vector<std::string> wordFixtures() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(kData))
    if (e.path().extension() == ".doc") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The word processor's window, on a display of the table's own: shown for each
// document, four at a time (a document it refuses shows none: the task names the
// line and ends 1), still shown and with ink in its work area once it is idle.
// A failure names the document; a picture of each is left beside it (name.ppm).
class DamageWindows {
 public:
  DamageWindows() {
    if (std::getenv("DISPLAY"))
      server_ = std::make_unique<kvtesting::PrivateXServer>(std::vector<std::string>{"-screen", "0", "1280x1024x24"});
  }
  bool up() const { return server_ && !server_->display().empty(); }
  void open(const std::vector<std::string>& docs) {
    for (size_t from = 0; from < docs.size(); from += 4) {
      const size_t to = std::min(docs.size(), from + 4);
      std::vector<std::unique_ptr<wpscreen::Task>> tasks(to - from);
      std::vector<std::thread> starts;
      for (size_t i = from; i < to; ++i)
        starts.emplace_back([&, i] {
          const std::string title = "Damage" + std::to_string(i);
          tasks[i - from] = std::make_unique<wpscreen::Task>(
              server_->display(), "-T " + title + " -w8000 -h6000 -v " + wpscreen::q(docs[i]), title);
        });
      for (std::thread& t : starts) t.join();
      for (size_t i = from; i < to; ++i) {
        wpscreen::Task& task = *tasks[i - from];
        const std::string what = fs::path(docs[i]).filename().string();
        if (!task.shown()) {
          ADD_FAILURE() << what << ": no window (status " << task.exitStatus(1) << ")";
          continue;
        }
        const wpscreen::Picture p = task.settled();
        std::ofstream(docs[i] + ".ppm", std::ios::binary) << "P6 " << p.width << " " << p.height << " 255\n" << p.rgb;
        EXPECT_NE(std::string::npos, task.x("xwininfo -id " + task.top()).find("IsViewable"))
            << what << ": the window went";
        size_t ink = 0;
        for (size_t k = 0; k + 2 < p.rgb.size(); k += 3) ink += p.rgb[k] == 0 && p.rgb[k + 1] == 0 && p.rgb[k + 2] == 0;
        EXPECT_GT(ink, 0u) << what << ": nothing drawn";
      }
    }
  }

 private:
  std::unique_ptr<kvtesting::PrivateXServer> server_;
};

}  // namespace

// The damage table: the fixture whole, and each of its damaged copies. A run ends
// 0 only with every word of soffice's text of the file it read (of the words the
// whole fixture's conversion keeps: a word this filter leaves out of a sound file,
// a comment's or a field's, is another test's); otherwise it names the damage and
// ends 1. Every document it writes opens in plaindoc, docresave and the batch
// print, each distinct one in the window too, and the copy it read is left as it
// was.
class KvmswDamage : public testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() { windows_ = new DamageWindows; }
  static void TearDownTestSuite() {
    delete windows_;
    windows_ = nullptr;
  }
  static DamageWindows* windows_;
};
DamageWindows* KvmswDamage::windows_ = nullptr;

TEST_P(KvmswDamage, NoCopyIsCutOrWrittenUnreadableInSilence) {
  const std::string name = GetParam();
  const fs::path d = scratch() / ("damage-" + name);
  fs::create_directories(d);
  const std::string in = kData + "/" + name + ".doc", kw = (d / "out.kw").string();
  const bool damaged = name.find("flip") != std::string::npos || name.find("zeroed") != std::string::npos;
  const std::string whole = slurp(in);

  // Converts one file; its status, what it said and the words of what it wrote.
  struct Result {
    int status;
    std::string err;
    bool written;
    WordCount words;
  };
  std::set<std::string> windowed;
  std::vector<std::string> forWindow;
  const auto convertAndOpen = [&](const std::string& file, const std::string& what) {
    fs::remove(kw);
    const Outcome o = convert(file, kw);
    Result r{o.status, o.err, fs::exists(kw), {}};
    EXPECT_TRUE(o.status == 0 || o.status == 1) << what << ": status " << o.status << "\n" << o.err;
    if (o.status != 0) {
      EXPECT_TRUE(o.err.find("libkvmsw.so Error: ") != std::string::npos ||
                  o.err.find("libkvmsw.so Confused: ") != std::string::npos)
          << what << ": no note of the damage\n" << o.err;
    }
    if (!r.written) return r;
    const Outcome text = run(kBin + "/plaindoc -o " + kw + " " + kw + ".txt");
    EXPECT_EQ(0, text.status) << what << ": plaindoc\n" << text.err;
    r.words = counted(slurp(kw + ".txt"));
    const Outcome again = run(kBin + "/docresave " + kw + " " + kw + ".re.kw");
    EXPECT_EQ(0, again.status) << what << ": docresave\n" << again.err;
    const Outcome print = run("env -u DISPLAY TMPDIR=" + d.string() + " KVHOME=" + std::string(KV_TEXTFONTS_SUITE) +
                              " " + kBin + "/kvhost run libwords -B -v " + kw + " -P -file " + kw + ".ps");
    EXPECT_EQ(0, print.status) << what << ": print\n" << print.out << print.err;
    // Two documents are one for the window when they differ only in the time of
    // their conversion.
    std::string doc = slurp(kw);
    for (const char* when : {"<variable \"VersionFilterDate$\" \"", "<variable \"CreationDate$\" \""})
      if (const size_t at = doc.find(when); at != std::string::npos) doc.erase(at, doc.find('>', at) - at);
    if (windowed.insert(doc).second) {
      const std::string keep = (d / (what + ".kw")).string();
      fs::copy_file(kw, keep, fs::copy_options::overwrite_existing);
      forWindow.push_back(keep);
    }
    return r;
  };

  const Result base = convertAndOpen(in, "whole");
  if (!damaged) {
    ASSERT_EQ(0, base.status) << base.err;
  }
  const WordCount want = common(sofficeWords({in})[0], base.words);

  // The copies that end 0 short of the fixture's words: soffice's reading of each
  // says whether the change took the words (a changed letter changes its word).
  std::vector<std::pair<std::string, WordCount>> shortOnes;
  int statusZero = 0, failed = 0;
  for (const DamagedCopy& c : damagedCopies(whole)) {
    const std::string copy = (d / (c.name + ".doc")).string();
    std::ofstream(copy, std::ios::binary) << c.bytes;
    const Result r = convertAndOpen(copy, c.name);
    EXPECT_EQ(c.bytes, slurp(copy)) << c.name << ": the input changed";
    if (r.status != 0) {
      ++failed;
      fs::remove(copy);
      continue;
    }
    ++statusZero;
    EXPECT_TRUE(r.written) << c.name << ": status 0 and no document";
    if (lacking(want, r.words).empty()) fs::remove(copy);
    else shortOnes.emplace_back(copy, r.words);
  }
  std::vector<std::string> files;
  for (const auto& s : shortOnes) files.push_back(s.first);
  const std::vector<WordCount> theirs = files.empty() ? std::vector<WordCount>{} : sofficeWords(files);
  for (size_t i = 0; i < shortOnes.size(); ++i)
    EXPECT_EQ("", lacking(common(theirs[i], want), shortOnes[i].second))
        << fs::path(shortOnes[i].first).stem() << " ends 0 without these words of soffice's";
  if (windows_->up())
    windows_->open(forWindow);
  else if (std::getenv("KV_REQUIRE_DISPLAY"))
    ADD_FAILURE() << "no display for the window";
  int wanted = 0;
  for (const auto& [w, k] : want) wanted += k;
  std::printf("%s: 64 copies, %d status 0 (%zu read by soffice), %d status 1; %d words; %zu documents in the window\n",
              name.c_str(), statusZero, shortOnes.size(), failed, wanted, windows_->up() ? forWindow.size() : 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, KvmswDamage, testing::ValuesIn(wordFixtures()),
                         [](const testing::TestParamInfo<std::string>& p) {
                           std::string n = p.param;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });
