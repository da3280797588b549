// towp6 as a program: the file frame of its documents byte by byte (header,
// index of the fixed packets, packet data, opening codes), its module argument,
// and whole streams converted in a chain (convdriver -im fromvif -om towp6) and
// read back by libwpd's tools, whose text, attributes and fonts must match.
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>

#include "towp6.h"
#include "wp5_test_util.h"

namespace {

struct Wp6Out {
  int status = 0;
  std::string file;
  std::string body() const { return file.size() >= 8 && rd32(file, 4) <= file.size() ? file.substr(rd32(file, 4)) : ""; }
};

Wp6Out runTowp6(const std::string& stream, const std::string& arg = "") {
  ScratchDir d;
  writeFile(d.file("in.vif"), stream);
  std::vector<std::string> args{"in.vif", "out.wpd", "1"};
  if (!arg.empty()) args.push_back(arg);
  KitRun r = runKit("towp6", args, d.path);
  Wp6Out o;
  o.status = r.status;
  if (std::filesystem::exists(d.file("out.wpd"))) o.file = readFile(d.file("out.wpd"));
  return o;
}

// The codes every body begins with: left, right, top and bottom margins of an
// inch, spaces underlined, automatic line height and single spacing.
const std::string kOpening = H("D2 00 0C 00 00 02 00 B0 04 0C 00 D2  D2 01 0C 00 00 02 00 B0 04 0C 00 D2"
                               "D1 00 0C 00 00 02 00 B0 04 0C 00 D1  D1 01 0C 00 00 02 00 B0 04 0C 00 D1"
                               "D4 02 0B 00 00 01 00 01 0B 00 D4"
                               "D3 00 0C 00 00 02 00 00 00 0C 00 D3  D3 01 0E 00 00 04 00 00 00 01 00 0E 00 D3");

TEST(Towp6Frame, EmptyStreamGivesHeaderIndexFixedPacketsAndOpeningCodes) {
  Wp6Out o = runTowp6(wpuHead());
  ASSERT_EQ(o.status, 0);
  const std::string& f = o.file;
  ASSERT_GT(f.size(), 240u);
  EXPECT_EQ(f.substr(0, 4), "\xFFWPC");
  EXPECT_EQ(f.substr(8, 4), H("01 0A 02 01"));
  EXPECT_EQ(f.substr(12, 4), H("00 00 00 00"));
  EXPECT_EQ(f.substr(16, 4), H("02 00 10 00")) << "16 index entries with the header";
  EXPECT_EQ(f.substr(20, 10), std::string(10, '\0'));
  struct Entry { int type; uint32_t size; };
  const Entry want[15] = {{0x02, 16}, {0x55, 24}, {0x25, 6},  {0x55, 48}, {0x55, 52}, {0x55, 82}, {0x55, 62}, {0x55, 66},
                          {0x55, 62}, {0x55, 66}, {0x55, 90}, {0x55, 76}, {0x55, 52}, {0x55, 48}, {0x65, 1}};
  uint32_t offset = 30 + 14 * 15;
  for (int i = 0; i < 15; ++i) {
    size_t at = 30 + 14 * i;
    EXPECT_EQ(uint8_t(f[at]), 0) << "flags of packet " << i + 1;
    EXPECT_EQ(uint8_t(f[at + 1]), want[i].type) << "packet " << i + 1;
    EXPECT_EQ(rd16(f, at + 2), 0u);
    EXPECT_EQ(rd32(f, at + 6), want[i].size) << "packet " << i + 1;
    EXPECT_EQ(rd32(f, at + 10), offset) << "packet " << i + 1;
    offset += want[i].size;
  }
  EXPECT_EQ(rd32(f, 4), offset) << "the document area follows the packets";
  size_t data = 30 + 14 * 15;
  EXPECT_EQ(f.substr(data, 16), H("18 33 7C 00 78 00 01 02 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(f.substr(data + 16, 24), H("3c 00 1f 1e 0c 17 8c 0a 00 00 01 00 01 00 70 60 00 25 00 00 00 10 00 00"));
  EXPECT_EQ(f.substr(data + 40, 6), H("01 00 02 00 58 02")) << "initial font: packet 2, size 600";
  // The Helve descriptor: 22 bytes, the name length, the name in UTF-16LE padded to it.
  std::string helve = f.substr(data + 46, 48);
  EXPECT_EQ(helve.substr(22, 2), le16(24));
  EXPECT_EQ(helve.substr(24, 16), std::string("H\0e\0l\0v\0e\0-\0W\0P\0", 16));
  EXPECT_EQ(helve.substr(40), std::string(8, '\0'));
  EXPECT_EQ(f.substr(offset - 1, 1), std::string(1, '\0')) << "the print-format packet";
  EXPECT_EQ(o.body(), kOpening);
}

TEST(Towp6Frame, ModuleArgumentSetsMinorVersionOrGraphicsOnly) {
  struct Case { const char* arg; int minor; };
  for (Case c : {Case{"", 1}, Case{"61", 1}, Case{"60", 1}, Case{"62", 2}, Case{"70", 2}}) {
    Wp6Out o = runTowp6(wpuHead(), c.arg);
    ASSERT_EQ(o.status, 0) << c.arg;
    ASSERT_GT(o.file.size(), 12u);
    EXPECT_EQ(o.file[11], c.minor) << c.arg;
  }
  // Graphics only: no document, and a stream without graphics says so.
  Wp6Out o = runTowp6(wpuHead(), "W");
  EXPECT_EQ(o.file, "");
}

TEST(Towp6Text, CharactersBlanksAndParagraphEnds) {
  Wp6Out o = runTowp6(wpuHead() + kPar + "Ab c" + "\r" + kPar + "d" + "\r");
  ASSERT_EQ(o.status, 0);
  std::string body = o.body();
  ASSERT_EQ(body.compare(0, kOpening.size(), kOpening), 0);
  EXPECT_NE(body.find(H("41 62 80 63")), std::string::npos) << "a blank is the soft space 0x80";
  EXPECT_EQ(body.find(' '), std::string::npos);
  EXPECT_NE(body.find("\xCC"), std::string::npos) << "a hard return ends the paragraph";
  // Leading 200 over a 10-point font (height 167): spacing 1437 / 1200, as 78479 / 65536.
  EXPECT_NE(body.find(H("D3 01 0E 00 00 04 00 8F 32 01 00 0E 00 D3"), kOpening.size()), std::string::npos);
}

// Blanks are soft spaces, and the blank at which a line is full a soft return:
// 60 words of five letters at 10 points give lines of 16 words.
TEST(Towp6Text, TheBlankThatEndsALineIsASoftReturn) {
  std::string words, want;
  for (int i = 0; i < 60; ++i) {
    words += std::string(i ? " " : "") + "abcde";
    want += "abcde" + std::string(i == 59 ? "" : i % 16 == 15 ? "\xCF" : "\x80");
  }
  Wp6Out o = runTowp6(wpuHead() + kPar + words + "\r");
  ASSERT_EQ(o.status, 0);
  EXPECT_NE(o.body().find(want), std::string::npos);
}

// The text of a one-paragraph stream after the opening codes and the font of
// the first paragraph, up to its hard return.
std::string paraCodes(const std::string& text) {
  Wp6Out o = runTowp6(wpuHead() + kPar + "a" + text + "\r");
  std::string body = o.body();
  size_t a = body.find('a', kOpening.size());
  return a == std::string::npos ? "" : body.substr(a + 1, body.rfind('\xCC') - a - 1);
}

TEST(Towp6Text, AttributeAndSizeCodes) {
  struct Case { std::string stream; const char* codes; };
  const Case cases[] = {
      // Bold italic: the bold code first, then the italic one.
      {vifByte(FONTATTR, 3) + "b" + vifByte(FONTATTR, 0), "F2 0C F2 F2 08 F2 62 F3 08 F3 F3 0C F3"},
      // A second italic-on inside the paragraph writes nothing.
      {vifByte(FONTATTR, 1) + "b" + vifByte(FONTATTR, 1) + "c" + vifByte(FONTATTR, 0), "F2 08 F2 62 63 F3 08 F3"},
      {vifByte(UNDERSCR, 2) + "b" + vifByte(UNDERSCR, 0), "F2 0B F2 62 F3 0B F3"},
      {vifByte(UNDERSCR, 1) + "b" + vifByte(UNDERSCR, 0), "F2 0E F2 62 F3 0E F3"},
      {vifByte(SUPERSUB, 1) + "b" + vifByte(SUPERSUB, 0), "F2 05 F2 62 F3 05 F3"},
      {vifByte(SUPERSUB, 3) + "b" + vifByte(SUPERSUB, 0), "F2 06 F2 62 F3 06 F3"},
      {vifByte(STRIKOUT, 1) + "b" + vifByte(STRIKOUT, 0), "F2 0D F2 62 F3 0D F3"},
      // Sizes in 1/7200 inch are held to 4-72 points and written in 1/3600 inch
      // against the Roman descriptor (packet 14).
      {vifShort(FONTSIZE, 7201) + "b", "D4 1B 15 00 80 01 0E 00 08 00 10 0E 00 00 0A 00 58 02 15 00 D4 62"},
      {vifShort(FONTSIZE, 399) + "b", "D4 1B 15 00 80 01 0E 00 08 00 C8 00 00 00 0A 00 58 02 15 00 D4 62"},
  };
  for (const Case& c : cases) EXPECT_EQ(paraCodes(c.stream), H(c.codes)) << c.codes;
}

struct Chain : KitChain {
  Chain() : KitChain({"fromvif", "towp6"}) {}
  std::string convert(const std::string& source) const {
    std::string name = std::filesystem::path(source).filename();
    std::filesystem::copy_file(source, d.file(name), std::filesystem::copy_options::overwrite_existing);
    KitRun r = runKit("convdriver", {"-p", mods, "-im", "fromvif", "-om", "towp6", name}, d.path);
    EXPECT_EQ(r.status, 0) << r.err;
    return d.file(name + ".doc");
  }
};

std::string source(const std::string& name) {
  std::string s = std::string(KV_TEST_DATA) + "/" + name + ".vif";
  return std::filesystem::exists(s) ? s : std::string(KV_RIVAD_DATA) + "/" + name + ".vif";
}

std::string vifExt(int code2, const std::string& arg) { return vifRecord(0xFF, char(code2) + arg); }

// A character format is a style packet of its codes; its use is DD 00 naming
// the packet, its codes and DD 01 before the text, DD 02 and DD 03 after. A
// format whose definition gave no codes makes no packet, and its use no code.
TEST(Towp6Text, CharacterFormatsAreStylePacketsAndStyleCodes) {
  std::string defs = vifExt(0xE0, "Emph") + vifByte(FONTATTR, 1) + vifExt(0xE0, std::string(1, '\0')) +
                     vifExt(0xE0, "Bare") + vifExt(0xE0, std::string(1, '\0'));
  auto use = [](const char* name, const char* text) {
    return vifExt(0xE1, name) + text + vifExt(0xE1, std::string(1, '\0'));
  };
  // As the readers write it, the font after the call is given again.
  Wp6Out o = runTowp6(wpuHead() + defs + kPar + "a" + use("Emph", "emph") + vifByte(FONTATTR, 0) + use("Bare", "bare") +
                      "\r");
  ASSERT_EQ(o.status, 0);
  const std::string& f = o.file;
  ASSERT_EQ(rd16(f, 18), 17u) << "one style packet after the fixed fifteen";
  size_t at = 30 + 14 * 15;
  EXPECT_EQ(uint8_t(f[at]), 11) << "style packet flags";
  EXPECT_EQ(uint8_t(f[at + 1]), 0x30);
  std::string data = f.substr(rd32(f, at + 10), rd32(f, at + 6));
  std::string codes = H("F2 08 F2");
  ASSERT_EQ(data.size(), 62u + 8 + codes.size());
  EXPECT_EQ(data.substr(0, 6), le16(1) + le16(0) + le16(4));
  EXPECT_EQ(rd32(data, 6), 70u) << "offset of the codes";
  EXPECT_EQ(rd32(data, 10), codes.size());
  EXPECT_EQ(data.substr(26, 4), H("02 04 FF FF"));
  EXPECT_EQ(rd16(data, 30), 42u) << "offset of the description";
  EXPECT_EQ(data.substr(32, 10), H("45 00 6D 00 70 00 68 00 00 00"));
  EXPECT_EQ(data.substr(70), codes);
  std::string body = o.body();
  std::string on = H("DD 00 10 00 82 01 10 00 03 00 FF FF FF 10 00 DD");
  std::string start = H("DD 01 0D 00 03 03 00 FF FF FF 0D 00 DD");
  std::string end = H("DD 02 10 00 82 01 10 00 03 00 FF FF FF 10 00 DD DD 03 0A 00 03 00 00 0A 00 DD");
  EXPECT_NE(body.find("a" + on + codes + start + "emph" + end), std::string::npos);
  EXPECT_EQ(body.find(on), body.rfind(on)) << "the bare format is not called";
  // libwpd reads the formatted word in italics.
  if (onPath("wpd2html")) {
    ScratchDir d;
    writeFile(d.file("cf.wpd"), f);
    KitRun html = runProgram("/usr/bin/wpd2html", {d.file("cf.wpd")}, "/");
    ASSERT_EQ(html.status, 0);
    EXPECT_NE(HtmlSpanStyle(html.out, "emph").find("font-style: italic"), std::string::npos) << html.out;
    EXPECT_EQ(HtmlSpanStyle(html.out, "bare").find("font-style: italic"), std::string::npos) << html.out;
  }
}

// Text of a call-out names its face with the whole descriptor inside the code.
TEST(Towp6Text, GraphicTextFaceCarriesItsDescriptor) {
  std::string frame = vifByte(FRAMETYP, 1) + vifByte(GROUPTYP, 1) + vifByte(GROBJECT, 1) + vifByte(CALLOUT, 1) +
                      vifRecord(GRPOINT, le32(100) + le32(200)) + vifByte(CALLOUT, 2) + "Hi" + vifByte(CALLOUT, 0) +
                      vifByte(GROBJECT, 0) + vifByte(GROUPTYP, 0) + vifByte(FRAMETYP, 0);
  Wp6Out o = runTowp6(wpuHead() + kPar + "a\r" + frame + kPar + "b\r");
  ASSERT_EQ(o.status, 0);
  // Roman (packet 14): 24 bytes of name, code size 24 + 45.
  std::string face = H("D4 1A 45 00 80 01 0E 00 08 00 58 02 00 00 0A 00 58 02") + H("29 00 EA 1A 62 11 34 08") +
                     H("00 00 11 09 10 00 70 60 00 1B 01 00 00 14 18 00") + H("52 00 6F 00 6D 00 61 00 6E 00 2D 00 57 00 50 00") +
                     std::string(8, '\0') + H("45 00 D4");
  EXPECT_NE(o.file.find(face), std::string::npos);
}

TEST(Towp6Para, RightTabWithLeaderGivesOneLeaderCodeBeforeItsTab) {
  std::string tabs = vifByte(TABDEF, 1) + vifShort(TABRIGHT, 4800) + vifByte(TABDEF, 0);
  Wp6Out o = runTowp6(wpuHead() + tabs + kPar + "a" + vifByte(TABFILL, '.') + vifShort(TABRIGHT, 4800) + "b\r");
  ASSERT_EQ(o.status, 0);
  std::string body = o.body();
  // The tab set: one right stop with a fill at 4800.
  EXPECT_NE(body.find(H("D3 04 11 00 00 07 00 00 00 00 01 12 C0 12 11 00 D3")), std::string::npos);
  std::string leader = H("D4 1E 0D 00 00 03 00 2E 00 00 0D 00 D4");
  EXPECT_NE(body.find("a" + leader + H("E0 13 0A 00 00 00 00 0A 00 E0") + "b"), std::string::npos);
  EXPECT_EQ(body.find(leader), body.rfind(leader)) << "exactly one leader code";
}

// Two parallel columns: the column definition with both widths and the gutter,
// a column break between them, and at their end the layout closed and a
// one-column definition of no columns. libwpd reads a two-column section.
TEST(Towp6Para, ColumnLayoutsAndColumnBreaks) {
  std::string cols = vifByte(COLALIGN, 1) + vifByte(COLDEF, 2) + vifByte(COLCONT, 1) + vifShort(COLPOSIT, 1200) +
                     vifShort(COLWIDTH, 3000) + vifByte(COLCONT, 2) + vifShort(COLPOSIT, 4500) +
                     vifShort(COLWIDTH, 3000) + vifByte(COLCONT, 1);
  Wp6Out o = runTowp6(wpuHead() + kPar + "one\r" + cols + kPar + "left\r" + vifByte(COLCONT, 2) + kPar + "right\r" +
                      vifByte(COLCONT, 0) + kPar + "after\r");
  ASSERT_EQ(o.status, 0);
  std::string body = o.body();
  // Parallel (2), spacing 78479, two columns of 3000 with a gutter of 300.
  std::string def = H("D2 02 19 00 00 0F 00 02 8F 32 01 00 02 01 B8 0B 01 2C 01 01 B8 0B 19 00 D2");
  size_t at = body.find(def);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(body.find(def, at + 1), std::string::npos) << "one definition";
  EXPECT_LT(at, body.find("left"));
  size_t brk = body.find('\xC9', body.find("left"));
  EXPECT_LT(brk, body.find("right"));
  EXPECT_NE(body.find(H("B6 D2 02 10 00 00 06 00 00 00 00 00 00 01 10 00 D2"), body.find("right")), std::string::npos);
  if (!onPath("wpd2raw")) return;
  ScratchDir d;
  writeFile(d.file("c.wpd"), o.file);
  KitRun raw = runProgram("/usr/bin/wpd2raw", {d.file("c.wpd")}, "/");
  ASSERT_EQ(raw.status, 0);
  EXPECT_NE(raw.out.find("style:columns: ((fo:end-indent: 0.1250in"), std::string::npos) << raw.out;
  EXPECT_NE(raw.out.find("fo:break-before: column"), std::string::npos) << raw.out;
}

// Left and first-line indents as indent and back-tab codes to the stops the
// manager set at them; a right block indent as left-right indents.
TEST(Towp6Para, IndentsBecomeIndentCodes) {
  std::string indent = H("E0 30 0A 00 00 00 00 0A 00 E0"), both = H("E0 38 0A 00 00 00 00 0A 00 E0");
  std::string back = H("E0 00 0A 00 00 00 00 0A 00 E0");
  // Thousandths of an inch: a left indent of 500 and a first line of 250 go
  // to 1800 and back to 1500 (stops at both).
  std::string head = vifHead(5) + vifByte(DEFUNITS, 2) + vifByte(FONTUNIT, 4) + kPar + "a\r";
  Wp6Out o = runTowp6(head + vifShort(LBLKIND, 500) + vifShort(PARAIND, 250) + kPar + "x\r" +
                      vifShort(LBLKIND, 0) + vifShort(PARAIND, 0) + vifShort(RBLKIND, 500) + kPar + "y\r");
  ASSERT_EQ(o.status, 0);
  std::string body = o.body();
  EXPECT_NE(body.find(H("D3 04 14 00 00 0A 00 00 00 00 02 00 DC 05 00 08 07 14 00 D3") + indent + indent + back + "x"),
            std::string::npos);
  EXPECT_NE(body.find(both + both + back + "y"), std::string::npos);
}

// A paragraph format is a style packet of its codes, called around the
// paragraph: DD 04, DD 05, DD 06, its codes, DD 07 before the text and DD 08,
// DD 09 before the hard return. fromwp6 reads the style back.
TEST(Towp6Para, ParagraphFormatsAreStylePackets) {
  Chain c;
  std::string doc = c.convert(source("styles"));
  std::string f = readFile(doc);
  ASSERT_EQ(rd16(f, 18), 17u) << "one style packet after the fixed fifteen";
  size_t at = 30 + 14 * 15;
  EXPECT_EQ(uint8_t(f[at]), 11);
  EXPECT_EQ(uint8_t(f[at + 1]), 0x30);
  std::string data = f.substr(rd32(f, at + 10), rd32(f, at + 6));
  EXPECT_EQ(rd32(data, 6), 62u + 14) << "codes after the name Heading";
  EXPECT_EQ(rd32(data, 10), 0u);
  EXPECT_EQ(rd32(data, 14), data.size() - 76);
  EXPECT_EQ(data.substr(26, 2), H("03 04"));
  std::string body = f.substr(rd32(f, 4));
  std::string on = H("DD 04 10 00 83 01 10 00 03 00 FF FF FF 10 00 DD DD 05 0A 00 03 00 00 0A 00 DD") +
                   H("DD 06 10 00 83 01 10 00 03 00 FF FF FF 10 00 DD");
  std::string off = H("DD 08 0F 00 83 01 10 00 02 00 FF FF 0F 00 DD DD 09 0A 00 03 00 00 0A 00 DD") + "\xCC";
  size_t first = body.find(on), title = body.find("Title");
  ASSERT_NE(first, std::string::npos);
  EXPECT_LT(body.find(H("DD 07 0A 00 03 00 00 0A 00 DD"), first), title);
  EXPECT_EQ(body.find(off, title), body.find("\xCC", title) - off.size() + 1);
  ASSERT_EQ(runKit("fromwp6", {doc, c.d.file("back.vif"), "1"}, c.d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {c.d.file("back.vif"), c.d.file("back.txt")}, c.d.path).status, 0);
  std::string l = readFile(c.d.file("back.txt"));
  EXPECT_NE(l.find("{FORMDEF  = \"Heading\"}"), std::string::npos) << l;
  EXPECT_LT(l.find("{FORMCALL = \"Heading\"}"), l.find("Title")) << l;
}

// The stops of the first column repeat in every further column at the
// column pitch.
TEST(Towp6Para, ColumnTabsRepeatTheFirstColumnsStops) {
  Towp6 w;
  OmState keep = om;
  long units = srcTabUnits;
  srcTabUnits = 9;
  om.columns = OmColumns{};
  om.columns.count = 3;
  om.columns.start[0] = 1200, om.columns.end[0] = 3000;
  om.columns.start[1] = 3300, om.columns.end[1] = 5100;
  om.status = 0;
  OmParaFormat p{};
  p.tabCount = 3;
  p.tabs[0].position = 1800, p.tabs[0].kind = TABLEFT;
  p.tabs[1].position = 2400, p.tabs[1].kind = TABRIGHT;
  p.tabs[2].position = 4000, p.tabs[2].kind = TABLEFT;  // beyond the first column
  w.OmSetColumnTabs(&p);
  ASSERT_EQ(p.tabCount, 6);
  const int want[6] = {1800, 2400, 3900, 4500, 6000, 6600};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p.tabs[i].position, want[i]) << i;
  EXPECT_EQ(p.tabs[3].kind, TABRIGHT);
  EXPECT_TRUE(om.status & OMS_TABS_CHANGED);
  om = keep;
  srcTabUnits = units;
}

// An autonumber definition is an outline: eight level styles, the outline
// packet under the definition's name (made once, its use count raised by a
// second definition) and the outline code; a number is D4 32, the display
// codes round the numeral, D4 33, after a set-number code for a start value.
TEST(Towp6Outlines, DefinitionsBecomeOutlinesAndNumbersParagraphNumbers) {
  std::string name = "Numbered items!";  // 15 characters: a short name is made
  std::string def = vifString(ANUMDEF, name) + vifByte(ANUMSYM, 1) + vifByte(ANUMSET, 5) + vifString(ANUMDEF, "");
  std::string number = vifString(ANUMBER, name) + vifString(ANUMBER, "");
  Wp6Out o = runTowp6(wpuHead() + def + kPar + number + "one\r" + def + kPar + number + "two\r");
  ASSERT_EQ(o.status, 0);
  const std::string& f = o.file;
  ASSERT_EQ(rd16(f, 18), 25u) << "eight level styles and the outline after the fixed fifteen";
  int outlines = 0;
  std::string outline;
  for (unsigned i = 15; i < 24; ++i) {
    size_t at = 30 + 14 * i;
    if (uint8_t(f[at + 1]) != 0x31) continue;
    ++outlines;
    EXPECT_EQ(uint8_t(f[at]), 9);
    EXPECT_EQ(rd16(f, at + 2), 2u) << "use count";
    outline = f.substr(rd32(f, at + 10), rd32(f, at + 6));
  }
  ASSERT_EQ(outlines, 1);
  std::string shortName;
  for (char c : std::string("Numbered i01")) shortName += std::string{c, '\0'};
  EXPECT_EQ(outline.substr(47, 24), shortName);
  EXPECT_EQ(uint8_t(outline[21]), 4) << "upper-case Roman";
  std::string body = o.body();
  std::string numeral = H("D4 32 0E 00 03 04 00 00 00 00 01 0E 00 D4 DA 0C 0B 00 03 01 00 00 0B 00 DA") + "I" +
                        H("DA 0D 0A 00 03 00 00 0A 00 DA D4 33 0A 00 03 00 00 0A 00 D4");
  size_t set = body.find(H("D8 06 0E 00 00 04 00 01 00 04 00 0E 00 D8"));
  ASSERT_NE(set, std::string::npos);
  EXPECT_EQ(body.find(numeral), set + 14);
  // The second definition of the name only counts another use of the outline.
  EXPECT_EQ(body.find(H("D8 06"), set + 1), std::string::npos) << "the start value is set once";
  EXPECT_LT(body.find(H("D3 0E 28 00 80 09")), set);
  EXPECT_NE(body.find(numeral + "two"), std::string::npos);
  if (!onPath("wpd2raw")) return;
  ScratchDir d;
  writeFile(d.file("o.wpd"), f);
  KitRun raw = runProgram("/usr/bin/wpd2raw", {d.file("o.wpd")}, "/");
  ASSERT_EQ(raw.status, 0);
  EXPECT_NE(raw.out.find("openOrderedListLevel(librevenge:level: 1"), std::string::npos) << raw.out;
  EXPECT_NE(raw.out.find("style:num-format: I"), std::string::npos) << raw.out;
}

// Levels of an outline: with the first level's display flag every number
// shows the numerals of the levels above it, each between its prefix and
// suffix (a suffix equal to the next prefix is dropped); each level has its
// style packet, and libwpd nests the levels with their numeral kinds.
TEST(Towp6Outlines, NumbersShowTheLevelsAboveThem) {
  auto level = [](int n, int symbol, const char* prefix, const char* suffix) {
    return vifByte(ANUMLEV, n) + vifByte(ANUMSYM, symbol) + (*prefix ? vifString(ANUMPRE, prefix) : "") +
           (*suffix ? vifString(ANUMSUF, suffix) : "");
  };
  std::string def = vifString(ANUMDEF, "Legal") + level(1, 0, "", ".") + vifByte(ANUMDIS, 1) + level(2, 4, ".", ")") +
                    level(3, 2, "", "") + vifString(ANUMDEF, "");
  auto para = [](int n, const char* text) {
    return kPar + vifString(ANUMBER, "Legal") + vifByte(ANUMLEV, n) + vifString(ANUMBER, "") + text + "\r";
  };
  Wp6Out o = runTowp6(wpuHead() + def + para(1, "one") + para(2, "two") + para(3, "three"));
  ASSERT_EQ(o.status, 0);
  const std::string& f = o.file;
  ASSERT_EQ(rd16(f, 18), 25u);
  for (unsigned i = 15; i < 23; ++i) {
    size_t at = 30 + 14 * i;
    EXPECT_EQ(uint8_t(f[at]), 8) << "level style " << i - 15;
    EXPECT_EQ(uint8_t(f[at + 1]), 0x30);
    std::string data = f.substr(rd32(f, at + 10), rd32(f, at + 6));
    EXPECT_EQ(uint8_t(data[27]), 15) << "every level shows the levels above it";
    EXPECT_EQ(data[38], char('0' + i - 15));
  }
  auto shown = [](int n, const char* numeral) {
    return H("DA 0C 0B 00 03 01 00") + char(n) + H("0B 00 DA") + numeral + H("DA 0D 0A 00 03 00 00 0A 00 DA");
  };
  std::string third = H("D4 32 0E 00 03 04 00 00 00 02 01 0E 00 D4") + shown(0, "1") + "." + shown(1, "a") + ")" +
                      shown(2, "i") + H("D4 33 0A 00 03 00 00 0A 00 D4") + "three";
  EXPECT_NE(o.body().find(third), std::string::npos);
  if (!onPath("wpd2raw")) return;
  ScratchDir d;
  writeFile(d.file("o.wpd"), f);
  KitRun raw = runProgram("/usr/bin/wpd2raw", {d.file("o.wpd")}, "/");
  ASSERT_EQ(raw.status, 0);
  size_t at = 0;
  for (const char* want : {"librevenge:level: 1, librevenge:list-id: 0, style:num-format: 1",
                           "insertText(text: one)", "librevenge:level: 2, librevenge:list-id: 0, style:num-format: a",
                           "insertText(text: two)", "librevenge:level: 3, librevenge:list-id: 0, style:num-format: i",
                           "insertText(text: three)"}) {
    size_t found = raw.out.find(want, at);
    ASSERT_NE(found, std::string::npos) << want << "\n" << raw.out;
    at = found;
  }
}

// A table: the definition with one column code per width, a row code that
// starts each row's first cell, a cell code for the others, the end of table.
// libwpd reads the rows, cells and widths of the source.
TEST(Towp6Tables, RowsCellsAndWidthsReachLibwpd) {
  if (!onPath("wpd2html") || !onPath("wpd2raw")) GTEST_SKIP() << "libwpd-tools missing: scripts/install-deps";
  Chain c;
  std::string doc = c.convert(source("table"));
  std::string body = readFile(doc).substr(rd32(readFile(doc), 4));
  EXPECT_NE(body.find(H("D4 2C 1B 00 00 11 00 00 60 09 64 00 64 00")), std::string::npos) << "a column of 2400";
  EXPECT_NE(body.find(H("D4 2B 0A 00 03 00 00 0A 00 D4")), std::string::npos);
  EXPECT_EQ(countOf(body, H("D0 0B")), 2u);
  EXPECT_NE(body.find('\xBF'), std::string::npos);
  KitRun raw = runProgram("/usr/bin/wpd2raw", {doc}, "/");
  ASSERT_EQ(raw.status, 0);
  EXPECT_NE(raw.out.find("((style:column-width: 2.0000in), (style:column-width: 1.5000in))"), std::string::npos)
      << raw.out;
  KitRun html = runProgram("/usr/bin/wpd2html", {doc}, "/");
  ASSERT_EQ(html.status, 0);
  std::string h = std::regex_replace(html.out, std::regex("<[^>]*>|\n"), "|");
  h = std::regex_replace(h, std::regex("\\|+"), "|");
  EXPECT_NE(h.find("|Before|A1|B1|A2|B2|After|"), std::string::npos) << h;
  EXPECT_EQ(countOf(html.out, "<tr"), 2u);
  EXPECT_EQ(countOf(html.out, "<td"), 4u);
}

// A table of two columns (2000 and 1500) and two rows between two paragraphs,
// converted; `rules` are the table's own records, `extra` gives each cell's
// records ahead of its text ("A1" to "B2").
Wp6Out runGrid(const std::string& rules, const std::function<std::string(int, int)>& extra) {
  std::string t = vifByte(TBLOBJ, 1) + rules + vifByte(TBLCOL, 1) + vifShort(TBLWIDE, 2000) + vifByte(TBLCOL, 0) +
                  vifByte(TBLCOL, 2) + vifShort(TBLWIDE, 1500) + vifByte(TBLCOL, 0) + vifByte(TBLPROP, 7);
  for (int row = 1; row <= 2; ++row) {
    t += vifByte(TBLROW, 1);
    for (int c = 1; c <= 2; ++c)
      t += vifByte(TBLCELL, c) + extra(row, c) + kPar + char('@' + c) + char('0' + row) + "\r" + vifByte(TBLCELL, 0);
    t += vifByte(TBLROW, 0);
  }
  t += vifByte(TBLPROP, 0) + vifByte(TBLOBJ, 0);
  std::string head = vifHead(5) + vifByte(DEFUNITS, 2) + vifByte(FONTUNIT, 4);
  return runTowp6(head + kPar + "Before\r" + t + kPar + "After\r");
}

// The IDs of the packets of one type after the fixed fifteen.
std::vector<unsigned> packetsOf(const std::string& f, int type) {
  std::vector<unsigned> ids;
  for (unsigned i = 15; i + 1 < rd16(f, 18); ++i)
    if (uint8_t(f[30 + 14 * i + 1]) == type) ids.push_back(i + 1);
  return ids;
}

// In a grid of single lines of width 12 inside a frame of the same lines, a
// line is written once: no cell writes its top (the frame's or the row above
// gives it), nor its left (the frame or the cell before), nor, in the last
// column, its right; all cells share one line style packet.
TEST(Towp6Tables, SharedLinesAreWrittenOnce) {
  auto rules = [] {
    std::string r;
    for (int side : {2, 3, 5, 4})
      r += vifByte(TBLRULE, 1) + vifByte(RULETYPE, side) + vifShort(RULEDRAW, 12) + vifByte(RULETYPE, 7) +
           vifByte(TBLRULE, 0);
    return r;
  };
  Wp6Out o = runGrid(rules(), [&](int, int) { return rules(); });
  ASSERT_EQ(o.status, 0);
  std::vector<unsigned> lines = packetsOf(o.file, 0x42);
  ASSERT_EQ(lines.size(), 2u) << "the default line and one thin line";
  std::string id = le16(int(lines[1]));
  std::string body = o.body();
  // First column: bottom and right (ID count 4, top and left 0); second: the bottom only.
  std::string first = H("80 04") + le16(0) + le16(0) + id + id, second = H("80 03") + le16(0) + le16(0) + id;
  EXPECT_EQ(countOf(body, H("D0 0B 31 00") + first), 2u);
  EXPECT_EQ(countOf(body, H("D0 0A 2A 00") + second), 2u);
}

// A shaded cell names a fill style packet after its line IDs (five IDs) and
// gives the fill's shade in its colour sub-function; a second cell of the same
// fill shares the packet. fromwp6 reads the fill's colour back in those cells.
TEST(Towp6Tables, ShadedCellsNameAFillStyle) {
  // Extended pattern 5 (50 %), a red foreground, in A1 and B2.
  std::string fill = vifByte(TBLFILL, 1) + vifRecord(0xFF, H("51 05")) + vifRecord(COLOR, le32(0x000000FF)) +
                     vifByte(TBLFILL, 0);
  Wp6Out o = runGrid("", [&](int row, int c) { return row == c ? fill : ""; });
  ASSERT_EQ(o.status, 0);
  const std::string& f = o.file;
  std::vector<unsigned> fills = packetsOf(f, 0x43);
  ASSERT_EQ(fills.size(), 1u);
  size_t entry = 30 + 14 * (fills[0] - 1);
  EXPECT_EQ(rd16(f, entry + 2), 2u) << "shared by both cells";
  std::string data = f.substr(rd32(f, entry + 10), 26);
  EXPECT_EQ(data.substr(8, 2), H("FC FF")) << "the built-in fill of 50 %";
  EXPECT_EQ(data.substr(13, 3), H("FF 00 00"));
  std::string body = o.body();
  std::string ids = H("80 05") + le16(0) + le16(0) + le16(0) + le16(0) + le16(int(fills[0]));
  EXPECT_EQ(countOf(body, ids), 2u);
  EXPECT_NE(body.find(H("86 FF 00 00 32")), std::string::npos) << "shade 50";
  ScratchDir d;
  writeFile(d.file("s.wpd"), f);
  ASSERT_EQ(runKit("fromwp6", {"s.wpd", "s.vif", "1"}, d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {"s.vif", "s.txt"}, d.path).status, 0);
  std::string l = readFile(d.file("s.txt"));
  EXPECT_EQ(countOf(l, "{COLOR    = FILL_ Rff, G00, B00}"), 2u) << l;
  EXPECT_EQ(countOf(l, "{PATTERN  = #0}\n{XFPATTRN = #13}"), 2u) << "the cells without a fill";
}

// A paragraph border: its code with the border style, no fill and the four
// line IDs at the first bordered paragraph, nothing again while it stays the
// same, and a border code of none where the bordered paragraphs end.
TEST(Towp6Tables, ParagraphBordersAreWrittenWhenTheyChange) {
  std::string border = vifByte(OBJ_BORD, 1);
  for (int side : {3, 5, 2, 4})
    border += vifByte(B_TYPE, side) + vifByte(B_TYPE, 7) + vifShort(GRTHICK, 12) + vifByte(B_TYPE, 0);
  border += vifByte(OBJ_BORD, 0);
  std::string head = vifHead(5) + vifByte(DEFUNITS, 2) + vifByte(FONTUNIT, 4);
  Wp6Out o = runTowp6(head + border + kPar + "one\r" + border + kPar + "two\r" + kPar + "three\r");
  ASSERT_EQ(o.status, 0);
  std::string body = o.body();
  size_t at = body.find(H("D3 0F 37 00 80 07"));
  ASSERT_NE(at, std::string::npos);
  std::string code = body.substr(at, 0x37);
  unsigned line = rd16(code, 10);
  EXPECT_NE(line, 0u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rd16(code, 10 + 2 * i), line) << i;
  EXPECT_EQ(rd16(code, 8), 0u) << "no fill";
  EXPECT_EQ(rd16(code, 18), 0u) << "no fifth line";
  // The override of the four lines, drawn black.
  EXPECT_EQ(code.substr(36), H("0E 00 00 80 0A 00 00 C2 1F 1F 03 00 00 00 00 64 37 00 D3"));
  EXPECT_LT(at, body.find("one"));
  EXPECT_EQ(countOf(body, H("D3 0F 37 00")), 1u);
  std::string off = H("D3 0F 21 00 80 02 00 00 00 00 12 00") + std::string(14, '\0') + H("02 00 00 00 21 00 D3");
  size_t end = body.find(off);
  ASSERT_NE(end, std::string::npos);
  EXPECT_LT(body.find("two"), end);
  EXPECT_LT(end, body.find("three"));
  if (!onPath("wpd2raw")) return;
  ScratchDir d;
  writeFile(d.file("b.wpd"), o.file);
  EXPECT_EQ(runProgram("/usr/bin/wpd2raw", {d.file("b.wpd")}, "/").status, 0);
}

// A date field in the German form takes the language code GE before its
// format, a later time field switches back to US; the field codes name the
// print-format packet.
TEST(Towp6Fields, DateAndTimeFieldsWithTheirFormatsAndLanguage) {
  std::string date = vifByte(DATEFORM, 7) + vifByte(DATESEP, '.') + vifByte(MERGTYPE, 1);
  Wp6Out o = runTowp6(wpuHead() + kPar + "a" + date + "b" + vifByte(TIMEFORM, 2) + vifByte(MERGTYPE, 2) + "\r");
  ASSERT_EQ(o.status, 0);
  std::string body = o.body();
  std::string ge = H("D4 1C 0C 00 00 02 00 47 45 0C 00 D4");
  // The template with the stream's separator, after the language's letters.
  std::string dateFormat = H("D4 22 18 00 00 0E 00 47 45 05 FA 2E 00 0D FA 2E 00 10 FA 00 00 18 00 D4");
  // The print-format packet is the fifteenth.
  std::string field = H("D4 20 0D 00 83 01 0F 00 00 00 0D 00 D4 D4 21 0A 00 03 00 00 0A 00 D4");
  EXPECT_NE(body.find("a" + ge + dateFormat + field + "b"), std::string::npos);
  std::string us = H("D4 1C 0C 00 00 02 00 55 53 0C 00 D4");
  std::string time = H("D4 22 14 00 00 0A 00 55 53 1B FA 3A 00 21 FA 00 00 14 00 D4");
  EXPECT_NE(body.find("b" + us + time + field), std::string::npos);
}

// An index entry is an index packet of its pieces named by the first, and a
// mark naming it; inside a note it gets the ID after the note's text packet.
// A contents mark is a start and an end code with the mark's level.
TEST(Towp6Fields, IndexEntriesAndContentsMarks) {
  auto entry = [](const std::string& word) {
    return vifRecord(INDEXTOK, std::string(1, '\1') + word) + vifRecord(INDEXTOK, std::string(1, '\0'));
  };
  std::string note = vifRecord(FTNCONT, le32(1)) + kPar + "note" + entry("Pear") + "\r" + vifRecord(FTNCONT, le32(0));
  std::string toc = vifShort(TOC_MARK, 1) + vifShort(TOC_MARK, 0x8002) + vifShort(TOC_MARK, 0x80) + "Head" +
                    vifShort(TOC_MARK, 0);
  Wp6Out o = runTowp6(wpuHead() + kPar + "a" + entry("Apple") + "b" + note + toc + "\r");
  ASSERT_EQ(o.status, 0);
  const std::string& f = o.file;
  ASSERT_EQ(rd16(f, 18), 19u) << "the index packet, the note's text and the note's index packet";
  auto packet = [&](int id) { return f.substr(rd32(f, 30 + 14 * (id - 1) + 10), rd32(f, 30 + 14 * (id - 1) + 6)); };
  auto type = [&](int id) { return uint8_t(f[30 + 14 * (id - 1) + 1]); };
  EXPECT_EQ(type(16), 0x0E);
  EXPECT_EQ(packet(16), H("00 00 41 00 70 00 70 00 6C 00 65 00 00 00 00 00"));
  EXPECT_EQ(type(17), 0x08) << "the note's text";
  EXPECT_EQ(type(18), 0x0E) << "the note's index entry after it";
  EXPECT_NE(packet(17).find(H("D4 06 0D 00 80 01 12 00 00 00 0D 00 D4")), std::string::npos);
  std::string body = o.body();
  EXPECT_NE(body.find("a" + H("D4 06 0D 00 80 01 10 00 00 00 0D 00 D4") + "b"), std::string::npos);
  EXPECT_NE(body.find(H("D7 00 0D 00 83 01 11 00")), std::string::npos);
  EXPECT_NE(body.find(H("D4 0A 0D 00 01 03 00 01 00 00 0D 00 D4") + "Head" + H("D4 0B 0D 00 01 03 00 01 00 00 0D 00 D4")),
            std::string::npos);
  if (!onPath("wpd2raw")) return;
  ScratchDir d;
  writeFile(d.file("i.wpd"), f);
  EXPECT_EQ(runProgram("/usr/bin/wpd2raw", {d.file("i.wpd")}, "/").status, 0);
}

// Links and targets of a stream come back through the reader: link codes
// naming target and file packets.
TEST(Towp6Fields, LinksAndTargetsComeBackThroughTheReader) {
  Chain c;
  std::string doc = c.convert(source("links"));
  std::string body = readFile(doc).substr(rd32(readFile(doc), 4));
  EXPECT_NE(body.find(H("D4 34 10 00 82 02")), std::string::npos);
  EXPECT_NE(body.find(H("D4 36 0A 00 02 00 00 0A 00 D4 D4 37 0A 00 02 00 00 0A 00 D4")), std::string::npos);
  ASSERT_EQ(runKit("fromwp6", {doc, c.d.file("back.vif"), "1"}, c.d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {c.d.file("back.vif"), c.d.file("back.txt")}, c.d.path).status, 0);
  std::string l = readFile(c.d.file("back.txt"));
  for (const char* x : {"{HYPERTXT = \"http://example.org/\"}", "{HYPERTXT = \"sec1\"}", "{HYPERTXT = \"other.doc\"}",
                        "{HYPERTXT = \"part2\"}"})
    EXPECT_NE(l.find(x), std::string::npos) << x << "\n" << l;
}

TEST(Towp6Para, StyleNamesAreCutToElevenCharacters) {
  Towp6 w;
  char out[64];
  struct Case { const char* in; const char* out; };
  // The counter rises only for the names it renames.
  for (Case c : {Case{"Body", "Body"}, Case{"TwelveChars!", "TwelveChars"}, Case{"A name of nineteen.", "A name of01"},
                 Case{"Caf\xE9", "vdPara02"}, Case{"Tab\tname", "vdPara03"}}) {
    w.OmTestFormatName(out, sizeof out, c.in);
    EXPECT_STREQ(out, c.out) << c.in;
  }
}

TEST(Towp6Notes, NoteAndHeaderTextBecomeTextPacketsNamedByTheirCodes) {
  std::string note = vifRecord(FTNCONT, le32(1)) + kPar + "note" + "\r" + vifRecord(FTNCONT, le32(0));
  std::string hof = vifByte(HOFCONT, 1) + kPar + "head" + "\r" + vifByte(HOFCONT, 0);
  Wp6Out o = runTowp6(wpuHead() + hof + kPar + "a" + note + "b\r");
  ASSERT_EQ(o.status, 0);
  const std::string& f = o.file;
  ASSERT_EQ(rd16(f, 18), 18u) << "two text packets after the fixed fifteen";
  // Header A on all pages names packet 16, the footnote packet 17.
  std::string body = o.body();
  EXPECT_NE(body.find(H("D6 00 0E 00 80 01 10 00 01 00 03 0E 00 D6")), std::string::npos);
  EXPECT_NE(body.find("a" + H("D7 00 0D 00 83 01 11 00 00 00 0D 00 D7")), std::string::npos);
  EXPECT_NE(body.find(H("D7 01 0A 00 03 00 00 0A 00 D7") + "b"), std::string::npos);
  for (int i : {15, 16}) {
    size_t at = 30 + 14 * i;
    EXPECT_EQ(uint8_t(f[at]), 2) << "text packet flags";
    EXPECT_EQ(uint8_t(f[at + 1]), 0x08);
    EXPECT_EQ(rd16(f, at + 2), 1u);
    std::string data = f.substr(rd32(f, at + 10), rd32(f, at + 6));
    EXPECT_EQ(data.substr(0, 6), le16(1) + le32(10));
    EXPECT_EQ(rd32(data, 6), data.size() - 10);
    EXPECT_NE(data.find(i == 15 ? "head" : "note"), std::string::npos);
  }
  // The note's number 1 between the number-display codes; its text ends with
  // its one hard return.
  std::string noteData = f.substr(rd32(f, 30 + 14 * 16 + 10), rd32(f, 30 + 14 * 16 + 6));
  EXPECT_NE(noteData.find(H("0B 00 DA") + "1" + H("DA 0F")), std::string::npos);
  EXPECT_EQ(noteData.find('\xCC'), noteData.size() - 1);
}

// However its stream ends a note, its text packet ends with one hard return;
// libwpd and fromwp6 read the note and the whole document after it, also when
// a bookmark packet of the note (its data begins with 0) follows the text.
TEST(Towp6Notes, EveryNoteEndsWithAHardReturnAndReadsBack) {
  struct Case { const char* what; std::string inNote; };
  const std::string mark = vifRecord(HYPERTXT, std::string(1, '\0') + "mark") + vifByte(HYPERTXT, 1) + vifByte(HYPERTXT, 0);
  const Case cases[] = {
      {"paragraph end before the note's end", "note\r"},
      {"no paragraph end", "note"},
      {"a record after the paragraph end", "note\r" + vifByte(FONTATTR, 0)},
      {"a paragraph start after the paragraph end", "note\r" + kPar},
      {"a bookmark in the note", "no" + mark + "te\r"},
      {"centred", vifByte(ALIGNTYP, 2) + "note\r"},
  };
  for (const Case& c : cases) {
    std::string note = vifRecord(FTNCONT, le32(1)) + kPar + c.inNote + vifRecord(FTNCONT, le32(0));
    Wp6Out o = runTowp6(wpuHead() + kPar + "a" + note + "b\r" + kPar + "last\r");
    ASSERT_EQ(o.status, 0) << c.what;
    const std::string& f = o.file;
    std::string data = f.substr(rd32(f, 30 + 14 * 15 + 10), rd32(f, 30 + 14 * 15 + 6));
    ASSERT_EQ(uint8_t(f[30 + 14 * 15 + 1]), 0x08) << c.what;
    // After a paragraph start the note ends with that paragraph's codes: it
    // holds no text.
    EXPECT_EQ(data.find('\xCC'), c.inNote.find(kPar) == std::string::npos ? data.size() - 1 : data.rfind('\xCC'))
        << c.what;
    if (!onPath("wpd2text")) continue;
    ScratchDir d;
    writeFile(d.file("n.wpd"), f);
    KitRun text = runProgram("/usr/bin/wpd2text", {d.file("n.wpd")}, "/");
    EXPECT_EQ(trimmedLines(std::regex_replace(text.out, std::regex("\\[[0-9]+\\]"), "")),
              (std::vector<std::string>{"ab", "note", "last"}))
        << c.what;
    ASSERT_EQ(runKit("fromwp6", {"n.wpd", "n.vif", "1"}, d.path).status, 0) << c.what;
    ASSERT_EQ(runKit("tocode", {"n.vif", "n.txt"}, d.path).status, 0);
    std::string l = readFile(d.file("n.txt"));
    EXPECT_NE(l.find("te\n{CR$$$$$$}\n{FTNCONT  = #0}\nb\n{CR$$$$$$}"), std::string::npos) << c.what << "\n" << l;
    EXPECT_NE(l.find("last\n{CR$$$$$$}"), std::string::npos) << c.what;
  }
}

TEST(Towp6Chars, NamedAndReservedCharacters) {
  struct Case { std::string stream; const char* codes; };
  const Case cases[] = {
      {vifString(SPECIALC, "Aacute"), "F0 1A 01 F0"},
      {vifString(SPECIALC, "no such glyph"), "F0 3F 00 F0"},
      // Wingdings glyphs by the character standing in for them, or a question mark.
      {vifString(SPECIALC, "telephone"), "F0 1E 05 F0"},
      {vifString(SPECIALC, "bell"), "F0 3F 00 F0"},
      {vifString(SPECIALC, "ampersand"), "F0 26 00 F0"},
      {vifString(SPECIALC, "aleph"), "F0 F5 0A F0"},
      // The Symbol font's digit one has no row.
      {vifShort(SPEC_UNI, 0x231), "F0 3F 00 F0"},
      {vifShort(SPEC_UNI, 0x290), "3F"},
      {std::string("\x01"), "81"},
      {std::string("\x1D"), "82"},
      {std::string("\x0B"), "F0 21 04 F0"},
      {std::string("\x0C"), "F0 22 04 F0"},
  };
  for (const Case& c : cases) EXPECT_EQ(paraCodes(c.stream), H(c.codes)) << c.codes;
  // Symbol font codes are the characters of their glyph names.
  struct Glyph { int code; const char* name; };
  for (Glyph g : {Glyph{0x222, "universal"}, Glyph{0x241, "Alpha"}, Glyph{0x2A3, "lessequal"}, Glyph{0x2C0, "aleph"},
                  Glyph{0x2FE, "bracerightbt"}}) {
    std::string named = paraCodes(vifString(SPECIALC, g.name));
    EXPECT_EQ(paraCodes(vifShort(SPEC_UNI, g.code)), named) << g.name;
    EXPECT_NE(named, H("F0 3F 00 F0")) << g.name;
  }
}

// Greek and typographic characters by name land where WordPerfect's chart has
// them: libwpd prints the character the name stands for, and fromwp6 reads
// the name back (a set 4 mark by the name of its row).
TEST(Towp6Chars, GreekAndMarksFollowTheChart) {
  struct Case { const char* name; char32_t printed; const char* back; };
  const Case cases[] = {
      {"Alpha", 0x391, "Alpha"},          {"alphaacute", 0x3AC, "alphaacute"},
      {"epsilonacute", 0x3AD, "epsilonacute"}, {"iotadieresis", 0x3CA, "iotadieresis"},
      {"omegadieresis", 0x3CE, "omegadieresis"}, {"epsilon1", 0x3B5, "epsilon1"},
      {"rho1", 0x3F1, "rho1"},            {"Upsilon1", 0x3D2, "Upsilon1"},
      {"semicolon", 0x37E, "semicolon"},  {"primehigh", 0x374, "primehigh"},
      {"subiota", 0x37A, "subiota"},      {"smoothacute", 0x1FCE, "smoothacute"},
      {"stigma", 0x3DA, "stigma"},        {"sampi", 0x3E0, "sampi"},
      {"copyright", 0xA9, "copyrightserif"}, {"copyrightsans", 0xA9, "copyrightserif"},
      {"register", 0xAE, "registerserif"}, {"trademarksans", 0x2122, "trademarkserif"},
      {"12clock", 0x231A, "2clock"},      {"4loopinblacksquare", 0x25D9, "bulletrevopen"},
  };
  std::string para;
  for (const Case& c : cases) para += vifString(SPECIALC, c.name) + "|";
  Wp6Out o = runTowp6(wpuHead() + kPar + para + "\r");
  ASSERT_EQ(o.status, 0);
  if (!onPath("wpd2text")) GTEST_SKIP() << "libwpd-tools missing: scripts/install-deps";
  ScratchDir d;
  writeFile(d.file("g.wpd"), o.file);
  KitRun text = runProgram("/usr/bin/wpd2text", {d.file("g.wpd")}, "/");
  ASSERT_EQ(text.status, 0);
  std::u32string printed;
  for (size_t i = 0; i < text.out.size();) {  // UTF-8 to code points
    unsigned char b = text.out[i];
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? b : b & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + k < text.out.size(); ++k) cp = cp << 6 | (text.out[i + k] & 0x3F);
    if (cp != '\n') printed += cp;
    i += n;
  }
  ASSERT_EQ(printed.size(), 2 * std::size(cases)) << text.out;
  ASSERT_EQ(runKit("fromwp6", {"g.wpd", "g.vif", "1"}, d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {"g.vif", "g.txt"}, d.path).status, 0);
  std::string listing = readFile(d.file("g.txt"));
  size_t at = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(uint32_t(printed[2 * i]), uint32_t(cases[i].printed)) << cases[i].name;
    std::string want = std::string("{SPECIALC = \"") + cases[i].back + "\"}";
    size_t found = listing.find(want, at);
    EXPECT_NE(found, std::string::npos) << cases[i].name;
    if (found != std::string::npos) at = found + want.size();
  }
}

class Towp6Stream : public ::testing::TestWithParam<const char*> {};

TEST_P(Towp6Stream, LibwpdGetsTheTextBackLineForLine) {
  if (!onPath("wpd2text") || !onPath("wpd2raw")) GTEST_SKIP() << "libwpd-tools missing: scripts/install-deps";
  std::string name = GetParam();
  Chain c;
  std::string doc = c.convert(source(name));
  EXPECT_EQ(runProgram("/usr/bin/wpd2raw", {doc}, "/").status, 0);
  KitRun text = runProgram("/usr/bin/wpd2text", {doc}, "/");
  ASSERT_EQ(text.status, 0) << text.err;
  std::vector<std::string> want;
  for (std::string l : trimmedLines(readFile(std::string(KV_TEST_DATA) + "/" + name + ".txt")))
    want.push_back(l[0] == '#' ? l.substr(1) : l);
  // Note numbers are the reader's own.
  EXPECT_EQ(trimmedLines(std::regex_replace(text.out, std::regex("\\[[0-9]+\\]"), "")), want);
}

// towp6's document read by fromwp6 and written by towp6 again: the text comes
// back, a note's number only as the note's number, not as text of the note.
class Towp6RoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(Towp6RoundTrip, ReadBackByTheReaderAndWrittenAgain) {
  if (!onPath("wpd2text")) GTEST_SKIP() << "libwpd-tools missing: scripts/install-deps";
  std::string name = GetParam();
  Chain c;
  std::string doc = c.convert(source(name));
  ASSERT_EQ(runKit("fromwp6", {doc, c.d.file("back.vif"), "1"}, c.d.path).status, 0);
  ASSERT_EQ(runKit("towp6", {c.d.file("back.vif"), c.d.file("again.wpd"), "1"}, c.d.path).status, 0);
  KitRun first = runProgram("/usr/bin/wpd2text", {doc}, "/");
  KitRun again = runProgram("/usr/bin/wpd2text", {c.d.file("again.wpd")}, "/");
  ASSERT_EQ(again.status, 0);
  auto words = [](const std::string& t) {
    std::string w = std::regex_replace(t, std::regex("\\[[0-9]+\\]"), "");
    w.erase(std::remove_if(w.begin(), w.end(), [](unsigned char ch) { return isspace(ch); }), w.end());
    return w;
  };
  EXPECT_EQ(words(again.out), words(first.out));
}

INSTANTIATE_TEST_SUITE_P(Streams, Towp6RoundTrip,
                         ::testing::Values("paras", "styles", "charfmt", "fonts", "tabs", "hofs", "footnote"));
INSTANTIATE_TEST_SUITE_P(Streams, Towp6Stream, ::testing::Values("paras", "styles", "charfmt", "fonts", "tabs", "footnote", "hofs", "letter"));

// Dedir documents read by fromkv4 and written by towp6: libwpd finds the same
// words as in the document written from the stream the Dedir document was
// made of.
class Towp6FromDedir : public ::testing::TestWithParam<const char*> {};

TEST_P(Towp6FromDedir, LibwpdFindsTheDocumentsWords) {
  if (!onPath("wpd2text")) GTEST_SKIP() << "libwpd-tools missing: scripts/install-deps";
  std::string name = GetParam();
  KitChain c({"fromkv4", "towp6"});
  std::string kw = name + ".kw";
  std::filesystem::copy_file(std::string(KV_RIVAD_DATA) + "/" + kw, c.d.file(kw));
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromkv4", "-om", "towp6", kw}, c.d.path);
  ASSERT_EQ(r.status, 0) << r.err;
  Chain direct;
  KitRun ours = runProgram("/usr/bin/wpd2text", {c.d.file(kw + ".doc")}, "/");
  KitRun theirs = runProgram("/usr/bin/wpd2text", {direct.convert(source(name))}, "/");
  ASSERT_EQ(ours.status, 0) << ours.err;
  auto words = [](std::string t) {
    t = std::regex_replace(t, std::regex("\\[[0-9]+\\]"), "");
    t.erase(std::remove_if(t.begin(), t.end(), [](unsigned char ch) { return isspace(ch); }), t.end());
    return t;
  };
  EXPECT_EQ(words(ours.out), words(theirs.out));
  EXPECT_FALSE(words(ours.out).empty());
}

INSTANTIATE_TEST_SUITE_P(Documents, Towp6FromDedir, ::testing::Values("paras", "styles", "table", "anum", "footnote"));

TEST(Towp6Readers, AttributesFontsAndColourReachTheHtml) {
  if (!onPath("wpd2html")) GTEST_SKIP() << "libwpd-tools missing: scripts/install-deps";
  Chain c;
  KitRun html = runProgram("/usr/bin/wpd2html", {c.convert(source("letter"))}, "/");
  ASSERT_EQ(html.status, 0);
  const std::string& h = html.out;
  auto style = [&h](const std::string& word) { return HtmlSpanStyle(h, word); };
  EXPECT_NE(style("bold").find("font-weight: bold"), std::string::npos) << h;
  EXPECT_NE(style("italic").find("font-style: italic"), std::string::npos);
  EXPECT_NE(style("underlined").find("text-decoration: underline"), std::string::npos);
  EXPECT_NE(style("red").find("color: #ff0000"), std::string::npos);
  EXPECT_NE(style("typewriter").find("font-family: 'Courier'"), std::string::npos);
  EXPECT_NE(style("bold").find("font-family: 'Roman'"), std::string::npos);
}

TEST(Towp6Chain, MalformedStreamsFailWithTheKitsError) {
  ScratchDir d;
  writeFile(d.file("bad.vif"), "not a stream at all");
  KitRun r = runKit("towp6", {"bad.vif", "bad.wpd", "1"}, d.path);
  EXPECT_EQ(r.status, 8);
  EXPECT_FALSE(std::filesystem::exists(d.file("bad.wpd")));
  // Every cut of real streams (text, a table, an outline, links): no fault,
  // an error code or a document.
  for (const char* name : {"letter", "table", "anum", "links", "styles"}) {
    std::string stream = readFile(source(name));
    for (size_t cut = 0; cut < stream.size(); cut += 7) {
      Wp6Out o = runTowp6(stream.substr(0, cut));
      EXPECT_LT(o.status, 128) << name << " cut at " << cut;
    }
  }
}

}  // namespace
