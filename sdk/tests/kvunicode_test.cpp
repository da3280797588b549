// The Unicode table file (its line rules, where it is looked for, load once), the
// fixed replacements, and the whole table checked against the iconv program's
// mapping of every 16-bit code point; UTF-8 to Shift-JIS against iconv as well.
#include "kvunicode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "kvvalue.h"

namespace fs = std::filesystem;

namespace {

// A temporary directory for table files.
class TempDir {
public:
  TempDir() {
    char name[] = "/tmp/kvunicode_test_XXXXXX";
    path_ = mkdtemp(name) ? name : "";
  }
  ~TempDir() { Remove(); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  void Remove() {
    if (!path_.empty()) fs::remove_all(path_);
  }
  std::string Write(const std::string& name, const std::string& text) const {
    const std::string file = path_ + "/" + name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  char* c_str() { return path_.data(); }
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

// Reads a table file's text into a fresh table.
std::vector<unsigned char> TableOf(const std::string& text) {
  TempDir dir;
  std::vector<unsigned char> table(0x10000);
  EXPECT_TRUE(KvReadUnicodeTable(dir.Write("UnicodeTo8Bit.dat", text).c_str(), table.data()));
  return table;
}

TEST(UnicodeTableFile, LineRules) {
  struct Case {
    std::string text;
    unsigned code;
    int expected;
  } cases[] = {
      {"20AC 80\n", 0x20AC, 0x80},
      {"20ac\t80\r\n", 0x20AC, 0x80},
      {"0x41 0x62\n", 0x41, 0x62},                    // as "%x" reads numbers
      {"\n\n  41 62", 0x41, 0x62},                    // blank lines; no final newline
      {"41 62\n41 63\n", 0x41, 0x62},                 // the first line for a code point wins
      {"41 62 trailing words\n", 0x41, 0x62},
      {"# 41 62\n", 0x41, 0},                         // comment
      {"41\n", 0x41, 0},                              // one number
      {"41 , 62\n", 0x41, 0},                         // not two numbers
      {"zz 62\n", 0x41, 0},
      {"41 100\n", 0x41, 0},                          // code above 255
      {"-1 62\n", 0xFFFF, 0},                         // no negative code points
      {"10041 62\n", 0x41, 0},                        // above 0xFFFF: ignored, not wrapped
      {"FFFFFFFFFFFFFFFFFFFFFFFF 62\n41 63\n", 0x41, 0x63},
      {"41 62" + std::string(10000, 'x') + "\n43 64\n", 0x43, 0x64},  // a long line ends
      {std::string(10000, 'z') + " 45 66\n", 0x45, 0},                // its tail is no line
  };
  for (const Case& c : cases) EXPECT_EQ(TableOf(c.text)[c.code], c.expected) << c.text.substr(0, 40);
}

TEST(UnicodeTableFile, GarbageAndMissingFiles) {
  std::mt19937 random(7);
  std::string garbage(1 << 20, '\0');
  for (char& ch : garbage) ch = char(random());
  TableOf(garbage);  // any result, but no fault
  TableOf(std::string(1 << 20, '\n'));
  std::vector<unsigned char> table(0x10000);
  EXPECT_FALSE(KvReadUnicodeTable("/nonexistent/UnicodeTo8Bit.dat", table.data()));
}

// The process-wide table is loaded once per process, so each of these tests runs
// its check in a freshly started copy of the test program, whose exit status is
// the check's result.
class UnicodeTable : public testing::Test {
protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

  [[noreturn]] void ExitWith(int status) {
    user.Remove();
    site.Remove();
    std::exit(status);
  }

  TempDir user, site;
};

TEST_F(UnicodeTable, UserDirectoryComesFirst) {
  EXPECT_EXIT(
      {
        user.Write("UnicodeTo8Bit.dat", "41 61\n");
        site.Write("UnicodeTo8Bit.dat", "41 62\n");
        RuveUserDir = user.c_str();
        RuveCustomDir = site.c_str();
        ExitWith(MBunicodeTo8bit_char(0x41));
      },
      testing::ExitedWithCode(0x61), "");
}

TEST_F(UnicodeTable, SiteDirectoryWhenTheUsersHasNone) {
  for (bool noUserDir : {true, false}) {
    EXPECT_EXIT(
        {
          site.Write("UnicodeTo8Bit.dat", "41 62\n");
          RuveUserDir = noUserDir ? nullptr : user.c_str();
          RuveCustomDir = site.c_str();
          ExitWith(MBunicodeTo8bit_char(0x41));
        },
        testing::ExitedWithCode(0x62), "");
  }
}

TEST_F(UnicodeTable, LowSixteenBitsAreLookedUp) {
  EXPECT_EXIT(
      {
        user.Write("UnicodeTo8Bit.dat", "20AC 80\n");
        RuveUserDir = user.c_str();
        ExitWith(MBunicodeTo8bit_char(0x120AC));
      },
      testing::ExitedWithCode(0x80), "");
}

TEST_F(UnicodeTable, AFailedLoadIsNotRetried) {
  EXPECT_EXIT(
      {
        RuveUserDir = user.c_str();
        RuveCustomDir = nullptr;
        const int before = MBunicodeTo8bit_char(0x41);
        user.Write("UnicodeTo8Bit.dat", "41 61\n");
        ExitWith(before == 0 && MBunicodeTo8bit_char(0x41) == 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

struct Mapped {
  std::string text;
  int kind;
};

Mapped Map(unsigned code) {
  char* text;
  int kind, length;
  MBunicode2kv(code, &text, &kind, &length);
  Mapped m{std::string(text, size_t(length)), kind};
  if (std::strlen(text) != size_t(length)) m.kind = -1;
  KvFree(text);
  return m;
}

// Checks the mappings in the child; a mismatch is printed there and fails the test.
int CheckMappings(const std::vector<std::pair<unsigned, Mapped>>& expected) {
  int failures = 0;
  for (const auto& [code, want] : expected) {
    const Mapped got = Map(code);
    if (got.text != want.text || got.kind != want.kind) {
      std::fprintf(stderr, "U+%04X: \"%s\" kind %d, expected \"%s\" kind %d\n", code, got.text.c_str(), got.kind,
                   want.text.c_str(), want.kind);
      ++failures;
    }
  }
  return failures ? 1 : 0;
}

TEST_F(UnicodeTable, FixedReplacementsWithoutATable) {
  EXPECT_EXIT(ExitWith(CheckMappings({
                  {710, {"^", 1}},      {732, {"~", 1}},      {8213, {"~", 1}},     {8211, {"-", 1}},
                  {8212, {"--", 1}},    {8216, {"`", 1}},     {8217, {"'", 1}},     {8218, {",", 1}},
                  {8220, {"``", 1}},    {8221, {"''", 1}},    {8222, {",,", 1}},    {8226, {"\xb7", 2}},
                  {8230, {"...", 1}},   {8249, {"<", 1}},     {8250, {">", 1}},     {8364, {"\x80", 1}},
                  {8482, {"\xd4", 2}},  {0x41, {"?", 0}},     {0x4E00, {"?", 0}},   {0x1F600, {"?", 0}},
              })),
              testing::ExitedWithCode(0), "");
}

// A symbol-font character the mapping gives stands for the code point it came from
// when read back in the Symbol face; the face's Greek letters, operators and upper
// half are theirs, and what it draws as ASCII stays.
TEST(SymbolFace, CharactersAreTheCodePointsTheyStandFor) {
  for (unsigned code : {8226u, 8482u}) {
    char* text = nullptr;
    int kind = 0, length = 0;
    MBunicode2kv(code, &text, &kind, &length);
    ASSERT_EQ(kind, 2);
    ASSERT_EQ(length, 1);
    EXPECT_EQ(KvSymbolFaceUnicode(static_cast<unsigned char>(text[0])), code);
    KvFree(text);
  }
  const std::pair<unsigned char, unsigned> cases[] = {
      {'a', 0x3B1}, {'S', 0x3A3}, {'W', 0x3A9}, {'"', 0x2200}, {'-', 0x2212}, {'2', '2'}, {'(', '('},
      {0xA5, 0x221E}, {0xAE, 0x2192}, {0xE5, 0x2211}, {0xF2, 0x222B}, {0xA0, 0xA0}, {0xF0, 0}, {0x7F, 0}, {0x10, 0}};
  for (const auto& [c, code] : cases) EXPECT_EQ(KvSymbolFaceUnicode(c), code) << int(c);
}

TEST_F(UnicodeTable, TheTableComesBeforeReplacements) {
  EXPECT_EXIT(
      {
        user.Write("UnicodeTo8Bit.dat", "# a few\n20AC 80\n2026 85\n41 41\n");
        RuveUserDir = user.c_str();
        ExitWith(CheckMappings({
            {8364, {"\x80", 1}}, {8230, {"\x85", 1}}, {0x41, {"A", 1}}, {8212, {"--", 1}}, {0x42, {"?", 0}},
        }));
      },
      testing::ExitedWithCode(0), "");
}

// Runs a shell command and returns what it wrote.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    pclose(pipe);
  }
  return out;
}

// iconv's CP1252 byte for every code point it maps (0 for none): each code point
// is followed by a newline, and -c leaves the line of an unmapped one empty.
std::vector<int> IconvCp1252(const TempDir& dir) {
  std::vector<unsigned> codes;
  std::string input;
  for (unsigned code = 1; code < 0x10000; ++code) {
    if (code == '\n' || (code >= 0xD800 && code <= 0xDFFF)) continue;
    codes.push_back(code);
    input += {char(code >> 8), char(code), '\0', '\n'};
  }
  const std::string file = dir.Write("utf16", input);
  const std::string out = Output("iconv -c -f UTF-16BE -t CP1252 " + file);
  std::vector<int> map(0x10000, 0);
  size_t line = 0, start = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] != '\n') continue;
    if (line < codes.size() && i - start == 1) map[codes[line]] = (unsigned char)out[start];
    ++line;
    start = i + 1;
  }
  EXPECT_EQ(line, codes.size()) << "one line per code point";
  return map;
}

// Writes iconv's mapping as the user's table file and compares the loaded table
// with it for every code point; mismatches are printed. Returns the failure count.
int CompareWithIconv(const TempDir& user) {
  const std::vector<int> expected = IconvCp1252(user);
  std::string table = "# Unicode to the 8-bit set, as iconv maps to CP1252\n";
  for (unsigned code = 0; code < 0x10000; ++code) {
    char line[32];
    std::snprintf(line, sizeof line, "%x %x\n", code, expected[code]);
    if (expected[code]) table += line;
  }
  user.Write("UnicodeTo8Bit.dat", table);
  int failures = 0, mapped = 0;
  for (unsigned code = 0; code < 0x10000; ++code) {
    mapped += expected[code] != 0;
    if (MBunicodeTo8bit_char(code) != expected[code] && failures++ < 10)
      std::fprintf(stderr, "U+%04X: %d, iconv %d\n", code, MBunicodeTo8bit_char(code), expected[code]);
  }
  // CP1252 has 251 characters besides NUL and the newline; the euro is 128.
  if (mapped < 240 || expected[0x20AC] != 0x80) {
    std::fprintf(stderr, "iconv mapped only %d code points\n", mapped);
    ++failures;
  }
  return failures;
}

TEST_F(UnicodeTable, AgreesWithIconvForEveryCodePoint) {
  EXPECT_EXIT(
      {
        RuveUserDir = user.c_str();
        ExitWith(CompareWithIconv(user) ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

TEST(MButf2sjis, AgreesWithIconv) {
  // ASCII, half-width katakana, kanji and hiragana, Greek: all have Shift-JIS codes.
  const std::string text = "abc \xef\xbd\xb1\xef\xbd\xb2 \xe6\x97\xa5\xe6\x9c\xac\xe3\x81\x82 \xce\xb1\xce\xb2";
  TempDir dir;
  const std::string expected = Output("iconv -f UTF-8 -t SHIFT_JIS " + dir.Write("utf8", text));
  ASSERT_FALSE(expected.empty());
  std::vector<char> out(text.size() + 1, 'z');
  EXPECT_EQ(MButf2sjis(text.c_str(), out.data()), int(expected.size()));
  EXPECT_EQ(std::string(out.data()), expected);
}

TEST(MButf2sjis, UnmappedAndMalformedBecomeQuestionMarks) {
  struct Case {
    const char* utf8;
    const char* sjis;
  } cases[] = {
      {"a\xf0\x9f\x98\x80" "b", "a?b"},  // no Shift-JIS code
      {"a\xff" "b", "a?b"},              // not a lead byte
      {"a\xe6\x97" "b", "a??b"},         // a cut sequence: each byte on its own
      {"\xe6\x97", "??"},                // cut at the end of the text
      {"\xc0\xaf", "??"},                // overlong
      {"", ""},
  };
  for (const Case& c : cases) {
    char out[16];
    EXPECT_EQ(MButf2sjis(c.utf8, out), int(std::strlen(c.sjis)));
    EXPECT_STREQ(out, c.sjis) << c.utf8;
  }
}

TEST(UnicodeStrings, CopyCharacterByCharacter) {
  const uint16_t unicode[] = {'K', 0xE9, 0x20AC, 0};
  char mb[4] = {'z', 'z', 'z', 'z'};
  EXPECT_EQ(KvUnicodeStrToMbStr(unicode, 3, mb), 3);
  EXPECT_EQ(std::string(mb, 4), std::string("K\xe9\xac" "z", 4));
  uint16_t back[4] = {9, 9, 9, 9};
  EXPECT_EQ(KvMbStrToUnicodeStr("K\xe9\xff", 3, back), 3);
  EXPECT_EQ(back[0], 'K');
  EXPECT_EQ(back[1], 0xE9);
  EXPECT_EQ(back[2], 0xFF);
  EXPECT_EQ(back[3], 9);
}

}  // namespace
