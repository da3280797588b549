// The stream lister run as a program on hand-made stream files: the listings of
// the fixtures, the record kinds they hold, file positions, and streams whose
// records cross the input buffer's refills.
#include <set>

#include "prog_util.h"
#include "vif.h"

namespace {

// Fixtures and their expected listings (target "out.txt").
constexpr const char* kListings[] = {"examples", "textbytes", "forms", "unicode", "allcodes"};

TEST(Lister, ListsEachFixtureAsExpected) {
  for (const char* name : kListings) {
    SCOPED_TRACE(name);
    ScratchDir d;
    std::filesystem::copy_file(progData(std::string(name) + ".vif"), d.file("in.vif"));
    KitRun r = runKit("tocode", {"in.vif", "out.txt", "0"}, d.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(d.file("out.txt")), readFile(progData(std::string(name) + ".txt")));
  }
}

// Every record code of the format, ordinary and extended, occurs in the fixtures.
TEST(Lister, FixturesHoldEveryRecordKind) {
  std::set<std::pair<int, bool>> seen;
  for (const char* name : kListings) {
    std::string s = readFile(progData(std::string(name) + ".vif"));
    size_t i = 0;
    bool run = false;
    while (i < s.size()) {
      if (run) {  // a Unicode run: 16-bit characters up to 0000
        run = !(s[i] == 0 && s[i + 1] == 0);
        i += 2;
      } else if (s[i] != 0) {
        i++;
      } else {
        uint8_t code = uint8_t(s[i + 1]), n = uint8_t(s[i + 2]);
        bool ext = code == 0xFF;
        seen.insert({ext ? uint8_t(s[i + 3]) : code, ext});
        run = code == VDUNICOD && n >= 1;
        i += 3 + n;
      }
    }
  }
  for (int k = 0; k < kVifCatalogSize; k++)
    EXPECT_TRUE(seen.count({kVifCatalog[k].code, kVifCatalog[k].extended})) << kVifCatalog[k].name;
}

TEST(Lister, BadSignatureWarnsAndListsAnyway) {
  ScratchDir d;
  writeFile(d.file("in.vif"), "HELLO there");
  KitRun r = runKit("tocode", {"in.vif", "out.txt"}, d.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("tocode: WARNING: Bramble structure signature bad.\n"), std::string::npos);
  EXPECT_EQ(readFile(d.file("out.txt")),
            "{Bramble Verdane Code File: out.txt}\n\nHELLO there\n{Bramble Code Ends}\n");
}

// A stream whose head is damaged (00 F0 02, a head cut to two bytes of its three)
// begins as a stream does: it is listed with the warning, where it was refused as no
// stream at all. A file of bytes no text has that does not begin so is still refused.
TEST(Lister, ADamagedStreamHeadIsListedWithTheWarning) {
  ScratchDir d;
  writeFile(d.file("in.vif"), std::string("\x00\xF0\x02\x05\x00text\r", 10));
  KitRun r = runKit("tocode", {"in.vif", "out.txt"}, d.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("tocode: WARNING: Bramble structure signature bad.\n"), std::string::npos);
  EXPECT_EQ(readFile(d.file("out.txt")),
            "{Bramble Verdane Code File: out.txt}\n\n{IPROGNUM = #5: VolksWriter}\ntext\n{CR$$$$$$}\n{Bramble Code Ends}\n");
  writeFile(d.file("pic.bin"), std::string("P\x00\x01", 3));
  r = runKit("tocode", {"pic.bin", "o.txt"}, d.path);
  EXPECT_EQ(r.status, VD_ERR_TYPE);
  EXPECT_FALSE(std::filesystem::exists(d.file("o.txt")));
}

TEST(Lister, DisplayTwoPrintsRecordPositions) {
  ScratchDir d;
  std::filesystem::copy_file(progData("examples.vif"), d.file("in.vif"));
  KitRun r = runKit("tocode", {"in.vif", "out.txt", "2"}, d.path);
  EXPECT_EQ(r.status, 0);
  // The head at 0; FONTSIZE after the head and "Hello world" and its paragraph end.
  EXPECT_NE(r.out.find("File Position: 0\n"), std::string::npos);
  EXPECT_NE(r.out.find("File Position: 16\n"), std::string::npos);
}

// A run opened by a record of another argument than the writers' one byte 1 lists
// as every run does.
TEST(Lister, UnicodeRecordOfAnyFormListsAsARun) {
  const struct {
    const char* what;
    std::string record;
  } cases[] = {{"value 0", vifByte(VDUNICOD, 0)}, {"two-byte argument", vifRecord(VDUNICOD, std::string("\x01\0", 2))}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ScratchDir d;
    writeFile(d.file("in.vif"), vifHead() + k.record + std::string("A\0\0\0", 4) + "x");
    KitRun r = runKit("tocode", {"in.vif", "out.txt", "0"}, d.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(d.file("out.txt")),
              "{Bramble Verdane Code File: out.txt}\n\n{IPROGNUM = #5: VolksWriter}\n{VDUNICOD = #1}\n(0041,0000)\nx\n"
              "{Bramble Code Ends}\n");
  }
}

// Records and Unicode runs that straddle the 16 KB buffer boundary list whole.
TEST(Lister, RecordsAcrossBufferRefills) {
  ScratchDir d;
  std::string s = vifHead();
  std::string expected = "{Bramble Verdane Code File: out.txt}\n\n{IPROGNUM = #5: VolksWriter}\n";
  for (int i = 0; i < 3000; i++) {
    s += vifRecord(FONTSIZE, std::string("\xF0\x00", 2)) + vifByte(VDUNICOD, 1) + std::string("\xAC\x20\0\0", 4) +
         vifRecord(PROGSPEC, std::string(200, 'p'));
    expected += "{FONTSIZE = 240}\n{VDUNICOD = #1}\n(20ac,0000)\n{PROGSPEC = \"" + std::string(65, 'p') + "\n" +
                std::string(78, 'p') + "\n" + std::string(57, 'p') + "\"}\n";
  }
  writeFile(d.file("in.vif"), s);
  KitRun r = runKit("tocode", {"in.vif", "out.txt", "0"}, d.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readFile(d.file("out.txt")), expected + "{Bramble Code Ends}\n");
}

}  // namespace

// Words of every length that fits a line, across several buffer refills: each
// moves to a new line when it would pass column 78; bytes just outside the word
// range (0x20, 0x7F, 0xFF) next to word bytes end the word.
TEST(Lister, WordsWrapAtTheLineEndAcrossRefills) {
  ScratchDir d;
  std::string s = vifHead() + "~x\x7F !y\xFF z ";
  std::string body = "~x\n{Char$$$$ = 127} !y\n{Char$$$$ = 255} z ";
  int column = 19;
  for (int i = 0; i < 2000; i++) {
    std::string word(size_t(1 + i % 78), char('!' + i % 94));
    if (column + int(word.size()) > 78) body += '\n', column = 0;
    body += word + ' ';
    column += int(word.size()) + 1;
    s += word + ' ';
  }
  // The source's last byte, a word byte after a blank, is a word of its own.
  s += "x";
  body += column + 1 > 78 ? "\nx" : "x";
  std::string expected = "{Bramble Verdane Code File: out.txt}\n\n{IPROGNUM = #5: VolksWriter}\n" + body +
                         "\n{Bramble Code Ends}\n";
  writeFile(d.file("in.vif"), s);
  KitRun r = runKit("tocode", {"in.vif", "out.txt", "0"}, d.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readFile(d.file("out.txt")), expected);
}
