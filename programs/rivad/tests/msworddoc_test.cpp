// msworddoc: the Word filter run stand-alone on a Word file that LibreOffice made,
// its text checked against antiword's and catdoc's; its usage, a missing filter
// library, paths that do not fit; and its 16-bit text routines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "commandoutput.h"
#include "displaycalls.h"
#include "mswide.h"
#include "programrun.h"

namespace {

const std::string kBin = KV_BIN_DIR;
const std::string kData = std::string(KV_XML_DATA) + "/msword";

bool onPath(const std::string& program) { return std::system(("command -v " + program + " >/dev/null").c_str()) == 0; }

// The words of a text, in order.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

class Msworddoc : public ProgramTest {
protected:
  std::string text(const std::string& cmd) {
    EXPECT_EQ(run(cmd + " >" + dir + "/text.out"), 0) << cmd;
    return Slurp(dir + "/text.out");
  }
};

TEST_F(Msworddoc, ConvertsToTheTextOfOtherReaders) {
  std::string err;
  ASSERT_EQ(run("DISPLAY=${DISPLAY:-:77} " + kBin + "/msworddoc " + kData + "/letter.doc " + dir + "/letter.kw >" + dir +
                    "/log",
                &err),
            0)
      << err << Slurp(dir + "/log");
  const std::vector<std::string> ours = words(text(kBin + "/plaindoc -o -p " + dir + "/letter.kw /dev/stdout"));
  EXPECT_EQ(ours, words(Slurp(kData + "/letter.txt")));
  for (const char* reader : {"antiword", "catdoc"}) {
    if (onPath(reader)) {
      EXPECT_EQ(ours, words(text(std::string(reader) + " " + kData + "/letter.doc"))) << reader;
    }
  }
  // docrtf of the converted document, read by LibreOffice, has that text too.
  if (!onPath("soffice")) GTEST_SKIP() << "LibreOffice missing: scripts/install-deps";
  ASSERT_EQ(run("DISPLAY=${DISPLAY:-:77} " + kBin + "/docrtf " + dir + "/letter.kw " + dir + "/letter.rtf -s " +
                std::string(KV_GFXCONV_SUITE)),
            0);
  const std::string lo = "cd " + dir + " && soffice -env:UserInstallation=file://" + dir +
                         "/lo-profile --headless --convert-to txt:Text letter.rtf >/dev/null";
  if (run(lo) == 77) run(lo);
  std::string back = Slurp(dir + "/letter.txt");
  if (back.starts_with("\xEF\xBB\xBF")) back = back.substr(3);
  EXPECT_EQ(words(back), ours);
}

// The filter run on its own opens the compound file's pictures as the filter in the
// host does: the same document, each picture an inset, none said to be unhandled.
TEST_F(Msworddoc, PicturesComeAsTheFilterInTheHostGivesThem) {
  const std::string doc = std::string(KV_WORD_DATA) + "/pictures.doc";
  ASSERT_EQ(run("DISPLAY=${DISPLAY:-:77} " + kBin + "/msworddoc " + doc + " " + dir + "/alone.kw >" + dir + "/log"), 0)
      << Slurp(dir + "/log");
  ASSERT_EQ(run("DISPLAY=${DISPLAY:-:77} " + kBin + "/kvhost filter " + kBin + "/../lib/libkvmsw.so " + doc + " " + dir +
                "/host.kw >" + dir + "/log"),
            0)
      << Slurp(dir + "/log");
  const std::string alone = Slurp(dir + "/alone.kw"), host = Slurp(dir + "/host.kw");
  EXPECT_EQ(alone.find("Unhandled Picture"), std::string::npos);
  size_t insets = 0;
  for (size_t at = alone.find("local_inset"); at != std::string::npos; at = alone.find("local_inset", at + 1)) ++insets;
  EXPECT_GE(insets, 5u);
  // The documents differ only in the times they were made.
  auto timeless = [](const std::string& d) {
    std::string out;
    std::istringstream in(d);
    for (std::string line; std::getline(in, line);)
      if (line.find("Date") == std::string::npos && line.find("Time") == std::string::npos) out += line + "\n";
    return out;
  };
  EXPECT_EQ(timeless(alone), timeless(host));
}

TEST_F(Msworddoc, UsageMissingLibraryAndLongPaths) {
  std::string err;
  EXPECT_EQ(run(kBin + "/msworddoc", &err), 0);
  EXPECT_EQ(err, "Usage: msworddoc <MS Word file> <Dedir file>\n");
  // A copy away from the build's lib folder finds no filter.
  std::filesystem::create_directories(dir + "/bin");
  std::filesystem::copy_file(kBin + "/msworddoc", dir + "/bin/msworddoc");
  EXPECT_EQ(run("env -u LD_LIBRARY_PATH " + dir + "/bin/msworddoc a.doc b.kw >" + dir + "/out"), 1);
  EXPECT_TRUE(Slurp(dir + "/out").starts_with("Could not open libkvmsw.so - ")) << Slurp(dir + "/out");
  // Paths longer than the filter's buffers (1019 and 1025 characters) are refused.
  const std::string longIn = "/" + std::string(1019, 'a'), longOut = "/" + std::string(1025, 'b');
  EXPECT_EQ(run(kBin + "/msworddoc " + longIn + " out.kw >/dev/null", &err), 1);
  EXPECT_NE(err.find("path too long"), std::string::npos) << err;
  EXPECT_EQ(run(kBin + "/msworddoc in.doc " + longOut + " >/dev/null", &err), 1);
  EXPECT_NE(err.find("path too long"), std::string::npos) << err;
}

// A Word file that is not there and one the user may not read: the filter names the
// file and the system's reason, and writes nothing. An English run says nothing of
// a language glossary, which it has no need of.
TEST_F(Msworddoc, MissingAndUnreadableFilesAreNamed) {
  const std::string asUser = AsOtherUser(dir);
  const std::string locked = dir + "/locked.doc";
  std::filesystem::copy_file(kData + "/letter.doc", locked);
  chmod(locked.c_str(), 0);
  const struct {
    std::string prefix, in, reason;
  } cases[] = {{"", dir + "/none.doc", "No such file or directory"}, {asUser, locked, "Permission denied"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(run(c.prefix + "env DISPLAY=${DISPLAY:-:77} " + kBin + "/msworddoc " + c.in + " " + dir + "/o.kw >" +
                  dir + "/out"),
              1);
    const std::string out = Slurp(dir + "/out");
    EXPECT_NE(out.find("Could not Open Input File " + c.in + ": " + c.reason + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("language glossary"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(dir + "/o.kw"));
  }
}

TEST_F(Msworddoc, CallbackTableAndOptions) {
  const std::string fake = "LD_LIBRARY_PATH=" + std::string(KV_FAKE_KVMSW_DIR) + " " + kBin + "/msworddoc ";
  std::string err;
  // The filter's status is msworddoc's; -i 0 hands out language 1, -r and its value
  // are skipped, options take either case.
  EXPECT_EQ(run(fake + "-I 0 -r x -S /sys/dir -d :9 in.doc out.kw >" + dir + "/out", &err), 7) << err;
  const std::string out = Slurp(dir + "/out");
  const char* const entries[] = {
      "1 OleReportError set", "2 OleReportStatus set", "3 OleLogString set", "4 OleGetUnknownFont set",
      "5 OleGetUnknownObject set", "6 OleGetUnknownFormula none", "7 OleGetUnknownLink none",
      "8 OleGetSystemDir set", "9 OleGetUserDir none", "10 OleGetKvLangDir set", "11 OleGetDisplayName set",
      "12 OleGetKvLang set", "13 OleGetNumSlides none",
      // The compound-file entries, as the host's filter form fills them.
      "14 OleGetFSBehavior set", "15 OleReportStgError none", "16 StgOpenStorage set", "17 StgCreateDocfile set",
      "18 sbstowcs set", "19 wcstosbs set", "20 wcslen set", "21 wcscpy set", "22 MultiByteToWideChar none",
      "23 OleLoadFilterLibrary none", "24 OleUnloadFilterLibrary none", "25 OleGetRuveCustomDir none",
      "26 OleFilterEmbeddedStg set", "27 (null) none", "28 (null) none"};
  for (const char* e : entries) EXPECT_NE(out.find(std::string(e) + "\n"), std::string::npos) << e << "\n" << out;
  for (const char* line : {"lang 1 langdir (null) sysdir /sys/dir display :9\n", "in in.doc out out.kw length 6\n",
                           "OleGetUnkFont: checking Garamond\n", "font flag 0\n", "object flag 1\n",
                           "    bytes read 12\n", "fast save 0\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  // An option of another letter is named and passed over.
  EXPECT_EQ(run(fake + "-Z a.doc b.kw >/dev/null", &err), 7);
  EXPECT_EQ(err, "unknown option -Z, ignored\n");
  EXPECT_EQ(run(fake + "-i 3 -l /lang a.doc b.kw >" + dir + "/out"), 7);
  EXPECT_NE(Slurp(dir + "/out").find("lang 3 langdir /lang sysdir (null) display (null)\n"), std::string::npos)
      << Slurp(dir + "/out");
}

TEST(MswWide, Routines) {
  MswChar w[16] = {};
  EXPECT_EQ(sbstowcs(w, "ab\xe9", 16), 3);
  EXPECT_EQ(w[2], 0xe9);
  EXPECT_EQ(w[3], 0);
  EXPECT_EQ(sbstowcs(nullptr, "abcd", 0), 4);
  EXPECT_EQ(sbstowcs(w, "abcdef", 2), 2);
  char b[16] = {};
  const MswChar wide[] = {'x', 300, 0};
  errno = 0;
  EXPECT_EQ(wcstosbs(b, wide, 16), -1);
  EXPECT_EQ(errno, EILSEQ);
  const MswChar hi[] = {'h', 'i', 0};
  EXPECT_EQ(wcstosbs(b, hi, 16), 2);
  EXPECT_STREQ(b, "hi");
  EXPECT_EQ(wcstosbs(nullptr, hi, 0), 2);
  MswChar s[16];
  MswWcscpy(s, hi);
  MswWcscat(s, hi);
  EXPECT_EQ(MswWcslen(s), 4);
  EXPECT_EQ(MswWcscmp(s, hi), 1);
  EXPECT_EQ(MswWcscmp(hi, s), -1);
  const MswChar big[] = {0xff00, 0}, small[] = {'a', 0};
  EXPECT_EQ(MswWcscmp(big, small), 1);  // unsigned comparison
  EXPECT_EQ(MswWcscmp(hi, hi), 0);
  EXPECT_EQ(MswWcschr(hi, 'i'), hi + 1);
  EXPECT_EQ(MswWcschr(hi, 0), hi + 2);
  EXPECT_EQ(MswWcschr(hi, 'z'), nullptr);
  MswChar n[6] = {9, 9, 9, 9, 9, 9};
  MswWcsncpy(n, hi, 5);
  EXPECT_EQ(n[1], 'i');
  EXPECT_EQ(n[4], 0);
  EXPECT_EQ(n[5], 9);
}

TEST(MswWide, CodePageConversions) {
  MswChar w[8] = {};
  char b[8] = {};
  int used = 7;
  EXPECT_EQ(MultiByteToWideChar(437, 0, "abc", -1, w, 8), 0);
  EXPECT_EQ(WideCharToMultiByte(437, 0, u"abc", -1, b, 8, nullptr, &used), 0);
  EXPECT_EQ(used, 0);
  // A target size of 0 asks for the size.
  EXPECT_EQ(MultiByteToWideChar(0, 0, "abc", -1, nullptr, 0), 4);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 2, nullptr, 0), 2);
  // The terminating zero counts when it was copied.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, w, 8), 4);
  EXPECT_EQ(MultiByteToWideChar(0, 0, "abcdef", -1, w, 3), 3);
  EXPECT_EQ(MultiByteToWideChar(0, 0, "abcdef", 2, w, 8), 2);
  EXPECT_EQ(WideCharToMultiByte(0, 0, u"abc", -1, b, 8, nullptr, nullptr), 4);
  EXPECT_STREQ(b, "abc");
  EXPECT_EQ(WideCharToMultiByte(0, 0, u"a\u0400", -1, b, 8, nullptr, nullptr), -1);
}

}  // namespace

namespace {

// The converters need no display: they call nothing of the toolkit, Xlib or GLib
// (the compound-file layer opens its library only when a compound file is opened).
TEST(Converters, ConvertersCallNoDisplayLibrary) {
  for (const char* program : {"msworddoc", "dochtml"}) {
    const std::string out = CommandOutput("nm -D --undefined-only " + kBin + "/" + program);
    ASSERT_NE(out.find("fopen"), std::string::npos) << out;
    for (const std::string& name : DisplayLibraryCalls(out)) ADD_FAILURE() << program << " calls " << name;
  }
}

}  // namespace
