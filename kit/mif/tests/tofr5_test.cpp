// tofr5, the MIF writer: its output layer called directly (measures, strings,
// units), and the program run through the driver on hand-made streams and on
// streams of the kit's readers; every MIF it writes passes a checker of MIF's
// syntax and is read back by fromfr5, whose stream libwpd and tocode show.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <cstdio>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "kit_test_util.h"
#include "mif_test_util.h"
#include "mifwcolor.h"
#include "mifwout.h"
#include "mifwgraph.h"
#include "prog_util.h"
#include "rasterpixels.h"
#include "vdscan.h"
#include "wp6build.h"
#include "wp6run.h"
#include "vdio.h"
#include "vifrec.h"

namespace {

// Whether the text holds the pieces in this order, anywhere in its lines.
bool piecesInOrder(const std::string& text, const std::vector<std::string>& pieces) {
  size_t at = 0;
  for (const std::string& p : pieces) {
    at = text.find(p, at);
    if (at == std::string::npos) return false;
    at += p.size();
  }
  return true;
}

// What the output layer wrote into its temporary file during f.
template <class F>
std::string written(F f) {
  FILE* t = tmpfile();
  mifw::TempFile = t;
  mifw::SetOutTemp();
  mifw::Column = 0;
  mifw::CommandLevel = 0;
  f();
  mifw::FlushTemp();
  mifw::TempFile = nullptr;
  long n = ftell(t);
  std::string s(size_t(n), '\0');
  rewind(t);
  size_t got = fread(s.data(), 1, s.size(), t);
  fclose(t);
  s.resize(got);
  return s;
}

TEST(Tofr5Out, Measures) {
  struct Case {
    void (*put)(int32_t);
    int32_t v;
    const char* want;
  } cases[] = {
      {mifw::PutOutThous, 0, " 0"},          {mifw::PutOutThous, -500, " -0.5\""},
      {mifw::PutOutThous, 8500, " 8.5\""},   {mifw::PutOutThous, 1000, " 1\""},
      {mifw::PutOutThous, 250, " 0.25\""},   {mifw::PutOutThous, INT32_MIN, " -2147483.648\""},
      {mifw::PutOutThous, INT32_MAX, " 2147483.647\""},
      {mifw::PutOutTwips, -30, " -1.5 pt"},  {mifw::PutOutTwips, 21, " 1.05 pt"},
      {mifw::PutOutTwips, 22, " 1.1 pt"},    {mifw::PutOutTwips, 40, " 2 pt"},
      {mifw::PutOutTwips, INT32_MIN, " -107374182.4 pt"}, {mifw::PutOutTwips, INT32_MAX, " 107374182.35 pt"},
      {mifw::PutOutNum, INT32_MIN, " -2147483648"}, {mifw::PutOutPts, 1200, " 12 pt"},
  };
  for (const Case& c : cases) EXPECT_EQ(written([&] { c.put(c.v); }), c.want) << c.v;
}

TEST(Tofr5Out, StatementsAndStrings) {
  EXPECT_EQ(written([] {
              mifw::ResetEndComment();
              mifw::StartCommand("TextFlow");
              mifw::StartCommand("TFTag");
              mifw::PutStringArg("a>b`c'");
              mifw::EndCommand();
              mifw::StartCommand("Para");
              mifw::EndCommand();
              mifw::EndCommand();
            }),
            "<TextFlow \n <TFTag  `a\\>b`c''>\n <Para >\n>  #End of TextFlow\n");
  EXPECT_EQ(written([] {
              for (int c : {int('>'), int('`'), int('\''), int('\\'), int('a'), 9, 0, 200}) mifw::PutTextChar(c);
            }),
            "\\>\\Q\\q\\\\a");
  EXPECT_EQ(written([] { mifw::PutStringArg(""); }), " `'");
  EXPECT_EQ(written([] { mifw::PutLineEnd(3); mifw::PutLineEnd(0); mifw::PutLineEnd(-1); }), "\n\n\n");
}

TEST(Tofr5Out, UnitConversion) {
  struct Case {
    int unit;
    int16_t v;
    int32_t twips, thou;
  } cases[] = {{1, 600, 1440, 1000}, {2, 1000, 1440, 1000}, {7, 1440, 1440, 1000},
               {12, 1200, 1440, 1000}, {3, 100, 0, 0}, {2, -1000, -1439, -1000}, {7, -36, -36, -24}};
  for (const Case& c : cases) {
    IControl = uint16_t(c.v);
    EXPECT_EQ(mifw::SetTwipsValue(c.unit), c.twips) << c.unit << " " << c.v;
    EXPECT_EQ(mifw::SetThousValue(c.unit), c.thou) << c.unit << " " << c.v;
  }
  mifw::ColTwips = 144;
  mifw::TabColSize = 100;
  BControl = 5;
  EXPECT_EQ(mifw::SetTwipsValue(9), 720);
  EXPECT_EQ(mifw::SetThousValue(0), 500);
}

// The body's first 64 MB stay in memory and the rest goes to its file: what was
// written comes back whole and in order, over a piece that passes the bound in
// one go, a range that begins in memory and ends in the file, and the hidden
// flow's file taken in between (whose bytes stay its own). That range is the
// last copy of its bytes, from inside a page: what held them is given back as
// they go out, and the bytes before it, copied after, are still whole.
TEST(Tofr5Out, BodyHeldInMemoryAndPastItComesBackWhole) {
  TargetOf out;
  ASSERT_TRUE(mifw::OpenBodyTemp());
  FILE* body = mifw::TempFile;
  FILE* side = tmpfile();
  ASSERT_TRUE(side);
  mifw::SetOutTemp();
  std::string want, sideWant;
  auto put = [](std::string* to, const std::string& s) {
    mifw::PutOutLines(s);
    *to += s;
  };
  for (int n = 0; want.size() < (size_t(66) << 20); n++) {
    std::string line = std::to_string(n) + std::string(900 + n % 97, char('a' + n % 26)) + "\n";
    if (n == 30000) {
      mifw::UseTempFile(side);
      put(&sideWant, "hidden " + line);
      mifw::UseTempFile(body);
    }
    if (want.size() > (size_t(63) << 20) && want.size() < (size_t(64) << 20)) line = std::string(3 << 20, 'x') + "\n";
    put(&want, line);
  }
  mifw::SetOutStd();
  const long size = mifw::TempSize();
  ASSERT_EQ(size, long(want.size()));
  const long cut = (40L << 20) + 12345;
  mifw::CopyTemp(cut, size, true);
  mifw::CopyTemp(0, cut);
  mifw::UseTempFile(side);
  EXPECT_EQ(mifw::TempSize(), long(sideWant.size()));
  mifw::UseTempFile(body);
  mifw::CloseTemp();
  fclose(side);
  const Bytes got = out.take();
  EXPECT_EQ(ErrType, 0);
  ASSERT_EQ(got.size(), want.size());
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + (size - cut), want.begin() + cut));
  EXPECT_TRUE(std::equal(got.begin() + (size - cut), got.end(), want.begin()));
}

TEST(Tofr5Out, ColourTags) {
  mifw::ResetColors();
  char tag[mifw::kColorTagMax + 1];
  struct Case {
    int r, g, b, tint;
    const char* tag;
    int standard;
  } cases[] = {
      {0, 0, 0, 100, "Black", 0},           {180, 10, 5, 100, "color008", 2},  {180, 10, 5, 100, "color008", 2},
      {0, 0, 255, 50, "color009_50%", 1},   {0, 0, 255, 100, "color009", 1},    {255, 255, 255, 50, "White", 1},
      {0, 170, 0, 100, "Green", 3},         {5, 165, 10, 100, "color011", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mifw::RetrieveColorTag(tag, c.r, c.g, c.b, c.tint), c.standard) << c.tag;
    EXPECT_STREQ(tag, c.tag);
  }
  std::string cat = written([] { mifw::WriteColorCatalog(); });
  EXPECT_TRUE(holdsInOrder(cat, {"  <ColorTag  `color009_50%'>", "  <ColorTintPercentage  50>",
                                 "  <ColorTintBaseColor  `color009'>"}));
  // The table holds 255 entries; every later colour is White.
  for (int i = 0; i < 300; i++) mifw::RetrieveColorTag(tag, i % 256, i / 256, 77, 100);
  EXPECT_STREQ(tag, "White");
  EXPECT_EQ(mifw::RetrieveColorTag(tag, 1, 2, 3, 100), 1);
  EXPECT_STREQ(tag, "White");
  size_t colours = 0;
  cat = written([] { mifw::WriteColorCatalog(); });
  for (size_t at = cat.find("<Color "); at != std::string::npos; at = cat.find("<Color ", at + 1)) colours++;
  EXPECT_EQ(colours, 255u);
  mifw::ResetColors();
}

// MIF's published syntax: the header line, statements balanced, strings holding
// only MIF's escapes, "# End of MIFFile" last. Returns "" or the fault.
std::string mifFault(const std::string& mif) {
  if (mif.rfind("<MIFFile ", 0) != 0 || !isdigit(static_cast<unsigned char>(mif[9])) || mif[10] != '.')
    return "no header line";
  int depth = 0;
  size_t i = 0;
  for (; i < mif.size(); i++) {
    char c = mif[i];
    if ((c == '=' || c == '&') && (i == 0 || mif[i - 1] == '\n')) {  // an inset's line
      size_t e = mif.find('\n', i);
      if (e == std::string::npos) return "inset line without line end";
      i = e;
    } else if (c == '#') {  // a comment runs to the line end
      size_t e = mif.find('\n', i);
      if (mif.compare(i, 16, "# End of MIFFile") == 0) {
        if (depth != 0) return "end comment inside a statement";
        return e == std::string::npos || e + 1 == mif.size() ? "" : "text after the end comment";
      }
      if (e == std::string::npos) return "comment without line end";
      i = e;
    } else if (c == '<') {
      depth++;
    } else if (c == '>') {
      if (--depth < 0) return "'>' without '<' at " + std::to_string(i);
    } else if (c == '`') {
      for (i++; i < mif.size() && mif[i] != '\''; i++) {
        unsigned char s = static_cast<unsigned char>(mif[i]);
        if (s < 32 || s > 126 || s == '`' || s == '>') return "bad string byte at " + std::to_string(i);
        if (s == '\\') {
          char e = i + 1 < mif.size() ? mif[i + 1] : 0;
          if (e == 'x') {
            if (i + 4 >= mif.size() || !isxdigit(mif[i + 2]) || !isxdigit(mif[i + 3]) || mif[i + 4] != ' ')
              return "bad hex escape at " + std::to_string(i);
            i += 4;
          } else if (e == '>' || e == 'Q' || e == 'q' || e == '\\' || e == 't') {
            i++;
          } else {
            return "bad escape at " + std::to_string(i);
          }
        }
      }
      if (i == mif.size()) return "string without end";
    }
  }
  return "no end comment";
}

struct Written {
  int status;
  std::string mif, err;
};

std::string mifFault(const std::string& mif);

// A stream through the driver into tofr5 (or another writer) with -ov option
// (none when empty).
Written toMif(const std::string& vif, const std::string& option = "553", const char* writer = "tofr5") {
  KitChain c({"fromvif", writer});
  writeFile(c.d.file("in.vif"), vif);
  std::vector<std::string> args = {"-p", c.mods, "-im", "fromvif", "-om", writer, "-o", "out.mif"};
  if (!option.empty()) args.insert(args.end(), {"-ov", option});
  args.push_back("in.vif");
  KitRun r = runKit("convdriver", args, c.d.path);
  std::string mif = std::filesystem::exists(c.d.file("out.mif")) ? readFile(c.d.file("out.mif")) : "";
  return {r.status, mif, r.out + r.err};
}

// Driver runs over the chain's modules in its folder (reader, writer, target,
// source), each of which must succeed.
void driveAll(const KitChain& c, std::initializer_list<std::array<const char*, 4>> runs) {
  for (const auto& [in, out, target, source] : runs) {
    KitRun r = runKit("convdriver", {"-p", c.mods, "-im", in, "-om", out, "-o", target, source}, c.d.path);
    ASSERT_EQ(r.status, 0) << in << " to " << out << ": " << r.err;
  }
}

// A MIF document read back through fromfr5, as a listing of its stream.
std::string readMifBack(const std::string& mif) {
  KitChain c({"fromfr5", "tocode"});
  writeFile(c.d.file("in.mif"), mif);
  EXPECT_NO_FATAL_FAILURE(driveAll(c, {{"fromfr5", "tocode", "b.txt", "in.mif"}}));
  // Without the banner, which names the listing's file in a folder of random letters
  // that a test's search for a text could find.
  std::string listing = readFile(c.d.file("b.txt"));
  if (listing.rfind("{Bramble Verdane Code File:", 0) == 0) listing.erase(0, listing.find('\n') + 1);
  return unnamed(listing);
}

// The MIF tofr5 writes of a stream, checked to be written and well formed.
std::string checkedMif(const std::string& vif) {
  Written w = toMif(vif);
  EXPECT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  return w.mif;
}

// The lines of the main flow's String statements, one per paragraph line.
std::string bodyStrings(const std::string& mif) {
  std::string out;
  size_t at = mif.find("<TFTag  `A'>");
  for (size_t s = mif.find("<String  `", at); s != std::string::npos; s = mif.find("<String  `", s + 1)) {
    size_t e = mif.find("'>\n", s);
    out += mif.substr(s + 10, e - s - 10);
  }
  return out;
}

const std::string kHead = vifHead(5);

std::string twoBytes(int v) { return std::string{char(v & 0xFF), char(v >> 8)}; }

// The framework's stream fixtures.
std::string kitStream(const std::string& name) {
  return std::string(KV_TEST_DATA) + "/../../../framework/tests/data/prog/" + name;
}

TEST(Tofr5, EmptyStreamIsTheCommittedFile) {
  Written w = toMif(kHead);
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(w.mif, readFile(std::string(KV_TEST_DATA) + "/tofr5-empty.mif"));
  EXPECT_EQ(mifFault(w.mif), "");
}

// The option's leading digits give the version; the driver's default "0" is
// 5.00. The tail after the header is the same for every option.
TEST(Tofr5, OptionsGiveTheVersion) {
  const std::string tail = readFile(std::string(KV_TEST_DATA) + "/tofr5-empty.mif").substr(14);
  const std::pair<const char*, const char*> cases[] = {
      {"5", "5.00"}, {"55", "5.50"}, {"6", "5.56"}, {"i", "5.53"}, {"55i", "5.50"}, {"0", "5.00"}, {"", "5.00"}};
  for (auto [opt, version] : cases) {
    Written w = toMif(kHead, opt);
    ASSERT_EQ(w.status, 0) << opt << w.err;
    EXPECT_EQ(w.mif, std::string("<MIFFile ") + version + ">" + tail) << opt;
  }
  // Run alone without an option, the writer takes 5.53.
  ScratchDir d;
  writeFile(d.file("in.vif"), kHead);
  KitRun r = runKit("tofr5", {"in.vif", "out.mif"}, d.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(d.file("out.mif")), "<MIFFile 5.53>" + tail);
}

TEST(Tofr5, TextBytes) {
  struct Case {
    std::string text, want;
  } cases[] = {
      {"a\x04q\"b", "a\\xd2 q\\xd3 b"},
      {"\x04" "3\" x\"", "\\xd2 3\" x\\xd3 "},  // an inch mark after a digit, even in a quotation
      {"it's `x' <a>\\", "it\\xd5 s \\xd4 x\\xd5  \\x3c a\\x3e \\x5c "},
      {"a\x09\x7f\x80\xff" "b", "ab"},
      {"\x01\x02\x03\x0b\x0c\x1d\x1e\x1f", "\\x12 \\x13 \\x14 \\xd0 \\xd1 \\x04 \\x15 \\x11 "},
  };
  for (const Case& c : cases) {
    Written w = toMif(kHead + c.text + "\r");
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(mifFault(w.mif), "") << c.text;
    EXPECT_EQ(bodyStrings(w.mif), c.want) << c.text;
  }
}

TEST(Tofr5, LongRunsOfBlanksSplitTheirStrings) {
  Written w = toMif(kHead + std::string(70, ' ') + "x\r");
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  EXPECT_EQ(bodyStrings(w.mif), std::string(70, ' ') + "x");
  size_t strings = 0;
  for (size_t s = w.mif.find("<String "); s != std::string::npos; s = w.mif.find("<String ", s + 1)) strings++;
  EXPECT_GE(strings, 2u);
  for (const std::string& l : textLines(w.mif)) EXPECT_LE(l.size(), 80u) << l;
}

TEST(Tofr5, NamedCharacters) {
  struct Case {
    const char* name;
    const char* want;  // the string text
    const char* family;  // the font it is written in, "" the text font
  } cases[] = {{"bullet", "\\xb7 ", "Symbol"}, {"Adieresis", "\\x80 ", ""}, {"Aring", "\\x81 ", ""},
               {"frac34", "3/4", ""},        {"no-such-glyph", "?", ""},  {"space", "\\x20 ", "Symbol"},
               {"less", "\\x3c ", ""},       {"check", "\\x33 ", "ZapfDingbats"}, {"a", "\\x61 ", ""},
               // Names no table holds: by their first letters, box drawing, circled digits.
               {"bulletsquare", "\\xa5 ", ""}, {"copyrightsans2", "\\xa9 ", ""}, {"triangleleft", "\\x73 ", "ZapfDingbats"},
               {"linedblhor", "\\xd0 ", ""}, {"teeup", "\\xbd ", "Symbol"}, {"cornertopleft", "\\x11 ", ""},
               {"ps1", "\\xc0 ", "ZapfDingbats"}, {"linediag", "", ""}, {"sup2", "2", ""}};
  for (const Case& c : cases) {
    Written w = toMif(kHead + vifString(0xD1, c.name) + "\r");
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(mifFault(w.mif), "") << c.name;
    EXPECT_EQ(bodyStrings(w.mif), c.want) << c.name;
    bool inSymbol = w.mif.find(std::string("<FFamily  `") + c.family + "'>") != std::string::npos;
    EXPECT_EQ(inSymbol, *c.family != 0) << c.name;
  }
  // A raised character is written raised, and the text after it is not.
  Written raised = toMif(kHead + "x" + vifString(0xD1, "sup2") + "y\r");
  EXPECT_TRUE(piecesInOrder(raised.mif, {"`x'", "<FPosition  FSuperscript>", "`2'", "<FPosition  FNormal>", "`y'"}))
      << raised.mif;
  // Names met again in one document are written as the first time.
  std::string again;
  for (const char* name : {"frac12", "frac34", "Adieresis", "frac12", "no-such-glyph", "Adieresis", "frac34"})
    again += vifString(0xD1, name);
  Written w = toMif(kHead + again + "\r");
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(bodyStrings(w.mif), "1/23/4\\x80 1/2?\\x80 3/4");
}

// The character set has no euro sign (toww6-euro.vif): its letters stand in,
// and the run says so.
TEST(Tofr5, EuroSignIsWrittenAsItsLettersWithANote) {
  Written w = toMif(kHead + "Price 20 " + vifString(0xD1, "eurocurrency") + " net\r");
  EXPECT_NE(w.err.find("The euro sign has no character in this format: it was written as \"EUR\"."),
            std::string::npos) << w.err;
  EXPECT_EQ(bodyStrings(w.mif), "Price 20 EUR net");
  // Run alone, the program ends with the note's status.
  ScratchDir d;
  writeFile(d.file("in.vif"), kHead + vifString(0xD1, "eurocurrency") + "\r");
  EXPECT_EQ(runKit("tofr5", {"in.vif", "out.mif"}, d.path).status, 24);
}

TEST(Tofr5, FontsAndParagraphs) {
  std::string vif = kHead + vifString(0x11, "Helvetica") + vifByte(0x10, 2) + std::string("\0\x12\x02\x08\x07", 5) +
                    "Bold\r" + vifByte(0x10, 1) + vifByte(0xB0, 1) + vifByte(0x4F, 2) + "Centred\r" +
                    vifRecord(0x19, std::string("\x05\x0a\xb4\x84", 4)) +
                    vifString(0xE1, std::string("My\x01Style") + std::string(200, 'x')) + "Tagged\r";
  Written w = toMif(vif);
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  EXPECT_TRUE(holdsInOrder(w.mif, {"    <FFamily  `Helvetica'>", "    <FWeight  `Bold'>", "    <FSize  18 pt>",
                                   "   <String  `Bold'>", "   <PgfAlignment  Center>", "    <FAngle  `Oblique'>",
                                   "    <FUnderlining  FSingle>", "   <String  `Centred'>",
                                   "  <PgfTag  `My_Style" + std::string(112, 'x') + "'>", "   <String  `Tagged'>"}));
  // A format never defined takes the running font: the colour is the format's.
  EXPECT_TRUE(holdsInOrder(w.mif, {"<ColorCatalog", "  <ColorTag  `color008'>", "<PgfCatalog",
                                   "  <PgfTag  `My_Style" + std::string(112, 'x') + "'>", "   <FColor  `color008'>",
                                   "<Document"}));
  // The tag called is in the catalog, as long as the paragraph's.
  EXPECT_NE(w.mif.find("<PgfCatalog"), std::string::npos);
  EXPECT_LT(w.mif.find("`My_Style"), w.mif.find("<Document"));
}

// Where a line's statement stands one blank further in than the statement
// holding it: "" or the first line out of place.
std::string indentFault(const std::string& mif) {
  int depth = 0;
  size_t line = 0;
  for (size_t at = 0; at < mif.size(); line++) {
    size_t end = mif.find('\n', at);
    if (end == std::string::npos) end = mif.size();
    const std::string_view l(mif.data() + at, end - at);
    const size_t blanks = std::min(l.find_first_not_of(' '), l.size());
    if (blanks < l.size() && (l[blanks] == '<' || l[blanks] == '>') &&
        int(blanks) != depth - (l[blanks] == '>' ? 1 : 0))
      return "line " + std::to_string(line + 1) + ": " + std::string(l);
    for (size_t i = blanks; i < l.size() && l[i] != '#'; i++) {
      if (l[i] == '`')
        while (++i < l.size() && l[i] != '\'') i += l[i] == '\\';
      else depth += l[i] == '<' ? 1 : l[i] == '>' ? -1 : 0;
    }
    at = end + 1;
  }
  return "";
}

// A table of one row, a cell for each text, in two-inch columns.
std::string oneRowTable(const std::vector<std::string>& texts) {
  std::string t = vifRecord(0x89, "Grid") + vifRecord(0x8B, twoBytes(1)) + vifRecord(0x86, twoBytes(2000)) +
                  vifRecord(0x8B, twoBytes(0)) + vifByte(0x8A, 1);
  for (const std::string& text : texts) t += vifByte(0x8C, 1) + text + vifByte(0x8C, 0);
  return t + vifByte(0x8A, 0) + vifByte(0x89, 0);
}

// A font change and a paragraph form met again, in a footnote (written straight
// to the target, before the main flow), the body and table cells: each time
// with its own fields, at its own depth.
TEST(Tofr5, FontChangesAndParagraphFormsMetAgainKeepTheirFieldsAndDepth) {
  const std::string on = vifByte(0x10, 2), off = vifByte(0x10, 0);
  const std::string para = "plain " + on + "bold " + off + "plain\r";
  const std::string cells = oneRowTable({para, para});
  const std::string note = vifRecord(0x90, twoBytes(1)) + vifByte(0x91, 1) + para + vifByte(0x91, 0);
  Written w = toMif(kHead + para + para + cells + para + note + "after\r" + para);
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  EXPECT_EQ(indentFault(w.mif), "");
  const std::vector<std::string> change = {"<FWeight  `Bold'>", "<String  `bold '>", "<FWeight  `Regular'>",
                                           "<String  `plain'>"};
  std::vector<std::string> want;
  for (int i = 0; i < 7; i++) want.insert(want.end(), change.begin(), change.end());
  EXPECT_TRUE(piecesInOrder(w.mif, want));
  // The cells' changes stand deeper than the body's.
  EXPECT_TRUE(piecesInOrder(w.mif, {"<TblBody", "\n         <FWeight  `Bold'>", "\n         <FWeight  `Regular'>",
                                    "\n         <FWeight  `Bold'>", "<TFTag  `A'>", "\n    <FWeight  `Bold'>"}));
  // Past the catalog only the cells' paragraphs take the cells' alignment.
  size_t aligned = 0;
  for (size_t at = w.mif.find("<Tbls"); (at = w.mif.find("<PgfCellAlignment  Middle>", at)) != std::string::npos; at++)
    aligned++;
  EXPECT_EQ(aligned, 2u);
}

// Paragraphs alike but for their formats' tags, called in turn (the tags alike
// in their first eight bytes): each paragraph names its own.
TEST(Tofr5, ParagraphsAlikeButForTheirTagsNameTheirOwn) {
  std::string vif = kHead;
  for (const char* tag : {"Formats A", "Formats B", "Formats A", "Formats B", "Formats"})
    vif += vifString(0xE1, tag) + "text\r";
  Written w = toMif(vif);
  ASSERT_EQ(w.status, 0) << w.err;
  const std::string body = w.mif.substr(w.mif.find("<TFTag  `A'>"));
  EXPECT_TRUE(holdsInOrder(body, {"  <PgfTag  `Formats A'>", "  <PgfTag  `Formats B'>", "  <PgfTag  `Formats A'>",
                                  "  <PgfTag  `Formats B'>", "  <PgfTag  `Formats'>"}))
      << body;
}

// Font changes between families alike in their first sixteen bytes, met in
// turn: each names its own family.
TEST(Tofr5, FontChangesBetweenLongFamiliesAlikeNameTheirOwn) {
  const char* const kFamilies[] = {"Garamond Condensed Light", "Garamond Condensed Heavy", "Garamond Condensed Light",
                                   "Garamond Condensed Heavy", "Garamond Condensed Light"};
  std::string vif = kHead + vifByte(0xD6, 0);
  std::vector<std::string> want;
  for (const char* family : kFamilies) {
    vif += vifString(0x11, family) + "word ";
    want.push_back(std::string("<FFamily  `") + family + "'>");
    want.push_back("<String  `word '>");
  }
  Written w = toMif(vif + "\r");
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_TRUE(piecesInOrder(w.mif.substr(w.mif.find("<TextFlow")), want)) << w.mif;
}

// Long lines break at the first blank past the line's end, whatever follows it
// (a letter, a digit, a character written escaped, a quote), in the body and
// deeper in a cell: every string but a paragraph's last ends in that blank.
TEST(Tofr5, LongLinesBreakAtTheBlankPastTheLineEnd) {
  std::string text;
  for (const char* w : {"alpha", "9lives", "<tag>", "\"quoted\"", "`tick'", "back\\slash"})
    for (int i = 0; i < 12; i++) text += std::string(w) + " ";
  text += "end";
  Written w = toMif(kHead + text + "\r" + oneRowTable({text + "\r"}));
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  EXPECT_EQ(indentFault(w.mif), "");
  size_t strings = 0, unbroken = 0;
  for (const std::string& l : textLines(w.mif)) {
    const size_t at = l.find("<String  `");
    if (at == std::string::npos) continue;
    strings++;
    EXPECT_LE(l.size(), 80u) << l;
    if (l.compare(l.size() - 3, 3, " '>") != 0) unbroken++;
    else EXPECT_GT(l.size(), 55u) << l;  // not before the line's end
  }
  EXPECT_GT(strings, 20u);
  EXPECT_EQ(unbroken, 2u);  // the body's last and the cell's
}

// Where a line's String statement ends, byte for byte: at the first blank past
// the line's end, whatever the characters around it (double quotes in and out
// of a quotation, inch marks, a word longer than the line), in the body and one
// level deeper in a table cell.
TEST(Tofr5, StringsEndAtTheFirstBlankPastTheLineEnd) {
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; i++) out += s;
    return out;
  };
  const std::string words = repeat(" \"quoted\" words 1999\" and \"so\" on ", 3);
  struct Case {
    std::string text;
    bool inCell;
    std::vector<std::string> want;
  } cases[] = {
      {"xxxxx" + words, false,
       {"   <String  `xxxxx \"quoted\" words 1999\" and \"so\" on  \"quoted\" '>",
        "   <String  `words 1999\" and \"so\" on  \"quoted\" words 1999\" and '>", "   <String  `\"so\" on '>"}},
      {std::string(27, 'x') + words, false,
       {"   <String  `" + std::string(27, 'x') + " \"quoted\" words 1999\" '>",
        "   <String  `and \"so\" on  \"quoted\" words 1999\" and \"so\" on  \"quoted\" '>",
        "   <String  `words 1999\" and \"so\" on '>"}},
      {"xxxxxxxxxx a word then \"quoted\" and 1999\" apart, \x04inside \"marks\" here 12\" it is \"so\" and \"more\" words "
       "to the end",
       false,
       {"   <String  `xxxxxxxxxx a word then \"quoted\" and 1999\" apart, '>",
        "   <String  `\\xd2 inside \\xd3 marks\" here 12\" it is \"so\" and \"more\" '>",
        "   <String  `words to the end'>"}},
      {std::string(50, 'y') + " " + std::string(90, 'z') + " end", false,
       {"   <String  `" + std::string(50, 'y') + " '>", "   <String  `" + std::string(90, 'z') + " '>",
        "   <String  `end'>"}},
      {"xxxxx" + words, true,
       {"        <String  `xxxxx \"quoted\" words 1999\" and \"so\" on '>",
        "        <String  ` \"quoted\" words 1999\" and \"so\" on  \"quoted\" '>",
        "        <String  `words 1999\" and \"so\" on '>"}},
  };
  for (const Case& c : cases) {
    Written w = toMif(kHead + (c.inCell ? "Body\r" + oneRowTable({c.text + "\r"}) : c.text + "\r"));
    ASSERT_EQ(w.status, 0) << w.err;
    const size_t from = w.mif.find(c.inCell ? "<Tbls" : "<TFTag  `A'>");
    const size_t to = c.inCell ? w.mif.find("<Page") : w.mif.size();
    ASSERT_NE(from, std::string::npos);
    std::vector<std::string> strings;
    for (const std::string& l : textLines(w.mif.substr(from, to - from)))
      if (l.find("<String  `") != std::string::npos) strings.push_back(l);
    EXPECT_EQ(strings, c.want) << c.text;
  }
}

// The text runs, at either block width the processor has, and the look-ahead's
// pass by their rules, from any text: runs of every kind of byte around the
// blocks' edges, with the line's end anywhere. A run takes plain text (a double
// quote too with quotes set) up to the first byte that is none or the first
// blank past the line's room; at a blank past it with a plain character after
// it, the string is closed, the next opened on a line of its own and the run
// goes on. The pass stops where a byte at a time would.
TEST(Tofr5, TextRunsAndTheLookAheadsPassFollowTheirRules) {
  const bool wideToo = vd_scan::wideBlocks;
  static const char kBytes[] = "ab Z9  \"'<>\\`\x04\x7f\xe9\xff\r\0-\0\x01";
  std::array<bool, 256> stops{};
  stops['Z'] = stops[0xFF] = true;
  // The pass a byte at a time: text up to a 13, records whole below held with
  // no stopping code, their head below n.
  auto span = [&stops](const std::vector<uint8_t>& p, size_t n, size_t held) {
    size_t at = 0;
    while (at < n) {
      if (p[at] == 13) break;
      if (p[at] != 0) {
        at++;
        continue;
      }
      if (at + 3 > n || stops[p[at + 1]] || at + 3 + p[at + 2] > held) break;
      at += 3 + p[at + 2];
    }
    return at;
  };
  auto plain = [](uint8_t b, bool quotes) {
    return b >= 0x20 && b <= 0x7E && !strchr("'<>\\`", b) && (quotes || b != '"');
  };
  constexpr int kLevel = 3;
  const std::string lineBreak = " '>\n" + std::string(kLevel - 1, ' ') + "<String  `";
  std::mt19937 rng(5);
  for (int t = 0; t < 4000; t++) {
    std::vector<uint8_t> text(rng() % 150);
    const bool plainMostly = rng() % 2;
    for (uint8_t& b : text)
      b = plainMostly && rng() % 8 ? uint8_t('a' + rng() % 26) : uint8_t(kBytes[rng() % (sizeof kBytes - 1)]);
    const int lineMax = 30 + int(rng() % 60), column = int(rng() % 40);
    const bool quotes = rng() % 2;
    const size_t held = text.size(), n = held - (held ? rng() % (held / 4 + 1) : 0);
    ASSERT_EQ(mifw::ParaLookAheadSpan(text.data(), n, held, stops.data()), span(text, n, held)) << "case " << t;
    // What the rules write, and where they stop.
    std::string want;
    long col = column;
    size_t i = 0;
    for (;;) {
      const long room = lineMax - kLevel - col;
      while (i < text.size() && plain(text[i], quotes) && !(text[i] == ' ' && col >= lineMax - kLevel))
        want += char(text[i++]), col++;
      if (!(room > 0 && i + 1 < text.size() && text[i] == ' ' && text[i + 1] != ' ' && plain(text[i + 1], false)))
        break;
      want += lineBreak + char(text[i + 1]);
      col = long(lineBreak.size()) - 3;  // the new line's indent, its opening and the character
      i += 2;
    }
    for (bool wide : {false, true}) {
      if (wide && !wideToo) continue;
      vd_scan::wideBlocks = wide;
      mifw::CommandLevel = kLevel, mifw::Column = column, mifw::LastChOut = 0;
      const mifw::TempPos mark = mifw::TempMark(4096);
      const size_t took = mifw::PutStringRuns(text.data(), text.size(), lineMax, quotes);
      vd_scan::wideBlocks = wideToo;
      ASSERT_EQ(took, i) << "case " << t << (wide ? ", wide" : "");
      ASSERT_EQ(std::string(mifw::TempSince(mark)), want) << "case " << t << (wide ? ", wide" : "");
      ASSERT_EQ(mifw::Column, int(col)) << "case " << t;
      if (took) {
        ASSERT_EQ(mifw::LastChOut, text[took - 1]) << "case " << t;
      }
    }
  }
  mifw::FlushTemp();
}

// Statements kept by the key they were made from: two keys of one slot met by
// turns are both kept, and a third of that slot put among them, each put
// writes its own key's statements, never another's.
TEST(Tofr5, KeptStatementsOfKeysSharingASlot) {
  static mifw::LinesKept<int, 4> kept;
  kept.forget();
  const int outToTemp = mifw::OutToTemp;
  mifw::OutToTemp = 1, mifw::CommandLevel = 2, mifw::Column = 0;
  int makes = 0;
  auto put = [&](int key) {
    const mifw::TempPos mark = mifw::TempMark(64);
    kept.put(key, 7, [&] {
      makes++;
      mifw::PutOutLines("<K" + std::to_string(key) + ">\n");
    });
    return std::string(mifw::TempSince(mark));
  };
  for (int key : {1, 2, 1, 2, 1, 2}) EXPECT_EQ(put(key), "<K" + std::to_string(key) + ">\n");
  EXPECT_EQ(makes, 2);
  for (int key : {3, 1, 2, 3, 3, 2, 1, 1, 3})
    EXPECT_EQ(put(key), "<K" + std::to_string(key) + ">\n") << "after " << makes << " made";
  mifw::FlushTemp();
  mifw::OutToTemp = outToTemp;
}

// A body paragraph written while the text stands in one column of a page of
// two spans both ("StraddleNormalOnly"); paragraphs in the columns, in a
// one-column document and in table cells stay "Normal", and the earlier
// generation has no straddling paragraphs at all.
TEST(Tofr5, ParagraphsOverAllColumnsStraddle) {
  const std::string two = vifByte(0x69, 2) + vifRecord(0x68, twoBytes(500)), one = vifByte(0x69, 1);
  const std::string table = vifByte(0x89, 1) + vifRecord(0x8B, twoBytes(1)) + vifRecord(0x86, twoBytes(2000)) +
                            vifRecord(0x8B, twoBytes(0)) + vifByte(0x8A, 1) + vifByte(0x8C, 1) + "Cell\r" +
                            vifByte(0x8C, 0) + vifByte(0x8A, 0) + vifByte(0x89, 0);
  const std::string vif =
      kHead + "Plain\r" + two + "Columned\r" + one + "Across\r" + table + "After\r" + two + "Back\r";
  // The placement style stated in the paragraph that holds each text.
  auto styleOf = [](const std::string& mif, const std::string& text) {
    const size_t at = mif.find("`" + text + "'");
    const size_t style = mif.rfind("<PgfPlacementStyle  ", at);
    if (at == std::string::npos || style == std::string::npos) return std::string("(none)");
    return mif.substr(style + 20, mif.find('>', style) - style - 20);
  };
  const struct {
    const char* writer;
    std::string option;
    std::vector<std::pair<const char*, const char*>> styles;
  } cases[] = {
      {"tofr5", "553",
       {{"Plain", "Normal"}, {"Columned", "Normal"}, {"Across", "StraddleNormalOnly"}, {"Cell", "Normal"},
        {"After", "StraddleNormalOnly"}, {"Back", "Normal"}}},
      {"tofr", "3",
       {{"Plain", "Normal"}, {"Columned", "Normal"}, {"Across", "Normal"}, {"Cell", "Normal"}, {"After", "Normal"},
        {"Back", "Normal"}}},
  };
  for (const auto& c : cases) {
    Written w = toMif(vif, c.option, c.writer);
    ASSERT_EQ(w.status, 0) << c.writer << w.err;
    EXPECT_EQ(mifFault(w.mif), "") << c.writer;
    for (const auto& [text, style] : c.styles) EXPECT_EQ(styleOf(w.mif, text), style) << c.writer << " " << text;
  }
  EXPECT_NE(toMif(vif).mif.find("<TRNumColumns  2>"), std::string::npos);
  // In a document of one column a single-column record changes nothing.
  Written w = toMif(kHead + one + "Alone\r");
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(styleOf(w.mif, "Alone"), "Normal");
}

// Columns side by side (a column type): the text going back to the first column
// ends the run of columns above with an empty paragraph over all of them, no
// space around it; a run that begins column text, snaking columns and the
// earlier generation get none. Read back by fromfr5, every paragraph of every
// column comes once, and only the one straddling paragraph more.
TEST(Tofr5, ColumnsBackToTheFirstEndTheirRunWithAnEmptyStraddlingParagraph) {
  auto columns = [](int type) {
    return vifByte(0x85, 0) + vifByte(0x84, type) + vifByte(0x80, 1) + vifRecord(0x82, twoBytes(0)) +
           vifRecord(0x83, twoBytes(3000)) + vifByte(0x80, 2) + vifRecord(0x82, twoBytes(3500)) +
           vifRecord(0x83, twoBytes(3000)) + vifByte(0x80, 0) + vifByte(0x69, 2) + vifRecord(0x68, twoBytes(500));
  };
  auto in = [](int column) { return vifByte(0x81, column); };
  auto text = [&](int type) {
    return kHead + "Before\r" + columns(type) + in(1) + "A1\r" + "A2\r" + in(2) + "B1\r" + in(1) + "C1\r" + in(2) +
           "D1\r" + in(0) + vifByte(0x69, 1) + "After\r";
  };
  // The empty straddling paragraphs: no space around, over all columns, one blank.
  auto straddles = [](std::string mif) {
    std::erase_if(mif, [](char ch) { return ch == ' ' || ch == '\n'; });
    return countOf(mif,
                   "<Pgf<PgfSpBefore0pt><PgfSpAfter0pt><PgfPlacementStyleStraddleNormalOnly>><ParaLine<String`'>>");
  };
  Written w = toMif(text(1));
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  EXPECT_EQ(straddles(w.mif), 1u) << w.mif;
  EXPECT_TRUE(piecesInOrder(w.mif, {"`B1'", "<PgfPlacementStyle  StraddleNormalOnly>", "<String  ` '>", "`C1'"}));
  // Snaking columns, and the earlier generation, have no run to end.
  EXPECT_EQ(straddles(toMif(text(0)).mif), 0u);
  EXPECT_EQ(countOf(toMif(text(1), "3", "tofr").mif, "StraddleNormalOnly"), 0u);

  const std::string back = readMifBack(w.mif);
  for (const char* t : {"Before", "A1", "A2", "B1", "C1", "D1", "After"}) EXPECT_EQ(countOf(back, t), 1u) << t << back;
  EXPECT_TRUE(piecesInOrder(back, {"Before", "A1", "A2", "B1", "C1", "D1", "After"})) << back;
  // Between the runs one paragraph more: the blank one, over both columns (the
  // second start is C1's own).
  const std::string between = back.substr(back.find("B1"), back.find("C1") - back.find("B1"));
  EXPECT_EQ(countOf(between, "{PARSTART = #0}"), 2u) << between;
  EXPECT_TRUE(piecesInOrder(between, {"{PCOLUMN  = #1}", "{STRADCOL = #2}", "{PARSTART = #0}\n \n"})) << between;
}

// Merge fields are variables; the first date field fixes the date's format, a
// date form 0 is the numeric date with "/".
// Definitions fill the catalog with their spacing, keeps, hyphenation and font;
// only formats called are listed, a used format keeps its first definition, the
// division's default definition is skipped, and a paragraph states only how it
// differs from its format.
TEST(Tofr5, ParagraphFormatCatalog) {
  const std::string def = vifString(0xE0, "Heading") + vifRecord(0x24, twoBytes(240)) + vifRecord(0x22, twoBytes(120)) +
                          vifByte(0x6A, 4) + vifByte(0x6B, 3) + vifByte(0xD8, 1) + vifByte(0xD9, 2) +
                          vifString(0x11, "Helvetica") + vifRecord(0x12, twoBytes(1800)) + vifByte(0x10, 2) +
                          vifByte(0x4F, 2) + vifByte(0xE0, 0);
  std::string vif = kHead + vifByte(0x02, 7) + def + vifString(0xE0, "Unused") + vifByte(0x4F, 1) + vifByte(0xE0, 0) +
                    vifString(0xE0, "Normal, default division 1") + vifByte(0x4F, 3) + vifByte(0xE0, 0) +
                    vifString(0xE1, "Heading") + "Title\r" + vifString(0xE0, "Heading") + vifByte(0x4F, 1) +
                    vifByte(0xE0, 0) + vifByte(0xD5, 1) + vifString(0xE1, "Heading") + "Second\r" +
                    vifString(0xE1, "Normal, default division 1") + "Third\r";
  Written w = toMif(vif);
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  const size_t cat = w.mif.find("<PgfCatalog"), end = w.mif.find("<VariableFormats");
  ASSERT_LT(cat, end);
  const std::string catalog = w.mif.substr(cat, end - cat);
  EXPECT_TRUE(holdsInOrder(catalog, {"  <PgfTag  `Heading'>", "   <FFamily  `Helvetica'>", "   <FWeight  `Bold'>",
                                     "   <FSize  18 pt>", "  <PgfAlignment  Center>", "  <PgfPlacement  Anywhere>",
                                     "  <PgfSpBefore  12 pt>", "  <PgfSpAfter  6 pt>", "  <PgfWithPrev  No>",
                                     "  <PgfWithNext  Yes>", "  <PgfBlockSize  3>", "  <PgfAutoNum  No>",
                                     "  <PgfHyphenate  Yes>", "  <HyphenMaxLines  2>", "  <PgfCellAlignment  Middle>",
                                     "  <PgfPlacementStyle  Normal>"}))
      << catalog;
  EXPECT_EQ(catalog.find("Unused"), std::string::npos);
  EXPECT_EQ(catalog.find("PgfAlignment  Right"), std::string::npos);  // the redefinition after use
  EXPECT_EQ(catalog.find("Heading"), catalog.rfind("Heading"));
  // The skipped definition is called as a format never defined.
  EXPECT_TRUE(holdsInOrder(catalog, {"  <PgfTag  `Normal, default division 1'>", "  <PgfAlignment  Left>"}));
  const std::string body = w.mif.substr(w.mif.find("<TFTag  `A'>"));
  EXPECT_TRUE(holdsInOrder(body, {"  <PgfTag  `Heading'>", "   <PgfAutoNum  No>", "   <String  `Title'>",
                                  "  <PgfTag  `Heading'>", "   <PgfPlacement  RPageTop>", "   <String  `Second'>",
                                  "   <String  `Third'>"}))
      << body;
  // The first paragraph is as its format is: no font and no alignment of its own.
  const std::string first = body.substr(0, body.find("`Title'"));
  EXPECT_EQ(first.find("<Font"), std::string::npos);
  EXPECT_EQ(first.find("PgfAlignment"), std::string::npos);
}

// Font names map onto MIF's families and PostScript faces: by name, by the
// parts that give a family away, by the table of other names, or not at all.
TEST(Tofr5, FontNamesMapOntoFamilies) {
  const struct {
    const char* name;
    int attr;  // 0 plain, 1 italic, 2 bold, 3 bold italic
    const char* family;
    const char* angle;
    const char* postscript;
  } cases[] = {
      {"Helvetica Narrow Bold", 2, "Helvetica", "Regular", "Helvetica-Narrow-Bold"},
      {"Garamond", 0, "Palatino", "Regular", "Palatino"},
      {"Unheard Of", 3, "Unheard Of", "Italic", "Times-BoldItalic"},
      {"Helvetica", 1, "Helvetica", "Oblique", "Helvetica-Oblique"},
      {"Times New Roman", 1, "Times", "Italic", "Times-Italic"},
      {"Courier New", 3, "Courier", "Oblique", "Courier-BoldOblique"},
      {"Zapf Dingbats BT", 0, "ZapfDingbats", "Regular", "ZapfDingbats"},
      {"Shelley Allegro", 2, "ZapfChancery", "Regular", "ZapfChancery"},
      {"swis", 0, "Helvetica", "Regular", "Helvetica"},
      {"Bookman", 0, "Bookman", "Regular", "Bookman-Light"},
  };
  for (const auto& c : cases) {
    Written w = toMif(kHead + vifString(0x11, c.name) + vifByte(0x10, c.attr) + "x\r");
    ASSERT_EQ(w.status, 0) << c.name << w.err;
    EXPECT_EQ(mifFault(w.mif), "") << c.name;
    const std::string body = w.mif.substr(w.mif.find("<TFTag  `A'>"));
    // A paragraph's font is stated against the default, Times upright.
    std::vector<std::string> lines;
    if (strcmp(c.family, "Times") != 0) lines.push_back(std::string("    <FFamily  `") + c.family + "'>");
    if (c.attr & 1) lines.push_back(std::string("    <FAngle  `") + c.angle + "'>");
    lines.push_back(std::string("    <FPostScriptName  `") + c.postscript + "'>");
    lines.push_back("   <String  `x'>");
    EXPECT_TRUE(holdsInOrder(body, lines)) << c.name << body;
  }
  // Bookman's plain face is its light one, named as a weight of its own.
  Written w = toMif(kHead + vifString(0xE0, "B") + vifString(0x11, "Bookman") + vifByte(0xE0, 0) +
                    vifString(0xE1, "B") + "x\r");
  EXPECT_TRUE(holdsInOrder(w.mif, {"<PgfCatalog", "  <PgfTag  `B'>", "   <FWeight  `SemiBold'>", "<Document"}));
}

// Font sizes by unit: hundredths of a point are bounded to MIF's range, a
// pitch gives the size of its font, other units change nothing.
TEST(Tofr5, FontSizes) {
  const struct {
    int unit, value;
    const char* size;  // "" when the default 12 pt stays
  } cases[] = {{4, 150, "2"}, {4, 250, "3"}, {4, 399, "4"}, {4, 1050, "10.5"}, {4, 9000, "72"},
               {6, 150, "8"}, {6, 120, "10"}, {6, 0, ""}, {2, 1800, ""}, {7, 1800, ""}};
  for (const auto& c : cases) {
    Written w = toMif(kHead + vifByte(0x01, c.unit) + vifRecord(0x12, twoBytes(c.value)) + "x\r");
    ASSERT_EQ(w.status, 0) << c.unit << " " << c.value << w.err;
    const std::string body = w.mif.substr(w.mif.find("<TFTag  `A'>"));
    if (*c.size) EXPECT_NE(body.find(std::string("<FSize  ") + c.size + " pt>"), std::string::npos) << c.value << body;
    else EXPECT_EQ(body.find("<FSize"), std::string::npos) << c.unit << " " << c.value << body;
  }
}

TEST(Tofr5, MergeFieldsAreVariables) {
  struct Case {
    std::string fields;
    std::vector<std::string> want;
  } cases[] = {
      {vifByte(0xC0, 0) + vifByte(0xC0, 4), {"    <VariableName  `Current Page #'>", "    <VariableName  `Page Count'>"}},
      {vifByte(0xC1, 0) + vifByte(0xC0, 1), {"  <VariableDef  `<$monthnum\\>/<$daynum\\>/<$shortyear\\>'>",
                                             "    <VariableName  `Current Date (Short)'>"}},
      {vifByte(0xC1, 11) + vifByte(0xC0, 1) + vifByte(0xC1, 1) + vifByte(0xC0, 1),
       {"  <VariableDef  `<$daynum\\> <$monthname\\>, <$year\\>'>", "    <VariableName  `Current Date (Long)'>",
        "    <VariableName  `Current Date (Long)'>"}},
      {vifByte(0xC2, 1) + vifByte(0xC7, ':') + vifByte(0xC0, 2),
       {"  <VariableDef  `<$hour24\\>:<$minute00\\>:<$second00\\>'>", "    <VariableName  `Modification Date (Long)'>"}},
  };
  for (const Case& c : cases) {
    Written w = toMif(kHead + "x" + c.fields + "\r");
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(mifFault(w.mif), "");
    EXPECT_TRUE(holdsInOrder(w.mif, c.want));
  }
}

// A paragraph keeps 39 of 40 tab stops; a tab record in the text is a tab.
TEST(Tofr5, TabStopsAndTabs) {
  std::string vif = kHead + vifByte(0x78, 1);
  for (int i = 1; i <= 40; i++) vif += vifRecord(0x70, std::string{char((i * 100) & 0xFF), char((i * 100) >> 8)});
  vif += vifByte(0x78, 0) + "a" + vifRecord(0x71, std::string("\xa0\x0f", 2)) + "b\r";
  Written w = toMif(vif);
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  EXPECT_TRUE(holdsInOrder(w.mif, {"   <PgfNumTabs  39>", "    <TSX  0.1\">", "    <TSX  3.9\">", "   <String  `a'>",
                                   "   <Char  Tab>", "   <String  `b'>"}));
  EXPECT_EQ(w.mif.find("<TSX  4\">"), std::string::npos);
}

// Leaders: a stop takes the fill character in force when it is defined; a
// leader stays stated for the stops after it until a stop without one says
// the thin space.
TEST(Tofr5, TabLeaders) {
  const std::string vif = kHead + vifByte(0x78, 1) + vifByte(0x77, '.') + vifRecord(0x71, twoBytes(3000)) +
                          vifByte(0x77, 0) + vifRecord(0x70, twoBytes(4000)) + vifRecord(0x70, twoBytes(5000)) +
                          vifByte(0x78, 0) + "a\r";
  const std::string mif = checkedMif(vif);
  const std::string body = mif.substr(mif.find("<TFTag  `A'>"));
  EXPECT_TRUE(piecesInOrder(body, {"<TSX  3\">", "<TSType  Right>", "<TSLeaderStr  `.'>", "<TSX  4\">",
                                   "<TSLeaderStr  `\\x12 '>", "<TSX  5\">", "`a'"}))
      << body;
  EXPECT_EQ(countOf(body, "TSLeaderStr"), 2u);
}

TEST(Tofr5, RefusesWhatIsNotAStream) {
  for (const std::string& bad : {std::string("plain text\r"), std::string("\0\xF0\x02\x05", 4), std::string()}) {
    ScratchDir d;
    writeFile(d.file("in.vif"), bad);
    KitRun r = runKit("tofr5", {"in.vif", "out.mif", "1", "553"}, d.path);
    EXPECT_EQ(r.status, 8) << r.err;
    EXPECT_FALSE(std::filesystem::exists(d.file("out.mif")));
  }
}

// A target that takes no bytes stops the run with error 5.
TEST(Tofr5, FailedWriteIsError5) {
  ScratchDir d;
  std::filesystem::copy_file(kitStream("examples.vif"), d.file("in.vif"));
  KitRun r = runKit("tofr5", {"in.vif", "/dev/full", "1", "553"}, d.path);
  EXPECT_EQ(r.status, 5) << r.out << r.err;
}

// Streams cut anywhere, and records of every code with odd values, end with the
// kit's code or a MIF file that passes the checker; nothing crashes.
TEST(Tofr5, TruncatedAndMalformedStreams) {
  std::string full = readFile(kitStream("examples.vif"));
  for (size_t cut = 4; cut < full.size(); cut += std::max<size_t>(1, full.size() / 60)) {
    ScratchDir d;
    writeFile(d.file("in.vif"), full.substr(0, cut));
    KitRun r = runKit("tofr5", {"in.vif", "out.mif", "1", "553"}, d.path);
    ASSERT_LT(r.status, 128) << "cut at " << cut;
    if (r.status == 0) {
      EXPECT_EQ(mifFault(readFile(d.file("out.mif"))), "") << "cut at " << cut;
    }
  }
  std::string odd = kHead;
  for (int code = 0; code < 255; code++) odd += vifRecord(code, std::string("\xff\xff\x80\x00\x01", 5)) + "x";
  ScratchDir d;
  writeFile(d.file("in.vif"), odd);
  KitRun r = runKit("tofr5", {"in.vif", "out.mif", "1", "553"}, d.path);
  ASSERT_LT(r.status, 128);
  if (r.status == 0) {
    EXPECT_EQ(mifFault(readFile(d.file("out.mif"))), "");
  }
  // Every record code the kit knows, and groups that lie or never close,
  // through both generations.
  for (const char* fixture : {"allcodes.vif", "forms.vif", "unicode.vif"}) {
    for (const char* prog : {"tofr5", "tofr"}) {
      ScratchDir f;
      std::filesystem::copy_file(kitStream(fixture), f.file("in.vif"));
      KitRun fr = runKit(prog, {"in.vif", "out.mif", "1", "i"}, f.path);
      ASSERT_EQ(fr.status, 0) << prog << " " << fixture << fr.err;
      EXPECT_EQ(mifFault(readFile(f.file("out.mif"))), "") << prog << " " << fixture;
    }
  }
  const std::string lying[] = {
      "a" + vifByte(0x89, 1) + vifByte(0x8A, 1) + vifByte(0x8C, 1) + "cell",
      vifByte(0x89, 1) + vifByte(0x8A, 1) + vifByte(0x8C, 1) + vifString(0x89, "In") + vifByte(0x8C, 0) + "x",
      vifByte(0x89, 1) + vifByte(0x8C, 0) + vifByte(0x8A, 0) + vifByte(0x8F, 16) + "title" + vifByte(0x89, 0) + "z\r",
      vifByte(0xA1, 1) + "header" + vifByte(0x89, 1),
      "t" + vifRecord(0xDA, std::string("\x01open", 5)) + vifByte(0xD6, 0) + "u\r",
      vifRecord(0xFF, std::string("\xe0" "Fmt", 4)) + vifByte(0x10, 1) + "text\r",
  };
  for (const std::string& body : lying) {
    for (const char* prog : {"tofr5", "tofr"}) {
      ScratchDir l;
      writeFile(l.file("in.vif"), kHead + body);
      KitRun lr = runKit(prog, {"in.vif", "out.mif", "1", "5"}, l.path);
      ASSERT_LT(lr.status, 128) << prog;
      if (lr.status == 0) {
        EXPECT_EQ(mifFault(readFile(l.file("out.mif"))), "") << prog << " " << readFile(l.file("out.mif"));
      }
    }
  }
}

// The chain's in.vif through tofr5 into doc.mif, which must keep MIF's syntax,
// and back through fromfr5 into tocode's listing, returned ("" on a failure).
std::string throughFromfr5(const KitChain& c) {
  KitRun a = runKit("convdriver", {"-p", c.mods, "-im", "fromvif", "-om", "tofr5", "-o", "doc.mif", "in.vif"},
                    c.d.path);
  EXPECT_EQ(a.status, 0) << a.out << a.err;
  EXPECT_EQ(mifFault(readFile(c.d.file("doc.mif"))), "");
  KitRun b = runKit("convdriver", {"-p", c.mods, "-im", "fromfr5", "-om", "tocode", "-o", "back.txt", "doc.mif"},
                    c.d.path);
  EXPECT_EQ(b.status, 0) << b.out << b.err;
  return a.status == 0 && b.status == 0 ? readFile(c.d.file("back.txt")) : "";
}

// A kit stream through tofr5 and back through fromfr5 into tocode's listing:
// the words come back in order.
TEST(Tofr5, RoundTripThroughFromfr5) {
  KitChain c({"fromvif", "tofr5", "fromfr5", "tocode"});
  std::filesystem::copy_file(kitStream("examples.vif"), c.d.file("in.vif"));
  EXPECT_TRUE(holdsInOrder(throughFromfr5(c), {"Hello world"}));
}

// The formats of the catalog come back from fromfr5 as definitions with their
// alignment, spacing and keeps, and the paragraphs call them in turn.
TEST(Tofr5, ParagraphFormatsReadBackThroughFromfr5) {
  KitChain c({"fromvif", "tofr5", "fromfr5", "tocode"});
  writeFile(c.d.file("in.vif"),
            kHead + vifByte(0x02, 7) + vifString(0xE0, "Heading") + vifRecord(0x24, twoBytes(240)) +
                vifRecord(0x22, twoBytes(120)) + vifByte(0x6A, 4) + vifByte(0x4F, 2) + vifByte(0xE0, 0) +
                vifString(0xE1, "Heading") + "Title\r" + vifString(0xE1, "Body") + "Plain text\r");
  const std::string back = throughFromfr5(c);
  EXPECT_TRUE(holdsInOrder(back, {"{FORMDEF  = \"Heading\"}", "{ALIGNTYP = #2}", "{BEGBLSPC = 240}",
                                  "{ENDBLSPC = 120}", "{PAGEPROP = #4}", "{FORMDEF  = #0}", "{FORMDEF  = \"Body\"}",
                                  "{FORMCALL = \"Heading\"}", "Title", "{FORMCALL = \"Body\"}", "Plain text"}))
      << back;
}

// Empty lines: their height goes before the next paragraph (one line's
// spacing each, and the space a record asks for), not before the first one nor
// one that starts a page; a format called without text before a paragraph end
// is a paragraph of one blank.
TEST(Tofr5, EmptyLinesBecomeSpaceBefore) {
  const std::string lines = vifByte(0x02, 7) + vifRecord(0x21, twoBytes(240));
  const struct {
    std::string vif;
    std::vector<std::string> expected;
  } cases[] = {
      {"One\r\rTwo\rThree\r", {"`One'", "<PgfSpBefore  12 pt>", "`Two'", "<PgfPlacementStyle", "`Three'"}},
      {"One\r" + vifRecord(0x23, twoBytes(120)) + "\r\rTwo\r", {"`One'", "<PgfSpBefore  30 pt>", "`Two'"}},
      {"One\r\r" + vifByte(0xD5, 0) + "Two\r", {"`One'", "<PgfPlacement  PageTop>", "`Two'"}},
      {"One\r" + vifString(0xE1, "Heading") + "\rTwo\r", {"`One'", "<PgfTag  `Heading'>", "<String  ` '>", "`Two'"}},
  };
  for (const auto& c : cases) {
    Written w = toMif(kHead + lines + "\r" + c.vif);
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(mifFault(w.mif), "");
    const std::string body = w.mif.substr(w.mif.find("<TFTag  `A'>"));
    EXPECT_TRUE(piecesInOrder(body, c.expected)) << body;
    // Only the paragraph after the empty lines has space of its own.
    EXPECT_EQ(body.find("PgfSpBefore"), body.rfind("PgfSpBefore")) << body;
    EXPECT_LT(body.find("PgfSpBefore") == std::string::npos ? 0 : body.find("PgfSpBefore"), body.find("`Two'"));
  }
}

// The master page of a page tag, from its Page statement to the next.
std::string masterPage(const std::string& mif, const std::string& tag) {
  size_t at = mif.find("<PageTag  `" + tag + "'>");
  if (at == std::string::npos) return "";
  return mif.substr(at, mif.find("<Page ", at) - at);
}

// Headers and footers go onto the master pages as text rectangles whose flows
// follow the main flow: those of every page onto the left and right pages, the
// first page's onto the first master page; a second header of a kind already
// given goes on in the same flow (WordPerfect's headers A and B on the same
// pages), its lines making the header higher, the same contents given again
// (a header each section repeats) do not, and a header holding a table is 1.2
// inches high. fromfr5 reads them
// back as header and footer groups, the body without them.
TEST(Tofr5, HeadersAndFootersOnMasterPages) {
  auto hof = [](int kind, const std::string& contents) {
    return vifByte(0xA1, kind) + contents + vifByte(0xA1, 0);
  };
  const std::string vif = kHead + hof(1, "Head " + vifByte(0xC0, 0)) + hof(2, "Foot") + hof(1, "Other head") +
                          hof(1, "Head " + vifByte(0xC0, 0)) + hof(7, "First" + vifByte(0x89, 1) + vifByte(0x89, 0)) +
                          hof(12, "Bad kind") + "Body text.\r";
  // The first-page header stays on its master page, which the one body page
  // does not take from the others': a note (the driver's report) says so.
  Written w = toMif(vif);
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_NE(w.err.find("A first-page header or footer was written on the first page's master page"), std::string::npos)
      << w.err;
  EXPECT_NE(w.mif.find("<PageBackground  `Default'>"), std::string::npos);
  EXPECT_EQ(mifFault(w.mif), "");
  for (const char* tag : {"Left", "Right"})
    EXPECT_TRUE(piecesInOrder(masterPage(w.mif, tag), {"<Pen  15>", "<TextRect", "<ShapeRect  0.4\" 0.15\" 7.7\" 0.591\">",
                                                       "<Pen  15>", "<TextRect", "<ShapeRect  0.4\" 10.2\" 7.7\" 0.75\">",
                                                       "<Pen  15>"}))
        << masterPage(w.mif, tag);
  EXPECT_TRUE(piecesInOrder(masterPage(w.mif, "First"), {"<ID  2004>", "<ShapeRect  0.4\" 0.15\" 7.7\" 1.2\">"}))
      << masterPage(w.mif, "First");
  EXPECT_NE(w.mif.find("<DTwoSides  No>"), std::string::npos);
  const std::string flows = w.mif.substr(w.mif.find("`Body text.'"));
  EXPECT_TRUE(piecesInOrder(flows, {"<TextFlow", "<TextRectID  2000>", "`Head '", "Current Page #", "`Other head'",
                                    "<TextFlow", "<TextRectID  2001>", "`Foot'", "<TextRectID  2002>", "`Head '",
                                    "`Other head'", "<TextRectID  2003>", "`Foot'", "<TextRectID  2004>", "`First'"}))
      << flows;
  size_t heads = 0;
  for (size_t at = flows.find("`Head '"); at != std::string::npos; at = flows.find("`Head '", at + 1)) heads++;
  EXPECT_EQ(heads, 2u) << flows;
  EXPECT_EQ(w.mif.find("Bad kind"), std::string::npos);

  KitChain c({"fromvif", "tofr5", "fromfr5", "tocode"});
  writeFile(c.d.file("in.vif"), vif);
  const std::string back = throughFromfr5(c);
  EXPECT_TRUE(piecesInOrder(back, {"{HOFCONT  = #1}", "Head", "{MERGTYPE = #0}", "Other head", "{HOFCONT  = #0}",
                                   "{HOFCONT  = #2}", "Foot", "{HOFCONT  = #0}", "Body text."}))
      << back;
  EXPECT_EQ(back.substr(back.rfind("{HOFCONT")).find("Head"), std::string::npos);

  // A first-page header and footer alone: the body page takes their master page.
  writeFile(c.d.file("in.vif"), kHead + hof(7, "First head") + hof(8, "First foot") + "Body text.\r");
  const std::string first = throughFromfr5(c);
  EXPECT_NE(readFile(c.d.file("doc.mif")).find("<PageBackground  `First'>"), std::string::npos);
  EXPECT_TRUE(piecesInOrder(first, {"{HOFCONT  = #1}", "First head", "{HOFCONT  = #0}", "{HOFCONT  = #2}",
                                    "First foot", "{HOFCONT  = #0}", "Body text."}))
      << first;
}

// A header or footer of left or right pages alone makes the document one of
// two sides, where a single-sided document never shows a left master page:
// WordPerfect's two headers of even pages (test5.wp) come back, in order, as
// the left pages' header, and the right pages' header stays empty.
TEST(Tofr5, HeadersOfEvenPagesAloneComeBack) {
  auto hof = [](int kind, const std::string& contents) {
    return vifByte(0xA1, kind) + contents + vifByte(0xA1, 0);
  };
  KitChain c({"fromvif", "tofr5", "fromfr5", "tocode"});
  writeFile(c.d.file("in.vif"), kHead + hof(3, "header for even pages") + "Body one\r" +
                                    hof(3, vifByte(0xD6, 0) + "header b even pages") + hof(4, "Even foot") +
                                    "Body two\r");
  const std::string back = throughFromfr5(c);
  EXPECT_NE(readFile(c.d.file("doc.mif")).find("<DTwoSides  Yes>"), std::string::npos);
  EXPECT_TRUE(piecesInOrder(back, {"{HOFCONT  = #3}", "header for even pages", "{PARSTART", "header b even pages",
                                   "{HOFCONT  = #0}", "{HOFCONT  = #4}", "Even foot", "{HOFCONT  = #0}", "Body one",
                                   "Body two"}))
      << back;
}

// The records of a listing that make a table's shape: rows, cells, parts,
// columns, straddles, row heights, and the lines of text.
std::string tableShape(const std::string& listing) {
  std::string out;
  for (const std::string& l : textLines(listing)) {
    bool keep = !l.empty() && l[0] != '{';
    for (const char* code : {"{TBLROW", "{TBLCELL", "{TBLPROP", "{STRADCOL", "{HORSTRAD", "{VERSTRAD", "{TBLCOL",
                             "{TBLHIGH", "{TBLOBJ   = #0"})
      keep = keep || l.rfind(code, 0) == 0;
    if (keep) out += l + "\n";
  }
  return out;
}

// A MIF document with tables through fromfr5 into tofr5 and back through
// fromfr5: the tables keep their rows, cells, heading, body, straddles, fixed
// row heights, title and text; the rulings and formats go to the catalogs.
TEST(Tofr5, TablesRoundTrip) {
  KitChain c({"fromfr5", "tofr5", "tocode"});
  std::filesystem::copy_file(std::string(KV_TEST_DATA) + "/tables.mif", c.d.file("in.mif"));
  ASSERT_NO_FATAL_FAILURE(driveAll(c, {{"fromfr5", "tocode", "a.txt", "in.mif"},
                                       {"fromfr5", "tofr5", "out.mif", "in.mif"},
                                       {"fromfr5", "tocode", "b.txt", "out.mif"}}));
  const std::string mif = readFile(c.d.file("out.mif"));
  EXPECT_EQ(mifFault(mif), "");
  const std::string before = tableShape(readFile(c.d.file("a.txt"))), after = tableShape(readFile(c.d.file("b.txt")));
  EXPECT_NE(before.find("{TBLCELL"), std::string::npos);
  EXPECT_EQ(before, after);
  EXPECT_TRUE(piecesInOrder(mif, {"<RulingCatalog", "<TblCatalog", "<VariableFormats", "<Document", "<Tbls",
                                  "<TblID  4000>", "<TblTag  `Grid0'>", "<TblID  4001>", "<Page", "<ATbl  4000>",
                                  "<ATbl  4001>"}));
}

// Hand-made tables: tags from the name or "table.%d", indents that give up
// what the columns need beyond the text width, a heading of one row before
// the body when no body property follows, identical unnamed rulings sharing
// "rule.0", a nested table's cells written as text of the outer cell, and
// paragraphs in cells taking the cell's alignment and at most 2.5" indents.
TEST(Tofr5, TableCases) {
  auto col = [](int n, int width) {
    return vifRecord(0x8B, twoBytes(n)) + vifRecord(0x86, twoBytes(width)) + vifRecord(0x8B, twoBytes(0));
  };
  auto cell = [](const std::string& contents) { return vifByte(0x8C, 1) + contents + vifByte(0x8C, 0); };
  auto rule = [](int side) {
    return vifByte(0x8D, 1) + vifRecord(0xB2, twoBytes(side)) + vifRecord(0xB6, twoBytes(6)) +
           vifRecord(0xB2, twoBytes(7)) + vifByte(0x8D, 0);
  };
  const std::string row = vifByte(0x8A, 1) + cell(rule(2) + "x" + "\r") + cell(rule(4) + "y\r") + vifByte(0x8A, 0);
  const std::string nested = vifString(0x89, "In") + vifByte(0x8A, 1) + cell("n1\r") + cell("n2\r") +
                             vifByte(0x8A, 0) + vifByte(0x89, 0);
  const std::string vif = kHead + vifRecord(0x40, twoBytes(1000)) + vifRecord(0x41, twoBytes(1000)) + "Before" +
                          vifByte(0x89, 1) + col(1, 2000) + col(2, 2000) + col(3, 2000) + vifByte(0x8F, 5) + row +
                          row + vifByte(0x89, 0) + "\r" + vifString(0x89, "Named") + vifByte(0x8A, 1) +
                          cell(vifByte(0x4F, 4) + vifRecord(0x40, twoBytes(3000)) + "outer\r" + nested) +
                          vifByte(0x8A, 0) + vifByte(0x89, 0) + "After\r";
  Written w = toMif(vif);
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  const std::string tbls = w.mif.substr(w.mif.find("<Tbls"));
  EXPECT_TRUE(piecesInOrder(tbls, {"<TblTag  `table.0'>", "<TblLIndent  0.5\">", "<TblRIndent  0>",
                                   "<TblNumColumns  3>", "<TblColumnWidth  2\">", "<TblH", "<Row", "<CellTRuling  `rule.0'>",
                                   "<PgfCellAlignment  Middle>", "`x'", "`y'", "<TblBody", "<Row", "`x'",
                                   "<TblTag  `Named1'>", "<PgfLIndent  2.5\">", "<PgfCellAlignment  Top>", "`outer'", "`n1'", "`n2'", "<Page"}))
      << tbls;
  EXPECT_EQ(countOf(tbls.substr(0, tbls.find("Named1")), "<Row "), 2u);
  const std::string rulings = w.mif.substr(w.mif.find("<RulingCatalog"), w.mif.find("<VariableFormats") -
                                                                            w.mif.find("<RulingCatalog"));
  EXPECT_EQ(countOf(rulings, "<Ruling "), 1u) << rulings;
  EXPECT_TRUE(piecesInOrder(rulings, {"<RulingTag  `rule.0'>", "<RulingPenWidth  0.01\">", "<RulingLines  1>"}));
  // The nested table is no table of its own, and the text around the tables stays.
  EXPECT_EQ(w.mif.find("In2"), std::string::npos);
  EXPECT_TRUE(piecesInOrder(w.mif, {"`Before'", "<ATbl  4000>", "<ATbl  4001>", "`After'"}));
}

// A table of one row of two cells, whose texts are the name and 1, 2.
std::string cells(const std::string& name) {
  std::string t = vifByte(0x89, 1) + vifByte(0x8B, 2) + vifRecord(0x86, twoBytes(1500)) +
                  vifRecord(0x86, twoBytes(1500)) + vifByte(0x8B, 0) + vifByte(0x8A, 1);
  for (const char* c : {"1", "2"}) t += vifByte(0x8C, 1) + vifByte(0xD6, 0) + name + c + "\r" + vifByte(0x8C, 0);
  return t + vifByte(0x8A, 0) + vifByte(0x89, 0);
}

// A table in the text of a text box: the box's flow is written after the tables,
// so the table is registered where the frame is passed over in the text, and
// fromfr5 converts it inside the frame's text, where the box holds it.
TEST(Tofr5, TableInATextBoxComesBackInItsFrame) {
  const std::string box = vifString(0x50, "TextBox") + vifByte(0x51, 1) + vifByte(0x53, 3) + vifByte(0x53, 2) +
                          vifByte(0xD6, 0) + "In the box\r" + cells("T") + vifByte(0x53, 0) + vifByte(0x51, 0) +
                          vifRecord(0x50, twoBytes(0));
  const std::string vif =
      kHead + vifByte(0xD6, 0) + "Before" + box + " after.\r" + cells("A") + vifByte(0xD6, 0) + "Last\r";
  Written w = toMif(vif);
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  // Both tables are in Tbls; the box's table is named in its text rectangle's flow.
  EXPECT_EQ(countOf(w.mif, "<Tbl "), 2u);
  EXPECT_TRUE(piecesInOrder(w.mif, {"<Tbls", "<TblID  4000>", "<TblID  4001>", "<Page", "`Before'", "<ATbl  4001>",
                                    "`Last'", "<TextRectID  2000>", "`In the box'", "<ATbl  4000>"}))
      << w.mif;
  const std::string back = readMifBack(w.mif);
  EXPECT_EQ(countOf(back, "{TBLCELL  = #1}"), 4u) << back;
  EXPECT_TRUE(piecesInOrder(back, {"{CALLOUT  = #3}", "In the box", "{TBLOBJ", "T1", "T2", "{TBLOBJ   = #0}",
                                   "{CALLOUT  = #0}", "{TBLOBJ", "A1", "A2", "{TBLOBJ   = #0}", "Last"}))
      << back;
  EXPECT_EQ(back.find("[TABLE]"), std::string::npos);
}

// A table in a footnote: registered in its place among the others and named in
// the notes flow, and fromfr5 reads the note back with its table.
TEST(Tofr5, TableInANoteComesBackInIt) {
  Written w = toMif(kHead + vifByte(0xD6, 0) + "Text" + vifRecord(0x90, twoBytes(1)) + vifByte(0x91, 1) +
                    vifByte(0xD6, 0) + "Note\r" + cells("N") + vifByte(0x91, 0) + " more.\r" + cells("A") +
                    vifByte(0xD6, 0) + "Last\r");
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  EXPECT_EQ(w.err.find("left out"), std::string::npos) << w.err;
  EXPECT_EQ(countOf(w.mif, "<Tbl "), 2u);
  EXPECT_TRUE(piecesInOrder(w.mif, {"<TblID  4000>", "<TblID  4001>", "<Notes", "`Note'", "<ATbl  4000>", "`Text'",
                                    "<FNote  10000>", "<ATbl  4001>", "`Last'"}))
      << w.mif;
  const std::string back = readMifBack(w.mif);
  EXPECT_EQ(countOf(back, "{TBLCELL  = #1}"), 4u) << back;
  EXPECT_TRUE(piecesInOrder(back, {"{FTNCONT", "Note", "{TBLOBJ", "N1", "N2", "{TBLOBJ   = #0}", "{FTNCONT  = 0}"}))
      << back;
  EXPECT_TRUE(piecesInOrder(back, {"more", "{TBLOBJ", "A1", "A2", "{TBLOBJ   = #0}", "Last"})) << back;
}

// A table in a page header: each master page's flow of it has a table of its
// own, registered before the tables are written, and fromfr5 reads the header
// back with its table.
TEST(Tofr5, TableInAHeaderComesBackInIt) {
  std::string t = vifByte(0x89, 1) + vifByte(0x8B, 2) + vifRecord(0x86, twoBytes(1500)) +
                  vifRecord(0x86, twoBytes(1500)) + vifByte(0x8B, 0) + vifByte(0x8A, 1);
  for (const char* c : {"H1", "H2"}) t += vifByte(0x8C, 1) + vifByte(0xD6, 0) + c + "\r" + vifByte(0x8C, 0);
  t += vifByte(0x8A, 0) + vifByte(0x89, 0);
  Written w = toMif(kHead + vifByte(0xA1, 1) + vifByte(0xD6, 0) + "Head\r" + t + vifByte(0xA1, 0) + vifByte(0xD6, 0) +
                    "Body\r");
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  EXPECT_EQ(w.err.find("left out"), std::string::npos) << w.err;
  // The header of every page is on the left and the right master page.
  EXPECT_EQ(countOf(w.mif, "<Tbl "), 2u);
  EXPECT_TRUE(piecesInOrder(w.mif, {"`Body'", "<TextRectID  2000>", "`Head'", "<ATbl  4000>", "<TextRectID  2001>",
                                    "`Head'", "<ATbl  4001>"}));
  const std::string back = readMifBack(w.mif);
  EXPECT_TRUE(piecesInOrder(back, {"{HOFCONT  = #1}", "Head", "{TBLOBJ", "H1", "H2", "{TBLOBJ   = #0}",
                                   "{HOFCONT  = #0}", "Body"}))
      << back;
}

// A real WordPerfect 5.1 document with nine tables, one of them in a text box:
// through tofr5 and back through fromfr5 every table and cell comes back.
TEST(Tofr5, EveryTableOfARealDocumentComesBack) {
  const std::string doc = "/usr/share/doc/wp2latex/examples/test5.wp";
  if (!std::filesystem::exists(doc)) GTEST_SKIP() << "wp2latex's examples are not installed";
  KitChain c({"fromwp5", "tofr5", "fromfr5", "tocode"});
  std::filesystem::copy_file(doc, c.d.file("test5.wp"));
  ASSERT_NO_FATAL_FAILURE(driveAll(c, {{"fromwp5", "tocode", "a.txt", "test5.wp"},
                                       {"fromwp5", "tofr5", "out.mif", "test5.wp"},
                                       {"fromfr5", "tocode", "b.txt", "out.mif"}}));
  const std::string before = readFile(c.d.file("a.txt")), after = readFile(c.d.file("b.txt"));
  ASSERT_EQ(countOf(before, "{TBLOBJ   = #0}"), 9u);
  ASSERT_EQ(countOf(before, "{TBLCELL  = #1}"), 37u);
  EXPECT_EQ(countOf(after, "{TBLOBJ   = #0}"), 9u);
  EXPECT_EQ(countOf(after, "{TBLCELL  = #1}"), 37u);
  EXPECT_EQ(countOf(after, "{TBLCELL  = #0}"), 37u);
  EXPECT_EQ(after.find("[TABLE]"), std::string::npos);
}

// Autonumbers: a defined stream numbers the paragraphs that use it, each with
// its format (the series label, a building block per level shown) and the
// number counted here; a use may set the value, levels show roman numerals and
// letters (after "z" "aa"), a level showing the levels above writes them too.
TEST(Tofr5, Autonumbers) {
  auto level = [](int n, int symbol, const std::string& suffix, int display) {
    return vifByte(0x3A, n) + vifByte(0x3B, symbol) + vifString(0x3E, suffix) + vifByte(0x3F, display);
  };
  auto use = [](const char* stream, int lev, int set = 0) {
    return vifString(0x38, stream) + vifByte(0x3A, lev) + (set ? vifRecord(0x3C, twoBytes(set)) : "") +
           vifByte(0x38, 0);
  };
  std::string vif = kHead + vifString(0x39, "Outline") + level(1, 0, ".", 2) + level(2, 3, ")", 1) +
                    vifByte(0x39, 0) + vifString(0x39, "Roman") + level(1, 1, "", 2) + vifByte(0x39, 0) +
                    vifString(0x39, "Letters") + level(1, 4, "", 2) + vifByte(0x39, 0) + vifByte(0xD6, 0) +
                    use("Outline", 1) + "First\r" + vifByte(0xD6, 0) + use("Outline", 1) + "Second\r" +
                    vifByte(0xD6, 0) + use("Outline", 2) + "Sub\r" + use("Outline", 1, 10) + "Tenth\r" +
                    use("Nowhere", 1) + "Plain\r";
  const int romans[] = {4, 9, 14, 20, 40, 90, 300, 400, 1994, 2000};
  for (int v : romans) vif += vifByte(0xD6, 0) + use("Roman", 1, v) + "r\r";
  vif += vifByte(0xD6, 0) + use("Letters", 1, 27) + "l\r";
  Written w = toMif(vif);
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  const std::string body = w.mif.substr(w.mif.find("<TFTag  `A'>"));
  std::vector<std::string> expected = {
      "<PgfAutoNum  Yes>", "<PgfNumFormat  `A:<n=1\\>.'>", "<PgfNumString  `1.'>", "`First'",
      "<PgfNumFormat  `A:<n+\\>.'>", "<PgfNumString  `2.'>", "`Second'",
      "<PgfNumFormat  `A:<n\\>.<A=1\\>)'>", "<PgfNumString  `2.A)'>", "`Sub'",
      "<PgfNumFormat  `A:<n=10\\>.'>", "<PgfNumString  `10.'>", "`Tenth'", "<PgfAutoNum  No>", "`Plain'"};
  for (const char* r : {"IV", "IX", "XIV", "XX", "XL", "XC", "CCC", "CD", "MCMXCIV", "MM"})
    expected.push_back(std::string("<PgfNumString  `") + r + "'>");
  expected.push_back("<PgfNumString  `aa'>");
  EXPECT_TRUE(piecesInOrder(body, expected)) << body;
  // The use of a stream never defined numbers nothing, and says so.
  ScratchDir d;
  writeFile(d.file("in.vif"), kHead + use("Nowhere", 1) + "Plain\r");
  KitRun undefined = runKit("tofr5", {"in.vif", "out.mif", "1", "5"}, d.path);
  EXPECT_EQ(undefined.status, 0);
  EXPECT_NE((undefined.out + undefined.err).find("1 use(s) of an autonumber stream without definition"),
            std::string::npos)
      << undefined.out << undefined.err;
  // The catalog's formats carry no number.
  EXPECT_EQ(w.mif.substr(0, w.mif.find("<TFTag  `A'>")).find("PgfAutoNum  Yes"), std::string::npos);

  KitChain c({"fromvif", "tofr5", "fromfr5", "tocode"});
  writeFile(c.d.file("in.vif"), vif);
  const std::string back = throughFromfr5(c);
  EXPECT_TRUE(piecesInOrder(back, {"{ANUMBER", "First", "{ANUMBER", "Second"})) << back;
}

// Cross-references and links: a target is a marker, a reference an XRef with
// its shown text and an XRefEnd, kinds 17 and 18 leave no trace; a jump is a
// hypertext marker shown in blue ("openlink" for a document, a message to the
// browser for a web address), a link a "See Heading & Page" reference; a path
// is written in MIF's device-independent form. fromfr5 reads them back.
TEST(Tofr5, CrossReferencesAndLinks) {
  auto link = [](int code, const std::string& target, std::vector<int> values, const std::string& shown) {
    std::string out = vifString(code, target);
    for (int v : values) out += vifByte(code, v);
    return out + vifByte(code + 1, 1) + shown + vifByte(code + 1, 0) + vifByte(code, 0);
  };
  const std::string vif = kHead + "Here" + vifString(0x49, "Intro") + vifByte(0x49, 1) + vifByte(0x49, 0) + ".\r" +
                          "See " + link(0x49, "Intro", {2, 13}, "page 1") + ".\r" +
                          "Go " + link(0x4B, "chapter2.doc", {3}, "next") + "\r" +
                          "Web " + link(0x4B, "www.example.com/a", {3}, "site") + "\r" +
                          "Other " + link(0x49, "/home/docs/book.mif", {2, 4}, "there") + "\r" +
                          "Drop " + link(0x49, "T", {2, 17}, "gone") + "kept\r" +
                          "Direct " + link(0x4B, "Intro", {2, 10}, "Shown text\rhidden rest") + "\r";
  Written w = toMif(vif);
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  EXPECT_TRUE(piecesInOrder(w.mif, {"<XRefFormats", "<XRefName  `Page'>", "<XRefDef  `page\\x11 <$pagenum\\>\\x11 '>",
                                    "<XRefName  `TOC Page'>", "<Document"}));
  const std::string body = w.mif.substr(w.mif.find("<TFTag  `A'>"));
  EXPECT_TRUE(piecesInOrder(body, {"`Here'", "<MType  9>", "<MText  `Intro'>", "`See '", "<XRef ",
                                   "<XRefName  `Page'>", "<XRefSrcText  `Intro'>", "<XRefSrcFile  `'>",
                                   "`page 1'", "<XRefEnd >", "`Go '", "<FColor  `Blue'>", "<MType  8>",
                                   "<MText  `openlink chapter2.mif:firstpage'>", "`next'", "<FColor  `Black'>",
                                   "<MText  `message URL http://www.example.com/a'>", "`site'",
                                   "<XRefName  `Full Filename'>",
                                   "<XRefSrcFile  `<r\\><c\\>home<c\\>docs<c\\>book.mif'>", "`there'",
                                   "`Drop '", "`kept'"}))
      << body;
  EXPECT_EQ(body.find("gone"), std::string::npos);
  // A link of kind 10 shows its content's first characters as they are.
  EXPECT_TRUE(piecesInOrder(body, {"`Direct '", "<XRefName  `See Heading & Page'>", "<XRefEnd >", "`Shown text'"}))
      << body;
  EXPECT_EQ(body.find("hidden rest"), std::string::npos);
  EXPECT_EQ(body.find("<String  `'>"), std::string::npos);

  KitChain c({"fromvif", "tofr5", "fromfr5", "tocode"});
  writeFile(c.d.file("in.vif"), vif);
  const std::string back = throughFromfr5(c);
  EXPECT_TRUE(piecesInOrder(back, {"{X_REF    = \"Intro\"}", "{X_REF    = #1}", "{X_REF    = \"Intro\"}",
                                   "{XREFCONT = #1}", "{HYPERTXT = \"chapter2.mif\"}", "next"}))
      << back;
}

// Table-of-contents marks: each entry is a target "TOC%04d" in the text, and
// the main flow begins with a title and a paragraph per entry (indented half
// an inch a level below the first) holding its text and a page reference to
// it; only when the option asks for the list ("i"; the driver passes "0"
// without -ov).
TEST(Tofr5, TableOfContents) {
  const std::string vif = kHead + vifRecord(0xCD, twoBytes(1)) + "Introduction" + vifRecord(0xCD, twoBytes(0)) +
                          "\rBody one.\r" + vifRecord(0xCD, twoBytes(1)) + vifRecord(0xCD, twoBytes(0x8003)) +
                          "Deep part" + vifRecord(0xCD, twoBytes(0)) + "\rBody two.\r";
  Written w = toMif(vif, "i");
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  const std::string flow = w.mif.substr(w.mif.find("<TFTag  `A'>"));
  EXPECT_TRUE(piecesInOrder(flow, {"<PgfAlignment  Center>", "<TextRectID  1>", "<FSize  18 pt>",
                                   "`TABLE OF CONTENTS'", "<TSType  Right>", "`Introduction'",
                                   "<XRefName  `TOC Page'>", "<XRefSrcText  `TOC0001'>", "<XRefEnd >",
                                   "<PgfLIndent  1\">", "`Deep part'", "<XRefSrcText  `TOC0002'>",
                                   "<MText  `TOC0001'>", "`Introduction'", "`Body one.'", "<MText  `TOC0002'>",
                                   "`Body two.'"}))
      << flow;
  Written none = toMif(vif, "553");
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.mif.find("TABLE OF CONTENTS"), std::string::npos);
  EXPECT_NE(none.mif.find("<MText  `TOC0002'>"), std::string::npos);
  Written plain = toMif(kHead + "Text\r", "i");
  EXPECT_EQ(plain.mif.find("TABLE OF CONTENTS"), std::string::npos);
}

// Hidden text and HTML tags leave the body for the hidden flow: a marker
// "+6001" where the piece stood, the piece between "-6001" and "=6001" in its
// condition, the conditions catalogued, a hidden page for the flow and its
// last paragraph unconditional; hidden text in a table cell lands in the flow
// too. tofr has none of it and leaves hidden text out.
TEST(Tofr5, HiddenTextAndHtmlTags) {
  const std::string vif = kHead + "Shown" + vifByte(0x2D, 1) + "secret words" + vifByte(0x2D, 0) + " more.\r" +
                          "Tag" + vifString(0x9C, "<b>") + " here.\r" + vifString(0x89, "T") + vifByte(0x8A, 1) +
                          vifByte(0x8C, 1) + "cell" + vifByte(0x2D, 1) + "in cell" + vifByte(0x2D, 0) + "\r" +
                          vifByte(0x8C, 0) + vifByte(0x8A, 0) + vifByte(0x89, 0) + "\r";
  Written w = toMif(vif);
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  EXPECT_TRUE(piecesInOrder(w.mif, {"<ColorTag  `htmlColor'>", "<ConditionCatalog", "<CTag  `Comment'>",
                                    "<CStyle  CUnderline>", "<CTag  `vdHTML'>", "<PgfCatalog", "<Tbls",
                                    "<MText  `+6003'>", "<PageType  HiddenPage>", "<ID  6000>"}));
  const size_t main = w.mif.find("<TFTag  `A'>"), hidden = w.mif.find("<TFTag  `HIDDEN'>");
  ASSERT_LT(main, hidden);
  const std::string body = w.mif.substr(main, hidden - main), flow = w.mif.substr(hidden);
  EXPECT_TRUE(piecesInOrder(body, {"`Shown'", "<MText  `+6001'>", "` more.'", "`Tag'", "<MText  `+6002'>"}));
  EXPECT_EQ(body.find("secret"), std::string::npos);
  EXPECT_TRUE(piecesInOrder(flow, {"<TextRectID  6000>", "<InCondition  `Comment'>", "<MText  `-6001'>",
                                   "`secret words'", "<MText  `=6001'>", "<InCondition  `vdHTML'>",
                                   "<MText  `-6002'>", "`<b\\>'", "<MText  `=6002'>", "`in cell'",
                                   "<Unconditional >", "# End of MIFFile"}))
      << flow;

  Written early = toMif(vif, "3", "tofr");
  ASSERT_EQ(early.status, 0) << early.err;
  EXPECT_EQ(mifFault(early.mif), "");
  EXPECT_EQ(early.mif.find("secret"), std::string::npos);
  EXPECT_EQ(early.mif.find("HIDDEN"), std::string::npos);
  EXPECT_NE(early.mif.find("Shown more."), std::string::npos);
}

// An HTML tag inside a hidden block whose end a damaged stream lost (a record
// of no bytes in its place, as tofr5-hidden-then-htmltag.vif has it): the tag
// goes with the hidden text, where the second move to the side file took the
// side file for the body and closed it twice. The text before the block is the
// body's, the rest the hidden flow's, and the MIF reads back.
TEST(Tofr5, HtmlTagInsideAHiddenBlockWithoutItsEnd) {
  const std::string vif = kHead + "Before " + vifByte(0x2D, 1) + "Hidden" + std::string("\0\x2D\0", 3) + " After" +
                          vifString(0x9C, "<i>") + " end\r";
  Written w = toMif(vif);
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  const size_t main = w.mif.find("<TFTag  `A'>"), hidden = w.mif.find("<TFTag  `HIDDEN'>");
  ASSERT_LT(main, hidden);
  EXPECT_NE(w.mif.substr(main, hidden - main).find("`Before '"), std::string::npos);
  EXPECT_TRUE(piecesInOrder(w.mif.substr(hidden), {"<InCondition  `Comment'>", "Hidden After<i\\> end"}))
      << w.mif.substr(hidden);
}

// The Document statement: the margins given before the first paragraph,
// page numbering and sides from the page records,
// the change bars' place, the footnotes' first number and style; a one-sided
// document states no parity.
TEST(Tofr5, DocumentSettings) {
  const std::string vif = kHead + vifRecord(0x62, twoBytes(1500)) + vifRecord(0x63, twoBytes(10000)) +
                          vifByte(0x67, 2) + vifRecord(0x67, twoBytes(5)) + vifByte(0x66, 2) + vifByte(0x6A, 17) +
                          vifByte(0x93, 3) + "Text" + vifRecord(0x90, twoBytes(3)) + vifByte(0x91, 1) + "Note." +
                          vifByte(0x91, 0) + "\r" + vifRecord(0x62, twoBytes(3000)) + "Later\r";
  Written w = toMif(vif);
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  EXPECT_TRUE(piecesInOrder(w.mif, {"<Document", "<DMargins  1\" 1.5\" 1\" 1\">", "<DStartPage  5>",
                                    "<DPageNumStyle  LCRoman>", "<DTwoSides  Yes>", "<DParity  FirstLeft>",
                                    "<DChBarPosition  RightOfCol>", "<FNoteStartNum  3>", "<DFNoteNumStyle  Custom>",
                                    "<DFNoteLabels  `*'>", "<DFNoteNumberSuffix  `.  '>", "<DDisplayOverrides  Yes>",
                                    "#End of Document"}))
      << w.mif.substr(w.mif.find("<Document"), 900);
  // The margins before the first paragraph are the body page's; later ones change nothing.
  EXPECT_NE(w.mif.find("<ShapeRect  1\" 1.5\" 6.5\" 8.5\">"), std::string::npos);
  const std::string empty = readFile(std::string(KV_TEST_DATA) + "/tofr5-empty.mif");
  EXPECT_TRUE(piecesInOrder(empty, {"<DTwoSides  No>", "<DChBarPosition  LeftOfCol>", "<FNoteStartNum  1>",
                                    "<DFNoteNumStyle  Arabic>"}));
  EXPECT_EQ(empty.find("DParity"), std::string::npos);
}

// A cell broken in a three-cell row goes on in an extra row whose other cells
// are empty, once for each break; tofr breaks no cells.
TEST(Tofr5, CellBreaksMakeExtraRows) {
  auto cell = [](const std::string& contents) { return vifByte(0x8C, 1) + contents + vifByte(0x8C, 0); };
  const std::string vif = kHead + vifString(0x89, "T") + vifByte(0x8A, 1) +
                          cell("a1" + vifByte(0xA8, 1) + "a2" + vifByte(0xA8, 1) + "a3\r") + cell("b\r") +
                          cell("c\r") + vifByte(0x8A, 0) + vifByte(0x89, 0) + "After\r";
  Written w = toMif(vif);
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  const std::string tbls = w.mif.substr(w.mif.find("<Tbls"), w.mif.find("#End of Tbls") - w.mif.find("<Tbls"));
  EXPECT_EQ(countOf(tbls, "<Row "), 3u);
  EXPECT_EQ(countOf(tbls, "<Cell "), 9u);
  EXPECT_TRUE(piecesInOrder(tbls, {"`a1'", "`b'", "`c'", "<Row ", "`a2'", "<Row ", "`a3'"})) << tbls;
  Written early = toMif(vif, "3", "tofr");
  ASSERT_EQ(early.status, 0) << early.err;
  EXPECT_EQ(countOf(early.mif, "<Row "), 1u);
  EXPECT_NE(early.mif.find("a1a2a3"), std::string::npos);
}

// Below a heading ruled at its bottom, the body's top ruling "rule.0" is left
// out: the heading's ruling stands for it.
TEST(Tofr5, HeadingRulingIsNotDoubled) {
  auto rule = [](const std::string& name, int side, int width) {
    return vifString(0x8D, name) + vifRecord(0xB2, twoBytes(side)) + vifRecord(0xB6, twoBytes(width)) +
           vifRecord(0xB2, twoBytes(7)) + vifByte(0x8D, 0);
  };
  auto row = [](const std::string& cellContents) {
    return vifByte(0x8A, 1) + vifByte(0x8C, 1) + cellContents + vifByte(0x8C, 0) + vifByte(0x8A, 0);
  };
  // An unnamed top ruling, the document's first: "rule.0".
  const std::string unnamedTop = vifByte(0x8D, 1) + rule("", 2, 6).substr(4);
  const std::string vif = kHead + vifString(0x89, "T") + vifByte(0x8F, 5) +
                          row(unnamedTop + rule("Thick", 4, 30) + "head\r") + vifByte(0x8F, 7) +
                          row(unnamedTop + "body\r") + vifByte(0x89, 0) + "\r";
  const std::string mif = checkedMif(vif);
  const std::string tbls = mif.substr(mif.find("<Tbls"));
  EXPECT_TRUE(piecesInOrder(tbls, {"<TblH", "<CellTRuling  `rule.0'>", "<CellBRuling  `Thick'>", "`head'",
                                   "<TblBody", "`body'"}))
      << tbls;
  const std::string body = tbls.substr(tbls.find("<TblBody"));
  EXPECT_EQ(body.substr(0, body.find("`body'")).find("CellTRuling"), std::string::npos) << body;
}

// Indents: the lines after the first start at the larger of the hanging and
// the block indent, the first line at the larger of its own and the block
// indent; a MIF hanging paragraph read by fromfr5 comes back hanging, a
// first-line indent as one.
TEST(Tofr5, HangingAndFirstLineIndents) {
  const std::string vif = kHead + vifRecord(0x43, twoBytes(500)) + "Hanging\r" + vifRecord(0x43, twoBytes(0)) +
                          vifRecord(0x42, twoBytes(500)) + "First\r" + vifRecord(0x42, twoBytes(0)) +
                          vifRecord(0x40, twoBytes(250)) + vifRecord(0x42, twoBytes(100)) + "Block\r";
  const std::string mif = checkedMif(vif);
  const std::string body = mif.substr(mif.find("<TFTag  `A'>"));
  EXPECT_TRUE(piecesInOrder(body, {"<PgfLIndent  0.5\">", "`Hanging'", "<PgfFIndent  0.5\">", "`First'",
                                   "<PgfLIndent  0.25\">", "<PgfFIndent  0.25\">", "`Block'"}))
      << body;
  EXPECT_EQ(body.substr(0, body.find("`Hanging'")).find("PgfFIndent"), std::string::npos);

  KitChain c({"fromfr5", "tofr5", "tocode"});
  writeFile(c.d.file("in.mif"), "<MIFFile 5.00>\n<Page <PageType BodyPage> <PageSize 8.5\" 11.0\"> <TextRect <ID 1> "
                                "<ShapeRect 1.0\" 1.0\" 6.5\" 9.0\">>>\n<TextFlow <Para <Pgf <PgfFIndent 0\"> "
                                "<PgfLIndent 0.5\">> <ParaLine <TextRectID 1> <String `Hanging'>>>>\n");
  ASSERT_EQ(runKit("convdriver", {"-p", c.mods, "-im", "fromfr5", "-om", "tofr5", "-o", "out.mif", "in.mif"}, c.d.path)
                .status,
            0);
  KitRun b = runKit("convdriver", {"-p", c.mods, "-im", "fromfr5", "-om", "tocode", "-o", "b.txt", "out.mif"}, c.d.path);
  ASSERT_EQ(b.status, 0) << b.err;
  // The body page has half-inch margins; the other half inch of the source's
  // margin is in the indents, so that the lines start where they did.
  EXPECT_TRUE(piecesInOrder(readFile(c.d.file("b.txt")),
                            {"{LMARGIN  = 500}", "{LBLKIND  = 500}", "{HANGIND  = 1000}", "{PARAIND  = 0}", "Hanging"}));
}

// An extended record: its second code, then its argument.
std::string vifX(int code2, const std::string& arg) { return vifRecord(0xFF, std::string(1, char(code2)) + arg); }

// One index record: its kind and text.
std::string indexTok(int kind, const std::string& text = "") { return vifRecord(0xDA, std::string(1, char(kind)) + text); }

// Index groups are markers of type 2 in the paragraph: levels joined by ":",
// a see-also entry without page, the sort text in brackets. A group between
// paragraphs goes into the next one (24 are kept), and a group that never
// closes is closed before the text.
TEST(Tofr5, IndexEntriesAreMarkers) {
  const std::string open = "   <Marker \n    <MType  2>\n    <MText  `";
  const struct {
    std::string vif;
    std::vector<std::string> expected;
  } cases[] = {
      {"See" + indexTok(1, "Cats") + indexTok(1, "Tabby") + indexTok(4, "tabby") + indexTok(0) + " here\r",
       {"<String  `See'>", open + "Cats:Tabby[tabby]'>", "<String  ` here'>"}},
      {indexTok(1, "Dogs") + indexTok(3, "Cats") + indexTok(0) + "Text\r",
       {open + "Dogs, see also Cats<$nopage\\>'>", "<String  `Text'>"}},
      {"A" + indexTok(1, "x>y`z") + indexTok(0) + "\r", {"<String  `A'>", open + "x\\>y\\Qz'>"}},
      {"B" + indexTok(1, "open") + "C\r", {"<String  `B'>", open + "open'>", "<String  `C'>"}},
  };
  for (const auto& c : cases) {
    Written w = toMif(kHead + c.vif);
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(mifFault(w.mif), "");
    EXPECT_TRUE(piecesInOrder(w.mif.substr(w.mif.find("<TFTag  `A'>")), c.expected)) << w.mif;
  }
  std::string many = kHead;
  for (int i = 0; i < 30; i++) many += indexTok(1, std::string(1, 'E').append(std::to_string(i))) + indexTok(0);
  Written w = toMif(many + "Text\r");
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  EXPECT_TRUE(piecesInOrder(w.mif, {"`E0'", "`E23'", "`Text'"}));
  EXPECT_EQ(w.mif.find("`E24'"), std::string::npos);

  KitChain c({"fromvif", "tofr5", "fromfr5", "tocode"});
  writeFile(c.d.file("in.vif"), kHead + cases[0].vif);
  const std::string back = throughFromfr5(c);
  EXPECT_TRUE(piecesInOrder(back, {"See", "INDEXTOK", "Cats", "INDEXTOK", "Tabby", "here"})) << back;
}

// tofr writes the earlier generation from the same code: the option's first
// digit gives the version (the driver passes "5" without -ov); before 2.00 the
// m4 line, the "Catalog", no footnotes and the old codes of spaces and tabs;
// merge fields from 3.00, colours after it; never character formats, cross-
// reference formats or end-of-statement comments.
TEST(Tofr, VersionsGateStatements) {
  const std::string vif = kHead + vifX(0xE0, "Emphasis") + vifByte(0x10, 1) + vifX(0xE0, std::string(1, '\0')) +
                          vifString(0xE1, "My Style!") + vifRecord(0x12, twoBytes(250)) + "Text\x03" +
                          vifX(0xE1, "Emphasis") + "more" + vifX(0xE1, std::string(1, '\0')) +
                          vifRecord(0x70, twoBytes(1440)) + "end" + vifRecord(0x90, std::string("\x01\x00", 2)) +
                          vifByte(0x91, 1) + "The note." + vifByte(0x91, 0) + vifByte(0xC0, 0) + "\r";
  const struct {
    std::string option;
    const char* header;
    bool m4, footnotes, variables, colours;
    const char* size;  // 2.5 pt is 4 pt up to 3.00, 3 pt after it
  } cases[] = {
      {"1", "<MIFFile 1.00> # Bramble Verdane 3.5.09.01.99\ninclude(mif_read.m4)\n", true, false, false, false, "4 pt"},
      {"2.0", "<MIFFile 2.00> # Bramble Verdane 3.5.09.01.99\n\n<PgfCatalog", false, true, false, false, "4 pt"},
      {"3", "<MIFFile 3.00> # Bramble Verdane 3.5.09.01.99\n\n<PgfCatalog", false, true, true, false, "4 pt"},
      {"", "<MIFFile 5.00> # Bramble Verdane 3.5.09.01.99\n<ColorCatalog", false, true, true, true, "3 pt"},
  };
  for (const auto& c : cases) {
    Written w = toMif(vif, c.option, "tofr");
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(mifFault(w.mif), "") << c.option;
    EXPECT_EQ(w.mif.rfind(c.header, 0), 0u) << w.mif.substr(0, 120);
    EXPECT_EQ(w.mif.find("#End of"), std::string::npos);
    EXPECT_EQ(w.mif.find("Emphasis"), std::string::npos);
    EXPECT_EQ(w.mif.find("FontCatalog"), std::string::npos);
    EXPECT_EQ(w.mif.find("XRefFormats"), std::string::npos);
    EXPECT_EQ(w.mif.find("PgfCellAlignment"), std::string::npos);
    EXPECT_EQ(w.mif.find("<ColorCatalog") != std::string::npos, c.colours) << c.option;
    EXPECT_EQ(w.mif.find("<FNote") != std::string::npos, c.footnotes) << c.option;
    EXPECT_EQ(w.mif.find("<Variable ") != std::string::npos, c.variables) << c.option;
    EXPECT_EQ(w.mif.find("<Catalog") != std::string::npos, c.m4) << c.option;
    // Tags keep letters, digits and "." to "Z"; others become "1", "2", ...
    EXPECT_NE(w.mif.find("<PgfTag  `My1Style2'>"), std::string::npos);
    EXPECT_NE(w.mif.find(std::string("<FSize  ") + c.size + ">"), std::string::npos) << c.option;
    const std::string body = bodyStrings(w.mif);
    EXPECT_EQ(body, c.m4 ? "Text\\x04 \\x04 more\\x09 end " : "Text\\x14 moreend") << c.option;
  }
  // The default version is read back by fromfr5 with its text.
  KitChain c({"fromvif", "tofr", "fromfr5", "tocode"});
  writeFile(c.d.file("in.vif"), vif);
  ASSERT_EQ(runKit("convdriver", {"-p", c.mods, "-im", "fromvif", "-om", "tofr", "-o", "doc.mif", "in.vif"}, c.d.path)
                .status,
            0);
  KitRun b = runKit("convdriver", {"-p", c.mods, "-im", "fromfr5", "-om", "tocode", "-o", "back.txt", "doc.mif"},
                    c.d.path);
  ASSERT_EQ(b.status, 0) << b.out << b.err;
  EXPECT_TRUE(piecesInOrder(readFile(c.d.file("back.txt")), {"Text", "more", "end", "FTNCONT", "The note."}));
}


// Character formats: a definition holds only the fields it sets, a format is
// listed once it is called, a run in it names its tag, and the text after the
// run is in no format again. fromfr5 reads the catalog back as definitions.
TEST(Tofr5, CharacterFormats) {
  const std::string vif = kHead + vifX(0xE0, "Emphasis") + vifByte(0x10, 1) + vifByte(0xB0, 1) + vifByte(0xD3, 1) +
                          vifX(0xE0, std::string(1, '\0')) + vifX(0xE0, "Unused") +
                          vifRecord(0x12, twoBytes(2400)) + vifX(0xE0, std::string(1, '\0')) + "Plain " +
                          vifX(0xE1, "Emphasis") + "stressed" + vifX(0xE1, std::string(1, '\0')) +
                          vifByte(0x10, 0) + vifByte(0xB0, 0) + vifByte(0xD3, 0) + " after\r" +
                          vifX(0xE1, "Missing") + "unknown" + vifX(0xE1, std::string(1, '\0')) + "\r";
  Written w = toMif(vif);
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  const size_t cat = w.mif.find("<FontCatalog"), end = w.mif.find("<VariableFormats");
  ASSERT_LT(w.mif.find("<PgfCatalog"), cat);
  ASSERT_LT(cat, end);
  const std::string catalog = w.mif.substr(cat, end - cat);
  EXPECT_EQ(catalog, "<FontCatalog \n <Font \n  <FTag  `Emphasis'>\n  <FWeight  `Regular'>\n  <FAngle  `Italic'>\n"
                     "  <FUnderlining  FSingle>\n  <FChangeBar  Yes>\n >\n>  #End of FontCatalog\n\n");
  const std::string body = w.mif.substr(w.mif.find("<TFTag  `A'>"));
  EXPECT_TRUE(holdsInOrder(body, {"   <String  `Plain '>", "    <FTag  `Emphasis'>",
                                  "   <String  `stressed'>", "    <FTag  `'>", "    <FAngle  `Regular'>",
                                  "    <FUnderlining  FNoUnderlining>", "    <FChangeBar  No>",
                                  "   <String  ` after'>", "   <String  `unknown'>"}))
      << body;
  // The format's own fields are not stated again in the run.
  const std::string run = body.substr(body.find("`Emphasis'"), body.find("`stressed'") - body.find("`Emphasis'"));
  EXPECT_EQ(run.find("FAngle"), std::string::npos) << run;
  EXPECT_EQ(body.find("Missing"), std::string::npos);

  KitChain c({"fromvif", "tofr5", "fromfr5", "tocode"});
  writeFile(c.d.file("in.vif"), vif);
  EXPECT_TRUE(holdsInOrder(throughFromfr5(c), {"{CFMTDEF  = \"Emphasis\"}", "{CFMTDEF  = #0}",
                                               "{CFMTCALL = \"Emphasis\"}", "stressed"}));
}

// A stream with one footnote: its reference in the text, its contents after it.
std::string footnoteStream() {
  return kHead + vifByte(0xD6, 0) + "Text" + vifRecord(0x90, std::string("\x01\x00", 2)) + vifByte(0x91, 1) +
         vifByte(0xD6, 0) + "The note.\r" + vifByte(0x91, 0) + " goes on.\r";
}

// The first reference gets number 10000 in the text and in the notes flow, which
// comes before the main flow and holds the contents read again.
TEST(Tofr5, FootnotesGoToTheNotesFlow) {
  Written w = toMif(footnoteStream());
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  EXPECT_TRUE(holdsInOrder(w.mif, {"<TextFlow", " <Notes", "  <FNote", "   <ID  10000>", "     <String  `The note.'>",
                                   ">  #End of TextFlow", " <TFTag  `A'>", "   <String  `Text'>", "   <FNote  10000>",
                                   "   <String  ` goes on.'>"}));
}

// The store keeps 200 footnotes; the contents of later ones stay in the text,
// and the text after them is kept.
TEST(Tofr5, FootnotesBeyondTheStoreStayInTheText) {
  std::string vif = kHead;
  for (int i = 1; i <= 201; i++)
    vif.append(1, 'T')
        .append(vifRecord(0x90, std::string("\x01\x00", 2)) + vifByte(0x91, 1))
        .append(1, 'N')
        .append(std::to_string(i))
        .append(vifByte(0x91, 0) + " after\r");
  Written w = toMif(vif);
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  EXPECT_TRUE(holdsInOrder(w.mif, {"   <ID  10199>", "     <String  `N200'>", " <TFTag  `A'>",
                                   "   <FNote  10199>", "   <FNote  10200>", "   <String  `N201 after'>"}));
  EXPECT_EQ(w.mif.find("<ID  10200>"), std::string::npos);
}

// Lines with runs of blanks taken as one (the writers align note labels with
// blanks of their own).
std::vector<std::string> squeezed(const std::string& text) {
  std::vector<std::string> out;
  for (std::string l : textLines(text)) {
    std::string t;
    for (char ch : l)
      if (!(ch == ' ' && !t.empty() && t.back() == ' ')) t += ch;
    out.push_back(t);
  }
  return out;
}

// The words of a tocode listing, records left out.
std::string listedWords(const std::string& listing) {
  std::string out;
  for (const std::string& l : textLines(listing))
    if (l[0] != '{') out += l + " ";
  return out;
}

// The Interleaf report of the kit's tests into MIF and back through fromfr5:
// tocode lists the same words.
TEST(Tofr5, InterleafRoundTripKeepsTheWords) {
  KitChain c({"fromil5", "tofr5", "fromfr5", "tocode"});
  std::filesystem::copy_file(std::string(KV_TEST_DATA) + "/../../../interleaf/tests/data/report.doc",
                             c.d.file("report.doc"));
  auto drive = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"-p", c.mods});
    KitRun r = runKit("convdriver", args, c.d.path);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  };
  drive({"-im", "fromil5", "-om", "tocode", "-o", "src.txt", "report.doc"});
  drive({"-im", "fromil5", "-om", "tofr5", "-ov", "553", "-o", "doc.mif", "report.doc"});
  drive({"-im", "fromfr5", "-om", "tocode", "-o", "back.txt", "doc.mif"});
  EXPECT_EQ(mifFault(readFile(c.d.file("doc.mif"))), "");
  std::string src = listedWords(readFile(c.d.file("src.txt")));
  EXPECT_NE(src.find("Quarterly report"), std::string::npos);
  EXPECT_EQ(listedWords(readFile(c.d.file("back.txt"))), src);
}

// Dedir documents of the kit's reader tests through fromkv4 into MIF, back by
// fromfr5 into Dedir: the suite's plain text is the same, runs of tabs and
// blanks taken as one; the tabs' stops reach the paragraphs.
TEST(Tofr5, DedirRoundTripReadsBack) {
  const std::string data = std::string(KV_TEST_DATA) + "/../../../rivad/tests/data/";
  for (const char* doc : {"charfmt", "fonts", "footnote", "paras", "styles", "tabs", "unicode"}) {
    KitChain c({"fromkv4", "tofr5", "fromfr5", "tokv4"});
    std::filesystem::copy_file(data + doc + ".kw", c.d.file("src.kw"));
    KitRun m = runKit("convdriver", {"-p", c.mods, "-im", "fromkv4", "-om", "tofr5", "-ov", "553", "-o", "doc.mif",
                                     "src.kw"},
                      c.d.path);
    ASSERT_EQ(m.status, 0) << doc << m.out << m.err;
    std::string mif = readFile(c.d.file("doc.mif"));
    EXPECT_EQ(mifFault(mif), "") << doc;
    if (std::string(doc) == "tabs") {
      EXPECT_TRUE(holdsInOrder(mif, {"   <PgfNumTabs  8>", "    <TSX  0.5\">", "    <TSType  Left>", "    <TSX  4\">",
                                     "    <TSType  Right>", "   <Char  Tab>"}));
    }
    KitRun b = runKit("convdriver", {"-p", c.mods, "-im", "fromfr5", "-om", "tokv4", "-o", "back.kw", "doc.mif"},
                      c.d.path);
    ASSERT_EQ(b.status, 0) << doc << b.out << b.err;
    for (const char* kw : {"src", "back"}) {
      KitRun t = runProgram(binDir() + "/plaindoc", {"-o", "-p", std::string(kw) + ".kw", std::string(kw) + ".txt"},
                            c.d.path);
      ASSERT_EQ(t.status, 0) << doc << t.err;
    }
    auto flat = [](std::string t) {
      for (char& ch : t)
        if (ch == '\t') ch = ' ';
      return squeezed(t);
    };
    std::string back = readFile(c.d.file("back.txt"));
    // The euro sign, which the source's listing shows as "?", comes back as the
    // letters MIF writes for it.
    for (size_t at; (at = back.find("EUR")) != std::string::npos;) back.replace(at, 3, "?");
    EXPECT_EQ(flat(back), flat(readFile(c.d.file("src.txt")))) << doc;
  }
}

// WordPerfect 6 documents that towp6 writes from the kit's fixtures, read by
// fromwp6 into MIF, back by fromfr5 into WordPerfect 5: libwpd lists the same
// paragraphs as it lists of the source.
TEST(Tofr5, WordPerfectRoundTripReadsBackWithLibwpd) {
  if (!onSystemPath("wpd2text")) GTEST_SKIP() << "readers missing: scripts/install-deps";
  for (const char* fixture : {"examples.vif", "forms.vif", "footnote"}) {
    KitChain c({"fromvif", "towp6", "fromwp6", "tofr5", "fromfr5", "towp5"});
    if (std::string(fixture) == "footnote")
      writeFile(c.d.file("in.vif"), footnoteStream());
    else
      std::filesystem::copy_file(kitStream(fixture), c.d.file("in.vif"));
    KitRun w6 = runKit("convdriver",
                       {"-p", c.mods, "-im", "fromvif", "-om", "towp6", "-ov", "70", "-o", "src.wpd", "in.vif"},
                       c.d.path);
    ASSERT_EQ(w6.status, 0) << fixture << w6.out << w6.err;
    KitRun m = runKit("convdriver", {"-p", c.mods, "-im", "fromwp6", "-om", "tofr5", "-ov", "553", "-o", "doc.mif",
                                     "src.wpd"},
                      c.d.path);
    ASSERT_EQ(m.status, 0) << fixture << m.out << m.err;
    EXPECT_EQ(mifFault(readFile(c.d.file("doc.mif"))), "") << fixture;
    KitRun w5 = runKit("convdriver",
                       {"-p", c.mods, "-im", "fromfr5", "-om", "towp5", "-ov", "51", "-o", "back.wp", "doc.mif"},
                       c.d.path);
    ASSERT_EQ(w5.status, 0) << fixture << w5.out << w5.err;
    KitRun src = runProgram("/usr/bin/wpd2text", {"src.wpd"}, c.d.path);
    KitRun back = runProgram("/usr/bin/wpd2text", {"back.wp"}, c.d.path);
    ASSERT_EQ(src.status, 0) << src.err;
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(squeezed(back.out), squeezed(src.out)) << fixture;
  }
}

// The stream's margins: the body page takes half an inch, the rest goes into
// the indents (the right one with the stream's right indent); a margin given
// after the first paragraph is measured from the page's, and never outward.
TEST(Tofr5, MarginRecordsGoIntoIndents) {
  const std::string vif = kHead + vifRecord(0x64, twoBytes(1500)) + vifRecord(0x65, twoBytes(7000)) +
                          vifRecord(0x40, twoBytes(0)) + vifRecord(0x41, twoBytes(250)) + "Wide\r" +
                          vifRecord(0x64, twoBytes(2000)) + vifRecord(0x40, twoBytes(500)) + "Narrow\r" +
                          vifRecord(0x64, twoBytes(100)) + vifRecord(0x40, twoBytes(0)) + "Back\r";
  const std::string mif = checkedMif(vif);
  EXPECT_NE(mif.find("<DMargins  0.5\" 1\" 0.5\" 0.5\">"), std::string::npos);
  const std::string body = mif.substr(mif.find("<TFTag  `A'>"));
  EXPECT_TRUE(piecesInOrder(body, {"<PgfLIndent  1\">", "<PgfRIndent  1.25\">", "`Wide'", "<PgfLIndent  2\">",
                                   "`Narrow'", "<PgfRIndent  1.25\">", "`Back'"}))
      << body;
  // Back at the format's indent of 0.
  const std::string last = body.substr(body.find("`Narrow'"));
  EXPECT_EQ(last.find("PgfLIndent"), std::string::npos) << last;
}

// Before a page reference the words "see page", "on page" and the like keep
// what comes before "page": the reference shows the page itself. Other text
// keeps its words.
TEST(Tofr5, PageReferenceDropsItsWord) {
  auto ref = [](const std::string& shown) {
    return vifString(0x49, "Intro") + vifByte(0x49, 2) + vifByte(0x49, 13) + vifByte(0x4A, 1) + shown +
           vifByte(0x4A, 0) + vifByte(0x49, 0);
  };
  const std::string vif = kHead + "Details see page " + ref("page 4") + ".\r" + "More on page " + ref("page 9") +
                          "\r" + "A page on page one\r";
  const std::string body = bodyStrings(checkedMif(vif));
  EXPECT_EQ(body, "Details see page 4.More on page 9A page on page one") << body;
}

// An alignment to the right margin after a leader character: the paragraph
// gets a right stop at the text's right edge with that leader, no stop
// between it and the one before, and the text a tab there; the next paragraph
// has its own stops again.
TEST(Tofr5, RightMarginAlignmentWithLeader) {
  const std::string vif = kHead + vifByte(0x78, 1) + vifRecord(0x70, twoBytes(1000)) + vifRecord(0x70, twoBytes(3000)) +
                          vifByte(0x78, 0) + "Chapter" + vifByte(0x4E, '.') + vifByte(0x4F, 7) + "12\r" + "Plain\r";
  const std::string mif = checkedMif(vif);
  const std::string body = mif.substr(mif.find("<TFTag  `A'>"));
  const std::string first = body.substr(0, body.find("`12'") + 5);
  EXPECT_TRUE(piecesInOrder(first, {"<PgfNumTabs  1>", "<TSX  6.5\">", "<TSType  Right>", "<TSLeaderStr  `.'>",
                                    "`Chapter'", "<Char  Tab>", "`12'"}))
      << first;
  EXPECT_EQ(first.find("<TSX  1\">"), std::string::npos);
  EXPECT_NE(body.substr(body.find("`Chapter'")).find("<PgfNumTabs  2>"), std::string::npos);
}

// What the look-ahead finds further on in a paragraph, a leader's alignment to
// the right margin and a page reference, is found as well where the paragraph
// crosses the end of a block the writer reads: the paragraph is written the
// same wherever the edge falls.
TEST(Tofr5, ParagraphsAcrossTheSourceBlocksEdgesWriteAlike) {
  const std::string ref = vifString(0x49, "Intro") + vifByte(0x49, 2) + vifByte(0x49, 13) + vifByte(0x4A, 1) + "page 4" +
                          vifByte(0x4A, 0) + vifByte(0x49, 0);
  const std::string para = "Chapter" + vifByte(0x4E, '.') + vifByte(0x4F, 7) + "12 and more, see page " + ref + ".\r";
  // The MIF of the paragraph whose text begins with "Chapter".
  auto written = [&para](size_t before) {
    std::string vif = kHead;
    while (vif.size() + 200 < before) vif += std::string(150, 'w') + " plain\r";
    vif += std::string(before > vif.size() ? before - vif.size() : 0, 'v') + "\r" + para + "Plain\r";
    // Straight into the writer: the paragraph lies where it was put.
    ScratchDir d;
    writeFile(d.file("in.vif"), vif);
    EXPECT_EQ(runKit("tofr5", {"in.vif", "out.mif", "0", "553"}, d.path).status, 0);
    const std::string mif = readFile(d.file("out.mif"));
    EXPECT_EQ(mifFault(mif), "");
    const size_t text = mif.find("`Chapter'"), start = mif.rfind("<Para ", text);
    return text == std::string::npos ? std::string("(none)") : mif.substr(start, mif.find("<Para ", text) - start);
  };
  const std::string alone = written(1000);
  EXPECT_NE(alone.find("<TSLeaderStr  `.'>"), std::string::npos) << alone;
  EXPECT_EQ(alone.find("see page"), std::string::npos) << alone;
  // The refill comes up to a kilobyte before the block's end (its wrap
  // reserve): the paragraph starts at every twentieth byte before it.
  for (size_t edge : {size_t(kVdBufSize), size_t(kVdInBlockMost)})
    for (long d = -1100; d <= 0; d += 20) EXPECT_EQ(written(size_t(long(edge) + d)), alone) << edge << " " << d;
}

// The tables are written at the end from the bytes the first pass kept of them
// or, where it kept none (a table longer than the copies take, one crossing a
// block's edge, a stream cut inside one), read back from the source: each
// table is written as the first one is but for its own number and text,
// wherever it lies and however many tables were kept before it.
TEST(Tofr5, TablesWriteAlikeFromTheirCopiesOrTheSource) {
  constexpr int kTables = 120;
  auto number = [](int i) {
    char s[8];
    snprintf(s, sizeof s, "%03d", i);
    return std::string(s);
  };
  auto cell = [](const std::string& text) { return vifByte(0x8C, 1) + text + "\r" + vifByte(0x8C, 0); };
  auto table = [&](int i, const std::string& long_text) {
    const std::string t = "t" + number(i);
    return vifString(0x89, "Grid") + vifRecord(0x8B, twoBytes(1)) + vifRecord(0x86, twoBytes(2000)) +
           vifRecord(0x8B, twoBytes(0)) + vifByte(0x8A, 1) + cell(t + "c0") + cell(t + "c1") + vifByte(0x8A, 0) +
           vifByte(0x8A, 1) + cell(long_text + t) + vifByte(0x8A, 0) + vifByte(0x89, 0);
  };
  const std::string tail = table(kTables, std::string(1400, 'x'));
  std::string vif = kHead;
  // The first block's refill comes a kilobyte (its wrap reserve) before its end.
  const size_t firstRefill = size_t(kVdInBlockMost) - 1 - 1024;
  for (int i = 0; i < kTables; i++) {
    if (i == 40) vif += std::string(firstRefill - 1200 - vif.size(), 'p') + "\r";
    vif += std::string(size_t(i * 337 % 1500), 'w') + " before\r";
    vif += table(i, i == 60 ? std::string(20000, 'y') : std::string(1400, 'x'));
  }
  vif += "After\r";
  // Tbl statement i of a MIF.
  auto tbl = [](const std::string& mif, int i) {
    const size_t id = mif.find("<TblID  " + std::to_string(4000 + i) + ">");
    if (id == std::string::npos) return std::string("(none)");
    const size_t start = mif.rfind("<Tbl ", id), next = mif.find("<Tbl ", id);
    // Up to the next table or the end of them all (the list's own closing).
    std::string s = mif.substr(start, (next == std::string::npos ? mif.rfind(">", mif.find("#End of Tbls", id)) : next) - start);
    return s.substr(0, s.find_last_not_of(" \n") + 1);
  };
  auto expectAlike = [&](const std::string& mif, int tables) {
    const std::string first = tbl(mif, 0);
    ASSERT_NE(first.find("`t000c1'"), std::string::npos) << first;
    for (int i = 1; i < tables; i++) {
      if (i == 60) continue;
      std::string want = first;
      for (auto [from, to] : std::initializer_list<std::pair<std::string, std::string>>{
               {"<TblID  4000>", "<TblID  " + std::to_string(4000 + i) + ">"},
               {"`Grid0'", "`Grid" + std::to_string(i) + "'"},
               {"t000", "t" + number(i)}})
        for (size_t at = 0; (at = want.find(from, at)) != std::string::npos; at += to.size()) want.replace(at, from.size(), to);
      ASSERT_EQ(tbl(mif, i), want) << i;
    }
    const std::string big = tbl(mif, 60);
    EXPECT_EQ(std::count(big.begin(), big.end(), 'y') - std::count(first.begin(), first.end(), 'y'), 20000);
    EXPECT_TRUE(piecesInOrder(big, {"`t060c0'", "`t060c1'", "t060'"})) << big.substr(0, 2000);
  };
  ScratchDir d;
  writeFile(d.file("in.vif"), vif);
  KitRun r = runKit("tofr5", {"in.vif", "out.mif", "0", "553"}, d.path);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string mif = readFile(d.file("out.mif"));
  EXPECT_EQ(mifFault(mif), "");
  expectAlike(mif, kTables);
  // Cut inside a last table: the tables before it are written as ever.
  writeFile(d.file("in.vif"), vif + tail.substr(0, tail.size() / 2));
  r = runKit("tofr5", {"in.vif", "out.mif", "0", "553"}, d.path);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string cut = readFile(d.file("out.mif"));
  expectAlike(cut, kTables);
  // The cut table keeps what the stream still holds of it: its first row whole.
  EXPECT_TRUE(piecesInOrder(tbl(cut, kTables), {"`t120c0'", "`t120c1'"})) << tbl(cut, kTables);
}

// ---- Anchored frames ----------------------------------------------------------------------

std::string le32(int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; i++) s[size_t(i)] = char(uint32_t(v) >> (8 * i));
  return s;
}
std::string xyRec(int code, int32_t x, int32_t y) { return vifRecord(code, le32(x) + le32(y)); }
std::string grPoint(int32_t x, int32_t y) { return xyRec(0x56, x, y); }

// A graphic object: its records before the points, its points, what follows them.
std::string grObject(const std::string& head, const std::vector<std::pair<int, int>>& points,
                     const std::string& tail = "") {
  std::string o = vifByte(0x52, 1) + vifByte(0x54, 17) + head;
  for (auto [x, y] : points) o += grPoint(x, y);
  return o + tail + vifByte(0x52, 0);
}
// A frame at (1000, 1000) of 3" by 2" anchored in line, holding the objects in
// its outer group; extra goes before the group.
std::string grFrame(const std::string& objects, const std::string& extra = "", int32_t high = 2000) {
  return vifByte(0x50, 1) + grPoint(1000, 1000) + xyRec(0x57, 3000, high) + vifX(0x57, std::string(1, '\1')) + extra +
         vifByte(0x51, 1) + objects + vifByte(0x51, 0) + vifByte(0x50, 0);
}

// The objects of fromfr5's stream: for each GROBJECT its GRCLOSED value (-1 when
// none) and its number of points.
std::vector<std::pair<int, int>> listedObjects(const std::string& listing) {
  std::vector<std::pair<int, int>> out;
  bool in = false;
  for (const std::string& l : textLines(listing)) {
    if (l.rfind("{GROBJECT = #1}", 0) == 0) out.push_back({-1, 0}), in = true;
    else if (l.rfind("{GROBJECT = #0}", 0) == 0) in = false;
    else if (in && l.rfind("{GRCLOSED = #", 0) == 0) out.back().first = std::stoi(l.substr(13));
    else if (in && l.rfind("{GRPOINT", 0) == 0) out.back().second++;
  }
  return out;
}

// The objects of a frame through tofr5 and back through fromfr5: an axis
// rectangle of five points, a polyline, a rotated ellipse (a polygon of four
// quarters of 31 points, closed), a group of two lines, a spline through three
// points (two spans, each its own smoothed polyline) and a text line come back
// with their kinds and point counts; the text names the frame, which comes
// before the pages.
TEST(Tofr5Frames, ObjectsRoundTripWithKindsAndPointCounts) {
  const std::string curved = vifByte(0x5C, 2);
  const std::string objects =
      grObject(vifByte(0x5D, 1), {{100, 100}, {900, 100}, {900, 900}, {100, 900}, {100, 100}}) +
      grObject(vifByte(0x5D, 0), {{100, 100}, {500, 500}, {900, 100}}) +
      grObject(curved + vifByte(0x5D, 1), {{1000, 500}, {1500, 200}, {1500, 800}}) + vifByte(0x51, 1) +
      grObject(vifByte(0x5D, 0), {{0, 0}, {10, 10}}) + grObject(vifByte(0x5D, 0), {{20, 20}, {30, 30}}) +
      vifByte(0x51, 0) + grObject(curved, {{100, 1500}, {600, 1800}, {1100, 1500}}, vifByte(0x5D, 0)) +
      vifByte(0x53, 1) + grPoint(200, 1900) + vifByte(0x53, 2) + "Label" + vifByte(0x53, 0);
  KitChain c({"fromvif", "tofr5", "fromfr5", "tocode"});
  writeFile(c.d.file("in.vif"), kHead + "Before " + grFrame(objects) + " after\r");
  const std::string back = throughFromfr5(c);
  const std::string mif = readFile(c.d.file("doc.mif"));
  EXPECT_TRUE(piecesInOrder(mif, {"<AFrames", "<Frame", "<ID  1000>", "<FrameType  Inline>", "<Rectangle",
                                  "<ShapeRect  0.1\" 0.2\" 0.8\" 0.8\">", "<PolyLine", "<NumPoints  3>", "<Polygon",
                                  "<NumPoints  125>", "<GroupID  3000>", "<GroupID  3000>", "<Group", "<ID  3000>",
                                  "<Smoothed  Yes>", "<Smoothed  Yes>", "<TextLine", "<String  `Label'>",
                                  "#End of AFrames", "<Page", "`Before '", "<AFrame  1000>", "` after'"}))
      << mif;
  const std::vector<std::pair<int, int>> want = {{1, 5}, {0, 3}, {1, 125}, {0, 2}, {0, 2}, {0, 4}, {0, 4}};
  EXPECT_EQ(listedObjects(back), want) << back;
  EXPECT_TRUE(piecesInOrder(back, {"Before", "{FRAMETYP = #1}", "{CALLOUT  = #2}", "Label", "{FRAMETYP = #0}",
                                   "after"}));
}

// Byte-exact cases of frames and objects, each a frame of its own.
TEST(Tofr5Frames, FrameAndObjectCases) {
  const std::string line = grObject(vifByte(0x5D, 0), {{100, 100}, {900, 900}});
  std::string many;
  for (int i = 0; i < 600; i++) many += grPoint(i * 10, (i % 2) * 100);
  const std::string red = vifRecord(0x19, le32(int32_t(0x81000000u | 0xFF)));  // fill
  const std::string blue = vifRecord(0x19, le32(int32_t(0x82000000u | 0xFF0000u)));  // line
  const struct {
    const char* name;
    std::string body;
    std::vector<std::string> pieces;
    std::vector<std::string> absent;
  } cases[] = {
      {"no frame", "text\r", {"<AFrames >  #End of AFrames"}, {"<Frame "}},
      {"ids in order from 1000", grFrame(line) + grFrame(line), {"<ID  1000>", "<ID  1001>", "<AFrame  1000>", "<AFrame  1001>"}, {}},
      {"150 high is 0.225 with the offset", grFrame(line, "", 150), {" 0.225\">\n  <FrameType"}, {}},
      {"500 points kept", grFrame(vifByte(0x52, 1) + many + vifByte(0x52, 0)), {"<NumPoints  500>"}, {}},
      {"no points, no object", grFrame(vifByte(0x52, 1) + vifByte(0x52, 0) + line), {"<PolyLine"}, {"<NumPoints  0>"}},
      {"one member, no group", grFrame(vifByte(0x51, 1) + line + vifByte(0x51, 0)), {"<PolyLine"}, {"<Group ", "GroupID"}},
      {"nested groups name the outer",
       grFrame(vifByte(0x51, 1) + vifByte(0x51, 1) + line + line + vifByte(0x51, 0) + vifByte(0x51, 1) + line + line +
               vifByte(0x51, 0) + line + vifByte(0x51, 0)),
       {"<GroupID  3001>", "<GroupID  3002>", "<GroupID  3000>", "<ID  3002>", "<GroupID  3000>", "<ID  3001>",
        "<GroupID  3000>", "<ID  3000>"},
       {}},
      {"arc 0 to 90", grFrame(grObject(vifByte(0x5C, 2) + vifByte(0x5D, 3) + xyRec(0x58, 0, 90), {{500, 500}}, xyRec(0x57, 200, 200))),
       {"<Arc", "<ArcTheta  0>", "<ArcDTheta  90>"}, {}},
      {"arc 270 to 90", grFrame(grObject(vifByte(0x5C, 2) + vifByte(0x5D, 3) + xyRec(0x58, 270, 90), {{500, 500}}, xyRec(0x57, 200, 200))),
       {"<ArcTheta  0>", "<ArcDTheta  180>"}, {}},
      {"pen width 0", grFrame(grObject(vifRecord(0x5A, twoBytes(0)) + vifByte(0x5D, 0), {{0, 0}, {100, 100}})),
       {"<Pen  15>", "<PenWidth  1 pt>"}, {}},
      {"a polygon group joins its sides",
       grFrame(vifByte(0x51, 2) + grObject(vifByte(0x5D, 1), {{0, 0}, {500, 0}}) +
               grObject(vifByte(0x5D, 1), {{500, 0}, {500, 500}}) + grObject(vifByte(0x5D, 1), {{500, 500}, {0, 0}}) +
               vifByte(0x51, 0)),
       {"<Polygon", "<NumPoints  4>"}, {"<PolyLine", "<Ellipse"}},
      {"an ellipse in a polygon group makes it a group of separate objects",
       grFrame(vifByte(0x51, 2) + grObject(vifByte(0x5D, 1), {{0, 0}, {500, 0}, {500, 500}}) +
               grObject(vifByte(0x5C, 2) + vifByte(0x5D, 1), {{0, 0}, {500, 0}, {0, 500}}) + vifByte(0x51, 0)),
       {"<Polygon", "<GroupID  3000>", "<Ellipse", "<GroupID  3000>", "<Group", "<ID  3000>"}, {}},
      {"two points closed are a polyline", grFrame(grObject(vifByte(0x5D, 1), {{0, 0}, {100, 100}})), {"<PolyLine", "<NumPoints  2>"}, {"<Polygon"}},
      {"square with its start repeated is a polygon",
       grFrame(grObject(vifByte(0x5D, 1), {{100, 100}, {100, 900}, {100, 100}, {900, 100}, {100, 100}})), {"<Polygon"}, {"<Rectangle"}},
      {"a fill and a line of other colours drawn twice",
       vifX(0x00, le32(1)) + grFrame(grObject(red + blue + vifByte(0x55, 17) + vifByte(0x5C, 2) + vifByte(0x5D, 1),
                                              {{100, 100}, {900, 100}, {100, 900}})),
       {"<Ellipse", "<Fill  0>", "<ObColor  `color008'>", "<Ellipse", "<Fill  15>", "<ObColor  `color009'>"}, {}},
  };
  for (const auto& c : cases) {
    Written w = toMif(kHead + c.body + "\r");
    ASSERT_EQ(w.status, 0) << c.name << w.err;
    EXPECT_EQ(mifFault(w.mif), "") << c.name;
    const size_t from = w.mif.find("<AFrames"), to = w.mif.find("#End of AFrames");
    const std::string frames = w.mif.substr(from, to - from + 15) + w.mif.substr(w.mif.find("<TFTag  `A'>"));
    EXPECT_TRUE(piecesInOrder(frames, c.pieces)) << c.name << "\n" << frames;
    for (const std::string& a : c.absent) EXPECT_EQ(frames.find(a), std::string::npos) << c.name << " " << a;
  }
}

// Frames of tables and headers take their IDs where the table or header
// stands in the text, before frames met later; a header read for both sides
// anchors its frame once.
TEST(Tofr5Frames, TableAndHeaderFramesNumberedWhereTheyStand) {
  const std::string f = grFrame(grObject(vifByte(0x5D, 0), {{0, 0}, {100, 100}}));
  const std::string cell = vifByte(0x8C, 1) + "in cell " + f + "\r" + vifByte(0x8C, 0);
  const std::string table = vifByte(0x89, 1) + vifByte(0x8B, 1) + vifRecord(0x86, twoBytes(2000)) + vifByte(0x8B, 0) +
                            vifByte(0x8A, 1) + cell + vifByte(0x8A, 0) + vifByte(0x89, 0);
  Written w = toMif(kHead + vifByte(0xA1, 1) + "Head " + f + "\r" + vifByte(0xA1, 0) + "Body " + f + "\r" + table +
                    "After " + f + "\r");
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  EXPECT_EQ(w.err.find("left out"), std::string::npos) << w.err;
  EXPECT_TRUE(piecesInOrder(w.mif, {"<ID  1000>", "<ID  1001>", "<ID  1002>", "<ID  1003>", "#End of AFrames",
                                    "<Tbls", "`in cell '", "<AFrame  1002>", "<Page", "`Body '", "<AFrame  1001>",
                                    "`After '", "<AFrame  1003>", "`Head '", "<AFrame  1000>", "`Head '"}))
      << w.mif;
  EXPECT_EQ(countOf(w.mif, "<AFrame  1000>"), 1u);
}

// A paragraph format defined inside a frame serves the text after it.
TEST(Tofr5Frames, DefinitionsInFramesServeTheDocument) {
  const std::string def = vifString(0xE0, "Boxed") + vifByte(0x4F, 2) + vifByte(0xE0, 0);
  Written w = toMif(kHead + "A" + grFrame(def + grObject(vifByte(0x5D, 0), {{0, 0}, {100, 100}})) + "\r" +
                    vifString(0xE1, "Boxed") + "Centred\r");
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  EXPECT_TRUE(piecesInOrder(w.mif, {"<PgfCatalog", "<PgfTag  `Boxed'>", "<PgfAlignment  Center>", "#End of PgfCatalog",
                                    "<AFrame  1000>", "<PgfTag  `Boxed'>", "`Centred'"}))
      << w.mif;
}

// A picture frame: the raster's corners as its object.
std::string pictureFrame(int kind, const std::string& path) {
  return grFrame(vifByte(0x52, 1) + grPoint(100, 100) + grPoint(1400, 100) + grPoint(100, 800) + vifByte(0x52, 0),
                 vifByte(0x5E, kind) + vifString(0x5F, path));
}

// Text boxes in frames: a text rectangle of the box's size, its text in a flow
// of its own; a box of two columns is two rectangles, the first naming the
// second; one without height or text is 167 thousandths high, written with
// 75 and 5 more.
TEST(Tofr5Frames, TextRectanglesInFrames) {
  auto box = [](const std::string& page, const std::string& text) {
    return grFrame(vifByte(0x53, 3) + grPoint(100, 100) + page + vifByte(0x53, 2) + text + vifByte(0x53, 0));
  };
  Written w = toMif(kHead + "A" + box(xyRec(0x57, 2000, 0) + vifByte(0x69, 2) + vifRecord(0x68, twoBytes(200)),
                                      "Boxed text\rsecond line") +
                    "B" + box(xyRec(0x57, 1500, 0), "") + "\r");
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  EXPECT_TRUE(piecesInOrder(w.mif, {"<TextRect", "<ID  2000>", "<ShapeRect  0.1\" 0.2\" 0.9\"", "<TRNext  2001>",
                                    "<TextRect", "<ID  2001>", "<ShapeRect  1.2\" 0.2\" 0.9\"", "<TextRect",
                                    "<ID  2002>", "<ShapeRect  0.1\" 0.2\" 1.5\" 0.247\">", "#End of AFrames"}))
      << w.mif;
  const std::string flows = w.mif.substr(w.mif.find("#End of AFrames"));
  EXPECT_TRUE(piecesInOrder(flows, {"<TextFlow", "<TFTag  `A'>", "`A'", "<AFrame  1000>", "`B'", "<AFrame  1001>",
                                    "<TextFlow", "<TextRectID  2000>", "`Boxed text'", "`second line'", "<TextFlow",
                                    "<TextRectID  2002>"}))
      << flows;
  EXPECT_EQ(countOf(flows, "<TextRectID  2001>"), 0u);  // the second column continues the first's flow
}

// A frame with text in a header comes back through fromfr5 in the header:
// the header of every page names a frame of its own in the left and the
// right pages' flows (a frame is anchored once, and the right pages' flow had
// none), and the reader finds the flow of a header frame's text rectangle
// among the body's flows, where it looked among the master pages' and left
// the frame empty (test5.wp's equation in its header of even pages).
TEST(Tofr5Frames, FramesWithTextInHeadersComeBack) {
  const std::string box =
      grFrame(vifByte(0x53, 3) + grPoint(100, 100) + xyRec(0x57, 2000, 0) + vifByte(0x53, 2) + "c^2 = a^2" +
              vifByte(0x53, 0));
  for (int kind : {1, 3}) {
    SCOPED_TRACE(kind);
    KitChain c({"fromvif", "tofr5", "fromfr5", "tocode"});
    writeFile(c.d.file("in.vif"), kHead + vifByte(0xA1, kind) + "Head " + box + "\r" + vifByte(0xA1, 0) + "Body\r");
    const std::string back = throughFromfr5(c);
    const std::string mif = readFile(c.d.file("doc.mif"));
    EXPECT_EQ(countOf(mif, "<AFrame  "), kind == 1 ? 2u : 1u) << mif;
    EXPECT_TRUE(piecesInOrder(back, {"{HOFCONT  = #" + std::to_string(kind) + "}", "Head", "{CALLOUT  = #3}",
                                     "c^2 = a^2", "{HOFCONT  = #0}", "Body"}))
        << back;
  }
}

// Frames in a footnote and in a frame's text rectangle are written with the
// others and named where they stand: the note's in the notes flow, the
// rectangle's in the rectangle's flow; nothing is left out.
TEST(Tofr5Frames, FramesInNotesAndTextRectangles) {
  const std::string inner = grFrame(grObject(vifByte(0x5D, 0), {{0, 0}, {100, 100}}));
  const std::string note = vifRecord(0x90, std::string("\x01\x00", 2)) + vifByte(0x91, 1) + "Noted " + inner +
                           "\r" + vifByte(0x91, 0);
  const std::string box = grFrame(vifByte(0x53, 3) + grPoint(100, 100) + xyRec(0x57, 2000, 0) + vifByte(0x53, 2) +
                                  "Boxed " + inner + vifByte(0x53, 0));
  Written w = toMif(kHead + "Text" + note + " on " + box + "\r");
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(mifFault(w.mif), "");
  EXPECT_EQ(w.err.find("left out"), std::string::npos) << w.err;
  EXPECT_TRUE(piecesInOrder(w.mif, {"<AFrames", "<ID  1000>", "<ID  1001>", "<TextRect", "<ID  2000>", "<ID  1002>",
                                    "#End of AFrames", "<Notes", "`Noted '", "<AFrame  1000>", "<TFTag  `A'>",
                                    "`Text'", "<FNote", "` on '", "<AFrame  1001>", "<TextRectID  2000>", "`Boxed '",
                                    "<AFrame  1002>"}))
      << w.mif;
  for (const char* id : {"<AFrame  1000>", "<AFrame  1001>", "<AFrame  1002>"}) EXPECT_EQ(countOf(w.mif, id), 1u) << id;
}

// What the MIF cannot hold is said through the driver as well, by both writers.
TEST(Tofr5Frames, LossIsSaidThroughTheDriver) {
  const std::string vif = kHead + "Text " + vifByte(0x51, 1) + "lost" + vifByte(0x51, 0) + "\r";
  for (const char* writer : {"tofr5", "tofr"}) {
    Written w = toMif(vif, writer == std::string("tofr") ? "3" : "553", writer);
    ASSERT_EQ(w.status, 0) << writer << w.err;
    EXPECT_NE(w.err.find(std::string(writer) + ": 1 frame, table, header, footer or note group(s) left out"),
              std::string::npos)
        << writer << w.err;
  }
}

// A frame of the width and height anchored by kind (1 in line, 2 at its
// paragraph, 3 at the page) with a wrap mode (0 none), holding a line.
std::string anchoredFrame(int32_t wide, int32_t high, int anchor, int wrap, const std::string& extra = "") {
  std::string f = vifByte(0x50, 1) + grPoint(0, 0) + xyRec(0x57, wide, high) + extra;
  if (wrap) f += vifX(0x53, std::string(1, char(wrap)));
  f += vifX(0x57, std::string(1, char(anchor)));
  return f + vifByte(0x51, 1) + grObject(vifByte(0x5D, 0), {{0, 0}, {100, 100}}) + vifByte(0x51, 0) + vifByte(0x50, 0);
}

// In a page of two columns (3" each beside a 0.5" gap) a frame wider than a
// column goes below its line, or lets the text run into it, and is not
// cropped; one over all the columns, or in a page of one column, stays.
TEST(Tofr5Frames, FramesWiderThanAColumn) {
  const std::string cols = vifByte(0x69, 2) + vifRecord(0x68, twoBytes(500));
  const std::string crop = vifX(0x58, std::string(1, '\1'));
  const struct {
    const char* name;
    std::string head, frame;
    std::vector<std::string> pieces;
  } cases[] = {
      {"in line, over-wide", cols, anchoredFrame(4000, 1000, 1, 0, crop),
       {"<FrameType  Below>", "<AnchorAlign  Left>", "<Cropped  No>"}},
      {"in line, a column wide", cols, anchoredFrame(3000, 1000, 1, 0, crop), {"<FrameType  Inline>", "<Cropped  Yes>"}},
      {"in line, one column", "", anchoredFrame(4000, 1000, 1, 0, crop), {"<FrameType  Inline>", "<Cropped  Yes>"}},
      {"in line over the columns", cols + vifByte(0x69, 1), anchoredFrame(4000, 1000, 1, 0),
       {"<FrameType  Inline>"}},
      {"at the paragraph, wrap 3", cols, anchoredFrame(4000, 1000, 2, 3), {"<FrameType  Below>"}},
      {"at the paragraph", cols, anchoredFrame(4000, 1000, 2, 0), {"<FrameType  RunIntoParagraph>"}},
      {"at the page, centred", cols, anchoredFrame(4000, 1000, 3, 0, vifByte(0x4F, 2)),
       {"<FrameType  Below>", "<AnchorAlign  Left>"}},
      {"at the page, centred, one column", "", anchoredFrame(4000, 1000, 3, 0, vifByte(0x4F, 2)),
       {"<FrameType  Below>", "<AnchorAlign  Center>"}},
  };
  for (const auto& c : cases) {
    Written w = toMif(kHead + c.head + "Text " + c.frame + "\r");
    ASSERT_EQ(w.status, 0) << c.name << w.err;
    EXPECT_EQ(mifFault(w.mif), "") << c.name;
    const std::string frame = w.mif.substr(w.mif.find("<AFrames"));
    EXPECT_TRUE(piecesInOrder(frame, c.pieces)) << c.name << "\n" << frame.substr(0, 600);
    const bool two = !c.head.empty();
    EXPECT_NE(w.mif.find(two ? "<TRNumColumns  2>" : "<TRNumColumns  1>"), std::string::npos) << c.name;
    EXPECT_NE(w.mif.find(two ? "<TRColumnGap  0.5\">" : "<TRColumnGap  0.25\">"), std::string::npos) << c.name;
  }
}

// A header's height counts its frames: a frame's height less half a line, or,
// with text run around it, a line beside the frame; a frame whose height is to
// be computed counts an inch.
TEST(Tofr5Frames, HeaderHeightCountsItsFrames) {
  const struct {
    const char* name;
    std::string frame;
    const char* rect;
  } cases[] = {
      {"no wrap", anchoredFrame(3000, 1500, 3, 0), "<ShapeRect  0.4\" 0.15\" 7.7\" 1.608\">"},
      {"wrap", anchoredFrame(3000, 1500, 3, 2), "<ShapeRect  0.4\" 0.15\" 7.7\" 1.766\">"},
      {"wrap 3 is none", anchoredFrame(3000, 1500, 3, 3), "<ShapeRect  0.4\" 0.15\" 7.7\" 1.608\">"},
      {"height to compute", anchoredFrame(3000, 0, 3, 2, vifByte(0x5E, 7)), "<ShapeRect  0.4\" 0.15\" 7.7\" 1.266\">"},
      {"in line wraps nothing", anchoredFrame(3000, 1500, 1, 2), "<ShapeRect  0.4\" 0.15\" 7.7\" 1.608\">"},
  };
  for (const auto& c : cases) {
    Written w = toMif(kHead + vifByte(0xA1, 1) + "Head " + c.frame + "\r" + vifByte(0xA1, 0) + "Body\r");
    ASSERT_EQ(w.status, 0) << c.name << w.err;
    EXPECT_EQ(mifFault(w.mif), "") << c.name;
    EXPECT_NE(masterPage(w.mif, "Right").find(c.rect), std::string::npos) << c.name << "\n" << masterPage(w.mif, "Right");
  }
}

// The earlier generation's frames by version: rectangles as BRect before
// 4.00, the colour as Inverted before 2.00 and as Separation before 4.00, no
// dash patterns up to 3.00, pictures embedded from 2.00 on and before it
// BitMaps naming their files.
TEST(Tofr, FramesByVersion) {
  ScratchDir d;
  writeFile(d.file("a.ras"), std::string("\x59\xa6\x6a\x95", 4) + std::string(28, '\0'));
  const std::string vif =
      kHead + grFrame(grObject(vifByte(0x5D, 0), {{0, 0}, {500, 500}})) + pictureFrame(2, d.file("a.ras")) + "\r";
  const struct {
    const char* option;
    std::vector<std::string> pieces, absent;
  } cases[] = {
      {"1", {"<BRect", "<Inverted  No>", "<BitMap", "<BRect  0.1\" 0.2\" 1.3\" 0.7\">", "<BitMapFile  `" + d.file("a.ras") + "'>"},
       {"<ShapeRect", "<DashedPattern", "<Separation", "<ObColor", "<ImportObject"}},
      {"3", {"<BRect", "<Separation  0>", "<ImportObject", "=FrameImage"}, {"<ShapeRect", "<DashedPattern", "<ObColor"}},
      {"", {"<ShapeRect", "<DashedPattern", "<ObColor", "=FrameImage"}, {"<BRect", "<Separation"}},
  };
  for (const auto& c : cases) {
    Written w = toMif(vif, c.option, "tofr");
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(mifFault(w.mif), "") << c.option;
    const std::string frames = w.mif.substr(w.mif.find("<AFrames"));
    EXPECT_TRUE(piecesInOrder(frames, c.pieces)) << c.option << frames;
    for (const std::string& a : c.absent) EXPECT_EQ(frames.find(a), std::string::npos) << c.option << " " << a;
  }
  // A raster and an EPSI the chain made are moved beside the output under its
  // first seven characters and a running number; a file of that name stays.
  const std::string ras = readFile(d.file("a.ras"));
  writeFile(d.file("vdimage1.ras"), ras);
  writeFile(d.file("vdepsi2.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n");
  writeFile(d.file("longnam.001.rf"), "mine");
  writeFile(d.file("in.vif"), kHead + pictureFrame(2, d.file("vdimage1.ras")) + pictureFrame(9, d.file("vdepsi2.eps")) + "\r");
  KitRun r = runKit("tofr", {"in.vif", "longnamed.mif", "1", "1"}, d.path);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string mif = readFile(d.file("longnamed.mif"));
  EXPECT_TRUE(piecesInOrder(mif, {"<BitMapFile  `" + d.file("longnam.002.rf") + "'>",
                                  "<BitMapFile  `" + d.file("longnam.003.ps") + "'>"}))
      << mif;
  EXPECT_EQ(readFile(d.file("longnam.002.rf")), ras);
  EXPECT_EQ(readFile(d.file("longnam.001.rf")), "mine");
  EXPECT_FALSE(std::filesystem::exists(d.file("vdimage1.ras")));
}


// The bytes of an inset: its "&" lines after the "&%v" line, printable text as
// it is, "\x" switching hexadecimal pairs on and off, "\n" a line feed.
std::string insetBytes(const std::string& mif, const std::string& name) {
  const size_t from = mif.find("=" + name + "\n"), to = mif.find("=EndInset", from);
  if (from == std::string::npos || to == std::string::npos) return "";
  std::string out;
  bool hex = false;
  std::vector<std::string> lines = textLines(mif.substr(from, to - from));
  for (size_t i = 2; i < lines.size(); i++) {
    const std::string& l = lines[i];
    for (size_t j = 1; j < l.size();) {
      if (l.compare(j, 2, "\\x") == 0) hex = !hex, j += 2;
      else if (hex) out += char(std::stoi(l.substr(j, 2), nullptr, 16)), j += 2;
      else if (l.compare(j, 2, "\\n") == 0) out += '\n', j += 2;
      else if (l.compare(j, 2, "\\\\") == 0) out += '\\', j += 2;
      else out += l[j++];
    }
  }
  return out;
}

// Rasters netpbm makes, embedded with "i": the inset read back as a raster file
// gives rasttopnm the source's pixels, encoded or not.
TEST(Tofr5Frames, EmbeddedRastersArePixelEqual) {
  if (!haveTools()) GTEST_SKIP() << "netpbm missing: scripts/install-deps";
  ScratchDir d;
  for (const char* make : {"ppmpat -g2 13 7", "pgmramp -lr 31 5", "ppmpat -madras 40 9"}) {
    for (const char* mode : {"", " -standard"}) {
      writeFile(d.file("src.ras"), tool(std::string(make) + " | pnmtorast" + mode, d.path));
      ASSERT_FALSE(readFile(d.file("src.ras")).empty()) << make;
      writeFile(d.file("in.vif"), kHead + "Pic " + pictureFrame(2, d.file("src.ras")) + "\r");
      KitRun r = runKit("tofr5", {"in.vif", "out.mif", "1", "553i"}, d.path);
      ASSERT_EQ(r.status, 0) << r.err;
      const std::string mif = readFile(d.file("out.mif"));
      EXPECT_EQ(mifFault(mif), "");
      EXPECT_TRUE(piecesInOrder(mif, {"<ImportObject", "<ShapeRect  0.1\" 0.2\" 1.3\" 0.7\">", "<BitMapDpi  0>",
                                      "=FrameImage\n&%v\n&\\x\n&59A66A95", "&\\x\n=EndInset\n",
                                      "<ImportObFile  `2.0 internal inset'>"}));
      writeFile(d.file("back.ras"), insetBytes(mif, "FrameImage"));
      EXPECT_EQ(pnmPixels(tool("rasttopnm back.ras", d.path)), pnmPixels(tool("rasttopnm src.ras", d.path)))
          << make << mode;
    }
  }
}

// EPSI from ghostscript embedded with "i" comes back byte for byte, and
// ghostscript takes the inset's file.
TEST(Tofr5Frames, EmbeddedEpsiIsWhatGhostscriptMade) {
  if (!onSystemPath("ps2epsi") || !onSystemPath("gs")) GTEST_SKIP() << "ghostscript missing: scripts/install-deps";
  ScratchDir d;
  writeFile(d.file("a.ps"), "%!PS\n/Times-Roman findfont 20 scalefont setfont 72 72 moveto (A\\\\B) show showpage\n");
  tool("ps2epsi a.ps src.eps", d.path);
  writeFile(d.file("in.vif"), kHead + "Pic " + pictureFrame(9, d.file("src.eps")) + "\r");
  ASSERT_EQ(runKit("tofr5", {"in.vif", "out.mif", "1", "i"}, d.path).status, 0);
  const std::string mif = readFile(d.file("out.mif"));
  EXPECT_EQ(mifFault(mif), "");
  EXPECT_TRUE(piecesInOrder(mif, {"<ImportObject", "=EPSI\n&%v\n&%!PS-Adobe-3.0 EPSF-3.0\\n\n", "=EndInset\n"}));
  writeFile(d.file("back.eps"), insetBytes(mif, "EPSI"));
  EXPECT_EQ(readFile(d.file("back.eps")), readFile(d.file("src.eps")));
  EXPECT_EQ(std::system(("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=nullpage " + d.file("back.eps") + " >/dev/null 2>&1").c_str()), 0);
}

// Without "i" a picture the chain made is moved beside the output under the
// output's name and referenced; a file of that name is never replaced, the
// number rising by 10; a picture the chain did not make stays where it is.
TEST(Tofr5Frames, PicturesReferencedBesideTheOutput) {
  ScratchDir d;
  writeFile(d.file("vdimage.3"), "raster");
  writeFile(d.file("vdepsi.1"), "epsi");
  writeFile(d.file("report2.eps"), "keep me");
  writeFile(d.file("own.ras"), "own");
  writeFile(d.file("in.vif"), kHead + pictureFrame(2, d.file("vdimage.3")) + pictureFrame(9, d.file("vdepsi.1")) +
                                  pictureFrame(2, d.file("own.ras")) + "\r");
  KitRun r = runKit("tofr5", {"in.vif", "report.mif", "1", "553"}, d.path);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string mif = readFile(d.file("report.mif"));
  EXPECT_EQ(mifFault(mif), "");
  EXPECT_EQ(readFile(d.file("report1.ras")), "raster");
  EXPECT_EQ(readFile(d.file("report12.eps")), "epsi");
  EXPECT_EQ(readFile(d.file("report2.eps")), "keep me");
  EXPECT_FALSE(std::filesystem::exists(d.file("vdimage.3")));
  EXPECT_EQ(readFile(d.file("own.ras")), "own");
  EXPECT_TRUE(piecesInOrder(mif, {"<ImportObFile  `" + d.path + "/report1.ras'>", "<ImportObFileDI  `<r\\><c\\>",
                                  "<c\\>report1.ras'>", "<ImportObUpdater  `SNRF'>", "report12.eps'>",
                                  "<ImportObUpdater  `EPSI'>", "own.ras'>", "<ImportObUpdater  `SNRF'>"}))
      << mif;
  EXPECT_EQ(mif.find("=FrameImage"), std::string::npos);
  // A side file that is not there: the document is written, and the run names it.
  writeFile(d.file("in.vif"), kHead + pictureFrame(2, d.file("gone/vdimage.4")) + "After\r");
  r = runKit("tofr5", {"in.vif", "report.mif", "1", "553"}, d.path);
  EXPECT_EQ(r.status, 24) << r.err;
  EXPECT_NE(r.err.find("The picture file " + d.file("gone/vdimage.4") + " is missing"), std::string::npos) << r.err;
  EXPECT_NE(readFile(d.file("report.mif")).find("`After'"), std::string::npos);
}

// The inset bytes of a file and the device-independent paths.
TEST(Tofr5Frames, InsetBytesAndPaths) {
  ScratchDir d;
  writeFile(d.file("five"), std::string("AB\0\xff" "C", 5));
  EXPECT_EQ(mifw::EmbedInsetText("PNG", d.file("five").c_str()), "=PNG\n&%v\n&AB\\x00FF\\xC\n=EndInset\n");
  writeFile(d.file("slash"), "a\\b");
  EXPECT_EQ(mifw::EmbedInsetText("GIF", d.file("slash").c_str()), "=GIF\n&%v\n&a\\\\b\n=EndInset\n");
  // What is not a regular file gives an empty inset.
  for (const std::string& p : {d.path, std::string("/dev/zero"), d.file("missing")})
    EXPECT_EQ(mifw::EmbedInsetText("GIF", p.c_str()), "=GIF\n&%v\n=EndInset\n") << p;
  EXPECT_EQ(mifw::DevicePath("/usr/pics/a.ras"), "<r\\><c\\>usr<c\\>pics<c\\>a.ras");
  EXPECT_EQ(mifw::DevicePath("../x/b.eps"), "<u\\><c\\>x<c\\>b.eps");
}

// WordPerfect 6 figure boxes through fromwp6, tofr5 and fromfr5: the box is a
// frame in its place in the text; its picture, a WPG file of the chain, is
// embedded whole as a WPG inset with "i" and else moved beside the MIF under
// the MIF's name and referenced.
TEST(Tofr5Frames, WordPerfectFiguresRoundTrip) {
  using wp6t::le16, wp6t::wpgFile, wp6t::wpgStart, wp6t::wpgRecord, wp6t::wpgPoint, wp6t::bytes;
  const std::string drawing =
      wpgFile(wpgStart(2400, 1200) + wpgRecord(0x25, bytes({255, 0, 0, 0})) +
              wpgRecord(0x15, le16(0x8000) + le16(3) + wpgPoint(120, 120) + wpgPoint(1200, 600) + wpgPoint(2040, 120)) +
              wpgRecord(0x19, le16(0x8000) + wpgPoint(1800, 600) + le16(300) + le16(240) + wpgPoint(300, 0) +
                                  wpgPoint(300, 0) + le16(0)));
  const std::string bitmap = wp6t::bitmapPicture(5, 2, 4, 0, bytes({0, 1, 2, 3, 0, 3, 2, 1, 0, 3}));
  for (const std::string& pic : {drawing, bitmap}) {
    wp6t::Wp6Run w;
    wp6t::Wp6Result r = w.run(wp6t::figure(pic).build());
    ASSERT_EQ(r.status, 0) << r.err;
    writeFile(w.d.file("src.vif"), r.vif);
    const std::string source = w.listing(r.vif);
    ASSERT_TRUE(piecesInOrder(source, {"{LINKPROP = #25}", "{LINKFILE = \"vdimage.1\"}"})) << source;
    const std::string wpg = readFile(w.d.file("vdimage.1"));
    for (const char* opt : {"553i", "553"}) {
      KitRun t = runKit("tofr5", {"src.vif", "report.mif", "1", opt}, w.d.path);
      ASSERT_EQ(t.status, 0) << t.err;
      const std::string mif = readFile(w.d.file("report.mif"));
      EXPECT_EQ(mifFault(mif), "") << opt;
      EXPECT_TRUE(piecesInOrder(mif, {"<AFrames", "<ID  1000>", "<ShapeRect  0 0 2\" 1\">", "<ImportObject",
                                      "<ShapeRect  0 0 2\" 1\">", "#End of AFrames", "`Picture'", "<AFrame  1000>",
                                      "`after'"}))
          << mif;
      if (std::string(opt) == "553i") {
        EXPECT_EQ(insetBytes(mif, "WPG"), wpg);
      } else {
        EXPECT_TRUE(piecesInOrder(mif, {"report1.wpg'>", "<ImportObUpdater  `WPG'>"})) << mif;
        EXPECT_EQ(readFile(w.d.file("report1.wpg")), wpg);
      }
      KitRun b = runKit("fromfr5", {"report.mif", "back.vif"}, w.d.path);
      ASSERT_EQ(b.status, 0) << b.err;
      const std::string back = w.listing(readFile(w.d.file("back.vif")));
      EXPECT_TRUE(piecesInOrder(back, {"Picture", "{FRAMETYP", "{FRAMETYP = #0}", "after"})) << back;
    }
  }
}

// Frames that lie or never close, groups that end what never began, pictures
// naming what is no file: the kit's error code or a well-formed MIF, from
// both generations.
TEST(Tofr5Frames, BadFramesNeverCrash) {
  const std::string lying[] = {
      vifByte(0x50, 1) + grPoint(0, 0) + vifByte(0x51, 1) + grObject(vifByte(0x5D, 0), {{1, 1}, {2, 2}}),
      grFrame(vifByte(0x51, 0) + vifByte(0x51, 0) + vifByte(0x52, 0) + vifByte(0x53, 0) + vifByte(0x53, 2)),
      grFrame(std::string(40, '\0')),
      grFrame(vifByte(0x51, 2) + grObject(vifByte(0x5D, 1), {{0, 0}, {5, 5}}) + vifByte(0x50, 1)),
      grFrame(vifByte(0x53, 3) + vifByte(0x53, 2) + "text"),
      pictureFrame(2, "/dev/zero") + pictureFrame(9, "/") + pictureFrame(30, "/nonexistent"),
      grFrame(grObject(vifByte(0x5C, 2), {{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}, {0, 0}}, vifByte(0x5D, 1))),
  };
  for (const std::string& body : lying) {
    for (const char* prog : {"tofr5", "tofr"}) {
      for (const char* opt : {"5", "5i"}) {
        ScratchDir l;
        writeFile(l.file("in.vif"), kHead + body);
        KitRun lr = runKit(prog, {"in.vif", "out.mif", "1", opt}, l.path);
        ASSERT_LT(lr.status, 128) << prog;
        if (lr.status == 0) {
          EXPECT_EQ(mifFault(readFile(l.file("out.mif"))), "") << prog;
        }
      }
    }
  }
}

}  // namespace
