// Type 1 conversions on files: a hand-made text-form font, the system's fonts
// against the t1utils programs, download jobs, metric files and unique names.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fmgconfig.h"
#include "fontstesting.h"
#include "type1.h"

namespace fs = std::filesystem;

namespace {

using fontstesting::Output;
using fontstesting::ReadFile;

// The temporary stream is closed at the end of the statement, so the file is complete when the
// function returns.
void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

bool HaveProgram(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The /FontName line is the one type1_fontname searches for, and the "%!PS-Adobe" start is what a
// download job replaces. The hex lines must come straight after the eexec line.
const std::string kClear =
    "%!PS-AdobeFont-1.0: Test-Font 001.000\n%%Title: Test-Font\n/FontName /Test-Font def\ncurrentfile eexec\n";
// Each line has 64 digits, or 32 bytes, which is the length PutHex writes. Only with that length
// can the round trip give back the same text.
const std::string kHex =
    "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF\n"
    "FFEEDDCCBBAA99887766554433221100FFEEDDCCBBAA99887766554433221100\n";
// A line of nothing but zeros is not taken for encrypted data by line_is_binary, so the closing
// text segment begins here.
const std::string kZeros =
    "0000000000000000000000000000000000000000000000000000000000000000\ncleartomark\n";

// Builds a segment independently of the converter: the byte 0x80, the type, then the length in
// four bytes with the lowest first. For 64 bytes of data the length is written 40 00 00 00.
std::string Segment(int type, const std::string& data) {
  std::string h = {'\x80', static_cast<char>(type)};
  for (int i = 0; i < 4; ++i) h += static_cast<char>(data.size() >> (8 * i) & 0xff);
  return h + data;
}

// type1_to_binary ends the lines of text segments with CR, so the expected text is changed the
// same way; its length does not change.
std::string Cr(std::string s) {
  for (char& c : s)
    if (c == '\n') c = '\r';
  return s;
}

// Every test gets an empty directory with the process number in its name, so test programs running
// at the same time do not share files. It is removed with all its contents after each test.
class Type1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("fmgt1" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The string is a temporary, so a c_str() taken from it is valid only until the end of the full
  // expression, which covers the call it is passed to.
  std::string P(const char* name) { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(Type1Test, TextFormToBinaryAndBack) {
  WriteFile(dir_ / "t.pfa", kClear + kHex + kZeros);
  ASSERT_EQ(type1_convert(P("t.pfa").c_str(), P("t.pfb").c_str(), 1), nullptr);
  // The hex lines above are two runs of the same 16 bytes and their complement.
  std::string want_binary;
  // The first half counts 00, 11, 22 up to FF and the second runs from FF down to 00; each is
  // repeated once, which gives 2 * 2 * 16 = 64 bytes.
  for (int half = 0; half < 2; ++half)
    for (int rep = 0; rep < 2; ++rep)
      for (int i = 0; i < 16; ++i) want_binary += static_cast<char>(half ? 0xFF - 0x11 * i : 0x11 * i);
  // Three runs give three segments, and the end mark 80 03 has no length after it.
  EXPECT_EQ(ReadFile(dir_ / "t.pfb"),
            Segment(1, Cr(kClear)) + Segment(2, want_binary) + Segment(1, Cr(kZeros)) + std::string("\x80\x03"));
  ASSERT_EQ(type1_convert(P("t.pfb").c_str(), P("back.pfa").c_str(), 0), nullptr);
  // The CR line ends come back as line feeds. The 64 bytes fill exactly two hex lines, so no extra
  // line end is put before the zeros.
  EXPECT_EQ(ReadFile(dir_ / "back.pfa"), kClear + kHex + kZeros);
  // Binary input to the binary form is copied unchanged.
  ASSERT_EQ(type1_convert(P("t.pfb").c_str(), P("again.pfb").c_str(), 1), nullptr);
  EXPECT_EQ(ReadFile(dir_ / "again.pfb"), ReadFile(dir_ / "t.pfb"));
}

TEST_F(Type1Test, DownloadJob) {
  WriteFile(dir_ / "t.pfa", kClear + kHex + kZeros);
  ASSERT_EQ(type1_convert(P("t.pfa").c_str(), P("job.ps").c_str(), 2), nullptr);
  // The first line shrinks to "%!" and the title comment passes through. The exitserver lines come
  // just before the first line that is no comment, here /FontName. The name keeps its slash, and
  // the job closes with a control-D.
  EXPECT_EQ(ReadFile(dir_ / "job.ps"),
            "%!\n%%Title: Test-Font\nserverdict begin 0 exitserver\n"
            "FontDirectory /Test-Font known { quit } { } ifelse\n/FontName /Test-Font def\ncurrentfile eexec\n" +
                kHex + kZeros + "\004\n");
}

TEST_F(Type1Test, BadFilesGiveTheirTexts) {
  // The second segment claims 255 bytes but only three follow. The explicit length 6 is needed
  // because the literal contains zero bytes, at which a plain C string would end.
  WriteFile(dir_ / "short.pfb", Segment(1, "x") + std::string("\x80\x02\xff\x00\x00\x00", 6) + "abc");
  // The returned text sits in a static buffer that the next failure overwrites, so it is compared
  // at once.
  EXPECT_STREQ(type1_convert(P("short.pfb").c_str(), P("o").c_str(), 0),
               ("Invalid font file:\n" + P("short.pfb")).c_str());
  // The marker byte is right, but 7 is no segment type that type1_to_ASCII accepts.
  WriteFile(dir_ / "junk.pfb", "\x80\x07junk");
  EXPECT_STREQ(type1_convert(P("junk.pfb").c_str(), P("o").c_str(), 0),
               ("Invalid font file:\n" + P("junk.pfb")).c_str());
  // Three digits cannot be paired into bytes, so the conversion fails on the odd count.
  WriteFile(dir_ / "odd.pfa", kClear + "ABC\n" + kZeros);
  EXPECT_STREQ(type1_convert(P("odd.pfa").c_str(), P("o").c_str(), 1),
               ("Invalid font file:\n" + P("odd.pfa")).c_str());
  EXPECT_STREQ(type1_convert(P("none.pfa").c_str(), P("o").c_str(), 1),
               ("Cannot open file:\n" + P("none.pfa")).c_str());
  // This source is invalid as well, but the target is opened before the conversion starts, so the
  // target's error is the one reported.
  EXPECT_STREQ(type1_convert(P("odd.pfa").c_str(), P("no/such/o").c_str(), 1),
               ("Cannot create file:\n" + P("no/such/o")).c_str());
  // No branch handles mode 7, so the result keeps its initial value, which is failure.
  EXPECT_STREQ(type1_convert(P("odd.pfa").c_str(), P("o").c_str(), 7),
               ("Invalid font file:\n" + P("odd.pfa")).c_str());
  // No failed conversion makes a file, nor cuts an older one.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "o"));
  WriteFile(dir_ / "o", "an older file");
  EXPECT_STREQ(type1_convert(P("short.pfb").c_str(), P("o").c_str(), 0),
               ("Invalid font file:\n" + P("short.pfb")).c_str());
  std::ifstream in(dir_ / "o");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an older file");
}

TEST(Type1Lines, HexLinesAndDigits) {
  struct Case {
    const char* line;
    bool hex;
  } cases[] = {{"0123abCD\n", true}, {"00000000\r\n", false}, {"", false},
               {"\n", false},        {"12 34\n", false},      {"DEADBEEF", true}};
  // A line needs at least one digit other than 0 and nothing else before its end. So the zeros,
  // the two empty lines and the line with a blank are refused, while a line without a line end is
  // accepted.
  for (const Case& c : cases)
    EXPECT_EQ(line_is_binary(c.line, c.line + std::strlen(c.line)), c.hex) << c.line;
  EXPECT_EQ(hex_to_binary('A', 'f'), 0xAF);
  // A character that is no hex digit counts as 0, so only the high half is set.
  EXPECT_EQ(hex_to_binary('7', 'z'), 0x70);
}

// The system's fonts, made binary and text by t1utils, convert to programs that
// t1disasm reads the same as the originals.
TEST_F(Type1Test, SystemFontsAgreeWithT1utils) {
  if (!HaveProgram("t1binary") || !HaveProgram("t1disasm")) GTEST_SKIP() << "t1utils missing";
  const std::string urw = "/usr/share/fonts/type1/urw-base35/";
  for (const char* font : {"NimbusRoman-Regular", "NimbusSans-BoldItalic", "StandardSymbolsPS"}) {
    const std::string src = urw + font + ".t1";
    if (!fs::exists(src)) GTEST_SKIP() << src;
    const std::string pfb = P("f.pfb"), pfa = P("f.pfa"), ref = P("ref.pfa"), back = P("back.pfb");
    // The binary form is the input, and the text form made by t1ascii is a reference to compare
    // with. The && makes a failure of either program end the test.
    ASSERT_EQ(std::system(("t1binary " + src + " " + pfb + " && t1ascii " + src + " " + ref).c_str()), 0);
    // The font goes from binary to text and back, so the second step reads what the first one
    // wrote.
    ASSERT_EQ(type1_convert(pfb.c_str(), pfa.c_str(), 0), nullptr) << font;
    ASSERT_EQ(type1_convert(pfa.c_str(), back.c_str(), 1), nullptr) << font;
    // The disassembled program is compared because the files themselves may differ in line ends
    // and in the layout of the hex lines without being different fonts.
    const std::string program = Output("t1disasm " + src);
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(Output("t1disasm " + pfa), program) << font;
    EXPECT_EQ(Output("t1disasm " + back), program) << font;
    EXPECT_EQ(Output("t1disasm " + ref), program) << font;
    // Every full hex line holds 64 upper-case digits.
    std::istringstream lines(ReadFile(pfa));
    int hex_lines = 0;
    for (std::string line; std::getline(lines, line);) {
      // The length test leaves out a shorter last line, and the hex test leaves out ordinary text
      // of 64 characters.
      if (line_is_binary(line.c_str(), line.c_str() + line.size()) && line.size() == 64) {
        ++hex_lines;
        EXPECT_EQ(line.find_first_of("abcdef"), std::string::npos);
      }
    }
    // Without this count the loop would pass even if no hex line had been found.
    EXPECT_GT(hex_lines, 100) << font;
    char name[128];
    ASSERT_TRUE(type1_fontname(pfb.c_str(), name, sizeof name));
    // The name is returned with the slash it has in the font program.
    EXPECT_EQ(std::string(name), std::string("/") + font);
  }
}

TEST_F(Type1Test, MetricFilesBesideTheFont) {
  WriteFile(dir_ / "a.pfb", "x");
  // The lower-case keyword is accepted because the comparison ignores case, and only its 16
  // letters count, not the version after them.
  WriteFile(dir_ / "a.AFM", "startfontmetrics 2.0\n");
  char out[512];
  ASSERT_TRUE(type1_metrics(P("a.pfb").c_str(), out, sizeof out));
  EXPECT_EQ(std::string(out), P("a.AFM"));
  WriteFile(dir_ / "b.pfb", "x");
  // The name with ";1" is found because neither b.afm nor b.AFM exists; those two are tried first.
  WriteFile(dir_ / "b.afm;1", "StartFontMetrics 4.1\n");
  ASSERT_TRUE(type1_metrics(P("b.pfb").c_str(), out, sizeof out));
  EXPECT_EQ(std::string(out), P("b.afm;1"));
  // The file opens but does not start as a metric file, which ends the search. The result buffer
  // still holds the path of b before the call, so the empty string shows that it was cleared.
  WriteFile(dir_ / "c.afm", "Comment not metrics\n");
  EXPECT_FALSE(type1_metrics(P("c.pfb").c_str(), out, sizeof out));
  EXPECT_STREQ(out, "");
}

TEST_F(Type1Test, UniqueNames) {
  char out[128];
  // The first part of the name is kept whole and each later part gives one letter, so
  // Times-Roman-Bold becomes Times-R-B and is then put in lower case.
  ASSERT_NE(type1_unique_name(dir_.c_str(), "/x/Times-Roman-Bold.pfb", out, sizeof out), 0);
  EXPECT_STREQ(out, "times-r-b");
  // An empty file is enough, since only the existence of the .afm name is asked for.
  WriteFile(dir_ / "times-r-b.afm", "");
  ASSERT_NE(type1_unique_name(dir_.c_str(), "/x/Times-Roman-Bold.pfb", out, sizeof out), 0);
  EXPECT_STREQ(out, "times-r-b-A");
  WriteFile(dir_ / "times-r-b-A.afm", "");
  // With -A taken as well, its last letter is raised and no second suffix is added.
  ASSERT_NE(type1_unique_name(dir_.c_str(), "/x/Times-Roman-Bold.pfb", out, sizeof out), 0);
  EXPECT_STREQ(out, "times-r-b-B");
}

TEST_F(Type1Test, DownloadDirectory) {
  const std::string home = P("home");
  fs::create_directories(home);
  // The default directory is $HOME/ps_fonts, so HOME has to be set before the directory is looked
  // up.
  setenv("HOME", home.c_str(), 1);
  unsetenv("FONTFMHOME");
  config_close();
  ASSERT_TRUE(config_open(KV_TEST_DATA "/fontfm.cfg"));
  // A directory found by an earlier call would be kept and returned without another look, so the
  // kept state is dropped first.
  loadtype1_reset();
  char out[512];
  bool none = true;
  EXPECT_STREQ(loadtype1_fontdir(out, sizeof out, true, &none),
               ("The directory for downloadable Type1 fonts\n" + home + "/ps_fonts\ndoes not exist.").c_str());
  // The flag stands for a directory that is not configured at all. Here one is configured and
  // merely does not exist.
  EXPECT_FALSE(none);
  EXPECT_STREQ(out, "");
  // No reset is needed after this, because any state but a good one is looked up again on the next
  // call.
  fs::create_directories(home + "/ps_fonts");
  EXPECT_EQ(loadtype1_fontdir(out, sizeof out, true, &none), nullptr);
  EXPECT_EQ(std::string(out), home + "/ps_fonts/");
  // The write permission is tried out with a real file, which must be gone afterwards.
  EXPECT_FALSE(fs::exists(home + "/ps_fonts/RuziZizeve.tmp"));
  config_close();
  // The directory is about to be removed, so it must not stay behind as a good one for later
  // calls.
  loadtype1_reset();
}

}  // namespace
