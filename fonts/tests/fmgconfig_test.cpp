// The configuration file through its real files: a system file found the usual
// ways and the user's copy in a private home.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fmgconfig.h"
#include "fontstesting.h"

namespace fs = std::filesystem;

namespace {

using fontstesting::ReadFile;

// A private home and the fixture system file; the library's texts are forgotten
// before and after each test.
class ConfigTest : public ::testing::Test {
 protected:
  // The process id in the directory name keeps test runs side by side from sharing a home. HOME is
  // set and FONTFMHOME cleared here because the library finds its files through them, and a value
  // left by an earlier test would steer the search.
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("fmgcfg" + std::to_string(::getpid()));
    fs::create_directories(home_);
    setenv("HOME", home_.c_str(), 1);
    unsetenv("FONTFMHOME");
    config_close();
  }
  void TearDown() override {
    config_close();
    fs::remove_all(home_);
  }
  void WriteUser(const std::string& text) { std::ofstream(home_ / ".fontfm.cfg") << text; }
  // A null default makes a missing entry read as an empty string. The buffer is not initialised,
  // so this relies on config_read ending its result with a NUL, and values longer than 255
  // characters come back cut.
  std::string Read(const char* section, const char* key, const char* dflt = nullptr) {
    char buf[256];
    config_read(section, key, dflt, buf, sizeof buf);
    return buf;
  }
  // A null key asks for the names of a section's entries, each ended by a NUL and the list by an
  // empty name. For "a\0b\0c\0\0" the pointer stops at 0, 2 and 4, then finds the closing NUL at
  // 6.
  std::vector<std::string> Keys(const char* section) {
    char buf[256];
    config_read(section, nullptr, nullptr, buf, sizeof buf);
    std::vector<std::string> keys;
    for (const char* p = buf; *p; p += std::strlen(p) + 1) keys.emplace_back(p);
    return keys;
  }
  fs::path home_;
  const std::string system_ = std::string(KV_TEST_DATA) + "/fontfm.cfg";
};

TEST_F(ConfigTest, EntriesAreMatchedWithBlanksAndEitherSeparator) {
  ASSERT_TRUE(config_open(system_.c_str()));
  EXPECT_EQ(Read("service", "FS1"), "RuziZizeve Font Server");
  EXPECT_EQ(Read("Service", "fs2"), "Second Server");
  EXPECT_EQ(Read("Service", "fs3", "none"), "none");
  char small[5];
  // A short buffer gets what fits with its NUL, here four characters in five bytes, and the result
  // counts the characters stored, not the full length.
  EXPECT_EQ(config_read("Service", "fs2", nullptr, small, sizeof small), 4u);
  EXPECT_STREQ(small, "Seco");
  // With no buffer the result is the length needed without the NUL: "Second Server" has 13
  // characters.
  EXPECT_EQ(config_read("Service", "fs2", nullptr, nullptr, 0), 13u);
}

TEST_F(ConfigTest, UserFileOverridesAndListsMerge) {
  // The user's b stands in both files and c only in the user's, so one read shows the override,
  // another the addition, and the key list must name b once.
  WriteUser("Keys.b:\tuser b\nKeys.c:\tuser c");  // no final newline
  ASSERT_TRUE(config_open(system_.c_str()));
  EXPECT_EQ(Read("Keys", "a"), "system a");
  EXPECT_EQ(Read("Keys", "b"), "user b");
  EXPECT_EQ(Read("Keys", "c"), "user c");
  EXPECT_EQ(Keys("Keys"), (std::vector<std::string>{"a", "b", "c"}));
  // For a key list the NULs count, unlike for a value: three names of one letter take six bytes
  // and the closing NUL makes seven.
  EXPECT_EQ(config_read("Keys", nullptr, nullptr, nullptr, 0), 7u);  // "a\0b\0c\0\0"
}

TEST_F(ConfigTest, WritesReplaceRemoveAndSave) {
  ASSERT_TRUE(config_open(system_.c_str()));
  ASSERT_TRUE(config_write("Keys", "d", "first"));
  ASSERT_TRUE(config_write("Keys", "d", "second"));
  ASSERT_TRUE(config_write("Keys", "e", "kept"));
  EXPECT_EQ(Read("Keys", "d"), "second");
  // Three nulls save the user's text. The key d was written twice, and the file must hold its last
  // value once, ahead of e.
  ASSERT_TRUE(config_write(nullptr, nullptr, nullptr));
  EXPECT_EQ(ReadFile(home_ / ".fontfm.cfg"), "Keys.d:\tsecond\nKeys.e:\tkept\n");
  // An empty value removes the entry instead of storing it, and the next call shows that an empty
  // section name saves just as a null one does.
  ASSERT_TRUE(config_write("Keys", "d", ""));
  ASSERT_TRUE(config_write("", nullptr, nullptr));
  EXPECT_EQ(ReadFile(home_ / ".fontfm.cfg"), "Keys.e:\tkept\n");
  // The system file is never written; a long value grows the user text.
  const std::string long_value(1000, 'x');
  ASSERT_TRUE(config_write("Keys", "a", long_value.c_str()));
  char buf[1100];
  EXPECT_EQ(config_read("Keys", "a", nullptr, buf, sizeof buf), 1000u);
  EXPECT_EQ(ReadFile(system_).find("xxx"), std::string::npos);
  // Removing a section removes only the user's entries.
  ASSERT_TRUE(config_write("Keys", nullptr, nullptr));
  // With the user's long value gone the system's value shows through again, while e, which stood
  // in the user's text alone, is missing.
  EXPECT_EQ(Read("Keys", "a"), "system a");
  EXPECT_EQ(Read("Keys", "e"), "");
}

TEST_F(ConfigTest, SystemFileIsFoundAndChecked) {
  // FONTFMHOME, with and without a trailing slash.
  setenv("FONTFMHOME", KV_TEST_DATA "/", 1);
  // Nothing was opened before this read, so the read itself has to find and load the system file.
  EXPECT_EQ(Read("RuziZizeve", "Version"), "4.0");
  config_close();
  setenv("FONTFMHOME", KV_TEST_DATA, 1);
  EXPECT_TRUE(config_open(nullptr));
  config_close();
  // A named file that is missing, or lacks the version.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(config_open((home_ / "missing.cfg").c_str()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Could not open configuration file:\n" + (home_ / "missing.cfg").string() + "\n");
  // Neither line counts as the version: the first belongs to another section and the second has
  // the right name but no value.
  std::ofstream(home_ / "bad.cfg") << "Other.Version:\t1\nRuziZizeve.Version:\n";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(config_open((home_ / "bad.cfg").c_str()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "The configuration file found appears invalid:\n " + (home_ / "bad.cfg").string() + "\n");
}

// Both the variable and the search path point at the empty home, so the lookup can succeed only at
// the built-in directory. Results are kept in variables and PATH is restored before the checks,
// because the skip leaves the test early.
TEST_F(ConfigTest, NoSystemFileAnywhere) {
  setenv("FONTFMHOME", home_.c_str(), 1);
  const std::string path = getenv("PATH");
  setenv("PATH", home_.c_str(), 1);
  testing::internal::CaptureStderr();
  const bool opened = config_open(nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  // A read that finds nothing loaded tries again, and fails the same way.
  testing::internal::CaptureStderr();
  // The default is not counted when no file could be loaded: the length is 0, not the 4 of "dflt".
  const size_t read = config_read("Keys", "a", "dflt", nullptr, 0);
  const std::string again = testing::internal::GetCapturedStderr();
  setenv("PATH", path.c_str(), 1);
  if (fs::exists("/usr/RuziZizeve/fontfm.cfg")) GTEST_SKIP() << "a system file is installed";
  EXPECT_FALSE(opened);
  EXPECT_EQ(err,
            "Could not find confguration file: fontfm.cfg\nEither define FONTFMHOME to the directory where\n"
            "it resides (by default /usr/RuziZizeve) or\nensure the file is in your search PATH.\n");
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(again, err);
}

TEST_F(ConfigTest, WithoutHomeOnlyTheSystemFileIsRead) {
  unsetenv("HOME");
  ASSERT_TRUE(config_open(system_.c_str()));
  EXPECT_EQ(Read("Keys", "b"), "system b");
  // Saving without a home still reports success, yet no file may appear in the directory that was
  // the home before.
  EXPECT_TRUE(config_write(nullptr, nullptr, nullptr));
  EXPECT_FALSE(fs::exists(home_ / ".fontfm.cfg"));
}

// Bit 40 is out of range: setting it changes nothing and reports false, and reading it gives
// false. Bit 3 is cleared again, since the options outlive the test.
TEST(FmgOptions, SetReturnsThePreviousState) {
  EXPECT_FALSE(option_set(3, true));
  EXPECT_TRUE(option_get(3));
  EXPECT_FALSE(option_get(2));
  EXPECT_TRUE(option_set(3, false));
  EXPECT_FALSE(option_get(3));
  EXPECT_FALSE(option_set(40, true));
  EXPECT_FALSE(option_get(40));
}

// The limit counts characters without the NUL. "/.../fonts/Type1" has exactly 16 and is kept for
// 16, while 10 leaves room for "/.../Type1" alone. The last component is never cut, so a long one
// comes back whole even above the limit.
TEST(FmgCompress, KeepsTheLastComponents) {
  struct Case {
    const char* path;
    size_t max;
    const char* want;  // null: fits as it is
  } cases[] = {
      {"/usr/lib/X11/fonts/Type1", 16, "/.../fonts/Type1"},
      {"/usr/lib/X11/fonts/Type1", 24, nullptr},
      {"/usr/lib/X11/fonts/Type1", 10, "/.../Type1"},
      {"/a/verylongcomponentname", 8, "/a/verylongcomponentname"},
      {"/verylongcomponentname", 8, "/verylongcomponentname"},
  };
  for (const Case& c : cases) {
    char buf[64];
    std::strcpy(buf, c.path);
    char* got = fmg_compress(buf, c.max);
    // A null result means the path already fitted, so the buffer must be untouched; otherwise the
    // result is the text to show, shortened or not.
    if (!c.want) {
      EXPECT_EQ(got, nullptr) << c.path;
      EXPECT_STREQ(buf, c.path);
    } else {
      EXPECT_STREQ(got, c.want) << c.path << " " << c.max;
    }
  }
}

TEST(FmgProblem, PrefixesTheMessage) {
  testing::internal::CaptureStderr();
  // The message gets the prefix but no newline, so a caller who wants one has to put it in the
  // format.
  fmg_problem("bad %s %d", "font", 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "FMG: bad font 3");
}

}  // namespace
