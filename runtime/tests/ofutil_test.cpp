// The run time's small services: their edge cases as tables.
#include "ofutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ofruntime.h"

namespace {

// Checks helpers for language paths, home directories, number text, character classes, options,
// file paths, time and scratch memory against literal results. The environment, the option index
// and the scratch buffer outlive a single call, so the tests that use them depend on the order of
// their steps. Option lists go through scan, which flattens a whole run into one string, so a
// single comparison covers the characters, their arguments and the stopping index.
TEST(LangSuffix, LastComponentOrEnglish) {
  struct {
    const char* path;
    const char* code;
  } cases[] = {{"/opt/kv/lang/frn", "frn"}, {"/opt/kv/lang/twn", "twn"}, {"/opt/kv/lang/frn/", "eng"},
               {"frn", "eng"},              {"/opt/kv/lang/xyz", "eng"}, {"/opt/kv/lang/FRN", "eng"},
               {"", "eng"},                 {nullptr, "eng"}};
  for (const auto& c : cases) {
    // Prefilled so that a call that writes nothing fails; even a null path must replace it with
    // "eng".
    char out[8] = "junk";
    EXPECT_EQ(3, getLangSuffixFromPath(c.path, out));
    EXPECT_STREQ(c.code, out) << (c.path ? c.path : "(null)");
  }
}

TEST(KvHome, VariableThenHome) {
  setenv("KVHOME", "/suite/home", 1);
  EXPECT_STREQ("/suite/home", AGetKvHomeDir());
  // KVHOME has to go first, so that only the lower-case variable can supply the next answer.
  unsetenv("KVHOME");
  setenv("kvhome", "/lower", 1);
  EXPECT_STREQ("/lower", AGetKvHomeDir());
  unsetenv("kvhome");
  // With both variables gone the home directory is the base. They stay unset for later tests in
  // this process.
  EXPECT_EQ(std::string(AGetHomeDir()) + "/kvhome", AGetKvHomeDir());
}

TEST(IntegerText, Bases) {
  struct {
    long value;
    int base;
    const char* text;
  } cases[] = {{0, 10, "0"},   {-42, 10, "-42"}, {255, 16, "ff"}, {5, 2, "101"},
               {-1, 16, "ffffffffffffffff"}, {9223372036854775807L, 10, "9223372036854775807"},
               {-9223372036854775807L - 1, 10, "-9223372036854775808"}};
  char buf[80];
  // The base comes before the value. Base 10 is signed, while base 16 shows the bit pattern, so -1
  // gives sixteen f's with a 64-bit long.
  for (const auto& c : cases) EXPECT_STREQ(c.text, kv_ltoa(buf, c.base, c.value)) << c.value;
  EXPECT_STREQ("-2147483648", kv_itoa(buf, 10, -2147483647 - 1));
  // Eight digits, not sixteen: the int must not be widened to long with its sign first.
  EXPECT_STREQ("ffffffff", kv_itoa(buf, 16, -1));
}

// 215 and 247 are the multiplication and division signs, which lie among the Latin-1 letters but
// are none. 223 and 255 are letters without a partner in Latin-1, so they count as alphabetic yet
// neither upper nor lower, and convert to themselves.
TEST(CharClasses, Latin1) {
  struct {
    int c;
    bool upper, lower, alpha, alnum;
    int toUpper, toLower;
  } cases[] = {
      {'A', 1, 0, 1, 1, 'A', 'a'}, {'z', 0, 1, 1, 1, 'Z', 'z'}, {'5', 0, 0, 0, 1, '5', '5'},
      {215, 0, 0, 0, 0, 215, 215}, {247, 0, 0, 0, 0, 247, 247}, {192, 1, 0, 1, 1, 192, 224},
      {222, 1, 0, 1, 1, 222, 254}, {223, 0, 0, 1, 1, 223, 223}, {255, 0, 0, 1, 1, 255, 255},
      {254, 0, 1, 1, 1, 222, 254}, {'@', 0, 0, 0, 0, '@', '@'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.upper, Aisupper(c.c) != 0) << c.c;
    EXPECT_EQ(c.lower, Aislower(c.c) != 0) << c.c;
    EXPECT_EQ(c.alpha, Aisalpha(c.c) != 0) << c.c;
    EXPECT_EQ(c.alnum, Aisalnum(c.c) != 0) << c.c;
    EXPECT_EQ(c.toUpper, Atoupper(c.c)) << c.c;
    EXPECT_EQ(c.toLower, Atolower(c.c)) << c.c;
  }
  const char* a = "abc";
  const char* b = "ABD";
  // Both take pointers to the strings. By character code 'a' (97) follows 'A' (65); with case
  // ignored, "abc" precedes "abd".
  EXPECT_GT(StrcmpP(&a, &b), 0);
  EXPECT_LT(AStrcmpP(&a, &b), 0);
}

// Runs the scanner over one argument list from the start: each option character,
// with its argument after "=", then the index where it stopped.
std::string scan(std::vector<std::string> args, const char* options) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The index is global and keeps its value between runs, so each list must start again after the
  // program name.
  kvopt::optind = 1;
  std::string out;
  int c;
  while ((c = kvopt::getopt(static_cast<int>(args.size()), argv.data(), options)) != -1) {
    out.push_back(static_cast<char>(c));
    // An option without an argument must leave this null, or the previous option's argument would
    // show up in the result.
    if (kvopt::optarg) out.append(1, '=').append(kvopt::optarg);
    out += " ";
  }
  return out + "@" + std::to_string(kvopt::optind);
}

TEST(Options, ClassicScanner) {
  struct {
    std::vector<std::string> args;
    const char* options;
    const char* result;
  } cases[] = {
      {{"p", "-a", "-b", "x"}, "ab", "a b @3"},
      {{"p", "-ab", "file"}, "ab", "a b @2"},
      {{"p", "-ofile", "-o", "next", "rest"}, "o:", "o=file o=next @4"},
      {{"p", "-ao", "val"}, "ao:", "a o=val @3"},
      {{"p", "-x", "-a"}, "a", "? a @3"},
      {{"p", "-o"}, "o:", "? @2"},  // missing argument
      {{"p", "--", "-a"}, "a", "@2"},
      {{"p", "-", "-a"}, "a", "@1"},
      {{"p", "file", "-a"}, "a", "@1"},
      {{"p", "-:"}, "a:", "? @2"},
  };
  // "-ao val" gives "a o=val @3": o ends its cluster and takes the next element. "--" is stepped
  // over (@2), but a lone "-" is an operand and stops the scan at @1.
  for (const auto& c : cases) EXPECT_EQ(c.result, scan(c.args, c.options)) << c.args[1];

  std::vector<std::string> args = {"p", "-d", "disp"};
  std::vector<char*> argv = {args[0].data(), args[1].data(), args[2].data(), nullptr};
  // Set through kvopt but read back through ACoptind, so both names must reach the same scanner
  // state.
  kvopt::optind = 1;
  EXPECT_EQ('d', ACinit(nullptr, 3, argv.data(), "d:"));
  EXPECT_STREQ("disp", ACoptarg);
  EXPECT_EQ(3, ACoptind);
  EXPECT_EQ(9, OpenPF());
}

TEST(Paths, MakeParseAndExtension) {
  char out[64];
  EXPECT_STREQ("./name", KvMakePath(out, nullptr, "name"));
  EXPECT_STREQ("c:/dir/sub/name", KvMakePath(out, "c:\\dir", "sub\\name"));

  struct {
    const char* path;
    const char* dir;
    const char* name;
  } cases[] = {{"/a/b/c.doc", "/a/b", "c.doc"}, {"a\\b\\c", "a/b", "c"}, {"plain", ".", "plain"},
               {"/top", "", "top"},             {"dir/", "dir", ""}};
  for (const auto& c : cases) {
    char path[64], dir[64], name[64];
    std::strcpy(path, c.path);
    KvParsePath(path, dir, name);
    EXPECT_STREQ(c.dir, dir) << c.path;
    EXPECT_STREQ(c.name, name) << c.path;
    // Copied afresh, so the second call starts from the same text whatever the first did to the
    // buffer.
    std::strcpy(path, c.path);
    KvParsePath(path, path, name);  // the directory cut in place
    EXPECT_STREQ(c.dir, path) << c.path;
    EXPECT_STREQ(c.name, name) << c.path;
  }

  struct {
    const char* path;
    const char* ext;
    const char* result;
  } ext[] = {{"letter", "kw", "letter.kw"}, {"a.b.doc", "kw", "a.b.kw"}, {"x.", "kw", "x.kw"}};
  for (const auto& c : ext) {
    // Larger than the path because the result can grow: "letter" becomes "letter.kw". Only the
    // last extension is replaced, and a final dot is not doubled.
    char p[64];
    std::strcpy(p, c.path);
    EXPECT_STREQ(c.result, KvReplaceFileExtension(p, c.ext));
  }
  char dos[] = "a\\b\\c";
  KvSysDosUnixPath(dos);
  EXPECT_STREQ("a/b/c", dos);
}

TEST(TimeAndScratch, Basics) {
  // Read first, so the tested clock can only be equal or later.
  time_t before = time(nullptr);
  EXPECT_GE(KvGetTimeVal(), before);
  std::string now = KvGetTimeStr();
  EXPECT_EQ(24u, now.size()) << now;  // "Mon Dec 28 10:09:32 2026", no newline
  char* a = nolib_get_static_buffer(10);
  ASSERT_NE(nullptr, a);
  std::memset(a, 'x', 1000);  // at least 1000 bytes from the start
  // Growing may move the block, so from here on the contents are read through b and no longer
  // through a.
  char* b = nolib_get_static_buffer(5000);
  ASSERT_NE(nullptr, b);
  EXPECT_EQ('x', b[999]);  // grown, not replaced
  std::memset(b, 'y', 5000);
  EXPECT_EQ(b, nolib_get_static_buffer(20));  // never shrunk
}

}  // namespace
